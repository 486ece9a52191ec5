#pragma once

#include "models/AuditEntry.h"
#include "state/Loader.h"
#include "ui/TabbedPage.h"

#include <QDateTime>
#include <QList>
#include <optional>

class AppState;
class GrantsList;
class QStackedWidget;
class RowListView;
class ViewBinding;

// What the agent did and may do: "What it did" (its last tool calls with the decision behind
// each), "Permissions" (the standing permissions) and "Planned" (the work items with their next
// run). The refresh button loads the log again, makes a fresh permissions list and reloads the
// work lists; the log shown stays until the new one arrives.
class ActivityScreen : public TabbedPage {
    Q_OBJECT
public:
    enum Tab { did, permissions, planned };

    ActivityScreen(AppState& state, int initialTab, QWidget* parent = nullptr);

    // The log of the last load; none until the first load has ended.
    const std::optional<QList<AuditEntry>>& audit() const { return m_log->record(); }
    // How many loads have ended.
    int reloads() const { return m_reloads; }
    // The lists once their tab has been shown, or none; the permissions list always exists.
    RowListView* auditList() const;
    RowListView* plannedList() const;
    GrantsList* grantsList() const { return m_grants; }
    // The text of a next run at `time` seen from `now`: "now", "in 5 min", "in 3 h · 2:30 PM", a
    // date and time, or "due · " and a date and time for a past one.
    static QString relative(const QDateTime& time, const QDateTime& now);

Q_SIGNALS:
    // A planned entry was picked: the work screen at the entry's tab (a work tab name) is wanted.
    void workRequested(const QString& tab);

private:
    void loaded();
    QWidget* makePage(int tab);
    void showAudit();
    void refreshPlanned();
    void openPlanned(const QString& key);

    AppState& m_state;
    Loader<QList<AuditEntry>>* m_log;
    int m_reloads = 0;
    QStackedWidget* m_auditPage = nullptr;
    QWidget* m_grantsPage;
    GrantsList* m_grants = nullptr;
    RowListView* m_planned = nullptr;
    ViewBinding* m_plannedBinding = nullptr;
};
