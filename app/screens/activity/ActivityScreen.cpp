/*
 * Shows the tool call log, the standing permissions and the planned work as three tabs. The log's
 * loader drives the screen: when a load ends, `loaded` fills the log, reloads the permissions and
 * asks the state for its work lists. The planned tab does not wait for that call; it follows the
 * state's work changes through its binding. The log and planned tabs are built by `makePage`, so a
 * load can end before they exist, while the permissions list is made in the constructor.
 */
#include "ActivityScreen.h"

#include "GrantsList.h"
#include "base/Clock.h"
#include "state/ActivityCalls.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/ViewBinding.h"

#include <QGridLayout>
#include <QHash>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QString plannedEmpty = QStringLiteral(
    "Nothing planned. Ask for a daily briefing, a reminder, a price watch or a goal and it shows up "
    "here with its next run.");

// How a decision is drawn. The strings point at literals, so copies of the struct stay valid
// without owning anything.
struct Decision {
    const char* icon;
    ui::Ink ink;
    const char* label; // none for the plain tool calls
};

// Compares exact text; a decision not listed here, the empty one included, is drawn as a plain
// tool call in muted ink.
Decision decisionOf(const QString& decision) {
    if (decision == QLatin1String("approved")) return {"verified_user_outlined", ui::Ink::accent, "approved"};
    if (decision == QLatin1String("edited")) return {"verified_user_outlined", ui::Ink::accent, "edited"};
    if (decision == QLatin1String("granted"))
        return {"key_outlined", ui::Ink::accent, "allowed by a standing permission"};
    if (decision == QLatin1String("rejected")) return {"do_not_disturb_on", ui::Ink::danger, "rejected"};
    if (decision == QLatin1String("flagged"))
        return {"shield_outlined", ui::Ink::warning, "Zavezive removed instructions from what it read"};
    if (decision == QLatin1String("unknown"))
        return {"help_outline", ui::Ink::warning, "outcome unknown \u2014 not retried; check the app"};
    return {"build_outlined", ui::Ink::muted, nullptr};
}

// The time texts of a log, by the minute they name: a log of thousands of calls shares its minutes.
class MinuteTexts {
public:
    // Relies on the text naming nothing finer than a minute, since the first time seen in a minute
    // supplies the text for the others.
    QString of(const QDateTime& time) {
        const qint64 ms = time.toMSecsSinceEpoch();
        // Division cuts toward zero, so times before 1970 need one less to round down: -1 ms gives
        // 0 - 1 = -1, while 59999 ms gives 0. Without it the minutes on both sides of 1970 would
        // share a text. An exact -60000 has no remainder and stays -1.
        const qint64 minute = ms / 60000 - (ms % 60000 < 0 ? 1 : 0);
        auto known = m_texts.constFind(minute);
        if (known == m_texts.cend()) known = m_texts.insert(minute, ui::dateTimeText(time));
        return *known;
    }

private:
    QHash<qint64, QString> m_texts;
};

// The key is the position in the log, which is unique within one filling but may name another call
// after a reload.
ui::ListRow auditRow(const AuditEntry& entry, int position, MinuteTexts& times) {
    const Decision d = decisionOf(entry.decision);
    ui::ListRow row;
    row.key = QString::number(position);
    row.icon = QLatin1String(d.icon);
    row.iconInk = d.ink;
    row.title = entry.tool;
    row.subtitle = entry.summary;
    row.wrapSubtitle = true;
    const QString time = entry.at ? times.of(*entry.at) : QString();
    // Only the parts that exist are joined, so a plain call shows its time alone, with no stray
    // separator, and one without a time may show nothing.
    QStringList trailing;
    if (d.label) trailing << QString::fromUtf8(d.label);
    if (!time.isEmpty()) trailing << time;
    row.trailing = trailing.join(QStringLiteral(" \u00b7 "));
    // Only these two colour the trailing text; a rejected call has a danger icon but muted text.
    const bool warn =
        entry.decision == QLatin1String("flagged") || entry.decision == QLatin1String("unknown");
    row.trailingInk = warn ? ui::Ink::warning : ui::Ink::muted;
    return row;
}

// One entry of the Planned tab.
struct PlannedItem {
    QString icon;
    QString title;
    QString subtitle;
    std::optional<QDateTime> when;
    // The work screen's tab the entry belongs to: 0 for tasks, 1 for goals, 2 for watches, 3 for
    // reminders. It travels as text in the row's `ref`.
    int tab;
    QString key;
};

// Whole numbers lose their decimals: 15.0 gives "15", 2.5 gives "2.5". A missing, infinite or NaN
// value gives an empty text.
QString numberText(const std::optional<double>& value) {
    if (!value || !std::isfinite(*value)) return {};
    // The 9e15 bound keeps the cast to `qint64` in range and lies below 2^53, up to which a double
    // holds every whole number exactly.
    if (std::trunc(*value) == *value && std::abs(*value) < 9e15) return QString::number(qint64(*value));
    return QString::number(*value, 'g', 15);
}

QString orElse(const QString& text, const char* fallback) {
    return text.isEmpty() ? QLatin1String(fallback) : text;
}

// The kind keeps equal ids of different lists apart: "goal:7" and "task:7". An entry without an id
// gets its position within its own list, as in "goal:~3".
QString itemKey(const char* kind, const std::optional<QString>& id, int position) {
    return QLatin1String(kind) + QLatin1Char(':') + (id ? *id : QStringLiteral("~%1").arg(position));
}

QList<PlannedItem> plannedItems(const WorkLists& work) {
    QList<PlannedItem> out;
    out.reserve(work.count());
    for (int i = 0; i < work.goals.size(); ++i) {
        const Goal& goal = work.goals.at(i);
        out.append({QStringLiteral("flag_outlined"), orElse(goal.title, "Goal"),
                    QStringLiteral("goal \u00b7 ") + goal.cadence + QStringLiteral(" check-in"),
                    goal.nextCheckAt, 1, itemKey("goal", goal.id, i)});
    }
    for (int i = 0; i < work.reminders.size(); ++i) {
        const Reminder& reminder = work.reminders.at(i);
        QString subtitle = QStringLiteral("reminder");
        // A chasing reminder shows that state in place of its repeat.
        if (reminder.status == QLatin1String("chasing"))
            subtitle = QStringLiteral("reminder \u00b7 chasing you");
        else if (reminder.repeat)
            subtitle += QStringLiteral(" \u00b7 ") + *reminder.repeat;
        // A reminder's id is a plain string, so an empty one is turned into none here; otherwise
        // such reminders would all share the key "reminder:".
        out.append(
            {QStringLiteral("alarm"), orElse(reminder.text, "Reminder"), subtitle, reminder.at, 3,
             itemKey("reminder", reminder.id.isEmpty() ? std::nullopt : std::optional(reminder.id), i)});
    }
    for (int i = 0; i < work.watches.size(); ++i) {
        const Watch& watch = work.watches.at(i);
        out.append({QStringLiteral("visibility_outlined"), orElse(watch.target, "Watch"),
                    QStringLiteral("watch \u00b7 when ") + watch.condition +
                        QStringLiteral(" \u00b7 every ") + numberText(watch.cadenceMinutes) +
                        QStringLiteral(" min"),
                    watch.nextCheckAt, 2, itemKey("watch", watch.id, i)});
    }
    for (int i = 0; i < work.tasks.size(); ++i) {
        const WorkTask& task = work.tasks.at(i);
        out.append({QStringLiteral("check_circle"), orElse(task.title, "Task"),
                    QStringLiteral("task \u00b7 ") + task.status, task.nextRunAt, 0,
                    itemKey("task", task.id, i)});
    }
    // Undated entries sort as the first moment of 2100, local time, so they come last.
    const QDateTime never(QDate(2100, 1, 1), QTime(0, 0));
    // The stable sort keeps entries with equal times, and the undated ones, in the order added
    // above: goals, reminders, watches, tasks.
    std::stable_sort(out.begin(), out.end(), [&never](const PlannedItem& a, const PlannedItem& b) {
        return a.when.value_or(never) < b.when.value_or(never);
    });
    return out;
}

} // namespace

// For example, 300 s ahead gives "in 5 min", 3599 s "in 59 min" and 3600 s "in 1 h" with the time.
// From 86400 s, a full 24 hours, it is the date and time alone.
QString ActivityScreen::relative(const QDateTime& time, const QDateTime& now) {
    const QDateTime local = time.toLocalTime();
    const qint64 seconds = now.toLocalTime().secsTo(local);
    const qint64 minutes = seconds / 60; // cut toward zero
    // Tested before the sign, so up to 59 s on either side reads "now"; 60 s past is the first to
    // read "due".
    if (minutes == 0) return QStringLiteral("now");
    if (seconds < 0) return QStringLiteral("due \u00b7 ") + ui::dateTimeText(local);
    const qint64 hours = seconds / 3600;
    if (hours == 0) return QStringLiteral("in %1 min").arg(minutes);
    if (hours < 24) return QStringLiteral("in %1 h \u00b7 ").arg(hours) + ui::timeText(local);
    return ui::dateTimeText(local);
}

ActivityScreen::ActivityScreen(AppState& state, int initialTab, QWidget* parent)
    : TabbedPage(QStringLiteral("Activity"),
                 {QStringLiteral("What it did"), QStringLiteral("Permissions"), QStringLiteral("Planned")},
                 initialTab, parent)
    , m_state(state)
    , m_log(new Loader<QList<AuditEntry>>(
          [this](QObject* context, Loader<QList<AuditEntry>>::Done done) {
              activity::loadLog(m_state, context, std::move(done));
          },
          this))
    , m_grantsPage(new QWidget(this)) {
    setObjectName(QStringLiteral("activityScreen"));
    spreadTabs();
    QToolButton* reload =
        IconButton::plain(QStringLiteral("activityRefresh"), QStringLiteral("Refresh"), this);
    reload->setIconSize(QSize(22, 22));
    const auto paintIcon = [reload] {
        reload->setIcon(ui::icon(QStringLiteral("refresh"), KeltoThemeX::tokens().text, 22));
    };
    paintIcon();
    ui::followTheme(reload, paintIcon);
    connect(reload, &QToolButton::clicked, m_log, &Loader<QList<AuditEntry>>::reload);
    actions()->addWidget(reload);

    // The permissions list is made with the screen, whichever tab shows first, and loads at once.
    m_grantsPage->setObjectName(QStringLiteral("permissionsPage"));
    // The page is a child of the screen but in no tab yet, so it stays hidden until `makePage`
    // hands it over and shows it.
    m_grantsPage->hide();
    auto* grantsBox = new QVBoxLayout(m_grantsPage);
    grantsBox->setContentsMargins(0, 0, 0, 0);
    m_grants = new GrantsList(m_state, m_grantsPage);
    grantsBox->addWidget(m_grants);

    // Set after the permissions page is filled, because `makePage` hands out that ready page.
    setPageMaker([this](int tab) { return makePage(tab); });
    // The log shown stays while a reload runs.
    connect(m_log, &LoaderBase::changed, this, [this] {
        if (!m_log->pending()) loaded();
    });
    // Started last, when the connection above and the permissions list that `loaded` uses are both
    // in place.
    m_log->reload();
}

// Looks the list up by the object name given in `makePage`; the two must match.
RowListView* ActivityScreen::auditList() const {
    return m_auditPage ? m_auditPage->findChild<RowListView*>(QStringLiteral("auditList")) : nullptr;
}

RowListView* ActivityScreen::plannedList() const {
    return m_planned;
}

QWidget* ActivityScreen::makePage(int tab) {
    switch (tab) {
    case did: {
        m_auditPage = new QStackedWidget(this);
        m_auditPage->setObjectName(QStringLiteral("auditPage"));
        auto* ringPage = new QWidget(m_auditPage);
        auto* ringBox = new QGridLayout(ringPage);
        ringBox->addWidget(new BusyRing(28, ringPage), 0, 0, Qt::AlignCenter);
        auto* list = new RowListView(new RowListModel(this), m_auditPage);
        list->setObjectName(QStringLiteral("auditList"));
        list->setEmptyText(QStringLiteral("No tool calls yet."));
        // The order sets the indexes `showAudit` uses: 0 for the ring, 1 for the list.
        m_auditPage->addWidget(ringPage);
        m_auditPage->addWidget(list);
        // The log may have arrived before this tab was first opened, so the page is filled at once
        // and not only when a load ends.
        showAudit();
        return m_auditPage;
    }
    case permissions:
        m_grantsPage->show();
        return m_grantsPage;
    default: {
        m_planned = new RowListView(new RowListModel(this), this);
        m_planned->setObjectName(QStringLiteral("plannedList"));
        m_planned->setEmptyText(plannedEmpty);
        connect(m_planned, &RowListView::rowActivated, this, &ActivityScreen::openPlanned);
        // Only a change of the work lists rebuilds the tab, and only while it shows.
        m_plannedBinding = new ViewBinding(m_planned, [this] { refreshPlanned(); });
        m_plannedBinding->followChanges(&m_state, &AppState::changed, AppState::Change::work);
        // The binding reports changes only, so the lists the state already holds are shown by this
        // first call.
        refreshPlanned();
        return m_planned;
    }
    }
}

void ActivityScreen::loaded() {
    showAudit();
    ++m_reloads;
    // The permissions list loads anew in place; its rows stay while it does.
    m_grants->reload();
    // The planned tab, if built, is rebuilt when the state reports the work change.
    m_state.loadWork();
}

void ActivityScreen::showAudit() {
    // Before the log tab is built there is nothing to fill; `makePage` calls this again once it
    // is.
    if (!m_auditPage) return;
    RowListView* list = auditList();
    const std::optional<QList<AuditEntry>>& audit = m_log->record();
    if (!audit) {
        m_auditPage->setCurrentIndex(0);
        return;
    }
    QList<ui::ListRow> rows;
    rows.reserve(audit->size());
    // Lives for one filling, so its texts are never carried over to a later load.
    MinuteTexts times;
    for (int i = 0; i < audit->size(); ++i)
        rows.append(auditRow(audit->at(i), i, times));
    list->rowModel()->setRows(std::move(rows));
    m_auditPage->setCurrentIndex(1);
}

void ActivityScreen::refreshPlanned() {
    const QList<PlannedItem> items = plannedItems(m_state.work());
    // Read once, so that all rows are measured from the same moment.
    const QDateTime now = Clock::now();
    QList<ui::ListRow> rows;
    rows.reserve(items.size());
    for (const PlannedItem& item : items) {
        ui::ListRow row;
        row.key = item.key;
        row.ref = QString::number(item.tab);
        row.icon = item.icon;
        row.iconInk = ui::Ink::success;
        row.title = item.title;
        row.subtitle = item.subtitle;
        row.trailing = item.when ? relative(*item.when, now) : QStringLiteral("next run not set");
        rows.append(std::move(row));
    }
    m_planned->rowModel()->setRows(std::move(rows));
}

void ActivityScreen::openPlanned(const QString& key) {
    const ui::ListRow* row = m_planned->rowModel()->find(key);
    // The list may have been rebuilt since the key was given out, so the row can be gone.
    if (!row) return;
    Q_EMIT workRequested(row->ref);
}
