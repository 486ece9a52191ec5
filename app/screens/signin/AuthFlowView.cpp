/*
 * Shows one step view at a time and swaps it whenever the flow object moves to another step.
 * AuthFlow holds the state: its changed signal leads to refresh(), which compares the flow's step
 * with m_shown and calls showStep() on a difference. showStep() builds the new view through
 * makeStep(), retires the old one and restacks the overlays. The back button, the fading snapshot
 * and the confetti lie outside the layout, so their geometry and stacking order are set by hand.
 */
#include "AuthFlowView.h"

#include "ClosedStep.h"
#include "CodeStep.h"
#include "Confetti.h"
#include "IdentifyStep.h"
#include "JoinedStep.h"
#include "PasswordStep.h"
#include "ProfileStep.h"
#include "StepView.h"
#include "WaitlistStep.h"
#include "theme/KeltoThemeX.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/ScrollPage.h"
#include "ui/ThemeFollow.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

AuthFlowView::AuthFlowView(AuthFlow* flow, QWidget* parent)
    : QWidget(parent)
    , m_flow(flow)
    , m_back(new IconButton(
          QStringLiteral("backButton"), QStringLiteral("Back"),
          {.icon = QStringLiteral("arrow_back"), .ink = ui::textOf, .iconSide = 24, .side = 0}, this)) {
    setObjectName(QStringLiteral("authFlow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The step sits in the middle: the room its maximum width leaves is shared on both sides.
    const ui::ScrollPage page = ui::scrollPage(QStringLiteral("stepScroll"), this, ui::PagePlace::centred);
    m_scroll = page.scroll;
    m_page = page.content;
    m_column = page.column;
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_column->setContentsMargins(24, 32, 24, 32);
    layout->addWidget(m_scroll);

    // Placed by hand over the scroll area. The button was created before the scroll area and would
    // lie beneath it without the raise() in showStep().
    m_back->setGeometry(12, 12, 40, 40);
    connect(m_back, &QToolButton::clicked, flow, &AuthFlow::restart);

    connect(flow, &AuthFlow::changed, this, &AuthFlowView::refresh);
    showStep(flow->step(), false);
}

// Both code steps share one class, told apart by the flag. The return after the switch covers a
// value that matches no enumerator.
StepView* AuthFlowView::makeStep(AuthFlow* flow, AuthFlow::Step step, QWidget* parent) {
    switch (step) {
    case AuthFlow::Step::identify:
        return new IdentifyStep(flow, parent);
    case AuthFlow::Step::password:
        return new PasswordStep(flow, parent);
    case AuthFlow::Step::code:
        return new CodeStep(flow, false, parent);
    case AuthFlow::Step::mfa:
        return new CodeStep(flow, true, parent);
    case AuthFlow::Step::profile:
        return new ProfileStep(flow, parent);
    case AuthFlow::Step::waitlist:
        return new WaitlistStep(flow, parent);
    case AuthFlow::Step::joined:
        return new JoinedStep(flow, parent);
    case AuthFlow::Step::closed:
        return new ClosedStep(flow, parent);
    }
    return new IdentifyStep(flow, parent);
}

int AuthFlowView::maxWidth(AuthFlow::Step step) {
    return step == AuthFlow::Step::profile ? 560 : 440;
}

void AuthFlowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs at every show event, so start() is called again when a hidden frame comes back.
    m_flow->start();
}

void AuthFlowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_confetti) m_confetti->setGeometry(rect());
}

void AuthFlowView::refresh() {
    // A change that keeps the step leaves the view alone, so its fields keep their text and focus.
    // A hidden frame swaps without a fade.
    if (m_flow->step() != m_shown) showStep(m_flow->step(), isVisible());
    m_back->setEnabled(!m_flow->busy());
}

void AuthFlowView::showStep(AuthFlow::Step step, bool animate) {
    if (animate && m_view && m_view->isVisible()) {
        // The old step fades out above the new one while the new one fades in.
        delete m_fade;
        // The snapshot must be grabbed before the old view is hidden below. Deleting the previous
        // one first keeps at most one on screen when steps change quickly.
        auto* snapshot = new ui::PlainLabel(this);
        snapshot->setObjectName(QStringLiteral("stepFade"));
        snapshot->setPixmap(m_view->grab());
        snapshot->setGeometry(QRect(m_view->mapTo(this, QPoint(0, 0)), m_view->size()));
        snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* effect = new QGraphicsOpacityEffect(snapshot);
        snapshot->setGraphicsEffect(effect);
        snapshot->show();
        auto* fade = new QPropertyAnimation(effect, "opacity", snapshot);
        fade->setDuration(fadeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        // The effect and the animation are children of the snapshot and go with it. m_fade is a
        // QPointer, so it turns null by itself and fading() becomes false.
        connect(fade, &QPropertyAnimation::finished, snapshot, &QObject::deleteLater);
        fade->start();
        m_fade = snapshot;
    }
    // Deleted later: the old step may be the sender of this change (a click on its own button).
    if (m_view) {
        // Deletion waits for the event loop, so hiding is what frees the old step's room in the
        // column at once.
        m_view->hide();
        m_view->deleteLater();
    }
    m_shown = step;
    m_view = makeStep(m_flow, step, m_page);
    m_view->setMaximumWidth(maxWidth(step));
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_column->addWidget(m_view);
    // Shown at once, not on the layout's next turn, so the step takes input right away.
    m_view->show();
    if (animate) {
        auto* effect = new QGraphicsOpacityEffect(m_view);
        effect->setOpacity(0.0);
        m_view->setGraphicsEffect(effect);
        auto* fadeIn = new QPropertyAnimation(effect, "opacity", m_view);
        fadeIn->setDuration(fadeMs);
        fadeIn->setStartValue(0.0);
        // The lambda keeps its own copy of the pointer, because m_view may already be a newer step
        // by then.
        fadeIn->setEndValue(1.0);
        // Drop the effect afterwards so the step paints and takes focus as usual.
        connect(fadeIn, &QPropertyAnimation::finished, m_view,
                [view = m_view] { view->setGraphicsEffect(nullptr); });
        fadeIn->start();
    }

    m_back->setVisible(step != AuthFlow::Step::identify && step != AuthFlow::Step::joined);
    m_back->raise();
    // Created once per stay on the joined step. Leaving that step deletes it, which also clears
    // the QPointer.
    if (step == AuthFlow::Step::joined && !m_confetti) {
        m_confetti = new Confetti(this);
        m_confetti->setGeometry(rect());
        m_confetti->show();
    } else if (step != AuthFlow::Step::joined) {
        delete m_confetti;
    }
    // Raised last to first in importance: back button, then the snapshot, then the confetti on
    // top.
    if (m_fade) m_fade->raise();
    if (m_confetti) m_confetti->raise();
}
