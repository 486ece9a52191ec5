/*
 * Builds pictures of the whole dashboard screen and of its menu, with a fake service answering the
 * requests. screen() sets up the routes, creates a page with its own AppState, shows it off screen
 * and waits until a condition says it is ready. The entries vary the reply, the window size and
 * that condition. menu() needs no replies: it fills the state directly and embeds the button's
 * popup in a plain frame.
 */
#include "Gallery.h"
#include "ui/BusyRing.h"

#include "screens/dashboards/DashboardScreen.h"
#include "screens/topbar/DashboardsMenu.h"
#include "state/AppState.h"
#include "support/FakeService.h"
#include "support/RouterOf.h"
#include "support/StateSetup.h"

#include <QFile>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// A fixture that cannot be opened gives an empty object without any message, so a wrong name shows
// up only in the picture.
Json fixture(const char* name) {
    QFile file(QStringLiteral(GALLERY_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) return Json::object();
    return Json::parse(file.readAll().toStdString());
}

// Each frame gets a state of its own, deleted with `owner`, so samples do not see each other's
// dashboards.
AppState* stateFor(QObject* owner) {
    auto* state = new AppState(owner);
    state->api()->setBaseUrl(gallery::service().baseUrl());
    state->api()->setTokens(QStringLiteral("gallery"), QStringLiteral("gallery-refresh"));
    return state;
}

// The screen of a category answered by `reply`; `until` says when it has drawn what it should.
QWidget* screen(const QString& category, const FakeReply& reply, QSize size,
                const std::function<bool(DashboardScreen*)>& until) {
    // The routes must be in place before the page is created and can ask for data. The service is
    // shared, so samples with different replies use different category names.
    auto& service = gallery::service();
    service.route("GET", QStringLiteral("/api/dashboards/") + category, reply);
    // Rewrites stay unanswered, so a stale document keeps its notice.
    service.route("POST", QStringLiteral("/api/dashboards/") + category + QStringLiteral("/refresh"),
                  FakeReply::json(Json::object()).held());
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    AppState* state = stateFor(frame);
    auto* page = new DashboardScreen(*state, category, frame);
    layout->addWidget(page);
    // Has to be set before show(). The frame then counts as visible and is laid out, but no window
    // appears on the desktop.
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->resize(size);
    frame->show();
    gallery::settle([page, until] { return until(page); });
    // A held answer leaves the page on its spinner, which never settles; it is drawn as it is.
    if (!reply.hold) gallery::settleAnswers(*state->api());
    return frame;
}

// True once loading has ended, whether well or badly; the error sample relies on it with a 500
// reply.
bool loaded(DashboardScreen* page) {
    return !page->loading();
}

QWidget* full(const char* category, QSize size) {
    return screen(QLatin1String(category), FakeReply::json(fixture("dashboard-spending.json")), size, loaded);
}

QWidget* menu(bool withData) {
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    AppState* state = stateFor(frame);
    // The entries differ in which optional keys they have: "high" is missing from money, and
    // health has neither icon nor headline. The empty case still lists one category, but without
    // data.
    const char* list = withData ? R"([
        {"category": "spending", "title": "Spending", "icon": "🛒", "has_data": true, "high": 2.9,
         "headline": "₹18,460 spent in March so far — 12% faster than February, mostly late at night"},
        {"category": "money", "title": "Money", "icon": "💰", "has_data": true, "headline": "Salary in, rent out"},
        {"category": "travel", "title": "Travel and trips with a rather long name", "icon": "✈️", "has_data": true,
         "high": 14, "headline": "Lisbon next week"},
        {"category": "health", "title": "Health", "has_data": false}])"
                                : R"([{"category": "health", "title": "Health", "has_data": false}])";
    for (const Json& item : Json::parse(list))
        StateSetup::dashboards(*state).append(DashboardSummary::fromJson(item));
    auto* button = new DashboardsMenu(*state, routerOf(*state), frame);
    // Only the menu is wanted in the picture. The button stays as a hidden child of the frame.
    button->hide();
    QMenu* popup = button->menu();
    // A menu is normally a popup window of its own; the Qt::Widget flag turns it into an ordinary
    // child that the layout can place.
    popup->setParent(frame, Qt::Widget);
    layout->addWidget(popup);
    return frame;
}

} // namespace

namespace gallery {

void registerDashboardScreen() {
    add(
        QStringLiteral("dashboard-screen/loading"),
        [] {
            return screen(QStringLiteral("slow"), FakeReply::json(Json::object()).held(), QSize(720, 420),
                          [](DashboardScreen* page) {
                              // The ring may not exist yet when the condition is first checked, so
                              // both its presence and its visibility are tested.
                              const auto* ring = page->findChild<BusyRing*>();
                              return ring && ring->isVisible();
                          });
        },
        QSize(720, 420));
    add(
        QStringLiteral("dashboard-screen/error"),
        [] {
            return screen(QStringLiteral("broken"), FakeReply::json(Json{{"detail", "boom"}}, 500),
                          QSize(720, 420), loaded);
        },
        QSize(720, 420));
    add(
        QStringLiteral("dashboard-screen/empty"),
        [] {
            return screen(QStringLiteral("health"), FakeReply::json(fixture("dashboard-empty.json")),
                          QSize(720, 560), loaded);
        },
        QSize(720, 560));
    add(
        QStringLiteral("dashboard-screen/one-column"), [] { return full("spending", QSize(640, 3600)); },
        QSize(640, 3600));
    add(
        QStringLiteral("dashboard-screen/two-columns"), [] { return full("spending", QSize(960, 2600)); },
        QSize(960, 2600));
    add(
        QStringLiteral("dashboard-screen/three-columns"), [] { return full("spending", QSize(1320, 2000)); },
        QSize(1320, 2000));
    add(
        QStringLiteral("dashboard-screen/rewriting"),
        [] {
            // Only this in-memory copy is marked stale. The refresh route in screen() stays
            // unanswered, so no new document replaces it.
            Json stale = fixture("dashboard-spending.json");
            stale["narrative"]["stale"] = true;
            return screen(QStringLiteral("stale"), FakeReply::json(stale), QSize(1320, 1100), loaded);
        },
        QSize(1320, 1100));
    add(
        QStringLiteral("dashboard-screen/no-overview-yet"),
        [] {
            Json quiet = fixture("dashboard-spending.json");
            // Removes the narrative key altogether but keeps "sections" as an empty array, so the
            // page sees one absent and one empty part.
            quiet.erase("narrative");
            quiet["sections"] = Json::array();
            return screen(QStringLiteral("quiet"), FakeReply::json(quiet), QSize(960, 600), loaded);
        },
        QSize(960, 600));
    add(QStringLiteral("dashboards-menu/with-badges"), [] { return menu(true); });
    add(QStringLiteral("dashboards-menu/empty"), [] { return menu(false); });
}

} // namespace gallery
