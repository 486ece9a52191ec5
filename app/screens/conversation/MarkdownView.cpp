#include "screens/conversation/MarkdownView.h"

#include "models/ChatMessage.h"
#include "screens/CardMarkdown.h"
#include "screens/conversation/CodeBlock.h"
#include "screens/conversation/ParagraphPieces.h"
#include "screens/conversation/RichTextBlock.h"
#include "screens/conversation/TextSelection.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/LineHeight.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QScopeGuard>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr int quoteRule = 3;
constexpr int quoteIndent = 14;

QString pt(qreal px) {
    return QString::number(px * 72.0 / 96.0) + QStringLiteral("pt");
}

// Rich text that shows some text: a character other than a space outside its tags. A block
// without any (a rule, an empty heading or item) is left out of a joined text, which would show
// it otherwise than it shows alone.
bool showsText(const QString& html) {
    bool inTag = false;
    for (const QChar c : html) {
        if (inTag)
            inTag = c != u'>';
        else if (c == u'<')
            inTag = true;
        else if (!c.isSpace())
            return true;
    }
    return false;
}

// Where the name of the first tag of `html` ends when it is one that takes a top margin (a
// paragraph, heading, list, preformatted text or rule); 0 otherwise.
qsizetype firstTagEnd(QStringView html) {
    static const QLatin1String names[] = {QLatin1String("pre"), QLatin1String("ul"), QLatin1String("ol"),
                                          QLatin1String("hr"),  QLatin1String("h1"), QLatin1String("h2"),
                                          QLatin1String("h3"),  QLatin1String("h4"), QLatin1String("h5"),
                                          QLatin1String("h6"),  QLatin1String("p")};
    if (!html.startsWith(u'<')) return 0;
    for (const QLatin1String name : names) {
        if (!html.mid(1).startsWith(name)) continue;
        const qsizetype end = 1 + name.size();
        // The whole name: what follows is no letter, digit or underscore.
        if (end < html.size() && (html[end].isLetterOrNumber() || html[end] == u'_')) continue;
        return end;
    }
    return 0;
}

} // namespace

namespace {

// Card markdown is shown by this view too, in the quieter card style.
const bool cardMakerSet =
    cardmarkdown::setMaker([](AppState& state, const QString& markdown, QWidget* parent) -> QWidget* {
        auto* view = new MarkdownView(state, MarkdownStyle::card(), parent);
        view->setObjectName(QStringLiteral("markdown"));
        view->setMarkdown(markdown);
        return view;
    });

} // namespace

MarkdownView::MarkdownView(AppState& state, const MarkdownStyle& style, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_style(style) {
    setObjectName(QStringLiteral("markdownView"));
    // The column draws nothing itself: a text that grows draws only its changed blocks.
    setAttribute(Qt::WA_StaticContents);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(blockGap);
    m_frame.setSingleShot(true);
    m_frame.setInterval(frameMs);
    connect(&m_frame, &QTimer::timeout, this, &MarkdownView::flush);
    m_build.setSingleShot(true);
    m_build.setInterval(0);
    connect(&m_build, &QTimer::timeout, this, [this] { buildAbove(buildSliceMs); });
    m_read.setSingleShot(true);
    m_read.setInterval(0);
    connect(&m_read, &QTimer::timeout, this, &MarkdownView::readSome);
    m_css = css();
    if (m_style.selectable && !m_style.sharedSelection) {
        m_selection = new TextSelection(this);
        connect(m_selection, &TextSelection::selectionChanged, this, &MarkdownView::selectionChanged);
        // Everything selected is the whole text, the blocks not built yet included.
        m_selection->setBeforeSelectAll([this] { buildAbove(-1); });
    }
    ui::followTheme(this, [this] {
        m_css = css();
        for (qsizetype i = m_unbuilt; i < m_blocks.size(); ++i)
            fillBlock(m_widgets[i], m_blocks[i], growsFrom(i));
    });
}

bool MarkdownView::hasHeightForWidth() const {
    // The layout's own answer, without the size hints it would gather for it.
    for (int i = 0; i < m_layout->count(); ++i)
        if (m_layout->itemAt(i)->hasHeightForWidth()) return true;
    return false;
}

int MarkdownView::heightForWidth(int width) const {
    // Text blocks never laid out are laid out at the width they get here before the layout asks
    // for their size hints, which would lay them out at a made-up width first.
    const int inner = width - m_layout->contentsMargins().left() - m_layout->contentsMargins().right();
    for (QWidget* widget : m_widgets)
        if (auto* text = qobject_cast<RichTextBlock*>(widget); text && text->document().textWidth() < 0)
            text->heightForWidth(inner);
    return QWidget::heightForWidth(width);
}

void MarkdownView::holdLayout() {
    m_layout->setEnabled(false);
}

void MarkdownView::releaseLayout() {
    m_layout->setEnabled(true);
    // A view not placed yet has a made-up width: its blocks wait for the width its row gives them.
    if (!isVisible() || !testAttribute(Qt::WA_Resized)) return;
    // Placed before anything paints, as a shown block would have been. Laid out into its old
    // height, the blocks would be squeezed or stretched to fit it, and moved back once the row
    // gives the view its new height: every block would move and be drawn again twice a frame.
    if (width() > 0) {
        const int needed = heightForWidth(width());
        if (needed != height()) resize(width(), needed);
    }
    m_layout->activate();
}

void MarkdownView::setMarkdown(const QString& markdown, Build build, bool streaming) {
    m_frame.stop();
    m_hasPending = false;
    m_pending.clear();
    m_streaming = streaming;
    apply(markdown, build);
}

bool MarkdownView::inPieces(const MarkdownBlock& block) const {
    if (block.kind != MarkdownBlock::Kind::Text) return false;
    // A paragraph that streams in grows at its end, which one laid-out text takes in a line at a
    // time; in pieces its last piece would be laid out again whole every frame.
    if (m_streaming && block.html.size() < streamedPiecesFrom) return false;
    return ParagraphPieces::wanted(block.html);
}

bool MarkdownView::piecesDue() const {
    if (m_streaming) return false;
    for (qsizetype i = m_unbuilt; i < m_blocks.size(); ++i)
        if (!qobject_cast<ParagraphPieces*>(m_widgets[i]) && inPieces(m_blocks[i])) return true;
    return false;
}

void MarkdownView::streamMarkdown(const QString& markdown) {
    m_pending = markdown;
    m_hasPending = true;
    if (!m_frame.isActive()) m_frame.start();
}

void MarkdownView::showAnswer(const ChatMessage& message) {
    if (message.streaming)
        streamMarkdown(message.text());
    else
        setMarkdown(message.text());
}

void MarkdownView::flush() {
    if (!std::exchange(m_hasPending, false)) return;
    m_frame.stop();
    m_streaming = true;
    apply(std::exchange(m_pending, QString()));
}

void MarkdownView::apply(const QString& markdown, Build build) {
    // An answer is laid out in steps; any other text is shown whole at once.
    const bool inSteps = build == Build::endFirst || m_streaming;
    if (!inSteps) buildAbove(-1);
    if (inSteps && readLater(markdown, build)) return;
    // A text shown now ends the reading of an earlier one.
    m_read.stop();
    m_reading.clear();
    if (markdown == m_markdown && m_frames > 0 && !piecesDue()) return;
    m_markdown = markdown;
    if (m_frames == 0) m_joined = m_streaming;
    ++m_frames;
    QList<MarkdownBlock> blocks = parse(markdown);
    if (m_joined || blocks.size() > groupFrom) {
        blocks = grouped(blocks);
    } else {
        m_joinedFrom.clear();
        m_joinedStarts.clear();
        m_growsFrom = 0;
    }
    // Blocks waiting above the built ones go on waiting while the new text keeps them; a text
    // that changes them is shown anew.
    if (m_unbuilt > 0 && (blocks.size() <= m_unbuilt ||
                          !std::equal(blocks.cbegin(), blocks.cbegin() + m_unbuilt, m_blocks.cbegin())))
        clearBlocks();
    qsizetype firstChanged = m_unbuilt;
    while (firstChanged < blocks.size() && firstChanged < m_blocks.size() &&
           blocks[firstChanged] == m_blocks[firstChanged])
        ++firstChanged;
    holdLayout();
    const auto release = qScopeGuard([this] { releaseLayout(); });
    // A long answer opened with its thread, or a stream that appends many blocks at once: the
    // list shows the end, so the end is built now and the blocks above it in slices after the
    // frame.
    const bool appended = firstChanged + 1 >= m_blocks.size();
    if (inSteps && appended && blocks.size() - firstChanged > eagerBlocks) {
        clearBlocks();
        showEndFirst(std::move(blocks));
        return;
    }
    bool replaced = false;
    for (qsizetype i = m_unbuilt; i < blocks.size(); ++i) {
        const bool inPiecesNow = i < m_widgets.size() && qobject_cast<ParagraphPieces*>(m_widgets[i]);
        // A paragraph shown whole while it streamed is cut into pieces once its text settles. A
        // block that stays is not scanned for it while the text streams: it may be megabytes.
        if (i < m_blocks.size() && m_blocks[i] == blocks[i] &&
            (m_streaming || inPiecesNow || !inPieces(blocks[i])))
            continue;
        const bool pieces = inPieces(blocks[i]);
        ++m_relaid;
        // A block keeps its widget (and a code block its scroll position) while its kind stays.
        const qsizetype grows = i + 1 == blocks.size() ? m_growsFrom : 0;
        if (i < m_widgets.size() && m_blocks[i].kind == blocks[i].kind && pieces == inPiecesNow) {
            // Code that grows long enough to be shown in pieces gets a new text to select in.
            auto* code = qobject_cast<CodeBlock*>(m_widgets[i]);
            const SelectableText* text = code ? code->selectable() : nullptr;
            fillBlock(m_widgets[i], blocks[i], grows);
            if (code && code->selectable() != text) replaced = true;
            continue;
        }
        QWidget* widget = makeBlock(blocks[i], grows);
        // Shown now, not when the layout gets to it, so the next measure already counts it.
        widget->show();
        replaced = true;
        if (i < m_widgets.size()) {
            delete m_layout->replaceWidget(m_widgets[i], widget);
            m_widgets[i]->deleteLater();
            m_widgets[i]->hide();
            m_widgets[i] = widget;
        } else {
            m_layout->addWidget(widget);
            m_widgets.append(widget);
        }
    }
    const bool fewer = m_widgets.size() > blocks.size();
    while (m_widgets.size() > blocks.size()) {
        QWidget* gone = m_widgets.takeLast();
        m_layout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_blocks = std::move(blocks);
    if (replaced || fewer || m_widgets.size() != m_selectableWidgets) updateSelectable();
}

const QList<MarkdownBlock>& MarkdownView::parse(const QString& markdown) {
    return m_parser.parse(markdown);
}

bool MarkdownView::readLater(const QString& markdown, Build build) {
    if (m_readingAll) return false;
    // The same text again, or more of it, goes on being read from where the reading is.
    if (!m_reading.isNull() && markdown.startsWith(m_reading)) {
        m_reading = markdown;
        m_readBuild = build;
        return true;
    }
    const qsizetype read = markdown.startsWith(m_parser.text()) ? m_parser.text().size() : 0;
    if (markdown.size() - read < readInStepsFrom || markdown.contains(u"]:")) return false;
    if (m_reading.isNull()) m_readStep = readStepChars;
    m_reading = markdown;
    m_readBuild = build;
    m_readTo = read;
    if (!m_read.isActive()) m_read.start();
    return true;
}

void MarkdownView::readSome() {
    if (m_reading.isNull()) return;
    ++m_readSteps;
    QElapsedTimer clock;
    clock.start();
    for (int pieces = 0; pieces < readPiecesPerTurn && (pieces == 0 || clock.elapsed() < buildSliceMs);
         ++pieces) {
        qsizetype to = m_readTo + m_readStep;
        if (to < m_reading.size()) {
            // At a line end, or in a long line (a paragraph of one line) after a space.
            const QStringView ahead = QStringView(m_reading).mid(to, m_readStep);
            qsizetype cut = ahead.indexOf(u'\n');
            if (cut < 0) cut = ahead.indexOf(u' ');
            if (cut < 0) cut = m_reading.indexOf(u'\n', to + ahead.size()) - to;
            to = cut < 0 ? m_reading.size() : to + cut + 1;
        }
        if (to >= m_reading.size()) return finishReading();
        // Its first characters, not a copy of them.
        m_parser.parse(m_reading, to);
        // The block that goes on past a cut is read again at the next one. When that costs more
        // than the new text (a long code block), the pieces grow, so it is read a few times
        // rather than once per piece.
        if (m_parser.lastRead() > 4 * m_readStep) m_readStep *= 2;
        m_readTo = to;
    }
    m_read.start();
}

void MarkdownView::finishReading() {
    m_read.stop();
    const QString text = std::exchange(m_reading, QString());
    m_readingAll = true;
    const auto done = qScopeGuard([this] { m_readingAll = false; });
    apply(text, m_readBuild);
}

void MarkdownView::clearBlocks() {
    m_build.stop();
    for (QWidget* widget : std::as_const(m_widgets)) {
        if (!widget) continue;
        m_layout->removeWidget(widget);
        widget->hide();
        widget->deleteLater();
    }
    if (m_spacer) {
        m_layout->removeWidget(m_spacer);
        delete m_spacer;
        m_spacer = nullptr;
    }
    m_widgets.clear();
    m_blocks.clear();
    m_unbuilt = 0;
}

void MarkdownView::showEndFirst(QList<MarkdownBlock> blocks) {
    m_blocks = std::move(blocks);
    // The last blocks, as many as fill the end of the text as the list first shows it.
    qsizetype from = m_blocks.size();
    int height = 0;
    while (from > 0 && m_blocks.size() - from < eagerBlocks && height < eagerHeight) {
        --from;
        height += estimatedHeight(from, from + 1);
    }
    m_unbuilt = from;
    m_widgets = QList<QWidget*>(m_unbuilt, nullptr);
    if (m_unbuilt > 0) {
        m_spacer = new QWidget(this);
        m_spacer->setObjectName(QStringLiteral("markdownUnbuilt"));
        m_spacer->setFixedHeight(estimatedHeight(0, m_unbuilt));
        // Shown now, so the next measure counts it.
        m_spacer->show();
        m_layout->addWidget(m_spacer);
        m_build.start();
    }
    for (qsizetype i = m_unbuilt; i < m_blocks.size(); ++i) {
        QWidget* widget = makeBlock(m_blocks[i], growsFrom(i));
        widget->show();
        m_layout->addWidget(widget);
        m_widgets.append(widget);
        ++m_relaid;
    }
    updateSelectable();
}

QList<MarkdownBlock> MarkdownView::grouped(const QList<MarkdownBlock>& blocks) {
    // The gap the column puts between blocks, kept inside a joined text by the top margin of
    // each joined block's first element. A block shown alone shows no top margin of its own, so
    // a heading's is replaced, not added to.
    static const QString gapStyle = QStringLiteral(" style=\"margin-top:%1px\"").arg(blockGap);
    // Blocks above the first one that changed, and above the last block then and now (which
    // joins nothing), are joined as they were. Joining starts again at the run before the one
    // holding that block: a block may join the run above its own.
    qsizetype same = 0;
    const qsizetype common = qMin(blocks.size(), m_joinedFrom.size());
    while (same < common && blocks[same] == m_joinedFrom[same])
        ++same;
    same = qMax(qsizetype(0), std::min({same, m_joinedFrom.size() - 1, blocks.size() - 1}));
    qsizetype entry = 0;
    while (entry + 1 < m_joinedStarts.size() && m_joinedStarts[entry + 1] <= same)
        ++entry;
    entry = qMax(qsizetype(0), entry - 1);
    const qsizetype from = m_joinedStarts.isEmpty() ? 0 : m_joinedStarts[entry];
    QList<MarkdownBlock> out = m_blocks.mid(0, entry);
    QList<qsizetype> starts = m_joinedStarts.mid(0, entry);
    int inGroup = 0;
    m_growsFrom = 0;
    for (qsizetype i = from; i < blocks.size(); ++i) {
        const MarkdownBlock& block = blocks[i];
        // A streamed text's last block joins too: it is then read and laid out again alone as it
        // grows, and the text it joins is not laid out again when it is finished.
        const bool joinable = block.kind == MarkdownBlock::Kind::Text &&
                              (i + 1 < blocks.size() || m_joined) && block.html.size() < joinBelow &&
                              !block.html.contains(QLatin1String("<table")) &&
                              !block.html.contains(QLatin1String("<li></li>")) && showsText(block.html);
        if (!joinable || inGroup == 0 || inGroup == groupSize) {
            out.append(block);
            starts.append(i);
            inGroup = joinable ? 1 : 0;
            continue;
        }
        // The margin goes in where the first tag's name ends; a list's goes on its first item: on
        // the list, it would also go on the list's next item after an item that opens with a list
        // of its own.
        const QStringView html = block.html;
        qsizetype at = firstTagEnd(html);
        if (at > 0 && (html.startsWith(u"<ul") || html.startsWith(u"<ol")))
            if (const qsizetype item = html.indexOf(u"<li", at); item >= 0) at = item + 3;
        QString& joined = out.last().html;
        if (i + 1 == blocks.size()) m_growsFrom = joined.size();
        if (at > 0) {
            joined += html.left(at);
            joined += gapStyle;
            joined += html.mid(at);
        } else {
            joined += html;
        }
        ++inGroup;
    }
    m_joinedFrom = blocks;
    m_joinedStarts = starts;
    return out;
}

void MarkdownView::updateSelectable() {
    if (!m_style.selectable) return;
    // The selection spans the texts in reading order, a code block's text among them.
    QList<SelectableText*> texts;
    for (QWidget* widget : std::as_const(m_widgets)) {
        if (!widget) continue;
        if (auto* code = qobject_cast<CodeBlock*>(widget))
            texts << code->selectable();
        else if (auto* pieces = qobject_cast<ParagraphPieces*>(widget))
            texts << pieces;
        else
            texts << static_cast<RichTextBlock*>(widget);
    }
    m_selectableWidgets = m_widgets.size();
    if (texts == m_selectable) return;
    m_selectable = texts;
    if (m_selection) m_selection->setBlocks(texts);
    Q_EMIT textsChanged();
}

void MarkdownView::buildAbove(int budgetMs) {
    if (budgetMs < 0 && !m_reading.isNull()) finishReading();
    if (m_unbuilt == 0) return;
    m_build.stop();
    ++m_slices;
    QElapsedTimer clock;
    clock.start();
    holdLayout();
    const auto release = qScopeGuard([this] { releaseLayout(); });
    // A text placed at its width keeps its height while it is built: the spacer gives up what the
    // new blocks take, so nothing below or above it moves until the last slice.
    const bool placed = isVisible() && testAttribute(Qt::WA_Resized) && width() > 0;
    const int before = placed ? heightForWidth(width()) : 0;
    // Bottom up: each block goes right above the ones already built, under the spacer.
    const qsizetype from = m_unbuilt;
    while (m_unbuilt > 0 &&
           (budgetMs < 0 || (clock.elapsed() < budgetMs && from - m_unbuilt < sliceBlocks))) {
        const qsizetype i = --m_unbuilt;
        QWidget* widget = makeBlock(m_blocks[i]);
        widget->show();
        m_layout->insertWidget(1, widget);
        m_widgets[i] = widget;
        ++m_relaid;
    }
    if (budgetMs >= 0) m_largestSlice = qMax(m_largestSlice, from - m_unbuilt);
    if (m_unbuilt == 0) {
        m_layout->removeWidget(m_spacer);
        delete m_spacer;
        m_spacer = nullptr;
    } else if (placed) {
        const int grown = heightForWidth(width()) - before;
        m_spacer->setFixedHeight(qMax(0, m_spacer->minimumHeight() - grown));
    } else {
        m_spacer->setFixedHeight(estimatedHeight(0, m_unbuilt));
    }
    if (placed && heightForWidth(width()) != before) m_grewAbove = true;
    if (m_unbuilt > 0) m_build.start();
    updateSelectable();
}

int MarkdownView::estimatedHeight(qsizetype from, qsizetype to) const {
    // A view not placed yet has a made-up width; an answer's column is about 700 wide.
    const int wide = qMax(200, testAttribute(Qt::WA_Resized) && width() > 0 ? width() : 700);
    const qreal lineHeight = m_style.paragraphPx * m_style.lineHeight;
    const qreal charsPerLine = wide / (m_style.paragraphPx * 0.5);
    qreal height = 0;
    for (qsizetype i = from; i < to; ++i) {
        const MarkdownBlock& block = m_blocks[i];
        if (block.kind == MarkdownBlock::Kind::Code) {
            height += (block.code.count(u'\n') + 1) * 13.5 * 1.5 + 24;
        } else {
            // Markup takes about a third of a block's rich text; each paragraph of a joined run
            // takes a line at least, and the gap above it.
            const qreal chars = block.html.size() * 0.6;
            const qsizetype paragraphs = block.html.count(QLatin1String("<p"));
            height += (qMax(std::ceil(chars / charsPerLine), qreal(paragraphs)) +
                       block.html.count(QLatin1String("<li")) + block.html.count(QLatin1String("<tr"))) *
                          lineHeight +
                      block.html.count(QLatin1String("margin-top:")) * blockGap;
        }
        height += blockGap;
    }
    return int(height);
}

QWidget* MarkdownView::makeBlock(const MarkdownBlock& block, qsizetype growsFrom) {
    if (block.kind == MarkdownBlock::Kind::Code) {
        auto* code = new CodeBlock(m_state, block.code, block.language, this);
        // The room a paragraph's last line leaves under its text.
        const QFontMetricsF text(ui::textFont(m_style.paragraphPx));
        code->setSpaceBelow(qRound(m_style.paragraphPx * m_style.lineHeight - std::ceil(text.height())));
        return code;
    }
    if (inPieces(block)) {
        auto* pieces = new ParagraphPieces(m_style.linksActive, this);
        pieces->setObjectName(QStringLiteral("markdownPieces"));
        connect(pieces, &ParagraphPieces::linkActivated, this, &MarkdownView::openLink);
        fillBlock(pieces, block);
        return pieces;
    }
    auto* text = new RichTextBlock(this);
    text->setBlockGap(blockGap);
    text->setObjectName(block.kind == MarkdownBlock::Kind::Quote ? QStringLiteral("markdownQuote")
                                                                 : QStringLiteral("markdownBlock"));
    text->setLinksActive(m_style.linksActive);
    connect(text, &RichTextBlock::linkActivated, this, &MarkdownView::openLink);
    fillBlock(text, block, growsFrom);
    return text;
}

void MarkdownView::fillBlock(QWidget* widget, const MarkdownBlock& block, qsizetype growsFrom) {
    if (block.kind == MarkdownBlock::Kind::Code) {
        static_cast<CodeBlock*>(widget)->setCode(block.code, block.language);
        return;
    }
    const KeltoTokens& t = KeltoThemeX::tokens();
    if (auto* pieces = qobject_cast<ParagraphPieces*>(widget)) {
        pieces->setTextColor(t.text);
        pieces->setHtml(block.html, m_css, ui::textFont(m_style.paragraphPx));
        return;
    }
    auto* text = static_cast<RichTextBlock*>(widget);
    text->setTextColor(t.text);
    if (block.kind == MarkdownBlock::Kind::Quote) text->setRule(quoteRule, quoteIndent, t.border);
    text->setHtml(block.html, m_css, ui::textFont(m_style.paragraphPx), growsFrom);
}

void MarkdownView::openLink(const QString& href) {
    if (!m_style.linksActive || href.isEmpty()) return;
    // Only web links leave the answer; anything else (javascript:, file:, data:) opens nothing.
    const QUrl url(href);
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    const bool mail = m_style.mailLinks && scheme == QLatin1String("mailto");
    if (!url.isValid() || (!web && !mail)) return;
    m_state.openUrl(href);
}

QString MarkdownView::css() const {
    const KeltoTokens& t = KeltoThemeX::tokens();
    const QString fixed = ui::monoFont(13.5).family();
    QString css = QStringLiteral(
        "p { margin-top: 0px; margin-bottom: 0px; line-height: @lh%; }"
        "li { line-height: @lh%; }"
        "h1 { font-size: @h1; font-weight: @h1w; margin-top: 4px; margin-bottom: 0px; }"
        "h2 { font-size: @h2; font-weight: 600; margin-top: 4px; margin-bottom: 0px;@h2lh }"
        "h3 { font-size: @h3; font-weight: 600; margin-top: 2px; margin-bottom: 0px; }"
        "h4, h5, h6 { font-size: @body; font-weight: 600; margin-top: 0px; margin-bottom: 0px; }"
        "ul, ol { margin-top: 0px; margin-bottom: 0px; }"
        "a { color: @accent; text-decoration: none; }"
        "code { font-family: '@fixed'; font-size: @code; color: @text; background-color: @surfaceAlt; }"
        "pre { font-family: '@fixed'; font-size: @code; color: @text; background-color: @surfaceAlt; }"
        "table { border-collapse: collapse; margin-top: 4px; margin-bottom: 4px; }"
        "th, td { border: 1px solid @border; padding: 7px 12px; }"
        "th { font-weight: 600; }"
        "blockquote { color: @text; }");
    css.replace(QLatin1String("@lh"),
                QString::number(ui::lineHeightPercent(ui::textFont(m_style.paragraphPx), m_style.lineHeight),
                                'f', 2));
    const auto heading = [this](qreal scale) {
        const qreal px = m_style.paragraphPx * scale;
        return pt(m_style.headingCapPx > 0 ? qMin(px, m_style.headingCapPx) : px);
    };
    css.replace(QLatin1String("@h1w"), m_style.h1Px > 0 ? QStringLiteral("700") : QStringLiteral("600"));
    // A taller line puts its extra room mostly above the text, as its ascent outweighs its
    // descent, so the heading sits nearer the text it leads than the text before it.
    const qreal h2Px = m_style.h2Px > 0 ? m_style.h2Px : m_style.paragraphPx * 1.3;
    css.replace(QLatin1String("@h2lh"),
                m_style.h2LineHeight > 0 ? QStringLiteral(" line-height: %1px; -qt-line-height-type: fixed;")
                                               .arg(qRound(h2Px * m_style.h2LineHeight))
                                         : QString());
    css.replace(QLatin1String("@h1"), m_style.h1Px > 0 ? pt(m_style.h1Px) : heading(1.5));
    css.replace(QLatin1String("@h2"), m_style.h2Px > 0 ? pt(m_style.h2Px) : heading(1.3));
    css.replace(QLatin1String("@h3"), heading(1.15));
    css.replace(QLatin1String("@body"), pt(m_style.paragraphPx));
    css.replace(QLatin1String("@code"), pt(13.5));
    css.replace(QLatin1String("@fixed"), fixed);
    css.replace(QLatin1String("@accent"), t.accent.name());
    css.replace(QLatin1String("@text"), t.text.name());
    css.replace(QLatin1String("@surfaceAlt"), t.surfaceAlt.name());
    css.replace(QLatin1String("@border"), t.border.name());
    return css;
}
