#pragma once

#include <QFont>
#include <QString>

class QLabel;

namespace ui {

// The narrowest width up to `width` at which `text`, wrapped at words in `font`, still takes as
// many lines as at `width`: its lines come out of about one length, so a short text never ends
// in a lone word on a line of its own, whatever the text and the room.
int balancedWidth(const QString& text, const QFont& font, int width);

// Keeps the lines of a centred, wrapping `label` balanced at every width it is given: its text
// runs in the middle `balancedWidth` of the label.
void balanceLines(QLabel* label);

} // namespace ui
