#include "LineHeight.h"

#include <QFont>
#include <QFontMetricsF>
#include <cmath>

namespace ui {

qreal lineSpacing(const QFont& font, qreal factor) {
    const qreal size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    return std::round(size * factor);
}

qreal lineHeightPercent(const QFont& font, qreal factor) {
    const QFontMetricsF metrics(font);
    // The toolkit measures a line as its ascent, descent and leading, rounded up to a pixel.
    const qreal natural = std::ceil(metrics.ascent() + metrics.descent() + qMax(0.0, metrics.leading()));
    return natural > 0 ? 100.0 * lineSpacing(font, factor) / natural : 100.0 * factor;
}

} // namespace ui
