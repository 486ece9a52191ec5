#include "ui/LaterTurn.h"

#include <QCoreApplication>
#include <QEvent>

namespace ui {

namespace {

const QEvent::Type laterType = QEvent::Type(QEvent::registerEventType());

// Posted at the priority of the window's paint requests, and once more when it arrives: a paint
// asked for while the first hop waited (a layout that settled) is then ahead of it too.
class Later : public QObject {
public:
    Later(QObject* context, std::function<void()> work)
        : QObject(context)
        , m_work(std::move(work)) {
        post();
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != laterType) return QObject::event(event);
        if (++m_hops < 2) {
            post();
            return true;
        }
        const std::function<void()> work = std::move(m_work);
        deleteLater();
        work();
        return true;
    }

private:
    void post() { QCoreApplication::postEvent(this, new QEvent(laterType), Qt::LowEventPriority); }

    std::function<void()> m_work;
    int m_hops = 0;
};

} // namespace

void afterFrame(QObject* context, std::function<void()> work) {
    new Later(context, std::move(work));
}

} // namespace ui
