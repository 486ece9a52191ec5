#pragma once

class QTextDocument;

namespace ui {

// Lets the blocks of `doc` keep their shaped glyphs after a layout, so painting the text does not
// shape it again; a later layout at another width shapes it anew anyway. For documents of views
// that exist only while on screen: the glyphs cost memory as long as the document lives.
void keepGlyphs(const QTextDocument& doc);

} // namespace ui
