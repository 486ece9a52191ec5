/*
 * Hosts the sign-in flow and its view in one widget without margins, which paints the theme's
 * background itself.
 */
#include "LoginScreen.h"

#include "AuthFlowView.h"
#include "state/AuthFlow.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QPainter>
#include <QVBoxLayout>

// m_flow is declared before m_view, so it exists when the view's constructor takes it.
LoginScreen::LoginScreen(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_flow(new AuthFlow(&state, QStringLiteral("Morvik AI"), this))
    , m_view(new AuthFlowView(m_flow, this)) {
    setObjectName(QStringLiteral("signInPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    ui::followTheme(this);
}

void LoginScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), KeltoThemeX::tokens().bg);
}
