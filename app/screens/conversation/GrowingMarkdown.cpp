#include "screens/conversation/GrowingMarkdown.h"

#include <algorithm>
#include <utility>

namespace {

// Characters of a paragraph's text after which it is read again only from its last lines.
constexpr qsizetype paragraphCutStep = 2048;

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
    if (!closesFence(line, {m_fenceChar, m_fenceSize})) return false;
    // As the reader takes it: under the fence line, it leaves no code.
    QString lines = m_fence;
    lines += line;
    const QList<MarkdownBlock> read = MarkdownBlock::parse(lines);
    return !read.isEmpty() && read.first().kind == MarkdownBlock::Kind::Code && read.first().code.isEmpty();
}

std::optional<QString> GrowingMarkdown::codeLines(QStringView markdown, qsizetype from, qsizetype to) const {
    if (from >= to) return QString();
    // Under its fence line alone the lines read as they do in the block: only a closing line
    // ends it, and the fence's indent is taken off them alike.
    QString lines;
    lines.reserve(m_fence.size() + to - from);
    lines += m_fence;
    lines += markdown.mid(from, to - from);
    QList<MarkdownBlock> read = MarkdownBlock::parse(lines);
    if (read.size() != 1 || read.first().kind != MarkdownBlock::Kind::Code) return std::nullopt;
    // Each line goes with its line break; the block's code leaves out only its last one.
    return std::move(read.first().code) + QLatin1Char('\n');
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
    // The first line from the cut on that closes the block, if one has come.
    qsizetype closing = -1;
    qsizetype after = -1;
    bool ended = false;
    for (qsizetype at = m_codeCut; at < markdown.size();) {
        qsizetype next = 0;
        const qsizetype end = lineEnd(markdown, at, &next);
        if (closes(markdown.mid(at, end - at))) {
            closing = at;
            after = next;
            ended = next > end;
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
    const qsizetype cut = closing >= 0 ? closing : lastLineStart(markdown, m_codeCut);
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

void GrowingMarkdown::followCode() {
    // A closed block kept as it was is followed still; any other is looked for again.
    if (m_code >= 0 && (m_codeEnd < 0 || m_code >= m_kept)) m_code = -1;
    if (m_code >= 0) return;
    const QStringView text = this->text();
    const qsizetype last = m_blocks.size() - 1;
    for (qsizetype i = last; i >= 0 && i >= last - 1; --i) {
        const MarkdownBlock& block = m_blocks[i];
        if (block.kind != MarkdownBlock::Kind::Code || m_starts[i] < 0) continue;
        // A fenced block starts at its fence line.
        qsizetype at = m_starts[i];
        qsizetype next = 0;
        qsizetype end = lineEnd(text, at, &next);
        const Fence fence = openingFence(text.mid(at, end - at));
        if (fence.size == 0) continue;
        const QString fenceLine = text.mid(at, next - at).toString();
        const QList<MarkdownBlock> opened = MarkdownBlock::parse(fenceLine);
        if (opened.size() != 1 || opened.first().kind != MarkdownBlock::Kind::Code ||
            opened.first().language != block.language)
            continue;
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
    if (at <= from) {
        // One long line: the last word that opens with a letter after spaces within its line,
        // among its last characters.
        const qsizetype low = qMax(from, m_plainTo - paragraphCutStep);
        cut = m_plainTo - 1;
        while (cut > low && !(text.at(cut).isLetter() && text.at(cut - 1) == u' '))
            --cut;
        if (cut <= low) return;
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
