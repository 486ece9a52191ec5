#include "support/Settle.h"

#include "api/KeltoApi.h"
#include "support/FakeService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QThreadPool>

namespace {

// Counts the events of the main thread that carry the program's own work.
class WorkCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::MetaCall || type == QEvent::DeferredDelete || type == QEvent::LayoutRequest ||
            type >= QEvent::User)
            ++count;
        return false;
    }
};

// The client's replies that are not finished, or -1 while its reading thread is busy.
int clientWaiting(const KeltoApi& api) {
    // The client reads some answers on a thread of its own, which posts the record back.
    const QThreadPool* readers = api.findChild<QThreadPool*>(QString(), Qt::FindDirectChildrenOnly);
    if (readers && readers->activeThreadCount() > 0) return -1;
    // Replies are children of the manager that made them until they are deleted.
    int waiting = 0;
    const QList<QNetworkReply*> replies = api.client()->findChildren<QNetworkReply*>();
    for (const QNetworkReply* reply : replies)
        if (!reply->isFinished()) ++waiting;
    return waiting;
}

} // namespace

bool drainEvents(int timeoutMs) {
    WorkCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    const QDeadlineTimer deadline(timeoutMs);
    do {
        counter.count = 0;
        QCoreApplication::sendPostedEvents();
        // Deletions put off are otherwise left for an outer loop that a test never returns to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } while (counter.count > 0 && !deadline.hasExpired());
    QCoreApplication::instance()->removeEventFilter(&counter);
    return counter.count == 0;
}

bool settleAnswers(const FakeService& service, const KeltoApi& api, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    const auto idle = [&] { return !service.answering() && clientWaiting(api) == service.heldCount(); };
    // Settled only when a drain leaves both idle: the work it ran may have sent another request.
    return QTest::qWaitFor(
        [&] { return idle() && drainEvents(int(qMax<qint64>(1, deadline.remainingTime()))) && idle(); },
        timeoutMs);
}
