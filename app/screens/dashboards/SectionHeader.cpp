/*
 * Draws a section's title on one line, with an optional text at the right edge and an optional
 * wrapped subtitle below. Measuring and painting share the same font functions, lineHeight and
 * subtitleRect, so a change to one of these carries over to both. Where room is short, the
 * trailing text is measured first and the title gets what remains.
 */
#include "SectionHeader.h"

#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/RowText.h"
#include "ui/ThemeFollow.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QFont titleFont() {
    QFont font = ui::textFont(11.5, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

QFont trailingFont() {
    return ui::textFont(11.5, QFont::DemiBold);
}

QFont subtitleFont() {
    return ui::textFont(12.5);
}

constexpr int trailingGap = 8;
constexpr int subtitleGap = 2;
// Shared by measuring and drawing the subtitle; with different flags it could wrap into more lines
// than the height allows for.
constexpr int wrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

SectionHeader::SectionHeader(const QString& title, const std::optional<QString>& subtitle,
                             const std::optional<QString>& trailing, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_subtitle(subtitle)
    , m_trailing(trailing) {
    setObjectName(QStringLiteral("sectionHeader"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(title);
    ui::followTheme(this);
}

void SectionHeader::setTexts(const QString& title, const std::optional<QString>& subtitle,
                             const std::optional<QString>& trailing) {
    // An absent text and an empty one compare as different, so switching between them still
    // updates the header.
    if (title == m_title && subtitle == m_subtitle && trailing == m_trailing) return;
    m_title = title;
    m_subtitle = subtitle;
    m_trailing = trailing;
    setAccessibleName(title);
    updateGeometry();
    update();
}

// Takes the taller font even without a trailing text, so the title line keeps its height when one
// appears.
int SectionHeader::lineHeight() const {
    return std::max(QFontMetrics(titleFont()).height(), QFontMetrics(trailingFont()).height());
}

// A null rectangle means no subtitle; heightForWidth and paintEvent both test for it.
QRect SectionHeader::subtitleRect(int width) const {
    if (!showsSubtitle()) return {};
    const QRect text = QFontMetrics(subtitleFont())
                           .boundingRect(QRect(0, 0, std::max(1, width), 10000), wrapFlags, *m_subtitle);
    return {0, lineHeight() + subtitleGap, width, text.height()};
}

int SectionHeader::heightForWidth(int width) const {
    const QRect sub = subtitleRect(width);
    // QRect::bottom() is the last row inside, hence the 1: a line of 16, the gap of 2 and a
    // subtitle 32 high end at row 49, giving 50.
    return sub.isNull() ? lineHeight() : sub.bottom() + 1;
}

QSize SectionHeader::sizeHint() const {
    const QFontMetrics title(titleFont());
    int w = title.horizontalAdvance(shownTitle());
    if (m_trailing) w += trailingGap + QFontMetrics(trailingFont()).horizontalAdvance(*m_trailing);
    // Only the subtitle is capped, as it can wrap: at 500 wide it asks for 360.
    if (showsSubtitle())
        w = std::max(w, std::min(360, QFontMetrics(subtitleFont()).horizontalAdvance(*m_subtitle)));
    return {w, heightForWidth(w)};
}

QSize SectionHeader::minimumSizeHint() const {
    return {0, lineHeight()};
}

void SectionHeader::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    int titleRight = width();
    if (m_trailing) {
        const QFont font = trailingFont();
        const QFontMetrics metrics(font);
        // At most half the width: in 200, a trailing text of 130 gets 100, and the title ends at
        // 92 after the gap.
        const int w = std::min(width() / 2, metrics.horizontalAdvance(*m_trailing));
        p.setFont(font);
        p.setPen(t.textMuted);
        p.drawText(QRect(width() - w, 0, w, lineHeight()), Qt::AlignRight | Qt::AlignVCenter,
                   metrics.elidedText(ui::rowText(*m_trailing, 1, w), Qt::ElideRight, w));
        titleRight -= w + trailingGap;
    }
    const QFont font = titleFont();
    const QFontMetrics metrics(font);
    p.setFont(font);
    p.setPen(t.textSecondary);
    // In a very narrow header the gap can push titleRight below 0, so it is clamped at each use.
    p.drawText(QRect(0, 0, std::max(0, titleRight), lineHeight()), Qt::AlignLeft | Qt::AlignVCenter,
               metrics.elidedText(ui::rowText(shownTitle(), 1, std::max(0, titleRight)), Qt::ElideRight,
                                  std::max(0, titleRight)));
    if (const QRect sub = subtitleRect(width()); !sub.isNull()) {
        p.setFont(subtitleFont());
        p.setPen(t.textMuted);
        p.drawText(sub, wrapFlags, *m_subtitle);
    }
}
