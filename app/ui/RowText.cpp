#include "RowText.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>

namespace ui {

namespace {

// Drawn with no advance of its own: a mark over another character, or a format character (the
// zero-width space and joiners, the word joiner, the byte order mark, the soft hyphen, bidi marks).
bool takesNoWidth(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}

// Zero-width characters a cut keeps: past these they are left out (they show nothing), so a run
// of them neither hides what follows it nor costs layout.
constexpr qsizetype keptZeroWidth = 4 * lineChars;
// How far a cut reads for `cap` characters that take width; what lies past that is cut.
constexpr qsizetype readPastCap = 256 * lineChars;

// `text` with at most `cap` UTF-16 units of characters that take width, never inside a surrogate
// pair.
QString widthCut(const QString& text, qsizetype cap) {
    const qsizetype readTo = qMin(text.size(), cap + readPastCap);
    qsizetype counted = 0;
    qsizetype zeroWidth = 0;
    QString out;
    bool leftOut = false; // once something was left out, `out` holds what is kept
    qsizetype at = 0;
    while (at < readTo) {
        const QChar first = text.at(at);
        const qsizetype length =
            first.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
        const char32_t c = length == 2 ? QChar::surrogateToUcs4(first, text.at(at + 1)) : first.unicode();
        const bool kept =
            takesNoWidth(c) ? (zeroWidth += length) <= keptZeroWidth : (counted += length) <= cap;
        if (!kept && counted > cap) break;
        if (!kept && !leftOut) {
            out = text.left(at);
            leftOut = true;
        }
        if (kept && leftOut) out += QStringView(text).mid(at, length);
        at += length;
    }
    return leftOut ? out : text.left(at);
}

} // namespace

QString rowText(const QString& text, int lines) {
    const qsizetype cap = lineChars * qMax(1, lines);
    return text.size() <= cap ? text : widthCut(text, cap);
}

qsizetype lineCharsIn(int width) {
    return qBound(qsizetype(1), qsizetype(width / 2 + 1), lineChars);
}

QString rowText(const QString& text, int lines, int width) {
    const qsizetype cap = lineCharsIn(width) * qMax(1, lines);
    return text.size() <= cap ? text : widthCut(text, cap);
}

qsizetype likelyChars(const QFontMetrics& metrics, int width, int lines) {
    const qsizetype perLine = 2 * qsizetype(width) / qMax(1, metrics.averageCharWidth()) + 8;
    return qMin(perLine, lineCharsIn(width)) * qMax(1, lines);
}

qsizetype fillingChars(const QFontMetrics& metrics, int width, int lines) {
    return (qsizetype(width) * 5 / 4 / qMax(1, metrics.averageCharWidth()) + 8) * qMax(1, lines);
}

QString firstLines(const QString& text, int lines) {
    int seen = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if ((c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) &&
            ++seen == qMax(1, lines))
            return text.left(at);
    }
    return text;
}

QString longWordsCut(const QString& text, qsizetype cap) {
    if (text.size() <= cap) return text;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    QString out;
    qsizetype from = 0;
    bool cut = false;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        // The spaces after a stretch stay: they keep it apart from the next.
        qsizetype end = at;
        while (end > from && text.at(end - 1).isSpace())
            --end;
        if (end - from > cap) {
            if (!cut) out = text.left(from);
            cut = true;
            // Never inside a surrogate pair.
            const qsizetype keep = text.at(from + cap - 1).isHighSurrogate() ? cap - 1 : cap;
            out += QStringView(text).mid(from, keep);
            out += QStringView(text).mid(end, at - end);
        } else if (cut) {
            out += QStringView(text).mid(from, at - from);
        }
        from = at;
    }
    return cut ? out : text;
}

QString moreText(qsizetype more, const QString& one, const QString& many) {
    if (more <= 0) return {};
    if (more == 1) return QStringLiteral("1 more ") + one;
    return QStringLiteral("%L1 more ").arg(more) + many;
}

} // namespace ui
