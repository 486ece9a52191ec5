#include "KeptGlyphs.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace ui {

void keepGlyphs(const QTextDocument& doc) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
}

} // namespace ui
