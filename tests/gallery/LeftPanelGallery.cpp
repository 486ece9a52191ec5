/*
 * Registers sidebar scenes, each a name, a builder function and a size. The builders share
 * panel(), which fills a new AppState through StateSetup, builds a LeftPanel over it and only then
 * runs an optional arrange step. That step plays the user: it taps headers or types in the search
 * field of the finished panel. The state has to be filled before the panel is built and arranged
 * after, so a new scene should go through panel() too.
 */
#include "Gallery.h"

#include "screens/sidebar/CategoryTile.h"
#include "screens/sidebar/LeftPanel.h"
#include "screens/sidebar/ThreadList.h"
#include "state/AppState.h"
#include "support/PanelFixture.h"
#include "support/RouterOf.h"
#include "support/StateSetup.h"

#include <QLineEdit>

namespace {

// A panel over its own state: the fixture's catalogue, `threads` threads, a profile and work.
QWidget* panel(int threads, bool catalogue, const std::function<void(AppState&, LeftPanel&)>& arrange = {}) {
    // Set before the AppState is constructed, so code that runs in its constructor already sees
    // the variable.
    qputenv("MORVIK_TEST_MODE", "1");
    auto* state = new AppState;
    const QDateTime now = QDateTime::currentDateTime();
    StateSetup::threads(*state) = panelfixture::manyThreads(threads, now);
    // first() must not be called on an empty list, so with 0 threads no current thread is set.
    if (threads > 0) StateSetup::currentThread(*state) = state->threads().first();
    if (catalogue) StateSetup::categories(*state) = panelfixture::categories();
    StateSetup::me(*state) = Profile::fromJson(Json{{"display_name", "Asha Rao"}, {"tier", "free"}});
    StateSetup::work(*state) = StateSetup::workFrom(Json::parse(R"({
        "goals": [{"title": "Run 5k three times a week", "cadence": "daily", "next_check_at": "2026-03-15T07:00:00"}],
        "reminders": [{"text": "Call Sam about the lease", "at": "2026-03-14T18:30:00", "status": "chasing"}],
        "watches": [{"target": "Flight BLR-GOI", "condition": "price below 4000"}],
        "tasks": [{"title": "Scrape weekly grocery prices", "status": "paused"}]})"));
    StateSetup::dashboards(*state) = {DashboardSummary::fromJson(
        Json{{"category", "mail"}, {"has_data", true}, {"actions", 3}, {"high", 1}})};
    auto* view = new LeftPanel(*state, routerOf(*state), [] {});
    // The panel holds the state by reference, so the state becomes its child: whoever deletes the
    // returned widget frees both.
    state->setParent(view);
    if (arrange) arrange(*state, *view);
    return view;
}

// The key must name an existing tile, because the first lookup is not checked. The wait looks the
// tile up again on each pass instead of keeping a pointer, so it copes with the tile being rebuilt
// or briefly absent while it opens.
void openTile(LeftPanel& view, const QString& key) {
    Q_EMIT view.tile(key)->headerTapped();
    gallery::settle([&] { return view.tile(key) && view.tile(key)->spec().open; });
}

} // namespace

namespace gallery {

void registerLeftPanel() {
    const QSize size(300, 900);
    add(
        QStringLiteral("leftpanel/folded"), [] { return panel(60, true); }, size);
    add(
        QStringLiteral("leftpanel/sections-open"),
        [] {
            return panel(60, false, [](AppState&, LeftPanel& view) {
                // A copy, because each tap below may change the panel's own list while the loop is
                // still walking it. Taps go to the first two headers that are not "Today": with
                // Today, A, B, C it opens A and B.
                const QList<ThreadEntry> entries = view.threadList()->entries();
                for (int i = 0, opened = 0; i < entries.size() && opened < 2; ++i)
                    if (entries[i].kind == ThreadEntry::Kind::header &&
                        entries[i].label != QLatin1String("Today")) {
                        Q_EMIT view.threadList()->headerTapped(entries[i].label);
                        ++opened;
                    }
            });
        },
        size);
    // No threads and no catalogue, but panel() still sets the profile, the work items and the mail
    // summary.
    add(
        QStringLiteral("leftpanel/empty"), [] { return panel(0, false); }, size);
    add(
        QStringLiteral("leftpanel/tile-badges"),
        [] {
            return panel(8, true,
                         [](AppState&, LeftPanel& view) { openTile(view, QStringLiteral("pin:mail")); });
        },
        size);
    add(
        QStringLiteral("leftpanel/work-list"),
        [] {
            return panel(8, true,
                         [](AppState&, LeftPanel& view) { openTile(view, QStringLiteral("goals")); });
        },
        size);
    add(
        QStringLiteral("leftpanel/search-nothing"),
        [] {
            return panel(8, true, [](AppState&, LeftPanel& view) {
                view.findChild<QLineEdit*>(QStringLiteral("panelSearch"))->setText(QStringLiteral("zzz"));
            });
        },
        size);
    add(
        QStringLiteral("leftpanel/search-topics"),
        [] {
            return panel(8, true, [](AppState&, LeftPanel& view) {
                view.findChild<QLineEdit*>(QStringLiteral("panelSearch"))->setText(QStringLiteral("o"));
            });
        },
        size);
    registerConnectorRows();
}

} // namespace gallery
