/*
 * Finds the window's page stack from a widget and moves pages on and off it. push() hangs a
 * PopWatcher on the page to carry the caller's callback, and pop() takes the page out and fires
 * it. popToFirst() rejects the window's dialogs, then pops down to the page at index 0, which
 * pop() refuses to remove.
 */
#include "Navigator.h"

#include "PageFrame.h"

#include <QApplication>
#include <QDialog>
#include <QStackedWidget>
#include <utility>

namespace {

// Rides on a pushed page and runs the pusher's callback once, when the page leaves the stack (or
// is destroyed without being popped).
class PopWatcher : public QObject {
public:
    PopWatcher(QWidget* page, std::function<void()> popped)
        : QObject(page)
        , m_popped(std::move(popped)) {
        setObjectName(QStringLiteral("popWatcher"));
    }
    ~PopWatcher() override { fire(); }
    void fire() {
        // Emptying the member before the call makes a second fire() do nothing, so the destructor
        // that follows a pop does not run the callback again.
        if (auto popped = std::exchange(m_popped, nullptr)) popped();
    }

private:
    std::function<void()> m_popped;
};

} // namespace

namespace Navigator {

QStackedWidget* stackOf(const QWidget* from) {
    for (const QWidget* w = from; w; w = w->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(const_cast<QWidget*>(w));
            stack && stack->objectName() == QLatin1String(stackName))
            return stack;
    }
    // A widget beside the stack, not inside it, still finds it by searching its window.
    if (!from) return nullptr;
    return from->window()->findChild<QStackedWidget*>(QLatin1String(stackName));
}

void push(const QWidget* from, QWidget* page, std::function<void()> popped) {
    QStackedWidget* stack = stackOf(from);
    if (!stack) {
        // push() takes over the page, so without a stack it must delete it; the callback still
        // runs.
        delete page;
        if (popped) popped();
        return;
    }
    if (popped) new PopWatcher(page, std::move(popped));
    if (auto* frame = qobject_cast<PageFrame*>(page))
        QObject::connect(frame, &PageFrame::backRequested, frame, [frame] { pop(frame); });
    stack->addWidget(page);
    stack->setCurrentWidget(page);
    page->setFocus();
}

void pop(QWidget* page) {
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    // Index 0 is the home page and -1 means the page has already left; neither is popped.
    if (!stack || stack->indexOf(page) <= 0) return;
    stack->removeWidget(page);
    page->hide();
    if (stack->count() > 0) stack->setCurrentIndex(stack->count() - 1);
    // Deleted later: the request may come from one of the page's own buttons.
    page->deleteLater();
    // Fired last, so the callback already finds the page below showing. PopWatcher has no
    // Q_OBJECT, so the object name is what singles it out among the page's children.
    if (auto* watcher =
            page->findChild<PopWatcher*>(QStringLiteral("popWatcher"), Qt::FindDirectChildrenOnly))
        watcher->fire();
}

void popToFirst(const QWidget* from) {
    if (!from) return;
    QWidget* window = from->window();
    // Dialogs may sit in dialogs: close the newest first.
    const QWidgetList all = QApplication::topLevelWidgets();
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        auto* dialog = qobject_cast<QDialog*>(*it);
        if (!dialog || !dialog->isVisible() || dialog == window) continue;
        QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        // Climbs from dialog to dialog, so one opened over another dialog still counts as this
        // window's.
        while (owner && qobject_cast<QDialog*>(owner) && owner->parentWidget())
            owner = owner->parentWidget()->window();
        if (owner == window) dialog->reject();
    }
    QStackedWidget* stack = stackOf(from);
    if (!stack) return;
    while (stack->count() > 1)
        pop(stack->widget(stack->count() - 1));
}

QWidget* top(const QWidget* from) {
    QStackedWidget* stack = stackOf(from);
    return stack && stack->count() > 0 ? stack->widget(stack->count() - 1) : nullptr;
}

} // namespace Navigator
