/*
 * Turns picture bytes into images on a small thread pool and keeps the results in a cache.
 * decode() wraps decodeNow() in runDecoder(), which runs the work on a pool thread and posts the
 * completion back to the application's thread. decodeNow() tries vector art first when asked to,
 * then bitmaps, and checks the claimed size before allocating pixels in both cases. The in-flight
 * count and the cache have no lock and belong to the UI thread; only the watcher, called from
 * decoding threads, is guarded by a mutex.
 */
#include "Pictures.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QThread>
#include <QThreadPool>
#include <memory>
#include <optional>

namespace ui::pictures {

namespace {

// The program has one event loop and no worker threads; decoding is the one exception. A
// picture's bytes go in and a QImage comes out, nothing else is shared, so a picture that takes
// long to decode (or was made to) never holds up the window.
QThreadPool& pool() {
    static QThreadPool* threads = [] {
        auto* made = new QThreadPool(QCoreApplication::instance());
        made->setMaxThreadCount(decoders);
        // An idle decoding thread ends after ten seconds and is started again when needed.
        made->setExpiryTimeout(10000);
        return made;
    }();
    return *threads;
}

// A plain int: it is raised by the caller of runDecoder() and lowered on the application's thread,
// so runDecoder() must be called on that thread too.
int& inFlight() {
    static int count = 0;
    return count;
}

QMutex& watchLock() {
    static QMutex lock;
    return lock;
}

std::function<void(const Note&)>& watcher() {
    static std::function<void(const Note&)> watch;
    return watch;
}

void tell(const Note& note) {
    // The lock is held while the watch runs, so a watch must not call setWatch() itself: the mutex
    // is not recursive and would deadlock.
    QMutexLocker locker(&watchLock());
    if (watcher()) watcher()(note);
}

bool onUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QCache<QString, Picture>& store() {
    static QCache<QString, Picture> pictures(cacheKiB);
    return pictures;
}

bool looksLikeSvg(const QByteArray& bytes) {
    // Only the first 1024 bytes are searched, so a bitmap is ruled out cheaply; an SVG whose root
    // tag comes later than that is treated as a bitmap.
    return bytes.left(1024).contains("<svg");
}

// Vector art drawn once at the size it is shown, so painting it later costs a picture's copy.
std::optional<Picture> drawVector(const Request& request, Note& note) {
    if (!looksLikeSvg(request.bytes)) return std::nullopt;
    QSvgRenderer renderer;
    // No value means "not vector art" and lets decodeNow() try the bitmap readers, whereas the
    // empty Picture returned for a refusal below is a value and ends the attempt.
    if (!renderer.load(request.bytes) || !renderer.isValid() || renderer.defaultSize().isEmpty())
        return std::nullopt;
    note.claimed = renderer.defaultSize();
    QSize box = request.box.isEmpty() ? renderer.defaultSize() : request.box;
    // Art of 100 × 50 in a 300 × 300 box is drawn at 300 × 150; unlike bitmaps, vector art is also
    // enlarged to its box.
    const QSize art = renderer.defaultSize().scaled(box, Qt::KeepAspectRatio);
    if (art.isEmpty() || qint64(art.width()) * art.height() > maxPixels) {
        note.refused = true;
        return Picture{};
    }
    QImage image(art, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(), QSizeF(art)));
    painter.end();
    return Picture{image, true, art != renderer.defaultSize()};
}

} // namespace

Picture decodeNow(const Request& request) {
    Note note;
    note.uiThread = onUiThread();
    Picture picture;
    if (std::optional<Picture> vector = request.vector ? drawVector(request, note) : std::nullopt) {
        picture = *vector;
    } else {
        QBuffer buffer;
        buffer.setData(request.bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        reader.setAllocationLimit(allocationLimitMiB);
        // Only the header is read here: a picture's header may claim any size, and one past the
        // limit is not decoded at all.
        const QSize full = reader.size();
        note.claimed = full;
        // The product is taken in 64 bits, because two large claimed sides would overflow an int.
        if (full.isEmpty() || qint64(full.width()) * full.height() > maxPixels) {
            note.refused = true;
        } else {
            QSize target = full;
            if (!request.box.isEmpty()) {
                // Cover and Square need the picture to fill the box, so 4000 × 3000 for a 96 × 96
                // box becomes 128 × 96; Contain would give 96 × 72.
                const QSize fitted = full.scaled(request.box, request.shape == Shape::Contain
                                                                  ? Qt::KeepAspectRatio
                                                                  : Qt::KeepAspectRatioByExpanding);
                // Bitmaps are only ever shrunk at this step; a picture smaller than the fitted
                // size is read at its own size.
                if (fitted.width() < full.width()) target = fitted;
            }
            // Setting the size before read() lets formats that support it decode straight to the
            // smaller size.
            if (target != full) reader.setScaledSize(target);
            QImage image = reader.read();
            if (!image.isNull() && request.shape == Shape::Square && !request.box.isEmpty()) {
                // For the 128 × 96 example the edge is 96 and the crop starts at x = 16, y = 0.
                const int edge = qMin(image.width(), image.height());
                image = image.copy((image.width() - edge) / 2, (image.height() - edge) / 2, edge, edge)
                            .scaled(request.box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
            picture = Picture{image, false, target != full || request.shape == Shape::Square};
        }
    }
    note.decoded = picture.image.size();
    tell(note);
    return picture;
}

void decode(Request request, QObject* context, std::function<void(Picture)> done) {
    // Shared by both closures: the worker fills it, and `done` empties it only after the queued
    // call, so the two never touch it at the same time.
    auto picture = std::make_shared<Picture>();
    runDecoder([request = std::move(request), picture] { *picture = decodeNow(request); }, context,
               [picture, done = std::move(done)] { done(std::move(*picture)); });
}

void runDecoder(std::function<void()> work, QObject* context, std::function<void()> done) {
    ++inFlight();
    pool().start([work = std::move(work), guard = QPointer<QObject>(context), done = std::move(done)] {
        work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done] {
                // The count drops even when the context is gone, otherwise pending() would never
                // return to zero.
                --inFlight();
                if (guard) done();
            },
            Qt::QueuedConnection);
    });
}

int pending() {
    return inFlight();
}

const Picture* cached(const QString& key) {
    // The cache owns the picture, so the pointer holds only until a later keep() or clearCache()
    // may delete it; copy the image to hold it longer.
    return store().object(key);
}

void keep(const QString& key, const Picture& picture) {
    if (picture.image.isNull()) return;
    // The cost is in KiB, like the cache's limit: 96 × 96 pixels of 4 bytes cost 36. Anything
    // under 1 KiB counts as 1, so tiny pictures are not free.
    store().insert(key, new Picture(picture), qMax<qsizetype>(1, picture.image.sizeInBytes() / 1024));
}

void clearCache() {
    store().clear();
}

void setWatch(std::function<void(const Note&)> watch) {
    QMutexLocker locker(&watchLock());
    // An empty function turns watching off, as tell() checks for one before calling.
    watcher() = std::move(watch);
}

} // namespace ui::pictures
