/*
 * Shows a short summary of flagged passages that acts like a button: a left click released inside
 * it, or Return, Enter or Space, opens a SentinelDialog with the stored flags. setFlags replaces
 * the list and the summary text together, so the line and the dialog describe the same flags.
 * Hover and keyboard focus add a painted background behind the labels.
 */
#include "screens/conversation/SentinelNotice.h"

#include "screens/conversation/SentinelDialog.h"
#include "theme/KeltoThemeX.h"
#include "ui/Dialogs.h"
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
#include <QPainterPath>

namespace {

constexpr int radius = 8;
constexpr int iconPx = 14;

} // namespace

SentinelNotice::SentinelNotice(const QList<SentinelFlag>& flags, QWidget* parent)
    : QWidget(parent)
    , m_icon(new ui::PlainLabel(this))
    , m_text(new ui::PlainLabel(this)) {
    setObjectName(QStringLiteral("sentinelNotice"));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the line, but clicking it doesn't take the focus from the widget that has it.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("details"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(6);
    m_icon->setFixedSize(iconPx, iconPx);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text->setObjectName(QStringLiteral("sentinelText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(ui::textFont(12.5));
    row->addWidget(m_text, 1);
    setFlags(flags);
    ui::followTheme(this, &SentinelNotice::applyTheme);
    applyTheme();
}

void SentinelNotice::setFlags(const QList<SentinelFlag>& flags) {
    m_flags = flags;
    m_text->setText(lineText(flags));
}

// Each tool is looked up among the names found so far, so web, mail, web gives web, mail.
QStringList SentinelNotice::toolNames(const QList<SentinelFlag>& flags) {
    QStringList names;
    for (const SentinelFlag& flag : flags) {
        if (!flag.tool.isEmpty() && !names.contains(flag.tool)) names << flag.tool;
    }
    return names;
}

// Just a count of 1 gets the singular, so an empty list reads "0 passages". The brackets are left
// out when no flag names a tool.
QString SentinelNotice::lineText(const QList<SentinelFlag>& flags) {
    const qsizetype n = flags.size();
    QString text = QStringLiteral("Zavezive removed ") + QString::number(n) + QStringLiteral(" passage") +
                   (n == 1 ? QString() : QStringLiteral("s")) +
                   QStringLiteral(" that tried to instruct the assistant");
    const QStringList tools = toolNames(flags);
    if (!tools.isEmpty())
        text += QStringLiteral(" (") + tools.join(QStringLiteral(", ")) + QStringLiteral(")");
    return text + QStringLiteral(" · details");
}

void SentinelNotice::openDetails() {
    // The window is the parent, so deleting this line doesn't take an open dialog with it. The
    // dialog builds its labels while it is constructed, so a later setFlags leaves an open one as
    // it is.
    ui::openDialog(new SentinelDialog(m_flags, window()));
}

void SentinelNotice::mouseReleaseEvent(QMouseEvent* event) {
    // The release also arrives here when the pointer was dragged away after the press; the
    // position check makes that a cancelled click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        openDetails();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SentinelNotice::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        openDetails();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SentinelNotice::paintEvent(QPaintEvent*) {
    if (!m_hovered && !ui::keyboardFocus(this)) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(box, KeltoThemeX::tokens().surfaceAlt);
}

void SentinelNotice::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void SentinelNotice::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void SentinelNotice::applyTheme() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    // The pixmap has its colour drawn in, so a theme change needs a new one.
    m_icon->setPixmap(ui::iconPixmap(QStringLiteral("shield"), t.warning, iconPx, devicePixelRatioF()));
    ui::setTextColor(m_text, t.textMuted);
    update();
}
