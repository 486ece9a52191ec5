#include "Fonts.h"

#include "theme/KeltoTheme.h"

#include <QFontDatabase>

namespace ui {

QFont textFont(int pixelSize, QFont::Weight weight) {
    QFont font;
    font.setFamilies(keltoFontFamilies());
    font.setPixelSize(qMax(1, pixelSize));
    font.setWeight(weight);
    return font;
}

QFont monoFont(int pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(qMax(1, pixelSize));
    return font;
}

} // namespace ui
