/*
 * Keeps a line of bodies in which the front one reads and the rest wait. A body enters through
 * admit, restarts the stall timer through progressed and passes the turn on through leave. When
 * the timer fires, the next body joins the stalled one, so several can be admitted at once.
 */
#include "base/BodyGate.h"

#include "base/BoundedBody.h"

BodyGate::BodyGate(QObject* parent)
    : QObject(parent) {
    m_stall.setSingleShot(true);
    m_stall.setInterval(stallMs);
    // The stalled body keeps reading; the next one starts beside it.
    connect(&m_stall, &QTimer::timeout, this, &BodyGate::admitNext);
}

bool BodyGate::admit(BoundedBody* body) {
    m_admitted.removeAll(nullptr);
    if (m_admitted.contains(body)) return true;
    if (m_admitted.isEmpty()) {
        m_admitted << body;
        m_stall.start();
        return true;
    }
    if (!m_waiting.contains(body)) m_waiting << body;
    return false;
}

void BodyGate::progressed(BoundedBody* body) {
    if (!m_admitted.isEmpty() && m_admitted.last() == body) m_stall.start();
}

void BodyGate::leave(BoundedBody* body) {
    m_waiting.removeAll(body);
    const bool held = m_admitted.removeAll(body) > 0;
    m_admitted.removeAll(nullptr);
    // Leaving the waiting list frees no turn, and neither does leaving while another admitted body
    // remains.
    if (held && m_admitted.isEmpty()) admitNext();
}

void BodyGate::admitNext() {
    while (!m_waiting.isEmpty()) {
        const QPointer<BoundedBody> next = m_waiting.takeFirst();
        if (!next) continue;
        m_admitted << next;
        m_stall.start();
        // Queued, so the body resumes from the event loop and not inside the call that freed the
        // turn.
        QMetaObject::invokeMethod(next, &BoundedBody::resume, Qt::QueuedConnection);
        return;
    }
    m_stall.stop();
}
