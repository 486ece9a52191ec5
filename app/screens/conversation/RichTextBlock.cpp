#include "screens/conversation/RichTextBlock.h"
#include "ui/KeptGlyphs.h"
#include "ui/LineHeight.h"
#include "ui/TextColor.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextList>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A paragraph is split into finished and unfinished lines once it has this many characters;
// shorter ones are laid out whole, which costs little.
constexpr int splitFrom = 2000;

// The mark style a bulleted list had before the block took its marks over.
constexpr int bulletStyle = QTextFormat::UserProperty + 1;

// Bulleted lists lose the toolkit's marks, which stand a narrow space from their text and read
// as touching it; the block draws its own (see bullets()). Numbered lists keep theirs.
void takeOverBullets(QTextDocument& doc) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextList* list = block.textList();
        if (!list) continue;
        QTextListFormat format = list->format();
        const QTextListFormat::Style style = format.style();
        if (style != QTextListFormat::ListDisc && style != QTextListFormat::ListCircle &&
            style != QTextListFormat::ListSquare)
            continue;
        format.setProperty(bulletStyle, int(style));
        format.setStyle(QTextListFormat::ListStyleUndefined);
        list->setFormat(format);
    }
}

// Heading tags carry a relative size step that Qt applies on top of any size the style sheet
// gives, so an "h1 { font-size: 20pt }" would still come out larger. A size set by the style
// sheet is the one that counts.
void loadHtml(QTextDocument& doc, const QString& html) {
    // One change, laid out once, with the sizes and marks below already in place.
    QTextCursor edit(&doc);
    edit.beginEditBlock();
    doc.setHtml(html);
    struct Run {
        int start, end;
        QTextCharFormat format;
    };
    QList<Run> runs; // gathered first: changing a format merges fragments under an iterator
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0) continue;
        for (QTextBlock::iterator i = block.begin(); !i.atEnd(); ++i) {
            const QTextFragment fragment = i.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(QTextFormat::FontSizeAdjustment) ||
                !format.hasProperty(QTextFormat::FontPointSize))
                continue;
            format.clearProperty(QTextFormat::FontSizeAdjustment);
            runs.append({fragment.position(), fragment.position() + fragment.length(), format});
        }
    }
    QTextCursor cursor(&doc);
    for (const Run& run : runs) {
        cursor.setPosition(run.start);
        cursor.setPosition(run.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(run.format);
    }
    takeOverBullets(doc);
    edit.endEditBlock();
}

std::unique_ptr<QTextDocument> sourceDocument(const QString& html, const QString& css, const QFont& font,
                                              QObject* owner) {
    std::unique_ptr<QTextDocument> doc = ui::styledDocument(css, font, owner);
    loadHtml(*doc, html);
    return doc;
}

// The rich text of a paragraph read from `cut` on, as a paragraph of its own.
QString tailHtml(const QString& html, qsizetype cut) {
    return cut == 0 ? html : QStringLiteral("<p>") + html.mid(cut);
}

// Where a paragraph's rich text can be cut so the part after the cut reads on its own as it
// reads inside the whole: between two letters or digits of a word, outside any tag, entity or
// inline element. The last such point after `from` (a cut itself, or the start) and at or before
// `limit`; 0 for none.
qsizetype cutPoint(const QString& html, qsizetype from, qsizetype limit) {
    const auto alnum = [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); };
    qsizetype best = 0;
    int depth = 0;
    bool inTag = false;
    bool closing = false;
    bool inEntity = false;
    limit = qMin(limit, html.size() - 1);
    // The paragraph's own opening tag is not an inline element.
    for (qsizetype i = from == 0 ? 3 : from; i <= limit; ++i) {
        const QChar c = html.at(i);
        if (inTag) {
            if (c == u'>') {
                inTag = false;
                if (closing)
                    --depth;
                else if (html.at(i - 1) != u'/')
                    ++depth;
            }
            continue;
        }
        if (inEntity) {
            inEntity = c != u';';
            continue;
        }
        if (c == u'<') {
            inTag = true;
            closing = i + 1 < html.size() && html.at(i + 1) == u'/';
            continue;
        }
        if (c == u'&') {
            inEntity = true;
            continue;
        }
        if (depth == 0 && i > from && alnum(c) && alnum(html.at(i - 1))) best = i;
    }
    return best;
}

// The first `end` characters of two paragraphs carry the same text in the same formats.
bool samePrefix(const QTextBlock& a, const QTextBlock& b, int end) {
    if (a.blockFormat() != b.blockFormat() || a.charFormat() != b.charFormat()) return false;
    const QString textA = a.text();
    const QString textB = b.text();
    if (textA.size() < end || textB.size() < end ||
        QStringView(textA).left(end) != QStringView(textB).left(end))
        return false;
    QTextBlock::iterator i = a.begin();
    QTextBlock::iterator j = b.begin();
    for (; !i.atEnd() && !j.atEnd(); ++i, ++j) {
        const QTextFragment fa = i.fragment();
        const QTextFragment fb = j.fragment();
        const int startA = fa.position() - a.position();
        const int startB = fb.position() - b.position();
        if (startA >= end && startB >= end) return true;
        if (startA != startB || fa.charFormat() != fb.charFormat()) return false;
        if (qMin(startA + fa.length(), end) != qMin(startB + fb.length(), end)) return false;
    }
    return true;
}

} // namespace

int RichTextBlock::shownLength(QStringView html) {
    const auto next = [html](QChar c, qsizetype from) {
        const qsizetype at = html.indexOf(c, from);
        return at < 0 ? html.size() : at;
    };
    qsizetype nextTag = -1;
    qsizetype nextReference = -1;
    qsizetype count = 0;
    for (qsizetype i = 0; i < html.size();) {
        // Runs of text are counted whole: a piece of a long paragraph is thousands of characters.
        if (nextTag < i) nextTag = next(u'<', i);
        if (nextReference < i) nextReference = next(u'&', i);
        const qsizetype from = i;
        i = qMin(nextTag, nextReference);
        count += i - from;
        if (i == html.size()) break;
        if (i == nextTag) {
            const qsizetype close = html.indexOf(u'>', i);
            if (close < 0) break;
            i = close + 1;
            continue;
        }
        const qsizetype semi = html.mid(i, 40).indexOf(u';');
        i += semi > 0 ? semi + 1 : 1;
        ++count;
    }
    return int(count);
}

void RichTextBlock::readHtml(QTextDocument& doc, const QString& html) {
    loadHtml(doc, html);
}

RichTextBlock::RichTextBlock(QWidget* parent)
    : QWidget(parent)
    , m_doc(std::make_unique<ui::InertDocument>(this)) {
    m_doc->setDocumentMargin(0);
    m_doc->setUndoRedoEnabled(false);
    ui::keepGlyphsFromNowOn(*m_doc);
    setMouseTracking(true);
    // Lines keep their place when the text grows or a line changes: only what changed is drawn.
    setAttribute(Qt::WA_StaticContents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void RichTextBlock::setHtml(const QString& html, const QString& css, const QFont& font, qsizetype growsFrom) {
    // A streamed text changes in its last lines: only those are drawn again.
    const QList<Shape> before = shownShape();
    const bool sameStyle = m_doc->defaultFont() == font && m_doc->defaultStyleSheet() == css;
    if (sameStyle && appendBlocks(html, css, font, growsFrom)) {
        clampSelection();
        contentChanged(before);
        return;
    }
    // Finished lines stay as drawn: what changed starts at the lines that were still open.
    const qreal open = m_frozenHeight;
    if (sameStyle && extendParagraph(html, css, font)) {
        relayout();
        drawBelow(open);
        return;
    }
    // A new style comes with a new document: the old text need not be laid out again in it, and
    // the style sheet is not read again. A streamed block keeps its style.
    if (!sameStyle) useDocument(ui::styledDocument(css, font, this));
    dropFrozen();
    m_lastFrom = 0;
    // A last block that may change is read apart from the ones above it, so the next text
    // replaces it alone.
    const bool apart =
        growsFrom > 0 && growsFrom < html.size() && closesBlock(QStringView(html).left(growsFrom));
    m_html = apart ? html.left(growsFrom) : html;
    loadHtml(*m_doc, m_html);
    if (apart && !appendBlocks(html, css, font, growsFrom)) {
        m_html = html;
        loadHtml(*m_doc, html);
    }
    clampSelection();
    contentChanged(before);
}

std::optional<QString> RichTextBlock::simpleText(QStringView html) {
    if (!html.startsWith(u"<p>") || !html.endsWith(u"</p>")) return std::nullopt;
    // Neither markup, an escape nor a space.
    const auto plain = [](QChar c) { return c != u'<' && c != u'&' && c != u' ' && c != u'\n'; };
    // A character the document keeps as it is; the others it replaces or reads as a space.
    const auto shownAsIs = [](QChar c) {
        const char16_t u = c.unicode();
        return !c.isSpace() && u >= 0x20 && c != QChar::Nbsp && c != QChar::ObjectReplacementCharacter &&
               u != 0xfdd0 && u != 0xfdd1;
    };
    static const QLatin1String tags[] = {
        QLatin1String("<b>"),  QLatin1String("</b>"),   QLatin1String("<i>"),    QLatin1String("</i>"),
        QLatin1String("<u>"),  QLatin1String("</u>"),   QLatin1String("<s>"),    QLatin1String("</s>"),
        QLatin1String("</a>"), QLatin1String("<code>"), QLatin1String("</code>")};
    static const std::pair<QLatin1String, QChar> escapes[] = {{QLatin1String("&amp;"), u'&'},
                                                              {QLatin1String("&lt;"), u'<'},
                                                              {QLatin1String("&gt;"), u'>'},
                                                              {QLatin1String("&quot;"), u'"'}};
    const QStringView inner = html.mid(3, html.size() - 7);
    QString out;
    out.reserve(inner.size());
    // Spaces and line breaks in a row show as one space, and none at the paragraph's start.
    bool space = false;
    for (qsizetype i = 0; i < inner.size();) {
        const QChar c = inner[i];
        if (c == u'<') {
            const qsizetype close = inner.indexOf(u'>', i);
            if (close < 0) return std::nullopt;
            const QStringView tag = inner.mid(i, close + 1 - i);
            const bool known = std::any_of(std::begin(tags), std::end(tags),
                                           [tag](QLatin1String one) { return tag == one; }) ||
                               (tag.startsWith(u"<a href=\"") && tag.endsWith(u"\">") &&
                                tag.mid(9, tag.size() - 11).indexOf(u'"') < 0);
            if (!known) return std::nullopt;
            i = close + 1;
            continue;
        }
        if (c == u' ' || c == u'\n') {
            space = !out.isEmpty();
            ++i;
            continue;
        }
        if (std::exchange(space, false)) out += u' ';
        if (c == u'&') {
            const auto escape = std::find_if(std::begin(escapes), std::end(escapes), [&](const auto& one) {
                return inner.mid(i).startsWith(one.first);
            });
            if (escape == std::end(escapes)) return std::nullopt;
            out += escape->second;
            i += escape->first.size();
            continue;
        }
        // A run of characters shown as they are, single spaces between words included, is
        // copied at once: a character at a time costs more than the rest of the reading.
        const char16_t* const chars = inner.utf16();
        qsizetype end = i;
        while (end < inner.size()) {
            const char16_t d = chars[end];
            if (d > 0x20 && d < 0x7f && d != u'<' && d != u'&') {
                ++end;
                continue;
            }
            if (d == u' ' && end + 1 < inner.size() && plain(QChar(chars[end + 1]))) {
                ++end;
                continue;
            }
            if (!plain(QChar(d))) break;
            if (!shownAsIs(QChar(d))) return std::nullopt;
            ++end;
        }
        out.append(inner.mid(i, end - i));
        i = end;
    }
    if (space) out += u' ';
    return out;
}

QString RichTextBlock::toPlainText() const {
    if (m_frozen == 0) return m_doc->toPlainText();
    // The finished lines and the open ones are one paragraph: joined without breaks, with the
    // replacements the document's own plain text makes.
    QString text = m_frozenText;
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next())
        text += block.text();
    for (QChar& c : text) {
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c.unicode() == 0xfdd0 ||
            c.unicode() == 0xfdd1)
            c = u'\n';
        else if (c == QChar::Nbsp)
            c = u' ';
    }
    return text;
}

void RichTextBlock::setSelectable(bool selectable) {
    m_selectable = selectable;
    if (selectable)
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
}

int RichTextBlock::length() const {
    unfreeze();
    return qMax(0, m_doc->characterCount() - 1);
}

void RichTextBlock::setSelection(int start, int end) {
    // Positions count the text as given: lines cut off a streaming paragraph are joined first.
    if (start != end) unfreeze();
    const int last = length();
    start = qBound(0, start, last);
    end = qBound(0, end, last);
    if (start > end) std::swap(start, end);
    if (start == m_selStart && end == m_selEnd) return;
    m_selStart = start;
    m_selEnd = end;
    update();
}

int RichTextBlock::positionAt(const QPoint& pos) const {
    layoutFor(width());
    unfreeze();
    const int hit = m_doc->documentLayout()->hitTest(QPointF(pos.x() - m_indent, pos.y()), Qt::FuzzyHit);
    return hit < 0 ? length() : hit;
}

QString RichTextBlock::textBetween(int start, int end) const {
    unfreeze();
    start = qBound(0, start, length());
    end = qBound(0, end, length());
    if (start > end) std::swap(start, end);
    QTextCursor cursor(m_doc.get());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // The fragment's plain text turns paragraph and line separators into line breaks, a
    // character for a character.
    QString text = cursor.selection().toPlainText();
    if (m_blockGap <= 0) return text;
    // Last first, so the breaks before keep their place in the text. A block without text (a
    // rule) is left out, as a text without any is.
    for (QTextBlock block = m_doc->findBlock(end); block.isValid() && block.position() > start;
         block = block.previous()) {
        if (block.blockFormat().topMargin() < m_blockGap) continue;
        if (block.length() == 1)
            text.remove(block.position() - 1 - start, 1);
        else
            text.insert(block.position() - 1 - start, u'\n');
    }
    return text;
}

int RichTextBlock::moved(int pos, int operation, int count) const {
    layoutFor(width());
    unfreeze();
    QTextCursor cursor(m_doc.get());
    cursor.setPosition(qBound(0, pos, length()));
    cursor.movePosition(QTextCursor::MoveOperation(operation), QTextCursor::MoveAnchor, count);
    return cursor.position();
}

bool RichTextBlock::extendParagraph(const QString& html, const QString& css, const QFont& font) {
    // A long paragraph that streams in grows at its end: its finished lines keep their layout.
    // While part of it is selected it stays whole, so the selected positions keep their meaning.
    if (!m_wrap || !laidOut() || html.size() < splitFrom || html == m_html || m_selStart != m_selEnd)
        return false;
    const qsizetype common =
        std::mismatch(html.cbegin(), html.cend(), m_html.cbegin(), m_html.cend()).first - html.cbegin();
    if (common < m_html.size() / 2) return false;
    layoutFor(width());
    if (common < m_cut || m_doc->blockCount() != 1) return false;
    // A paragraph laid out whole so far gives up its finished lines before the new text comes:
    // only its open lines are laid out again with that text, not all of it once more.
    if (m_frozen == 0) freezeLines();
    if (!m_source) m_source = sourceDocument(tailHtml(m_html, m_cut), css, font, this);
    // Only the text from the cut on is read: the lines above it are finished.
    std::unique_ptr<QTextDocument> next = sourceDocument(tailHtml(html, m_cut), css, font, this);
    const int frozen = m_frozen - m_cutPos;
    if (next->blockCount() != 1 || m_source->blockCount() != 1 || m_doc->blockCount() != 1 ||
        !samePrefix(m_source->firstBlock(), next->firstBlock(), frozen))
        return false;
    QTextCursor from(next.get());
    from.setPosition(frozen);
    from.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCursor to(m_doc.get());
    to.setPosition(m_doc->lastBlock().position());
    to.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    // One change, laid out once: a document emptied of its text forgets its paragraph's format,
    // which the text from the middle of a paragraph does not bring back.
    to.beginEditBlock();
    if (from.hasSelection())
        to.insertFragment(QTextDocumentFragment(from));
    else
        to.removeSelectedText();
    to.setBlockFormat(next->firstBlock().blockFormat());
    to.setBlockCharFormat(next->firstBlock().charFormat());
    to.endEditBlock();
    // The open lines are all the document holds, so to it this is a new text, which it would lay
    // out a piece at a time, later: it is laid out now.
    m_doc->documentLayout()->blockBoundingRect(m_doc->lastBlock());
    m_source = std::move(next);
    m_html = html;
    m_lastFrom = 0;
    freezeLines();
    moveCut(css, font);
    return true;
}

bool RichTextBlock::closesBlock(QStringView html) {
    static const QLatin1String closes[] = {
        QLatin1String("</p>"),  QLatin1String("</ul>"), QLatin1String("</ol>"), QLatin1String("</h1>"),
        QLatin1String("</h2>"), QLatin1String("</h3>"), QLatin1String("</h4>"), QLatin1String("</h5>"),
        QLatin1String("</h6>"), QLatin1String("/>")}; // a rule
    return std::any_of(std::begin(closes), std::end(closes),
                       [html](QLatin1String end) { return html.endsWith(end); });
}

bool RichTextBlock::appendBlocks(const QString& html, const QString& css, const QFont& font,
                                 qsizetype growsFrom) {
    // Blocks are added whole: the added text opens a block where the kept one closes one.
    static const QRegularExpression opens(QStringLiteral("^<(p|h[1-6]|ul|ol|hr)\\b"));
    if (m_frozen > 0 || !m_doc->rootFrame()->childFrames().isEmpty()) return false;
    // The whole shown text is kept, or all of it before the blocks that were to change.
    qsizetype keep = -1;
    if (html.size() > m_html.size() && html.startsWith(m_html) && closesBlock(m_html))
        keep = m_html.size();
    else if (m_lastFrom > 0 && html.size() >= m_lastFrom &&
             QStringView(html).left(m_lastFrom) == QStringView(m_html).left(m_lastFrom))
        keep = m_lastFrom;
    else
        return false;
    // The new blocks, read in two parts when the last of them may change: it is then replaced alone.
    QList<QStringView> parts;
    const bool split =
        growsFrom > keep && growsFrom < html.size() && closesBlock(QStringView(html).left(growsFrom));
    if (split) parts << QStringView(html).mid(keep, growsFrom - keep);
    if (keep < html.size()) parts << QStringView(html).mid(split ? growsFrom : keep);
    QList<QTextDocumentFragment> fragments;
    QTextCharFormat firstCharFormat;
    for (const QStringView part : parts) {
        const QString text = part.toString();
        if (!opens.match(text).hasMatch()) return false;
        const std::unique_ptr<QTextDocument> extra = sourceDocument(text, css, font, this);
        if (!extra->rootFrame()->childFrames().isEmpty()) return false;
        if (fragments.isEmpty()) firstCharFormat = extra->firstBlock().charFormat();
        // A fragment's first paragraph joins the one it is put into: an empty paragraph before it
        // makes it one of its own, in its own format.
        QTextCursor lead(extra.get());
        lead.insertBlock(extra->firstBlock().blockFormat(), extra->firstBlock().charFormat());
        lead.setPosition(0);
        lead.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        fragments << QTextDocumentFragment(lead);
    }
    // One change, laid out once. It starts where the new blocks do: a change that reaches into a
    // block lays all of it out again, and the kept block above them stays as it was laid out.
    const bool replacing = keep < m_html.size();
    QTextCursor end(m_doc.get());
    end.beginEditBlock();
    if (replacing) {
        end.setPosition(fragments.isEmpty() ? m_lastPos - 1 : m_lastPos);
        end.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        end.removeSelectedText();
    } else {
        end.movePosition(QTextCursor::End);
    }
    int lastPos = 0;
    for (const QTextDocumentFragment& fragment : std::as_const(fragments)) {
        // The fragment's first block starts after the break it brings.
        lastPos = end.position() + 1;
        end.insertFragment(fragment);
    }
    if (replacing && !fragments.isEmpty()) {
        // The emptied first block of the replaced ones goes; the first new block keeps its own
        // format but takes the emptied one's character format, which it is given where it differs.
        end.setPosition(m_lastPos);
        end.setPosition(m_lastPos + 1, QTextCursor::KeepAnchor);
        end.removeSelectedText();
        if (end.blockCharFormat() != firstCharFormat) end.setBlockCharFormat(firstCharFormat);
        --lastPos;
    }
    end.endEditBlock();
    m_lastFrom = fragments.isEmpty() ? 0 : split ? growsFrom : keep;
    m_lastPos = lastPos;
    m_html = html;
    return true;
}

void RichTextBlock::moveCut(const QString& css, const QFont& font) {
    const int gap = m_frozen - m_cutPos;
    if (gap < splitFrom || !m_html.startsWith(QLatin1String("<p>")) ||
        !m_html.endsWith(QLatin1String("</p>")))
        return;
    // A character of the paragraph comes from at least one of its rich text's, so a cut that
    // many characters on is still among the finished lines.
    const qsizetype at = cutPoint(m_html, m_cut, m_cut + gap);
    if (at <= m_cut) return;
    std::unique_ptr<QTextDocument> tail = sourceDocument(tailHtml(m_html, at), css, font, this);
    const int before = m_source->characterCount() - tail->characterCount();
    // The part after the cut must read as the end of the paragraph it was cut from.
    if (before <= 0 || before > gap || tail->blockCount() != 1 ||
        QStringView(m_source->firstBlock().text()).mid(before) != tail->firstBlock().text())
        return;
    m_cut = at;
    m_cutPos += before;
    m_source = std::move(tail);
}

void RichTextBlock::freezeLines() {
    const QTextBlock tail = m_doc->firstBlock();
    // Once a paragraph is long enough to be split, each frame's finished lines are taken out
    // of it: the open ones are laid out again with every text that comes.
    if (m_frozen == 0 && tail.length() < splitFrom) return;
    const QTextLayout* layout = tail.layout();
    // The last two lines stay open: more text can still move their breaks.
    if (!layout || layout->lineCount() < 3) return;
    const int finished = layout->lineCount() - 2;
    const int cut = layout->lineAt(finished).textStart();
    if (cut <= 0) return;
    const QPointF origin = layout->position() + QPointF(0, m_frozenHeight);
    const QList<QTextLayout::FormatRange> formats = tail.textFormats();
    for (int i = 0; i < finished; ++i) {
        const QTextLine line = layout->lineAt(i);
        FrozenLine& kept = m_lines.emplace_back();
        kept.origin = origin;
        kept.top = origin.y() + line.y();
        kept.bottom = kept.top + line.height();
        const int start = line.textStart();
        const int end = start + line.textLength();
        for (const QTextLayout::FormatRange& range : formats) {
            const int from = qMax(start, range.start);
            const int to = qMin(end, range.start + range.length);
            if (from >= to) continue;
            const bool background = range.format.background().style() != Qt::NoBrush;
            const bool link = range.format.isAnchor();
            // A span cut by a change of direction comes as several runs, each drawn where it stands.
            for (const QGlyphRun& run : line.glyphRuns(from, to - from)) {
                kept.runs.append({run, range.format.foreground()});
                const QRectF box = run.boundingRect();
                const QRectF span(box.left(), line.y(), box.width(), line.height());
                if (background) kept.backgrounds.append({span, range.format.background()});
                if (link) kept.links.append({span, range.format.anchorHref()});
            }
        }
    }
    const qreal openTop = layout->lineAt(finished).y();
    m_frozenText += tail.text().left(cut);
    QTextCursor cursor(m_doc.get());
    cursor.setPosition(tail.position());
    cursor.setPosition(tail.position() + cut, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The open lines keep their place below the finished ones.
    const QTextLayout* rest = m_doc->firstBlock().layout();
    m_frozenHeight += openTop - (rest && rest->lineCount() > 0 ? rest->lineAt(0).y() : 0);
    m_frozen += cut;
}

void RichTextBlock::dropFrozen() const {
    m_source.reset();
    m_lines.clear();
    m_frozenText.clear();
    m_frozenHeight = 0;
    m_frozen = 0;
    m_cut = 0;
    m_cutPos = 0;
}

void RichTextBlock::unfreeze() const {
    if (m_frozen == 0) return;
    dropFrozen();
    loadHtml(*m_doc, m_html);
}

void RichTextBlock::paintFrozen(QPainter& painter, const QRectF& exposed, const QBrush& text) const {
    const auto first = std::partition_point(
        m_lines.begin(), m_lines.end(), [&](const FrozenLine& line) { return line.bottom < exposed.top(); });
    for (auto line = first; line != m_lines.end() && line->top <= exposed.bottom(); ++line) {
        for (const auto& [span, brush] : line->backgrounds)
            painter.fillRect(span.translated(line->origin).toAlignedRect(), brush);
        for (const auto& [run, brush] : line->runs) {
            painter.setPen(QPen(brush.style() == Qt::NoBrush ? text : brush, 0));
            painter.drawGlyphRun(line->origin, run);
        }
    }
}

QVariant RichTextBlock::loadResource(int type, const QUrl&) {
    return ui::inertResource(type);
}

void RichTextBlock::useDocument(std::unique_ptr<QTextDocument> doc) {
    doc->setDefaultTextOption(m_doc->defaultTextOption());
    // Given its width before its text, the document lays the text out once, keeping its glyphs.
    doc->setTextWidth(m_doc->textWidth());
    ui::keepGlyphsFromNowOn(*doc);
    m_doc = std::move(doc);
}

void RichTextBlock::setPlainText(const QString& text, const QFont& font, qreal lineHeight) {
    const QList<Shape> before = shownShape();
    dropFrozen();
    m_lastFrom = 0;
    m_html.clear();
    m_doc->setDefaultFont(font);
    m_doc->setPlainText(text);
    QTextCursor cursor(m_doc.get());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(ui::lineHeightPercent(font, lineHeight), QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
    clampSelection();
    contentChanged(before);
}

void RichTextBlock::clampSelection() {
    const int last = qMax(0, m_doc->characterCount() - 1);
    m_selStart = qMin(m_selStart, last);
    m_selEnd = qMin(m_selEnd, last);
}

void RichTextBlock::setWrapping(bool wrap) {
    unfreeze();
    m_wrap = wrap;
    QTextOption option = m_doc->defaultTextOption();
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    m_doc->setDefaultTextOption(option);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    contentChanged();
}

void RichTextBlock::setTextColor(const QColor& color) {
    if (color == m_textColor) return;
    m_textColor = color;
    update();
}

void RichTextBlock::setRule(int width, int indent, const QColor& color) {
    if (width == m_ruleWidth && indent == m_indent && color == m_ruleColor) return;
    m_ruleWidth = width;
    m_indent = indent;
    m_ruleColor = color;
    contentChanged();
}

void RichTextBlock::relayout() {
    // A wrapped text keeps its width, so a new text is laid out once, as it is set; an unwrapped
    // one is laid out again at its natural width at the next size question. A block not placed
    // yet waits for its width rather than laying its text out at the default one.
    if (m_wrap && laidOut())
        layoutFor(width());
    else if (!m_wrap)
        m_doc->setTextWidth(-1);
    updateGeometry();
}

void RichTextBlock::drawBelow(qreal top) {
    const int y = qMax(0, int(std::floor(top)) - 1);
    update(QRect(0, y, width(), height() - y));
}

void RichTextBlock::contentChanged(const QList<Shape>& before) {
    relayout();
    // A table's columns and a list's numbers depend on all of their text: drawn again whole.
    if (before.isEmpty() || !m_doc->rootFrame()->childFrames().isEmpty()) {
        update();
        return;
    }
    const int change = firstChange(before);
    if (change < 0) return;
    const QTextBlock block = m_doc->findBlock(change);
    qreal top = 0;
    if (const QTextList* list = block.textList()) {
        top = m_doc->documentLayout()->blockBoundingRect(list->item(0)).top();
    } else if (const QTextLayout* lines = block.layout(); lines && lines->lineCount() > 0) {
        // The line before the change can lose its last word to the changed one.
        const QTextLine line = lines->lineForTextPosition(change - block.position());
        const int changed = line.isValid() ? line.lineNumber() : lines->lineCount() - 1;
        top = lines->position().y() + lines->lineAt(qMax(0, changed - 1)).y();
    } else {
        top = m_doc->documentLayout()->blockBoundingRect(block).top();
    }
    drawBelow(top);
}

QList<RichTextBlock::Shape> RichTextBlock::shownShape() const {
    QList<Shape> shape;
    if (!isVisible() || !laidOut()) return shape;
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        Shape& s = shape.emplaceBack();
        s.text = block.text();
        s.format = block.blockFormat();
        s.charFormat = block.charFormat();
        for (QTextBlock::iterator i = block.begin(); !i.atEnd(); ++i)
            s.runs.append({i.fragment().position() - block.position(), i.fragment().charFormat()});
    }
    return shape;
}

int RichTextBlock::firstChange(const QList<Shape>& before) const {
    qsizetype index = 0;
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next(), ++index) {
        if (index >= before.size()) return block.position();
        const Shape& old = before[index];
        if (old.format != block.blockFormat() || old.charFormat != block.charFormat())
            return block.position();
        const QString text = block.text();
        const qsizetype common = std::min(text.size(), old.text.size());
        int at = int(std::mismatch(text.cbegin(), text.cbegin() + common, old.text.cbegin()).first -
                     text.cbegin());
        if (at == common && text.size() == old.text.size()) at = INT_MAX;
        // A format that differs before the text does moves the change up to it.
        qsizetype run = 0;
        for (QTextBlock::iterator i = block.begin(); !i.atEnd(); ++i, ++run) {
            const int start = i.fragment().position() - block.position();
            if (start >= at) break;
            if (run >= old.runs.size() || old.runs[run].first != start ||
                old.runs[run].second != i.fragment().charFormat()) {
                at = start;
                break;
            }
        }
        if (run < old.runs.size() && old.runs[run].first < at) at = old.runs[run].first;
        if (at != INT_MAX) return block.position() + at;
    }
    // Paragraphs gone from the end change what was below the last one left.
    return index < before.size() ? qMax(0, m_doc->characterCount() - 1) : -1;
}

void RichTextBlock::layoutFor(int width) const {
    const qreal textWidth = m_wrap ? qMax(1, width - m_indent) : -1;
    if (m_doc->textWidth() == textWidth) return;
    // Lines finished at one width are not lines at another.
    unfreeze();
    m_doc->setTextWidth(textWidth);
}

int RichTextBlock::heightForWidth(int width) const {
    layoutFor(width);
    return int(std::ceil(m_frozenHeight + m_doc->size().height()));
}

QSize RichTextBlock::sizeHint() const {
    if (m_wrap) {
        // A block not placed yet is measured at the width its text was last laid out at.
        const int w = laidOut() ? width() : m_doc->textWidth() > 0 ? int(m_doc->textWidth()) + m_indent : 400;
        return {w, heightForWidth(w)};
    }
    layoutFor(0);
    return {int(std::ceil(m_doc->idealWidth())) + m_indent, int(std::ceil(m_doc->size().height()))};
}

QSize RichTextBlock::minimumSizeHint() const {
    return m_wrap ? QSize(0, 0) : sizeHint();
}

void RichTextBlock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Shown before its layout places it, a block gets its made-up size first: no layout for that.
    if (m_wrap && laidOut()) layoutFor(width());
    if (event->oldSize().width() != width()) update();
}

void RichTextBlock::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (m_ruleWidth > 0) painter.fillRect(QRect(0, 0, m_ruleWidth, height()), m_ruleColor);
    layoutFor(width());
    painter.translate(m_indent, 0);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    if (m_textColor.isValid()) context.palette.setColor(QPalette::Text, m_textColor);
    if (m_selStart != m_selEnd) {
        const auto select = [&](int start, int end) {
            QAbstractTextDocumentLayout::Selection selected;
            selected.cursor = QTextCursor(m_doc.get());
            selected.cursor.setPosition(start);
            selected.cursor.setPosition(end, QTextCursor::KeepAnchor);
            selected.format.setBackground(palette().color(QPalette::Highlight));
            selected.format.setForeground(palette().color(QPalette::HighlightedText));
            context.selections << selected;
        };
        // Blocks joined into this text are drawn selected as blocks of their own are: up to their
        // last character, without the mark of the break after it.
        int from = m_selStart;
        if (m_blockGap > 0) {
            for (QTextBlock block = m_doc->findBlock(m_selStart).next();
                 block.isValid() && block.position() < m_selEnd; block = block.next()) {
                if (block.blockFormat().topMargin() < m_blockGap) continue;
                if (block.position() - 1 > from) select(from, block.position() - 1);
                from = block.position();
            }
        }
        select(from, m_selEnd);
    }
    // Only the lines in the exposed part are drawn: a long text is mostly scrolled away.
    QRectF exposed = QRectF(event->rect().translated(-m_indent, 0))
                         .intersected(QRectF(0, 0, width() - m_indent, height()));
    if (m_frozen > 0) {
        paintFrozen(painter, exposed, context.palette.brush(QPalette::Text));
        painter.translate(0, m_frozenHeight);
        exposed.translate(0, -m_frozenHeight);
    }
    context.clip = exposed;
    m_doc->documentLayout()->draw(&painter, context);
    paintBullets(painter, exposed, context.palette.brush(QPalette::Text));
}

QList<RichTextBlock::Bullet> RichTextBlock::bullets() const {
    layoutFor(width());
    QList<Bullet> out;
    const QAbstractTextDocumentLayout* layout = m_doc->documentLayout();
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        const QTextList* list = block.textList();
        const QTextLayout* lines = block.layout();
        if (!list || !list->format().hasProperty(bulletStyle) || !lines || lines->lineCount() == 0) continue;
        const QFont font = block.charFormat().font().resolve(m_doc->defaultFont());
        const QFontMetricsF metrics(font);
        const qreal size = ui::lineSpacing(font, 1);
        const qreal diameter = std::max(4.0, std::round(size * 0.36));
        const qreal gap = std::round(size * 0.45);
        const QTextLine first = lines->lineAt(0);
        // The block's lines in the document, frames (a table's cells) included.
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        const qreal baseline = origin.y() + first.y() + first.ascent();
        const bool rtl = block.textDirection() == Qt::RightToLeft;
        const qreal textEdge = origin.x() + first.x() + (rtl ? first.width() : 0);
        const qreal centreX = rtl ? textEdge + gap + diameter / 2 : textEdge - gap - diameter / 2;
        const qreal centreY = baseline - metrics.xHeight() / 2;
        const QRectF box(centreX - diameter / 2, centreY - diameter / 2, diameter, diameter);
        out.append({box.translated(m_indent, m_frozenHeight), list->format().indent()});
    }
    return out;
}

void RichTextBlock::paintBullets(QPainter& painter, const QRectF& exposed, const QBrush& ink) const {
    // The painter stands at the document's origin; the marks are given in the block's own.
    const QPointF shift(-m_indent, -m_frozenHeight);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Bullet& bullet : bullets()) {
        const QRectF box = bullet.box.translated(shift);
        if (box.bottom() < exposed.top() || box.top() > exposed.bottom()) continue;
        // Nested items step from a filled dot to a ring, then to a square, as printed lists do.
        if (bullet.depth >= 3) {
            painter.fillRect(box.adjusted(0.5, 0.5, -0.5, -0.5), ink);
        } else if (bullet.depth == 2) {
            painter.setPen(QPen(ink, 1.2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(box.adjusted(0.6, 0.6, -0.6, -0.6));
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawEllipse(box);
        }
    }
    painter.restore();
}

QString RichTextBlock::anchorAt(const QPoint& pos) const {
    layoutFor(width());
    const QPointF at(pos.x() - m_indent, pos.y());
    if (at.y() < m_frozenHeight) {
        for (const FrozenLine& line : m_lines)
            for (const auto& [span, href] : line.links)
                if (span.translated(line.origin).contains(at)) return href;
        return {};
    }
    return m_doc->documentLayout()->anchorAt(at - QPointF(0, m_frozenHeight));
}

void RichTextBlock::mouseMoveEvent(QMouseEvent* event) {
    m_links.moved(*this, event->position().toPoint(), m_linksActive, m_selectable);
    QWidget::mouseMoveEvent(event);
}

void RichTextBlock::mousePressEvent(QMouseEvent* event) {
    if (!m_links.pressed(*this, event, m_linksActive)) QWidget::mousePressEvent(event);
}

void RichTextBlock::mouseReleaseEvent(QMouseEvent* event) {
    if (const QString link = m_links.released(*this, event); !link.isEmpty()) {
        Q_EMIT linkActivated(link);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
