#include "ui/EmojiText.h"

#include "ui/Fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace ui {

namespace {

// Keeps the emoji faces of the blocks that change. A block's layout holds its ranges until its
// text changes, and only a block that holds or held an emoji is laid out again.
class EmojiFaces : public QObject {
public:
    explicit EmojiFaces(QTextDocument& doc)
        : QObject(&doc)
        , m_doc(doc) {
        setObjectName(QStringLiteral("ui::EmojiFaces"));
        connect(&doc, &QTextDocument::contentsChange, this, &EmojiFaces::changed);
        if (!doc.isEmpty()) changed(0, 0, doc.characterCount());
    }

private:
    void changed(int from, int, int added) {
        if (m_busy) return; // the layout marked dirty below reports itself as a change
        m_busy = true;
        const QFont font = m_doc.defaultFont();
        QTextBlock block = m_doc.findBlock(from);
        const int end = from + added;
        for (; block.isValid() && block.position() <= end; block = block.next()) {
            QTextLayout* layout = block.layout();
            if (!layout) continue;
            // Piece by piece, each emoji sized to the text around it (a heading's, a paragraph's).
            QList<QTextLayout::FormatRange> ranges;
            for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
                const QTextFragment fragment = piece.fragment();
                const int offset = fragment.position() - block.position();
                const QFont around = fragment.charFormat().font().resolve(font);
                for (QTextLayout::FormatRange range : emojiRanges(fragment.text(), around)) {
                    range.start += offset;
                    ranges << range;
                }
            }
            if (ranges == layout->formats()) continue;
            layout->setFormats(ranges);
            m_doc.markContentsDirty(block.position(), block.length());
        }
        m_busy = false;
    }

    QTextDocument& m_doc;
    bool m_busy = false;
};

} // namespace

void colourEmoji(QTextDocument& doc) {
    if (doc.findChild<QObject*>(QStringLiteral("ui::EmojiFaces"), Qt::FindDirectChildrenOnly)) return;
    new EmojiFaces(doc);
}

} // namespace ui
