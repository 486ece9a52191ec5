#include "ElidedLabel.h"

#include "Fonts.h"
#include "RowText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

ElidedLabel::ElidedLabel(const QString& text, int maxLines, const QFont& font, const QColor& color,
                         QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_maxLines(std::max(1, maxLines))
    , m_color(color) {
    setFont(font);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedLabel::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

namespace {

// A word longer than a line breaks anywhere rather than running past the label.
QTextOption wrapOption() {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The lines of `text` in `width`, the last one cut with an ellipsis when the text goes on; `last`
// is where the last line starts in the text.
QStringList layOut(const QString& text, const QFont& font, int width, int maxLines, qsizetype& last) {
    QStringList lines;
    last = 0;
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    layout.setTextOption(wrapOption());
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        last = line.textStart();
        if (int(lines.size()) == maxLines - 1) {
            // The last allowed line takes the rest of the text, cut to fit. A line break in the
            // rest ends the line, which then shows that the text goes on.
            const QString rest = text.mid(line.textStart());
            const qsizetype end = rest.indexOf(QChar(QChar::LineSeparator));
            const bool more = end >= 0 && !rest.mid(end + 1).trimmed().isEmpty();
            // Only what one line can show is measured for the cut.
            const QString shown = ui::rowText((end >= 0 ? rest.left(end) : rest).simplified(), 1, width);
            QString cut =
                metrics.elidedText(more ? shown + QStringLiteral("\u2026") : shown, Qt::ElideRight, width);
            // A cut right after a full stop shows the ellipsis alone: "most.…" doubles the mark.
            if (cut != shown && cut.endsWith(QChar(0x2026))) {
                qsizetype keep = cut.size() - 1;
                while (keep > 0 && (cut.at(keep - 1) == QLatin1Char('.') ||
                                    cut.at(keep - 1) == QChar(0x2026) || cut.at(keep - 1).isSpace()))
                    --keep;
                if (keep > 0) cut = cut.left(keep) + QChar(0x2026);
            }
            lines << cut;
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// How many lines `text` takes in `width`, up to `maxLines`.
int countLines(const QString& text, const QFont& font, int width, int maxLines) {
    QTextLayout layout(text, font);
    layout.setTextOption(wrapOption());
    layout.beginLayout();
    int count = 0;
    while (count < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    return count;
}

} // namespace

int ElidedLabel::lineCountFor(const QString& whole, const QFont& font, int width, int maxLines) {
    if (whole.isEmpty() || width <= 0) return 0;
    // Enough to fill the lines first; the whole (safe) cut only when that falls short.
    if (const qsizetype likely = ui::fillingChars(QFontMetrics(font), width, maxLines); likely < whole.size())
        if (countLines(whole.left(likely), font, width, maxLines) == maxLines) return maxLines;
    return countLines(ui::rowText(whole, maxLines, width), font, width, maxLines);
}

QStringList ElidedLabel::linesFor(const QString& whole, const QFont& font, int width, int maxLines) {
    if (whole.isEmpty() || width <= 0) return {};
    qsizetype last = 0;
    // A likely length first. Its lines are those of the whole text when they fill every line and
    // the last one starts a full line's worth of characters before the cut.
    const qsizetype likely = ui::likelyChars(QFontMetrics(font), width, maxLines);
    if (likely < whole.size()) {
        QStringList lines = layOut(whole.left(likely), font, width, maxLines, last);
        if (lines.size() == maxLines && likely - last >= ui::lineCharsIn(width)) return lines;
    }
    return layOut(ui::rowText(whole, maxLines, width), font, width, maxLines, last);
}

ElidedLabel::Laid& ElidedLabel::laidAt(int width) const {
    for (qsizetype i = 0; i < m_laid.size(); ++i) {
        if (m_laid.at(i).width != width || m_laid.at(i).font != font()) continue;
        if (i > 0) m_laid.move(i, 0);
        return m_laid.first();
    }
    if (m_laid.size() == 6) m_laid.removeLast();
    m_laid.prepend({width, font(), lineCountFor(m_text, font(), width, m_maxLines), std::nullopt});
    return m_laid.first();
}

const QStringList& ElidedLabel::linesAt(int width) const {
    Laid& laid = laidAt(width);
    if (!laid.lines) laid.lines = linesFor(m_text, font(), width, m_maxLines);
    return *laid.lines;
}

int ElidedLabel::lineCountAt(int width) const {
    return laidAt(width).count;
}

int ElidedLabel::heightForWidth(int width) const {
    return lineCountAt(width) * fontMetrics().lineSpacing();
}

QSize ElidedLabel::sizeHint() const {
    const int width = std::min(fontMetrics().horizontalAdvance(ui::rowText(m_text, 1, 400)), 400);
    return {width, heightForWidth(std::max(width, 1))};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, m_text.isEmpty() ? 0 : fontMetrics().lineSpacing()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(m_color);
    p.setFont(font());
    const int step = fontMetrics().lineSpacing();
    int y = 0;
    for (const QString& line : linesAt(width())) {
        ui::drawText(p, QRect(0, y, width(), step), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += step;
    }
}
