/*
 * Draws a checkable button as a track with a round thumb. The base class handles clicks and holds
 * the checked state; paintEvent() reads that state for the colours and, through thumbRect(), for
 * the thumb's side.
 */
#include "ui/Switch.h"

#include "theme/KeltoThemeX.h"
#include "ui/FocusMarks.h"
#include "ui/ThemeFollow.h"

#include <QPainter>

Switch::Switch(QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(trackSize);
    ui::setFocusShape(this, QMargins(), ui::pillRadius);
    ui::followTheme(this);
}

QRectF Switch::thumbRect(const QRectF& track, bool on) {
    // On the 40 by 24 track the thumb is 18 across, at x 3 when off and at 40 - 3 - 18 = 19 when
    // on.
    const qreal d = track.height() - 2 * thumbInset;
    const qreal x = on ? track.right() - thumbInset - d : track.left() + thumbInset;
    return {x, track.top() + thumbInset, d, d};
}

void Switch::paintEvent(QPaintEvent*) {
    const auto& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.45);
    const QRectF track(QPointF(0, 0), QSizeF(trackSize));
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? t.accent : t.surfaceAlt);
    // Off, the track keeps an outline in the thumb's ink, so it reads as a switch and not a dot.
    if (!isChecked()) p.setPen(QPen(t.textMuted, 1.5));
    // The inset is half the 1.5 pen, so the outline is not cut at the widget's edge.
    p.drawRoundedRect(track.adjusted(0.75, 0.75, -0.75, -0.75), track.height() / 2, track.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? t.bg : t.textMuted);
    p.drawEllipse(thumbRect(track, isChecked()));
}
