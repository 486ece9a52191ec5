/*
 * Shows tasks, goals, watches, reminders and notifications in tabs and carries out the actions on
 * their rows. The loader fetches the lists; its changes and the state's notification changes both
 * go through one binding to refresh(), which updates the tab labels and refills the lists that
 * have been built. A page is made by makePage() and filled on the spot from the loader's lists. A
 * row's control comes back through onControl(), which calls the service and, depending on the
 * action, reloads the lists so that the rows show the outcome.
 */
#include "WorkScreen.h"

#include "NotificationsPage.h"
#include "WorkLoader.h"
#include "WorkRows.h"
#include "base/Clock.h"
#include "screens/cards/InputRequestCard.h"
#include "state/AppState.h"
#include "state/WorkCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/LabelText.h"
#include "ui/MoreLine.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"
#include "ui/RowText.h"
#include "ui/ThemeFollow.h"
#include "ui/ViewBinding.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <cmath>
#include <type_traits>

namespace {

const QStringList taskOptions = {QStringLiteral("running"), QStringLiteral("waiting"), QStringLiteral("done"),
                                 QStringLiteral("cancelled")};
// Offered for goals and watches alike.
const QStringList goalOptions = {QStringLiteral("active"), QStringLiteral("paused"), QStringLiteral("done")};

// Indexed by Tab, so the order must follow the tabs. The names serve both as the prefix of the
// lists' object names and as the kind passed to work::setStatus(); renaming one changes what is
// sent.
const char* const listNames[] = {"tasks", "goals", "watches", "reminders"};

QString countLabel(const char* name, qsizetype count) {
    // For example "Goals (3)".
    return QStringLiteral("%1 (%2)").arg(QLatin1String(name)).arg(count);
}

// The common row: the title as given, a subtitle and, for an item with an id, its control.
ui::ListRow row(const std::optional<QString>& id, int position, const QString& title, const QString& subtitle,
                std::optional<ui::RowControl> trailing) {
    ui::ListRow out;
    out.key = work::rowKey(id.value_or(QString()), position);
    // Unlike the key, ref stays empty for an item without an id. onControl() ignores such rows,
    // which is why they get no control below either.
    out.ref = id.value_or(QString());
    out.title = title;
    out.subtitle = subtitle;
    if (trailing && !out.ref.isEmpty()) out.controls.append(*trailing);
    return out;
}

// The status chip; its menu is opened by the screen.
ui::RowControl statusChip(const QString& status) {
    return {QStringLiteral("status"),       ui::RowControl::Kind::chip, status, ui::Ink::secondary, {},
            QStringLiteral("Change status")};
}

// A task waiting for an answer is drawn by the input request card.
bool asksInput(const WorkTask& task) {
    // Without an id the answer could not be addressed to a task, so such a task stays an ordinary
    // row.
    return task.status == QLatin1String("waiting_input") && task.id;
}

// A task's row; one waiting for an answer is drawn by the card when `card`.
ui::ListRow taskRow(const WorkTask& task, int position, bool card) {
    if (card && asksInput(task)) {
        // Drawn by the input request card; the row carries what the card asks.
        ui::ListRow card = row(task.id, position, task.title.isEmpty() ? QStringLiteral("Task") : task.title,
                               task.question, std::nullopt);
        // The embed factory in makeList() reads the task's id, title and question back from ref,
        // title and subtitle, so these three must stay as they are set above.
        card.embedded = true;
        return card;
    }
    // A failed task with 2 attempts and the note "no access" reads "failed · retry 2 · no access".
    QString subtitle = task.status;
    if (task.attempts > 0) subtitle += QStringLiteral(" \u00b7 retry ") + QString::number(task.attempts);
    if (task.note) subtitle += QStringLiteral(" \u00b7 ") + *task.note;
    // A failed task offers "Retry" in the place where the others have the status chip, so its
    // status cannot be picked from the menu.
    const ui::RowControl trailing =
        task.status == QLatin1String("failed")
            ? ui::RowControl{QStringLiteral("retry"), ui::RowControl::Kind::textButton,
                             QStringLiteral("Retry"), ui::Ink::accent}
            : statusChip(task.status);
    return row(task.id, position, task.title, subtitle, trailing);
}

ui::ListRow goalRow(const Goal& goal, int position) {
    const QString subtitle = goal.cadence + QStringLiteral(" \u00b7 ") + goal.status +
                             QStringLiteral(" \u00b7 next ") + work::fmt(goal.nextCheckAt);
    return row(goal.id, position, goal.title, subtitle, statusChip(goal.status));
}

// Whole hours of a cadence in minutes, cut toward zero; none counts as 0.
QString wholeHours(const std::optional<double>& minutes) {
    // 150 minutes give 2 and 45 give 0.
    const double hours = std::trunc(minutes.value_or(0) / 60);
    if (!std::isfinite(hours)) return QStringLiteral("0");
    // Formatted from the double itself: a cast to an integer type would be undefined for a cadence
    // too large for it.
    return QString::number(hours, 'f', 0);
}

ui::ListRow watchRow(const Watch& watch, int position) {
    QString subtitle = QStringLiteral("when ") + watch.condition + QStringLiteral(" \u00b7 every ") +
                       wholeHours(watch.cadenceMinutes) + QStringLiteral(" h \u00b7 ") + watch.status;
    if (watch.lastValue) subtitle += QStringLiteral(" \u00b7 last: ") + *watch.lastValue;
    return row(watch.id, position, watch.target, subtitle, statusChip(watch.status));
}

// The last row of a list that keeps only its first items: how many more there are, or none. It
// addresses nothing, so it is the model's tail rather than a keyed row an item id could take.
std::optional<ui::ListRow> moreRow(qsizetype more, const char* one, const char* many) {
    // None for a list that was kept whole, so that it has no tail row.
    if (more <= 0) return std::nullopt;
    ui::ListRow out;
    out.title = ui::moreText(more, QLatin1String(one), QLatin1String(many));
    out.titleWeight = QFont::Normal;
    return out;
}

// Rows of work items keyed by their id, made when seen, and the row counting the items past them.
template <typename Item>
void showItems(RowListView* view, const QList<Item>& items, qsizetype more, const char* one, const char* many,
               ui::ListRow (*make)(const Item&, int)) {
    // The key function must give the same key for an item as the row that `make` builds, since
    // clicks are looked up by key. Both use work::rowKey() with the same id and position.
    view->rowModel()->setItems(
        items,
        [](const Item& item, int i) {
            // Some item types hold a plain string as id and others an optional one. The test is
            // made at compile time, because value_or() does not exist on QString and that branch
            // must not be compiled for it.
            if constexpr (std::is_same_v<decltype(item.id), QString>)
                return work::rowKey(item.id, i);
            else
                return work::rowKey(item.id.value_or(QString()), i);
        },
        make);
    view->rowModel()->setTail(moreRow(more, one, many));
}

// The state's reminder calls report their own failures; the screen reloads either way.
std::function<void(std::optional<Json>)> thenReload(WorkLoader* loader) {
    // The answer can arrive after the screen and its loader are gone; the guard then turns the
    // reload into nothing. The answer's content is ignored.
    return [guard = QPointer<WorkLoader>(loader)](std::optional<Json>) {
        if (guard) guard->reload();
    };
}

QMenu* menuOf(QWidget* parent, const char* name, const QString& title) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QLatin1String(name));
    menu->setTitle(title);
    menu->setAccessibleName(title);
    // The menus are opened with popup(), which returns at once, so no caller is left waiting to
    // delete them. Without this each opening would leave another menu behind on the screen.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

} // namespace

WorkScreen::WorkScreen(AppState& state, int initialTab, QWidget* parent)
    : TabbedPage(QStringLiteral("Tasks & goals"),
                 {countLabel("Tasks", 0), countLabel("Goals", 0), countLabel("Watches", 0),
                  countLabel("Reminders", 0), QStringLiteral("Notifications")},
                 initialTab, parent)
    , m_state(state)
    , m_loader(new WorkLoader(state, this))
    , m_binding(new ViewBinding(this, [this] { refresh(); })) {
    setObjectName(QStringLiteral("workScreen"));
    QToolButton* reload = IconButton::plain(QStringLiteral("workRefresh"), QStringLiteral("Refresh"), this);
    reload->setIconSize(QSize(22, 22));
    // The icon is drawn in a theme colour, so the same function runs once now and again when the
    // theme changes.
    const auto paintIcon = [reload] {
        reload->setIcon(ui::icon(QStringLiteral("refresh"), KeltoThemeX::tokens().text, 22));
    };
    paintIcon();
    ui::followTheme(reload, paintIcon);
    connect(reload, &QToolButton::clicked, m_loader, &WorkLoader::reload);
    actions()->addWidget(reload);

    m_binding->followChanges(&state, &AppState::changed, AppState::Change::notifications);
    // Loader and state changes share one binding, so there is a single path into refresh().
    connect(m_loader, &WorkLoader::changed, m_binding, &ViewBinding::request);
    setPageMaker([this](int tab) { return makePage(tab); });
    // Started before the first refresh(), which reads the loader's status for the busy mark.
    m_loader->reload();
    refresh();
}

// Null for the notifications tab, whose page is no row list, and for a tab whose page is not such
// a list yet; callers must test the result.
RowListView* WorkScreen::list(Tab tab) const {
    return tab == notifications ? nullptr : qobject_cast<RowListView*>(page(tab));
}

void WorkScreen::refresh() {
    const WorkLists& lists = m_loader->lists();
    setBusy(m_loader->status().loading());
    // Every item counts, shown or not.
    setTabLabel(tasks, countLabel("Tasks", lists.tasks.size() + lists.notKept.tasks));
    setTabLabel(goals, countLabel("Goals", lists.goals.size() + lists.notKept.goals));
    setTabLabel(watches, countLabel("Watches", lists.watches.size() + lists.notKept.watches));
    setTabLabel(reminders, countLabel("Reminders", lists.reminders.size() + lists.notKept.reminders));
    // The number here is the unread ones, not the length of the list as in the other tabs; with
    // none unread the label has no number.
    const int unread = m_state.unread();
    setTabLabel(notifications,
                unread >= 1 ? countLabel("Notifications", unread) : QStringLiteral("Notifications"));
    // The busy mark and the labels are cheap and set each time; the rows are rebuilt only when the
    // lists differ, so a change in the notifications leaves the open lists as they are.
    if (m_shownLists == lists) return;
    m_shownLists = lists;
    for (Tab tab : {tasks, goals, watches, reminders})
        if (RowListView* view = list(tab)) fill(tab, view);
}

QWidget* WorkScreen::makePage(int tab) {
    if (tab == notifications)
        return new NotificationsPage(
            m_state, [loader = m_loader] { loader->reload(); }, [this] { Q_EMIT backRequested(); }, this);
    RowListView* view = makeList(Tab(tab));
    // refresh() may have stored these lists already and would return early next time, so a new
    // page cannot wait for it to be filled.
    fill(Tab(tab), view);
    return view;
}

RowListView* WorkScreen::makeList(Tab tab) {
    auto* view = new RowListView(new RowListModel(this), this);
    view->setObjectName(QStringLiteral("%1List").arg(QLatin1String(listNames[tab])));
    view->setEmptyText(QStringLiteral("Nothing here yet."));
    connect(view, &RowListView::controlUsed, this,
            [this, tab](const QString& key, const QString& control, const QPoint& anchor) {
                onControl(tab, key, control, anchor);
            });
    // Tasks alone can have rows that are drawn by a card.
    if (tab == tasks) {
        view->setEmbedFactory([this](const ui::ListRow& row) -> QWidget* {
            return new InputRequestCard(m_state, row.ref, row.title, row.subtitle, false,
                                        [loader = m_loader] { loader->reload(); });
        });
    }
    return view;
}

void WorkScreen::fill(Tab tab, RowListView* view) {
    const WorkLists& lists = m_loader->lists();
    switch (tab) {
    case tasks: {
        // A card is a form of its own: the first few dozen tasks waiting for an answer get one, a
        // list of thousands shows the rest as rows.
        int cardsBefore = int(lists.tasks.size());
        for (int i = 0, cards = 0; i < lists.tasks.size(); ++i)
            if (asksInput(lists.tasks.at(i)) && ++cards > ui::shownEntries) {
                cardsBefore = i;
                break;
            }
        // The model gets functions instead of finished rows, each with its own copy of the list,
        // which QList shares cheaply; they stay valid after the loader replaces its lists. The
        // last function tells which rows are cards and must agree with the `embedded` flag that
        // taskRow() sets, hence the same cardsBefore and asksInput() in both.
        view->rowModel()->setRows(
            int(lists.tasks.size()),
            [tasks = lists.tasks](int i) { return work::rowKey(tasks.at(i).id.value_or(QString()), i); },
            [tasks = lists.tasks, cardsBefore](int i) { return taskRow(tasks.at(i), i, i < cardsBefore); },
            [tasks = lists.tasks, cardsBefore](int i) { return i < cardsBefore && asksInput(tasks.at(i)); });
        view->rowModel()->setTail(moreRow(lists.notKept.tasks, "task", "tasks"));
        break;
    }
    case goals:
        showItems<Goal>(view, lists.goals, lists.notKept.goals, "goal", "goals", &goalRow);
        break;
    case watches:
        showItems<Watch>(view, lists.watches, lists.notKept.watches, "watch", "watches", &watchRow);
        break;
    case reminders:
        showItems<Reminder>(view, lists.reminders, lists.notKept.reminders, "reminder", "reminders",
                            &work::reminder);
        break;
    case notifications:
        // That page follows the state by itself and needs no filling from here.
        break;
    }
}

void WorkScreen::onControl(Tab tab, const QString& key, const QString& control, const QPoint& anchor) {
    const RowListView* view = list(tab);
    const ui::ListRow* row = view ? view->rowModel()->find(key) : nullptr;
    // The row can have vanished with a reload since the click, and one without an id has nothing
    // to act on.
    if (!row || row->ref.isEmpty()) return;
    // A copy, because the row belongs to the model, while the menus and service calls below go on
    // using the id after this method returns.
    const QString id = row->ref;
    // Reminders have controls of their own; below this line the tab can only be tasks, goals or
    // watches.
    if (tab == reminders) return onReminderControl(id, control, anchor);
    if (control == QLatin1String("retry")) {
        work::retryTask(m_state, id, m_loader, [this](bool took) { reloadIf(took); });
        return;
    }
    if (control == QLatin1String("status"))
        statusMenu(QLatin1String(listNames[tab]), id, tab == tasks ? taskOptions : goalOptions, anchor);
}

void WorkScreen::statusMenu(const QString& kind, const QString& id, const QStringList& options,
                            const QPoint& anchor) {
    QMenu* menu = menuOf(this, "statusMenu", QStringLiteral("Change status"));
    for (const QString& option : options) {
        // The action outlives this call, so kind, id and option are captured by value. The label
        // is for display; what is sent is the option itself.
        connect(
            menu->addAction(ui::literalLabel(option)), &QAction::triggered, this, [this, kind, id, option] {
                work::setStatus(m_state, kind, id, option, m_loader, [this](bool took) { reloadIf(took); });
            });
    }
    menu->popup(anchor);
}

void WorkScreen::reloadIf(bool took) {
    // A failed change shows nothing and keeps the lists until the next load.
    if (took) m_loader->reload();
}

// --- The reminder rows' controls: chase level, done, snooze and cancel.

void WorkScreen::onReminderControl(const QString& id, const QString& control, const QPoint& anchor) {
    // Done, and the choices made in the two menus, reload the lists whatever the outcome, through
    // thenReload(). Cancel goes through reloadIf() and reloads only when it took effect.
    if (control == QLatin1String("chase")) return chaseMenu(id, anchor);
    if (control == QLatin1String("snooze")) return snoozeMenu(id, anchor);
    if (control == QLatin1String("done")) return work::ackReminder(m_state, id, thenReload(m_loader));
    if (control == QLatin1String("cancel"))
        work::cancelReminder(m_state, id, m_loader, [this](bool took) { reloadIf(took); });
}

void WorkScreen::chaseMenu(const QString& id, const QPoint& anchor) {
    QMenu* menu = menuOf(this, "chaseMenu", QStringLiteral("Chase"));
    // The first text is shown, the second is sent.
    const std::pair<const char*, const char*> levels[] = {
        {"Gentle", "gentle"}, {"Normal", "normal"}, {"Hard", "hard"}};
    // The level can be captured as a QLatin1String, which does not copy its text, because it
    // points at a string literal that outlives the menu.
    for (const auto& [label, level] : levels) {
        connect(menu->addAction(QLatin1String(label)), &QAction::triggered, this,
                [this, id, level = QLatin1String(level)] {
                    work::setReminderChase(m_state, id, level, thenReload(m_loader));
                });
    }
    menu->popup(anchor);
}

void WorkScreen::snoozeMenu(const QString& id, const QPoint& anchor) {
    QMenu* menu = menuOf(this, "snoozeMenu", QStringLiteral("Snooze"));
    // -1 stands for the entry whose minutes depend on the time of the choice; the others are sent
    // as they are.
    const std::pair<const char*, int> entries[] = {
        {"10 min", 10}, {"30 min", 30}, {"1 h", 60}, {"Tomorrow 9:00", -1}};
    for (const auto& [label, minutes] : entries) {
        // The capture names `minutes` anew because a structured binding cannot be captured
        // directly before C++20.
        connect(menu->addAction(QLatin1String(label)), &QAction::triggered, this,
                [this, id, minutes = minutes] {
                    // The morning is worked out when chosen, not when the menu opened.
                    const int sent = minutes >= 0 ? minutes : work::minutesUntilTomorrowNine(Clock::now());
                    work::snoozeReminder(m_state, id, sent, thenReload(m_loader));
                });
    }
    menu->popup(anchor);
}
