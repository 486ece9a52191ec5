#pragma once

#include "KeltoTokens.h"

#include <QColor>

// How well text reads on what it is drawn on, and the inks that read there.
namespace contrast {

// The contrast ratio of two opaque colours, from 1 (same luminance) to 21 (black on white).
double ratio(const QColor& a, const QColor& b);

// Label ink for a filled shape: white where white reads on `fill` (4.5 : 1), else near-black.
QColor inkOn(const QColor& fill);

// `ink` moved towards black or white, keeping its hue, until it reads on `fill` at 4.5 : 1;
// unchanged when it already does. For coloured labels on tinted pills.
QColor readableOn(const QColor& ink, const QColor& fill);

// A state colour (success, warning, danger) as the ink of text: unchanged where it reads, else a
// darker shade of it on the light themes (a lighter one on the dark) that reads at 4.5 : 1 on
// every surface text is drawn on (bg, panel, surfaceAlt, accentSoft) and on the colour's own chip
// tint over each of them. Icons beside such text take the same ink.
QColor textTone(const KeltoTokens& tokens, const QColor& tone);

} // namespace contrast

// The ink of text and icons on the accent (filled buttons, badges, selected text). It follows the
// accent: white on the light themes' deep accents, near-black on the dark themes' pale ones.
QColor onAccent(const KeltoTokens& tokens);
