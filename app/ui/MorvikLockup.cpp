/*
 * Draws an SVG logo at a fixed height in the variant for the theme's brightness. Construction and
 * theme changes go through loadArtwork(), which loads the file first and then sizes the widget
 * from it.
 */
#include "MorvikLockup.h"

#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QPainter>

MorvikLockup::MorvikLockup(int height, QWidget* parent)
    : QWidget(parent)
    , m_height(height) {
    setAccessibleName(QStringLiteral("Morvik AI"));
    loadArtwork();
    ui::followTheme(this, [this] {
        loadArtwork();
        update();
    });
}

void MorvikLockup::loadArtwork() {
    const bool dark = KeltoThemeX::brightness() == Brightness::Dark;
    const QString asset = dark ? QStringLiteral(":/morvik/assets/morvik-ai-lockup-light.svg")
                               : QStringLiteral(":/morvik/assets/morvik-ai-lockup.svg");
    // A theme change that keeps the brightness ends here, without a reload or resize.
    if (asset == m_asset) return;
    m_asset = asset;
    m_renderer.load(asset);
    setFixedSize(sizeHint());
}

QSize MorvikLockup::sizeHint() const {
    const QSizeF art = m_renderer.defaultSize();
    if (art.isEmpty()) return {m_height, m_height};
    // Keeps the artwork's proportions: art of 300 by 60 at height 24 gives a width of 120.
    return {qCeil(art.width() * m_height / art.height()), m_height};
}

void MorvikLockup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QSizeF art = m_renderer.defaultSize();
    art.scale(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - art.width()) / 2, (height() - art.height()) / 2), art);
    m_renderer.render(&p, target);
}
