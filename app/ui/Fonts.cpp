#include "Fonts.h"

#include "theme/KeltoTheme.h"

#include <QCache>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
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

// One line of `text` in `font`, `formats` over it.
QTextLine sampleLine(QTextLayout& layout, const QString& text, const QFont& font,
                     const QList<QTextLayout::FormatRange>& formats) {
    layout.setText(text);
    layout.setFont(font);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line;
}

// The pixel size to ask of the colour emoji face beside text in `font`, 0 for the text's own.
// The face comes in steps (asked for 13 or 15 px it draws 12 or 14): the step at least as tall
// as the text's size, as long as a marked emoji (its marker drawn by a fallback face at the same
// size) stays within the text's ascent and descent, so lines keep their height.
int emojiPixelSize(const QFont& font) {
    static QHash<QString, int> known;
    const QString key = font.key();
    if (const auto it = known.constFind(key); it != known.constEnd()) return *it;
    const qreal size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    QTextLayout plain;
    const QTextLine text = sampleLine(plain, QStringLiteral("x"), font, {});
    QTextCharFormat marker;
    marker.setFontFamilies(QStringList{QLatin1String(ui::emojiFamily)} + font.families());
    QTextCharFormat colour = marker;
    int chosen = 0;
    for (int px = int(std::ceil(size)); px <= int(std::ceil(size * 1.2)) && !chosen; ++px) {
        colour.setProperty(QTextFormat::FontPixelSize, px);
        QTextLayout mixed;
        const QTextLine line =
            sampleLine(mixed, QStringLiteral("x\u2764\uFE0F"), font, {{1, 1, colour}, {2, 1, marker}});
        qreal height = 0;
        for (const QGlyphRun& run : mixed.glyphRuns())
            if (run.rawFont().familyName() == QLatin1String(ui::emojiFamily))
                height = run.rawFont().ascent() + run.rawFont().descent();
        if (height >= size - 0.01 && line.ascent() <= text.ascent() + 0.01 &&
            line.descent() <= text.descent() + 0.01)
            chosen = px;
    }
    known.insert(key, chosen);
    return chosen;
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

QFont::Weight weightOn(const QColor& ink, QFont::Weight weight) {
    if (ink.lightnessF() < 0.5 || weight <= QFont::Light) return weight;
    return QFont::Weight(weight - 100);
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
    // A pictograph the colour face lacks (✓) comes from the text's own faces.
    QTextCharFormat marker;
    marker.setFontFamilies(QStringList{QLatin1String(emojiFamily)} + font.families());
    // The pictographs at the emoji size; a closing emoji-style marker, which another face draws
    // as nothing, at the text's own size, so that face does not make the line taller.
    QTextCharFormat colour = marker;
    if (const int px = emojiPixelSize(font)) colour.setProperty(QTextFormat::FontPixelSize, px);
    const auto add = [&out](qsizetype start, qsizetype length, const QTextCharFormat& format) {
        // Neighbours in one format share one range.
        if (!out.isEmpty() && out.last().start + out.last().length == start && out.last().format == format)
            out.last().length += int(length);
        else
            out.append({int(start), int(length), format});
    };
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (clusters.toNextBoundary() >= 0) {
        const qsizetype end = clusters.position();
        if (isEmoji(QStringView(text).mid(start, end - start))) {
            if (end - start > 1 && text.at(end - 1) == QChar(0xFE0F)) {
                add(start, end - 1 - start, colour);
                add(end - 1, 1, marker);
            } else {
                add(start, end - start, colour);
            }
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
