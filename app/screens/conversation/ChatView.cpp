#include "ChatView.h"

#include "state/AppState.h"

#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

ChatViewState ChatViewState::read(const AppState& state) {
    ChatViewState out;
    for (const ChatMessagePtr& message : state.messages)
        out.lines << message->text();
    return out;
}

ChatView::ChatView(AppState* state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_area(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("chatView"));
    m_area->setObjectName(QStringLiteral("messageArea"));
    m_area->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_area);
    connect(m_area, &QTextBrowser::selectionChanged, this, [this] {
        const QString selected = m_area->textCursor().selectedText();
        // Written without notifying: only the run context reads it.
        m_state->selectedText = selected.isEmpty() ? std::nullopt : std::optional<QString>(selected);
    });
    connect(state, &AppState::scrollCommands, this, &ChatView::scrollTo);
    connect(state, &AppState::changed, this, &ChatView::refresh);
    refresh();
}

void ChatView::refresh() {
    ChatViewState next = ChatViewState::read(*m_state);
    if (m_shown == next) return;
    m_area->setPlainText(next.lines.join(QStringLiteral("\n\n")));
    m_shown = std::move(next);
}

void ChatView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_state->viewport = QSizeF(window()->size());
}

void ChatView::scrollTo(const QString& where) {
    QScrollBar* bar = m_area->verticalScrollBar();
    if (!isVisible()) return; // not laid out yet: nothing to scroll
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(scrollMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(where == QLatin1String("top") ? bar->minimum() : bar->maximum());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
