#pragma once

#include <QColor>

enum class Brightness { Light, Dark };

// The twelve colour roles every view paints with, in a light and a dark set.
struct KeltoTokens {
    QColor bg;            // pages, cards, dialogs, menus, inputs and chips
    QColor surfaceAlt;    // secondary surface; track of a switch that is off
    QColor border;        // borders, outlines and dividers
    QColor text;          // body text
    QColor textSecondary; // secondary text
    QColor textMuted;     // muted text; thumb of a switch that is off
    QColor accent;        // accent colour
    QColor panel;         // background of the side panel
    QColor accentSoft;    // accent tint over the background
    QColor success;
    QColor warning;
    QColor danger; // errors and destructive actions

    // The base set of a brightness. Its accent and accentSoft are placeholders that withAccent
    // always replaces.
    static KeltoTokens base(Brightness brightness);

    // These tokens with the given accent (and its tint over bg) and, optionally, high contrast.
    KeltoTokens withAccent(const QColor& accent, Brightness brightness, bool highContrast) const;

    // `color` at `opacity` composited over the opaque `background`; the result is opaque.
    static QColor blendOver(const QColor& color, double opacity, const QColor& background);

    bool operator==(const KeltoTokens&) const = default;
};
