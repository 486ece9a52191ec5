/*
 * Draws long code as a stack of separately laid-out text pieces and answers position, selection
 * and caret questions about it. setCode has split cut the text into pieces with counted sizes, and
 * tops turns their heights into a running sum that pieceAtY searches. Painting, hit testing and
 * vertical caret moves go through lines, which lays a piece out on demand, measures it once and
 * reports through sizesChanged when the count was off. Because lines can move the pieces below,
 * tops has to be asked again after it. Positions outside are offsets into the whole code; inside a
 * piece's document they count from the piece's start.
 */
#include "screens/conversation/CodeLines.h"

#include "ui/InertText.h"
#include "ui/KeptGlyphs.h"
#include "ui/LineHeight.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// A document's default distance between tab stops.
constexpr qreal tabStop = 80;

// Characters the fixed-pitch font gives two columns: the wide scripts of East Asia.
bool wide(char16_t c) {
    // The argument is a single UTF-16 unit, so a character beyond U+FFFF does not come here whole;
    // estimatedWidth counts its surrogates before asking.
    return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3) ||
           (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
           (c >= 0xffe0 && c <= 0xffe6);
}

// A document laid out as a code block's text is: plain, unwrapped, lines `lineHeight` times the
// font's size apart.
std::unique_ptr<QTextDocument> codeDocument(QStringView text, const QFont& font, qreal lineHeight) {
    auto doc = std::make_unique<ui::InertDocument>();
    doc->setDocumentMargin(0);
    doc->setUndoRedoEnabled(false);
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(QTextOption::NoWrap);
    doc->setDefaultTextOption(option);
    // As wide as any code can be: the mark of a selected line break at the end of the widest line
    // is cut by the widget, as the whole code's own width cuts it, not by the piece's narrower one.
    doc->setTextWidth(QWIDGETSIZE_MAX);
    ui::keepGlyphsFromNowOn(*doc);
    doc->setDefaultFont(font);
    doc->setPlainText(text.toString());
    // Line height belongs to each block's format and not to the font, so it is merged over the
    // whole document once the text has made its blocks.
    QTextCursor cursor(doc.get());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(ui::lineHeightPercent(font, lineHeight), QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
    return doc;
}

} // namespace

// Looks for 999 line breaks, which make 1000 lines, and stops at the first one missing, so short
// code is searched just once to its end.
bool CodeLines::wanted(const QString& code) {
    if (code.size() >= splitFrom) return true;
    qsizetype at = -1;
    for (int lines = 1; lines < splitLines; ++lines) {
        at = code.indexOf(u'\n', at + 1);
        if (at < 0) return false;
    }
    return true;
}

CodeLines::CodeLines(QWidget* parent)
    : QWidget(parent) {
    // Code that grows at its end draws only its new lines.
    setAttribute(Qt::WA_StaticContents);
    // The height given is exactly sizeHint's, which is why each change of a piece's size has to
    // end in updateGeometry.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

CodeLines::~CodeLines() = default;

// Three cases meet here: a new font, line height or first code cuts everything again; the same
// code returns at once; code that starts with the old one keeps its finished pieces. Any other
// code leaves `keep` at 0 and is cut from the start.
void CodeLines::setCode(const QString& code, const QFont& font, qreal lineHeight) {
    qsizetype keep = 0;
    if (font != m_font || lineHeight != m_lineHeight || m_pieces.empty()) {
        m_font = font;
        m_lineHeight = lineHeight;
        const QFontMetricsF metrics(font);
        for (int c = 0; c < 128; ++c)
            m_advance[size_t(c)] = metrics.horizontalAdvance(QChar(c));
        m_column = metrics.horizontalAdvance(u'M');
        // A line's room, measured as the pieces' documents lay it out.
        const qreal one = codeDocument(u"x", font, lineHeight)->size().height();
        // The first line may take a different height from those after it, so both are measured. If
        // one line takes 20 and two take 38, the first row counts 20 and each further row 18.
        const qreal two = codeDocument(u"x\nx", font, lineHeight)->size().height();
        m_rowHeight = two - one;
        m_firstRow = one;
        // The kept documents were built with the old font or line height.
        m_lines.clear();
    } else if (code == m_code) {
        return;
    } else if (code.startsWith(m_code)) {
        // The pieces before the last one are finished; the last one is cut again.
        keep = qsizetype(m_pieces.size()) - 1;
    }
    m_code = code;
    // The rows of the pieces about to be cut again are taken off first, since split adds them anew
    // and compares the sum with maxRows.
    for (size_t i = size_t(keep); i < m_pieces.size(); ++i)
        m_rows -= m_pieces[i].rows;
    if (keep == 0) m_rows = 0;
    // Layouts are found by piece number, so one left from a dropped piece would be drawn for the
    // new piece of that number.
    std::erase_if(m_lines, [keep](const Lines& lines) { return lines.piece >= keep; });
    // Read before the resize, which drops the piece that holds this start.
    const qsizetype from = keep > 0 ? m_pieces[size_t(keep)].start : 0;
    m_pieces.resize(size_t(keep));
    split(from);
    // The new code can be shorter than the old one, and a selection past its end would reach
    // outside the pieces.
    const int last = length();
    m_selStart = qMin(m_selStart, last);
    m_selEnd = qMin(m_selEnd, last);
    m_widest = -1;
    sizesChanged(int(keep));
}

// Each round takes one row. The loop runs at least once, so empty code still gets a piece with one
// empty row, and code ending in a line break ends in an empty row too.
void CodeLines::split(qsizetype from) {
    const qsizetype size = m_code.size();
    const QChar* chars = m_code.constData();
    m_hiddenLines = 0;
    Piece piece;
    bool open = false;
    qsizetype pos = from;
    for (;;) {
        const qsizetype found = m_code.indexOf(u'\n', pos);
        const qsizetype lineEnd = found < 0 ? size : found;
        qsizetype rowEnd = lineEnd;
        if (rowEnd - pos > rowChars) {
            // A line of 70000 characters becomes rows of 32768, 32768 and 4464. The cut closes the
            // piece, so the rest of the line starts the next one.
            rowEnd = pos + rowChars;
            // Never between the halves of a pair.
            if (chars[rowEnd].isLowSurrogate()) --rowEnd;
        }
        if (!open) {
            piece = Piece{pos, pos};
            open = true;
        }
        piece.end = rowEnd;
        ++piece.rows;
        ++m_rows;
        piece.estimatedWidth = qMax(piece.estimatedWidth, estimatedWidth(pos, rowEnd));
        const bool cut = rowEnd < lineEnd;
        const bool last = !cut && lineEnd == size;
        const bool full = m_rows >= maxRows;
        // A piece closes at whichever limit comes first: 300 short lines give pieces of 128, 128
        // and 44 rows. Long lines reach pieceChars earlier, and the line that passes it still
        // belongs to the piece.
        if (cut || last || full || piece.rows >= pieceRows || piece.end - piece.start >= pieceChars) {
            piece.cut = cut;
            m_pieces.push_back(piece);
            open = false;
        }
        // Tested before `full`, so code with exactly maxRows rows leaves nothing hidden.
        if (last) return;
        // After a cut the next row starts at the very next character; after a whole line it skips
        // the line break, which belongs to no piece.
        pos = cut ? rowEnd : lineEnd + 1;
        if (full) {
            // The lines past the rows shown: the one the last row leaves unfinished counts.
            m_hiddenLines = QStringView(m_code).mid(pos).count(u'\n') + 1;
            return;
        }
    }
}

// Adds up advances without laying anything out. The result stands in for the width only until
// lines measures the piece.
qreal CodeLines::estimatedWidth(qsizetype from, qsizetype to) const {
    const char16_t* chars = reinterpret_cast<const char16_t*>(m_code.utf16());
    qreal x = 0;
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = chars[i];
        if (c < 128) {
            // A tab goes to the next stop, even from exactly on one: x = 100 gives 160, and x = 80
            // gives 160 too.
            x = c == u'\t' ? (std::floor(x / tabStop) + 1) * tabStop : x + m_advance[c];
        } else if (QChar::isHighSurrogate(c)) {
            // Mostly pictures, two columns wide; the low half counts nothing.
            x += 2 * m_column;
        } else if (QChar::isLowSurrogate(c) || (c >= 0x300 && c < 0x370) || c == 0x200b || c == 0x200d) {
            // Low surrogates were counted with their high half; combining marks and zero-width
            // characters take no column.
            continue;
        } else {
            x += wide(c) ? 2 * m_column : m_column;
        }
    }
    return x;
}

void CodeLines::setColors(const QColor& text, const QColor& muted) {
    if (text == m_color && muted == m_muted) return;
    m_color = text;
    m_muted = muted;
    update();
}

void CodeLines::setSelectable(bool selectable) {
    if (selectable)
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
}

bool CodeLines::hasLines(int piece) const {
    return std::any_of(m_lines.begin(), m_lines.end(), [piece](const Lines& l) { return l.piece == piece; });
}

// Rounded outwards to whole pixels, so a piece from 20.4 to 58.2 gets y 20 and height 39.
QRect CodeLines::pieceRect(int piece) const {
    const std::vector<qreal>& top = tops();
    const int y = int(std::floor(top[size_t(piece)]));
    return {0, y, width(), int(std::ceil(top[size_t(piece) + 1])) - y};
}

QString CodeLines::pieceText(int piece) const {
    const Piece& p = m_pieces.at(size_t(piece));
    return m_code.mid(p.start, p.end - p.start);
}

// The last piece has none even when hidden lines follow it, so positions end with the last row
// shown.
bool CodeLines::lineBreakAfter(int piece) const {
    return !m_pieces[size_t(piece)].cut && piece + 1 < pieceCount();
}

qreal CodeLines::heightOf(int piece) const {
    const Piece& p = m_pieces[size_t(piece)];
    // With a first row of 20 and further rows of 18, an unmeasured piece of 128 rows counts 20 +
    // 127 * 18 = 2306.
    return p.height >= 0 ? p.height : m_firstRow + (p.rows - 1) * m_rowHeight;
}

qreal CodeLines::widthOf(int piece) const {
    const Piece& p = m_pieces[size_t(piece)];
    return p.width >= 0 ? p.width : p.estimatedWidth;
}

const std::vector<qreal>& CodeLines::tops() const {
    if (m_topsValid) return m_tops;
    // One entry more than there are pieces, so the bottom of piece i is entry i + 1 and back() is
    // the whole height, 0 without pieces.
    m_tops.resize(m_pieces.size() + 1);
    qreal top = 0;
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        m_tops[i] = top;
        top += heightOf(int(i));
    }
    m_tops.back() = top;
    m_topsValid = true;
    return m_tops;
}

int CodeLines::pieceAtY(qreal y) const {
    const std::vector<qreal>& top = tops();
    // The last entry is a bottom and not a top, so it is left out. With tops 0 and 20, y = 20
    // finds piece 1; a y above the first or below the last piece is held to that piece.
    const auto after = std::upper_bound(top.begin(), top.end() - 1, y);
    return std::clamp(int(after - top.begin()) - 1, 0, qMax(0, pieceCount() - 1));
}

int CodeLines::pieceAtPosition(int pos) const {
    // With pieces [0, 10) and [11, 20), position 10 finds the first and 11 the second. After a
    // cut, the end of one piece is the start of the next, and that position finds the next.
    const auto after = std::upper_bound(m_pieces.begin(), m_pieces.end(), qsizetype(pos),
                                        [](qsizetype at, const Piece& p) { return at < p.start; });
    return qMax(0, int(after - m_pieces.begin()) - 1);
}

// Const because measuring happens inside const questions such as positionAt; the sizes it touches
// are mutable caches.
void CodeLines::sizesChanged(int piece) const {
    m_topsValid = false;
    auto* self = const_cast<CodeLines*>(this);
    self->updateGeometry();
    Q_EMIT self->sizeChanged();
    // The pieces above `piece` keep their text and place.
    const int from = m_pieces.empty() ? 0 : int(std::floor(tops()[size_t(qBound(0, piece, pieceCount()))]));
    self->update(QRect(0, from, width(), qMax(0, height() - from)));
}

QString CodeLines::hiddenText() const {
    return m_hiddenLines == 1 ? QStringLiteral("\u2026 1 more line")
                              : QStringLiteral("\u2026 %1 more lines").arg(m_hiddenLines);
}

QSize CodeLines::sizeHint() const {
    // The widest piece is kept until a size changes, since finding it again passes over all the
    // pieces.
    if (m_widest < 0) {
        m_widest = 0;
        for (int i = 0; i < pieceCount(); ++i)
            m_widest = qMax(m_widest, widthOf(i));
        if (m_hiddenLines > 0)
            m_widest = qMax(m_widest, QFontMetricsF(m_font).horizontalAdvance(hiddenText()));
    }
    const qreal height = tops().back() + (m_hiddenLines > 0 ? m_firstRow : 0);
    return {int(std::ceil(m_widest)), int(std::ceil(height))};
}

// The document returned belongs to m_lines and lives only while its piece stays among the kept
// ones, so callers use it at once.
QTextDocument& CodeLines::lines(int piece) const {
    auto kept =
        std::find_if(m_lines.begin(), m_lines.end(), [piece](const Lines& l) { return l.piece == piece; });
    if (kept != m_lines.end()) {
        std::rotate(m_lines.begin(), kept, kept + 1);
    } else {
        // The list runs from most to least recently used, so the back is the one to drop. Its
        // measured height and width stay in the Piece.
        if (m_lines.size() >= size_t(keptLayouts)) m_lines.pop_back();
        const Piece& p = m_pieces[size_t(piece)];
        // A line break after the piece goes into its text too, the empty line after it never
        // drawn: a selection over the break is drawn at the end of the line, as in the whole code.
        const qsizetype end = lineBreakAfter(piece) ? p.end + 1 : p.end;
        m_lines.insert(m_lines.begin(),
                       Lines{piece, codeDocument(QStringView(m_code).mid(p.start, end - p.start), m_font,
                                                 m_lineHeight)});
        ++m_layouts;
    }
    QTextDocument& doc = *m_lines.front().doc;
    const Piece& p = m_pieces[size_t(piece)];
    if (p.height >= 0) return doc;
    // Measured, a piece moves the ones below it when it is not as tall as counted, and widens the
    // code when it is wider.
    const qreal counted = heightOf(piece);
    const qreal countedWidth = widthOf(piece);
    // With the extra line break in the text, the top of the empty last block is where the piece's
    // own lines end.
    p.height = lineBreakAfter(piece) ? doc.documentLayout()->blockBoundingRect(doc.lastBlock()).top()
                                     : doc.size().height();
    p.width = doc.idealWidth();
    if (p.width != countedWidth) m_widest = -1;
    // The piece's own top has not moved, so the change starts with the one below it.
    if (p.height != counted || p.width != countedWidth) sizesChanged(piece + 1);
    return doc;
}

int CodeLines::length() const {
    return m_pieces.empty() ? 0 : int(m_pieces.back().end);
}

void CodeLines::setSelection(int start, int end) {
    const int last = length();
    start = qBound(0, start, last);
    end = qBound(0, end, last);
    if (start > end) std::swap(start, end);
    if (start == m_selStart && end == m_selEnd) return;
    m_selStart = start;
    m_selEnd = end;
    update();
}

int CodeLines::positionAt(const QPoint& pos) const {
    if (m_pieces.empty()) return 0;
    // Below the last row, the line about hidden lines included, the position is the end of the
    // code shown.
    if (pos.y() >= tops().back()) return length();
    const int piece = pieceAtY(pos.y());
    QTextDocument& doc = lines(piece);
    const Piece& p = m_pieces[size_t(piece)];
    const int hit =
        doc.documentLayout()->hitTest(QPointF(pos.x(), pos.y() - tops()[size_t(piece)]), Qt::FuzzyHit);
    // A miss counts as the end of the piece, and a hit in the undrawn empty line is held to that
    // end.
    return int(p.start) + (hit < 0 ? int(p.end - p.start) : qMin(hit, int(p.end - p.start)));
}

QString CodeLines::textBetween(int start, int end) const {
    const int last = length();
    start = qBound(0, start, last);
    end = qBound(0, end, last);
    if (start > end) std::swap(start, end);
    return m_code.mid(start, end - start);
}

qreal CodeLines::xOf(int piece, int pos) const {
    const QTextBlock block = lines(piece).findBlock(pos);
    const QTextLayout* layout = block.layout();
    // Where the layout has no line for the position, as in an unfinished layout, x is 0.
    const QTextLine line = layout->lineForTextPosition(pos - block.position());
    return line.isValid() ? line.cursorToX(pos - block.position()) : 0;
}

int CodeLines::positionNearX(int piece, bool lastLine, qreal x) const {
    const QTextDocument& doc = lines(piece);
    // When the piece's text carries its line break, the last block is the undrawn empty one, and
    // the last real line is the block before it.
    const QTextBlock block = !lastLine               ? doc.firstBlock()
                             : lineBreakAfter(piece) ? doc.lastBlock().previous()
                                                     : doc.lastBlock();
    const QTextLayout* layout = block.layout();
    const int start = int(m_pieces[size_t(piece)].start) + block.position();
    if (layout->lineCount() == 0) return start;
    const QTextLine line = layout->lineAt(lastLine ? layout->lineCount() - 1 : 0);
    return start + line.xToCursor(x);
}

int CodeLines::movedIn(int piece, int pos, int operation, int count) const {
    const Piece& p = m_pieces[size_t(piece)];
    QTextCursor cursor(&lines(piece));
    cursor.setPosition(qBound(0, pos, int(p.end - p.start)));
    const int before = cursor.position();
    // The move is first tried inside the piece's document; only one that stays put or lands past
    // the piece's end goes on to a neighbour. In a piece of 10 characters, Right from 10 lands on
    // 11, so the next piece's start is returned.
    cursor.movePosition(QTextCursor::MoveOperation(operation), QTextCursor::MoveAnchor, count);
    // The line after a piece's own line break is the next piece's.
    if (cursor.position() != before && cursor.position() <= p.end - p.start)
        return int(p.start) + cursor.position();
    const bool first = piece == 0;
    const bool lastPiece = piece + 1 == pieceCount();
    switch (operation) {
    case QTextCursor::PreviousCharacter:
    case QTextCursor::Left:
    case QTextCursor::WordLeft:
    case QTextCursor::PreviousWord:
        if (first) break;
        // Inside a line the move goes on in the row before; at a line break it goes over it.
        if (const Piece& above = m_pieces[size_t(piece) - 1]; above.cut)
            return movedIn(piece - 1, int(above.end - above.start), operation, count);
        return int(m_pieces[size_t(piece) - 1].end);
    case QTextCursor::NextCharacter:
    case QTextCursor::Right:
    case QTextCursor::WordRight:
    case QTextCursor::NextWord:
        if (lastPiece) break;
        return int(m_pieces[size_t(piece) + 1].start);
    case QTextCursor::Up:
        if (first) break;
        // The x of the old place is carried over, so the caret keeps its column across the edge
        // between pieces.
        return positionNearX(piece - 1, true, xOf(piece, before));
    case QTextCursor::Down:
        if (lastPiece) break;
        return positionNearX(piece + 1, false, xOf(piece, before));
    default:
        break;
    }
    // At the outer ends of the code, and for moves that found nothing to do, the position stays.
    return int(p.start) + before;
}

int CodeLines::moved(int pos, int operation, int count) const {
    if (m_pieces.empty()) return 0;
    const int piece = pieceAtPosition(pos);
    return movedIn(piece, pos - int(m_pieces[size_t(piece)].start), operation, count);
}

void CodeLines::paintEvent(QPaintEvent* event) {
    if (m_pieces.empty()) return;
    QPainter painter(this);
    const QRect exposed = event->rect();
    QAbstractTextDocumentLayout::PaintContext shared;
    shared.palette = palette();
    if (m_color.isValid()) shared.palette.setColor(QPalette::Text, m_color);
    // Only the pieces in the exposed part are laid out and drawn: those scrolled away cost nothing.
    int piece = pieceAtY(exposed.top());
    // The tops are read afresh each round, because laying out a piece may have moved the ones
    // after it.
    for (; piece < pieceCount() && tops()[size_t(piece)] <= exposed.bottom(); ++piece) {
        QTextDocument& doc = lines(piece);
        const Piece& p = m_pieces[size_t(piece)];
        const qreal top = tops()[size_t(piece)];
        QAbstractTextDocumentLayout::PaintContext context = shared;
        const int size = int(p.end - p.start) + (lineBreakAfter(piece) ? 1 : 0);
        // The selection is cut down to this piece, in the piece's own positions; from == to means
        // it does not touch the piece. A selection of 5 to 30 over a piece starting at 11 with
        // size 10 becomes 0 to 10.
        const int from = qBound(0, m_selStart - int(p.start), size);
        const int to = qBound(0, m_selEnd - int(p.start), size);
        if (from < to) {
            QAbstractTextDocumentLayout::Selection selection;
            selection.cursor = QTextCursor(&doc);
            selection.cursor.setPosition(from);
            selection.cursor.setPosition(to, QTextCursor::KeepAnchor);
            selection.format.setBackground(palette().color(QPalette::Highlight));
            selection.format.setForeground(palette().color(QPalette::HighlightedText));
            context.selections << selection;
        }
        // The clip is in the document's coordinates and ends at the piece's height, which keeps
        // the extra empty line from being painted.
        context.clip =
            QRectF(exposed).translated(0, -top).intersected(QRectF(0, 0, width(), heightOf(piece)));
        painter.save();
        painter.translate(0, top);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    if (m_hiddenLines > 0) {
        const QRectF note(0, tops().back(), width(), m_firstRow);
        if (note.intersects(exposed)) {
            painter.setFont(m_font);
            painter.setPen(m_muted.isValid() ? m_muted : palette().color(QPalette::PlaceholderText));
            painter.drawText(note, Qt::AlignLeft | Qt::AlignTop, hiddenText());
        }
    }
}
