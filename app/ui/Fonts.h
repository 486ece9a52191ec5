#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QTextLayout>

class QPainter;
class QRectF;
class QWidget;

namespace ui {

// The text face (Inter, then the theme's fallbacks) at a size in logical pixels. A size with a
// fraction (13.5) goes through points, since pixel sizes are whole.
QFont textFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);
// The weight to draw `ink` at for a label meant to look `weight`: a step lighter for light ink,
// since light strokes on a dark fill blend out wider than dark ones on a pale fill, so a filled
// button's label keeps one weight in the light and the dark theme.
QFont::Weight weightOn(const QColor& ink, QFont::Weight weight);
// The system's fixed-pitch face, for code, commands, outputs and file contents.
QFont monoFont(qreal pixelSize);

// The colour emoji face's family.
inline constexpr char emojiFamily[] = "Noto Color Emoji";
// Whether one grapheme cluster is an emoji: a pictograph with or without the emoji-style marker,
// with a skin tone, a flag, a keycap or a joined sequence; never one the text-style marker follows.
bool isEmoji(QStringView cluster);
// The emoji clusters of `text` as ranges in the colour emoji face, falling back to `font`'s
// families. The text face has plain glyphs for some emoji (❤, ☀, ⚠), which the toolkit would
// otherwise use whatever marker follows them; a layout given these ranges draws them in colour.
QList<QTextLayout::FormatRange> emojiRanges(const QString& text, const QFont& font);
// QPainter::drawText for one line of text in `rect` with alignment `flags`, emoji in colour.
void drawText(QPainter& painter, const QRectF& rect, int flags, const QString& text);

} // namespace ui
