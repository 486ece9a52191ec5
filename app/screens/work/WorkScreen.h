#pragma once

#include "models/WorkLists.h"
#include "ui/TabbedPage.h"

#include <optional>

class AppState;
class NotificationsPage;
class RowListView;
class ViewBinding;
class WorkLoader;

// The tasks-and-goals page: Tasks, Goals, Watches, Reminders and Notifications. It loads its own
// lists when it opens and after every change made from it; the inbox is the state's.
class WorkScreen : public TabbedPage {
    Q_OBJECT
public:
    enum Tab { tasks, goals, watches, reminders, notifications };

    WorkScreen(AppState& state, int initialTab, QWidget* parent = nullptr);

    WorkLoader* loader() const { return m_loader; }
    // The list of a list tab once its page is made, or none.
    RowListView* list(Tab tab) const;

private:
    void refresh();
    QWidget* makePage(int tab);
    RowListView* makeList(Tab tab);
    void fill(Tab tab, RowListView* view);
    void onControl(Tab tab, const QString& key, const QString& control, const QPoint& anchor);
    void statusMenu(const QString& kind, const QString& id, const QStringList& options, const QPoint& anchor);
    // The reminder rows' controls.
    void onReminderControl(const QString& id, const QString& control, const QPoint& anchor);
    void chaseMenu(const QString& id, const QPoint& anchor);
    void snoozeMenu(const QString& id, const QPoint& anchor);
    // Reloads after a change that the service took.
    void reloadIf(bool took);

    AppState& m_state;
    WorkLoader* m_loader;
    ViewBinding* m_binding;
    std::optional<WorkLists> m_shownLists;
};
