/*
 * Builds the account row at the foot of the panel and keeps its texts in step with the app state.
 * The constructor lays out, styles and fills the widgets; after that a ViewBinding calls refresh()
 * on profile, session or preference changes, and the theme follower runs the restyle function. A
 * tap on the row goes to openMenu(), which measures where the row lies in its window and hands
 * that room to showAccountMenu().
 */
#include "AccountSection.h"

#include "AccountMenu.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/InertText.h"
#include "ui/PlainLabel.h"
#include "ui/TapRow.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"
#include "ui/UserAvatar.h"
#include "ui/ViewBinding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AccountSection::AccountSection(AppState& state, Opener& opener, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_opener(opener) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* rule = new QWidget(this);
    rule->setObjectName(QStringLiteral("accountRule"));
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    column->addWidget(rule);

    m_row = new TapRow(this);
    m_row->setObjectName(QStringLiteral("accountRow"));
    auto* line = new QHBoxLayout(m_row);
    line->setContentsMargins(12, 10, 10, 10);
    line->setSpacing(10);
    m_avatar = new UserAvatar(16, std::nullopt, QStringLiteral("U"), m_row);
    line->addWidget(m_avatar);
    auto* who = new QVBoxLayout;
    who->setSpacing(0);
    m_name = new ui::PlainLabel(m_row);
    m_name->setObjectName(QStringLiteral("accountName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(ui::textFont(13.5, QFont::DemiBold));
    // The name asks for no width of its own, so a long one can't push the panel wider.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_plan = new ui::PlainLabel(m_row);
    m_plan->setObjectName(QStringLiteral("accountPlan"));
    m_plan->setTextFormat(Qt::PlainText);
    m_plan->setFont(ui::textFont(12));
    who->addWidget(m_name);
    who->addWidget(m_plan);
    line->addLayout(who, 1);
    auto* dots = new ui::PlainLabel(m_row);
    dots->setObjectName(QStringLiteral("accountDots"));
    line->addWidget(dots);
    connect(m_row, &TapRow::tapped, this, &AccountSection::openMenu);
    column->addWidget(m_row);

    // The rule and the dots have no member, so their pointers are copied in; both are children
    // within this widget and live as long as it does.
    auto restyle = [this, rule, dots] {
        const KeltoTokens& k = KeltoThemeX::tokens();
        ui::tint(rule, QPalette::Window, k.border);
        dots->setPixmap(ui::iconPixmap(QStringLiteral("more_horiz"), k.textMuted, 18, devicePixelRatioF()));
        ui::setTextColor(m_plan, k.textMuted);
        ui::setTextColor(m_name, k.text);
    };
    restyle();
    ui::followTheme(this, restyle);

    auto* binding = new ViewBinding(this, [this] { refresh(); });
    binding->followChanges(&state, &AppState::changed,
                           AppState::Change::profile | AppState::Change::session |
                               AppState::Change::preferences);
    refresh();
}

void AccountSection::refresh() {
    AccountTexts who = AccountTexts::read(m_state);
    // m_shown is empty before the first call, so that call fills the labels; later calls stop here
    // while the texts are equal.
    if (m_shown == who) return;
    m_shown = who;
    m_avatar->set(who.avatar, who.initial);
    m_name->setText(who.name);
    m_name->setToolTip(ui::plainTip(who.name));
    m_plan->setText(who.plan);
}

void AccountSection::openMenu() {
    QWidget* win = window();
    const QPoint at = m_row->mapTo(win, QPoint(0, 0));
    // The room is the 420 px above the row, as wide as the row and moved 8 px right. A row 280
    // wide at (0, 700) in a 1000 by 760 window gives left 8, top 280, right 712 and bottom 60.
    const QMargins insets(at.x() + 8, at.y() - 420, win->width() - (at.x() + m_row->width()) - 8,
                          win->height() - at.y());
    showAccountMenu(this, m_state, m_opener, insets);
}
