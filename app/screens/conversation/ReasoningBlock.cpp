/*
 * Shows a message's reasoning under a clickable header and keeps both in step with a message
 * object it shares with its owner. State flows one way: a click, a theme change or a caller's
 * request ends in refresh(), which reads the message again and derives the label, the mark, the
 * chevron and the text from it. Whether the text is open comes from the user's choice if there is
 * one, otherwise from whether the message is still without an answer. A theme change first runs
 * applyTheme(), which also makes the next refresh() set the text again.
 */
#include "screens/conversation/ReasoningBlock.h"

#include "screens/conversation/ExecutionSteps.h"
#include "screens/conversation/RichTextBlock.h"
#include "screens/conversation/TextSelection.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/FocusMarks.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/LayoutButton.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int ruleWidth = 2;
// Measured from the block's left edge: a rule of 2 pixels and 12 of space put the text at 14.
constexpr int textIndent = ruleWidth + 12;

// The tappable header; its size comes from the row inside it.
class ReasoningHeader : public LayoutButton {
    static constexpr qreal boxRadius = 8;

public:
    explicit ReasoningHeader(QWidget* parent)
        : LayoutButton(parent) {
        setObjectName(QStringLiteral("reasoningHeader"));
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Reasoning"));
        // The keyboard's ring follows the hover box.
        ui::setFocusShape(this, QMargins(), boxRadius);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The base class's painting is not called, so at rest the header shows just the widgets in
        // its row, and the box appears under the pointer or while pressed.
        if (!isDown() && !underMouse()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(KeltoThemeX::tokens().surfaceAlt);
        p.drawRoundedRect(QRectF(rect()), boxRadius, boxRadius);
    }
};

} // namespace

// The message must not be null: the refresh() at the end of the constructor already reads it.
ReasoningBlock::ReasoningBlock(ChatMessagePtr message, QWidget* parent)
    : QWidget(parent)
    , m_message(std::move(message)) {
    setObjectName(QStringLiteral("reasoningBlock"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_header = new ReasoningHeader(this);
    auto* row = new QHBoxLayout(m_header);
    // The steps line of a live run stands right above this header: the mark takes the column of
    // that line's spinner and the label starts where that line's text does.
    row->setContentsMargins(ExecutionSteps::insetPx, 2, 6, 2);
    row->setSpacing(0);
    auto* mark = new QWidget(m_header);
    mark->setObjectName(QStringLiteral("reasoningMark"));
    mark->setFixedWidth(ExecutionSteps::markPx);
    auto* marks = new QHBoxLayout(mark);
    marks->setContentsMargins(0, 0, 0, 0);
    m_icon = new ui::PlainLabel(mark);
    m_icon->setObjectName(QStringLiteral("reasoningIcon"));
    m_icon->setFixedWidth(ExecutionSteps::markPx);
    m_icon->setAlignment(Qt::AlignCenter);
    m_spinner = new BusyRing(12, 1.5, BusyRing::Tone::Muted, mark);
    m_spinner->setObjectName(QStringLiteral("reasoningSpinner"));
    marks->addWidget(m_icon, 0, Qt::AlignCenter);
    marks->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_label = new ui::PlainLabel(m_header);
    m_label->setObjectName(QStringLiteral("reasoningLabel"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(ui::textFont(13, QFont::Medium));
    m_chevron = new ui::PlainLabel(m_header);
    m_chevron->setObjectName(QStringLiteral("reasoningChevron"));
    row->addWidget(mark);
    row->addSpacing(ExecutionSteps::markGapPx);
    row->addWidget(m_label);
    row->addSpacing(4);
    row->addWidget(m_chevron);
    column->addWidget(m_header, 0, Qt::AlignLeft);

    m_text = new RichTextBlock(this);
    m_text->setObjectName(QStringLiteral("reasoningText"));
    column->addWidget(m_text);
    auto* selection = new TextSelection(this);
    selection->setBlocks({m_text});
    connect(selection, &TextSelection::selectionChanged, this, &ReasoningBlock::selectionChanged);

    connect(m_header, &QPushButton::clicked, this, [this] {
        // Toggles what is shown rather than the stored choice, which may not be set yet. Clicked
        // while it is open by itself, the block stores false and stays closed even if the agent
        // goes on thinking.
        m_expanded = !isOpen();
        refresh();
    });
    ui::followTheme(this, [this] {
        applyTheme();
        refresh();
    });
    // The order matters: applyTheme() forgets the shown text, and the refresh() after it sets that
    // text with the new colours and rule in place.
    applyTheme();
    refresh();
}

bool ReasoningBlock::thinking(const ChatMessage& message) {
    return message.streaming && message.textBlank();
}

QString ReasoningBlock::labelFor(bool thinking, qint64 seconds) {
    if (thinking) return QStringLiteral("Thinking…");
    // Zero or negative seconds fall through to the wording without a number.
    if (seconds > 0) return QStringLiteral("Thought for %1s").arg(seconds);
    return QStringLiteral("Thought for a moment");
}

bool ReasoningBlock::isOpen() const {
    return m_expanded.value_or(thinking(*m_message));
}

QString ReasoningBlock::label() const {
    return m_label->text();
}

void ReasoningBlock::applyTheme() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    // The glyph's own margin keeps it inside the spinner's width.
    m_icon->setPixmap(ui::icon(QStringLiteral("psychology"), t.textMuted, 15).pixmap(15, 15));
    m_text->setTextColor(t.textMuted);
    m_text->setRule(ruleWidth, textIndent, t.border);
    m_shownReasoning.clear();
}

void ReasoningBlock::refresh() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    const bool isThinking = thinking(*m_message);
    m_label->setText(labelFor(isThinking, m_message->reasoningSeconds()));
    ui::setTextColor(m_label, t.textSecondary);
    // One of the two is shown at a time, inside a mark of fixed width, so the label does not shift
    // when thinking ends.
    m_icon->setVisible(!isThinking);
    m_spinner->setVisible(isThinking);
    const bool open = isOpen();
    m_chevron->setPixmap(
        ui::icon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), t.textMuted, 16)
            .pixmap(16, 16));
    m_text->setVisible(open);
    // Compared without its outer white space, so a streamed change that adds just a trailing line
    // break does not set the text again.
    const QString reasoning = m_message->reasoning.trimmed();
    // A closed block skips the text however often the message changes; the first refresh() after
    // it opens finds the difference and catches up. The text is also left alone when unchanged,
    // since this runs for every change of the answer too.
    if (open && (reasoning != m_shownReasoning || m_text->toPlainText().isEmpty())) {
        m_shownReasoning = reasoning;
        m_text->setPlainText(reasoning, ui::textFont(13.5), 1.5);
    }
}
