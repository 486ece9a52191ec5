/*
 * Covers a window with a colour and keeps a held dialog placed inside. The window's resize arrives
 * through the event filter and the veil's own through resizeEvent(); both end in place(), which
 * does nothing until a dialog is held.
 */
#include "Veil.h"

#include "Dialogs.h"

#include <QDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

Veil::Veil(QWidget* window, std::function<QColor()> shade)
    : QWidget(window)
    , m_shade(std::move(shade)) {
    setObjectName(QStringLiteral("veil"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    window->installEventFilter(this);
    setGeometry(window->rect());
}

void Veil::hold(QDialog* dialog, std::function<QRect(const QSize& veil)> place) {
    m_dialog = dialog;
    m_place = std::move(place);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Reparenting hides the dialog, so it has to be shown afterwards; its position comes from
    // place(), not from here.
    dialog->setParent(this, Qt::Widget);
}

void Veil::place() {
    if (m_dialog && m_place) m_dialog->setGeometry(m_place(size()));
}

bool Veil::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        place();
    }
    return false;
}

void Veil::resizeEvent(QResizeEvent*) {
    place();
}

void Veil::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), m_shade ? m_shade() : ui::veilColor());
}

void Veil::mousePressEvent(QMouseEvent* event) {
    if (m_dialog && !m_dialog->geometry().contains(event->position().toPoint())) m_dialog->reject();
}
