/*
 * Shows a task's question, takes a typed answer and redraws itself once the question is answered.
 * Whether it is answered comes from three sources: the caller's flag, an accepted submission from
 * this card, and the messages in AppState. refresh() compares that with what is drawn and rebuilds
 * only on a difference. submit() locks the input and hands the text to AppState::answerTask, whose
 * reply either rebuilds the card or brings the input up to date. The field, button and ring exist
 * only while the card is drawn open.
 */
#include "InputRequestCard.h"

#include "CardParts.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Fonts.h"
#include "ui/GrowingTextEdit.h"
#include "ui/KeyedRows.h"
#include "ui/ThemeFollow.h"
#include "ui/Themed.h"
#include "ui/Tint.h"
#include "ui/ViewBinding.h"
#include "ui/WhileShown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

InputRequestCard::InputRequestCard(AppState& state, const QString& taskId, const QString& title,
                                   const QString& question, bool answered, std::function<void()> onAnswered,
                                   QWidget* parent)
    : QFrame(parent)
    , m_state(state)
    , m_taskId(taskId)
    , m_title(title)
    , m_question(question)
    , m_answered(answered)
    , m_onAnswered(std::move(onAnswered))
    , m_layout(new QVBoxLayout(this))
    , m_binding(new ViewBinding(this, [this] { refresh(); })) {
    setObjectName(QStringLiteral("inputRequestCard"));
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setSpacing(0);
    // An answer given on another card of the same task shows here too.
    m_binding->followChanges(&state, &AppState::changed, AppState::Change::conversation);
    // Its parts follow the theme in place: built anew, the card would lose the caret and the focus
    // of the answer being typed.
    ui::followTheme(this);
    // The first drawing calls rebuild() directly, because refresh() acts only on a difference from
    // what is already drawn.
    rebuild();
}

// One source is enough. setAnswered(false) therefore does not reopen a card whose own answer was
// accepted or whose task has an answered request in the messages.
bool InputRequestCard::isAnswered() const {
    return m_answered || m_done || answeredInThread();
}

// Requests are matched by task id alone; the question's text plays no part.
bool InputRequestCard::answeredInThread() const {
    for (const ChatMessagePtr& message : m_state.messages()) {
        for (const InputRequest& request : message->inputRequests) {
            if (request.answered && request.taskId == m_taskId) return true;
        }
    }
    return false;
}

void InputRequestCard::setAnswered(bool answered) {
    m_answered = answered;
    refresh();
}

void InputRequestCard::refresh() {
    // Changes that leave the answered state as it was must not touch the widgets, or an answer
    // being typed would lose its caret and focus.
    if (isAnswered() != m_drawnAnswered) rebuild();
}

void InputRequestCard::rebuild() {
    const QString typed = m_field ? m_field->toPlainText() : QString();
    ::clearLater(m_layout);
    // An answered card returns below without making these again. Null then tells showBusy() and
    // submit() that there is no input to work on.
    m_field = nullptr;
    m_button = nullptr;
    m_ring = nullptr;
    // Stored once so that the header, the painted box and the next comparison in refresh() all go
    // by the same state.
    m_drawnAnswered = isAnswered();
    update(); // the box tells answered from open

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    headerRow->addWidget(
        m_drawnAnswered
            ? cards::iconLabel(QStringLiteral("check_circle"), ui::ink(&KeltoTokens::success), 18, header)
            : cards::iconLabel(QStringLiteral("help_outline"), ui::ink(&KeltoTokens::accent), 18, header),
        0, Qt::AlignVCenter);
    QLabel* headerText = cards::exactLabel(
        (m_drawnAnswered ? QStringLiteral("Answered · ") : QStringLiteral("Needs your input · ")) + m_title,
        12, QFont::Normal, ui::ink(&KeltoTokens::textMuted), header);
    headerText->setObjectName(QStringLiteral("inputHeader"));
    headerRow->addWidget(headerText, 1);
    m_layout->addWidget(header);
    m_layout->addSpacing(6);
    QLabel* question = cards::exactLabel(m_question, 14, QFont::Medium, ui::ink(&KeltoTokens::text), this);
    question->setObjectName(QStringLiteral("inputQuestion"));
    m_layout->addWidget(question);
    if (m_drawnAnswered) return;

    m_layout->addSpacing(10);
    auto* row = new QWidget(this);
    auto* answerRow = new QHBoxLayout(row);
    answerRow->setContentsMargins(0, 0, 0, 0);
    answerRow->setSpacing(8);
    m_field = new GrowingTextEdit(row, GrowingTextEdit::Look::Framed);
    m_field->setLineRange(1, 3);
    m_field->setObjectName(QStringLiteral("inputField"));
    m_field->setFont(ui::textFont(14));
    m_field->setPlaceholderText(QStringLiteral("Your answer"));
    m_field->setPlainText(typed);
    connect(m_field, &GrowingTextEdit::submitted, this, &InputRequestCard::submit);
    answerRow->addWidget(m_field, 1, Qt::AlignTop);
    m_button = new QPushButton(QStringLiteral("Answer"), row);
    m_button->setObjectName(QStringLiteral("inputAnswer"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setFont(ui::textFont(14, QFont::Medium));
    // As wide as its label in the fill's weight, which the theme decides; kept while the ring
    // stands in the label's place.
    const auto fill = [button = m_button] {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::fillButton(button, t.accent, t.bg);
        // While the ring is shown the label is empty and the size hint no longer measures it, so a
        // theme switch at that moment keeps the earlier width.
        if (!button->text().isEmpty()) button->setMinimumWidth(button->sizeHint().width());
    };
    fill();
    ui::followTheme(m_button, fill);
    connect(m_button, &QPushButton::clicked, this, &InputRequestCard::submit);
    m_ring = new BusyRing(14, 2, BusyRing::Tone::OnFill, m_button);
    auto* inside = new QHBoxLayout(m_button);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(m_ring, 0, Qt::AlignCenter);
    answerRow->addWidget(m_button, 0, Qt::AlignTop);
    m_layout->addWidget(row);
    m_layout->addSpacing(4);
    QLabel* note = cards::exactLabel(QStringLiteral("The task continues on its own once you answer."), 11.5,
                                     QFont::Normal, ui::ink(&KeltoTokens::textMuted), this);
    note->setObjectName(QStringLiteral("inputNote"));
    m_layout->addWidget(note);
    // m_busy outlives the widgets, so new ones have to be matched to it. When no answer is on its
    // way, this hides the ring.
    showBusy();
}

void InputRequestCard::showBusy() {
    if (!m_field) return;
    m_field->setEnabled(!m_busy);
    m_button->setEnabled(!m_busy);
    // The ring takes the label's place while the answer is on its way.
    m_button->setText(m_busy ? QString() : QStringLiteral("Answer"));
    m_ring->setVisible(m_busy);
}

void InputRequestCard::submit() {
    // Both the field's submit signal and the button lead here. The answered state is worked out
    // afresh, as the messages may hold an answer by now.
    if (m_busy || !m_field || isAnswered()) return;
    const QString answer = m_field->toPlainText().trimmed();
    if (answer.isEmpty()) return;
    // Set before the call, so that a second press is ignored and a reply that arrives during the
    // call still finds the flag to clear.
    m_busy = true;
    showBusy();
    m_state.answerTask(m_taskId, answer, ui::whileShown(this, [this](bool accepted) {
                           m_busy = false;
                           m_done = accepted;
                           // An accepted answer changes the state and redraws the card, unless a
                           // change in the conversation has already done so. After a refusal on a
                           // card still open, showBusy() unlocks the field with its text kept for
                           // another try.
                           if (isAnswered() != m_drawnAnswered)
                               rebuild();
                           else
                               showBusy();
                           if (accepted && m_onAnswered) {
                               // The step may close what holds this card.
                               const std::function<void()> then = m_onAnswered;
                               // The local copy keeps the function alive if the card, and
                               // m_onAnswered with it, is destroyed during the call. Nothing of
                               // the card may be used after this point.
                               then();
                           }
                       }));
}

void InputRequestCard::paintEvent(QPaintEvent*) {
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor edge = tokens.border;
    QColor fill = Qt::transparent;
    // Goes by the drawn state, not isAnswered(), so the box matches the widgets inside it. An open
    // card gets a tinted fill and an accent edge, an answered one just the plain border.
    if (!m_drawnAnswered) {
        edge = tokens.accent;
        edge.setAlphaF(0.6f);
        fill = tokens.accent;
        fill.setAlphaF(0.05f);
    }
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    // A one-pixel pen is centred on its path. Moving the path in by half a pixel keeps the whole
    // stroke inside the widget: at a width of 200 it runs from 0.5 to 199.5 and covers 0 to 200.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
