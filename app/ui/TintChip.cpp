#include "TintChip.h"

#include "Fonts.h"
#include "Icons.h"
#include "theme/Contrast.h"
#include "theme/KeltoTokens.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int padX = 7;
constexpr int iconPx = 12;
} // namespace

TintChip::TintChip(const QString& text, const QColor& ink, const QColor& fill, QWidget* parent,
                   const QString& icon, QFont::Weight weight)
    : QWidget(parent)
    , m_text(text)
    , m_ink(ink)
    , m_fill(fill)
    , m_icon(icon)
    , m_font(ui::textFont(11, weight)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QSize TintChip::sizeHint() const {
    const QFontMetrics metrics(m_font);
    const int iconWidth = m_icon.isEmpty() ? 0 : iconPx + 3;
    return QSize(std::max(2 * padX + iconWidth + metrics.horizontalAdvance(m_text), 20),
                 metrics.height() + 4);
}

void TintChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = QRectF(rect());
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(path, m_fill);
    // A state colour can be too pale for small text on its own tint; darken (or lighten) it to read.
    const QColor ink = contrast::readableOn(m_ink, m_fill);
    int x = padX;
    if (!m_icon.isEmpty()) {
        p.drawPixmap(QRect(x, (height() - iconPx) / 2, iconPx, iconPx),
                     ui::iconPixmap(m_icon, ink, iconPx, devicePixelRatioF()));
        x += iconPx + 3;
    }
    p.setFont(m_font);
    p.setPen(ink);
    const QRect text(x, 0, width() - x - padX, height());
    p.drawText(m_icon.isEmpty() ? rect() : text, Qt::AlignCenter, m_text);
}
