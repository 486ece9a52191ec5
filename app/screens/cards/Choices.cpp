/*
 * Builds a card from an optional question, a wrapping group of option buttons and, once switched
 * off, an "Answered" line. The constructor turns each payload entry into a label and a value, then
 * hands the starting state to setInteractive, which from then on is what enables or disables the
 * buttons. A click passes the option's value to the app state; the click handler itself does not
 * touch the card.
 */
#include "Choices.h"

#include "CardParts.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/FocusMarks.h"
#include "ui/Texts.h"
#include "ui/WrapLayout.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A tonal filled button with fully rounded ends.
class TonalButton : public QAbstractButton {
    static constexpr qreal maxRadius = 20;

public:
    TonalButton(const QString& text, QWidget* parent)
        : QAbstractButton(parent) {
        setText(text);
        setFont(cards::cardFont(14, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        ui::setFocusShape(this, QMargins(), maxRadius);
    }

    // paintEvent keeps 20 pixels free on each side, so the width adds the same 40 and the spare 2:
    // an advance of 60 gives 102, which leaves 62 for the text. Change the two together, or labels
    // are elided at their own preferred width.
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // A pixel to spare: the advance is rounded, the text drawn in fractions.
        return QSize(metrics.horizontalAdvance(text()) + 2 * 20 + 2, std::max(40, metrics.height() + 20));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& tokens = KeltoThemeX::tokens();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? tokens.accentSoft : tokens.surfaceAlt);
        // Half the height caps the radius on a low button: 30 high gives 15, while 40 and above
        // give 20.
        const qreal radius = std::min(maxRadius, height() / 2.0);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        painter.setPen(isEnabled() ? tokens.accent : tokens.textMuted);
        painter.drawText(rect().adjusted(20, 0, -20, 0), Qt::AlignCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width() - 40));
    }
};

} // namespace

Choices::Option Choices::optionOf(const Json& option) {
    if (!option.is_object()) {
        const QString text = json::valueText(option);
        return {text, text};
    }
    const QString label = cards::textOr(option, "label");
    return {label, cards::optText(option, "value").value_or(label)};
}

Choices::Choices(AppState& state, const Json& payload, bool interactive, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("choices"));
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    if (const auto question = cards::optText(payload, "question")) {
        QLabel* label = cards::textLabel(*question, 15, QFont::DemiBold, tokens.text, this);
        label->setObjectName(QStringLiteral("choicesQuestion"));
        layout->addWidget(label);
        layout->addSpacing(10);
    }

    auto* buttons = new QWidget(this);
    auto* flow = new WrapLayout(8, 8, buttons);
    for (const Json& entry : cards::listAt(payload, "options")) {
        const Option option = optionOf(entry);
        auto* button = new TonalButton(option.label, buttons);
        button->setObjectName(QStringLiteral("choiceButton"));
        m_buttons << button;
        // The state outlives the card; the text goes out as the user's next message.
        connect(button, &QAbstractButton::clicked, this,
                [&state, value = option.value] { state.send(value); });
        flow->addWidget(button);
    }
    layout->addWidget(buttons);

    // Starting from the opposite value gets the call below past setInteractive's early return, so
    // the first state is really applied. It has to follow the loop and the layout calls, since it
    // walks m_buttons and appends under the buttons.
    m_interactive = !interactive;
    setInteractive(interactive);
}

void Choices::setInteractive(bool interactive) {
    if (interactive == m_interactive) return;
    m_interactive = interactive;
    for (QAbstractButton* button : std::as_const(m_buttons))
        button->setEnabled(interactive);
    // The label is made the first time the card goes off and kept after that; turning the card on
    // again only hides it, so repeated switching never adds a second one.
    if (!interactive && !m_answered) {
        m_answered = cards::textLabel(QStringLiteral("Answered"), 11.5, QFont::Normal,
                                      KeltoThemeX::tokens().textMuted, this);
        m_answered->setObjectName(QStringLiteral("choicesAnswered"));
        m_answered->setContentsMargins(0, 6, 0, 0);
        layout()->addWidget(m_answered);
    }
    if (m_answered) m_answered->setVisible(!interactive);
}
