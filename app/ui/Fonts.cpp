#include "Fonts.h"

#include "theme/KeltoTheme.h"

#include <QFontDatabase>
#include <QWidget>
#include <cmath>

namespace {

void setSize(QFont& font, qreal pixelSize) {
    const qreal px = qMax(1.0, pixelSize);
    if (px == std::floor(px))
        font.setPixelSize(int(px));
    else
        font.setPointSizeF(px * 72.0 / 96.0);
}

} // namespace

namespace ui {

QFont textFont(qreal pixelSize, QFont::Weight weight) {
    QFont font;
    font.setFamilies(keltoFontFamilies());
    setSize(font, pixelSize);
    font.setWeight(weight);
    return font;
}

QFont monoFont(qreal pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    setSize(font, pixelSize);
    return font;
}

} // namespace ui
