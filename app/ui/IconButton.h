#pragma once

#include "theme/KeltoTokens.h"

#include <QFont>
#include <QToolButton>
#include <optional>

namespace ui {

// Token roles for an icon button's ink.
inline QColor accentOf(const KeltoTokens& t) {
    return t.accent;
}
inline QColor textOf(const KeltoTokens& t) {
    return t.text;
}

} // namespace ui

// The kit's tool button: flat until the pointer is over it, named for tests, its tip doubling as its
// accessible name, reached by Tab while a click leaves the focus where it was. Given an icon name, it
// draws that icon in a theme colour (the secondary text colour unless told otherwise) and keeps it in
// step with the theme; given a text, it shows the text beside the icon, as a link does.
class IconButton : public QToolButton {
    Q_OBJECT
public:
    using TokenOf = QColor (*)(const KeltoTokens&);

    static constexpr int side = 40;
    static constexpr int iconSide = 20;

    struct Look {
        // None: the view gives the button its icon itself.
        QString icon = {};
        TokenOf ink = nullptr;
        // 0: the toolkit's own.
        int iconSide = IconButton::iconSide;
        // Square at this side; 0: as large as its content.
        int side = IconButton::side;
        // Shown beside the icon, in `textInk` when set.
        QString text = {};
        TokenOf textInk = nullptr;
        std::optional<QFont> font = {};
        bool pointer = true;
    };

    // A square button of one icon.
    IconButton(const QString& objectName, const QString& icon, const QString& tip, QWidget* parent = nullptr,
               TokenOf ink = nullptr);
    IconButton(const QString& objectName, const QString& tip, const Look& look, QWidget* parent = nullptr);
    // A flat button whose icon and size the view sets itself.
    static IconButton* plain(const QString& objectName, const QString& tip, QWidget* parent);

private:
    void restyle();

    Look m_look;
};
