#include "FocusMarks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QStyleOption>
#include <QWidget>

namespace {

bool movesCurrentRow(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// Ends a window's focus marks when the mouse is pressed in it; an arrow key in a list starts them.
class ClickEndsMarks : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress) {
            if (auto* view = qobject_cast<QAbstractItemView*>(watched);
                view && movesCurrentRow(static_cast<QKeyEvent*>(event)->key()))
                ui::markKeyboardFocus(view);
            return false;
        }
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) return false;
        if (!watched->isWidgetType()) return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (!window->testAttribute(Qt::WA_KeyboardFocusChange)) return false;
        window->setAttribute(Qt::WA_KeyboardFocusChange, false);
        if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() == window) {
            focused->update();
            if (auto* view = qobject_cast<QAbstractItemView*>(focused)) view->viewport()->update();
        }
        return false;
    }
};

} // namespace

namespace ui {

void followFocusMarks() {
    static ClickEndsMarks* filter = nullptr;
    if (filter || !QCoreApplication::instance()) return;
    filter = new ClickEndsMarks(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

bool keyboardFocus(const QWidget* widget) {
    return widget && widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

bool keyboardCurrent(const QStyleOption& option) {
    return option.state.testFlag(QStyle::State_HasFocus) &&
           option.state.testFlag(QStyle::State_KeyboardFocusChange);
}

void markKeyboardFocus(QWidget* widget) {
    if (widget) widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
}

} // namespace ui
