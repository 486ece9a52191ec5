#pragma once

#include "theme/KeltoTokens.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

namespace ui {

// Colour roles that rows name; the painter turns them into the theme's tokens.
enum class Ink { text, secondary, muted, accent, success, warning, danger };
QColor inkColor(const KeltoTokens& tokens, Ink ink);

// A control at the end of a painted row. Using it tells the row's owner the row key and `id`.
struct RowControl {
    enum class Kind {
        chip,       // outlined pill with the label (a status with a menu)
        pill,       // the label in its ink on a 12 % tint of it
        textButton, // the label in the accent colour
        menuText,   // the label in its ink with a drop-down mark
        icon,       // an icon button; `label` is its tooltip and accessible name
    };
    QString id;
    Kind kind = Kind::textButton;
    QString label;
    Ink ink = Ink::secondary;
    QString icon{};
    QString tip{}; // shown on hover; also the title of the control's menu
    // Keeps the control's place without drawing it or taking input, so the controls before it line
    // up with those of rows that show it.
    bool blank = false;
    // At least this wide, so that the controls of one column line up whatever their labels.
    int minWidth = 0;

    bool operator==(const RowControl&) const = default;
};

// One row of a long list, as a plain value: what the delegate paints and the model keys.
struct ListRow {
    QString key;      // unique in its list; a reload keeps the row (and its widget) of the same key
    QString ref{};    // what the row's owner addresses it by (an item's id); may be empty
    QString title;    // plain text, drawn as it is
    QString subtitle; // plain text; a line break makes a three-line row
    QFont::Weight titleWeight = QFont::Medium;
    bool monoTitle = false; // the title in the fixed-pitch face (a command, a file or tool name)
    bool selected = false;  // drawn with the selected look (the open item)
    QString icon{};         // leading icon name; none when empty
    Ink iconInk = Ink::muted;
    QList<RowControl> controls{};
    // A plain text at the row's end, before the controls, in 12-point type, at most
    // 220 pixels wide (RowListView::trailingWidth) and elided.
    QString trailing{};
    Ink trailingInk = Ink::muted;
    // The subtitle wraps onto at most two lines, the second elided, instead of one line per
    // line break.
    bool wrapSubtitle = false;
    // Drawn by a widget of the owner's instead of the painter (RowListView::setEmbedFactory).
    bool embedded = false;

    bool operator==(const ListRow&) const = default;
};

} // namespace ui
