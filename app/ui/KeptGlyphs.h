#pragma once

class QTextDocument;

namespace ui {

// Lets the blocks of `doc` keep their shaped glyphs after a layout, so painting the text does not
// shape it again; a later layout at another width shapes it anew anyway. For documents of views
// that exist only while on screen: the glyphs cost memory as long as the document lives.
void keepGlyphs(const QTextDocument& doc);

// The same for every text `doc` is given from now on. A document with a width lays a new text out
// as it is set, before a call after the setting could ask it to keep the glyphs.
void keepGlyphsFromNowOn(QTextDocument& doc);

} // namespace ui
