#include "screens/conversation/MarkdownBlock.h"

#include <md4c.h>

#include <algorithm>
#include <utility>

namespace {

// Makes the code of a code block: its text with one trailing line break removed (only one), and
// its language from the fence when there is one.
class CodeBlockBuilder {
public:
    static void build(MarkdownBlock& block, QString&& text, const QString& language) {
        block.kind = MarkdownBlock::Kind::Code;
        // Taken over, not copied: a long block's code is megabytes.
        block.code = std::move(text);
        if (block.code.endsWith(QLatin1Char('\n'))) block.code.chop(1);
        if (!language.isEmpty()) block.language = language;
    }
};

void appendEscaped(QString& out, const char* text, unsigned size) {
    // Escaped only when there is something to escape: a long paragraph is one text, and each
    // copy of it counts.
    const QString decoded = QString::fromUtf8(text, qsizetype(size));
    const auto special = [](QChar c) { return c == u'<' || c == u'>' || c == u'&' || c == u'"'; };
    if (std::none_of(decoded.cbegin(), decoded.cend(), special))
        out += decoded;
    else
        out += decoded.toHtmlEscaped();
}

QString attribute(const MD_ATTRIBUTE& attr) {
    return attr.text ? QString::fromUtf8(attr.text, qsizetype(attr.size)) : QString();
}

const char* alignAttribute(MD_ALIGN align) {
    switch (align) {
    case MD_ALIGN_CENTER:
        return " align=\"center\"";
    case MD_ALIGN_RIGHT:
        return " align=\"right\"";
    default:
        // Left, also for a column that names no alignment: its header cell would otherwise be
        // centred over the column's left-aligned cells.
        return " align=\"left\"";
    }
}

// The element a block becomes inside a top-level block; empty for none.
QLatin1String tagOf(MD_BLOCKTYPE type, void* detail) {
    static const char* const headings[] = {"h1", "h2", "h3", "h4", "h5", "h6"};
    switch (type) {
    case MD_BLOCK_QUOTE:
        return QLatin1String("blockquote");
    case MD_BLOCK_UL:
        return QLatin1String("ul");
    case MD_BLOCK_OL:
        return QLatin1String("ol");
    case MD_BLOCK_LI:
        return QLatin1String("li");
    case MD_BLOCK_HR:
        return QLatin1String("hr");
    case MD_BLOCK_H: {
        const unsigned level = static_cast<MD_BLOCK_H_DETAIL*>(detail)->level;
        return QLatin1String(headings[qBound(1u, level, 6u) - 1]);
    }
    case MD_BLOCK_CODE:
        return QLatin1String("pre");
    case MD_BLOCK_HTML:
    case MD_BLOCK_P:
        return QLatin1String("p");
    case MD_BLOCK_TABLE:
        return QLatin1String("table");
    case MD_BLOCK_THEAD:
        return QLatin1String("thead");
    case MD_BLOCK_TBODY:
        return QLatin1String("tbody");
    case MD_BLOCK_TR:
        return QLatin1String("tr");
    case MD_BLOCK_TH:
        return QLatin1String("th");
    case MD_BLOCK_TD:
        return QLatin1String("td");
    default:
        return QLatin1String();
    }
}

// The element an inline span becomes; empty for none.
QLatin1String spanTagOf(MD_SPANTYPE type) {
    switch (type) {
    case MD_SPAN_EM:
        return QLatin1String("i");
    case MD_SPAN_STRONG:
        return QLatin1String("b");
    case MD_SPAN_U:
        return QLatin1String("u");
    case MD_SPAN_DEL:
        return QLatin1String("s");
    case MD_SPAN_CODE:
        return QLatin1String("code");
    case MD_SPAN_A:
        return QLatin1String("a");
    default:
        return QLatin1String();
    }
}

bool nests(MD_BLOCKTYPE type) {
    return type == MD_BLOCK_UL || type == MD_BLOCK_OL || type == MD_BLOCK_QUOTE;
}

// Collects the top-level blocks while md4c walks the document.
class Collector {
public:
    QList<MarkdownBlock> blocks;
    // Where each top-level block starts in the source (UTF-16 offsets of its first line); -1
    // where no text of it tells.
    QList<qsizetype> starts;

    Collector(const char* source, qsizetype size)
        : m_source(source)
        , m_size(size) {}

    int enter(MD_BLOCKTYPE type, void* detail) {
        ++m_depth;
        // Lists and quotes nested deeper than a reader can follow are flattened: their items go on
        // as lines of the deepest item shown. Each nested level costs the rich-text layout more
        // than the one above it, so an unbounded depth would freeze the window.
        if (nests(type) || type == MD_BLOCK_LI) {
            const bool flat =
                m_nesting >= MarkdownBlock::maxNesting && (type != MD_BLOCK_LI || m_flatLists > 0);
            m_flat.append(flat);
            if (nests(type)) {
                ++m_nesting;
                if (flat && type != MD_BLOCK_QUOTE) ++m_flatLists;
            }
            if (flat) {
                // The item's line starts with its first text: an item holding nothing but a deeper
                // list ("- - - x") adds no empty line of its own.
                if (type == MD_BLOCK_LI) m_bulletDue = true;
                return 0;
            }
        }
        if (m_depth == 2) {
            blocks.append(MarkdownBlock{});
            starts.append(-1);
            m_fenced = type == MD_BLOCK_CODE && static_cast<MD_BLOCK_CODE_DETAIL*>(detail)->fence_char != 0;
            if (type == MD_BLOCK_QUOTE) {
                blocks.last().kind = MarkdownBlock::Kind::Quote;
                return 0;
            }
            if (type == MD_BLOCK_CODE) {
                m_topCode = true;
                m_code.clear();
                m_language = attribute(static_cast<MD_BLOCK_CODE_DETAIL*>(detail)->lang);
                return 0;
            }
        }
        if (m_depth < 2) return 0;
        QString& out = html();
        const QLatin1String tag = tagOf(type, detail);
        if (tag.isEmpty()) return 0;
        out += QLatin1Char('<') + tag;
        switch (type) {
        case MD_BLOCK_OL: {
            const unsigned start = static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start;
            if (start != 1) out += QStringLiteral(" start=\"%1\"").arg(start);
            break;
        }
        case MD_BLOCK_TABLE:
            out += QLatin1String(" cellspacing=\"0\" cellpadding=\"8\"");
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD:
            out += QLatin1String(alignAttribute(static_cast<MD_BLOCK_TD_DETAIL*>(detail)->align));
            break;
        default:
            break;
        }
        out += type == MD_BLOCK_HR ? QLatin1String("/>") : QLatin1String(">");
        if (type == MD_BLOCK_LI && static_cast<MD_BLOCK_LI_DETAIL*>(detail)->is_task) {
            const char mark = static_cast<MD_BLOCK_LI_DETAIL*>(detail)->task_mark;
            out += mark == 'x' || mark == 'X' ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 ");
        }
        return 0;
    }

    int leave(MD_BLOCKTYPE type, void* detail) {
        const int depth = m_depth--;
        if (nests(type) || type == MD_BLOCK_LI) {
            const bool flat = m_flat.takeLast();
            if (nests(type)) {
                --m_nesting;
                if (flat && type != MD_BLOCK_QUOTE) --m_flatLists;
            }
            if (flat) return 0;
        }
        if (depth == 2 && (type == MD_BLOCK_QUOTE || type == MD_BLOCK_CODE)) {
            if (type == MD_BLOCK_CODE) {
                CodeBlockBuilder::build(blocks.last(), std::move(m_code), m_language);
                m_code = QString();
                m_topCode = false;
            }
            return 0;
        }
        if (depth < 2 || type == MD_BLOCK_HR) return 0;
        QString& out = html();
        const QLatin1String tag = tagOf(type, detail);
        if (tag.isEmpty()) return 0;
        // The pre keeps its last line break out, like the top-level code blocks.
        if (type == MD_BLOCK_CODE && out.endsWith(QLatin1Char('\n'))) out.chop(1);
        out += QLatin1String("</") + tag + QLatin1Char('>');
        return 0;
    }

    int enterSpan(MD_SPANTYPE type, void* detail) {
        if (blocks.isEmpty()) return 0;
        startDueBullet();
        // Pictures are not fetched into an answer; their alternative text stands in.
        if (type == MD_SPAN_IMG) ++m_inImage;
        const QLatin1String tag = spanTagOf(type);
        if (tag.isEmpty()) return 0;
        QString& out = html();
        out += QLatin1Char('<') + tag;
        if (type == MD_SPAN_A)
            out += QLatin1String(" href=\"") +
                   attribute(static_cast<MD_SPAN_A_DETAIL*>(detail)->href).toHtmlEscaped() + QLatin1Char('"');
        out += QLatin1Char('>');
        return 0;
    }

    int leaveSpan(MD_SPANTYPE type) {
        if (blocks.isEmpty()) return 0;
        if (type == MD_SPAN_IMG) --m_inImage;
        const QLatin1String tag = spanTagOf(type);
        if (!tag.isEmpty()) html() += QLatin1String("</") + tag + QLatin1Char('>');
        return 0;
    }

    int text(MD_TEXTTYPE type, const char* text, unsigned size) {
        if (blocks.isEmpty()) return 0;
        if (starts.last() < 0) noteStart(text);
        if (m_topCode) {
            m_code += QString::fromUtf8(text, qsizetype(size));
            return 0;
        }
        startDueBullet();
        QString& out = html();
        switch (type) {
        case MD_TEXT_NULLCHAR:
            out += QChar(0xFFFD);
            break;
        case MD_TEXT_BR:
            out += m_inImage ? QStringLiteral(" ") : QStringLiteral("<br/>");
            break;
        case MD_TEXT_SOFTBR:
            out += QLatin1Char('\n');
            break;
        // md4c only reports well-formed references; the rich-text reader resolves them.
        case MD_TEXT_ENTITY:
            out += QString::fromUtf8(text, qsizetype(size));
            break;
        default:
            appendEscaped(out, text, size);
            break;
        }
        return 0;
    }

private:
    QString& html() { return blocks.last().html; }
    void startDueBullet() {
        if (std::exchange(m_bulletDue, false)) html() += QStringLiteral("<br/>\u2022 ");
    }

    // The block's first text is on its first line, or for a fenced block below the fence, after
    // the blank lines its code may open with.
    void noteStart(const char* text) {
        if (text < m_source || text >= m_source + m_size) return;
        qsizetype at = text - m_source;
        // Lines end at "\n", "\r\n" or a "\r" of its own.
        const auto lineStart = [this](qsizetype i) {
            while (i > 0 && m_source[i - 1] != '\n' && (m_source[i - 1] != '\r' || m_source[i] == '\n'))
                --i;
            return i;
        };
        const auto blank = [this](qsizetype i) {
            for (; i < m_size && m_source[i] != '\n' && m_source[i] != '\r'; ++i)
                if (m_source[i] != ' ' && m_source[i] != '\t') return false;
            return true;
        };
        at = lineStart(at);
        if (m_fenced) {
            do {
                if (at == 0) return;
                at = lineStart(at - 1);
            } while (blank(at));
        }
        // UTF-16 length of the bytes up to there, counted on from the last start: one unit per
        // character, two for one outside the basic plane.
        for (; m_counted < at; ++m_counted) {
            const auto byte = static_cast<unsigned char>(m_source[m_counted]);
            if ((byte & 0xC0) != 0x80) ++m_units;
            if (byte >= 0xF0) ++m_units;
        }
        starts.last() = m_units;
    }

    const char* m_source;
    qsizetype m_size;
    qsizetype m_counted = 0;
    qsizetype m_units = 0;
    bool m_fenced = false;

    int m_depth = 0;
    // Lists and quotes open around the current block, and whether each list, quote and item
    // entered was flattened.
    int m_nesting = 0;
    int m_flatLists = 0;
    // A flattened item was entered and its line is not started yet.
    bool m_bulletDue = false;
    QList<bool> m_flat;
    int m_inImage = 0;
    bool m_topCode = false;
    QString m_code;
    QString m_language;
};

} // namespace

QList<MarkdownBlock> MarkdownBlock::parse(QStringView markdown) {
    return parse(markdown, nullptr);
}

QList<MarkdownBlock> MarkdownBlock::parse(QStringView markdown, QList<qsizetype>* starts) {
    const QByteArray utf8 = markdown.toUtf8();
    MD_PARSER parser{};
    parser.abi_version = 0;
    // Raw HTML is shown as the text it is.
    parser.flags = MD_DIALECT_GITHUB | MD_FLAG_NOHTML;
    parser.enter_block = [](MD_BLOCKTYPE t, void* d, void* u) {
        return static_cast<Collector*>(u)->enter(t, d);
    };
    parser.leave_block = [](MD_BLOCKTYPE t, void* d, void* u) {
        return static_cast<Collector*>(u)->leave(t, d);
    };
    parser.enter_span = [](MD_SPANTYPE t, void* d, void* u) {
        return static_cast<Collector*>(u)->enterSpan(t, d);
    };
    parser.leave_span = [](MD_SPANTYPE t, void*, void* u) {
        return static_cast<Collector*>(u)->leaveSpan(t);
    };
    parser.text = [](MD_TEXTTYPE t, const MD_CHAR* s, MD_SIZE n, void* u) {
        return static_cast<Collector*>(u)->text(t, s, n);
    };
    Collector collector(utf8.constData(), utf8.size());
    md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, &collector);
    if (starts) *starts = std::move(collector.starts);
    return std::move(collector.blocks);
}
