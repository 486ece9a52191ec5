#include "Contrast.h"

#include <QtMath>

namespace {

// Relative luminance of an sRGB colour, as the usual contrast formula defines it.
double luminance(const QColor& c) {
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : qPow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

constexpr double readable = 4.5;
// The strongest tint a chip lays under its coloured label.
constexpr double chipTint = 0.15;

} // namespace

namespace contrast {

double ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor inkOn(const QColor& fill) {
    const QColor white(Qt::white);
    return ratio(white, fill) >= readable ? white : QColor(0x18, 0x18, 0x1B);
}

QColor readableOn(const QColor& ink, const QColor& fill) {
    if (ratio(ink, fill) >= readable) return ink;
    // Towards black on a light fill, towards white on a dark one, in small steps.
    const QColor target = luminance(fill) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    QColor moved = ink;
    for (int step = 1; step <= 20 && ratio(moved, fill) < readable; ++step) {
        moved = KeltoTokens::blendOver(target, step * 0.05, ink);
    }
    return moved;
}

QColor textTone(const KeltoTokens& t, const QColor& tone) {
    // The surfaces of a theme are all light or all dark, so every step moves the same way and a
    // shade that reads on a later surface still reads on the earlier ones.
    QColor ink = tone;
    for (const QColor& surface : {t.bg, t.panel, t.surfaceAlt, t.accentSoft}) {
        ink = readableOn(ink, surface);
        ink = readableOn(ink, KeltoTokens::blendOver(tone, chipTint, surface));
    }
    return ink;
}

} // namespace contrast

QColor onAccent(const KeltoTokens& tokens) {
    return contrast::inkOn(tokens.accent);
}
