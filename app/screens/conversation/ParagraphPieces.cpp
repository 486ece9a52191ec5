#include "screens/conversation/ParagraphPieces.h"

#include "ui/InertText.h"

#include <QVBoxLayout>
#include <algorithm>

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
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

std::shared_ptr<RichTextBlock::Estimate> ParagraphPieces::firstEstimate(const QString& css,
                                                                        const QFont& font) {
    static const QString sample =
        QStringLiteral("the quick brown fox jumps over the lazy dog and then some more words of text ");
    ui::InertDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(font);
    doc.setDefaultStyleSheet(css);
    doc.setHtml(QStringLiteral("<p>") + sample + QStringLiteral("</p>"));
    auto estimate = std::make_shared<RichTextBlock::Estimate>();
    estimate->advance = doc.idealWidth() / sample.size();
    estimate->lineHeight = doc.size().height();
    return estimate;
}

bool ParagraphPieces::setHtml(const QString& html, const QString& css, const QFont& font) {
    if (!m_estimate || css != m_css || font != m_font) {
        m_css = css;
        m_font = font;
        m_estimate = firstEstimate(css, font);
        for (RichTextBlock* piece : std::as_const(m_pieces))
            piece->setDeferred(m_estimate);
    }
    const QList<Piece> next = split(html);
    const bool changed = next.size() != m_pieces.size();
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (i == m_pieces.size()) {
            auto* piece = new RichTextBlock(this);
            piece->setObjectName(QStringLiteral("markdownPiece"));
            piece->setLinksActive(m_linksActive);
            piece->setDeferred(m_estimate);
            if (m_color.isValid()) piece->setTextColor(m_color);
            connect(piece, &RichTextBlock::linkActivated, this, &ParagraphPieces::linkActivated);
            // The first piece laid out tells the others what a line holds.
            connect(piece, &RichTextBlock::estimateLearnt, this, [this] {
                for (RichTextBlock* other : std::as_const(m_pieces))
                    if (!other->hasLines()) other->updateGeometry();
            });
            m_layout->addWidget(piece);
            piece->show();
            m_pieces.append(piece);
        }
        RichTextBlock* piece = m_pieces[i];
        if (i > 0) piece->setJoint(next[i].afterSpace ? QStringLiteral(" ") : QString());
        piece->setHtml(next[i].html, css, font);
    }
    while (m_pieces.size() > next.size()) {
        RichTextBlock* gone = m_pieces.takeLast();
        m_layout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    return changed;
}

void ParagraphPieces::setTextColor(const QColor& color) {
    m_color = color;
    for (RichTextBlock* piece : std::as_const(m_pieces))
        piece->setTextColor(color);
}
