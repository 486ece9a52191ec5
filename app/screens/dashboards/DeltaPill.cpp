/*
 * Draws a change in percent as tinted text in a pill that is exactly as large as its text needs.
 * The spec is the only state: text(), tone, colours and padding are worked out from it on demand,
 * while the font and the accessible name are stored in the widget and have to be set again with
 * each new spec.
 */
#include "DeltaPill.h"

#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/ThemeFollow.h"

#include <QPainter>

DeltaPill::DeltaPill(const Spec& spec, QWidget* parent)
    : QWidget(parent)
    , m_spec(spec) {
    setObjectName(QStringLiteral("deltaPill"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(ui::textFont(spec.large ? 13 : 11.5, QFont::Bold));
    setAccessibleName(text());
    ui::followTheme(this);
}

void DeltaPill::setSpec(const Spec& spec) {
    if (spec == m_spec) return;
    m_spec = spec;
    setFont(ui::textFont(spec.large ? 13 : 11.5, QFont::Bold));
    setAccessibleName(text());
    // The size policy is fixed, so a longer text or the large form gets its room only when the
    // layout asks sizeHint() again.
    updateGeometry();
    update();
}

QString DeltaPill::text() const {
    QString out = dash::deltaText(m_spec.percent);
    if (m_spec.label) out += QLatin1Char(' ') + *m_spec.label;
    return out;
}

QColor DeltaPill::color() const {
    return dash::toneColor(KeltoThemeX::tokens(), tone());
}

QMargins DeltaPill::padding() const {
    return m_spec.large ? QMargins(10, 5, 10, 5) : QMargins(7, 2, 7, 2);
}

QSize DeltaPill::sizeHint() const {
    const QMargins pad = padding();
    // The large form adds 10 + 10 + 1 to the text's width and 5 + 5 to its height, the small one 7
    // + 7 + 1 and 2 + 2.
    return {fontMetrics().horizontalAdvance(text()) + pad.left() + pad.right() + 1,
            fontMetrics().height() + pad.top() + pad.bottom()};
}

void DeltaPill::paintEvent(QPaintEvent*) {
    const QColor tone = color();
    // The figure takes the tone's text shade, which reads on the tint over any card.
    const QColor ink = contrast::textTone(KeltoThemeX::tokens(), tone);
    QColor fill = tone;
    fill.setAlphaF(0.14f);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const QRectF box(rect());
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setPen(ink);
    // The text is elided to the width inside the padding, which matters when the pill is laid out
    // narrower than its hint.
    p.drawText(rect().marginsRemoved(padding()), Qt::AlignCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, rect().marginsRemoved(padding()).width()));
}
