#include "Gallery.h"

#include "state/AppState.h"
#include "support/FakeService.h"
#include "support/Settle.h"
#include "ui/BrandLogo.h"
#include "ui/NetworkImage.h"
#include "ui/Pictures.h"
#include "ui/WebSurface.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QSet>
#include <algorithm>

namespace gallery {

namespace {
QList<Entry>& list() {
    static QList<Entry> all;
    return all;
}

bool webViews = true;

// The entry's size; a width alone gets the height the view wants at that width.
QSize sizeFor(QWidget* view, const QSize& size) {
    if (!size.isEmpty()) return size;
    if (size.width() <= 0) return view->sizeHint().expandedTo(QSize(200, 60));
    int height = view->sizeHint().height();
    if (view->hasHeightForWidth())
        height = view->heightForWidth(size.width());
    else if (QLayout* layout = view->layout(); layout && layout->hasHeightForWidth())
        height = layout->totalHeightForWidth(size.width());
    return {size.width(), std::max(height, 60)};
}

// Whether a picture in `view` is still on its way; those served by the gallery arrive within a few
// turns of the event loop.
bool picturesLoading(QWidget* view) {
    const auto images = view->findChildren<NetworkImage*>();
    const auto logos = view->findChildren<BrandLogo*>();
    return ui::pictures::pending() > 0 ||
           std::any_of(
               images.begin(), images.end(),
               [](NetworkImage* image) { return image->status() == NetworkImage::Status::Loading; }) ||
           std::any_of(logos.begin(), logos.end(), [](BrandLogo* logo) { return logo->loading(); });
}

// Stops the view's animations at a frame that shows them: a running one-off at its end, a looping
// one halfway through its loop, where a sweep is in view and a pulse at its brightest. Drawn at
// the moment it was shown, a sweep is still outside its bar.
void freezeAnimations(QWidget* view) {
    const auto animations = view->findChildren<QAbstractAnimation*>();
    for (QAbstractAnimation* animation : animations) {
        if (animation->group() || animation->state() != QAbstractAnimation::Running) continue;
        if (animation->loopCount() < 0) {
            animation->pause();
            animation->setCurrentTime(animation->duration() / 2);
        } else {
            animation->setCurrentTime(animation->totalDuration());
        }
    }
}

// Whether a page in `view` is still blank: the engine draws it some time after it is shown.
bool pagesLoading(QWidget* view) {
    const auto widgets = view->findChildren<QWidget*>();
    return std::any_of(widgets.begin(), widgets.end(), [](QWidget* widget) {
        return widget->inherits("QWebEngineView") && blank(widget->grab().toImage());
    });
}

} // namespace

bool blank(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first) return false;
    return true;
}

void add(const QString& name, std::function<QWidget*()> make, QSize size) {
    list().append({name, std::move(make), size});
}

const QList<Entry>& entries() {
    return list();
}

// Both live until the process ends: deleting them after the application object is gone would
// tear down sockets without an event loop.
FakeService& service() {
    static FakeService* const fake = [] {
        qputenv("MORVIK_TEST_MODE", "1");
        auto* made = new FakeService;
        if (!made->listen()) qFatal("the gallery's fake service cannot listen");
        return made;
    }();
    return *fake;
}

AppState& state() {
    static AppState* const made = [] {
        auto* s = new AppState;
        s->api()->setBaseUrl(service().baseUrl());
        return s;
    }();
    return *made;
}

bool settle(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void settleAnswers(const KeltoApi& api) {
    ::settleAnswers(service(), api, 20000);
}

QString fixturePicture(const QString& file) {
    static QSet<QString> routed;
    const QString path = QStringLiteral("/pictures/") + file;
    if (!routed.contains(file)) {
        routed.insert(file);
        QFile source(QStringLiteral(GALLERY_FIXTURES "/pictures/") + file);
        if (!source.open(QIODevice::ReadOnly))
            qFatal("the gallery has no fixture picture %s", qPrintable(file));
        const QByteArray type = QFileInfo(file).suffix() == QLatin1String("png") ? "image/png" : "image/jpeg";
        service().route("GET", path, FakeReply::text(source.readAll(), 200, type));
    }
    return service().baseUrl() + path;
}

void useWebViews(bool on) {
    webViews = on;
}

QWidget* withWebView(const std::function<QWidget*()>& make) {
    if (!webViews || !ui::webSurfaces()) return make();
    // Test mode is what keeps the views from the engine; the frames choose when they are made.
    const QByteArray mode = qgetenv("MORVIK_TEST_MODE");
    qputenv("MORVIK_TEST_MODE", "0");
    QWidget* view = make();
    qputenv("MORVIK_TEST_MODE", mode);
    return view;
}

QWidget* present(const Entry& entry) {
    QWidget* view = entry.make();
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(sizeFor(view, entry.size));
    view->show();
    // A few turns: work queued by the first (a drawer opening, a scroll bar appearing) lays out in
    // the next ones, as it would on screen before anyone looks.
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
    if (picturesLoading(view)) {
        settle([view] { return !picturesLoading(view); });
        QApplication::processEvents(); // the arrived pictures lay out and repaint
    }
    if (pagesLoading(view)) settle([view] { return !pagesLoading(view); }, 30000);
    // A view given a width alone is sized again once what arrived late (rows, pictures) is in: its
    // first height may predate them on a loaded machine.
    if (entry.size.width() > 0 && entry.size.height() <= 0) {
        const QSize settled = sizeFor(view, entry.size);
        if (settled != view->size()) {
            view->resize(settled);
            QApplication::processEvents();
        }
    }
    freezeAnimations(view);
    return view;
}

void settleAgain(QWidget* view) {
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
    if (picturesLoading(view)) {
        settle([view] { return !picturesLoading(view); });
        QApplication::processEvents();
    }
    freezeAnimations(view);
}

// Each area that builds views adds its registration call here.
void registerAll() {
    registerKit();
    registerRunViews();
    registerSignIn();
    registerConversation();
    registerUpdates();
    registerCards();
    registerChat();
    registerComposer();
    registerShell();
    registerFormCards();
    registerRequestCards();
    registerLeftPanel();
    registerTopBar();
    registerAnswerActions();
    registerDashboardParts();
    registerDashboardSections();
    registerDashboardScreen();
    registerWork();
    registerActivity();
    registerIdeas();
    registerNetwork();
    registerCampaignReview();
    registerComputer();
    registerSettings();
    registerPreferenceSections();
    registerPhoneMemoryPlugins();
    registerAccountSections();
    registerSecuritySections();
    registerLife();
    registerProfileHelp();
    // The integrations and learning screens.
    registerIntegrations();
    registerLearning();
}

} // namespace gallery
