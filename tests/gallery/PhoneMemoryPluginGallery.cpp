/*
 * Registers the gallery entries for the notifications, personalization and plugins sections, and
 * for the phone, memory and plugin dialogs, each in a fixed state. A builder fills an AppState
 * through StateSetup, builds the real view on it and returns it inside a page that has no parent.
 * Where a view asks the server for something, the builder first routes the answer on the shared
 * fake service, then drives the view and waits with the gallery's settle calls. The route has to
 * be in place before the view can send its request. Dialogs are built over a helper page and then
 * moved into the returned one.
 */
#include "Gallery.h"
#include "support/FakeService.h"
#include "support/StateSetup.h"

#include "settings/blocks/SButton.h"
#include "settings/sections/MemoryEditor.h"
#include "settings/sections/PhoneDialog.h"
#include "settings/sections/SettingsSections.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Fills its whole area with the theme's background before its children are drawn on top. The
// colour is read at each paint, so it comes from the tokens current at that moment.
class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KeltoThemeX::tokens().bg); }
};

// The ids are what the settings JSON below refers to, so the two have to be changed together. The
// health topic has no description, and the channels are split by needs_phone: push and email work
// without a phone, WhatsApp and call do not.
const char* const catalogue = R"({
  "proactivity_levels": [
    {"id": "quiet", "title": "Quiet", "description": "Only when you ask"},
    {"id": "normal", "title": "Normal", "description": "A nudge when something needs you, and the odd idea when it would save you real time"},
    {"id": "eager", "title": "Eager ✨", "description": "Ideas and check-ins through the day"}],
  "notification_topics": [
    {"id": "reminders", "title": "Reminders", "description": "Things you asked to be reminded of"},
    {"id": "tasks", "title": "Tasks", "description": "When a background task finishes or needs your answer"},
    {"id": "approvals", "title": "Approvals", "description": "When the agent waits for your OK before it acts"},
    {"id": "health", "title": "Health and medicines 💊"},
    {"id": "marketing", "title": "Tips and news", "description": "Now and then, never more than once a week"}],
  "notification_channels": [
    {"id": "push", "title": "Push", "needs_phone": false},
    {"id": "email", "title": "Email", "needs_phone": false},
    {"id": "whatsapp", "title": "WhatsApp", "needs_phone": true},
    {"id": "call", "title": "Call", "needs_phone": true}],
  "permission_modes": [
    {"id": "ask_always", "title": "Always ask", "description": "Ask before every action through a plugin"},
    {"id": "allow_low_risk", "title": "Allow low-risk actions", "description": "Reads and drafts go ahead; sends, payments and deletions ask first"},
    {"id": "allow_all", "title": "Allow everything", "description": "Never ask; standing permissions and suspicious-text checks still apply"}]
})";

// Covers the odd cases of a topic's channel list: "health" has no entry at all, "marketing" has an
// empty list, and "approvals" names "pager", which is no channel of the catalogue above. The
// proactivity and permission mode values are ids that do exist there.
const char* const notificationSettings = R"({
  "notifications": {"proactivity": "normal", "reminders": ["push", "whatsapp", "call"], "tasks": ["push", "email"],
                    "approvals": ["push", "pager"], "marketing": []},
  "personalization": {"style": "friendly", "warmth": "more", "emoji": "less", "fast_answers": false,
                      "nickname": "Asha", "occupation": "Paediatric nurse at a city hospital, night shifts",
                      "custom_instructions": "Keep answers short. Use metric units and Indian rupees.\nNo emoji in work e-mails 🙏",
                      "about": "Two kids, a dog called Biscuit, learning Tamil."},
  "plugins": {"permission_mode": "allow_low_risk"}
})";

// Builds the state with its loading flags already set, so a view finds its data in place. Passing
// no phone leaves the phone info as AppState constructed it, even though phoneLoaded is true;
// `topics` false gives a catalogue without the notification topics.
AppState* account(QObject* owner, const std::optional<Json>& phone, bool locked = false, bool topics = true) {
    auto* state = new AppState(owner);
    // Requests from the view go to the fake service, which answers only as the builders have
    // routed it.
    state->api()->setBaseUrl(gallery::service().baseUrl());
    state->api()->setTokens(QStringLiteral("gallery"), QStringLiteral("gallery-refresh"));
    Json cat = Json::parse(catalogue);
    // The catalogue is parsed afresh on each call, so the erase touches this state alone.
    if (!topics) cat.erase("notification_topics");
    StateSetup::catalogue(*state) = cat;
    StateSetup::settings(*state) = Json::parse(notificationSettings);
    StateSetup::settingsLocked(*state) = locked;
    StateSetup::prefsLoaded(*state) = true;
    StateSetup::phoneLoaded(*state) = true;
    if (phone) StateSetup::phone(*state) = PhoneInfo::fromJson(*phone);
    return state;
}

// Only the side margins follow `margin`; the 24 above and 32 below stay. The stretch takes up
// spare height, which keeps the view at its own height at the top.
QWidget* inPage(QWidget* view, int margin = 28) {
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(margin, 24, margin, 32);
    column->setSpacing(0);
    view->setParent(page);
    column->addWidget(view);
    column->addStretch();
    return page;
}

// `make` is a plain function pointer, so the lambdas passed in cannot capture; they reach the
// phone constants because those sit at namespace scope. The page is handed over as the state's
// owner. The section is used without a null check, so `id` must name an existing one.
QWidget* section(const QString& id, AppState* (*make)(QObject*)) {
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(28, 24, 28, 32);
    column->setSpacing(0);
    column->addWidget(findSettingsSection(id)->build(*make(page)));
    column->addStretch();
    return page;
}

// A dialog drawn inside a page instead of over a window.
QWidget* asWidget(QDialog* dialog) {
    // With the dialog flag Qt would keep it a window of its own; as a plain widget it can be
    // placed by the page's layout.
    dialog->setWindowFlags(Qt::Widget);
    return inPage(dialog, 0);
}

// Both samples hold a number, so a view cannot tell them apart by its presence; `verified` and
// `whatsapp_enabled` differ.
const Json verified{{"phone", "+91 98765 43210"}, {"verified", true}, {"whatsapp_enabled", true}};
const Json unverified{{"phone", "+44 7700 900123"}, {"verified", false}, {"whatsapp_enabled", false}};

// The phone dialog after `send` was pressed with the given answer.
QWidget* phoneDialog(const std::optional<FakeReply>& answer) {
    // First home of the state and the dialog. The dialog moves to the returned page below, while
    // the state stays a child of this one.
    auto* owner = new Page;
    // The number is null here, so the dialog starts for an account without one.
    AppState* state = account(owner, Json{{"phone", nullptr}, {"whatsapp_enabled", true}});
    auto* dialog = new PhoneDialog(*state, owner);
    dialog->findChild<QLineEdit*>(QStringLiteral("phoneNumber"))->setText(QStringLiteral("+91 98765 43210"));
    if (answer) {
        // Routed before the click, because the click is what sends the request.
        gallery::service().route("POST", QStringLiteral("/api/me/phone"), *answer);
        dialog->findChild<QAbstractButton*>(QStringLiteral("phoneSend"))->click();
        // The answer arrives through the event loop, so the code step can only be judged once the
        // dialog is no longer busy.
        gallery::settle([dialog] { return !dialog->busy(); });
        // Types four digits, which shows the code field partly filled: the dev code entry answers
        // with the six digits 482913. After an error the dialog may not have reached this step,
        // hence the check.
        if (dialog->codeSent()) dialog->findChild<QLineEdit*>(QStringLiteral("phoneCode"))->setText("4829");
    }
    QWidget* page = asWidget(dialog);
    // The dialog works on a state that `owner` holds, so `owner` must live as long as the page.
    // Hiding it keeps it from painting over the dialog.
    owner->setParent(page);
    owner->hide();
    return page;
}

// The memory dialog with the facts answer given, on the tab given.
QWidget* memory(const FakeReply& facts, const ApiResult<QString>& notes, int tab) {
    // Only the facts travel through the service; the notes are handed to the dialog as a finished
    // result, which may also be an error.
    gallery::service().route("GET", QStringLiteral("/api/memories"), facts);
    auto* owner = new Page;
    AppState* state = account(owner, verified);
    auto* dialog = new MemoryDialog(*state, notes, owner);
    dialog->tabs()->setCurrentIndex(tab);
    QWidget* page = asWidget(dialog);
    owner->setParent(page);
    owner->hide();
    // Lets show() run the usual show and layout steps without putting a window on the screen.
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    // Waits on this state's own API client, so the facts answer, good or bad, is in the dialog
    // before the page is returned.
    gallery::settleAnswers(*state->api());
    return page;
}

// Mixes short and long texts, and m3 has neither source nor recalls, so a row must cope without
// them.
const char* const facts = R"([
  {"id": "m1", "text": "Drives a Swift", "source": "chat", "recalls": 4},
  {"id": "m2", "text": "Daughter is in class 4 and has her maths exam on the 18th; wants a quiet evening before it", "source": "chat", "recalls": 1},
  {"id": "m3", "text": "Prefers morning appointments ☀️"},
  {"id": "m4", "text": "Allergic to penicillin", "source": "health record import", "recalls": 12}
])";

// The `json` delimiter is needed: the warehouse name ends in a bracket followed by a quote, which
// would close a plain raw string early. The second server has no name and no has_token.
const char* const servers = R"json([
  {"id": "crm", "name": "Team CRM", "url": "https://crm.example.com/mcp", "has_token": true},
  {"id": "local-notes", "url": "http://localhost:8080/mcp"},
  {"id": "warehouse", "name": "Inventory and orders of the Pune warehouse (read-only replica)",
   "url": "https://inventory.example.in/v2/streamable/mcp", "has_token": true}
])json";

// The plugins section with its servers loaded, still loading, or arriving `late`: once the page
// is shown and laid out.
QWidget* plugins(bool loading, bool zapier, bool late = false) {
    FakeReply reply = FakeReply::json(Json::parse(servers));
    // A held answer keeps the section in its loading state. For `loading` it is not released here;
    // for `late` the wait below lets it go.
    if (loading || late) reply.held();
    gallery::service().route("GET", QStringLiteral("/api/me/mcp"), reply);
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(28, 24, 28, 32);
    AppState* state = account(page, verified);
    StateSetup::me(*state) = Profile::fromJson(Json{{"id", "u1"}, {"zapier_connected", zapier}});
    // Two of the three connectors are connected, so both kinds are present.
    Json connectors = Json::array({Json{{"id", "gmail"}, {"name", "Gmail"}, {"connected", true}},
                                   Json{{"id", "gcal"}, {"name", "Google Calendar"}, {"connected", true}},
                                   Json{{"id", "notion"}, {"name", "Notion"}, {"connected", false}}});
    StateSetup::categories(*state) << CategoryInfo::fromJson(
        Json{{"id", "work"}, {"title", "Work"}, {"connectors", connectors}});
    QWidget* view = findSettingsSection(QStringLiteral("plugins"))->build(*state);
    column->addWidget(view);
    column->addStretch();
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->resize(640, 1200);
    page->show();
    // Late: the page is laid out first; the held answer is let go once its request has come.
    if (late) QCoreApplication::processEvents();
    // For `loading` the check is true at once and the indicator is not looked up. Otherwise it
    // waits for the indicator to hide, which works only because the page is shown: under a hidden
    // page isVisible() is false from the start and the wait would end too early. Release sits
    // inside the check so that it is tried again until the request has arrived.
    gallery::settle([view, loading, late] {
        if (late) gallery::service().release();
        return loading || !view->findChild<QWidget*>(QStringLiteral("pluginsLoading"))->isVisible();
    });
    return page;
}

// One of the plugins section's dialogs, opened by its button and drawn in a page.
QWidget* pluginDialog(const QString& button, const QString& name, bool tapRow = false) {
    // An empty server list is enough, since only the dialog is kept.
    gallery::service().route("GET", QStringLiteral("/api/me/mcp"), FakeReply::json(Json::array()));
    auto* holder = new Page;
    auto* column = new QVBoxLayout(holder);
    AppState* state = account(holder, verified);
    QWidget* view = findSettingsSection(QStringLiteral("plugins"))->build(*state);
    column->addWidget(view);
    holder->setAttribute(Qt::WA_DontShowOnScreen);
    holder->show();
    // The permissions row is looked up as a plain QWidget, so it gets a real mouse click; the
    // other two are buttons and can be clicked directly.
    if (tapRow)
        QTest::mouseClick(view->findChild<QWidget*>(button), Qt::LeftButton);
    else
        view->findChild<QAbstractButton*>(button)->click();
    auto* dialog = view->findChild<QDialog*>(name);
    // The window system's word on where the dialog opened arrives in a later turn: taken now, it
    // would not move the dialog again once it is drawn inside the page.
    QApplication::processEvents();
    // Each field is filled only if this dialog has it, so one helper serves all three dialogs.
    if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("zapierToken")))
        field->setText(QStringLiteral("zt_live_0123456789"));
    if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("mcpToken")))
        field->setText(QStringLiteral("sk-secret"));
    // The dialog was found below `view`, so deleting `holder` would delete it too; it has to leave
    // that tree first.
    dialog->setParent(nullptr);
    // Drawn from the page's corner, not where it was centred over the section.
    dialog->move(0, 0);
    QWidget* page = asWidget(dialog);
    delete holder;
    return page;
}

} // namespace

namespace gallery {

// Routes are set inside the builders because entries share paths: the five memory entries all use
// /api/memories, with three different answers between them.
void registerPhoneMemoryPlugins() {
    add(
        QStringLiteral("settings/notifications-verified"),
        [] {
            return section(QStringLiteral("notifications"), [](QObject* o) { return account(o, verified); });
        },
        QSize(640, 0));
    add(
        QStringLiteral("settings/notifications-unverified"),
        [] {
            return section(QStringLiteral("notifications"),
                           [](QObject* o) { return account(o, unverified); });
        },
        QSize(640, 0));
    // Neither phone info nor notification topics are given, which is what the section sees before
    // its data is there.
    add(
        QStringLiteral("settings/notifications-loading"),
        [] {
            return section(QStringLiteral("notifications"),
                           [](QObject* o) { return account(o, std::nullopt, false, false); });
        },
        QSize(640, 0));
    add(QStringLiteral("settings/phone-dialog-number"), [] { return phoneDialog(std::nullopt); });
    add(QStringLiteral("settings/phone-dialog-dev-code"), [] {
        return phoneDialog(
            FakeReply::json(Json{{"sent", false}, {"dev_code", "482913"}, {"expires_in_minutes", 10}}));
    });
    add(QStringLiteral("settings/phone-dialog-error"), [] {
        return phoneDialog(FakeReply::json(
            Json{{"detail", "That number does not look right — include the country code"}}, 400));
    });
    // The same settings as elsewhere, with the locked flag set; the phone plays no part in what is
    // being varied.
    add(
        QStringLiteral("settings/personalization-locked"),
        [] {
            return section(QStringLiteral("personalization"),
                           [](QObject* o) { return account(o, verified, true); });
        },
        QSize(640, 0));
    add(QStringLiteral("settings/memory-facts"),
        [] { return memory(FakeReply::json(Json::parse(facts)), QString(), 0); });
    add(QStringLiteral("settings/memory-facts-empty"),
        [] { return memory(FakeReply::json(Json::array()), QString(), 0); });
    add(QStringLiteral("settings/memory-facts-error"), [] {
        return memory(FakeReply::json(Json{{"detail", "Memory is resting — try again in a minute"}}, 503),
                      QString(), 0);
    });
    add(QStringLiteral("settings/memory-notes"), [] {
        return memory(
            FakeReply::json(Json::array()),
            QStringLiteral("2026-12-01 Drives a Swift\n2026-12-03 Daughter is in class 4\n2026-12-10 "
                           "Prefers morning appointments, never before 8:30 and never on Sundays\n"),
            1);
    });
    // The exception takes the place of the notes text, so tab 1 shows the failure while the facts
    // request still succeeds with an empty list.
    add(QStringLiteral("settings/memory-notes-error"), [] {
        return memory(FakeReply::json(Json::array()),
                      ApiException(500, QStringLiteral("Storage is unavailable")), 1);
    });
    add(
        QStringLiteral("settings/plugins-loaded"), [] { return plugins(false, false); }, QSize(640, 0));
    add(
        QStringLiteral("settings/plugins-zapier-connected"), [] { return plugins(false, true); },
        QSize(640, 0));
    add(
        QStringLiteral("settings/plugins-loading"), [] { return plugins(true, false); }, QSize(640, 0));
    add(
        QStringLiteral("settings/plugins-loaded-after-shown"), [] { return plugins(false, false, true); },
        QSize(640, 0));
    add(QStringLiteral("settings/plugins-mode-dialog"), [] {
        return pluginDialog(QStringLiteral("pluginsPermissions"), QStringLiteral("modeDialog"), true);
    });
    add(QStringLiteral("settings/plugins-zapier-dialog"),
        [] { return pluginDialog(QStringLiteral("pluginsZapierButton"), QStringLiteral("zapierDialog")); });
    add(QStringLiteral("settings/plugins-mcp-dialog"),
        [] { return pluginDialog(QStringLiteral("pluginsAddServer"), QStringLiteral("mcpDialog")); });
}

} // namespace gallery
