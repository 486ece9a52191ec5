/*
 * Makes a tool button from a Look whose colours are functions of the theme's tokens rather than
 * fixed values: restyle() calls them at construction and again on a theme change, so icon and text
 * follow the theme. The shorter constructor and plain() both end in the constructor that takes a
 * Look.
 */
#include "IconButton.h"

#include "Icons.h"
#include "InertText.h"
#include "TextColor.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

IconButton::IconButton(const QString& objectName, const QString& icon, const QString& tip, QWidget* parent,
                       TokenOf ink)
    : IconButton(objectName, tip, Look{.icon = icon, .ink = ink}, parent) {}

IconButton::IconButton(const QString& objectName, const QString& tip, const Look& look, QWidget* parent)
    : QToolButton(parent)
    , m_look(look) {
    // restyle() calls ink without checking it, so a default has to be in place before the first
    // call.
    if (!m_look.ink) m_look.ink = [](const KeltoTokens& t) { return t.textSecondary; };
    setObjectName(objectName);
    setAutoRaise(true);
    if (!tip.isEmpty()) {
        setToolTip(ui::plainTip(tip));
        setAccessibleName(tip);
    }
    // Reached by Tab; a click leaves the focus where it was, so no focus frame stays behind it.
    setFocusPolicy(Qt::TabFocus);
    if (look.side > 0) setFixedSize(look.side, look.side);
    if (look.iconSide > 0) setIconSize(QSize(look.iconSide, look.iconSide));
    if (look.font) setFont(*look.font);
    if (!look.text.isEmpty()) {
        setText(look.text);
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    if (look.pointer) setCursor(Qt::PointingHandCursor);
    ui::followTheme(this, &IconButton::restyle);
    restyle();
}

IconButton* IconButton::plain(const QString& objectName, const QString& tip, QWidget* parent) {
    return new IconButton(objectName, tip, Look{.iconSide = 0, .side = 0, .pointer = false}, parent);
}

void IconButton::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    // An empty icon name leaves the button's present icon untouched, and a look with an iconSide
    // of 0 has its icon drawn at the class's own iconSide.
    if (!m_look.icon.isEmpty())
        setIcon(ui::icon(m_look.icon, m_look.ink(t), m_look.iconSide > 0 ? m_look.iconSide : iconSide));
    if (m_look.textInk) ui::setTextColor(this, m_look.textInk(t));
}
