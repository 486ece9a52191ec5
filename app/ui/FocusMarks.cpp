#include "FocusMarks.h"

#include "theme/KeltoThemeX.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOption>
#include <QToolButton>
#include <QWidget>

namespace {

constexpr const char* shapeMargins = "focusShapeMargins";
constexpr const char* shapeRadius = "focusShapeRadius";
constexpr qreal ringWidth = 2;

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

// Push and tool buttons take the ring (check boxes and radio buttons mark their indicator
// instead); any other control asks for it with its shape.
bool takesRing(const QWidget* widget) {
    if (!widget) return false;
    if (widget->property(shapeRadius).isValid()) return true;
    return qobject_cast<const QPushButton*>(widget) || qobject_cast<const QToolButton*>(widget);
}

// The corner radius a button draws itself with: its own style sheet's, else the theme's for its
// role, else the theme's for its kind.
qreal radiusOf(const QWidget* widget) {
    if (const QVariant radius = widget->property(shapeRadius); radius.isValid()) return radius.toReal();
    static const QRegularExpression ownRadius(QStringLiteral("border-radius:\\s*([0-9.]+)px"));
    if (const auto match = ownRadius.match(widget->styleSheet()); match.hasMatch())
        return match.captured(1).toDouble();
    const QString role = widget->property("keltoRole").toString();
    if (role == QLatin1String("cancel")) return 18;
    if (role == QLatin1String("chip")) return 14;
    return qobject_cast<const QPushButton*>(widget) ? 10 : 4;
}

// The ring: a child of the focused control, over its children, drawn inside its rectangle so a
// parent never cuts it.
class Ring : public QWidget {
public:
    explicit Ring(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    void follow() {
        QWidget* control = parentWidget();
        setGeometry(control->rect());
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QWidget* control = parentWidget();
        const QMargins margins = control->property(shapeMargins).value<QMargins>();
        const QRectF box = QRectF(rect().marginsRemoved(margins))
                               .adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
        const qreal radius = qMax<qreal>(
            0, qMin(radiusOf(control), rect().marginsRemoved(margins).height() / 2.0) - ringWidth / 2);
        const KeltoTokens& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(t.accent, ringWidth));
        p.drawRoundedRect(box, radius, radius);
        // A line of the page's colour inside the ring keeps it apart from a control filled with
        // the accent.
        const qreal gap = ringWidth / 2 + 0.5;
        p.setPen(QPen(t.bg, 1));
        p.drawRoundedRect(box.adjusted(gap, gap, -gap, -gap), qMax<qreal>(0, radius - gap),
                          qMax<qreal>(0, radius - gap));
    }
};

// The style's own focus rectangle is left out where the kit draws the ring.
class RingStyle : public QProxyStyle {
public:
    explicit RingStyle(const QString& base)
        : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameFocusRect && takesRing(widget)) return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// A widget the pointer left while a menu held the mouse can keep believing it is under the
// pointer, even where its window heard that the pointer left: it is told so now.
void leaveUnlessUnder(QWidget* widget, const QPoint& pointer) {
    if (!widget->testAttribute(Qt::WA_UnderMouse)) return;
    if (widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(pointer))) return;
    widget->setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
    if (widget->testAttribute(Qt::WA_Hover)) {
        const QPointF away(-1, -1);
        QHoverEvent hover(QEvent::HoverLeave, away, QPointF(pointer), away);
        QCoreApplication::sendEvent(widget, &hover);
    }
    widget->update();
}

void releaseStaleHover() {
    if (QApplication::activePopupWidget()) return;
    const QPoint pointer = QCursor::pos();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (!window->isVisible() || window->windowType() == Qt::Popup) continue;
        // Deepest first, as the pointer leaves them.
        const QList<QPointer<QWidget>> inside = [window] {
            QList<QPointer<QWidget>> all;
            for (QWidget* child : window->findChildren<QWidget*>())
                if (child->testAttribute(Qt::WA_UnderMouse)) all.prepend(child);
            return all;
        }();
        for (const QPointer<QWidget>& child : inside)
            if (child) leaveUnlessUnder(child, pointer);
        leaveUnlessUnder(window, pointer);
    }
}

// Ends a window's focus marks when the mouse is pressed in it; an arrow key in a list starts them.
// Keeps the one ring on the control that has the keyboard's focus.
class ClickEndsMarks : public QObject {
public:
    explicit ClickEndsMarks(QObject* parent)
        : QObject(parent) {
        connect(qApp, &QApplication::focusChanged, this, [this] { syncRing(); });
    }

    void syncRing() {
        QWidget* focused = QApplication::focusWidget();
        if (!focused || !takesRing(focused) || !ui::keyboardFocus(focused) || !focused->isVisible()) {
            if (m_ring) m_ring->hide();
            return;
        }
        if (!m_ring)
            m_ring = new Ring(focused);
        else if (m_ring->parentWidget() != focused)
            m_ring->setParent(focused);
        m_ring->follow();
        m_ring->show();
    }

    QWidget* ringOf(const QWidget* widget) const {
        return m_ring && m_ring->parentWidget() == widget && m_ring->isVisible() ? m_ring.data() : nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress) {
            if (auto* view = qobject_cast<QAbstractItemView*>(watched);
                view && movesCurrentRow(static_cast<QKeyEvent*>(event)->key()))
                ui::markKeyboardFocus(view);
            return false;
        }
        if (type == QEvent::FocusIn && watched->isWidgetType()) {
            // Focus that Tab brought shows the marks. Qt marks the window itself only while no
            // other key event is sent in the middle of the Tab's delivery (an application-wide
            // shortcut check does so), so the window is marked here as well.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                ui::markKeyboardFocus(static_cast<QWidget*>(watched));
            return false;
        }
        if ((type == QEvent::Resize || type == QEvent::ChildAdded) && m_ring &&
            watched == m_ring->parentWidget()) {
            m_ring->follow();
            return false;
        }
        if (type == QEvent::Hide && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->windowType() == Qt::Popup) {
            // After the menu's own closing work, once no other menu holds the mouse.
            QMetaObject::invokeMethod(
                this, [] { releaseStaleHover(); }, Qt::QueuedConnection);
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
        syncRing();
        return false;
    }

private:
    QPointer<Ring> m_ring;
};

ClickEndsMarks* marks = nullptr;

} // namespace

namespace ui {

void followFocusMarks() {
    if (marks || !qApp) return;
    marks = new ClickEndsMarks(qApp);
    qApp->installEventFilter(marks);
    QApplication::setStyle(new RingStyle(QApplication::style()->name()));
}

bool keyboardFocus(const QWidget* widget) {
    return widget && widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

bool keyboardCurrent(const QStyleOption& option) {
    return option.state.testFlag(QStyle::State_HasFocus) &&
           option.state.testFlag(QStyle::State_KeyboardFocusChange);
}

void markKeyboardFocus(QWidget* widget) {
    if (!widget) return;
    widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    if (marks) marks->syncRing();
}

void setFocusShape(QWidget* widget, QMargins margins, qreal radius) {
    widget->setProperty(shapeMargins, QVariant::fromValue(margins));
    widget->setProperty(shapeRadius, radius);
}

QWidget* focusRing(const QWidget* widget) {
    return marks ? marks->ringOf(widget) : nullptr;
}

} // namespace ui
