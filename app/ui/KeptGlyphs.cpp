/*
 * Turns on the layout cache of a document's text blocks, once for those present and, if asked,
 * again for each changed range.
 */
#include "KeptGlyphs.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace ui {

void keepGlyphs(const QTextDocument& doc) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
}

void keepGlyphsFromNowOn(QTextDocument& doc) {
    keepGlyphs(doc);
    // Told of a change before its layout runs.
    QObject::connect(&doc, &QTextDocument::contentsChange, &doc, [&doc](int from, int, int added) {
        // If the end lies past the text, this block is invalid and the walk runs to the document's
        // end.
        const QTextBlock last = doc.findBlock(from + added);
        for (QTextBlock block = doc.findBlock(from); block.isValid(); block = block.next()) {
            block.layout()->setCacheEnabled(true);
            if (block == last) break;
        }
    });
}

} // namespace ui
