/*
 * Renders the work screen's tabs, and the dialog for answering a notification, from fixed JSON
 * served by the gallery's fake service. For each picture the routes are set first, then a
 * signed-in state and a WorkScreen are made, and the event loop runs until the loader is ready, so
 * the real loading and parsing code is exercised. Routes belong to the shared service and outlast
 * a picture, which is why each builder sets them all again. The widgets are shown off screen so
 * that they are laid out before they are grabbed.
 */
#include "Gallery.h"

#include "screens/work/NotificationsPage.h"
#include "screens/work/WorkLoader.h"
#include "screens/work/WorkScreen.h"
#include "state/AppState.h"
#include "support/FakeService.h"
#include "theme/KeltoThemeX.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QSize screenSize(760, 620);

// Each task has a different status, and the optional fields vary with it. The title of k5 holds
// literal tags, so the picture shows how markup in a title is treated.
const char* const tasks = R"([
  {"id": "k1", "title": "Compare hotel prices in Porto for the second week of May", "status": "running",
   "note": "checking 14 sites"},
  {"id": "k2", "title": "Book a table for Friday 🍣", "status": "waiting_input",
   "question": "Sushi Kai has 7:30 PM or 9:00 PM on Friday. Which one should I book, and for how many people?"},
  {"id": "k3", "title": "Import the March bank statement", "status": "failed", "attempts": 3,
   "note": "the bank asked for a one-time password"},
  {"id": "k4", "title": "Monthly statement import", "status": "scheduled"},
  {"id": "k5", "title": "Draft the intro e-mail to Priya <b>today</b>", "status": "paused", "attempts": 1},
  {"id": "k6", "title": "Renew the car insurance", "status": "done"}
])";
// The check time of g3 is deliberately no date, which puts the unparsable case beside two valid
// ones; its long title tries the row's width.
const char* const goals = R"([
  {"id": "g1", "title": "Run 100 km this month 🏃", "cadence": "weekly", "status": "active",
   "next_check_at": "2026-12-18T18:00:00"},
  {"id": "g2", "title": "Save ₹50,000 for the Goa trip", "cadence": "monthly", "status": "paused",
   "next_check_at": "2027-01-01T09:00:00"},
  {"id": "g3", "title": "Read twelve books this year, one of them in Portuguese, and write a short note about each",
   "cadence": "daily", "status": "active", "next_check_at": "not yet"}
])";
// The cadences cover minutes, hours and a day: 45, 180 (three hours) and 1440 (24 hours). w2 has
// no last value.
const char* const watches = R"([
  {"id": "w1", "target": "Flight TP 1351 Lisbon → Delhi", "condition": "price under ₹18,000",
   "cadence_minutes": 180, "status": "active", "last_value": "₹21,240"},
  {"id": "w2", "target": "PS5 Slim at Croma", "condition": "back in stock", "cadence_minutes": 45, "status": "paused"},
  {"id": "w3", "target": "Apartment listings in Indiranagar", "condition": "2 BHK under ₹45k",
   "cadence_minutes": 1440, "status": "done", "last_value": "3 new"}
])";
// r4 and r5 have no "at", and r5 has no time at all. The next attempt of r3 is set in 2099 so that
// it stays in the future whenever the gallery is run.
const char* const reminders = R"([
  {"id": "r1", "text": "Renew the passport", "at": "2026-12-18T09:00:00", "status": "pending", "chase": "gentle",
   "deadline_at": "2026-12-31T18:00:00"},
  {"id": "r2", "text": "Send Priya the deck ✉️", "at": "2026-12-15T11:30:00", "status": "chasing", "chase": "hard",
   "attempts": 3, "last_channel": "whatsapp"},
  {"id": "r3", "text": "Take the evening medicine", "at": "2026-12-14T20:00:00", "status": "pending",
   "chase": "normal", "next_attempt_at": "2099-12-14T20:30:00"},
  {"id": "r4", "text": "Pay the electricity bill", "status": "acked", "chase": "normal",
   "deadline_at": "2026-12-20T18:00:00"},
  {"id": "r5", "text": "Water the plants on the balcony before the trip", "status": "pending", "chase": "relentless"}
])";
// Keep n1 first and of kind "input": inputDialog() activates the first row and expects a dialog
// with a question from it. Entries without "read_at" (n1, n2 and n5) are the unread ones.
const char* const inbox = R"([
  {"id": "n1", "kind": "input", "title": "Needs your input: Book a table for Friday",
   "body": "Sushi Kai has two slots left.", "created_at": "2026-12-14T09:12:00",
   "data": {"task_id": "k2", "question": "7:30 PM or 9:00 PM on Friday — and for how many people?"}},
  {"id": "n2", "kind": "approval", "title": "Approve sending the invoice to Meera", "body": "₹12,400 for November",
   "created_at": "2026-12-14T08:40:00"},
  {"id": "n3", "kind": "done", "title": "Weekly spending report is ready", "body": "You spent 12% less than last week",
   "created_at": "2026-12-13T17:00:00", "read_at": "2026-12-13T18:00:00"},
  {"id": "n4", "kind": "failed", "title": "Statement import failed", "body": "The bank asked for a one-time password",
   "created_at": "2026-12-13T06:00:00", "read_at": "2026-12-13T07:00:00"},
  {"id": "n5", "kind": "watch", "title": "Flight TP 1351 dropped to ₹19,800", "created_at": "2026-12-12T22:10:00"},
  {"id": "n6", "kind": "reminder", "title": "Call the bank 📞", "body": "About the card limit",
   "created_at": "2026-12-12T10:00:00", "read_at": "2026-12-12T10:05:00"},
  {"id": "n7", "kind": "news", "title": "Gmail connected", "created_at": "2026-12-11T10:00:00",
   "read_at": "2026-12-11T10:00:00"}
])";

void route(const char* path, const char* body, bool held = false) {
    FakeReply reply = FakeReply::json(Json::parse(body));
    // The mark has to be set before the reply is handed to the service on the next line.
    if (held) reply.held();
    gallery::service().route("GET", QString::fromLatin1(path), reply);
}

void routeAll(bool empty) {
    route("/api/tasks", empty ? "[]" : tasks);
    route("/api/goals", empty ? "[]" : goals);
    route("/api/watches", empty ? "[]" : watches);
    route("/api/reminders", empty ? "[]" : reminders);
    route("/api/notifications", empty ? "[]" : inbox);
}

// A signed-in state of its own, owned by `owner`, talking to the gallery's service.
AppState* stateFor(QObject* owner) {
    auto* state = new AppState(owner);
    // Address and tokens are set before the state is returned, so they are in place when a screen
    // built on it starts to load.
    state->api()->setBaseUrl(gallery::service().baseUrl());
    state->api()->setTokens(QStringLiteral("gallery"), QStringLiteral("gallery-refresh"));
    return state;
}

// The screen at a tab in a frame of its own; loaded unless `loading`.
QWidget* screenAt(int tab, bool empty = false, bool loading = false, QSize size = screenSize) {
    routeAll(empty);
    // Comes after routeAll(), which gives the same path an answer that is not held.
    if (loading) route("/api/tasks", "[]", true);
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    AppState* state = stateFor(frame);
    auto* screen = new WorkScreen(*state, tab, frame);
    layout->addWidget(screen);
    // Shown off screen while it loads, so its lists have laid out their rows before the picture.
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->resize(size);
    frame->show();
    // Skipped for the loading picture, whose tasks answer is held: there the unfinished state is
    // the one wanted.
    if (!loading) gallery::settle([screen] { return screen->loader()->status().ready(); });
    gallery::settleAnswers(*state->api());
    return frame;
}

// The dialog of an input notification, drawn over the screen behind a veil.
class DialogShot : public QWidget {
public:
    // Both pictures are filled in by inputDialog(). If no dialog was found, `dialog` stays a null
    // pixmap and only the veiled screen is painted.
    QPixmap screen;
    QPixmap dialog;

protected:
    // The order matters: the veil darkens the screen but not the dialog drawn after it. The dialog
    // is centred, so at 760 wide a 480 wide dialog starts at x = 140.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(0, 0, screen);
        p.fillRect(rect(), QColor(0, 0, 0, 110));
        p.drawPixmap((width() - dialog.width()) / 2, (height() - dialog.height()) / 2, dialog);
    }
};

// Takes two grabs and returns a widget that paints them. The screen, its state and the dialog live
// under `holder`, a local that is destroyed on return, so the result must keep pixmaps and no
// pointers into them.
QWidget* inputDialog() {
    routeAll(false);
    auto* shot = new DialogShot;
    QWidget holder;
    auto* screen = new WorkScreen(*stateFor(&holder), WorkScreen::notifications, &holder);
    holder.setAttribute(Qt::WA_DontShowOnScreen);
    holder.resize(screenSize);
    screen->resize(screenSize);
    holder.show();
    gallery::settle([screen] { return screen->loader()->status().ready(); });
    auto* page = qobject_cast<NotificationsPage*>(screen->page(WorkScreen::notifications));
    // A ready loader is not enough: rowAt(0) below needs the list's model to hold a row.
    gallery::settle([page] { return page->list()->rowModel()->rowCount() > 0; });
    // The condition is never true, so this simply lets events run until the limit of 150 is used
    // up, giving the rows time to be painted.
    gallery::settle([] { return false; }, 150);
    // Grabbed before the row is activated, so the dialog cannot affect the background picture.
    shot->screen = screen->grab();
    // Emits the list's own signal with the first row's key, which takes the same path as a user
    // activating that row.
    Q_EMIT page->list()->rowActivated(page->list()->rowModel()->rowAt(0).key);
    auto* dialog = page->findChild<QDialog*>(QStringLiteral("inputDialog"));
    if (dialog) {
        dialog->setAttribute(Qt::WA_DontShowOnScreen);
        dialog->adjustSize();
        // heightForWidth() gives -1 when the height does not depend on the width; the height found
        // by adjustSize() is then kept.
        dialog->resize(480, dialog->heightForWidth(480) > 0 ? dialog->heightForWidth(480) : dialog->height());
        gallery::settle([] { return false; }, 150);
        shot->dialog = dialog->grab();
        dialog->close();
    }
    return shot;
}

} // namespace

namespace gallery {

void registerWork() {
    add(
        QStringLiteral("work/loading"), [] { return screenAt(0, false, true); }, screenSize);
    add(
        QStringLiteral("work/tasks"), [] { return screenAt(WorkScreen::tasks); }, screenSize);
    add(
        QStringLiteral("work/goals"), [] { return screenAt(WorkScreen::goals); }, screenSize);
    add(
        QStringLiteral("work/watches"), [] { return screenAt(WorkScreen::watches); }, screenSize);
    add(
        QStringLiteral("work/reminders"), [] { return screenAt(WorkScreen::reminders); }, screenSize);
    add(
        QStringLiteral("work/notifications"), [] { return screenAt(WorkScreen::notifications); }, screenSize);
    // The smaller size is given twice, once for the layout while loading and once for the entry,
    // so both agree.
    add(
        QStringLiteral("work/empty-tab"),
        [] { return screenAt(WorkScreen::goals, true, false, QSize(760, 360)); }, QSize(760, 360));
    add(
        QStringLiteral("work/no-notifications"),
        [] { return screenAt(WorkScreen::notifications, true, false, QSize(760, 360)); }, QSize(760, 360));
    add(
        QStringLiteral("work/input-dialog"), [] { return inputDialog(); }, screenSize);
    add(
        QStringLiteral("work/narrow-reminders"), [] { return screenAt(WorkScreen::reminders); },
        QSize(420, 560));
}

} // namespace gallery
