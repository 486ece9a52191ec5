/*
 * Shows the account menu and, from its "Help" entry, a second menu beside it. The texts are read
 * from the state once, when the menu opens. A chosen entry first checks that the widget that
 * opened the menu is still on screen, then acts through the opener or the state. The caller's
 * `done` is passed along with the choice, through the help menu too, so closing a menu without
 * choosing does not run it.
 */
#include "AccountMenu.h"

#include "screens/HelpPageScreen.h"
#include "screens/Opener.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/UserAvatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// The header entry: the avatar, the name over the plan label, a chevron.
QWidgetAction* headerAction(QMenu* menu, const AccountTexts& who) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    auto* row = new QWidget(menu);
    row->setObjectName(QStringLiteral("accountMenuHeader"));
    row->setFixedHeight(60);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(10);
    layout->addWidget(new UserAvatar(18, who.avatar, who.initial, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new ui::PlainLabel(who.name, row);
    name->setObjectName(QStringLiteral("accountMenuName"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(ui::textFont(15, QFont::DemiBold));
    ui::setTextColor(name, t.text);
    auto* plan = new ui::PlainLabel(who.plan, row);
    plan->setObjectName(QStringLiteral("accountMenuPlan"));
    plan->setTextFormat(Qt::PlainText);
    plan->setFont(ui::textFont(12.5));
    ui::setTextColor(plan, t.textMuted);
    texts->addStretch();
    texts->addWidget(name);
    texts->addWidget(plan);
    texts->addStretch();
    layout->addLayout(texts, 1);
    auto* chevron = new ui::PlainLabel(row);
    chevron->setPixmap(
        ui::iconPixmap(QStringLiteral("chevron_right"), t.textMuted, 18, row->devicePixelRatioF()));
    layout->addWidget(chevron);
    auto* action = new QWidgetAction(menu);
    action->setObjectName(QStringLiteral("accountProfileHeader"));
    // The action takes ownership of the row, so the row goes when the action does.
    action->setDefaultWidget(row);
    return action;
}

// A header widget does not trigger its action by itself: a click on it picks it.
class HeaderClick : public QObject {
public:
    // Owned by the row it watches, so the caller can create it and keep no pointer.
    HeaderClick(QWidgetAction* action, QWidget* row)
        : QObject(row)
        , m_action(action) {
        row->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Acts on the release of the button and consumes it; other events pass on to the row.
        if (event->type() != QEvent::MouseButtonRelease) return false;
        m_action->trigger();
        return true;
    }

private:
    QWidgetAction* m_action;
};

// Both menus: items 44 high with 20-pixel icons, dividers 16 high.
void sizeItems(QMenu* menu) {
    // The separator's 16 pixels are its margins and its line together: 7 above, 1 for the line, 8
    // below.
    menu->setStyleSheet(QStringLiteral("QMenu::item { padding: 0 24px 0 12px; height: 44px; }"
                                       "QMenu::icon { width: 20px; height: 20px; padding-left: 12px; }"
                                       "QMenu::separator { height: 1px; margin: 7px 8px 8px 8px; }"));
}

// A menu whose items marked "chevron" end with a chevron.
class ChevronMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    // The base class paints first, since its item backgrounds would otherwise cover the chevrons.
    // Each chevron is 18 wide and ends about 12 before the item's right edge: with right() at 279
    // it starts at 279 - 12 - 18 = 249. Taking 9, half its height, from the centre puts it in the
    // middle.
    void paintEvent(QPaintEvent* event) override {
        QMenu::paintEvent(event);
        QPainter painter(this);
        const QPixmap chevron = ui::iconPixmap(QStringLiteral("chevron_right"),
                                               KeltoThemeX::tokens().textMuted, 18, devicePixelRatioF());
        for (QAction* action : actions()) {
            if (action->data().toString() != QLatin1String("chevron")) continue;
            const QRect item = actionGeometry(action);
            painter.drawPixmap(item.right() - 12 - 18, item.center().y() - 9, chevron);
        }
    }
};

} // namespace

// The name is the first that applies of display name, email and user id, with "User" as the last
// resort. An empty display name counts as missing, but an email that is present and empty gives
// "User" without a look at the user id.
AccountTexts AccountTexts::read(const AppState& state) {
    AccountTexts out;
    static const Profile none;
    // Without a loaded profile an empty one is read, so the fields below are absent and the
    // fallbacks apply. It is static because `me` is a reference to it.
    const Profile& me = state.me() ? *state.me() : none;
    const std::optional<QString>& display = me.displayName;
    if (display && !display->isEmpty()) {
        out.name = *display;
    } else if (state.email()) {
        out.name = state.email()->isEmpty() ? QStringLiteral("User") : *state.email();
    } else {
        out.name = state.userId() && !state.userId()->isEmpty() ? *state.userId() : QStringLiteral("User");
    }
    const std::optional<QString>& tier = me.tier;
    const std::optional<QString> planName = me.plan ? me.plan->name : std::nullopt;
    // A plan name wins over the tier, so the label can show a named plan while freeTier, which
    // looks at the tier alone, is still true.
    if (planName) {
        out.plan = *planName;
    } else if (tier == QStringLiteral("byok")) {
        out.plan = QStringLiteral("Own key");
    } else if (tier == QStringLiteral("paid")) {
        out.plan = QStringLiteral("Plus");
    } else {
        out.plan = QStringLiteral("Free");
    }
    // A missing tier counts as free; this flag decides whether the menu offers the upgrade.
    out.freeTier = !tier || *tier == QStringLiteral("free");
    out.initial = out.name.left(1).toUpper();
    out.avatar = me.avatar;
    return out;
}

// Returns without a menu, and without running `done`, when the context is null or not visible. The
// entries hold `state` and `opener` by reference, so both must outlive the menu.
void showAccountMenu(QWidget* context, AppState& state, Opener& opener, const QMargins& insets,
                     std::function<void()> done) {
    if (!context || !context->isVisible()) return;
    const AccountTexts who = AccountTexts::read(state);
    const KeltoTokens& t = KeltoThemeX::tokens();
    QWidget* window = context->window();
    auto* menu = new ChevronMenu(window);
    menu->setObjectName(QStringLiteral("accountMenu"));
    // popup() returns at once and no pointer is kept, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(280);
    menu->setMaximumWidth(320);
    menu->setFont(ui::textFont(15));
    sizeItems(menu);

    QPointer<QWidget> guard(context);
    // A choice made after the opener left the screen is ignored, as in the help menu.
    auto run = [guard, done](std::function<void(std::function<void()>)> action) {
        // This is the slot an entry is connected to. It gives the action a continuation that can
        // be called even when the caller passed no `done`.
        return [guard, done, action] {
            if (!guard || !guard->isVisible()) return;
            action([done] {
                if (done) done();
            });
        };
    };
    auto add = [&](const char* name, const QString& icon, const QString& label,
                   std::function<void(std::function<void()>)> action) {
        QAction* item = menu->addAction(ui::icon(icon, t.text, 20), label);
        item->setObjectName(QLatin1String(name));
        QObject::connect(item, &QAction::triggered, menu, run(std::move(action)));
        return item;
    };
    auto profile = [guard, &opener](std::function<void()> finished) {
        if (guard) opener.showProfileEditor(guard, std::move(finished));
    };

    QWidgetAction* header = headerAction(menu, who);
    new HeaderClick(header, header->defaultWidget());
    // Slots run in the order they were connected: the profile editor is asked for first, then the
    // menu closes. The second connection is needed because the header is triggered from code,
    // which does not close a menu.
    QObject::connect(header, &QAction::triggered, menu, run(profile));
    QObject::connect(header, &QAction::triggered, menu, &QMenu::close);
    menu->addAction(header);
    menu->addSeparator();
    if (who.freeTier)
        add("accountUpgrade", QStringLiteral("auto_awesome"), QStringLiteral("Try Plus free"),
            [guard, &opener](std::function<void()> finished) {
                if (guard) opener.showPlans(guard, std::move(finished));
            });
    add("accountPersonalization", QStringLiteral("tune"), QStringLiteral("Personalization"),
        [guard, &opener](std::function<void()> finished) {
            opener.goTo(guard, Route::Settings, QStringLiteral("personalization"), std::move(finished));
        });
    add("accountProfile", QStringLiteral("person_outline"), QStringLiteral("Profile"), profile);
    add("accountSettings", QStringLiteral("settings"), QStringLiteral("Settings"),
        [guard, &opener](std::function<void()> finished) {
            opener.goTo(guard, Route::Settings, std::nullopt, std::move(finished));
        });
    menu->addSeparator();
    // The help menu opens beside where this one was.
    QPointer<QMenu> self(menu);
    QAction* help =
        add("accountHelp", QStringLiteral("help_outline"), QStringLiteral("Help"),
            [guard, &state, &opener, self](std::function<void()> finished) {
                // The menu is a window of its own, so pos() is in screen coordinates, which is
                // what the help menu's popup() takes. The guard covers a menu already deleted.
                const QPoint at = self ? self->pos() : QPoint();
                showHelpMenu(guard, state, opener, at + QPoint(helpMenuShift, 0), std::move(finished));
            });
    // The mark that ChevronMenu looks for when it paints.
    help->setData(QStringLiteral("chevron"));
    add("accountLogout", QStringLiteral("logout"), QStringLiteral("Log out"),
        [&state](std::function<void()> finished) { state.logout(true, std::move(finished)); });

    // The insets leave room for the menu; it sits at the bottom of that room, on what opened it,
    // and grows upwards no further than the room's top.
    const int bottom = window->height() - insets.bottom();
    // With a window 800 high and a bottom inset of 60 the room ends at 740, so a menu 300 high
    // starts at 440; a top inset of 500 would hold it at 500. It is a function because the height
    // is read again after the menu shows.
    const auto at = [&] { return QPoint(insets.left(), qMax(insets.top(), bottom - menu->height())); };
    // Gives the menu its style and a size before the first placement, which depends on its height.
    menu->ensurePolished();
    menu->adjustSize();
    menu->popup(window->mapToGlobal(at()));
    // Its height is final only once it shows (its style applies then).
    menu->move(window->mapToGlobal(at()));
}

// `at` is a point on the screen. Only a null context is refused here; whether it is visible is
// checked when an entry is chosen.
void showHelpMenu(QWidget* context, AppState& state, Opener& opener, const QPoint& at,
                  std::function<void()> done) {
    if (!context) return;
    const KeltoTokens& t = KeltoThemeX::tokens();
    auto* menu = new QMenu(context->window());
    menu->setObjectName(QStringLiteral("helpMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(260);
    menu->setFont(ui::textFont(15));
    sizeItems(menu);
    QPointer<QWidget> guard(context);
    // A choice made after the opener left the screen is ignored.
    auto add = [&](const char* name, const QString& icon, const QString& label,
                   std::function<void(QWidget*)> action) {
        QAction* item = menu->addAction(ui::icon(icon, t.text, 20), label);
        item->setObjectName(QLatin1String(name));
        QObject::connect(item, &QAction::triggered, menu, [guard, action] {
            if (guard && guard->isVisible()) action(guard);
        });
    };
    // A help page is pushed, not waited for.
    auto page = [&state, done](const QString& slug) {
        return [&state, slug, done](QWidget* from) {
            openHelpPage(from, state, slug);
            if (done) done();
        };
    };
    add("helpCenter", QStringLiteral("help_outline"), QStringLiteral("Help center"),
        page(QStringLiteral("help-center")));
    add("helpReleaseNotes", QStringLiteral("edit_note"), QStringLiteral("Release notes"),
        page(QStringLiteral("release-notes")));
    add("helpDownload", QStringLiteral("download_for_offline"), QStringLiteral("Download apps"),
        page(QStringLiteral("download")));
    // Unlike the help pages, this dialog and the problem report receive `done` themselves, so it
    // is theirs to run.
    add("helpShortcuts", QStringLiteral("keyboard"), QStringLiteral("Keyboard shortcuts"),
        [&opener, done](QWidget* from) { opener.showShortcuts(from, done); });
    menu->addSeparator();
    add("helpTerms", QStringLiteral("description"), QStringLiteral("Terms of Service"),
        page(QStringLiteral("terms")));
    add("helpPrivacy", QStringLiteral("info_outline"), QStringLiteral("Privacy Policy"),
        page(QStringLiteral("privacy")));
    add("helpBug", QStringLiteral("bug_report"), QStringLiteral("Report a bug"),
        [&opener, done](QWidget* from) { opener.showProblemReport(from, done); });
    menu->popup(at);
}
