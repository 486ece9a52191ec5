#include "screens/conversation/ParagraphPieces.h"

#include "screens/conversation/RichTextBlock.h"
#include "ui/InertText.h"
#include "ui/KeptGlyphs.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// The element name of an opening tag: "a" of <a href="…">.
QStringView tagName(QStringView tag) {
    qsizetype end = 1;
    while (end < tag.size() && tag[end] != u' ' && tag[end] != u'>' && tag[end] != u'/')
        ++end;
    return tag.mid(1, end - 1);
}

bool isSpace(QChar c) {
    return c == u' ' || c == u'\n';
}

} // namespace

bool ParagraphPieces::wanted(const QString& html) {
    if (html.size() < splitFrom || !html.startsWith(QLatin1String("<p>")) ||
        !html.endsWith(QLatin1String("</p>")))
        return false;
    // No second paragraph: a search for one character runs through megabytes far faster than
    // one for two.
    for (qsizetype at = html.indexOf(u'<', 3); at >= 0; at = html.indexOf(u'<', at + 1))
        if (at + 1 < html.size() && html[at + 1] == u'p') return false;
    return true;
}

QList<ParagraphPieces::Piece> ParagraphPieces::split(const QString& html, int size) {
    const QStringView inner = QStringView(html).mid(3, html.size() - 7);
    QList<Piece> out;
    QList<QStringView> open; // the opening tags in force where the scan is
    QString reopen;          // those in force where the current piece starts
    bool afterSpace = false;
    qsizetype start = 0;
    const auto cut = [&](qsizetype end, qsizetype next, bool spaced) {
        qsizetype closing = 4;
        for (const QStringView tag : std::as_const(open))
            closing += tagName(tag).size() + 3;
        // Sized once: grown by its appends, each piece would hold up to twice its text.
        QString piece;
        piece.reserve(3 + reopen.size() + (end - start) + closing);
        piece += QLatin1String("<p>");
        piece += reopen;
        piece.append(inner.mid(start, end - start));
        for (auto tag = open.crbegin(); tag != open.crend(); ++tag) {
            piece += QLatin1String("</");
            piece.append(tagName(*tag));
            piece += QLatin1Char('>');
        }
        piece += QLatin1String("</p>");
        out.append({piece, afterSpace});
        reopen.clear();
        for (const QStringView tag : std::as_const(open))
            reopen += tag;
        afterSpace = spaced;
        start = next;
    };
    // The next tag and character reference at or after where the scan is.
    const auto next = [&](QChar c, qsizetype from) {
        const qsizetype at = inner.indexOf(c, from);
        return at < 0 ? inner.size() : at;
    };
    qsizetype nextTag = -1;
    qsizetype nextReference = -1;
    qsizetype pos = 0;
    while (pos < inner.size()) {
        if (pos - start < size) {
            // Short of a piece's size only tags and character references matter: the scan
            // jumps to the next one, or to where the piece is long enough.
            if (nextTag < pos) nextTag = next(u'<', pos);
            if (nextReference < pos) nextReference = next(u'&', pos);
            pos = std::min({nextTag, nextReference, qMin(inner.size(), start + size)});
            if (pos == inner.size()) break;
        }
        const QChar c = inner[pos];
        if (c == u'<') {
            // Text has its angle brackets escaped, so one always opens a tag.
            const qsizetype close = inner.indexOf(u'>', pos);
            if (close < 0) break;
            const QStringView tag = inner.mid(pos, close + 1 - pos);
            if (tag.startsWith(u"</")) {
                if (!open.isEmpty()) open.removeLast();
            } else if (!tag.endsWith(u"/>")) {
                open.append(tag);
            }
            pos = close + 1;
            continue;
        }
        if (pos - start >= size) {
            if (isSpace(c)) {
                // The whole run of spaces goes, as the paragraph would show it as one.
                qsizetype end = pos;
                while (end > start && isSpace(inner[end - 1]))
                    --end;
                qsizetype next = pos;
                while (next < inner.size() && isSpace(inner[next]))
                    ++next;
                cut(end, next, true);
                pos = next;
                continue;
            }
            // A run without spaces is cut between two characters, never inside a surrogate
            // pair, before a combining mark or after a joiner.
            if (pos - start >= 2 * size && !c.isLowSurrogate() && !c.isMark() &&
                inner[pos - 1] != QChar(0x200D)) {
                cut(pos, pos, false);
                continue;
            }
        }
        // A character reference goes whole into one piece.
        if (c == u'&') {
            const qsizetype semi = inner.mid(pos, 40).indexOf(u';');
            if (semi > 0) {
                pos += semi + 1;
                continue;
            }
        }
        ++pos;
    }
    QString last;
    last.reserve(3 + reopen.size() + (inner.size() - start) + 4);
    last += QLatin1String("<p>");
    last += reopen;
    last.append(inner.mid(start));
    last += QLatin1String("</p>");
    out.append({last, afterSpace});
    return out;
}

ParagraphPieces::ParagraphPieces(bool linksActive, QWidget* parent)
    : QWidget(parent)
    , m_linksActive(linksActive) {
    setMouseTracking(true);
    // A paragraph that grows at its end draws only its new lines.
    setAttribute(Qt::WA_StaticContents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ParagraphPieces::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != width()) update();
}

ParagraphPieces::Estimate ParagraphPieces::firstEstimate(const QString& css, const QFont& font) {
    static const QString sample =
        QStringLiteral("the quick brown fox jumps over the lazy dog and then some more words of text ");
    ui::InertDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(font);
    doc.setDefaultStyleSheet(css);
    doc.setHtml(QStringLiteral("<p>") + sample + QStringLiteral("</p>"));
    Estimate estimate;
    estimate.advance = doc.idealWidth() / sample.size();
    estimate.lineHeight = doc.size().height();
    return estimate;
}

void ParagraphPieces::setHtml(const QString& html, const QString& css, const QFont& font) {
    if (!m_styled || css != m_css || font != m_font) {
        m_styled = true;
        m_css = css;
        m_font = font;
        m_estimate = firstEstimate(css, font);
        m_lines.clear();
        for (const Slot& slot : std::as_const(m_pieces))
            slot.heightWidth = -1;
    }
    const QList<Piece> next = split(html);
    // Positions up to the first piece that changed stay.
    qsizetype same = 0;
    QList<Slot> pieces;
    pieces.reserve(next.size());
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (i < m_pieces.size() && m_pieces[i].piece == next[i]) {
            if (same == i) ++same;
            pieces.append(std::move(m_pieces[i]));
            continue;
        }
        // A growing paragraph changes in its last piece: its document is kept for the new text.
        for (Lines& kept : m_lines)
            if (kept.piece == int(i)) kept.stale = true;
        Slot slot;
        slot.piece = next[i];
        slot.chars = RichTextBlock::shownLength(next[i].html);
        pieces.append(std::move(slot));
    }
    for (qsizetype i = next.size(); i < m_pieces.size(); ++i)
        forget(int(i));
    m_pieces = std::move(pieces);
    m_shown = 0;
    for (const Slot& slot : std::as_const(m_pieces))
        m_shown += slot.chars + 1;
    if (qsizetype(m_offsets.size()) > same) m_offsets.resize(size_t(same));
    heightsChanged(int(same));
}

void ParagraphPieces::setTextColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

void ParagraphPieces::setSelectable(bool selectable) {
    m_selectable = selectable;
    if (selectable)
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
}

bool ParagraphPieces::hasLines(int piece) const {
    return m_pieces.at(piece).heightWidth == width();
}

QRect ParagraphPieces::pieceRect(int piece) const {
    const std::vector<int>& top = tops();
    return {0, top[size_t(piece)], width(), top[size_t(piece) + 1] - top[size_t(piece)]};
}

QString ParagraphPieces::pieceText(int piece) const {
    return textOf(piece);
}

int ParagraphPieces::heightOf(int piece, int width) const {
    const Slot& slot = m_pieces[piece];
    if (slot.heightWidth == width) return slot.height;
    const qreal lines = qMax(1.0, std::ceil(slot.chars * m_estimate.advance / textWidth(width)));
    return int(std::ceil(lines * m_estimate.lineHeight));
}

const std::vector<int>& ParagraphPieces::tops() const {
    if (m_topsWidth == width() && m_tops.size() == size_t(m_pieces.size()) + 1) return m_tops;
    m_tops.resize(size_t(m_pieces.size()) + 1);
    int top = 0;
    for (int i = 0; i < m_pieces.size(); ++i) {
        m_tops[size_t(i)] = top;
        top += heightOf(i, width());
    }
    m_tops.back() = top;
    m_topsWidth = width();
    return m_tops;
}

int ParagraphPieces::pieceAtY(int y) const {
    const std::vector<int>& top = tops();
    const auto after = std::upper_bound(top.begin(), top.end() - 1, y);
    return int(qBound(qsizetype(0), qsizetype(after - top.begin()) - 1, m_pieces.size() - 1));
}

void ParagraphPieces::heightsChanged(int piece, int within) const {
    m_topsWidth = -1;
    auto* self = const_cast<ParagraphPieces*>(this);
    self->updateGeometry();
    // The pieces above `piece` keep their text and place.
    const std::vector<int>& top = tops();
    const int from = top[size_t(qBound(0, piece, int(m_pieces.size())))] + within;
    self->update(QRect(0, from, width(), qMax(height(), top.back()) - from));
}

int ParagraphPieces::heightForWidth(int width) const {
    if (width == this->width()) return tops().back();
    int height = 0;
    for (int i = 0; i < m_pieces.size(); ++i)
        height += heightOf(i, width);
    return height;
}

QSize ParagraphPieces::sizeHint() const {
    const int w = width() > 0 ? width() : 400;
    return {w, heightForWidth(w)};
}

void ParagraphPieces::forget(int piece) {
    std::erase_if(m_lines, [piece](const Lines& lines) { return lines.piece == piece; });
}

QVariant ParagraphPieces::loadResource(int type, const QUrl&) {
    return ui::inertResource(type);
}

QTextDocument& ParagraphPieces::lines(int piece) const {
    const int w = textWidth(width());
    auto kept =
        std::find_if(m_lines.begin(), m_lines.end(), [piece](const Lines& l) { return l.piece == piece; });
    if (kept != m_lines.end()) {
        std::rotate(m_lines.begin(), kept, kept + 1);
        if (Lines& again = m_lines.front(); again.stale) {
            again.stale = false;
            if (again.doc->textWidth() != w) again.doc->setTextWidth(w);
            RichTextBlock::readHtml(*again.doc, m_pieces[piece].piece.html);
        }
    } else {
        if (m_lines.size() >= size_t(keptLayouts)) m_lines.pop_back();
        Lines made{piece, ui::styledDocument(m_css, m_font, const_cast<ParagraphPieces*>(this))};
        // The width is given before the text, so the text is laid out once, keeping its glyphs.
        made.doc->setTextWidth(w);
        ui::keepGlyphsFromNowOn(*made.doc);
        RichTextBlock::readHtml(*made.doc, m_pieces[piece].piece.html);
        m_lines.insert(m_lines.begin(), std::move(made));
    }
    QTextDocument& doc = *m_lines.front().doc;
    if (doc.textWidth() != w) doc.setTextWidth(w);
    const Slot& slot = m_pieces[piece];
    if (slot.heightWidth == width()) return doc;
    const int estimated = heightOf(piece, width());
    slot.height = int(std::ceil(doc.size().height()));
    slot.heightWidth = width();
    bool changed = slot.height != estimated;
    const bool wasLearnt = m_estimate.learnt;
    if (!m_estimate.learnt && slot.chars > 0) {
        int count = 0;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            count += block.layout()->lineCount();
        if (count >= 3) {
            // The last line is half full on average.
            m_estimate.advance = (count - 0.5) * w / slot.chars;
            m_estimate.lineHeight = doc.size().height() / count;
            m_estimate.learnt = true;
            changed = true;
        }
    }
    // Measured, a piece moves the ones below it (all pieces when it refines the estimate); its
    // own lines are drawn as they are laid out.
    if (changed)
        heightsChanged(wasLearnt == m_estimate.learnt ? piece : 0,
                       wasLearnt == m_estimate.learnt ? qMin(estimated, slot.height) : 0);
    return doc;
}

const QString& ParagraphPieces::textOf(int piece) const {
    const Slot& slot = m_pieces[piece];
    if (slot.text) return *slot.text;
    // Most pieces are simple enough to read their characters from their markup; the others are
    // read by a document, without a layout.
    slot.text = RichTextBlock::simpleText(slot.piece.html);
    if (!slot.text) {
        const auto kept = std::find_if(m_lines.begin(), m_lines.end(),
                                       [piece](const Lines& l) { return l.piece == piece; });
        // A stale layout still holds the piece's old text.
        if (kept != m_lines.end() && !kept->stale) {
            slot.text = kept->doc->toPlainText();
        } else {
            ui::InertDocument doc;
            RichTextBlock::readHtml(doc, slot.piece.html);
            slot.text = doc.toPlainText();
        }
    }
    return *slot.text;
}

int ParagraphPieces::offsetOf(int piece) const {
    if (m_offsets.empty()) m_offsets.push_back(0);
    while (m_offsets.size() <= size_t(piece)) {
        const int above = int(m_offsets.size()) - 1;
        m_offsets.push_back(m_offsets.back() + int(textOf(above).size()) + jointBefore(above + 1));
    }
    return m_offsets[size_t(piece)];
}

int ParagraphPieces::pieceAtPosition(int pos) const {
    if (m_pieces.isEmpty()) return 0;
    offsetOf(0);
    // Read on until a piece starts past the position.
    while (m_offsets.back() <= pos && m_offsets.size() < size_t(m_pieces.size()))
        offsetOf(int(m_offsets.size()));
    const auto after = std::upper_bound(m_offsets.begin(), m_offsets.end(), pos);
    return qMax(0, int(after - m_offsets.begin()) - 1);
}

int ParagraphPieces::length() const {
    if (m_pieces.isEmpty()) return 0;
    const int last = int(m_pieces.size()) - 1;
    return offsetOf(last) + int(textOf(last).size());
}

void ParagraphPieces::setSelection(int start, int end) {
    // Kept as given: clamping to the length would read every piece for a selection in the first.
    start = qMax(0, start);
    end = qMax(0, end);
    if (start > end) std::swap(start, end);
    if (start == m_selStart && end == m_selEnd) return;
    m_selStart = start;
    m_selEnd = end;
    update();
}

int ParagraphPieces::positionAt(const QPoint& pos) const {
    if (m_pieces.isEmpty()) return 0;
    if (pos.y() >= tops().back()) return length();
    const int piece = pieceAtY(pos.y());
    QTextDocument& doc = lines(piece);
    const int top = tops()[size_t(piece)];
    const int hit = doc.documentLayout()->hitTest(QPointF(pos.x(), pos.y() - top), Qt::FuzzyHit);
    return offsetOf(piece) + (hit < 0 ? int(textOf(piece).size()) : hit);
}

QString ParagraphPieces::anchorAt(const QPoint& pos) const {
    if (m_pieces.isEmpty() || pos.y() < 0 || pos.y() >= tops().back()) return {};
    const int piece = pieceAtY(pos.y());
    QTextDocument& doc = lines(piece);
    return doc.documentLayout()->anchorAt(QPointF(pos.x(), pos.y() - tops()[size_t(piece)]));
}

QString ParagraphPieces::textBetween(int start, int end) const {
    if (m_pieces.isEmpty()) return {};
    if (start > end) std::swap(start, end);
    start = qMax(0, start);
    QString out;
    // Sized once: a copy of a whole paragraph is megabytes, grown step by step it is copied again.
    out.reserve(qMin(qsizetype(end) - start, m_shown));
    for (int i = pieceAtPosition(start); i < m_pieces.size(); ++i) {
        const int offset = offsetOf(i);
        if (offset - jointBefore(i) >= end) break;
        // The space a cut took out lies just before the piece.
        if (jointBefore(i) && start <= offset - 1) out += u' ';
        const QString& text = textOf(i);
        const int from = qBound(0, start - offset, int(text.size()));
        const int to = qBound(0, end - offset, int(text.size()));
        out += QStringView(text).mid(from, to - from);
    }
    return out;
}

int ParagraphPieces::moved(int pos, int operation, int count) const {
    if (m_pieces.isEmpty()) return 0;
    const int piece = pieceAtPosition(pos);
    const int offset = offsetOf(piece);
    QTextCursor cursor(&lines(piece));
    cursor.setPosition(qBound(0, pos - offset, int(textOf(piece).size())));
    const int before = cursor.position();
    cursor.movePosition(QTextCursor::MoveOperation(operation), QTextCursor::MoveAnchor, count);
    if (cursor.position() != before) return offset + cursor.position();
    // At the edge of a piece, a move by characters, words or lines goes on into the next one.
    switch (operation) {
    case QTextCursor::PreviousCharacter:
    case QTextCursor::Left:
    case QTextCursor::WordLeft:
    case QTextCursor::PreviousWord:
    case QTextCursor::Up:
        return piece > 0 ? offset - jointBefore(piece) : offset + before;
    case QTextCursor::NextCharacter:
    case QTextCursor::Right:
    case QTextCursor::WordRight:
    case QTextCursor::NextWord:
    case QTextCursor::Down:
        return piece + 1 < m_pieces.size() ? offsetOf(piece + 1) : offset + before;
    default:
        return offset + before;
    }
}

void ParagraphPieces::paintEvent(QPaintEvent* event) {
    if (m_pieces.isEmpty()) return;
    QPainter painter(this);
    const QRect exposed = event->rect();
    QAbstractTextDocumentLayout::PaintContext shared;
    shared.palette = palette();
    if (m_color.isValid()) shared.palette.setColor(QPalette::Text, m_color);
    const bool selected = m_selStart != m_selEnd;
    const int lastSelected = selected ? pieceAtPosition(m_selEnd) : -1;
    // Only the pieces in the exposed part are laid out and drawn, by where their text goes:
    // however little room the paragraph is given, the pieces below it cost nothing.
    int piece = pieceAtY(exposed.top());
    int top = tops()[size_t(piece)];
    for (; piece < m_pieces.size() && top <= exposed.bottom(); ++piece) {
        QTextDocument& doc = lines(piece);
        const int height = m_pieces[piece].height;
        QAbstractTextDocumentLayout::PaintContext context = shared;
        if (piece <= lastSelected) {
            const int offset = offsetOf(piece);
            const int size = int(textOf(piece).size());
            const int from = qBound(0, m_selStart - offset, size);
            const int to = qBound(0, m_selEnd - offset, size);
            if (from < to) {
                QAbstractTextDocumentLayout::Selection selection;
                selection.cursor = QTextCursor(&doc);
                selection.cursor.setPosition(from);
                selection.cursor.setPosition(to, QTextCursor::KeepAnchor);
                selection.format.setBackground(palette().color(QPalette::Highlight));
                selection.format.setForeground(palette().color(QPalette::HighlightedText));
                context.selections << selection;
            }
        }
        context.clip = QRectF(exposed.translated(0, -top)).intersected(QRectF(0, 0, width(), height));
        painter.save();
        painter.translate(0, top);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
        top += height;
    }
}

void ParagraphPieces::mouseMoveEvent(QMouseEvent* event) {
    m_links.moved(*this, event->position().toPoint(), m_linksActive, m_selectable);
    QWidget::mouseMoveEvent(event);
}

void ParagraphPieces::mousePressEvent(QMouseEvent* event) {
    if (!m_links.pressed(*this, event, m_linksActive)) QWidget::mousePressEvent(event);
}

void ParagraphPieces::mouseReleaseEvent(QMouseEvent* event) {
    if (const QString link = m_links.released(*this, event); !link.isEmpty()) {
        Q_EMIT linkActivated(link);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
