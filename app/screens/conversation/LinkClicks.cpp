/*
 * Pairs a mouse press with its release through m_pressed, which holds the pressed link's address
 * in between; hovering only sets the cursor and leaves that state alone.
 */
#include "screens/conversation/LinkClicks.h"

#include "screens/conversation/SelectableText.h"

#include <QMouseEvent>
#include <QWidget>
#include <utility>

void LinkClicks::moved(SelectableText& text, const QPoint& pos, bool linksActive, bool selectable) const {
    QWidget* widget = text.textWidget();
    if (linksActive && !text.anchorAt(pos).isEmpty())
        widget->setCursor(Qt::PointingHandCursor);
    else if (selectable)
        widget->setCursor(Qt::IBeamCursor);
    else
        widget->unsetCursor();
}

bool LinkClicks::pressed(const SelectableText& text, const QMouseEvent* event, bool linksActive) {
    // Each press overwrites the waiting link, so one beside a link or with another button clears
    // it.
    m_pressed = linksActive && event->button() == Qt::LeftButton ? text.anchorAt(event->position().toPoint())
                                                                 : QString();
    return !m_pressed.isEmpty();
}

QString LinkClicks::released(const SelectableText& text, const QMouseEvent* event) {
    // Emptied before the comparison, so a release off the link also ends the click.
    const QString pressed = std::exchange(m_pressed, QString());
    return !pressed.isEmpty() && text.anchorAt(event->position().toPoint()) == pressed ? pressed : QString();
}
