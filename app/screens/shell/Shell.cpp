/*
 * Builds the main page and keeps it in step with the window's width and the application state. One
 * left panel serves both layouts: relayout() moves it between the docked row and the drawer.
 * Changes of the state arrive through a binding that calls refresh(), which updates the banner
 * and, when the shortcuts differ, rebuilds the key table. A filter on the whole application
 * matches key presses against that table, while signals of the state become notices or navigation.
 */
#include "Shell.h"

#include "screens/Router.h"
#include "screens/conversation/ChatView.h"
#include "screens/sidebar/AccountMenu.h"
#include "screens/sidebar/LeftPanel.h"
#include "screens/sidebar/ShareDialog.h"
#include "screens/topbar/ChatSearch.h"
#include "screens/topbar/LocationGate.h"
#include "screens/topbar/Rail.h"
#include "screens/topbar/TopBar.h"
#include "screens/updates/UpdateBanner.h"
#include "services/BrowserServices.h"
#include "settings/SettingsWindow.h"
#include "state/AppState.h"
#include "state/Catalogue.h"
#include "state/WorkCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/NoticeHost.h"
#include "ui/PlainLabel.h"
#include "ui/ThemeFollow.h"
#include "ui/ViewBinding.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using TokenOf = QColor (*)(const KeltoTokens&);

// A plain area filled with one theme colour, with an optional line at its bottom.
class Filled : public QWidget {
public:
    // Takes a function and not a colour: the tokens are read anew at every paint, so a repaint is
    // enough to show a changed theme.
    Filled(TokenOf fill, QWidget* parent, bool bottomLine = false)
        : QWidget(parent)
        , m_fill(fill)
        , m_bottomLine(bottomLine) {
        ui::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.fillRect(rect(), m_fill(t));
        if (m_bottomLine) p.fillRect(QRect(0, height() - 1, width(), 1), t.border);
    }

private:
    TokenOf m_fill;
    bool m_bottomLine;
};

// A string gives its bare text, since dump() would put quotes around it; other values give their
// JSON text, so the number 42 becomes "42".
QString textOf(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// No id results when the data is absent, is not an object, lacks the key or holds null there. A
// numeric id such as 7 comes back as the text "7".
std::optional<QString> reminderIdOf(const AppNotification& n) {
    if (!n.data || !n.data->is_object() || !n.data->contains("reminder_id")) return std::nullopt;
    const Json& id = (*n.data)["reminder_id"];
    if (id.is_null()) return std::nullopt;
    return textOf(id);
}

} // namespace

ShellViewState ShellViewState::read(const AppState& state) {
    ShellViewState out;
    out.banner = state.banner();
    out.shortcuts = catalogue::shortcuts(state);
    return out;
}

Shell::Shell(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_router(state) {
    setObjectName(QStringLiteral("shellPage"));
    setFocusPolicy(Qt::StrongFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // An optional update is offered above everything else; it takes no space while there is none.
    column->addWidget(new UpdateBanner(state, this));

    m_bannerLine =
        new Filled([](const KeltoTokens& t) { return KeltoTokens::blendOver(t.warning, 0.12, t.bg); }, this);
    m_bannerLine->setObjectName(QStringLiteral("bannerLine"));
    auto* bannerRow = new QHBoxLayout(m_bannerLine);
    bannerRow->setContentsMargins(16, 8, 8, 8);
    m_bannerText = new ui::PlainLabel(m_bannerLine);
    m_bannerText->setObjectName(QStringLiteral("bannerText"));
    m_bannerText->setTextFormat(Qt::PlainText);
    m_bannerText->setWordWrap(true);
    m_bannerText->setFont(ui::textFont(13));
    auto* dismiss = new QPushButton(QStringLiteral("Dismiss"), m_bannerLine);
    dismiss->setObjectName(QStringLiteral("bannerDismiss"));
    dismiss->setFlat(true);
    // The button changes the state and not the line: the line hides when the banner change comes
    // back through refresh().
    connect(dismiss, &QPushButton::clicked, this, [this] { m_state.clearBanner(); });
    bannerRow->addWidget(m_bannerText, 1);
    bannerRow->addWidget(dismiss);
    m_bannerLine->hide();
    column->addWidget(m_bannerLine);

    m_row = new QWidget(this);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addWidget(m_row, 1);

    // Picking in the drawer closes it; the docked panel stays.
    m_panel = new LeftPanel(
        state, m_router,
        [this] {
            if (!m_wide) closeDrawer();
        },
        [this] { setCollapsed(true); }, m_row);
    m_panel->setFixedWidth(panelWidth);
    m_closeSidebar = m_panel->closeButton();

    auto* rail = new Rail(
        state, [this] { setCollapsed(false); }, m_row);
    m_rail = rail;
    connect(rail, &Rail::accountMenuRequested, this, [this](const QRect& anchor) {
        // The menu wants distances from the window's edges, not a rectangle. In a window 1200
        // wide, an anchor at left 8 with width 40 leaves 1200 - 8 - 40 = 1152 on the right.
        const QSize window = this->window()->size();
        showAccountMenu(this, m_state, m_router,
                        QMargins(anchor.left(), anchor.top(), window.width() - anchor.left() - anchor.width(),
                                 window.height() - anchor.top() - anchor.height()));
    });

    m_divider = new Filled([](const KeltoTokens& t) { return t.border; }, m_row);
    m_divider->setObjectName(QStringLiteral("panelDivider"));
    m_divider->setFixedWidth(1);

    auto* main = new QWidget(m_row);
    auto* mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);
    m_topBar = new TopBar(state, m_router, m_wide, main);
    connect(m_topBar, &TopBar::menuRequested, this, &Shell::openDrawer);
    connect(m_topBar, &TopBar::shareRequested, this, [this](const QString& threadId) {
        // The request names a thread; if another one, or none, is open by now, no dialog shows.
        const std::optional<Thread>& open = m_state.currentThread();
        if (open && open->id == threadId) showShareDialog(this, m_state, *open);
    });
    m_chat = new ChatView(state, m_router, main);
    mainColumn->addWidget(m_topBar);
    mainColumn->addWidget(m_chat, 1);

    row->addWidget(m_panel);
    row->addWidget(m_rail);
    row->addWidget(m_divider);
    row->addWidget(main, 1);

    // Narrow: the panel slides in over a scrim that closes it when clicked.
    m_scrim = new Filled([](const KeltoTokens&) { return ui::veilColor(); }, this);
    m_scrim->setObjectName(QStringLiteral("drawerScrim"));
    m_scrim->installEventFilter(this);
    m_scrim->hide();
    // Scrim and drawer are children of the page but sit in no layout, so they float over the row;
    // relayout() has to set their geometry.
    m_drawer = new Filled([](const KeltoTokens& t) { return t.panel; }, this);
    m_drawer->setObjectName(QStringLiteral("drawer"));
    auto* drawerColumn = new QVBoxLayout(m_drawer);
    drawerColumn->setContentsMargins(0, 0, 0, 0);
    m_drawer->hide();

    connect(&state, &AppState::notices, this, [this](const QString& text) { postNotice(text, 360, 4000); });
    connect(&state, &AppState::alarmRings, this, &Shell::showAlarm);
    connect(&state, &AppState::navRequests, this,
            [this](const NavRequest& request) { goTo(this, m_state, request.target, request.id); });
    connect(&state, &AppState::toasts, this,
            [this](const AppToast& toast) { postNotice(toast.text, 380, 2000); });
    // The banner line and the key bindings; the location gate waits for a session and settings.
    auto* binding = new ViewBinding(this, [this] {
        refresh();
        maybeGate();
    });
    // The gate's conditions may come true long after construction, so maybeGate() is tried again
    // on these changes.
    binding->followChanges(&state, &AppState::changed,
                           AppState::Change::banner | AppState::Change::preferences |
                               AppState::Change::session);
    // Runs from the event loop, after the constructor has returned; if the shell is destroyed
    // before that, Qt drops the call.
    QTimer::singleShot(0, this, &Shell::maybeGate);
    // Installed on the application so that the toggles also work in other windows. The filter
    // compares against the scrim, so the widgets have to exist by now.
    qApp->installEventFilter(this);
    refresh();
    // Needs the panel, rail, divider, top bar, scrim and drawer, hence the last step.
    relayout();
}

Shell::~Shell() {
    // Taken off before the members are destroyed, so that no key is matched against a table that
    // is going away.
    qApp->removeEventFilter(this);
}

bool Shell::drawerOpen() const {
    return m_drawer->isVisible();
}

// On the first call m_shown is empty and equals no snapshot, so everything is applied. Later an
// equal snapshot returns at once, and a change of the banner alone leaves the key table as it is.
void Shell::refresh() {
    ShellViewState next = ShellViewState::read(m_state);
    if (m_shown == next) return;
    m_bannerLine->setVisible(next.banner.has_value());
    m_bannerText->setText(next.banner.value_or(QString()));
    if (!m_shown || m_shown->shortcuts != next.shortcuts) rebuildBindings(next.shortcuts);
    m_shown = std::move(next);
}

void Shell::snack(const QString& text) {
    postNotice(text, 260, 1000);
}

// Without a notice host for this page the text is dropped silently.
void Shell::postNotice(const QString& text, int width, int durationMs) {
    NoticeHost* host = NoticeHost::find(this);
    if (!host) return;
    Notice notice;
    notice.text = text;
    notice.width = width;
    notice.durationMs = durationMs;
    host->post(std::move(notice));
}

// The button depends on two facts. With a reminder id it is "Done"; without one, while the alert
// permission is still "default", it is "Enable alerts"; otherwise there is none. The tip line
// appears for an undecided permission in either case. Title "Tea" with body "at five" reads "⏰ Tea
// — at five".
void Shell::showAlarm(const AppNotification& reminder) {
    NoticeHost* host = NoticeHost::find(this);
    if (!host) return;
    const std::optional<QString> reminderId = reminderIdOf(reminder);
    const bool tip = BrowserServices::notifyPermission() == QLatin1String("default");
    QString line = reminder.title;
    if (reminder.body && !reminder.body->isEmpty()) line += QStringLiteral(" — ") + *reminder.body;
    Notice notice;
    notice.text = QStringLiteral("⏰ ") + line;
    if (tip)
        notice.text +=
            QStringLiteral("\nTip: turn on desktop alerts so reminders reach you when this tab is hidden.");
    notice.width = 420;
    notice.durationMs = 20000;
    // The callbacks are handed to the host with the notice and may run after the state is gone, so
    // they hold a guarded pointer and not `this`.
    QPointer<AppState> state(&m_state);
    if (reminderId) {
        notice.actionLabel = QStringLiteral("Done");
        notice.action = [state, id = *reminderId] {
            if (!state) return;
            // Silences the alarm at once, then acknowledges this reminder by its id.
            state->services()->stopRinging();
            work::ackReminder(*state, id);
        };
    } else if (tip) {
        notice.actionLabel = QStringLiteral("Enable alerts");
        notice.action = [state] {
            if (state) BrowserServices::askNotifyPermission(state.data(), {});
        };
    }
    // True exactly when one of the two branches above set a button.
    notice.untilUsed = !notice.actionLabel.isEmpty();
    // Closing stops the sound but acknowledges nothing; that is left to "Done".
    notice.closed = [state] {
        if (state) state->services()->stopRinging();
    };
    host->post(std::move(notice));
}

// Clears first, so shortcuts that are not an object leave an empty table. An entry is bound when
// "enabled" is the JSON value true (the text "true" or the number 1 does not count) and its keys
// parse; the rest are skipped without notice.
void Shell::rebuildBindings(const Json& shortcuts) {
    m_bindings.clear();
    if (!shortcuts.is_object()) return;
    for (const auto& [key, entry] : shortcuts.items()) {
        const QString id = QString::fromStdString(key);
        if (!entry.is_object() || !entry.contains("enabled") || entry["enabled"] != Json(true)) continue;
        if (id == QLatin1String("send")) continue; // the composer binds it
        const std::optional<KeyCombination> keys =
            parseShortcut(entry.contains("keys") ? textOf(entry["keys"]) : QString());
        if (!keys) continue;
        std::function<void()> action;
        if (id == QLatin1String("new_chat")) {
            action = [this] { m_state.newThread(); };
        } else if (id == QLatin1String("shortcuts")) {
            action = [this] { showShortcutsDialog(this, m_state); };
        } else if (id == QLatin1String("settings")) {
            action = [this] { m_router.goTo(this, Route::Settings); };
        } else if (id == QLatin1String("search")) {
            action = [this] { showChatSearch(this, m_state); };
        } else if (id == QLatin1String("thinking")) {
            action = [this] {
                // mind() is read after the toggle and so names the new mode. The "voice" branch
                // reads its flag before the toggle, which is why its two texts are the other way
                // round.
                m_state.toggleThinking();
                snack(m_state.mind() == QLatin1String("deep") ? QStringLiteral("Thinking on (Deep)")
                                                              : QStringLiteral("Thinking off (Auto)"));
            };
        } else if (id == QLatin1String("voice")) {
            action = [this] {
                const bool wasOn = m_state.autoRead();
                m_state.toggleAutoRead();
                snack(wasOn ? QStringLiteral("Read-aloud off") : QStringLiteral("Read-aloud on"));
            };
        } else {
            // Any id without a branch here goes to the composer as a command. The id is captured
            // by value, because the loop's variable is gone when the key is pressed.
            action = [this, id] { Q_EMIT m_state.composerCommands(id); };
        }
        const bool everywhere = id == QLatin1String("voice") || id == QLatin1String("thinking");
        m_bindings.append(ShellBinding{id, *keys, std::move(action), everywhere});
    }
}

// Sees the events of all objects in the application, so it has to let through what it does not
// use. Returning true keeps the event from its target: that happens for a press on the scrim and
// for a key that matched a binding.
bool Shell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scrim && event->type() == QEvent::MouseButtonPress) {
        closeDrawer();
        return true;
    }
    // Qt offers a key to the native window object before the focused widget. That object is not a
    // widget, so it is passed over here; otherwise one press could act for both, and the cast
    // below relies on the check.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto* target = static_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    // Inside this page every binding acts. The toggles act anywhere in the application too (the
    // settings window, a dialog, a page pushed over the shell); there a control that claims the
    // key for itself (a key recorder, a field's editing key) keeps it.
    const bool inPage = isVisible() && (target == this || isAncestorOf(target));
    if (!inPage) {
        QKeyEvent claim(QEvent::ShortcutOverride, key->key(), key->modifiers(), key->nativeScanCode(),
                        key->nativeVirtualKey(), key->nativeModifiers(), key->text(), key->isAutoRepeat(),
                        key->count());
        // Events start out accepted. Clearing the flag first means that an accepted event
        // afterwards shows the target claimed the key, and the real press then goes on to it.
        claim.ignore();
        QCoreApplication::sendEvent(target, &claim);
        if (claim.isAccepted()) return false;
    }
    // Copy first: an action may rebuild the table.
    const QList<ShellBinding> table = m_bindings;
    bool matched = false;
    for (const ShellBinding& binding : table) {
        // The loop does not stop at a match: two shortcuts with the same keys both act. Outside
        // the page, bindings not marked `everywhere` are passed over.
        if (!binding.keys.matches(*key) || (!inPage && !binding.everywhere)) continue;
        matched = true;
        binding.action();
    }
    return matched;
}

void Shell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void Shell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Takes the focus unless something inside the page has it already, so that key presses have a
    // target here. With no focused widget at all isAncestorOf() is false, and the page takes it.
    if (!hasFocus() && !isAncestorOf(QApplication::focusWidget())) setFocus();
}

void Shell::setCollapsed(bool collapsed) {
    // A panel opened again starts anew.
    if (!collapsed) m_panel->reset();
    // Remembered in the narrow layout too, where relayout() does not use it; it applies again once
    // the window is wide.
    m_collapsed = collapsed;
    relayout();
}

// Decides by the width of the whole window, not of this widget: 960 docks the panel, 959 puts it
// in the drawer. It can be called at any time, as the panel is moved just when its parent is the
// wrong one.
void Shell::relayout() {
    const bool wide = window()->width() >= wideFrom;
    // Going from narrow to wide hides the scrim and the drawer first; left open, they would cover
    // the docked layout.
    if (wide != m_wide && wide) closeDrawer();
    m_wide = wide;
    if (!m_wide) {
        // In the drawer the panel is never folded and offers no "Close sidebar".
        if (m_panel->parentWidget() != m_drawer) {
            // setParent() hides a widget, so the explicit show() below is needed after the move.
            m_panel->setParent(m_drawer);
            m_drawer->layout()->addWidget(m_panel);
        }
        m_panel->setFixedWidth(drawerWidth);
        m_closeSidebar->hide();
        m_panel->show();
        m_rail->hide();
        m_divider->hide();
    } else {
        if (m_panel->parentWidget() != m_row) {
            m_panel->setParent(m_row);
            // Index 0 puts the panel back to the left of the rail; addWidget() would place it
            // after the conversation.
            static_cast<QHBoxLayout*>(m_row->layout())->insertWidget(0, m_panel);
        }
        m_panel->setFixedWidth(panelWidth);
        m_closeSidebar->show();
        m_panel->setVisible(!m_collapsed);
        m_rail->setVisible(m_collapsed);
        m_divider->show();
    }
    m_topBar->setWide(m_wide);
    m_scrim->setGeometry(rect());
    m_drawer->setGeometry(0, 0, drawerWidth, height());
}

// An early return leaves m_gateShown false, so a call made before the token or the settings are
// there does not use up the one offer.
void Shell::maybeGate() {
    const std::optional<QString> token = m_state.api()->accessToken();
    if (m_gateShown || !token || token->isEmpty() || !m_state.needsLocation()) return;
    // Offered once in the life of this shell, even when the location is turned off later.
    m_gateShown = true;
    // The dialog opens from the event loop and not inside the state change that may have led here.
    QTimer::singleShot(0, this, [this] { showLocationGate(this, m_state); });
}

// Does nothing while the panel is docked. The scrim is raised first and the drawer after it; the
// other way round the scrim would lie over the panel and take its clicks. relayout() then fits
// both to the page's present size.
void Shell::openDrawer() {
    if (m_wide) return;
    m_panel->reset();
    m_scrim->show();
    m_scrim->raise();
    m_drawer->show();
    m_drawer->raise();
    relayout();
}

void Shell::closeDrawer() {
    m_scrim->hide();
    m_drawer->hide();
}
