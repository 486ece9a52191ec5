#pragma once

#include <QList>
#include <QString>
#include <optional>

// One top-level block of a markdown text, in the form its view shows: rich text for the
// renderer, or the code and language of a fenced or indented code block.
struct MarkdownBlock {
    enum class Kind { Text, Quote, Code };

    // Lists and quotes nested deeper than this are shown flat, as lines of the deepest item.
    static constexpr int maxNesting = 8;

    Kind kind = Kind::Text;
    // Text and Quote: the block as rich-text HTML (a quote without its outer element). Raw HTML
    // of the source is escaped, never passed through.
    QString html;
    // Code: the code without its one trailing line break.
    QString code;
    // Code: the fence's language, when there is a non-empty one.
    std::optional<QString> language;

    bool operator==(const MarkdownBlock&) const = default;

    // Splits `markdown` (GitHub dialect: tables, strikethrough, task lists, autolinks) into its
    // top-level blocks, in order.
    static QList<MarkdownBlock> parse(const QString& markdown);
    // The same, and in `starts` where each block's first line starts in `markdown` (-1 for a
    // block whose text does not tell, such as a rule).
    static QList<MarkdownBlock> parse(const QString& markdown, QList<qsizetype>* starts);
};

// The blocks of a text that grows at its end, as a streamed answer does. A text that continues
// the last one is read again only from the start of its second-last block: the blocks above it
// are finished. A text that changed before that, or that defines link references (which reach
// back into blocks above), is read whole. Gives what MarkdownBlock::parse gives for the text.
class GrowingMarkdown {
public:
    const QList<MarkdownBlock>& parse(const QString& markdown);
    // Characters the last parse read.
    qsizetype lastRead() const { return m_read; }

private:
    void remember();
    // Reads a text that grows the last paragraph only from the cut in it on; false when the text
    // must be read otherwise.
    bool readTail(const QString& markdown);
    // Follows the last block: when it is a long paragraph, moves the cut on over its lines.
    void followParagraph();

    QString m_text;
    QList<MarkdownBlock> m_blocks;
    QList<qsizetype> m_starts;
    qsizetype m_restartIndex = -1;
    qsizetype m_restart = -1;
    qsizetype m_read = 0;
    // The text may define a link reference; only a new end is looked through for one.
    bool m_references = false;
    // A long last paragraph whose lines hold no character markdown gives a meaning reads the
    // same cut at any of its line starts: it is read again only from `m_cut`, a line start among
    // its last lines, and the rich text of its lines above the cut is kept (`m_cutHtml`). It is
    // block `m_paragraph` and starts at `m_paragraphStart`; up to `m_plainTo` it holds no such
    // character (-1: its cut is not moved on).
    qsizetype m_paragraph = -1;
    qsizetype m_paragraphStart = -1;
    qsizetype m_plainTo = -1;
    qsizetype m_cut = -1;
    QString m_cutHtml;
};
