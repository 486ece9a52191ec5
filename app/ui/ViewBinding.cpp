/*
 * Gathers refresh requests into one single-shot timer and runs the callback when it fires.
 * request() marks a hidden view stale, joins a running timer or starts one, and run() checks
 * visibility again before refreshing. A Show event on a stale view leads back to request().
 */
#include "ViewBinding.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Steady time since the first binding was made; unlike the wall clock it never jumps.
qint64 steadyMs() {
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

} // namespace

ViewBinding::ViewBinding(QWidget* view, std::function<void()> refresh)
    : QObject(view)
    , m_view(view)
    , m_refresh(std::move(refresh))
    , m_clock(steadyMs)
    , m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ViewBinding::run);
    view->installEventFilter(this);
}

void ViewBinding::setClock(Clock clock) {
    m_clock = clock ? std::move(clock) : Clock(steadyMs);
}

void ViewBinding::setMinimumInterval(int ms) {
    m_interval = qMax(0, ms);
}

bool ViewBinding::held() const {
    return !m_hidesItself && !m_view->isVisible();
}

void ViewBinding::request() {
    if (!m_view) return;
    if (held()) {
        m_stale = true;
        return;
    }
    if (m_timer->isActive()) return;
    int wait = 0;
    if (m_ranOnce && m_interval > 0) {
        const qint64 since = m_clock() - m_lastRun;
        // With an interval of 16 and 5 ms since the last run, the wait is 11.
        if (since >= 0 && since < m_interval) wait = int(m_interval - since);
    }
    m_timer->start(wait);
}

void ViewBinding::run() {
    if (!m_view) return;
    // Hidden since the request: the refresh waits for the view to show.
    if (held()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    m_ranOnce = true;
    // Noted before the callback, so the interval counts from one refresh's start to the next. A
    // request made inside the callback starts the timer anew and is not lost.
    m_lastRun = m_clock();
    if (m_refresh) m_refresh();
}

bool ViewBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Show && m_stale) {
        m_stale = false;
        request();
    }
    return QObject::eventFilter(watched, event);
}
