#pragma once

class QTextDocument;

namespace ui {

// Draws every emoji cluster of `doc` in the colour emoji face from now on, as ui::drawText does
// for a painted line: the text face has plain glyphs for some emoji (❤, ☀, ⚠), which the toolkit
// would use whatever marker follows them. The faces are set on the blocks' layouts, not in the
// text, so copying, selecting and saving the text are unchanged. Calling it again does nothing.
void colourEmoji(QTextDocument& doc);

} // namespace ui
