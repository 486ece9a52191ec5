#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// One floating notice: its text, its width, how long it stays, and optionally an action button.
struct Notice {
    QString text;
    int width = 380;
    int durationMs = 2000;
    QString actionLabel{};          // no button when empty
    std::function<void()> action{}; // runs when the button is pressed; the notice then closes
    std::function<void()> closed{}; // runs whenever the notice closes, for whatever reason
    bool untilUsed = false;         // ignores its time and stays until its action is used
};

// The notice area of one window: shows floating notices one at a time, in the order they arrive,
// each for its own time, centred near the bottom of the widget it was installed on. Views reach
// the host of the window the user is looking at with find(); a dialog's host hands what it still
// has to show to the window below when the dialog closes.
class NoticeHost : public QWidget {
    Q_OBJECT
public:
    static constexpr int bottomGap = 24;

    // Puts a notice host over `area`; it follows the area's size.
    explicit NoticeHost(QWidget* area);
    ~NoticeHost() override;

    // The host for a notice raised from `from`: the one of the top-most visible window over the
    // window of `from` that can host one (a dialog opened over it, the settings window, the main
    // window), made when that dialog has none yet. With no such window shown, the host above
    // `from`; none when there is none.
    static NoticeHost* find(const QWidget* from);
    // The host above `from` (itself, its parents and their direct children), or none: the one
    // that places notices around the widgets of `from`'s own window.
    static NoticeHost* above(const QWidget* from);
    // Lets the dialog `window` show the notices raised while it is the top-most window. Dialogs
    // opened later stand above those opened earlier.
    static void allowIn(QWidget* window);

    void post(Notice notice);

    // Notices stand above `widget` (a field at the foot of the window) while it is shown, rather
    // than over it. A host keeps clear of every such widget it was given.
    void keepClearOf(QWidget* widget);

    // The shown notice's text (empty when none) and how many wait behind it.
    QString shownText() const;
    int waiting() const { return int(m_queue.size()); }

    // The time source in milliseconds, for tests; checkTime() closes a notice whose time is up.
    using TimeSource = std::function<qint64()>;
    void setTimeSource(TimeSource source);
    TimeSource timeSource() const { return m_time; }
    void checkTime();

Q_SIGNALS:
    void noticeShown(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showNext();
    // Moves the shown notice and those waiting to the window below the closing one.
    void handOver();
    void place();
    void restyle();
    qint64 now() const;

    QPointer<QWidget> m_area;
    QList<QPointer<QWidget>> m_clearOf;
    QList<Notice> m_queue;
    Notice m_shown;
    bool m_showing = false;
    qint64 m_shownAt = 0;
    QLabel* m_label;
    QPushButton* m_button;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    TimeSource m_time;
};
