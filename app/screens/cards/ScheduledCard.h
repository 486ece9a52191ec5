#pragma once

#include "models/WorkItem.h"

#include <QFrame>

// One task, goal, watch or reminder that a run created or changed: the kind's icon and up to three
// lines. Children: "scheduledIcon" (property "iconName"), "scheduledHeading", "scheduledTitle",
// and "scheduledDetail" when that line is not empty.
class ScheduledCard : public QFrame {
    Q_OBJECT
public:
    explicit ScheduledCard(const WorkItem& item, QWidget* parent = nullptr);

    // The icon of a kind; `event_note` for any kind not known.
    static QString iconFor(const QString& kind);

protected:
    void paintEvent(QPaintEvent* event) override;
};
