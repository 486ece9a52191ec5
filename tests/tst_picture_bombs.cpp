// Pictures made to exhaust the client (a header claiming billions of pixels, a large picture
// shown in a small box) through every place that shows a picture: none is decoded on the UI
// thread, a bomb is refused by its header before any decoding, and what is decoded is no larger
// than the box it is shown in.
#include "support/FakeService.h"
#include "support/TestCase.h"
#include "support/TestImages.h"
#include "ui/BrandLogo.h"
#include "ui/NetworkImage.h"
#include "ui/PicturePool.h"
#include "ui/Pictures.h"
#include "ui/UserAvatar.h"

#include <QMutex>
#include <QNetworkAccessManager>
#include <QtEndian>
#include <functional>

namespace {

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A small PNG whose header claims `size`, with the header's checksum made right so a decoder
// believes it.
QByteArray pngClaiming(QSize size) {
    QByteArray bytes = solidPng(Qt::red, QSize(8, 8));
    qToBigEndian<quint32>(quint32(size.width()), bytes.data() + 16);
    qToBigEndian<quint32>(quint32(size.height()), bytes.data() + 20);
    qToBigEndian<quint32>(crc32(bytes.mid(12, 17)), bytes.data() + 29);
    return bytes;
}

// A small JPEG whose frame header claims `size`.
QByteArray jpegClaiming(QSize size) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes = encoded(image, "JPEG");
    const qsizetype frame = bytes.indexOf("\xff\xc0");
    qToBigEndian<quint16>(quint16(size.height()), bytes.data() + frame + 5);
    qToBigEndian<quint16>(quint16(size.width()), bytes.data() + frame + 7);
    return bytes;
}

// A GIF whose screen and image claim 65535 × 65535.
QByteArray hugeGif() {
    QByteArray gif("GIF89a");
    gif += QByteArray("\xff\xff\xff\xff\x80\x00\x00", 7) + QByteArray(6, '\0'); // two-colour table
    gif += QByteArray("\x2c\x00\x00\x00\x00\xff\xff\xff\xff\x00", 10);
    gif += QByteArray("\x02\x02\x44\x01\x00\x3b", 6);
    return gif;
}

QByteArray vectorClaiming(int side) {
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%1'>"
                          "<rect width='%1' height='%1' fill='#0a0'/></svg>")
        .arg(side)
        .toUtf8();
}

} // namespace

class TstPictureBombs : public TestCase {
    Q_OBJECT

    std::unique_ptr<FakeService> service;
    QNetworkAccessManager network;
    QMutex lock;
    QList<ui::pictures::Note> notes;
    int served = 0;

    int noteCount() {
        QMutexLocker locker(&lock);
        return int(notes.size());
    }

    // Shows `bytes` in the place named `place`, waits until it has settled and tells whether the
    // picture is shown.
    bool showIn(const QString& place, const QByteArray& bytes) {
        // Each picture at its own address, so nothing is remembered from an earlier one.
        const QString path = QStringLiteral("/p/%1").arg(++served);
        service->route("GET", path, FakeReply::text(bytes, 200, "image/png"));
        const QString address = service->baseUrl() + path;
        if (place == QLatin1String("card picture")) {
            NetworkImage image;
            image.resize(120, 80);
            image.show();
            image.setUrl(QUrl(address));
            [&] { QTRY_VERIFY_WITH_TIMEOUT(image.status() != NetworkImage::Status::Loading, 20000); }();
            return image.status() == NetworkImage::Status::Ready;
        }
        if (place == QLatin1String("list avatar")) {
            PicturePool pool;
            pool.picture(address);
            [&] {
                QTRY_VERIFY_WITH_TIMEOUT(service->count("GET", path) == 1 && noteCount() == 1 &&
                                             ui::pictures::pending() == 0,
                                         20000);
            }();
            return !pool.picture(address).isNull();
        }
        if (place == QLatin1String("logo")) {
            BrandLogo logo(QStringLiteral("acme"), QUrl(address), 40, 8, {}, &network);
            [&] { QTRY_VERIFY_WITH_TIMEOUT(!logo.loading(), 20000); }();
            return logo.shown() != BrandLogo::Shown::Fallback;
        }
        // A profile picture arrives in the profile as a data address.
        UserAvatar avatar(20,
                          QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64()),
                          QStringLiteral("A"));
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!avatar.loading(), 20000); }();
        return avatar.showsPicture();
    }

private Q_SLOTS:
    void initTestCase() {
        service = std::make_unique<FakeService>();
        QVERIFY(service->listen());
        ui::pictures::setWatch([this](const ui::pictures::Note& note) {
            QMutexLocker locker(&lock);
            notes << note;
        });
    }
    void cleanupTestCase() { ui::pictures::setWatch({}); }
    void initEach() override {
        ui::pictures::clearCache();
        QMutexLocker locker(&lock);
        notes.clear();
    }

    void bombsAreRefusedOffTheUiThread_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("bomb");
        const QList<std::pair<const char*, QByteArray>> pictures{
            {"PNG claiming 60000 x 60000", pngClaiming(QSize(60000, 60000))},
            {"PNG claiming 8000 x 8000", pngClaiming(QSize(8000, 8000))},
            {"JPEG claiming 65000 x 65000", jpegClaiming(QSize(65000, 65000))},
            {"GIF claiming 65535 x 65535", hugeGif()},
            {"vector claiming 10^6 x 10^6", vectorClaiming(1000000)},
        };
        const QStringList places{QStringLiteral("card picture"), QStringLiteral("list avatar"),
                                 QStringLiteral("logo"), QStringLiteral("profile avatar")};
        for (const QString& place : places) {
            for (const auto& [name, bytes] : pictures) {
                // Vector art is drawn at the logo's size, so a logo's claimed size costs nothing.
                const bool bomb = !(place == QLatin1String("logo") && QByteArray(name).startsWith("vector"));
                QTest::addRow("%s, %s", qPrintable(place), name) << place << bytes << bomb;
            }
            QImage large(3000, 2000, QImage::Format_RGB32);
            large.fill(QColor(30, 120, 200));
            QTest::addRow("%s, a 3000 x 2000 photo", qPrintable(place))
                << place << encoded(large, "JPEG") << false;
        }
    }
    void bombsAreRefusedOffTheUiThread() {
        QFETCH(QString, place);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, bomb);
        const bool shown = showIn(place, bytes);
        QMutexLocker locker(&lock);
        QCOMPARE(notes.size(), 1);
        const ui::pictures::Note note = notes.first();
        QVERIFY(!note.uiThread);
        QCOMPARE(note.refused, bomb);
        QCOMPARE(shown, !bomb);
        if (bomb) {
            QVERIFY(qint64(note.claimed.width()) * note.claimed.height() > ui::pictures::maxPixels);
        } else {
            // Kept no larger than its box (at most twice on a dense screen), whatever it claimed.
            QVERIFY(!note.decoded.isEmpty());
            QVERIFY2(
                note.decoded.width() <= 240 && note.decoded.height() <= 240,
                qPrintable(QStringLiteral("%1 x %2").arg(note.decoded.width()).arg(note.decoded.height())));
        }
    }

    // Decoding at the size shown: a picture much larger than its box is kept at the box's size.
    void decodedNoLargerThanTheBox_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QSize>("kept");
        QTest::newRow("cover") << int(ui::pictures::Shape::Cover) << QSize(150, 100);
        QTest::newRow("contain") << int(ui::pictures::Shape::Contain) << QSize(100, 66);
        QTest::newRow("square") << int(ui::pictures::Shape::Square) << QSize(100, 100);
    }
    void decodedNoLargerThanTheBox() {
        QFETCH(int, shape);
        QFETCH(QSize, kept);
        const ui::pictures::Picture picture = ui::pictures::decodeNow(
            {solidPng(Qt::blue, QSize(1500, 1000)), QSize(100, 100), ui::pictures::Shape(shape)});
        QCOMPARE(picture.image.size(), kept);
        QVERIFY(picture.scaled);
        QCOMPARE(picture.image.pixelColor(50, 50), QColor(Qt::blue));
    }
};

QTEST_MAIN(TstPictureBombs)
#include "tst_picture_bombs.moc"
