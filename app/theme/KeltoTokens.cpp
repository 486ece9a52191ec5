#include "KeltoTokens.h"

#include <QtMath>

KeltoTokens KeltoTokens::base(Brightness brightness) {
    // The muted text is a step darker (light) or lighter (dark) than the greys it derives from, so
    // it still reads at 4.5 : 1 on the alternate surface (and, in light, on the soft accent).
    if (brightness == Brightness::Dark) {
        return {QColor(0x1C1C1F), QColor(0x27272A), QColor(0x3F3F46), QColor(0xECECEF),
                QColor(0xB4B4BB), QColor(0x8D8D96), QColor(0xA78BFA), QColor(0x171719),
                QColor(0x2A2740), QColor(0x34D399), QColor(0xFBBF24), QColor(0xF87171)};
    }
    return {QColor(0xFFFFFF), QColor(0xF4F4F5), QColor(0xE4E4E7), QColor(0x18181B),
            QColor(0x52525B), QColor(0x6A6A73), QColor(0x6D28D9), QColor(0xF9F9FA),
            QColor(0xF1F0FB), QColor(0x059669), QColor(0xD97706), QColor(0xDC2626)};
}

QColor KeltoTokens::blendOver(const QColor& color, double opacity, const QColor& background) {
    // Integer source-over of an 8-bit alpha, as the rest of the painting pipeline does it.
    const int alpha = qBound(0, qRound(opacity * 255.0), 255);
    const auto mix = [alpha](int front, int back) { return (front * alpha + back * (255 - alpha)) / 255; };
    return QColor(mix(color.red(), background.red()), mix(color.green(), background.green()),
                  mix(color.blue(), background.blue()));
}

KeltoTokens KeltoTokens::withAccent(const QColor& accentColor, Brightness brightness,
                                    bool highContrast) const {
    const bool dark = brightness == Brightness::Dark;
    KeltoTokens out = *this;
    out.accent = accentColor;
    out.accentSoft = blendOver(accentColor, dark ? 0.22 : 0.10, bg);
    if (highContrast) {
        out.border = dark ? QColor(0x6B6B75) : QColor(0xB4B4BB);
        out.text = dark ? QColor(Qt::white) : QColor(Qt::black);
        out.textSecondary = text;
        out.textMuted = textSecondary;
    }
    return out;
}
