#pragma once

#include "base/Json.h"

#include <QList>
#include <QWidget>

// The plan box of an assistant message: the "Plan" heading and one row per to-do entry, each with
// the icon of its status. Rows: "todoRow" holding "todoIcon" (property "iconName") and "todoText".
class TodoList : public QWidget {
    Q_OBJECT
public:
    explicit TodoList(const QList<Json>& todos, QWidget* parent = nullptr);

    // The icon name of an entry's status; entries that are not maps are open steps.
    static QString iconFor(const Json& entry);

protected:
    void paintEvent(QPaintEvent* event) override;
};
