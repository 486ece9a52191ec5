#pragma once

#include "models/AppNotification.h"

#include <QWidget>
#include <functional>

class AppState;
class QPushButton;
class RowListView;
class ViewBinding;

// The inbox tab of the work screen: "Mark all read" and the state's notifications, newest as the
// service orders them. A tap answers a task's question in a dialog or opens the notification's
// conversation; it never marks anything read.
// Children: "markAllRead", "notificationsList", and the dialog "inputDialog" while open.
class NotificationsPage : public QWidget {
    Q_OBJECT
public:
    // `reload` reloads the work screen; `closeScreen` closes it.
    NotificationsPage(AppState& state, std::function<void()> reload, std::function<void()> closeScreen,
                      QWidget* parent = nullptr);

    RowListView* list() const { return m_list; }

private:
    void refresh();
    void restyle();
    void tapped(const QString& key);
    void askInDialog(const AppNotification& notification, const QString& taskId);

    AppState& m_state;
    std::function<void()> m_reload;
    std::function<void()> m_closeScreen;
    QPushButton* m_markAll;
    RowListView* m_list;
    ViewBinding* m_binding;
    QList<AppNotification> m_shown;
};
