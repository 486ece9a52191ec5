#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class BoundedBody;

// Lets one long body be gathered at a time. The others wait with the toolkit's small read buffer
// full, so long answers that arrive together are held one after the other rather than all at
// once. A body that receives nothing for `stallMs` no longer holds the others back.
class BodyGate : public QObject {
    Q_OBJECT
public:
    // A body past this many bytes (declared or received) waits its turn.
    static constexpr qint64 longFrom = 1 << 20;
    static constexpr int stallMs = 500;

    explicit BodyGate(QObject* parent = nullptr);

    // True when `body` may read now; else it waits and is resumed in its turn.
    bool admit(BoundedBody* body);
    // `body` received more.
    void progressed(BoundedBody* body);
    // `body` is complete or gone.
    void leave(BoundedBody* body);

private:
    void admitNext();

    QList<QPointer<BoundedBody>> m_admitted; // the last one is the one whose progress is watched
    QList<QPointer<BoundedBody>> m_waiting;
    QTimer m_stall;
};
