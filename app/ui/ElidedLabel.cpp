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

QStringList ElidedLabel::linesFor(const QString& whole, const QFont& font, int width, int maxLines) {
    QStringList lines;
    const QString text = ui::rowText(whole, maxLines, width);
    if (text.isEmpty() || width <= 0) return lines;
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (int(lines.size()) == maxLines - 1) {
            // The last allowed line takes the rest of the text, cut to fit. A line break in the
            // rest ends the line, which then shows that the text goes on.
            const QString rest = text.mid(line.textStart());
            const qsizetype end = rest.indexOf(QChar(QChar::LineSeparator));
            const bool more = end >= 0 && !rest.mid(end + 1).trimmed().isEmpty();
            const QString shown = (end >= 0 ? rest.left(end) : rest).simplified();
            QString last =
                metrics.elidedText(more ? shown + QStringLiteral("\u2026") : shown, Qt::ElideRight, width);
            // A cut right after a full stop shows the ellipsis alone: "most.…" doubles the mark.
            if (last != shown && last.endsWith(QChar(0x2026))) {
                qsizetype keep = last.size() - 1;
                while (keep > 0 && (last.at(keep - 1) == QLatin1Char('.') ||
                                    last.at(keep - 1) == QChar(0x2026) || last.at(keep - 1).isSpace()))
                    --keep;
                if (keep > 0) last = last.left(keep) + QChar(0x2026);
            }
            lines << last;
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

const QStringList& ElidedLabel::linesAt(int width) const {
    for (qsizetype i = 0; i < m_laid.size(); ++i) {
        if (m_laid.at(i).width != width || m_laid.at(i).font != font()) continue;
        if (i > 0) m_laid.move(i, 0);
        return m_laid.first().lines;
    }
    if (m_laid.size() == 4) m_laid.removeLast();
    m_laid.prepend({width, font(), linesFor(m_text, font(), width, m_maxLines)});
    return m_laid.first().lines;
}

int ElidedLabel::heightForWidth(int width) const {
    const int count = int(linesAt(width).size());
    return count * fontMetrics().lineSpacing();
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
