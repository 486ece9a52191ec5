#include "LineHeight.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>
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

QString spacedHtml(const QString& text, const QFont& font, qreal factor, const QString& color) {
    // Rounded up: the layout keeps line positions in 64ths of a pixel and cuts the rest off.
    const qreal percent = std::ceil(lineHeightPercent(font, factor) * 1e4) / 1e4;
    QString style =
        QStringLiteral("margin:0; line-height:%1%; white-space:pre-wrap;").arg(percent, 0, 'f', 4);
    if (!color.isEmpty()) style += QStringLiteral(" color:%1;").arg(color);
    return QStringLiteral("<p style=\"%1\">%2</p>").arg(style, text.toHtmlEscaped());
}

} // namespace ui
