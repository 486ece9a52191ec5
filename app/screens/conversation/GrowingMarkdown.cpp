#include "screens/conversation/GrowingMarkdown.h"

#include <algorithm>
#include <utility>

namespace {

// Characters of a paragraph's text after which it is read again only from its last lines.
constexpr qsizetype paragraphCutStep = 2048;

// The code of the line put above the lines of an indented code block read again on their own.
const QString indentedHead = QStringLiteral("x\n");

bool isParagraph(const MarkdownBlock& block) {
    return block.kind == MarkdownBlock::Kind::Text && block.html.startsWith(QLatin1String("<p>")) &&
           block.html.endsWith(QLatin1String("</p>"));
}

// Where, from `from` on, `text` first holds a character that markdown may give a meaning inside
// a paragraph (emphasis, code, links, escapes, entities, autolinks); its end when nowhere.
qsizetype plainEnd(QStringView text, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i) {
        switch (text.at(i).unicode()) {
        case u'\\':
        case u'`':
        case u'*':
        case u'_':
        case u'~':
        case u'[':
        case u']':
        case u'!':
        case u'<':
        case u'>':
        case u'&':
        case u':':
        case u'@':
            return i;
        case u'w':
        case u'W':
            if (text.mid(i, 4).compare(QLatin1String("www."), Qt::CaseInsensitive) == 0) return i;
            break;
        default:
            break;
        }
    }
    return text.size();
}

// A line of only rules, dashes, colons and bars: below a paragraph it can make the paragraph a
// heading or its last line a table's head.
bool hasUnderline(QStringView text) {
    bool mark = false;
    bool other = false;
    for (const QChar c : text) {
        if (c == u'\n') {
            if (mark && !other) return true;
            mark = other = false;
        } else if (c == u'=' || c == u'-') {
            mark = true;
        } else if (c != u' ' && c != u'\t' && c != u'\r' && c != u'|' && c != u':') {
            other = true;
        }
    }
    return mark && !other;
}

// Where the line that starts at `from` ends, its line break left out; `next` is where the line
// after it starts (the text's end after its last line). A line ends at "\n", "\r\n" or a "\r"
// of its own, as markdown reads it.
qsizetype lineEnd(QStringView text, qsizetype from, qsizetype* next) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            *next = i + 1;
            return i;
        }
        if (text[i] == u'\r') {
            *next = i + 1 < text.size() && text[i + 1] == u'\n' ? i + 2 : i + 1;
            return i;
        }
    }
    *next = text.size();
    return text.size();
}

// Where the line holding the text's last character starts, when that is at `from` or later;
// `from` otherwise. A "\r" at the very end may still become "\r\n", so the line it ends is
// the last one.
qsizetype lastLineStart(QStringView text, qsizetype from) {
    for (qsizetype i = text.size() - 2; i >= from; --i)
        if (text[i] == u'\n' || (text[i] == u'\r' && text[i + 1] != u'\n')) return qMax(from, i + 1);
    return from;
}

// The fence a line opens a code block with: up to three spaces, then three or more backticks or
// tildes (a backtick fence's words hold no backtick). Its size is 0 when the line is none.
struct Fence {
    QChar mark;
    qsizetype size = 0;
};

Fence openingFence(QStringView line) {
    qsizetype i = 0;
    while (i < 3 && i < line.size() && line[i] == u' ')
        ++i;
    if (i == line.size() || (line[i] != u'`' && line[i] != u'~')) return {};
    const QChar mark = line[i];
    const qsizetype from = i;
    while (i < line.size() && line[i] == mark)
        ++i;
    if (i - from < 3 || (mark == u'`' && line.mid(i).contains(u'`'))) return {};
    return {mark, i - from};
}

// The line may close a block opened by `fence`: up to three spaces, at least as many of its
// marks, then nothing but spaces.
bool closesFence(QStringView line, const Fence& fence) {
    qsizetype i = 0;
    while (i < 3 && i < line.size() && line[i] == u' ')
        ++i;
    const qsizetype from = i;
    while (i < line.size() && line[i] == fence.mark)
        ++i;
    return i - from >= fence.size &&
           std::all_of(line.cbegin() + i, line.cend(), [](QChar c) { return c == u' '; });
}

// Takes `text` back to its first `size` characters, with room for `more`. A text that is
// shared (with a view that shows it) is copied once, not truncated and then grown.
void keepStart(QString& text, qsizetype size, qsizetype more) {
    if (text.isDetached()) {
        text.truncate(size);
        return;
    }
    QString copy;
    copy.reserve(size + more);
    copy += QStringView(text).left(size);
    text = std::move(copy);
}

// The line holds nothing but spaces and tabs (its line break aside).
bool isBlank(QStringView line) {
    return std::all_of(line.cbegin(), line.cend(),
                       [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
}

// The line ends a code block indented by four spaces: something other than spaces stands in its
// first four columns.
bool endsIndentedCode(QStringView line) {
    int column = 0;
    for (const QChar c : line) {
        if (column >= 4) return false;
        if (c == u' ')
            ++column;
        else if (c == u'\t')
            column += 4 - column % 4;
        else
            return c != u'\r' && c != u'\n';
    }
    return false;
}

// The fence a line opens a code block with inside quotes or list items: past their marks, a
// fence. Its size is 0 when the line is none.
Fence nestedFence(QStringView line) {
    qsizetype i = 0;
    for (;;) {
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
            ++i;
        if (i < line.size() && line[i] == u'>') {
            ++i;
            continue;
        }
        qsizetype mark = i;
        while (mark < line.size() && mark - i < 9 && line[mark].isDigit())
            ++mark;
        if (mark > i && mark < line.size() && (line[mark] == u'.' || line[mark] == u')'))
            ++mark;
        else if (mark == i && i < line.size() && (line[i] == u'-' || line[i] == u'+' || line[i] == u'*'))
            ++mark;
        else
            break;
        if (mark >= line.size() || (line[mark] != u' ' && line[mark] != u'\t')) break;
        i = mark;
    }
    return openingFence(line.mid(i));
}

// The line may close a fenced block inside quotes or list items: past quote marks and indent,
// a closing fence.
bool mayCloseNested(QStringView line, const Fence& fence) {
    qsizetype i = 0;
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t' || line[i] == u'>'))
        ++i;
    return closesFence(line.mid(i), fence);
}

// Where the lines of a code block from `from` on are read again next time: at the blank lines
// before its last line with anything on it, so that the lines above end in such a line (blank
// lines at a block's end are not yet its code). Inside quotes, a line of quote marks alone counts
// as blank: its code is empty.
qsizetype codeCut(QStringView text, qsizetype from, bool quoted = false) {
    qsizetype cut = from;
    qsizetype blank = -1;
    for (qsizetype at = from, next = 0; at < text.size(); at = next) {
        const qsizetype end = lineEnd(text, at, &next);
        const QStringView line = text.mid(at, end - at);
        if (quoted ? std::all_of(line.cbegin(), line.cend(),
                                 [](QChar c) { return c == u' ' || c == u'\t' || c == u'>'; })
                   : isBlank(line)) {
            if (blank < 0) blank = at;
        } else {
            cut = blank >= 0 ? blank : at;
            blank = -1;
        }
    }
    return cut;
}

// Where the rich text's last code element ends ("</pre>") when only closing tags follow it, such
// as those of the list item and list it ends; -1 otherwise. Only those last tags are looked at:
// the text may be megabytes.
qsizetype codeEndingTags(QStringView html) {
    qsizetype end = html.size();
    while (end > 0 && html[end - 1] == u'>') {
        const qsizetype open = html.lastIndexOf(u'<', end - 1);
        if (open < 0 || open + 2 >= end || html[open + 1] != u'/') return -1;
        const QStringView name = html.mid(open + 2, end - 1 - open - 2);
        if (name == u"pre") return open;
        if (!std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLetterOrNumber(); })) return -1;
        end = open;
    }
    return -1;
}

} // namespace

const QList<MarkdownBlock>& GrowingMarkdown::parse(const QString& markdown, qsizetype size) {
    size = qBound(qsizetype(0), size, markdown.size());
    const QStringView text = QStringView(markdown).left(size);
    // More of the very characters read last (a long text read a piece at a time) grows them
    // without comparing them.
    const qsizetype before = m_size;
    const bool grows =
        size >= before && (markdown.constData() == m_text.constData() || text.startsWith(this->text()));
    m_text = markdown;
    m_size = size;
    if (!grows) {
        m_paragraph = -1;
        m_code = -1;
        m_nestedMiss = -1;
    }
    // Lines of an open code block define no link reference, so they are read on even after one.
    if (grows && readCode(text)) return m_blocks;
    // A reference's "]:" may straddle the old end.
    m_references =
        (grows && m_references) || text.mid(grows ? qMax(qsizetype(0), before - 1) : 0).contains(u"]:");
    if (grows && !m_references && readTail(text)) return m_blocks;
    const bool restart = m_restartIndex >= 0 && grows && !m_references;
    const qsizetype from = restart ? m_restart : 0;
    QList<qsizetype> starts;
    QList<MarkdownBlock> read = MarkdownBlock::parse(text.mid(from), &starts);
    m_read = size - from;
    if (restart) {
        // The tail read on its own must give the block it starts with as the whole text did,
        // or the cut was not where that block starts.
        if (!m_restartChecked || (!read.isEmpty() && m_restartIndex < m_blocks.size() &&
                                  read.first() == m_blocks.at(m_restartIndex))) {
            const qsizetype kept = m_restartIndex;
            m_blocks.resize(kept);
            m_blocks.append(std::move(read));
            for (qsizetype& start : starts)
                if (start >= 0) start += from;
            m_starts.resize(kept);
            m_starts.append(starts);
            m_kept = kept;
            remember();
            return m_blocks;
        }
        read = MarkdownBlock::parse(text, &starts);
        m_read = size;
    }
    m_blocks = std::move(read);
    m_starts = std::move(starts);
    m_kept = 0;
    remember();
    return m_blocks;
}

bool GrowingMarkdown::readTail(QStringView markdown) {
    if (m_cut <= 0 || m_paragraph != m_blocks.size() - 1) return false;
    const QStringView tail = markdown.mid(m_cut);
    if (hasUnderline(tail)) return false;
    // Cut inside a word, the word read on its own must read as its end does in the whole: an
    // address or a link found by its "@", ":" or "www." would take in the letters above the cut.
    if (m_cutInWord) {
        qsizetype word = 0;
        while (word < tail.size() && !tail.at(word).isSpace())
            ++word;
        if (plainEnd(tail.left(word), 0) < word) return false;
    }
    QList<qsizetype> starts;
    QList<MarkdownBlock> read = MarkdownBlock::parse(tail, &starts);
    if (read.isEmpty() || starts.first() != 0 || !isParagraph(read.first())) return false;
    // The text above the cut and the one after it are one paragraph: the rich text of the
    // paragraph up to the cut is kept, the tail's goes on from there.
    QString html = std::move(m_blocks[m_paragraph].html);
    keepStart(html, m_cutSize, read.first().html.size());
    html += QStringView(read.first().html).mid(3);
    read.first().html = std::move(html);
    m_blocks.resize(m_paragraph);
    m_blocks.append(std::move(read));
    m_starts.resize(m_paragraph);
    m_starts.append(m_paragraphStart);
    for (qsizetype i = 1; i < starts.size(); ++i)
        m_starts.append(starts[i] >= 0 ? starts[i] + m_cut : -1);
    m_read = tail.size();
    m_kept = m_paragraph;
    remember();
    return true;
}

bool GrowingMarkdown::closes(QStringView line) const {
    if (m_codeShape == CodeShape::indented) return endsIndentedCode(line);
    if (!closesFence(line, {m_fenceChar, m_fenceSize})) return false;
    // As the reader takes it: under the fence line, it leaves no code.
    QString lines = m_fence;
    lines += line;
    const QList<MarkdownBlock> read = MarkdownBlock::parse(lines);
    return !read.isEmpty() && read.first().kind == MarkdownBlock::Kind::Code && read.first().code.isEmpty();
}

std::optional<QString> GrowingMarkdown::codeLines(QStringView markdown, qsizetype from, qsizetype to) const {
    if (from >= to) return QString();
    // Under its fence line alone (or a line of indented code) the lines read as they do in the
    // block: only a closing line ends it, and the indent is taken off them alike.
    QString lines;
    lines.reserve(m_fence.size() + to - from);
    lines += m_fence;
    lines += markdown.mid(from, to - from);
    QList<MarkdownBlock> read = MarkdownBlock::parse(lines);
    if (read.size() != 1 || read.first().kind != MarkdownBlock::Kind::Code) return std::nullopt;
    // Each line goes with its line break; the block's code leaves out only its last one.
    QString code = std::move(read.first().code) + QLatin1Char('\n');
    if (m_codeShape != CodeShape::indented) return code;
    // The line put above them is code of its own.
    if (!code.startsWith(indentedHead)) return std::nullopt;
    return code.mid(indentedHead.size());
}

std::optional<QString> GrowingMarkdown::nestedLines(QStringView markdown, qsizetype from,
                                                    qsizetype to) const {
    // Under the text of its block up to its fence line the lines read as they do in the block:
    // the quotes and list items around them take their marks and indent off alike.
    QString lines;
    lines.reserve(m_fence.size() + to - from);
    lines += m_fence;
    lines += markdown.mid(from, to - from);
    const QList<MarkdownBlock> read = MarkdownBlock::parse(lines);
    if (read.size() != 1) return std::nullopt;
    // Still the same block with the code block last in it, open or closed by its last line.
    const QStringView html = read.first().html;
    const QStringView shown = m_blocks[m_code].html;
    if (read.first().kind != m_blocks[m_code].kind || html.size() < m_codeHead + m_codeTail.size() ||
        !html.endsWith(m_codeTail) || html.left(m_codeHead) != shown.left(m_codeHead))
        return std::nullopt;
    const QStringView code = html.mid(m_codeHead, html.size() - m_codeHead - m_codeTail.size());
    if (code.contains(u'<')) return std::nullopt;
    return code.toString();
}

void GrowingMarkdown::keepCode(QString& code, qsizetype more) const {
    // Back to the kept lines: the last line read before is dropped, or the line break the block
    // took off their end is put back.
    keepStart(code, qMin(code.size(), m_codeKept), more + 1);
    if (code.size() < m_codeKept) code += QLatin1Char('\n');
}

bool GrowingMarkdown::readCode(QStringView markdown) {
    const qsizetype last = m_blocks.size() - 1;
    if (m_code < 0 || m_code != last || m_codeEnd >= 0) return false;
    if (m_codeShape == CodeShape::nested) return readNestedCode(markdown);
    const bool fenced = m_codeShape == CodeShape::fenced;
    // The first line from the cut on that closes the block, if one has come.
    qsizetype closing = -1;
    qsizetype after = -1;
    bool ended = false;
    for (qsizetype at = m_codeCut; at < markdown.size();) {
        qsizetype next = 0;
        const qsizetype end = lineEnd(markdown, at, &next);
        if (closes(markdown.mid(at, end - at))) {
            closing = at;
            // A fence line is the block's own; a line that ends indented code is the next block's,
            // and ends the code as soon as it shows anything.
            after = fenced ? next : at;
            ended = !fenced || next > end;
            break;
        }
        at = next;
    }
    // A closing line whose line break has come is final: nothing after it changes the block or
    // anything above it, and what follows is read on its own.
    if (closing >= 0 && ended) {
        const QStringView rest = markdown.mid(after);
        // References defined above would reach into what follows, and ones defined there above.
        if (m_references || rest.contains(u"]:")) return false;
        const std::optional<QString> lines = codeLines(markdown, m_codeCut, closing);
        if (!lines) return false;
        QList<qsizetype> starts;
        QList<MarkdownBlock> read = MarkdownBlock::parse(rest, &starts);
        QString& code = m_blocks[last].code;
        keepCode(code, lines->size());
        code += *lines;
        if (code.endsWith(QLatin1Char('\n'))) code.chop(1);
        m_blocks.append(std::move(read));
        for (const qsizetype start : std::as_const(starts))
            m_starts.append(start >= 0 ? start + after : -1);
        m_read = markdown.size() - m_codeCut;
        m_codeEnd = after;
        m_kept = m_code + 1;
        remember();
        return true;
    }
    // Open still: the lines above the last one are kept, the last is read again next time. A
    // closing line without its line break yet ends the block with no more code.
    const qsizetype cut =
        closing >= 0 ? closing : (fenced ? lastLineStart(markdown, m_codeCut) : codeCut(markdown, m_codeCut));
    const std::optional<QString> above = codeLines(markdown, m_codeCut, cut);
    const std::optional<QString> lastLine =
        closing >= 0 ? QString() : codeLines(markdown, cut, markdown.size());
    if (!above || !lastLine) return false;
    QString& code = m_blocks[last].code;
    keepCode(code, above->size() + lastLine->size());
    code += *above;
    m_codeKept = code.size();
    code += *lastLine;
    if (code.endsWith(QLatin1Char('\n'))) code.chop(1);
    m_read = markdown.size() - m_codeCut;
    m_codeCut = cut;
    m_kept = last;
    return true;
}

bool GrowingMarkdown::readNestedCode(QStringView markdown) {
    // A line that may close the block is left to a whole read: under the fence line alone the
    // lines after it would be code.
    for (qsizetype at = m_codeCut, next = 0; at < markdown.size(); at = next) {
        const qsizetype end = lineEnd(markdown, at, &next);
        if (mayCloseNested(markdown.mid(at, end - at), {m_fenceChar, m_fenceSize})) return false;
    }
    const qsizetype cut = codeCut(markdown, m_codeCut, true);
    const std::optional<QString> above = nestedLines(markdown, m_codeCut, cut);
    const std::optional<QString> rest = nestedLines(markdown, cut, markdown.size());
    // The lines above the cut's new place are added to the kept code, the rest is read again
    // next time. Lines that give no code of their own may end the block (a quote's end) and take
    // the line break of the code above them away: read whole then.
    if (!above || !rest || rest->isEmpty() || (cut > m_codeCut && above->isEmpty())) return false;
    const qsizetype last = m_blocks.size() - 1;
    QString& html = m_blocks[last].html;
    keepStart(html, m_codeKept, above->size() + rest->size() + m_codeTail.size() + 1);
    if (cut > m_codeCut) {
        html += *above;
        html += QLatin1Char('\n');
    }
    m_codeKept = html.size();
    html += *rest;
    html += m_codeTail;
    m_read = m_fence.size() + markdown.size() - m_codeCut;
    m_codeCut = cut;
    m_kept = last;
    return true;
}

void GrowingMarkdown::followCode() {
    // A closed block kept as it was is followed still; any other is looked for again.
    if (m_code >= 0 && (m_codeEnd < 0 || m_code >= m_kept)) m_code = -1;
    if (m_code >= 0) return;
    const QStringView text = this->text();
    const qsizetype last = m_blocks.size() - 1;
    for (qsizetype i = last; i >= 0 && i >= last - 1; --i) {
        const MarkdownBlock& block = m_blocks[i];
        if (block.kind != MarkdownBlock::Kind::Code || m_starts[i] < 0) continue;
        // A fenced block starts at its fence line, an indented one at its first line of code.
        qsizetype at = m_starts[i];
        qsizetype next = 0;
        qsizetype end = lineEnd(text, at, &next);
        const QStringView first = text.mid(at, end - at);
        const Fence fence = openingFence(first);
        if (fence.size == 0) {
            if (!block.language && !isBlank(first) && !endsIndentedCode(first) && followIndented(i)) return;
            continue;
        }
        const QString fenceLine = text.mid(at, next - at).toString();
        const QList<MarkdownBlock> opened = MarkdownBlock::parse(fenceLine);
        if (opened.size() != 1 || opened.first().kind != MarkdownBlock::Kind::Code ||
            opened.first().language != block.language)
            continue;
        m_codeShape = CodeShape::fenced;
        m_fence = fenceLine;
        m_fenceChar = fence.mark;
        m_fenceSize = fence.size;
        // Its closing line, if one has come.
        const qsizetype codeFrom = next;
        bool closing = false;
        for (at = codeFrom; at < text.size() && !closing; at = next) {
            end = lineEnd(text, at, &next);
            closing = closes(text.mid(at, end - at));
        }
        // Without its line break a closing line may still become code.
        if (closing && next > end) {
            m_code = i;
            m_codeEnd = next;
            return;
        }
        if (closing || i != last) continue;
        // Open: read on from its last line. The code above that line is the block's code less
        // that line's.
        const qsizetype cut = lastLineStart(text, codeFrom);
        const std::optional<QString> lastLine = codeLines(text, cut, text.size());
        if (!lastLine || lastLine->isEmpty() || !block.code.endsWith(QStringView(*lastLine).chopped(1)))
            return;
        m_code = i;
        m_codeEnd = -1;
        m_codeCut = cut;
        m_codeKept = block.code.size() - (lastLine->size() - 1);
        return;
    }
    if (last >= 0) followNestedCode(last);
}

bool GrowingMarkdown::followIndented(qsizetype i) {
    const QStringView text = this->text();
    const MarkdownBlock& block = m_blocks[i];
    m_codeShape = CodeShape::indented;
    m_fence = indentedHead;
    m_fence.prepend(QStringLiteral("    "));
    // The line that ends it, if one has come: what follows is read on its own from there.
    qsizetype next = 0;
    for (qsizetype at = m_starts[i]; at < text.size(); at = next) {
        const qsizetype end = lineEnd(text, at, &next);
        if (endsIndentedCode(text.mid(at, end - at))) {
            m_code = i;
            m_codeEnd = at;
            return true;
        }
    }
    if (i != m_blocks.size() - 1) return false;
    // Open: read on from the blank lines before its last line with anything on it.
    const qsizetype cut = codeCut(text, m_starts[i]);
    const std::optional<QString> lastLines = codeLines(text, cut, text.size());
    if (!lastLines || lastLines->isEmpty() || !block.code.endsWith(QStringView(*lastLines).chopped(1)))
        return false;
    m_code = i;
    m_codeEnd = -1;
    m_codeCut = cut;
    m_codeKept = block.code.size() - (lastLines->size() - 1);
    return true;
}

void GrowingMarkdown::followNestedCode(qsizetype last) {
    const MarkdownBlock& block = m_blocks[last];
    const qsizetype start = m_starts[last];
    if (block.kind == MarkdownBlock::Kind::Code || start < 0) return;
    // A code block ends the list or quote: its rich text ends in the code and closing tags.
    const qsizetype pre = codeEndingTags(block.html);
    if (pre < 0) return;
    // Its fence is the last line that may open one; a line tried before is not tried again.
    const QStringView text = this->text();
    qsizetype fence = -1;
    qsizetype fenceNext = -1;
    for (qsizetype end = text.size(); end > start;) {
        const qsizetype at = lastLineStart(text.left(end), start);
        qsizetype next = 0;
        const qsizetype lineEnds = lineEnd(text, at, &next);
        if (const Fence opens = nestedFence(text.mid(at, lineEnds - at)); opens.size > 0) {
            fence = at;
            fenceNext = next;
            m_fenceChar = opens.mark;
            m_fenceSize = opens.size;
            break;
        }
        end = at;
    }
    if (fence < 0 || fence == m_nestedMiss) return;
    m_nestedMiss = fence;
    // The code of the lines after it is at most six characters of rich text for each of theirs
    // ("&quot;"): a line whose code block would start further up (a closing fence below a long
    // block) opens none, and the block is not read again to find that out.
    const qsizetype most = 6 * (text.size() - fenceNext) + 5;
    if (!QStringView(block.html).left(pre).last(qMin(pre, most)).contains(QLatin1String("<pre>"))) return;
    // Read to its fence line, the block must end in an empty code block with the same rich text
    // before and after it.
    const QString head = text.mid(start, fenceNext - start).toString();
    const QList<MarkdownBlock> opened = MarkdownBlock::parse(head);
    const QString tail = QStringLiteral("</pre>") + block.html.mid(pre + 6);
    if (opened.size() != 1 || opened.first().kind != block.kind ||
        !opened.first().html.endsWith(QStringLiteral("<pre>") + tail))
        return;
    const qsizetype codeHead = opened.first().html.size() - tail.size();
    if (QStringView(opened.first().html).left(codeHead) != QStringView(block.html).left(codeHead)) return;
    m_codeShape = CodeShape::nested;
    m_code = last;
    m_codeEnd = -1;
    m_fence = head;
    m_codeHead = codeHead;
    m_codeTail = tail;
    // Read on from the blank lines before its last line with anything on it, whose code ends the
    // block's. When that cannot be done yet, the fence is tried again when more has come.
    m_nestedMiss = -1;
    const qsizetype cut = codeCut(text, fenceNext, true);
    const std::optional<QString> rest = nestedLines(text, cut, text.size());
    const qsizetype kept = rest ? pre - rest->size() : -1;
    if (!rest || rest->isEmpty() || kept < codeHead ||
        QStringView(block.html).mid(kept, rest->size()) != *rest ||
        (kept > codeHead && block.html.at(kept - 1) != u'\n')) {
        m_code = -1;
        return;
    }
    m_codeCut = cut;
    m_codeKept = kept;
}

void GrowingMarkdown::followParagraph() {
    const QStringView text = this->text();
    const qsizetype last = m_blocks.size() - 1;
    if (last < 0 || !isParagraph(m_blocks[last]) || m_starts[last] < 0) {
        m_paragraph = -1;
        return;
    }
    if (last != m_paragraph || m_starts[last] != m_paragraphStart) {
        m_paragraph = last;
        m_paragraphStart = m_starts[last];
        m_plainTo = m_paragraphStart;
        m_cut = -1;
    }
    // Given up on for this paragraph: its lines did not read as one paragraph on their own.
    if (m_plainTo < 0) return;
    m_plainTo = plainEnd(text, m_plainTo);
    const qsizetype from = m_cut > 0 ? m_cut : m_paragraphStart;
    if (m_plainTo - from < paragraphCutStep) return;
    // The last line start among the plain lines whose line opens with a letter, after a line that
    // does not end in a space (which would end it in a line break, not a soft one).
    const QStringView plain = text.mid(from, m_plainTo - from);
    qsizetype at = from + plain.lastIndexOf(u'\n');
    while (at > from && !(at + 1 < m_plainTo && text.at(at + 1).isLetter() && !text.at(at - 1).isSpace()))
        at = from + plain.left(at - from).lastIndexOf(u'\n');
    // The text up to the cut, and what stands between it and the cut: a soft line break, or the
    // spaces before a word.
    qsizetype cut = at + 1;
    qsizetype end = at + 1;
    QStringView between = u"\n";
    bool inWord = false;
    if (at <= from) {
        // One long line: the last word that opens with a letter after spaces within its line,
        // among its last characters; in a line without spaces (a long code or key), a letter
        // after a letter or digit.
        const qsizetype low = qMax(from, m_plainTo - paragraphCutStep);
        cut = m_plainTo - 1;
        while (cut > low && !(text.at(cut).isLetter() && text.at(cut - 1) == u' '))
            --cut;
        if (cut <= low) {
            inWord = true;
            cut = m_plainTo - 1;
            while (cut > low && !(text.at(cut).isLetter() && text.at(cut - 1).isLetterOrNumber()))
                --cut;
            if (cut <= low) return;
        }
        end = cut;
        while (end > from && text.at(end - 1) == u' ')
            --end;
        if (end <= from || text.at(end - 1) == u'\n' || text.at(end - 1) == u'\r') return;
        between = text.mid(end, cut - end);
    }
    // Read on its own, the text up to the cut must be one paragraph, the very rich text the
    // paragraph holds there.
    const QList<MarkdownBlock> piece = MarkdownBlock::parse(text.mid(from, end - from));
    const qsizetype kept = m_cut > 0 ? m_cutSize : 3;
    const QStringView html = m_blocks[last].html;
    if (piece.size() != 1 || !isParagraph(piece.first())) {
        m_plainTo = -1; // not read again every frame
        return;
    }
    const QStringView inner = QStringView(piece.first().html).mid(3, piece.first().html.size() - 7);
    if (html.mid(kept, inner.size()) != inner || html.mid(kept + inner.size(), between.size()) != between) {
        m_plainTo = -1;
        return;
    }
    m_cutSize = kept + inner.size() + between.size();
    m_cut = cut;
    m_cutInWord = inWord;
}

void GrowingMarkdown::remember() {
    // The last block may still grow and the one before it end differently (a table row, a
    // setext underline), so the next text is read again from the start of the one before that.
    m_restartIndex = m_blocks.size() >= 3 ? m_blocks.size() - 2 : -1;
    if (m_restartIndex >= 0 && m_starts.at(m_restartIndex) <= 0) m_restartIndex = -1;
    m_restart = m_restartIndex >= 0 ? m_starts.at(m_restartIndex) : -1;
    m_restartChecked = true;
    followCode();
    // Nothing after a code block closed by its fence changes it or what is above it.
    if (m_code >= 0 && m_codeEnd >= 0 && m_code >= m_restartIndex) {
        m_restartIndex = m_code + 1;
        m_restart = m_codeEnd;
        m_restartChecked = false;
    }
    followParagraph();
}
