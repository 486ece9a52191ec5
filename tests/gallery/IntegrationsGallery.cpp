/*
 * Registers the pictures of the integrations and learning screens. An entry's builder sets the
 * fake service's answers, puts a fresh state and the screen in an offscreen frame, and waits until
 * the screen has its data. Loading and busy pictures rely on held answers, which never arrive, so
 * the waits that need them are skipped. The learning dialogs take another path: screen and dialog
 * are grabbed as pixmaps and one plain widget paints them together.
 */
#include "Gallery.h"

#include "screens/integrations/AppGrid.h"
#include "screens/integrations/AppTile.h"
#include "screens/integrations/IntegrationsScreen.h"
#include "screens/learning/LearningScreen.h"
#include "state/AppState.h"
#include "support/FakeService.h"
#include "support/StateSetup.h"

#include <QDialog>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A plain envelope for the mail app, so each logo is its own.
const char* const mailLogoSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 40"><rect width="40" height="40" rx="8" fill="#FFFFFF"/>)"
    R"(<rect x="7" y="11" width="26" height="18" rx="2" fill="#EA4335"/>)"
    R"(<path d="M8 12 L20 22 L32 12" fill="none" stroke="#FFFFFF" stroke-width="3"/></svg>)";

// Served as Slack's logo; integrations() routes both pictures under the paths that the catalogue's
// "logo" fields name.
const char* const logoSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 40"><rect width="40" height="40" rx="8" fill="#4A154B"/>)"
    R"(<circle cx="14" cy="14" r="5" fill="#36C5F0"/><circle cx="26" cy="14" r="5" fill="#2EB67D"/>)"
    R"(<circle cx="14" cy="26" r="5" fill="#ECB22E"/><circle cx="26" cy="26" r="5" fill="#E01E5A"/></svg>)";

// Eight items that differ in what they leave out: GitHub has no logo or accounts, Splitwise no
// description, and the last app an empty name. Slack has three accounts, one with an empty label
// and only its long id to tell it apart. "total" is far above the number of items, as when the
// service sends one part of a longer list.
const char* const catalogue = R"({
  "enabled": true, "total": 812,
  "categories": ["Communication", "Finance & accounting", "Productivity", "Travel"],
  "connected": ["gmail", "GitHub", "slack", "zoho-books"],
  "items": [
    {"slug": "gmail", "name": "Gmail", "description": "Read, search and send e-mail", "logo": "/logos/gmail.svg",
     "auth": ["oauth2"], "tools_count": 23, "connected": true, "accounts": [{"id": "acc-1", "label": "meera@work.in"}]},
    {"slug": "GitHub", "name": "GitHub", "description": "Issues, pull requests and repositories",
     "auth": ["oauth2", "api_key"], "tools_count": 140, "connected": true},
    {"slug": "slack", "name": "Slack", "description": "Messages and channels", "logo": "/logos/slack.svg",
     "auth": ["oauth2"], "connected": true,
     "accounts": [{"id": "T01", "label": "Morvik team"}, {"id": "T02-long-workspace-id", "label": ""},
                  {"id": "T03", "label": "Family 🏡"}]},
    {"slug": "zoho-books", "name": "Zoho Books — accounting, invoices and GST returns for small businesses",
     "auth": ["api_key"], "connected": true},
    {"slug": "notion", "name": "Notion", "description": "Pages and databases", "auth": ["oauth2"]},
    {"slug": "irctc", "name": "IRCTC 🚆", "description": "Train bookings", "auth": ["basic"]},
    {"slug": "splitwise", "name": "Splitwise", "auth": ["oauth1"]},
    {"slug": "weather", "name": "", "auth": ["no_auth"]}
  ]
})";

// Sets one JSON answer on the shared service. With `held` the request stays open, which keeps a
// screen in its waiting look; `status` lets the same body arrive as a failure.
void route(const QByteArray& method, const char* path, const Json& body, bool held = false,
           int status = 200) {
    FakeReply reply = FakeReply::json(body, status);
    if (held) reply.held();
    gallery::service().route(method, QString::fromLatin1(path), reply);
}

// One state for each view, owned by its frame, so settings written for one picture do not reach
// the next. The tokens are fixture values, set before a screen can send a request.
AppState* stateFor(QObject* owner) {
    auto* state = new AppState(owner);
    state->api()->setBaseUrl(gallery::service().baseUrl());
    state->api()->setTokens(QStringLiteral("gallery"), QStringLiteral("gallery-refresh"));
    return state;
}

// Shows `screen` filling `frame`, whose layout takes it over as a child. It returns the screen
// under its own type, so callers can ask for loading() or record() without a cast.
template <typename Screen> Screen* inFrame(QWidget* frame, Screen* screen, QSize size) {
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    // Set before show(): the frame then gets its layout and events like a visible window, but no
    // window appears.
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->resize(size);
    frame->show();
    return screen;
}

// Builds the integrations screen on `reply`. `loading` holds that reply back, `segment` picks the
// part of the list shown first, `busy` starts a connection, and `status` turns the reply into an
// error. The caller owns the frame.
QWidget* integrations(QSize size, const Json& reply, bool loading = false, const QString& segment = "all",
                      bool busy = false, int status = 200) {
    gallery::service().route("GET", QStringLiteral("/logos/gmail.svg"),
                             FakeReply::text(mailLogoSvg, 200, "image/svg+xml"));
    gallery::service().route("GET", QStringLiteral("/logos/slack.svg"),
                             FakeReply::text(logoSvg, 200, "image/svg+xml"));
    route("GET", "/api/integrations", reply, loading, status);
    // The star covers every app's slug. The answer is held, so a tile whose button was clicked
    // stays busy.
    route("POST", "/api/integrations/*/connect", Json{{"redirect_url", "https://auth.example.com/"}}, true);
    auto* frame = new QWidget;
    AppState* state = stateFor(frame);
    // GitHub is read only.
    StateSetup::settings(*state) = Json{{"plugins", {{"actions_off", {"github"}}}}};
    // The settings are written before the screen is built, so its first tiles can already follow
    // them.
    auto* screen = inFrame(frame, new IntegrationsScreen(*state, QString(), segment, QString()), size);
    // A held list never ends the loading, and this wait would then run for its full 20 seconds.
    if (!loading) {
        gallery::settle([screen] { return !screen->loading(); });
        if (busy) {
            // Notion is the choice because the catalogue does not list it as connected. A reply
            // without it gives no tile, and the click is left out.
            if (AppTile* tile = screen->findChild<AppGrid*>()->tile(QStringLiteral("notion")))
                tile->findChild<QPushButton*>(QStringLiteral("connectButton"))->click();
        }
    }
    // Held requests do not count here, so this also returns for the loading and busy pictures; it
    // gives the logos time to arrive.
    gallery::settleAnswers(*state->api());
    return frame;
}

// Gives the plain catalogue. Nothing in it marks an app as read only; that comes from the
// "actions_off" setting which integrations() writes, where GitHub's slug stands in lower case.
Json withReadOnly() {
    return Json::parse(catalogue);
}

// The first proposal is the long case, with ten steps and four pieces of evidence. The second has
// no title or "when", and its id holds a slash and a space, which need escaping in a URL path. One
// published name is long enough to test a narrow row.
const char* const learningRecord = R"({
  "proposals": [
    {"id": "p1", "title": "Monthly spend summary 📊", "name": "spend_summary", "when": "At the start of each month, when you ask how the last one went",
     "instructions": "1. Read last month's transactions from the bank statements.\n2. Group them by category (groceries, travel, dining, utilities, shopping).\n3. Compare each category with the month before and flag any change above 15%.\n4. List duplicate charges with their dates.\n5. Keep it to one short table and three bullet points.\n6. Amounts in ₹ with thousands separators.\n7. Mention the biggest single purchase.\n8. Offer to set a budget for the category that grew most.\n9. Never move money.\n10. Ask before e-mailing anyone.",
     "evidence": [{}, {}, {}, {}]},
    {"id": "tax/2025 summary", "name": "tax_summary", "instructions": "Collect the receipts tagged for tax and sum them by section.", "evidence": [{}]}
  ],
  "published": [{"name": "flight_checkin"}, {"name": "weekly_review_for_the_family_calendar_and_school_events"}],
  "insights": [{"insights": ["You book trains on Fridays, usually for the weekend 🚆", "Receipts come by mail and are rarely filed"]}],
  "state": {"last_run_at": "2026-12-14T03:00:00", "last_result": "2 proposals from 9 conversations"}
})";

// Builds the learning screen on `record`. With `loading` the answer is held and record() would
// stay without a value, so that wait is skipped.
QWidget* learning(QSize size, const Json& record, bool loading = false) {
    route("GET", "/api/learning", record, loading);
    auto* frame = new QWidget;
    AppState* state = stateFor(frame);
    auto* screen = inFrame(frame, new LearningScreen(*state), size);
    if (!loading) gallery::settle([screen] { return screen->record().has_value(); });
    gallery::settleAnswers(*state->api());
    return frame;
}

// A dialog of the learning screen drawn over it behind a veil.
class DialogShot : public QWidget {
public:
    // Both pictures are filled in by learningDialog() before the first paint; they are copies, so
    // the widgets they show may be gone by then.
    QPixmap screen;
    // Stays null if the dialog never opened; the shot then shows only the darkened screen.
    QPixmap dialog;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(0, 0, screen);
        // Black at 140 of 255, a little over half opaque, painted between the two pictures so that
        // it dims the screen but not the dialog.
        p.fillRect(rect(), QColor(0, 0, 0, 140));
        // Centres the dialog: one 500 wide in a shot 900 wide starts at x = 200.
        p.drawPixmap((width() - dialog.width()) / 2, (height() - dialog.height()) / 2, dialog);
    }
};

// Opens a dialog by clicking `button` on a real learning screen and returns a still picture of
// both. The names are the object names of the button and the dialog. `size` should match the
// entry's size, since the screen's picture is drawn unscaled from the top left corner.
QWidget* learningDialog(QSize size, const char* button, const char* dialogName) {
    route("GET", "/api/learning", Json::parse(learningRecord));
    // The star gives every skill the same text, so it does not matter which published skill's
    // button is found.
    route("GET", "/api/learning/skills/*",
          Json{{"content",
                "When the user asks to check in for a flight:\n1. Find the booking in the mail.\n2. "
                "Open the airline's site and check in.\n3. Pick an aisle seat unless told otherwise.\n4. "
                "Save the boarding pass to the trip folder ✈️"}});
    auto* shot = new DialogShot;
    // On the stack, so the screen and its state go away on return; only the pixmaps in `shot` live
    // on.
    QWidget holder;
    auto* screen = inFrame(&holder, new LearningScreen(*stateFor(&holder)), size);
    gallery::settle([screen] { return screen->record().has_value(); });
    // The condition never holds, so this simply runs the event loop for 100 ms and lets the rows
    // finish before the grab.
    gallery::settle([] { return false; }, 100);
    // Taken before the click, so that the picture shows the screen as it was without the dialog.
    shot->screen = screen->grab();
    if (auto* b = screen->findChild<QPushButton*>(QLatin1String(button))) b->click();
    QDialog* dialog = nullptr;
    // The condition also stores what it finds: `dialog` is set in the turn that ends the wait, and
    // stays null if the time runs out.
    gallery::settle(
        [&] { return (dialog = screen->findChild<QDialog*>(QLatin1String(dialogName))) != nullptr; });
    if (dialog) {
        dialog->setAttribute(Qt::WA_DontShowOnScreen);
        dialog->adjustSize();
        // Another 100 ms, so that the new size and the dialog's content are in place before it is
        // grabbed.
        gallery::settle([] { return false; }, 100);
        shot->dialog = dialog->grab();
        // Closed while `holder` still exists, since the dialog is a child of the screen inside it.
        dialog->close();
    }
    return shot;
}

} // namespace

namespace gallery {

void registerIntegrations() {
    // The height stays the same, so the three column pictures differ only in width. The builders
    // copy these sizes, because they run long after this function has returned.
    const QSize one(760, 640), two(1000, 640), three(1320, 640);
    // The empty object is never delivered; only the fact that it is held matters.
    add(
        QStringLiteral("integrations/loading"), [one] { return integrations(one, Json::object(), true); },
        one);
    add(
        QStringLiteral("integrations/not-configured"),
        [two] {
            return integrations(two, Json{{"enabled", false}});
        },
        two);
    add(
        QStringLiteral("integrations/one-column"), [one] { return integrations(one, withReadOnly()); }, one);
    add(
        QStringLiteral("integrations/two-columns"), [two] { return integrations(two, withReadOnly()); }, two);
    add(
        QStringLiteral("integrations/three-columns"), [three] { return integrations(three, withReadOnly()); },
        three);
    add(
        QStringLiteral("integrations/connected"),
        [two] { return integrations(two, withReadOnly(), false, QStringLiteral("connected")); }, two);
    add(
        QStringLiteral("integrations/busy-tile"),
        [two] { return integrations(two, withReadOnly(), false, QStringLiteral("all"), true); }, two);
    // One app that is not connected: the list has an item, but the connected segment has nothing
    // to show.
    add(
        QStringLiteral("integrations/connected-empty"),
        [two] {
            return integrations(two,
                                Json{{"items", Json::array({Json{{"slug", "notion"}, {"name", "Notion"}}})}},
                                false, QStringLiteral("connected"));
        },
        two);
    // The wait in integrations() ends when loading() turns false, so a failed request has to end
    // the loading as well.
    add(
        QStringLiteral("integrations/load-failed"),
        [two] {
            return integrations(two, Json{{"detail", "Upstream down"}}, false, QStringLiteral("all"), false,
                                500);
        },
        two);
    // A good answer with no items, unlike the failed one above.
    add(
        QStringLiteral("integrations/no-match"),
        [two] {
            return integrations(two, Json{{"items", Json::array()}, {"total", 0}});
        },
        two);
}

void registerLearning() {
    const QSize size(900, 680);
    add(
        QStringLiteral("learning/loading"), [size] { return learning(size, Json::object(), true); }, size);
    // The same empty object as for the loading picture, but delivered, so the screen has an answer
    // with nothing in it.
    add(
        QStringLiteral("learning/empty"), [size] { return learning(size, Json::object()); }, size);
    add(
        QStringLiteral("learning/filled"), [size] { return learning(size, Json::parse(learningRecord)); },
        size);
    add(
        QStringLiteral("learning/narrow"),
        [] { return learning(QSize(480, 700), Json::parse(learningRecord)); }, QSize(480, 700));
    // Both names must match the object names set in the learning screen; with a wrong one the
    // build waits out its 20 seconds and the picture has no dialog.
    add(
        QStringLiteral("learning/publish-dialog"),
        [size] { return learningDialog(size, "publishButton", "publishDialog"); }, size);
    add(
        QStringLiteral("learning/skill-dialog"),
        [size] { return learningDialog(size, "viewSkill", "skillDialog"); }, size);
}

} // namespace gallery
