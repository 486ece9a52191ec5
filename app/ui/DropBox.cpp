#include "DropBox.h"

#include "Icons.h"
#include "theme/KeltoThemeX.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>

DropBox::DropBox(QWidget* parent)
    : QComboBox(parent) {}

void DropBox::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QRect button = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    if (button.width() < 12) button = QRect(width() - 28, 0, 28, height());
    const int px = qMin(18, height() - 4);
    QPainter painter(this);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    painter.drawPixmap(button.center().x() - px / 2 + 1, (height() - px) / 2,
                       ui::iconPixmap(QStringLiteral("expand_more"), KeltoThemeX::tokens().textMuted, px,
                                      devicePixelRatioF()));
}
