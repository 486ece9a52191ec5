#pragma once

#include <QFont>
#include <QString>

class QLabel;

namespace ui {

// The narrowest width up to `width` at which `text`, wrapped at words in `font`, still takes as
// many lines as at `width`: its lines come out of about one length, so a short text never ends
// in a lone word on a line of its own, whatever the text and the room.
int balancedWidth(const QString& text, const QFont& font, int width);

// Keeps the lines of a wrapping `label` balanced at every width and text it is given: its text
// runs in `balancedWidth` of the label, in the middle when centred, else on its leading side.
// Margins set before the call are kept around it.
void balanceLines(QLabel* label);

} // namespace ui
