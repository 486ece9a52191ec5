#pragma once

#include <QString>
#include <QtGlobal>

class QFont;

namespace ui {

// The distance between lines of `font` `factor` times its size apart, in whole pixels: lines
// keep an even rhythm on screen, and a text laid out in parts lines up with it laid out whole.
qreal lineSpacing(const QFont& font, qreal factor);
// The proportional line height, in percent, that spaces lines of `font` `factor` times its size
// apart. The toolkit's proportional height scales the line's own height (ascent and descent,
// rounded up), which is about 1.2 times the size, so "1.5" written as 150 % would space lines
// 1.8 times the size apart. Lines so spaced keep their text at the top of their room, as the
// toolkit's own proportional lines do.
qreal lineHeightPercent(const QFont& font, qreal factor);
// Plain `text` as rich text for a label in `font` whose lines are `factor` times the size apart;
// breaks kept, `color` (a colour name) when given.
QString spacedHtml(const QString& text, const QFont& font, qreal factor, const QString& color = {});

} // namespace ui
