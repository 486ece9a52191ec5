#pragma once

#include "screens/conversation/LinkClicks.h"
#include "screens/conversation/SelectableText.h"
#include "ui/InertText.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

// A paragraph too long to lay out at once, kept as pieces cut between words and shown by one
// widget. Only the pieces painted or asked for a position are laid out, the last few of them
// kept; the others count as about the height their characters take. Opening a huge paragraph so
// costs what is on screen, whatever room it is given, and each piece scrolled to costs a few
// milliseconds. Each cut starts a new line; the text itself is all there, and a copy across
// pieces joins them as the paragraph was.
class ParagraphPieces : public QWidget, public SelectableText {
    Q_OBJECT
public:
    // A paragraph's rich text of at least this many characters is cut into pieces of about
    // `pieceSize` characters; shorter ones are laid out whole, as before.
    static constexpr int splitFrom = 32768;
    static constexpr int pieceSize = 4096;
    // Laid-out pieces kept at once: those on screen and a few scrolled past.
    static constexpr int keptLayouts = 8;

    struct Piece {
        // A paragraph of its own: the tags open where it was cut are closed at its end and
        // opened again at the start of the next piece.
        QString html;
        // Cut at spaces (which the cut takes out) or, in a run without any, between characters.
        bool afterSpace = false;
        bool operator==(const Piece&) const = default;
    };

    // The rich text of one paragraph long enough to be cut.
    static bool wanted(const QString& html);
    // Cuts a paragraph's rich text at the first space after each `size` characters, or between
    // two characters after twice that many without a space. The same text is always cut alike.
    static QList<Piece> split(const QString& html, int size = pieceSize);

    explicit ParagraphPieces(bool linksActive, QWidget* parent = nullptr);

    // Shows `html`, a paragraph that is `wanted`; pieces whose text stays keep their lines.
    void setHtml(const QString& html, const QString& css, const QFont& font);
    void setTextColor(const QColor& color);

    int pieceCount() const { return int(m_pieces.size()); }
    // The piece has lines at the width it shows.
    bool hasLines(int piece) const;
    // Where a piece is, at the width shown (its height an estimate until it has lines).
    QRect pieceRect(int piece) const;
    // The characters of one piece.
    QString pieceText(int piece) const;

    // What the documents of the pieces get for a resource their text names: nothing is fetched.
    Q_INVOKABLE QVariant loadResource(int type, const QUrl& name);

    QWidget* textWidget() override { return this; }
    // Positions run over the pieces in order, with a space between two cut at spaces.
    int length() const override;
    void setSelection(int start, int end) override;
    int positionAt(const QPoint& pos) const override;
    QString textBetween(int start, int end) const override;
    // Moves by characters, words and lines go on into the piece above or below.
    int moved(int pos, int operation, int count = 1) const override;
    QString anchorAt(const QPoint& pos) const override;
    const QString& joint() const override { return m_joint; }
    void setSelectable(bool selectable) override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

Q_SIGNALS:
    void linkActivated(const QString& href);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Slot {
        Piece piece;
        int chars = 0; // about how many characters it shows
        // Its characters, once asked for.
        mutable std::optional<QString> text;
        // Its height at the width it was last laid out at (-1: never).
        mutable int height = 0;
        mutable int heightWidth = -1;
    };
    struct Lines {
        int piece = -1;
        std::unique_ptr<QTextDocument> doc;
        // The piece's text changed: read again when next asked for, in the same styled document.
        bool stale = false;
    };
    // How tall a piece not laid out yet is taken to be: its characters at an average advance, in
    // lines of one height. Refined from the first piece laid out.
    struct Estimate {
        qreal advance = 8;
        qreal lineHeight = 26;
        bool learnt = false;
    };
    // The estimate before any piece is laid out: a line of sample words in the paragraph's style.
    static Estimate firstEstimate(const QString& css, const QFont& font);

    int textWidth(int width) const { return qMax(1, width); }
    int heightOf(int piece, int width) const;
    // The top of each piece at the widget's width, and the total height after the last.
    const std::vector<int>& tops() const;
    int pieceAtY(int y) const;
    // The piece laid out at the widget's width, measured and kept among the last few.
    QTextDocument& lines(int piece) const;
    void forget(int piece);
    const QString& textOf(int piece) const;
    int jointBefore(int piece) const { return piece > 0 && m_pieces[piece].piece.afterSpace ? 1 : 0; }
    // The position of a piece's first character; the pieces above it are read for it.
    int offsetOf(int piece) const;
    // The piece holding a position (the last one for positions at or past the end).
    int pieceAtPosition(int pos) const;
    // Pieces changed from `within` pixels into `piece` on: the tops are measured again, the
    // parent told and what follows drawn again.
    void heightsChanged(int piece = 0, int within = 0) const;

    bool m_linksActive;
    bool m_selectable = false;
    QList<Slot> m_pieces;
    mutable std::vector<Lines> m_lines; // most recently used first
    mutable Estimate m_estimate;
    mutable std::vector<int> m_tops;
    mutable int m_topsWidth = -1;
    // Positions of the first pieces, as far as they were read.
    mutable std::vector<int> m_offsets;
    // About how many characters all pieces show, the spaces between them included.
    qsizetype m_shown = 0;
    bool m_styled = false;
    QString m_css;
    QFont m_font;
    QColor m_color;
    int m_selStart = 0;
    int m_selEnd = 0;
    LinkClicks m_links;
    QString m_joint = QStringLiteral("\n\n");
};
