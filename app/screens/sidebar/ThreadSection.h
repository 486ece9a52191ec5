#pragma once

#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>

class AppState;
class QLabel;
class ThreadList;
struct Thread;

// The recent chats of the left panel: the heading with "Refresh", a note while there are none,
// and the chats in day sections (only "Today" open until the user opens others) with their menu:
// rename, share, download, delete.
// Children: "refreshThreads", "noConversations", "threadList".
class ThreadSection : public QWidget {
    Q_OBJECT
public:
    // `afterPick` runs after a chat was opened.
    ThreadSection(AppState& state, std::function<void()> afterPick, QWidget* parent = nullptr);

    // Only "Today" open.
    void reset();
    void refresh();

    const QSet<QString>& expanded() const { return m_expanded; }
    ThreadList* list() const { return m_list; }

private:
    void toggleSection(const QString& label);
    void renameChat(const Thread& thread);
    void deleteChat(const Thread& thread);

    AppState& m_state;
    std::function<void()> m_afterPick;
    QSet<QString> m_expanded;
    QLabel* m_noChats;
    ThreadList* m_list;
};
