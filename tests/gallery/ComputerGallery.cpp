/*
 * Builds the pictures of the computer screen with its three tabs, terminal, files and tools,
 * against the gallery's fake service. A builder first sets the canned replies with routeAll(),
 * then screenIn() creates the screen in a frame that is laid out but not shown on the display, and
 * settle() runs the event loop until the answers are in. The service is shared by the builders, so
 * each one sets its routes before it makes a screen, as the requests may go out from then on.
 * Pictures of dialogs are composed from two grabs, one of the screen and one of the dialog.
 */
#include "Gallery.h"

#include "screens/computer/ComputerScreen.h"
#include "screens/computer/ReceiptList.h"
#include "state/AppState.h"
#include "support/FakeService.h"
#include "ui/NoticeHost.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"

#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QSize screenSize(900, 620);

const char* const receipts = R"([
  {"command": "python3 monthly_report.py --month 2026-11 --categories groceries,travel,dining,utilities,shopping",
   "exit_code": 0, "duration_ms": 1840, "started_at": "2026-12-14T09:12:00",
   "stdout": "Reading 412 transactions…\nGroceries      ₹18,240\nTravel         ₹42,100\nDining out     ₹9,870 🍜\nTotal          ₹70,210\n\n\n",
   "source": "agent"},
  {"command": "ls -la data/", "exit_code": 0, "duration_ms": 12, "started_at": "2026-12-14T09:10:30",
   "stdout": "total 24\n-rw-r--r--  1 agent agent 8812 Dec 14 09:02 statement-nov.csv\n-rw-r--r--  1 agent agent  412 Dec 14 09:05 notes.md",
   "source": "user"},
  {"command": "python3 -c 'import pandas'", "exit_code": 1, "duration_ms": 210, "started_at": "2026-12-14T09:08:00",
   "stderr": "Traceback (most recent call last):\n  File \"<string>\", line 1, in <module>\nModuleNotFoundError: No module named 'pandas'",
   "source": "agent"},
  {"command": "sleep 120", "exit_code": 124, "timed_out": true, "duration_ms": 60000, "source": "user"},
  {"command": "printf '\\033[31mred?\\033[0m <b>not bold</b>'", "exit_code": 0, "duration_ms": 4,
   "stdout": "\u001b[31mred?\u001b[0m <b>not bold</b>", "source": "user"}
])";

// Folders, text files and one file without the "text" flag, chart.png, next to a long name with a
// dash and an emoji that tests how a row is cut.
const char* const files = R"({"items": [
  {"name": "reports", "path": "reports", "dir": true},
  {"name": "scripts", "path": "scripts", "dir": true},
  {"name": "notes.md", "path": "notes.md", "text": true, "size": 412},
  {"name": "statement-nov.csv", "path": "statement-nov.csv", "text": true, "size": 8812},
  {"name": "Q3 report (final) — reviewed by Meera and Arjun 📈.md", "path": "Q3 report (final) — reviewed by Meera and Arjun 📈.md",
   "text": true, "size": 2210},
  {"name": "chart.png", "path": "chart.png", "size": 48211}
]})";

// An ordinary literal, so \n is a line break here. The text ends with one, and filesOpen() relies
// on it: the line it appends starts on a line of its own.
const char* const noteText = "# Notes\n\n- Groceries were 12% lower than October.\n- Ask about the duplicate "
                             "₹1,240 charge on Nov 18.\n"
                             "- Travel: the Goa flights were booked twice? Check with the bank 🧾\n";

// The second name holds a slash and a space, so it has to be encoded to fit the one path segment
// that the * in the tool routes stands for. The last tool has an empty description and no uses,
// last run or arguments.
const char* const tools = R"([
  {"name": "monthly_report", "description": "Sums the month's transactions by category", "language": "python",
   "uses": 14, "last_run_at": "2026-12-14T09:12:00", "last_exit_code": 0, "args": {"month": "YYYY-MM of the month to sum"}},
  {"name": "convert/csv v2", "description": "Converts a bank export (HDFC, ICICI or SBI) to the standard CSV the reports read",
   "language": "python", "uses": 3, "last_run_at": "2026-12-10T18:02:00", "last_exit_code": 2,
   "args": {"from": "input file", "to": "output file", "amount": "column with the amount"}},
  {"name": "check_links", "description": "", "language": "bash"}
])";

// A held reply is not released anywhere here, so its request stays open and the screen goes on
// waiting.
void route(const QByteArray& method, const char* path, const Json& body, bool held = false) {
    FakeReply reply = FakeReply::json(body);
    if (held) reply.held();
    gallery::service().route(method, QString::fromLatin1(path), reply);
}

// `empty` clears the lists of commands, files and tools but leaves the other replies as they are;
// `off` changes only the "enabled" flag. The two are independent: the picture of the switched-off
// terminal sets both.
void routeAll(bool empty, bool off = false) {
    route("GET", "/api/computer/commands", empty ? Json::array() : Json::parse(receipts));
    route("GET", "/api/computer", Json{{"enabled", !off}, {"files", 7}, {"isolated", true}});
    route("GET", "/api/computer/files", empty ? Json{{"items", Json::array()}} : Json::parse(files));
    route("GET", "/api/computer/file", Json{{"path", "notes.md"}, {"content", noteText}});
    route("GET", "/api/computer/tools", empty ? Json::array() : Json::parse(tools));
    route(
        "GET", "/api/computer/tools/*",
        Json{{"entry", "main.py"},
             {"script",
              "import csv, sys\n\n\ndef main(month):\n    total = 0\n    with open(f'data/{month}.csv') as "
              "f:\n"
              "        for row in csv.DictReader(f):\n            total += float(row['amount'])\n"
              "    print(f'Total: {total:.2f}')\n\n\nif __name__ == '__main__':\n    main(sys.argv[1])\n"}});
    // A run that fails with code 2 and yet has text on both outputs, so the result dialog shows
    // them together. The * makes it answer for every tool.
    route("POST", "/api/computer/tools/*/run",
          Json{{"exit_code", 2},
               {"duration_ms", 412},
               {"stdout", "Read 412 rows\nWrote out.csv"},
               {"stderr", "row 17: amount \"₹1,240.00\" is not a number"}});
}

// The state belongs to `owner`, here the frame, and is deleted with it. It gets the address of the
// fake service and placeholder tokens before any screen uses it.
AppState* stateFor(QObject* owner) {
    auto* state = new AppState(owner);
    state->api()->setBaseUrl(gallery::service().baseUrl());
    state->api()->setTokens(QStringLiteral("gallery"), QStringLiteral("gallery-refresh"));
    return state;
}

// The screen at a tab, in a frame of its own, drawn off screen once its answers arrived.
ComputerScreen* screenIn(QWidget* frame, int tab, QSize size) {
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new ComputerScreen(*stateFor(frame), tab, frame);
    layout->addWidget(screen);
    // The attribute has to be set before show(): the frame then gets its layout and events as a
    // visible window does, without appearing on the display.
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->resize(size);
    frame->show();
    return screen;
}

// `size` must be the size the picture is registered with, since the screen is laid out and settled
// at it before the picture is taken.
QWidget* screenAt(int tab, bool empty = false, bool loading = false, bool off = false,
                  QSize size = screenSize) {
    routeAll(empty, off);
    if (loading) {
        // These come after routeAll(), which has just set replies for the same three paths; the
        // other way round the held replies would be replaced by ready ones.
        route("GET", "/api/computer/commands", Json::array(), true);
        route("GET", "/api/computer/files", Json::object(), true);
        route("GET", "/api/computer/tools", Json::array(), true);
    }
    auto* frame = new QWidget;
    ComputerScreen* screen = screenIn(frame, tab, size);
    if (!loading) {
        // Tab 0 waits for the terminal's pages, 1 for the file listing and any other for the
        // tools. Page 0 is the ring, so another index means the answer has arrived. The loading
        // pictures skip this wait, as their answers never come.
        const char* stack = tab == 0 ? "terminalPages" : tab == 1 ? "listingPages" : "toolsPages";
        // Until the ring has made way for the list or its empty text.
        gallery::settle([screen, stack] {
            auto* pages = screen->findChild<QStackedWidget*>(QLatin1String(stack));
            return pages && pages->currentIndex() != 0;
        });
    }
    // With a condition that is never true the loop runs for the full limit of 150, which leaves
    // time for work that follows the answers.
    gallery::settle([] { return false; }, 150);
    return frame;
}

// A command the computer refused: its notice stands above the command line, which keeps it.
QWidget* terminalFailed() {
    // The refusal is a reply with status 403 and its reason in "detail". It is routed here because
    // routeAll() sets nothing for this path.
    routeAll(false);
    gallery::service().route("POST", QStringLiteral("/api/computer/run"),
                             FakeReply::json(Json{{"detail", "Command not allowed: sudo"}}, 403));
    auto* frame = new QWidget;
    auto* host = new NoticeHost(frame);
    // A clock that stands still: by its own time the notice never grows older, so it cannot run
    // out while the loop settles.
    host->setTimeSource([] { return qint64(0); });
    ComputerScreen* screen = screenIn(frame, 0, screenSize);
    auto* field = screen->findChild<QLineEdit*>(QStringLiteral("commandField"));
    gallery::settle([screen] {
        auto* pages = screen->findChild<QStackedWidget*>(QStringLiteral("terminalPages"));
        return pages && pages->currentIndex() != 0;
    });
    // The command is sent only after the list has loaded. Emitting returnPressed() stands in for
    // the key, and the notice is awaited next because the refusal arrives through the event loop.
    if (field) {
        field->setText(QStringLiteral("sudo apt install htop"));
        Q_EMIT field->returnPressed();
    }
    gallery::settle([host] { return !host->shownText().isEmpty(); });
    gallery::settle([] { return false; }, 150);
    return frame;
}

// The Files tab with notes.md open; edited when `dirty`.
QWidget* filesOpen(QSize size, bool dirty) {
    // Three steps that depend on each other: the rows must be there before one can be activated,
    // activating it requests the content, and the content must be in the editor before it is
    // changed. Text added earlier would end the wait too soon, as the editor would no longer be
    // empty.
    routeAll(false);
    auto* frame = new QWidget;
    ComputerScreen* screen = screenIn(frame, ComputerScreen::files, size);
    auto* list = screen->findChild<RowListView*>(QStringLiteral("fileList"));
    // The null check lets a missing list end in a wait that runs out, not in a crash; the picture
    // then shows the screen as it is.
    gallery::settle([list] { return list && list->rowModel()->rowCount() > 0; });
    if (list) Q_EMIT list->rowActivated(QStringLiteral("notes.md"));
    auto* editor = screen->findChild<QPlainTextEdit*>(QStringLiteral("fileEditor"));
    gallery::settle([editor] { return editor && !editor->toPlainText().isEmpty(); });
    if (dirty && editor) {
        // Typing at the end makes the text differ from what was loaded, which is what the picture
        // of unsaved changes needs.
        editor->moveCursor(QTextCursor::End);
        editor->insertPlainText(QStringLiteral("- Call the bank on Monday ☎️\n"));
    }
    gallery::settle([] { return false; }, 150);
    return frame;
}

// A dialog of the Tools tab drawn over the screen behind a veil.
class DialogShot : public QWidget {
public:
    // Both are copies of pixels, so this widget can be painted after the screen and the dialog are
    // gone. `dialog` stays null when no dialog was found, and then only the veiled screen is
    // drawn.
    QPixmap screen;
    QPixmap dialog;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(0, 0, screen);
        // The veil goes between the two pixmaps, so it dims the screen but not the dialog. An
        // alpha of 140 out of 255 is black at about 55%.
        p.fillRect(rect(), QColor(0, 0, 0, 140));
        // Centred: in 900 x 620 a dialog of 400 x 300 lands at (250, 160). A larger one gets a
        // negative offset and is cut evenly on both sides.
        p.drawPixmap((width() - dialog.width()) / 2, (height() - dialog.height()) / 2, dialog);
    }
};

// `control` is the row's control to use and `dialogName` the object name of the dialog to picture.
// With `confirmRun` the run dialog is only a step on the way: its button is clicked, and the
// dialog that follows is the one grabbed.
QWidget* toolDialog(const QString& control, const char* dialogName, bool confirmRun = false) {
    routeAll(false);
    auto* shot = new DialogShot;
    // On the stack, so the screen, its state and its dialogs are deleted when the function
    // returns. What the picture needs must be grabbed before that.
    QWidget holder;
    ComputerScreen* screen = screenIn(&holder, ComputerScreen::tools, screenSize);
    auto* list = screen->findChild<RowListView*>(QStringLiteral("toolList"));
    gallery::settle([list] { return list && list->rowModel()->rowCount() > 0; });
    gallery::settle([] { return false; }, 100);
    // Taken before the control is used, so the background shows the screen without a dialog.
    shot->screen = screen->grab();
    if (list) Q_EMIT list->controlUsed(QStringLiteral("convert/csv v2"), control, QPoint());
    if (confirmRun) {
        QDialog* run = nullptr;
        // The condition also stores what it finds, so `run` is set once the wait ends early and
        // stays null if the limit passes first.
        gallery::settle(
            [&] { return (run = screen->findChild<QDialog*>(QStringLiteral("runDialog"))) != nullptr; });
        if (run) run->findChild<QPushButton*>(QStringLiteral("runConfirm"))->click();
    }
    QDialog* dialog = nullptr;
    gallery::settle(
        [&] { return (dialog = screen->findChild<QDialog*>(QLatin1String(dialogName))) != nullptr; });
    if (dialog) {
        dialog->setAttribute(Qt::WA_DontShowOnScreen);
        dialog->adjustSize();
        // The new size takes effect over some turns of the loop; grabbing at once could catch the
        // old layout.
        gallery::settle([] { return false; }, 100);
        shot->dialog = dialog->grab();
        dialog->close();
    }
    return shot;
}

} // namespace

namespace gallery {

void registerComputer() {
    add(
        QStringLiteral("computer/terminal-loading"), [] { return screenAt(0, false, true); }, screenSize);
    add(
        QStringLiteral("computer/terminal-empty"), [] { return screenAt(0, true); }, screenSize);
    add(
        QStringLiteral("computer/terminal"), [] { return screenAt(0); }, screenSize);
    // It takes no arguments, so the function itself can be handed over, without a lambda.
    add(QStringLiteral("computer/terminal-failed"), terminalFailed, screenSize);
    add(
        QStringLiteral("computer/terminal-off"), [] { return screenAt(0, true, false, true); }, screenSize);
    add(
        QStringLiteral("computer/terminal-narrow"),
        [] { return screenAt(0, false, false, false, QSize(420, 640)); }, QSize(420, 640));
    add(
        QStringLiteral("computer/files-loading"), [] { return screenAt(1, false, true); }, screenSize);
    add(
        QStringLiteral("computer/files-empty"), [] { return screenAt(1, true); }, screenSize);
    add(
        QStringLiteral("computer/files-wide"), [] { return filesOpen(screenSize, false); }, screenSize);
    add(
        QStringLiteral("computer/files-dirty"), [] { return filesOpen(screenSize, true); }, screenSize);
    // This and the narrow editor below share a width of 520: one shows the list with no file
    // opened, the other the same tab after notes.md was activated.
    add(
        QStringLiteral("computer/files-narrow-list"),
        [] { return screenAt(1, false, false, false, QSize(520, 620)); }, QSize(520, 620));
    add(
        QStringLiteral("computer/files-narrow-editor"), [] { return filesOpen(QSize(520, 620), false); },
        QSize(520, 620));
    add(
        QStringLiteral("computer/tools-loading"), [] { return screenAt(2, false, true); }, screenSize);
    add(
        QStringLiteral("computer/tools-empty"), [] { return screenAt(2, true); }, screenSize);
    add(
        QStringLiteral("computer/tools"), [] { return screenAt(2); }, screenSize);
    add(
        QStringLiteral("computer/run-dialog"), [] { return toolDialog(QStringLiteral("run"), "runDialog"); },
        screenSize);
    // Two dialogs in a row: the run is confirmed in the first, and the canned answer with exit
    // code 2 fills the one in the picture.
    add(
        QStringLiteral("computer/result-dialog"),
        [] { return toolDialog(QStringLiteral("run"), "resultDialog", true); }, screenSize);
    add(
        QStringLiteral("computer/script-dialog"),
        [] { return toolDialog(QStringLiteral("script"), "scriptDialog"); }, screenSize);
}

} // namespace gallery
