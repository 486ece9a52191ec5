/*
 * Registers gallery pictures of the activity screen, tab by tab, and of the grants list alone, all
 * fed with canned JSON through the gallery's fake service. Registration only hands over names,
 * sizes and builders; the work happens when a builder is called. A builder first sets the routes,
 * then makes an AppState that talks to the fake service, then the widget, and last lets `framed`
 * show it and wait until the data has arrived. That order matters, because a widget that asks
 * before its route is set would not get the canned answer.
 */
#include "Gallery.h"

#include "screens/activity/ActivityScreen.h"
#include "screens/activity/GrantsList.h"
#include "state/AppState.h"
#include "support/FakeService.h"
#include "support/FixedClock.h"

#include <QVBoxLayout>

namespace {

const QSize screenSize(760, 620);

// No decision occurs twice, and the web_search row has none. The other odd rows are a summary of
// two spaces, a `ts` that is no time, and a summary long enough to wrap or be cut.
const char* const audit = R"([
  {"ts": "2026-12-14T10:12:00", "decision": "approved", "tool": "gmail_send",
   "result_summary": "Sent the intro e-mail to Priya with the deck attached and a short note about next week's call."},
  {"ts": "2026-12-14T09:40:00", "decision": "granted", "tool": "calendar_create",
   "result_summary": "Added \"Client meeting, Lisbon\" on Tuesday at 10:00 📅"},
  {"ts": "2026-12-14T09:05:00", "tool": "web_search",
   "result_summary": "Looked up the trains from Rossio to Sintra on Wednesday morning; the 9:11 arrives at 9:50, the 9:41 at 10:20, and tickets can be bought at the station or online."},
  {"ts": "2026-12-13T21:30:00", "decision": "flagged", "tool": "web_fetch",
   "result_summary": "A page about hotel deals held hidden instructions; they were removed before the agent read it."},
  {"ts": "2026-12-13T18:02:00", "decision": "rejected", "tool": "bank_transfer",
   "result_summary": "Transfer of ₹12,400 to Meera was not made."},
  {"ts": "2026-12-13T17:45:00", "decision": "unknown", "tool": "whatsapp_send",
   "result_summary": "The message may or may not have gone out."},
  {"ts": "2026-12-13T17:40:00", "decision": "edited", "tool": "gmail_draft", "result_summary": "  "},
  {"ts": "not a time", "decision": "auto", "tool": "files_read", "result_summary": "Read notes.md"}
])";
// Each grant has a different scope, and only the 24h one carries `expires_at`. The third has an
// empty description and no `uses`; the last has a number as its id where the others have strings.
const char* const grants = R"([
  {"id": "g-1", "tool": "calendar_create", "description": "Add events to your calendar", "scope": "always", "uses": 14},
  {"id": "g-2", "tool": "gmail_send", "description": "Send e-mails to Priya ✉️", "scope": "24h",
   "expires_at": "2026-12-15T10:12:00", "uses": 2},
  {"id": "g-3", "tool": "web_fetch", "description": "", "scope": "chat"},
  {"id": 4, "tool": "files_write", "description": "Write files in the Projects folder of the agent's computer, including overwriting existing ones",
   "scope": "task", "uses": 1}
])";
// Only the scheduled task has a next run, set far beyond the fixed clock in `screenAt`; the
// running one has none.
const char* const tasks = R"([
  {"id": "k1", "title": "Monthly statement import", "status": "scheduled", "next_run_at": "2099-01-01T07:00:00"},
  {"id": "k2", "title": "Compare hotel prices in Porto", "status": "running"}
])";
const char* const goals = R"([
  {"id": "g1", "title": "Run 100 km this month 🏃", "cadence": "weekly", "next_check_at": "2026-12-18T18:00:00"}
])";
// A cadence of 180 minutes is three hours. The next check at 12:00 falls two and a half hours
// after the fixed clock's 9:30.
const char* const watches = R"([
  {"id": "w1", "target": "Flight TP 1351 Lisbon → Delhi", "condition": "price under ₹18,000", "cadence_minutes": 180,
   "next_check_at": "2026-12-14T12:00:00"}
])";
// The first is due two hours after the fixed clock and has a status but no repeat; the second is
// due a week later and has a repeat but no status.
const char* const reminders = R"([
  {"id": "r1", "text": "Send Priya the deck", "status": "chasing", "at": "2026-12-14T11:30:00"},
  {"id": "r2", "text": "Water the plants on the balcony before the trip", "repeat": "every Monday",
   "at": "2026-12-21T08:00:00"}
])";

// The body is parsed here, so the canned texts above must stay valid JSON.
void route(const char* path, const char* body, bool held = false) {
    FakeReply reply = FakeReply::json(Json::parse(body));
    if (held) reply.held();
    gallery::service().route("GET", QString::fromLatin1(path), reply);
}

// `loading` holds back only the activity and grants replies; the other four are answered even
// then. `empty` sends an empty array, which is still an answer, so the wait for grants can end.
void routeAll(bool empty, bool loading) {
    route("/api/activity", empty ? "[]" : audit, loading);
    route("/api/grants", empty ? "[]" : grants, loading);
    route("/api/tasks", empty ? "[]" : tasks);
    route("/api/goals", empty ? "[]" : goals);
    route("/api/watches", empty ? "[]" : watches);
    route("/api/reminders", empty ? "[]" : reminders);
}

// Address and tokens are set before the state is returned, so a screen built on it sends its first
// request to the fake service. The callers pass their frame as owner, which ties the state to the
// widget that uses it.
AppState* stateFor(QObject* owner) {
    auto* state = new AppState(owner);
    state->api()->setBaseUrl(gallery::service().baseUrl());
    state->api()->setTokens(QStringLiteral("gallery"), QStringLiteral("gallery-refresh"));
    return state;
}

// Shown off screen while it loads, so its lists have laid out their rows before the picture.
QWidget* framed(QWidget* frame, QSize size, const std::function<bool()>& ready) {
    // Must come before show(): the widget then gets its show and layout events without a window
    // appearing.
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->resize(size);
    frame->show();
    // An empty function counts as false, so a caller that passes {} skips this wait.
    if (ready) gallery::settle(ready);
    // The condition is never true, so only the limit of 150 ends this wait.
    gallery::settle([] { return false; }, 150);
    return frame;
}

QWidget* screenAt(int tab, bool empty = false, bool loading = false, QSize size = screenSize) {
    // The next runs read from a fixed morning, so the picture does not change from day to day.
    const FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
    // The routes go in before the screen exists, since it may ask for its data as soon as it is
    // made.
    routeAll(empty, loading);
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    AppState* state = stateFor(frame);
    auto* screen = new ActivityScreen(*state, tab, frame);
    layout->addWidget(screen);
    // The held replies would never meet the condition below, so the loading picture does not wait
    // for it.
    if (loading) return framed(frame, size, {});
    return framed(frame, size, [screen, state, empty] {
        // With empty data the work count stays at 0 and cannot tell "arrived" from "not yet", so
        // it is asked for only when there is something to count.
        return screen->reloads() > 0 && screen->grantsList()->grants().has_value() &&
               (empty || state->work().count() > 0);
    });
}

// Needs just the one route, because no activity screen is built around the list.
QWidget* grantsOnly(bool empty) {
    route("/api/grants", empty ? "[]" : grants);
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* list = new GrantsList(*stateFor(frame), frame);
    layout->addWidget(list);
    return framed(frame, QSize(620, 380), [list] { return list->grants().has_value(); });
}

} // namespace

namespace gallery {

void registerActivity() {
    add(
        QStringLiteral("activity/did"), [] { return screenAt(ActivityScreen::did); }, screenSize);
    add(
        QStringLiteral("activity/permissions"), [] { return screenAt(ActivityScreen::permissions); },
        screenSize);
    add(
        QStringLiteral("activity/planned"), [] { return screenAt(ActivityScreen::planned); }, screenSize);
    add(
        QStringLiteral("activity/loading"), [] { return screenAt(ActivityScreen::did, false, true); },
        screenSize);
    add(
        QStringLiteral("activity/did-empty"),
        [] { return screenAt(ActivityScreen::did, true, false, QSize(760, 360)); }, QSize(760, 360));
    add(
        QStringLiteral("activity/planned-empty"),
        [] { return screenAt(ActivityScreen::planned, true, false, QSize(760, 360)); }, QSize(760, 360));
    // The screen is built at the default 760 by 620; the narrow size is given only to the entry.
    add(
        QStringLiteral("activity/narrow-did"), [] { return screenAt(ActivityScreen::did); }, QSize(420, 560));
    add(
        QStringLiteral("grants/filled"), [] { return grantsOnly(false); }, QSize(620, 380));
    add(
        QStringLiteral("grants/empty"), [] { return grantsOnly(true); }, QSize(620, 380));
}

} // namespace gallery
