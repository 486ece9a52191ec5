/*
 * Widens the combo box's list before the base class opens it, makes the popup taller afterwards if
 * rows are cut off, and paints an arrow over the finished box.
 */
#include "DropBox.h"

#include "Icons.h"
#include "theme/KeltoThemeX.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

DropBox::DropBox(QWidget* parent)
    : QComboBox(parent) {}

void DropBox::showPopup() {
    QAbstractItemView* list = view();
    // The list is as wide as its longest choice, so no scroll bar across its foot takes a row's
    // room once it has laid itself out (after the height below was measured).
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QMargins frame = list->contentsMargins();
    list->setMinimumWidth(list->sizeHintForColumn(0) + frame.left() + frame.right() + 2 * list->frameWidth() +
                          list->verticalScrollBar()->sizeHint().width());
    QComboBox::showPopup();
    QWidget* popup = list->window();
    // A list that sits in the box's own window has no popup to resize; going on would resize that
    // window.
    if (popup == window() || count() == 0) return;
    int needed = 0;
    for (int row = 0; row < qMin(count(), maxVisibleItems()); ++row)
        needed += list->sizeHintForRow(row);
    // Ten rows of 30 px need 300; a viewport of 280 makes the popup 20 px taller.
    const int missing = needed - list->viewport()->height();
    if (missing <= 0) return;
    QRect grown = popup->geometry().adjusted(0, 0, 0, missing);
    if (const QScreen* screen = popup->screen()) {
        const QRect room = screen->availableGeometry();
        // Moved up first, so the popup is cut only where it is larger than the screen's room.
        if (grown.bottom() > room.bottom()) grown.moveBottom(room.bottom());
        grown = grown.intersected(room);
    }
    popup->setGeometry(grown);
}

void DropBox::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QRect button = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    if (button.width() < 12) button = QRect(width() - 28, 0, 28, height());
    const int px = qMin(18, height() - 4);
    QPainter painter(this);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    // The +1 makes up for the centre being rounded down: in a box 200 px wide the fallback area
    // spans 172 to 199, its centre is 185, and an 18 px arrow starts at 177, with 5 px left on
    // each side.
    painter.drawPixmap(button.center().x() - px / 2 + 1, (height() - px) / 2,
                       ui::iconPixmap(QStringLiteral("expand_more"), KeltoThemeX::tokens().textMuted, px,
                                      devicePixelRatioF()));
}
