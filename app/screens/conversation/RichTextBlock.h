#pragma once

#include "screens/conversation/LinkClicks.h"
#include "screens/conversation/SelectableText.h"
#include "ui/InertText.h"
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGlyphRun>

#include <QTextDocument>
#include <QTextFormat>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One laid-out rich or plain text, drawn without an editor: the block of a markdown answer, the
// code of a code block or a reasoning text. It draws a selected range that a TextSelection sets;
// links report their target when clicked, if links are active.
class RichTextBlock : public QWidget, public SelectableText {
    Q_OBJECT
public:
    explicit RichTextBlock(QWidget* parent = nullptr);

    // Rich text with the given style sheet and base font. `growsFrom`: where the text's last block
    // starts when that block may still change (0 for none); a next text that keeps what stands
    // before it has only its blocks from there on read and laid out again.
    void setHtml(const QString& html, const QString& css, const QFont& font, qsizetype growsFrom = 0);
    // Plain text in `font` with lines `lineHeight` times the font's size apart.
    void setPlainText(const QString& text, const QFont& font, qreal lineHeight);
    // Unwrapped text takes its natural width.
    void setWrapping(bool wrap);
    void setTextColor(const QColor& color);
    // A `width`-wide rule at the left edge in `color`, the text `indent` in from the edge.
    void setRule(int width, int indent, const QColor& color);
    void setLinksActive(bool active) { m_linksActive = active; }
    // Paragraphs set this far or further below the one above them start a block of their own in
    // the text they were joined from: copied, they are set off by a blank line, as separate
    // blocks are. None when 0.
    void setBlockGap(int gap) { m_blockGap = gap; }
    // Where in its rich text the last streamed text was read from: 0 for all of it.
    qsizetype readFrom() const { return m_cut; }
    void setSelectable(bool selectable) override;

    // A paragraph break stands between this text and the one above it when both are copied.
    const QString& joint() const override { return m_joint; }

    // The text a paragraph of simple rich text shows, read from its markup alone: "<p>" and
    // "</p>" around text with the inline tags of an answer (b, i, u, s, code and a), the four
    // escapes an answer's text gets, spaces and line breaks. None for anything else, which only
    // a document reads right.
    static std::optional<QString> simpleText(QStringView html);
    // About how many characters a rich text shows: those outside its tags, a character reference
    // counted as one.
    static int shownLength(QStringView html);
    // Reads rich text into `doc`, headings at the size their style sheet gives them.
    static void readHtml(QTextDocument& doc, const QString& html);

    QString toPlainText() const;
    QWidget* textWidget() override { return this; }
    // Character positions run from 0 to length(); a selection is drawn between two of them.
    int length() const override;
    void setSelection(int start, int end) override;
    std::pair<int, int> selection() const { return {m_selStart, m_selEnd}; }
    int positionAt(const QPoint& pos) const override;
    QString textBetween(int start, int end) const override;
    // Within this text.
    int moved(int pos, int operation, int count = 1) const override;
    QString anchorAt(const QPoint& pos) const override;
    const QTextDocument& document() const { return *m_doc; }

    // The mark of a bulleted list item: where it stands in this block, and how deep its list is
    // nested (1 for a list of its own).
    struct Bullet {
        QRectF box;
        int depth = 1;
    };
    // The marks of every bulleted item, drawn by the block itself a set gap from their text.
    QList<Bullet> bullets() const;

    // What the documents of this text get for a resource their text names: nothing is fetched.
    Q_INVOKABLE QVariant loadResource(int type, const QUrl& name);

    bool hasHeightForWidth() const override { return m_wrap; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void linkActivated(const QString& href);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // What a text showed, a paragraph at a time, to tell where a new text first differs from it.
    struct Shape {
        QString text;
        QTextBlockFormat format;
        QTextCharFormat charFormat;
        QList<std::pair<int, QTextCharFormat>> runs; // where each format starts in the paragraph
    };
    // The shape of the text on screen; none when it is not shown, so it is drawn again whole.
    QList<Shape> shownShape() const;
    // The document position where the text first differs from `before`; -1 when it does not.
    int firstChange(const QList<Shape>& before) const;

    void layoutFor(int width) const;
    // Lays a new text out and asks to draw it again: all of it, or, given what was shown before,
    // from the line above its first change on.
    void contentChanged(const QList<Shape>& before = {});
    // Lays a new text out, as far as the block's place allows, and asks for a new size.
    void relayout();
    // Asks to draw again from `top` down.
    void drawBelow(qreal top);
    void clampSelection();
    // The block has been given its place, so its width is the one it shows.
    bool laidOut() const { return width() > 0 && testAttribute(Qt::WA_Resized); }
    // Takes a text that continues the shown paragraph, laying out only its unfinished lines;
    // false when the text differs before them.
    bool extendParagraph(const QString& html, const QString& css, const QFont& font);
    // Takes a text that adds blocks after the shown ones, or replaces the ones that were to
    // change, reading and laying out only those; false when it changes any other.
    bool appendBlocks(const QString& html, const QString& css, const QFont& font, qsizetype growsFrom);
    // Rich text that ends where a top-level block closes.
    static bool closesBlock(QStringView html);
    // Takes the finished lines of a long paragraph out of the document, keeping how they were
    // drawn: they are not laid out again as the paragraph grows.
    void freezeLines();
    // Moves the point a growing paragraph's rich text is read from on to its finished lines.
    void moveCut(const QString& css, const QFont& font);
    // Back to the whole paragraph in the document (the width changed or a new text came).
    void unfreeze() const;
    // Forgets the finished lines, for a document given a new text.
    void dropFrozen() const;
    void paintFrozen(QPainter& painter, const QRectF& exposed, const QBrush& text) const;
    void paintBullets(QPainter& painter, const QRectF& exposed, const QBrush& ink) const;

    // Replaces the document by one holding a new style, keeping its width and options.
    void useDocument(std::unique_ptr<QTextDocument> doc);

    // A finished line of a growing paragraph: its glyphs as shaped, with the brushes of their
    // formats (none for the text colour), and the backgrounds and links of its spans, all placed
    // from `origin` in the block.
    struct FrozenLine {
        QPointF origin;
        qreal top = 0;
        qreal bottom = 0;
        QList<std::pair<QGlyphRun, QBrush>> runs;
        QList<std::pair<QRectF, QBrush>> backgrounds;
        QList<std::pair<QRectF, QString>> links;
    };

    mutable std::unique_ptr<QTextDocument> m_doc;
    // A growing paragraph is shown as finished lines, kept as they were drawn, followed by the
    // document holding its unfinished ones. `m_frozen` characters of it are finished
    // (`m_frozenText`), `m_frozenHeight` tall. Its rich text is read from `m_cut` on, a point
    // among the finished lines where the paragraph's `m_cutPos`-th character starts; `m_source`
    // holds that part unsplit.
    QString m_html;
    // The blocks that may change start at `m_lastFrom` in the rich text (0: none known) and at
    // `m_lastPos` in the document.
    qsizetype m_lastFrom = 0;
    int m_lastPos = 0;
    mutable std::unique_ptr<QTextDocument> m_source;
    mutable std::vector<FrozenLine> m_lines;
    mutable QString m_frozenText;
    mutable qreal m_frozenHeight = 0;
    mutable int m_frozen = 0;
    mutable qsizetype m_cut = 0;
    mutable int m_cutPos = 0;
    QColor m_textColor;
    QColor m_ruleColor;
    int m_ruleWidth = 0;
    int m_indent = 0;
    int m_blockGap = 0;
    bool m_wrap = true;
    bool m_linksActive = true;
    bool m_selectable = false;
    LinkClicks m_links;
    int m_selStart = 0;
    int m_selEnd = 0;
    QString m_joint = QStringLiteral("\n\n");
};
