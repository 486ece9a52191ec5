#pragma once

#include "theme/KeltoTokens.h"

#include <QColor>
#include <QString>
#include <functional>

class QFont;
class QPainter;
class QPointF;
class QVariantAnimation;
class QWidget;

// Drawing and animation helpers that the life overview's orbit items and its cards share.
namespace life::paint {

// `color` with its opacity scaled by `opacity` (0…1).
QColor at(QColor color, double opacity);
const KeltoTokens& tokens();
// A 0→1 animation of `ms` owned by `owner` that runs `step` on every value (by default an update).
QVariantAnimation* fader(QWidget* owner, int ms, std::function<void()> step);
QVariantAnimation* fader(QWidget* owner, int ms);
// Runs the animation towards 1 or back towards 0 from where it stands.
void runTo(QVariantAnimation* animation, bool forward);
double valueOf(const QVariantAnimation* animation);
QString elided(const QString& text, const QFont& font, double width);
// An emoji centred at `center`, `size` high, drawn from a picture kept per size.
void drawEmoji(QPainter& p, const QPointF& center, const QString& icon, double size, double opacity);

} // namespace life::paint
