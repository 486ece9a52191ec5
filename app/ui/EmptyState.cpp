/*
 * Shows a centred, wrapping text on a rounded surface. The label child draws the text, while the
 * widget itself paints only the surface behind it; restyle() runs once in the constructor and
 * again on each theme change.
 */
#include "EmptyState.h"

#include "Fonts.h"
#include "TextColor.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

EmptyState::EmptyState(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(text, this)) {
    setObjectName(QStringLiteral("emptyState"));
    m_label->setObjectName(QStringLiteral("emptyStateText"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setFont(ui::textFont(14));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 36, 16, 36);
    layout->addWidget(m_label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui::followTheme(this, &EmptyState::restyle);
    restyle();
}

void EmptyState::setText(const QString& text) {
    m_label->setText(text);
}

QString EmptyState::text() const {
    return m_label->text();
}

// Only the label's colour has to be pushed to it on a theme change; paintEvent reads the surface
// colours anew each time, so a repaint is enough for them.
void EmptyState::restyle() {
    ui::setTextColor(m_label, KeltoThemeX::tokens().textSecondary);
    update();
}

void EmptyState::paintEvent(QPaintEvent*) {
    const auto& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(KeltoTokens::blendOver(t.surfaceAlt, 0.6, t.bg));
    p.drawRoundedRect(QRectF(rect()), 14, 14);
}
