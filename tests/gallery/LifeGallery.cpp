/*
 * Builds Life360 overviews from one fixed table of household records and registers them at several
 * window sizes. stateWith() turns the table's rows into dashboards and categories on a new
 * AppState; overview() lays the widget out in a hidden frame, optionally taps one area, and then
 * moves the animations to fixed times so that pictures are repeatable. The frame owns both the
 * state and the view. Tapping and freezing come after the frame is shown and has a width.
 */
#include "Gallery.h"

#include "screens/conversation/ChatColumn.h"
#include "screens/life/Life360.h"
#include "screens/life/LifeParts.h"
#include "state/AppState.h"
#include "support/FakeService.h"
#include "support/StateSetup.h"

#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// One record, from which stateWith() makes both a DashboardSummary and a CategoryInfo. The text
// pointers must not be null, since `line` is dereferenced to test for an empty string.
struct Row {
    const char* category;
    const char* group;
    // Becomes the category's order; rows of one group carry the same number and stand next to each
    // other in the table.
    int groupOrder;
    const char* title;
    const char* icon;
    bool hasData;
    int high;
    int actions;
    const char* line; // the first pressing item with data, else the empty hint
};

// A household's records: many areas, short and long titles, some sections waiting on the user.
const Row everything[] = {
    {"bank", "money", 1, "Bank accounts", "🏦", true, 2, 1, "Two large transfers this week want a look"},
    {"cards", "money", 1, "Credit cards", "💳", true, 1, 0, "The statement of 12 March is due on Friday"},
    {"invest", "money", 1, "Investments", "📈", true, 0, 0, ""},
    {"insurance", "money", 1, "Insurance", "🛡️", true, 1, 2,
     "Your car cover renews in 9 days — compare first?"},
    {"tax", "money", 1, "Taxes", "🧾", false, 0, 0, "upload last year's return"},
    {"medical", "health", 2, "Medical records", "🩺", true, 0, 1, ""},
    {"fitness", "health", 2, "Fitness", "🏃", false, 0, 0, ""},
    {"utilities", "home", 3, "Utilities", "💡", true, 1, 0, "The electricity bill is 40 % above last month"},
    {"rent", "home", 3, "Rent & mortgage", "🏠", true, 0, 0, ""},
    {"school", "home", 3, "Kids' school", "🎒", false, 0, 0, "add the fee receipts"},
    {"payslips", "work", 4, "Payslips", "💼", true, 0, 0, ""},
    {"projects", "work", 4, "Freelance projects and the invoices sent to clients abroad", "📁", true, 3, 0,
     "Three invoices are past their due date; the oldest is 45 days late"},
    {"groceries", "spending", 5, "Groceries", "🛒", true, 0, 0, ""},
    {"subs", "spending", 5, "Subscriptions", "🔁", true, 0, 1, ""},
    {"courses", "learning", 6, "Courses", "🎓", false, 0, 0, ""},
    {"travel", "life", 7, "Travel", "✈️", true, 0, 0, ""},
    {"vehicles", "life", 7, "Vehicles", "🚗", true, 1, 0, "Pollution certificate expires on 2 April"},
};

// Takes whole groups from the top of the table until areaLimit is reached. With a limit of 3 it
// keeps the ten rows of money, health and home: "payslips" brings in a fourth group and ends the
// loop before it is added. This works only while the rows of a group stay together. With `calm`,
// nothing is waiting on the user.
AppState* stateWith(QObject* owner, bool calm, int areaLimit) {
    auto* state = new AppState(owner);
    state->api()->setBaseUrl(gallery::service().baseUrl());
    QList<DashboardSummary> dashboards;
    QList<CategoryInfo> categories;
    QStringList groups;
    for (const Row& row : everything) {
        const QString group = QLatin1String(row.group);
        if (!groups.contains(group)) groups << group;
        if (groups.size() > areaLimit) break;
        Json map{
            {"category", row.category}, {"title", row.title}, {"icon", row.icon}, {"has_data", row.hasData}};
        // A calm state leaves both counts out of the map instead of writing zeros; the headline
        // and the top line are still set.
        if (!calm) {
            map["high"] = row.high;
            map["actions"] = row.actions;
        }
        // The same text column serves two fields: "bank" has data, so its line becomes the single
        // top item, while "tax" has none and gets it as the empty hint. "fitness" has neither data
        // nor text and gets no field at all.
        if (row.hasData && *row.line) map["top"] = Json::array({Json{{"text", row.line}}});
        if (row.hasData) map["headline"] = "Up to date as of this morning";
        if (!row.hasData && *row.line) map["empty_hint"] = row.line;
        dashboards << DashboardSummary::fromJson(map);
        CategoryInfo category;
        category.id = QLatin1String(row.category);
        category.groupId = group;
        category.order = row.groupOrder;
        categories << category;
    }
    StateSetup::dashboards(*state) = dashboards;
    StateSetup::dashboardsLoaded(*state) = true;
    StateSetup::categories(*state) = categories;
    StateSetup::email(*state) = QStringLiteral("asha.verma@example.com");
    return state;
}

// The overview at the top of a page `size` large (the window's height sizes the orbit), with the
// entry played to its end and the backdrop held at one phase.
QWidget* overview(QSize size, bool calm, int areaLimit, const char* select = nullptr) {
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    // The sides the conversation's empty page keeps around the overview.
    const int side = ChatColumn::sideMargin(size.width());
    layout->setContentsMargins(side, 12, side, 12);
    AppState* state = stateWith(frame, calm, areaLimit);
    auto* life = new Life360(*state, frame);
    layout->addWidget(life);
    layout->addStretch(1);
    // Must be set before show(): the frame then gets real layout and visibility without a window
    // appearing on the screen.
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->resize(size);
    frame->show();
    gallery::settle([life] { return life->width() > 0; }, 500);
    // Runs the hub's own tap handler, so the selection takes the same path as a click. An id that
    // matches no hub leaves the overview unselected without any error.
    if (select)
        for (life::Hub* hub : life->hubs())
            if (hub->area().id == QLatin1String(select) && hub->onTap) hub->onTap();
    // Either animation may be absent, hence the null checks.
    if (QVariantAnimation* intro = life->introAnimation()) intro->setCurrentTime(Life360::introMs);
    if (QVariantAnimation* loop = life->loopAnimation()) {
        // Paused first, so the clock cannot move it off the chosen phase, one eighth of the loop.
        loop->pause();
        loop->setCurrentTime(Life360::loopMs / 8);
    }
    return frame;
}

} // namespace

namespace gallery {

void registerLife() {
    // The size is given twice, once to lay out the frame and once to the gallery, and the two
    // should be kept equal. A limit of 7 takes in every group of the table.
    add(QStringLiteral("life/orbit-needs-you"),
        [] {
            return overview({1240, 1000}, false, 7);
        },
        {1240, 1000});
    add(QStringLiteral("life/orbit-selected-area"),
        [] {
            return overview({1240, 1000}, false, 7, "money");
        },
        {1240, 1000});
    // Calm and limited to three groups, so this scene covers both the quiet state and a sparse
    // orbit.
    add(QStringLiteral("life/orbit-all-clear"), [] { return overview({1000, 800}, true, 3); }, {1000, 800});
    add(QStringLiteral("life/compact-500"), [] { return overview({500, 1400}, false, 7); }, {500, 1400});
}

} // namespace gallery
