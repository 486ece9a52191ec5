#pragma once

#include "ui/Navigator.h"
#include "ui/NoticeHost.h"

#include <QApplication>
#include <QList>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

// A window whose page stack holds one view, with a notice host whose clock the test holds.
struct SectionWindow {
    QWidget window;
    NoticeHost* host;
    QStackedWidget* stack;

    explicit SectionWindow(QWidget* view, QSize size = {760, 1600}) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        stack = new QStackedWidget(&window);
        stack->setObjectName(QLatin1String(Navigator::stackName));
        layout->addWidget(stack);
        auto* home = new QWidget;
        auto* column = new QVBoxLayout(home);
        column->addWidget(view);
        column->addStretch();
        stack->addWidget(home);
        host = new NoticeHost(&window);
        host->setTimeSource([] { return qint64(0); });
        window.resize(size);
        window.show();
    }
};

namespace shownwidgets {

// The visible widget named `name` anywhere in the application (dialogs included), or none.
template <typename T = QWidget> T* shown(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        if (auto* self = qobject_cast<T*>(top); self && top->objectName() == name) return self;
        for (T* child : top->findChildren<T*>(name))
            if (child->isVisible()) return child;
    }
    return nullptr;
}

// Every visible widget named `name`, in the order found.
template <typename T = QWidget> QList<T*> allShown(const QString& name) {
    QList<T*> out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        // A dialog is a child of the view that opened it: count each widget under its own window.
        for (T* child : top->findChildren<T*>(name))
            if (child->isVisible() && child->window() == top) out << child;
    }
    return out;
}

} // namespace shownwidgets
