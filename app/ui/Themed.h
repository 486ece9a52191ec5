#pragma once

#include "theme/KeltoTokens.h"

#include <QColor>
#include <QString>
#include <functional>

class QAbstractButton;
class QAction;
class QLabel;
class QWidget;

namespace ui {

// A colour of the theme in force: a token, or one made from the tokens. Views hand these to the
// kit instead of a colour, so what they show follows every theme change.
using Tone = std::function<QColor(const KeltoTokens&)>;
inline Tone ink(QColor KeltoTokens::*token) {
    return [token](const KeltoTokens& t) { return t.*token; };
}

// Each gives its widget the look in the present theme and again after every theme change
// (through followTheme). Called again on the same widget, the new look replaces the old one.
void themedTextColor(QWidget* widget, Tone ink);
void themedIcon(QLabel* label, const QString& name, Tone ink, int px);
void themedIcon(QAbstractButton* button, const QString& name, Tone ink, int px);
void themedIcon(QAction* action, const QString& name, Tone ink, int px);

} // namespace ui
