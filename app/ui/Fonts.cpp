#include "Fonts.h"

#include "theme/KeltoTheme.h"

#include <QCache>
#include <QFontDatabase>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QWidget>
#include <cmath>

namespace {

void setSize(QFont& font, qreal pixelSize) {
    const qreal px = qMax(1.0, pixelSize);
    if (px == std::floor(px))
        font.setPixelSize(int(px));
    else
        font.setPointSizeF(px * 72.0 / 96.0);
}

bool within(char32_t c, char32_t first, char32_t last) {
    return c >= first && c <= last;
}

} // namespace

namespace ui {

QFont textFont(qreal pixelSize, QFont::Weight weight) {
    QFont font;
    font.setFamilies(keltoFontFamilies());
    setSize(font, pixelSize);
    font.setWeight(weight);
    return font;
}

QFont monoFont(qreal pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    setSize(font, pixelSize);
    return font;
}

bool isEmoji(QStringView cluster) {
    const QList<uint> points = cluster.toUcs4();
    if (points.isEmpty()) return false;
    bool marked = false;
    for (const uint c : points) {
        if (c == 0xFE0E) return false; // asks for the text style
        // The emoji-style marker, a keycap, a joiner, a skin tone, a flag's letters or its tags.
        marked = marked || c == 0xFE0F || c == 0x20E3 || c == 0x200D || within(c, 0x1F3FB, 0x1F3FF) ||
                 within(c, 0x1F1E6, 0x1F1FF) || within(c, 0xE0020, 0xE007F);
    }
    const char32_t first = points.first();
    // Pictographs: the symbol and dingbat blocks (❤, ☀, ⚠, ⭐, ⌚) and the emoji planes.
    return marked || within(first, 0x1F000, 0x1FAFF) || within(first, 0x2600, 0x27BF) ||
           within(first, 0x2300, 0x23FF) || within(first, 0x2B00, 0x2BFF);
}

QList<QTextLayout::FormatRange> emojiRanges(const QString& text, const QFont& font) {
    QList<QTextLayout::FormatRange> out;
    // Most texts hold nothing outside the basic letters and punctuation: no scan for them.
    bool any = false;
    for (const QChar c : text)
        any = any || c.unicode() >= 0x2300;
    if (!any) return out;
    QTextCharFormat colour;
    // A pictograph the colour face lacks (✓) comes from the text's own faces.
    colour.setFontFamilies(QStringList{QLatin1String(emojiFamily)} + font.families());
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (clusters.toNextBoundary() >= 0) {
        const qsizetype end = clusters.position();
        if (isEmoji(QStringView(text).mid(start, end - start))) {
            // Neighbouring emoji share one range.
            if (!out.isEmpty() && out.last().start + out.last().length == start)
                out.last().length += int(end - start);
            else
                out.append({int(start), int(end - start), colour});
        }
        start = end;
    }
    return out;
}

void drawText(QPainter& painter, const QRectF& rect, int flags, const QString& text) {
    const QList<QTextLayout::FormatRange> ranges = emojiRanges(text, painter.font());
    if (ranges.isEmpty()) {
        painter.drawText(rect, flags, text);
        return;
    }
    const QPaintDevice* device = painter.device();
    const bool wrap = flags & Qt::TextWordWrap;
    // Shaping a colour emoji decodes its bitmap every time; lists and tiles draw the same few
    // texts again and again, so each is laid out once per face, device resolution and width.
    const QFont& font = painter.font();
    const QString key =
        text + QChar(0x1f) + font.key() + font.families().join(QLatin1Char(',')) +
        QStringLiteral("|%1|%2|%3").arg(device ? device->logicalDpiY() : 0).arg(wrap).arg(rect.width());
    static QCache<QString, QTextLayout> laidOut(256);
    QTextLayout* layout = laidOut.object(key);
    if (!layout) {
        QString shown = text;
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        layout = new QTextLayout(shown, font, device);
        QTextOption option;
        option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
        layout->setTextOption(option);
        layout->setFormats(ranges);
        layout->beginLayout();
        qreal height = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(rect.width());
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout->endLayout();
        laidOut.insert(key, layout);
    }
    const int lines = layout->lineCount();
    const qreal height = lines ? layout->lineAt(lines - 1).rect().bottom() : 0;
    qreal y = rect.top();
    if (flags & Qt::AlignBottom) y = rect.bottom() - height;
    if (flags & Qt::AlignVCenter) y = rect.top() + (rect.height() - height) / 2;
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout->lineAt(i);
        const qreal width = line.naturalTextWidth();
        qreal x = rect.left();
        if (flags & Qt::AlignRight) x = rect.right() - width;
        if (flags & Qt::AlignHCenter) x = rect.left() + (rect.width() - width) / 2;
        // Drawn in the painter's pen, as drawText would.
        line.draw(&painter, QPointF(x, y));
    }
}

} // namespace ui
