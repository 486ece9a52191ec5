#include "RowText.h"

#include "base/TextCaps.h"

#include <QFontMetrics>

namespace ui {

QString rowText(const QString& text, int lines) {
    const qsizetype cap = lineChars * qMax(1, lines);
    return text.size() <= cap ? text : caps::cut(text, cap);
}

qsizetype lineCharsIn(int width) {
    return qBound(qsizetype(1), qsizetype(width / 2 + 1), lineChars);
}

QString rowText(const QString& text, int lines, int width) {
    const qsizetype cap = lineCharsIn(width) * qMax(1, lines);
    return text.size() <= cap ? text : caps::cut(text, cap);
}

qsizetype likelyChars(const QFontMetrics& metrics, int width, int lines) {
    const qsizetype perLine = 2 * qsizetype(width) / qMax(1, metrics.averageCharWidth()) + 8;
    return qMin(perLine, lineCharsIn(width)) * qMax(1, lines);
}

qsizetype fillingChars(const QFontMetrics& metrics, int width, int lines) {
    return (qsizetype(width) * 5 / 4 / qMax(1, metrics.averageCharWidth()) + 8) * qMax(1, lines);
}

QString moreText(qsizetype more, const QString& one, const QString& many) {
    if (more <= 0) return {};
    if (more == 1) return QStringLiteral("1 more ") + one;
    return QStringLiteral("%L1 more ").arg(more) + many;
}

} // namespace ui
