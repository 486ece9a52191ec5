#include "Gallery.h"

#include "state/AppState.h"
#include "support/FakeService.h"
#include "ui/WebSurface.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace gallery {

namespace {
QList<Entry>& list() {
    static QList<Entry> all;
    return all;
}
} // namespace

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

QWidget* withWebView(const std::function<QWidget*()>& make) {
    if (!ui::webSurfaces()) return make();
    // Test mode is what keeps the views from the engine; the frames choose when they are made.
    const QByteArray mode = qgetenv("MORVIK_TEST_MODE");
    qputenv("MORVIK_TEST_MODE", "0");
    QWidget* view = make();
    qputenv("MORVIK_TEST_MODE", mode);
    return view;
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
