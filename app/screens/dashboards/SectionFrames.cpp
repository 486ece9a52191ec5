/*
 * Paints the wrapped texts and rounded cards that dashboard sections are built from, and adapts
 * them to the dense or roomy layout. A text is broken into lines once per width and kept in a
 * small cache that height queries and painting both read, so the two agree; a change of text, font
 * or line limit has to empty it. Colours are held as functions of the theme tokens and called
 * while painting. Dense settings are applied in densityChanged, which the constructors also call,
 * so a widget is set up before the first density switch.
 */
#include "SectionFrames.h"

#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/LineHeight.h"
#include "ui/RowText.h"
#include "ui/ThemeFollow.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

namespace dash {

namespace {

// The default card colours are plain functions because TokenOf is a bare function pointer; they
// are called again at each paint.
QColor bgOf(const KeltoTokens& t) {
    return t.bg;
}
QColor borderOf(const KeltoTokens& t) {
    return t.border;
}
} // namespace

// ---- SectionText ----

SectionText::SectionText(const QString& text, qreal pixelSize, TokenOf ink, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_ink(ink) {
    setFont(ui::textFont(pixelSize));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
    ui::followTheme(this);
}

void SectionText::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    relaid();
    setAccessibleName(text);
    updateGeometry();
    update();
}

void SectionText::setPixelSize(qreal pixelSize, QFont::Weight weight) {
    setFont(ui::textFont(pixelSize, weight));
    relaid();
    updateGeometry();
    update();
}

void SectionText::setInk(TokenOf ink) {
    m_ink = ink;
    update();
}

// The cached lines stay valid here: the factor changes the distance between lines, not where they
// break.
void SectionText::setLineHeight(qreal factor) {
    m_lineHeight = factor;
    updateGeometry();
}

void SectionText::setMaxLines(int lines) {
    // The limit is compared after clamping, so a negative value counts as 0, no limit, and an
    // unchanged limit keeps the cached lines.
    if (std::max(0, lines) == m_maxLines) return;
    m_maxLines = std::max(0, lines);
    relaid();
    updateGeometry();
    update();
}

void SectionText::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void SectionText::setHintWidth(int width) {
    m_hintWidth = width;
    updateGeometry();
}

// Whole pixels, because heightForWidth multiplies this step and paintEvent advances by it; a
// positive factor gives at least 1.
int SectionText::lineStep() const {
    if (m_lineHeight <= 0) return fontMetrics().lineSpacing();
    return std::max(1, int(ui::lineSpacing(font(), m_lineHeight)));
}

void SectionText::relaid() {
    m_laid.clear();
    m_wordsCut.reset();
}

void SectionText::changeEvent(QEvent* event) {
    // Catches font changes that do not come through setPixelSize, since lines broken with the old
    // font would no longer fit.
    if (event->type() == QEvent::FontChange) relaid();
    QWidget::changeEvent(event);
}

// Keeps the last four widths, most recent first. With 300, 200, 100, 50 cached, asking for 100
// gives 100, 300, 200, 50; asking for 80 then drops 50. Being const, it relies on the mutable
// cache.
QStringList SectionText::lines(int width) const {
    for (qsizetype i = 0; i < m_laid.size(); ++i) {
        if (m_laid.at(i).first != width) continue;
        if (i > 0) m_laid.move(i, 0);
        return m_laid.first().second;
    }
    if (m_laid.size() == 4) m_laid.removeLast();
    m_laid.prepend({width, layOut(width)});
    return m_laid.first().second;
}

QStringList SectionText::layOut(int width) const {
    QStringList out;
    if (m_text.isEmpty() || width <= 0) return out;
    const QFontMetrics metrics(font());
    // No line shows more of a word than the widest does.
    if (!m_wordsCut) m_wordsCut = ui::longWordsCut(m_text, ui::lineChars);
    for (QString paragraph : m_wordsCut->split(QLatin1Char('\n'))) {
        // A word longer than a line runs past its end and is cut off there; with a line limit, no
        // more than the lines left can show is laid out.
        paragraph = ui::longWordsCut(paragraph, ui::lineCharsIn(width));
        if (m_maxLines > 0) paragraph = ui::rowText(paragraph, m_maxLines - int(out.size()), width);
        QTextLayout layout(paragraph, font());
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            // Setting the width is what breaks the line, so it has to come before textLength is
            // read.
            line.setLineWidth(width);
            if (m_maxLines > 0 && int(out.size()) == m_maxLines - 1) {
                // The last allowed line takes the rest, cut to fit.
                const QString rest = ui::rowText(paragraph.mid(line.textStart()).simplified(), 1, width);
                // Works on everything from the line's start to the paragraph's end: text already
                // cut at the break would fit the width and get no ellipsis.
                out << metrics.elidedText(rest, Qt::ElideRight, width);
                layout.endLayout();
                return out;
            }
            // A word longer than the line runs past its end: only what the width can show is kept.
            out << ui::rowText(paragraph.mid(line.textStart(), line.textLength()).trimmed(), 1, width);
        }
        layout.endLayout();
        if (paragraph.isEmpty()) out << QString();
    }
    return out;
}

// Margins are taken off before the layout and added back to the height: 3 lines of 19 with a top
// margin of 12 give 69. Without lines the height is 0, margins included.
int SectionText::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const int count = int(lines(width - m.left() - m.right()).size());
    return count ? count * lineStep() + m.top() + m.bottom() : 0;
}

QSize SectionText::sizeHint() const {
    const QMargins m = contentsMargins();
    // The extra pixel makes up for the rounded advance, which could otherwise wrap a text that
    // just fits. With the default limit of 420, a text 500 wide asks for 420 and wraps.
    const int width =
        std::min(fontMetrics().horizontalAdvance(ui::rowText(m_text, 1, m_hintWidth)) + 1, m_hintWidth) +
        m.left() + m.right();
    return {width, heightForWidth(width)};
}

QSize SectionText::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    return {0, m_text.isEmpty() ? 0 : lineStep() + m.top() + m.bottom()};
}

void SectionText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(m_ink(KeltoThemeX::tokens()));
    p.setFont(font());
    const int step = lineStep();
    const QRect box = contentsRect();
    int y = box.top();
    // This width equals the one heightForWidth passes to lines, so the lines drawn are those it
    // counted.
    for (const QString& line : lines(box.width())) {
        ui::drawText(p, QRect(box.left(), y, box.width(), step), int(m_alignment | Qt::AlignVCenter), line);
        y += step;
    }
}

// ---- SectionCard ----

SectionCard::SectionCard(const QMargins& padding, QWidget* parent)
    : QFrame(parent)
    , m_padding(padding)
    , m_content(new QVBoxLayout)
    , m_fill(bgOf)
    , m_border(borderOf) {
    setObjectName(QStringLiteral("sectionCard"));
    // Made taller than its content (to the height of its row), the card keeps its content
    // together at the top.
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addLayout(m_content);
    frame->addStretch(1);
    m_content->setSpacing(0);
    m_content->setContentsMargins(padding);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    ui::followTheme(this);
    // Within a constructor this runs SectionCard's own version, even when a subclass is being
    // built.
    densityChanged();
}

void SectionCard::setColors(TokenOf fill, TokenOf border) {
    m_fill = fill;
    m_border = border;
    update();
}

// Dense caps each side and never widens it: 16 all round becomes 12 at the sides and 10 above and
// below, while 8 stays 8.
QMargins SectionCard::paddingFor(const QMargins& padding, bool dense) {
    if (!dense) return padding;
    const auto cap = [](int value, int most) { return std::clamp(value, 0, most); };
    return {cap(padding.left(), 12), cap(padding.top(), 10), cap(padding.right(), 12),
            cap(padding.bottom(), 10)};
}

void SectionCard::densityChanged() {
    // Starts from the padding given at construction, not the margins in use, so going dense and
    // back restores it.
    m_content->setContentsMargins(paddingFor(m_padding, DashDensity::of(this)));
}

void SectionCard::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_border(t), 1));
    p.setBrush(m_fill(t));
    // A one-pixel pen is centred on its path; the half-pixel inset keeps the border whole inside
    // the widget and sharp.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// ---- SectionSentence ----

SectionSentence::SectionSentence(const QString& text, QWidget* parent)
    : SectionText(text, 14, textOf, parent) {
    setObjectName(QStringLiteral("sectionSentence"));
    densityChanged();
}

void SectionSentence::setSentence(const QString& text) {
    setText(text);
    // Needed after setText because visibility depends on the new text.
    densityChanged();
}

void SectionSentence::densityChanged() {
    const bool dense = DashDensity::of(this);
    // A hidden widget is left out of its layout, so an empty sentence costs neither height nor
    // spacing.
    setVisible(!text().isEmpty());
    setPixelSize(dense ? 13 : 14);
    setLineHeight(1.4);
    setMaxLines(dense ? 3 : 0);
    setContentsMargins(0, dense ? 8 : 12, 0, 0);
    updateGeometry();
}

// ---- SectionCaption ----

SectionCaption::SectionCaption(const QString& text, QWidget* parent)
    : SectionText(text, 11.5, mutedOf, parent) {
    setObjectName(QStringLiteral("sectionCaption"));
    densityChanged();
}

void SectionCaption::densityChanged() {
    setMaxLines(DashDensity::of(this) ? 1 : 0);
    setContentsMargins(0, 6, 0, 0);
}

// ---- SectionEmpty ----

SectionEmpty::SectionEmpty(const QString& message, QWidget* parent)
    : SectionCard(QMargins(16, 16, 16, 16), parent)
    , m_text(new SectionText(message, 13, mutedOf, this)) {
    setObjectName(QStringLiteral("sectionEmpty"));
    // Placed in the padded layout, so the margin of 16 shrinks in dense mode like that of other
    // cards.
    content()->addWidget(m_text);
}

QString SectionEmpty::message() const {
    return m_text->text();
}

} // namespace dash
