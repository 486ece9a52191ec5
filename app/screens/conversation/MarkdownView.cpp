#include "screens/conversation/MarkdownView.h"

#include "models/ChatMessage.h"
#include "screens/CardMarkdown.h"
#include "screens/conversation/CodeBlock.h"
#include "screens/conversation/RichTextBlock.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/TextColor.h"

#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int quoteRule = 3;
constexpr int quoteIndent = 14;

QString pt(qreal px) {
    return QString::number(px * 72.0 / 96.0) + QStringLiteral("pt");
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
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(blockGap);
    m_frame.setSingleShot(true);
    m_frame.setInterval(frameMs);
    connect(&m_frame, &QTimer::timeout, this, &MarkdownView::flush);
    m_css = css();
    connect(KeltoThemeX::instance(), &KeltoThemeX::changed, this, [this] {
        m_css = css();
        for (qsizetype i = 0; i < m_blocks.size(); ++i)
            fillBlock(m_widgets[i], m_blocks[i]);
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

void MarkdownView::setMarkdown(const QString& markdown) {
    m_frame.stop();
    m_hasPending = false;
    m_pending.clear();
    apply(markdown);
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
    apply(std::exchange(m_pending, QString()));
}

void MarkdownView::apply(const QString& markdown) {
    if (markdown == m_markdown && m_frames > 0) return;
    m_markdown = markdown;
    ++m_frames;
    QList<MarkdownBlock> blocks = MarkdownBlock::parse(markdown);
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (i < m_blocks.size() && m_blocks[i] == blocks[i]) continue;
        ++m_relaid;
        // A block keeps its widget (and a code block its scroll position) while its kind stays.
        if (i < m_widgets.size() && m_blocks[i].kind == blocks[i].kind) {
            fillBlock(m_widgets[i], blocks[i]);
            continue;
        }
        QWidget* widget = makeBlock(blocks[i]);
        // Shown now, not when the layout gets to it, so the next measure already counts it.
        widget->show();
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
    while (m_widgets.size() > blocks.size()) {
        QWidget* gone = m_widgets.takeLast();
        m_layout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_blocks = std::move(blocks);
}

QWidget* MarkdownView::makeBlock(const MarkdownBlock& block) {
    if (block.kind == MarkdownBlock::Kind::Code)
        return new CodeBlock(m_state, block.code, block.language, this);
    auto* text = new RichTextBlock(this);
    text->setObjectName(block.kind == MarkdownBlock::Kind::Quote ? QStringLiteral("markdownQuote")
                                                                 : QStringLiteral("markdownBlock"));
    text->setLinksActive(m_style.linksActive);
    connect(text, &RichTextBlock::linkActivated, this, &MarkdownView::openLink);
    fillBlock(text, block);
    return text;
}

void MarkdownView::fillBlock(QWidget* widget, const MarkdownBlock& block) {
    if (block.kind == MarkdownBlock::Kind::Code) {
        static_cast<CodeBlock*>(widget)->setCode(block.code, block.language);
        return;
    }
    const KeltoTokens& t = KeltoThemeX::tokens();
    auto* text = static_cast<RichTextBlock*>(widget);
    text->setTextColor(t.text);
    if (block.kind == MarkdownBlock::Kind::Quote) text->setRule(quoteRule, quoteIndent, t.border);
    text->setHtml(block.html, m_css, ui::textFont(m_style.paragraphPx));
}

void MarkdownView::openLink(const QString& href) {
    if (!m_style.linksActive || href.isEmpty()) return;
    // Only web links leave the answer; anything else (javascript:, file:, data:) opens nothing.
    const QUrl url(href);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) return;
    m_state.openUrl(href);
}

QString MarkdownView::css() const {
    const KeltoTokens& t = KeltoThemeX::tokens();
    const QString fixed = ui::monoFont(13.5).family();
    QString css = QStringLiteral(
        "p { margin-top: 0px; margin-bottom: 0px; line-height: @lh%; }"
        "li { line-height: @lh%; }"
        "h1 { font-size: @h1; font-weight: 600; margin-top: 4px; margin-bottom: 0px; }"
        "h2 { font-size: @h2; font-weight: 600; margin-top: 4px; margin-bottom: 0px; }"
        "h3 { font-size: @h3; font-weight: 600; margin-top: 2px; margin-bottom: 0px; }"
        "h4, h5, h6 { font-size: @body; font-weight: 600; margin-top: 0px; margin-bottom: 0px; }"
        "ul, ol { margin-top: 0px; margin-bottom: 0px; }"
        "a { color: @accent; text-decoration: none; }"
        "code { font-family: '@fixed'; font-size: @code; color: @text; background-color: @surfaceAlt; }"
        "pre { font-family: '@fixed'; font-size: @code; color: @text; background-color: @surfaceAlt; }"
        "table { border-collapse: collapse; margin-top: 4px; margin-bottom: 4px; }"
        "th, td { border: 1px solid @border; padding: 6px; }"
        "th { font-weight: 600; }"
        "blockquote { color: @text; }");
    css.replace(QLatin1String("@lh"), QString::number(qRound(m_style.lineHeight * 100)));
    css.replace(QLatin1String("@h1"), pt(m_style.paragraphPx * 1.5));
    css.replace(QLatin1String("@h2"), pt(m_style.paragraphPx * 1.3));
    css.replace(QLatin1String("@h3"), pt(m_style.paragraphPx * 1.15));
    css.replace(QLatin1String("@body"), pt(m_style.paragraphPx));
    css.replace(QLatin1String("@code"), pt(13.5));
    css.replace(QLatin1String("@fixed"), fixed);
    css.replace(QLatin1String("@accent"), t.accent.name());
    css.replace(QLatin1String("@text"), t.text.name());
    css.replace(QLatin1String("@surfaceAlt"), t.surfaceAlt.name());
    css.replace(QLatin1String("@border"), t.border.name());
    return css;
}
