#pragma once

#include "screens/conversation/SelectableText.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class QTextDocument;

// Code too long to lay out at once, shown unwrapped as a laid-out text would show it, in pieces
// of whole lines. Only the pieces painted or asked for a position are laid out, the last few of
// them kept; the others count as their lines at the code's line height, and as wide as their
// characters take. Opening a long block so costs what is on screen, and each piece scrolled to a
// millisecond or two. Positions are the code's own characters, so a selection copies the code as
// it was.
class CodeLines : public QWidget, public SelectableText {
    Q_OBJECT
public:
    // Code of at least this many characters, or of this many lines, is shown in pieces; shorter
    // code is laid out whole, as before.
    static constexpr int splitFrom = 32768;
    static constexpr int splitLines = 1000;
    // A piece holds up to this many lines, and stops at the line that brings it to `pieceChars`.
    static constexpr int pieceRows = 128;
    static constexpr int pieceChars = 8192;
    // A line longer than this goes on in the next row: a longer one would cost its whole layout
    // to show any part of it, and soon be wider than a widget can be.
    static constexpr int rowChars = splitFrom;
    // At most this many rows are shown, well within the tallest a widget can be; a line under
    // them tells how many lines are left out. The copy button still copies them all.
    static constexpr int maxRows = 500000;
    // Laid-out pieces kept at once: those on screen and a few scrolled past.
    static constexpr int keptLayouts = 8;

    // Whether `code` is long enough to be shown in pieces.
    static bool wanted(const QString& code);

    explicit CodeLines(QWidget* parent = nullptr);
    ~CodeLines() override;

    // Shows `code` in `font`, lines `lineHeight` times the font's size apart. Code that goes on
    // what was shown keeps the pieces before its last one, with their layouts.
    void setCode(const QString& code, const QFont& font, qreal lineHeight);
    // The code's colour, and that of the line telling what is left out.
    void setColors(const QColor& text, const QColor& muted);

    int pieceCount() const { return int(m_pieces.size()); }
    // The piece has its lines laid out now.
    bool hasLines(int piece) const;
    // Where a piece is (its height an estimate until it was laid out).
    QRect pieceRect(int piece) const;
    // The code's characters that one piece shows.
    QString pieceText(int piece) const;
    // Pieces laid out since the code was made.
    qint64 layouts() const { return m_layouts; }
    // Lines of the code not shown, past the rows shown; 0 when all are.
    qsizetype hiddenLines() const { return m_hiddenLines; }

    QWidget* textWidget() override { return this; }
    // Positions are those of the code's characters, up to the end of the last row shown.
    int length() const override;
    void setSelection(int start, int end) override;
    std::pair<int, int> selection() const { return {m_selStart, m_selEnd}; }
    int positionAt(const QPoint& pos) const override;
    QString textBetween(int start, int end) const override;
    // Moves by characters, words and lines go on into the piece above or below.
    int moved(int pos, int operation, int count = 1) const override;
    QString anchorAt(const QPoint&) const override { return {}; }
    const QString& joint() const override { return m_joint; }
    void setSelectable(bool selectable) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // A piece laid out took another height or width than it was counted at.
    void sizeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Piece {
        // The code's characters [start, end): whole lines, or one row of a long line. A line
        // break stands between two pieces unless the first ends inside a line.
        qsizetype start = 0;
        qsizetype end = 0;
        int rows = 0;
        bool cut = false; // ends inside a line
        qreal estimatedWidth = 0;
        // Measured once laid out (-1: not yet).
        mutable qreal height = -1;
        mutable qreal width = -1;
    };
    struct Lines {
        int piece = -1;
        std::unique_ptr<QTextDocument> doc;
    };

    // Cuts the code from `from` (a piece's start) on into pieces, appended to the list.
    void split(qsizetype from);
    // The width the characters [from, to) of the code take, counted from their advances.
    qreal estimatedWidth(qsizetype from, qsizetype to) const;
    qreal heightOf(int piece) const;
    // A line break follows the piece: it is not the last one and does not end inside a line.
    bool lineBreakAfter(int piece) const;
    qreal widthOf(int piece) const;
    // The top of each piece, and the height of all of them after the last.
    const std::vector<qreal>& tops() const;
    int pieceAtY(qreal y) const;
    // The piece holding a position: at a line break, the piece that ends there.
    int pieceAtPosition(int pos) const;
    // The piece laid out, measured and kept among the last few.
    QTextDocument& lines(int piece) const;
    // A move within one piece from its position `pos`, going on into the pieces around it at its
    // edges.
    int movedIn(int piece, int pos, int operation, int count) const;
    // The position in `piece` on its first or last line nearest to `x`.
    int positionNearX(int piece, bool lastLine, qreal x) const;
    qreal xOf(int piece, int pos) const;
    // Sizes changed from `piece` on: the tops are counted again, the parent told and what
    // follows drawn again.
    void sizesChanged(int piece) const;
    QString hiddenText() const;

    QString m_code;
    QFont m_font;
    qreal m_lineHeight = 1;
    // The height of a piece's first line, and of each line after it.
    qreal m_firstRow = 20;
    qreal m_rowHeight = 20;
    // Advances of the printable ASCII characters and of a column of the font.
    std::array<qreal, 128> m_advance{};
    qreal m_column = 8;
    std::vector<Piece> m_pieces;
    qsizetype m_rows = 0;
    qsizetype m_hiddenLines = 0;
    mutable std::vector<Lines> m_lines; // most recently used first
    mutable std::vector<qreal> m_tops;
    mutable bool m_topsValid = false;
    mutable qreal m_widest = -1; // -1: to be counted again
    mutable qint64 m_layouts = 0;
    QColor m_color;
    QColor m_muted;
    int m_selStart = 0;
    int m_selEnd = 0;
    QString m_joint = QStringLiteral("\n\n");
};
