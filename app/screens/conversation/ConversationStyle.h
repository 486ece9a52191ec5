#pragma once

#include "theme/KeltoTheme.h"

#include <QFont>
#include <QFontDatabase>
#include <QWidget>

// Fonts and text colours of the conversation's texts. Sizes are logical pixels (sizes such as
// 13.5 are kept whole by going through points).
namespace conversation_style {

inline void setTextColor(QWidget* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

inline qreal points(qreal px) {
    return px * 72.0 / 96.0;
}

inline QFont text(qreal px, int weight = QFont::Normal, bool italic = false) {
    QFont font;
    font.setFamilies(keltoFontFamilies());
    font.setPointSizeF(points(px));
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    return font;
}

inline QFont code(qreal px) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(points(px));
    return font;
}

} // namespace conversation_style
