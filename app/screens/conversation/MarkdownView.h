#pragma once

#include "screens/conversation/GrowingMarkdown.h"
#include "screens/conversation/MarkdownBlock.h"

#include <QList>
#include <QTimer>
#include <QWidget>
#include <utility>

class AppState;
class ChatMessage;
class QVBoxLayout;
class RichTextBlock;
class SelectableText;
class TextSelection;

// How a markdown text looks: the answer's style, or the quieter one of card bodies whose links
// are shown but do nothing.
struct MarkdownStyle {
    qreal paragraphPx = 16;
    qreal lineHeight = 1.65;
    bool linksActive = true;
    // Card bodies are read, not selected.
    bool selectable = true;
    // Headings grow no larger than this (a card's own title); none when 0.
    qreal headingCapPx = 0;

    // Long reads size their first two heading levels themselves (when above 0): the first bold,
    // the second with a line height of its own.
    qreal h1Px = 0;
    qreal h2Px = 0;
    qreal h2LineHeight = 0;
    // Mail links open too.
    bool mailLinks = false;
    // The texts are selected by a selection around the view (the conversation's, across its
    // answers) rather than by one of the view's own.
    bool sharedSelection = false;

    static MarkdownStyle answer() { return {}; }
    static MarkdownStyle card() { return {14.5, 1.55, false, false, 15}; }
    // A help page: read, not selected.
    static MarkdownStyle page() { return {15.5, 1.65, true, false, 0, 28, 20, 2.0, true}; }
};

// A markdown text as a column of its top-level blocks. A text that continues the last one is
// read again from its last blocks only, and only the blocks that differ from the ones shown are
// laid out again; while a text streams, new texts are taken at most once per frame. Links open
// through the state's link opener, web links only (and mail links in a page's style). Its text
// can be selected across blocks and copied.
class MarkdownView : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameMs = 16;
    static constexpr int blockGap = 12;
    // A long text shows its last blocks at once, as many as fill about this height, and at most
    // `eagerBlocks`; the blocks above them are built over the next event-loop turns, a few
    // milliseconds' worth and at most `sliceBlocks` at a time, while the text keeps its height. A stream that
    // brings more than `eagerBlocks` new blocks in one frame is shown the same way.
    static constexpr int eagerHeight = 1600;
    static constexpr int eagerBlocks = 24;
    static constexpr int buildSliceMs = 6;
    static constexpr int sliceBlocks = 32;
    // A text of more top-level blocks than this, or one that streams in, shows runs of up to
    // `groupSize` plain text blocks in one laid-out text each: a widget per block costs time and
    // memory for every one of thousands of short paragraphs, and a streamed block finished a
    // frame later joins the text above it without a widget of its own. A streamed text's last
    // block joins as well and is read again alone as it grows; a settled long text's last block
    // stands alone, and so does a block of `joinBelow` or more characters of rich text: a long
    // paragraph grows a line at a time while it streams, and is cut into pieces.
    static constexpr int groupFrom = 400;
    static constexpr int groupSize = 32;
    static constexpr int joinBelow = 2000;
    // A streaming paragraph is cut into pieces from this many characters of rich text on, not
    // from the size a settled one is (ParagraphPieces::splitFrom).
    static constexpr int streamedPiecesFrom = 262144;
    // A first text (or a streamed one that jumps) with this many characters or more not read yet
    // is read over the next event-loop turns, before it is shown: reading a long answer at once
    // would hold the window as long as building it would. Each turn reads pieces of about
    // `readStepChars`, cut at line ends, for a slice's time and at most `readPiecesPerTurn` of
    // them. A text that defines link references is read whole, as they reach back over pieces.
    static constexpr int readInStepsFrom = 100000;
    static constexpr int readStepChars = 4096;
    static constexpr int readPiecesPerTurn = 8;

    // When the blocks of a long text are built.
    enum class Build {
        now,      // all of them before this returns
        endFirst, // a first text: its last blocks now, the ones above them soon after
    };

    MarkdownView(AppState& state, const MarkdownStyle& style, QWidget* parent = nullptr);

    // Shows `markdown` now; with Build::endFirst, a long first text shows its end now and fills
    // in the blocks above it right after. `streaming`: more of the text is still to come.
    void setMarkdown(const QString& markdown, Build build = Build::now, bool streaming = false);
    // Shows `markdown` at the next frame; texts given before then are dropped.
    void streamMarkdown(const QString& markdown);
    // The answer text of a message: streamed while its run streams, else shown now.
    void showAnswer(const ChatMessage& message);
    // Shows a text waiting for its frame now.
    void flush();

    const QString& markdown() const { return m_markdown; }
    qsizetype blockCount() const { return m_blocks.size(); }
    // Blocks laid out again since this view was made.
    qint64 relaidBlocks() const { return m_relaid; }
    // Texts taken (each a parse and a comparison of its blocks).
    qint64 frames() const { return m_frames; }
    bool framePending() const { return m_hasPending; }
    // Blocks of the text still waiting to be built above the shown ones.
    qsizetype unbuiltBlocks() const { return m_unbuilt; }
    // A long text is still being read; nothing of it is shown yet.
    bool reading() const { return !m_reading.isNull(); }
    // The turns a long text was read in.
    qint64 readSteps() const { return m_readSteps; }
    // Reads a text still being read and builds every waiting block now.
    void buildAll() { buildAbove(-1); }
    // The height changed above the blocks shown since the last call: a list keeps what is on
    // screen in place instead of moving it.
    bool takeGrewAbove() { return std::exchange(m_grewAbove, false); }
    // The slices the waiting blocks were built in, and the most blocks one slice built.
    qint64 buildSlices() const { return m_slices; }
    qsizetype largestSlice() const { return m_largestSlice; }

    // The mouse and keyboard selection over the text and code blocks; none in a card body or
    // when the selection is shared.
    TextSelection* selection() const { return m_selection; }
    // The selectable texts, top to bottom, for a shared selection.
    const QList<SelectableText*>& selectableTexts() const { return m_selectable; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // The selected text after a change of the selection; empty when cleared.
    void selectionChanged(const QString& text);
    // The selectable texts are others now.
    void textsChanged();

private:
    void apply(const QString& markdown, Build build = Build::now);
    // Starts or goes on reading `markdown` in steps when it is long; false when it is to be read now.
    bool readLater(const QString& markdown, Build build);
    // Reads the next pieces of the text being read, for about a slice's time; shows it once read.
    void readSome();
    // Reads the rest of the text being read now and shows it.
    void finishReading();
    const QList<MarkdownBlock>& parse(const QString& markdown);
    // Drops every block's widget; the next text is shown as a first one.
    void clearBlocks();
    // Shows `blocks` as a first text: the last of them now, the rest above them in slices.
    void showEndFirst(QList<MarkdownBlock> blocks);
    // A paragraph too long to lay out at once is shown in pieces.
    bool inPieces(const MarkdownBlock& block) const;
    // A settled text holds a paragraph shown whole while it streamed that it shows in pieces.
    bool piecesDue() const;
    // The blocks of a text with runs of plain text blocks joined into one. The runs before the
    // first block that changed since the last call are taken as they were.
    QList<MarkdownBlock> grouped(const QList<MarkdownBlock>& blocks);
    // Builds waiting blocks, bottom up, for about `budgetMs` (all of them when negative).
    void buildAbove(int budgetMs);
    // A rough height of blocks not built yet, so the text is about as tall as it will be.
    int estimatedHeight(qsizetype from, qsizetype to) const;
    void updateSelectable();
    // Showing a block in a shown view lays the whole column out at once, and a new text block at
    // a made-up width first. Blocks change with the layout held, which then lays them out once,
    // each text at its real width.
    void holdLayout();
    void releaseLayout();
    // `growsFrom`: where in the block's rich text its last joined block starts, when that may
    // still change (see RichTextBlock::setHtml).
    QWidget* makeBlock(const MarkdownBlock& block, qsizetype growsFrom = 0);
    // Shows `block` in its widget.
    void fillBlock(QWidget* widget, const MarkdownBlock& block, qsizetype growsFrom = 0);
    qsizetype growsFrom(qsizetype block) const { return block + 1 == m_blocks.size() ? m_growsFrom : 0; }
    void openLink(const QString& href);
    QString css() const;

    AppState& m_state;
    MarkdownStyle m_style;
    QVBoxLayout* m_layout;
    QTimer m_frame;
    QString m_markdown;
    GrowingMarkdown m_parser;
    // The long text being read, how far, and how it is then shown.
    QString m_reading;
    qsizetype m_readTo = 0;
    qsizetype m_readStep = readStepChars;
    Build m_readBuild = Build::now;
    bool m_readingAll = false;
    QTimer m_read;
    qint64 m_readSteps = 0;
    QString m_pending;
    bool m_hasPending = false;
    QList<MarkdownBlock> m_blocks;
    QList<QWidget*> m_widgets;
    QList<SelectableText*> m_selectable;
    qsizetype m_selectableWidgets = 0; // the blocks `m_selectable` was gathered from
    // The first `m_unbuilt` blocks have no widget yet; a spacer of their estimated height stands
    // in for them until they are built.
    qsizetype m_unbuilt = 0;
    QWidget* m_spacer = nullptr;
    QTimer m_build;
    QString m_css;
    TextSelection* m_selection = nullptr;
    qint64 m_relaid = 0;
    qint64 m_slices = 0;
    qsizetype m_largestSlice = 0;
    bool m_grewAbove = false;
    qint64 m_frames = 0;
    // The text shown last came as a stream.
    bool m_streaming = false;
    // The first text came as a stream: its plain blocks are joined from then on, so the text
    // keeps its widgets when it settles.
    bool m_joined = false;
    // The blocks last joined into `m_blocks`, and the block each of those starts at; none when
    // the blocks shown were not joined.
    QList<MarkdownBlock> m_joinedFrom;
    QList<qsizetype> m_joinedStarts;
    // Where the last joined block starts in the rich text of the last block; 0 when that block
    // joins nothing.
    qsizetype m_growsFrom = 0;
};
