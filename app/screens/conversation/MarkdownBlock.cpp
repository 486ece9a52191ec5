#include "screens/conversation/MarkdownBlock.h"

#include <md4c.h>

namespace {

// Makes the code of a code block: its text with one trailing line break removed (only one), and
// its language from the fence when there is one.
class CodeBlockBuilder {
public:
    static void build(MarkdownBlock& block, const QString& text, const QString& language) {
        block.kind = MarkdownBlock::Kind::Code;
        block.code = text.endsWith(QLatin1Char('\n')) ? text.chopped(1) : text;
        if (!language.isEmpty()) block.language = language;
    }
};

void appendEscaped(QString& out, const char* text, unsigned size) {
    out += QString::fromUtf8(text, qsizetype(size)).toHtmlEscaped();
}

QString attribute(const MD_ATTRIBUTE& attr) {
    return attr.text ? QString::fromUtf8(attr.text, qsizetype(attr.size)) : QString();
}

const char* alignAttribute(MD_ALIGN align) {
    switch (align) {
    case MD_ALIGN_LEFT:
        return " align=\"left\"";
    case MD_ALIGN_CENTER:
        return " align=\"center\"";
    case MD_ALIGN_RIGHT:
        return " align=\"right\"";
    default:
        return "";
    }
}

// Collects the top-level blocks while md4c walks the document.
class Collector {
public:
    QList<MarkdownBlock> blocks;

    int enter(MD_BLOCKTYPE type, void* detail) {
        ++m_depth;
        if (m_depth == 2) {
            blocks.append(MarkdownBlock{});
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
        switch (type) {
        case MD_BLOCK_QUOTE:
            out += QLatin1String("<blockquote>");
            break;
        case MD_BLOCK_UL:
            out += QLatin1String("<ul>");
            break;
        case MD_BLOCK_OL: {
            const auto* ol = static_cast<MD_BLOCK_OL_DETAIL*>(detail);
            out +=
                ol->start == 1 ? QStringLiteral("<ol>") : QStringLiteral("<ol start=\"%1\">").arg(ol->start);
            break;
        }
        case MD_BLOCK_LI: {
            const auto* li = static_cast<MD_BLOCK_LI_DETAIL*>(detail);
            out += QLatin1String("<li>");
            if (li->is_task) {
                const bool checked = li->task_mark == 'x' || li->task_mark == 'X';
                out += checked ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 ");
            }
            break;
        }
        case MD_BLOCK_HR:
            out += QLatin1String("<hr/>");
            break;
        case MD_BLOCK_H:
            out += QStringLiteral("<h%1>").arg(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
            break;
        case MD_BLOCK_CODE:
            out += QLatin1String("<pre>");
            break;
        case MD_BLOCK_HTML:
            out += QLatin1String("<p>");
            break;
        case MD_BLOCK_P:
            out += QLatin1String("<p>");
            break;
        case MD_BLOCK_TABLE:
            out += QLatin1String("<table cellspacing=\"0\" cellpadding=\"6\">");
            break;
        case MD_BLOCK_THEAD:
            out += QLatin1String("<thead>");
            break;
        case MD_BLOCK_TBODY:
            out += QLatin1String("<tbody>");
            break;
        case MD_BLOCK_TR:
            out += QLatin1String("<tr>");
            break;
        case MD_BLOCK_TH:
            out += QLatin1String("<th") +
                   QLatin1String(alignAttribute(static_cast<MD_BLOCK_TD_DETAIL*>(detail)->align)) +
                   QLatin1Char('>');
            break;
        case MD_BLOCK_TD:
            out += QLatin1String("<td") +
                   QLatin1String(alignAttribute(static_cast<MD_BLOCK_TD_DETAIL*>(detail)->align)) +
                   QLatin1Char('>');
            break;
        default:
            break;
        }
        return 0;
    }

    int leave(MD_BLOCKTYPE type, void* detail) {
        const int depth = m_depth--;
        if (depth == 2 && (type == MD_BLOCK_QUOTE || type == MD_BLOCK_CODE)) {
            if (type == MD_BLOCK_CODE) {
                CodeBlockBuilder::build(blocks.last(), m_code, m_language);
                m_topCode = false;
            }
            return 0;
        }
        if (depth < 2) return 0;
        QString& out = html();
        switch (type) {
        case MD_BLOCK_QUOTE:
            out += QLatin1String("</blockquote>");
            break;
        case MD_BLOCK_UL:
            out += QLatin1String("</ul>");
            break;
        case MD_BLOCK_OL:
            out += QLatin1String("</ol>");
            break;
        case MD_BLOCK_LI:
            out += QLatin1String("</li>");
            break;
        case MD_BLOCK_H:
            out += QStringLiteral("</h%1>").arg(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
            break;
        case MD_BLOCK_CODE: {
            // The pre keeps its last line break out, like the top-level code blocks.
            if (out.endsWith(QLatin1Char('\n'))) out.chop(1);
            out += QLatin1String("</pre>");
            break;
        }
        case MD_BLOCK_HTML:
        case MD_BLOCK_P:
            out += QLatin1String("</p>");
            break;
        case MD_BLOCK_TABLE:
            out += QLatin1String("</table>");
            break;
        case MD_BLOCK_THEAD:
            out += QLatin1String("</thead>");
            break;
        case MD_BLOCK_TBODY:
            out += QLatin1String("</tbody>");
            break;
        case MD_BLOCK_TR:
            out += QLatin1String("</tr>");
            break;
        case MD_BLOCK_TH:
            out += QLatin1String("</th>");
            break;
        case MD_BLOCK_TD:
            out += QLatin1String("</td>");
            break;
        default:
            break;
        }
        return 0;
    }

    int enterSpan(MD_SPANTYPE type, void* detail) {
        if (blocks.isEmpty()) return 0;
        QString& out = html();
        switch (type) {
        case MD_SPAN_EM:
            out += QLatin1String("<i>");
            break;
        case MD_SPAN_STRONG:
            out += QLatin1String("<b>");
            break;
        case MD_SPAN_U:
            out += QLatin1String("<u>");
            break;
        case MD_SPAN_DEL:
            out += QLatin1String("<s>");
            break;
        case MD_SPAN_CODE:
            out += QLatin1String("<code>");
            break;
        case MD_SPAN_A: {
            const auto* a = static_cast<MD_SPAN_A_DETAIL*>(detail);
            out += QLatin1String("<a href=\"") + attribute(a->href).toHtmlEscaped() + QLatin1String("\">");
            break;
        }
        // Pictures are not fetched into an answer; their alternative text stands in.
        case MD_SPAN_IMG:
            ++m_inImage;
            break;
        default:
            break;
        }
        return 0;
    }

    int leaveSpan(MD_SPANTYPE type) {
        if (blocks.isEmpty()) return 0;
        QString& out = html();
        switch (type) {
        case MD_SPAN_EM:
            out += QLatin1String("</i>");
            break;
        case MD_SPAN_STRONG:
            out += QLatin1String("</b>");
            break;
        case MD_SPAN_U:
            out += QLatin1String("</u>");
            break;
        case MD_SPAN_DEL:
            out += QLatin1String("</s>");
            break;
        case MD_SPAN_CODE:
            out += QLatin1String("</code>");
            break;
        case MD_SPAN_A:
            out += QLatin1String("</a>");
            break;
        case MD_SPAN_IMG:
            --m_inImage;
            break;
        default:
            break;
        }
        return 0;
    }

    int text(MD_TEXTTYPE type, const char* text, unsigned size) {
        if (blocks.isEmpty()) return 0;
        if (m_topCode) {
            m_code += QString::fromUtf8(text, qsizetype(size));
            return 0;
        }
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

    int m_depth = 0;
    int m_inImage = 0;
    bool m_topCode = false;
    QString m_code;
    QString m_language;
};

} // namespace

QList<MarkdownBlock> MarkdownBlock::parse(const QString& markdown) {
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
    Collector collector;
    md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, &collector);
    return std::move(collector.blocks);
}
