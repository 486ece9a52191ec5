#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QTimer;
class QWidget;

// Ties a view's refresh to the notifications it follows: many notifications in one event-loop
// turn (or within the minimum interval) cause one refresh, and a hidden view only marks itself
// stale and refreshes when it is shown again.
//
// A view follows the kinds of change it shows, or one message's parts:
//     m_binding = new ViewBinding(this, [this] { refresh(); });
//     m_binding->followChanges(state, &AppState::changed, AppState::Change::threads);
//     m_binding->followMessage(state, &AppState::messageChanged, message, MessagePart::text);
// It needs no header of the state: the signals and flags are template arguments.
class ViewBinding : public QObject {
    Q_OBJECT
public:
    // Milliseconds from any fixed start; only differences count.
    using Clock = std::function<qint64()>;

    // The binding is a child of the view and lives as long as it.
    ViewBinding(QWidget* view, std::function<void()> refresh);

    // Replaces the monotonic clock the minimum interval is measured with (tests). A clock that
    // runs back counts as if the interval had passed: a refresh is never put off by more than it.
    void setClock(Clock clock);

    // A refresh runs at the earliest this long after the previous one (0: the next event-loop
    // turn). A streaming row uses about one frame (16 ms).
    void setMinimumInterval(int ms);
    // For a view that hides itself while it has nothing to show (a banner): it refreshes whether
    // shown or not, since only a refresh can show it again.
    void setHidesItself(bool hides) { m_hidesItself = hides; }
    // Asks for a refresh: runs once on a later turn, or when the view is shown again.
    void request();
    // True while a refresh is owed to a hidden view.
    bool stale() const { return m_stale; }

    // Follows a signal that carries a set of change flags; requests a refresh when one of `kinds`
    // is among them.
    template <typename Sender, typename Flags, typename Kinds>
    void followChanges(Sender* sender, void (Sender::*signal)(Flags), Kinds kinds) {
        const Flags wanted(kinds);
        connect(sender, signal, this, [this, wanted](Flags what) {
            if (what & wanted) request();
        });
    }

    // Follows a per-message signal for one message: requests a refresh when that message changed
    // in one of `parts`.
    template <typename Sender, typename Message, typename Parts, typename Wanted>
    void followMessage(Sender* sender, void (Sender::*signal)(const std::shared_ptr<Message>&, Parts),
                       const std::shared_ptr<Message>& message, Wanted parts) {
        const Parts wanted(parts);
        const std::weak_ptr<Message> followed = message;
        connect(sender, signal, this,
                [this, wanted, followed](const std::shared_ptr<Message>& changed, Parts what) {
                    if ((what & wanted) && changed == followed.lock()) request();
                });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run();
    bool held() const;

    QPointer<QWidget> m_view;
    std::function<void()> m_refresh;
    Clock m_clock;
    QTimer* m_timer;
    bool m_stale = false;
    bool m_hidesItself = false;
    bool m_ranOnce = false;
    qint64 m_lastRun = 0;
    int m_interval = 0;
};
