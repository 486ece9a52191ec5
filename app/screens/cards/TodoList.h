#pragma once

#include "models/TodoItem.h"

#include <QList>
#include <QWidget>

// The plan box of an assistant message: the "Plan" heading and one row per to-do entry, each with
// the icon of its status. Rows: "todoRow" holding "todoIcon" (property "iconName") and "todoText".
class TodoList : public QWidget {
    Q_OBJECT
public:
    // Rows shown; the rest are counted in a "… N more" line.
    static constexpr int maxItems = 50;

    explicit TodoList(const QList<TodoItem>& todos, QWidget* parent = nullptr);

    // The icon name of an entry's status; any status but the two known ones is an open step.
    static QString iconFor(const TodoItem& entry);

protected:
    void paintEvent(QPaintEvent* event) override;
};
