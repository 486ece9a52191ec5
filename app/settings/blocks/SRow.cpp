/*
 * Lays out a settings line from the parts given and makes it act as a button while it has a tap
 * operation. m_tap decides focus, cursor, chevron and highlight, so it is changed through setTap,
 * which refreshes them together. A left press sets m_pressed, and the release inside the row runs
 * the operation; Return, Enter and Space run it directly. The background and divider are painted
 * by the row itself, beneath its child widgets.
 */
#include "SRow.h"

#include "theme/KeltoThemeX.h"
#include "ui/FocusMarks.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int lineGap = 14;
constexpr int chevronPx = 20;
} // namespace

SRow::SRow(Parts parts, QWidget* parent)
    : QWidget(parent)
    , m_divider(parts.divider)
    , m_hasTrailing(parts.trailing != nullptr)
    , m_title(new ui::PlainLabel(parts.title, this))
    , m_subtitle(new ui::PlainLabel(this))
    , m_chevron(new ui::PlainLabel(this)) {
    setObjectName(QStringLiteral("sRow"));
    auto* line = new QHBoxLayout(this);
    // The divider's pixel is added to the bottom margin (14 becomes 15), so it never overlaps the
    // content.
    line->setContentsMargins(0, lineGap, 0, lineGap + (m_divider ? 1 : 0));
    line->setSpacing(0);
    if (parts.leading) {
        // The row takes ownership of the views passed in parts; they are deleted with it.
        parts.leading->setParent(this);
        line->addWidget(parts.leading, 0, Qt::AlignVCenter);
        line->addSpacing(12);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    m_title->setObjectName(QStringLiteral("sRowTitle"));
    m_title->setFont(ui::textFont(15));
    m_title->setWordWrap(true);
    m_subtitle->setObjectName(QStringLiteral("sRowSubtitle"));
    m_subtitle->setFont(ui::textFont(13));
    m_subtitle->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    if (parts.extra) {
        parts.extra->setParent(this);
        column->addWidget(parts.extra);
    }
    // Stretch 1 gives the text the spare width, which pushes the trailing view and chevron to the
    // right edge.
    line->addLayout(column, 1);
    if (parts.trailing) {
        parts.trailing->setParent(this);
        line->addSpacing(16);
        line->addWidget(parts.trailing, 0, Qt::AlignVCenter);
    }
    m_chevron->setObjectName(QStringLiteral("sRowChevron"));
    m_chevron->setFixedSize(chevronPx, chevronPx);
    line->addWidget(m_chevron, 0, Qt::AlignVCenter);
    // Coloured before the subtitle is shown: showing polishes it, and the style sheet style keeps
    // the palette it finds then over a colour given afterwards.
    restyle();
    setSubtitle(parts.subtitle);
    setTap(std::move(parts.tap));
    setAttribute(Qt::WA_Hover);
    ui::followTheme(this, &SRow::restyle);
}

void SRow::setTitle(const QString& title) {
    m_title->setText(title);
    setAccessibleName(title);
}

// No value hides the label and frees its room in the column; an empty string keeps it shown.
void SRow::setSubtitle(const std::optional<QString>& subtitle) {
    m_subtitle->setText(subtitle.value_or(QString()));
    m_subtitle->setVisible(subtitle.has_value());
}

void SRow::setDivider(bool divider) {
    if (divider == m_divider) return;
    m_divider = divider;
    // Must match the margins set in the constructor, or the row would change height by more than
    // the divider's pixel.
    layout()->setContentsMargins(0, lineGap, 0, lineGap + (m_divider ? 1 : 0));
    update();
}

void SRow::setTap(std::function<void()> tap) {
    // Stored first, since placeChevron and the lines below read m_tap.
    m_tap = std::move(tap);
    setFocusPolicy(m_tap ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(m_tap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(m_title->text());
    placeChevron();
    update();
}

bool SRow::hasChevron() const {
    // isHidden tells whether the chevron itself was hidden, so the answer is right even before the
    // row's window is shown; isVisible would be false then.
    return !m_chevron->isHidden();
}

void SRow::placeChevron() {
    m_chevron->setVisible(m_tap && !m_hasTrailing);
}

void SRow::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::setTextColor(m_title, t.text);
    ui::setTextColor(m_subtitle, t.textSecondary);
    m_chevron->setPixmap(
        ui::iconPixmap(QStringLiteral("chevron_right"), t.textMuted, chevronPx, devicePixelRatioF()));
    update();
}

void SRow::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The highlight stops above the divider's pixel, which is painted last.
    const QRectF line(0, 0, width(), height() - (m_divider ? 1 : 0));
    if (m_tap && (underMouse() || ui::keyboardFocus(this))) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_pressed ? t.border : t.surfaceAlt);
        p.drawRoundedRect(line, 8, 8);
    }
    if (m_divider) p.fillRect(QRect(0, height() - 1, width(), 1), t.border);
}

void SRow::mousePressEvent(QMouseEvent* event) {
    // Presses the row does not use go to the base class, which ignores them so that the parent can
    // have them.
    if (!m_tap || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = true;
    update();
}

void SRow::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed) return QWidget::mouseReleaseEvent(event);
    // Cleared before the tap runs, because the row may be gone afterwards; nothing after the call
    // touches a member.
    m_pressed = false;
    update();
    // Releasing outside the row cancels the click.
    if (m_tap && rect().contains(event->position().toPoint())) {
        // The operation may replace this row: keep a copy.
        const auto tap = m_tap;
        tap();
    }
}

void SRow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (m_tap && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        // Copied for the same reason as in mouseReleaseEvent: the call may replace m_tap or the
        // row.
        const auto tap = m_tap;
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SRow::enterEvent(QEnterEvent* event) {
    update();
    QWidget::enterEvent(event);
}

void SRow::leaveEvent(QEvent* event) {
    // Forgets the press, so a release that comes after this does not run the operation.
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}
