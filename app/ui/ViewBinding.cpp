#include "ViewBinding.h"

#include <QDateTime>
#include <QEvent>
#include <QTimer>
#include <QWidget>

ViewBinding::ViewBinding(QWidget* view, std::function<void()> refresh)
    : QObject(view)
    , m_view(view)
    , m_refresh(std::move(refresh))
    , m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ViewBinding::run);
    view->installEventFilter(this);
}

void ViewBinding::setMinimumInterval(int ms) {
    m_interval = qMax(0, ms);
}

void ViewBinding::request() {
    if (!m_view) return;
    if (!m_view->isVisible()) {
        m_stale = true;
        return;
    }
    if (m_timer->isActive()) return;
    int wait = 0;
    if (m_ranOnce && m_interval > 0) {
        const qint64 since = QDateTime::currentMSecsSinceEpoch() - m_lastRun;
        if (since < m_interval) wait = int(m_interval - since);
    }
    m_timer->start(wait);
}

void ViewBinding::run() {
    if (!m_view) return;
    // Hidden since the request: the refresh waits for the view to show.
    if (!m_view->isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    m_ranOnce = true;
    m_lastRun = QDateTime::currentMSecsSinceEpoch();
    if (m_refresh) m_refresh();
}

bool ViewBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Show && m_stale) {
        m_stale = false;
        request();
    }
    return QObject::eventFilter(watched, event);
}
