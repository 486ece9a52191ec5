#include "IconButton.h"

#include "Icons.h"
#include "InertText.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

IconButton::IconButton(const QString& objectName, const QString& icon, const QString& tip, QWidget* parent,
                       TokenOf ink)
    : QToolButton(parent)
    , m_icon(icon)
    , m_ink(ink ? ink : [](const KeltoTokens& t) { return t.textSecondary; }) {
    setObjectName(objectName);
    setAutoRaise(true);
    setToolTip(ui::plainTip(tip));
    setAccessibleName(tip);
    setFixedSize(side, side);
    setIconSize(QSize(iconSide, iconSide));
    setCursor(Qt::PointingHandCursor);
    ui::followTheme(this, &IconButton::restyle);
    restyle();
}

void IconButton::restyle() {
    if (!m_icon.isEmpty()) setIcon(ui::icon(m_icon, m_ink(KeltoThemeX::tokens()), iconSide));
}
