#pragma once

#include "screens/conversation/MarkdownBlock.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// The blocks of a text that grows at its end, as a streamed answer does. A text that continues
// the last one is read again only from the start of its second-last block: the blocks above it
// are finished. A code block at the end, fenced or indented, is read on from its last lines, and
// one closed is not read again; an open fenced code block at the end of a list or quote is read
// on from its last lines until it closes. A text that changed before that, or that defines link
// references (which reach back into blocks above), is read whole. Gives what
// MarkdownBlock::parse gives for the text.
class GrowingMarkdown {
public:
    const QList<MarkdownBlock>& parse(const QString& markdown) { return parse(markdown, markdown.size()); }
    // Reads the first `size` characters of `markdown`, sharing them rather than copying: a long
    // text read a piece at a time is not copied for each piece.
    const QList<MarkdownBlock>& parse(const QString& markdown, qsizetype size);
    // The text read last.
    QStringView text() const { return QStringView(m_text).left(m_size); }
    // Characters the last parse read.
    qsizetype lastRead() const { return m_read; }

private:
    void remember();
    // Reads a text that grows the last paragraph only from the cut in it on; false when the text
    // must be read otherwise.
    bool readTail(QStringView markdown);
    // Reads a text that grows the open code block at the end, fenced or indented, only from its
    // cut on; false when the text must be read otherwise.
    bool readCode(QStringView markdown);
    // Follows the last block: when it is a long paragraph, moves the cut on over its lines or
    // words.
    void followParagraph();
    // Reads a text that grows a fenced code block at the end of the last block, a list or a
    // quote, only from its cut on; false when the text must be read otherwise.
    bool readNestedCode(QStringView markdown);
    // Finds the fence of a fenced code block, or the lines of an indented one, among the last two
    // blocks, or a fenced code block open at the end of the last block, when none is followed.
    void followCode();
    // Follows block `i`, a code block indented by four spaces; false when it cannot.
    bool followIndented(qsizetype i);
    // Follows a fenced code block that ends the last block, a list or a quote, when it is open.
    void followNestedCode(qsizetype last);
    // Takes the followed block's `code` back to its kept lines, with room for `more`.
    void keepCode(QString& code, qsizetype more) const;
    // The line closes the followed code block.
    bool closes(QStringView line) const;
    // The code of the lines [from, to) of the followed code block, each with its line break.
    std::optional<QString> codeLines(QStringView markdown, qsizetype from, qsizetype to) const;
    // The rich text of the code of the lines [from, to) in the followed code block that ends a
    // list or quote, with the block's one trailing line break taken off; none when those lines
    // do not go on that block alone.
    std::optional<QString> nestedLines(QStringView markdown, qsizetype from, qsizetype to) const;

    QString m_text;
    qsizetype m_size = 0;
    QList<MarkdownBlock> m_blocks;
    QList<qsizetype> m_starts;
    // The next text is read from `m_restart` on, the blocks above `m_restartIndex` kept; when
    // `m_restartChecked`, the first block read must be the one it replaces.
    qsizetype m_restartIndex = -1;
    qsizetype m_restart = -1;
    bool m_restartChecked = true;
    // Blocks the last parse kept from the one before.
    qsizetype m_kept = 0;
    qsizetype m_read = 0;
    // The text may define a link reference; only a new end is looked through for one.
    bool m_references = false;
    // A long last paragraph whose text holds no character markdown gives a meaning reads the
    // same cut at any of its line starts, or at a word after spaces in one long line, or at a
    // letter after a letter or digit in a line without spaces: it is read again only from
    // `m_cut`, among its last lines or words, and the first `m_cutSize` characters of its rich
    // text, those of the text above the cut, are kept. It is block `m_paragraph` and starts at
    // `m_paragraphStart`; up to `m_plainTo` it holds no such character (-1: its cut is not moved
    // on).
    qsizetype m_paragraph = -1;
    qsizetype m_paragraphStart = -1;
    qsizetype m_plainTo = -1;
    qsizetype m_cut = -1;
    qsizetype m_cutSize = 0;
    // The cut is inside a word of a line without spaces: at a letter after a letter or digit.
    bool m_cutInWord = false;
    // A fenced code block at the top level: block `m_code` (-1: none followed), opened by the
    // line `m_fence` (its line break included) made of `m_fenceSize` or more `m_fenceChar`s. While
    // no line closes it, it is the last block and its lines are read again from `m_codeCut` on,
    // under its fence line alone: the lines above that never change, and its code holds theirs
    // in its first `m_codeKept` characters. Once a line closes it, the text after that line
    // starts at `m_codeEnd` and is read on its own.
    //
    // A code block indented by four spaces is followed alike: its lines are read again under a
    // line of code of their own (`m_fence`), from the blank lines before its last line with
    // anything on it, and the first line that shows something in its first four columns ends it
    // and starts what is read on its own.
    //
    // A fenced code block that ends the last block, a list or a quote, is followed while open:
    // its lines are read again under the text of the block up to its fence line (`m_fence`), and
    // the block's rich text keeps its first `m_codeKept` characters (those before the code and
    // the code's lines above the cut), the first `m_codeHead` of them those before the code, and
    // ends in `m_codeTail`. A fence line found in it that did not open such a block is
    // `m_nestedMiss`, not tried again.
    enum class CodeShape { fenced, indented, nested };
    CodeShape m_codeShape = CodeShape::fenced;
    qsizetype m_codeHead = 0;
    QString m_codeTail;
    qsizetype m_nestedMiss = -1;
    qsizetype m_code = -1;
    QString m_fence;
    QChar m_fenceChar;
    qsizetype m_fenceSize = 0;
    qsizetype m_codeCut = -1;
    qsizetype m_codeKept = 0;
    qsizetype m_codeEnd = -1;
};
