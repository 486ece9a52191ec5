/*
 * Drives the computer screen's Terminal, Files and Tools tabs with real clicks and keys against a
 * fake service, and checks what is shown and which requests go out. A test sets the service's
 * replies first and only then builds the window, because the tabs load as soon as they open. It
 * then acts and waits for the effect, since replies arrive through the event loop. Held replies
 * let a test look at the screen while a request is in flight, and request counts taken before an
 * action show whether it loaded or sent anything. The text rules for receipts, output and tools
 * are checked without a window, on tables of JSON input and expected text.
 */
#include "screens/computer/ComputerScreen.h"
#include "screens/computer/ComputerTabs.h"
#include "screens/computer/ReceiptList.h"
#include "state/ComputerCalls.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextDocument>
#include <QToolButton>

namespace {

// The screen pushed over the home page of a window like the root view's.
struct ComputerWindow : PageWindow {
    // Becomes null by itself once the screen is destroyed, which is how the closing test sees that
    // the page has gone.
    QPointer<ComputerScreen> screen;

    // Pushing the screen starts its loading, so the replies a test needs must be set before this
    // is constructed. `width` is that of the window, not of the tab inside it.
    explicit ComputerWindow(AppState* state, int tab = 0, int width = 1000)
        : PageWindow({width, 760}) {
        screen = push(new ComputerScreen(*state, tab));
    }
    // Looks the widget up anew on each call, so it finds the one of the tab now shown. Null means
    // that the screen or the widget is gone, and some tests wait for just that.
    template <typename T> T* find(const char* name) const {
        return screen ? screen->findChild<T*>(QLatin1String(name)) : nullptr;
    }
};

// Titles in model order, so a comparison checks the order as well as which entries were dropped.
QStringList rowTitles(const RowListView* list) {
    QStringList out;
    for (const ui::ListRow& row : list->rowModel()->rows())
        out << row.title;
    return out;
}

// Presses on the viewport at the row's own place, so the click takes the same way through the view
// as a user's does.
void clickRow(RowListView* list, const QString& key) {
    const int row = list->rowModel()->rowOf(key);
    // An unknown key gives a negative row, whose rectangle would be empty and the press would
    // miss. The failure names the key.
    QVERIFY2(row >= 0, qPrintable(key));
    const QRect r = list->visualRect(list->rowModel()->index(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 60, r.center().y()));
}

// A row's controls are found by the rectangle the list reports for them, not as child widgets. An
// empty rectangle means that the row shows no such control.
void clickControl(RowListView* list, const QString& key, const QString& control) {
    const QRect r = list->controlRect(key, control);
    QVERIFY2(!r.isEmpty(), qPrintable(key + QLatin1Char('/') + control));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

// Picks an entry of the open menu named `menuName` under `owner`.
void pick(QWidget* owner, const char* menuName, const QString& entry) {
    QMenu* menu = nullptr;
    // The menu may open only after the event loop has run, so it is waited for and not looked up
    // once.
    QTRY_VERIFY((menu = owner->findChild<QMenu*>(QLatin1String(menuName))));
    for (QAction* action : menu->actions())
        if (action->text() == entry) {
            // trigger() runs the action but does not close the popup, so the menu is closed by
            // hand. Left open, it would stand in the way of later clicks.
            action->trigger();
            menu->close();
            return;
        }
    // Reached only when no entry has this text, as a match returns from inside the loop.
    QFAIL(qPrintable(QStringLiteral("no entry ") + entry));
}

// Answers the open confirmation.
void answer(QWidget* owner, bool yes) {
    QPushButton* button = nullptr;
    // Each answer has its own button, told apart by object name. The wait covers a confirmation
    // that opens a little after the click that caused it.
    QTRY_VERIFY((button = owner->findChild<QPushButton*>(yes ? QStringLiteral("confirmAction")
                                                             : QStringLiteral("confirmCancel"))));
    // A yes may close the page that asked, and with it `owner`.
    const QPointer<QWidget> alive(owner);
    button->click();
    // Waits until the question is gone, so that a second answer() in the same test can't press the
    // button of the first. Both buttons stand in the same confirmation, so looking for one of them
    // is enough. An owner that was destroyed counts as gone too.
    QTRY_VERIFY(!alive || !alive->findChild<QPushButton*>(QStringLiteral("confirmAction")));
}

// One folder, two files marked as text, one file without that mark, and a bare number that is no
// entry at all. The listing must drop the number and still show the other four.
const Json rootListing = Json::parse(R"({"items": [
    {"name": "a", "path": "a", "dir": true},
    {"name": "notes.md", "path": "notes.md", "text": true, "size": 12},
    {"name": "todo.txt", "path": "todo.txt", "text": true, "size": 3},
    {"name": "chart.png", "path": "chart.png", "size": 4000},
    7
]})");

} // namespace

// A slot ending in _data fills a table, and the slot of the same name then runs once for each row.
// QFETCH reads a column by name and type, so both must agree with addColumn.
class TstComputerScreen : public TestCase, public StateTestBed {
    Q_OBJECT

    void initEach() override {
        // The theme is applied before a test builds its widgets, with fixed choices so that each
        // test starts from the same look.
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        // The service has to be running before the state is made.
        QVERIFY(start());
        makeState();
    }

    // The terminal tab loads the history and the status, and shows neither if one of them fails,
    // so a test of it needs a reply for both. The defaults are an empty history and a computer
    // that is on.
    void routeTerminal(const Json& commands = Json::array(),
                       const Json& status = Json{{"enabled", true}, {"files", 2}, {"isolated", true}}) {
        service->route("GET", QStringLiteral("/api/computer/commands"), FakeReply::json(commands));
        service->route("GET", QStringLiteral("/api/computer"), FakeReply::json(status));
    }
    // The listing of a folder by its path query; the root when no folder is named in `folders`.
    void routeFiles(const QHash<QString, Json>& folders = {}, bool answerReads = true) {
        // The handler runs long after this function has returned, so it holds its own copy of
        // `folders`.
        service->respond("GET", QStringLiteral("/api/computer/files"), [folders](const FakeRequest& r) {
            // A request without a path counts as one for the root.
            const QString path = r.queryValue(QStringLiteral("path")).value_or(QString());
            return FakeReply::json(folders.value(path, rootListing));
        });
        // With `answerReads` off, reading a file has no reply yet, and the caller can route a
        // refusal of its own.
        if (!answerReads) return;
        // The content names the path, as in "text of notes.md", so a test can tell from the
        // editor's text which file was loaded.
        service->respond("GET", QStringLiteral("/api/computer/file"), [](const FakeRequest& r) {
            const QString path = r.queryValue(QStringLiteral("path")).value_or(QString());
            return FakeReply::json(
                Json{{"path", json::toStd(path)}, {"content", "text of " + json::toStd(path)}});
        });
    }
    void routeTools(const Json& tools) {
        service->route("GET", QStringLiteral("/api/computer/tools"), FakeReply::json(tools));
    }
    // Opens a file of the root listing in the Files tab and waits for the editor to hold it.
    QPlainTextEdit* openFile(ComputerWindow& w, const QString& path) {
        auto* list = w.find<RowListView>("fileList");
        // Failure is told by a null return, because the QVERIFY macros return without a value and
        // can't stand in a function that gives back a pointer. Callers check the result
        // themselves.
        if (!list || !QTest::qWaitFor([&] { return list->rowModel()->rowOf(path) >= 0; }, 5000))
            return nullptr;
        clickRow(list, path);
        auto* editor = w.find<QPlainTextEdit>("fileEditor");
        const QString text = QStringLiteral("text of ") + path;
        // The read is answered later than the click, so the text is waited for. Typing earlier
        // would be lost when the reply fills the editor.
        return QTest::qWaitFor([&] { return editor->toPlainText() == text; }, 5000) ? editor : nullptr;
    }

private Q_SLOTS:
    // Runs once before the first test, so the allowances are in place when the first window or
    // popup opens.
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    // Qt Test calls this after each test and each data row, also after a failed one.
    void cleanup() { stop(); }

    // --- Terminal ---------------------------------------------------------------------------

    void statusStrip_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        // Being off wins over the rest: the 3 files and the separate user are given but not shown.
        QTest::newRow("turned off") << R"({"enabled": false, "files": 3, "isolated": true})"
                                    << "The computer is turned off on this server.";
        // Zero takes the plural, "0 files".
        QTest::newRow("no files, app user")
            << R"({"enabled": true, "files": 0, "isolated": false})"
            << "Bounded commands in the agent's own workspace · 0 files · runs as the app user · no "
               "interactive programs";
        // Exactly one file takes the singular. "isolated" is left out here, and a missing value
        // reads as false, so the text says app user.
        QTest::newRow("one file")
            << R"({"enabled": true, "files": 1})"
            << "Bounded commands in the agent's own workspace · 1 file · runs as the app "
               "user · no interactive programs";
        QTest::newRow("three files, separate user")
            << R"({"enabled": true, "files": 3, "isolated": true})"
            << "Bounded commands in the agent's own workspace · 3 files · runs as a separate user · no "
               "interactive programs";
    }
    void statusStrip() {
        QFETCH(QString, status);
        QFETCH(QString, text);
        // The history stays empty, so only the status differs between the rows.
        routeTerminal(Json::array(), Json::parse(status.toStdString()));
        ComputerWindow w(state.get());
        QCOMPARE(w.screen->title(), QStringLiteral("Computer"));
        QCOMPARE(w.screen->tabCount(), 3);
        QStringList tabs;
        for (int i = 0; i < 3; ++i)
            tabs << w.screen->tabLabel(i);
        QCOMPARE(tabs, QStringList({"Terminal", "Files", "Tools"}));
        auto* strip = w.find<QLabel>("computerStatus");
        // The strip is hidden until the status has arrived, so its text is worth reading only
        // after this wait.
        QTRY_VERIFY(strip->isVisible());
        QCOMPARE(strip->text(), text);
        // The command row stays usable whether the computer is on or not.
        QVERIFY(w.find<QLineEdit>("commandField")->isEnabled());
    }

    // Each row spoils one part of the load and leaves the other good, to show that either one
    // alone is enough to give the empty page.
    void failedLoadShowsTheEmptyText_data() {
        QTest::addColumn<int>("commandsStatus");
        QTest::addColumn<QString>("commands");
        QTest::addColumn<int>("statusStatus");
        QTest::newRow("history fails") << 500 << "[]" << 200;
        // The history holds a receipt and arrives well, yet it must not be shown without the
        // status.
        QTest::newRow("status fails") << 200 << R"([{"command": "ls"}])" << 503;
        // The reply has status 200 but is an object where a list is expected, which counts as a
        // failed load.
        QTest::newRow("history is no list") << 200 << R"({"items": []})" << 200;
    }
    void failedLoadShowsTheEmptyText() {
        QFETCH(int, commandsStatus);
        QFETCH(QString, commands);
        QFETCH(int, statusStatus);
        service->route("GET", QStringLiteral("/api/computer/commands"),
                       FakeReply::json(Json::parse(commands.toStdString()), commandsStatus));
        service->route("GET", QStringLiteral("/api/computer"),
                       FakeReply::json(Json{{"enabled", true}, {"files", 1}}, statusStatus));
        ComputerWindow w(state.get());
        auto* pages = w.find<QStackedWidget>("terminalPages");
        // The pages are told apart by object name, since the stack's indexes say nothing about
        // which page is meant.
        QTRY_COMPARE(pages->currentWidget()->objectName(), QStringLiteral("terminalEmpty"));
        QCOMPARE(w.find<QLabel>("terminalEmpty")->text(),
                 QStringLiteral(
                     "Nothing has run yet. The agent uses this computer for sums, files and scripts; you "
                     "can run commands below."));
        // Hidden even in the rows where the status itself was answered with 200.
        QVERIFY(!w.find<QLabel>("computerStatus")->isVisible());
        // A failed load is silent: neither a notice over the page nor the state's banner.
        QVERIFY(w.host->shownText().isEmpty());
        QVERIFY(!state->banner());
    }

    void resultText_data() {
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("failed");
        // The parts are the exit, the duration and the start, joined by dots. 15:07 becomes 3:07
        // PM.
        QTest::newRow("exit 0 in time")
            << R"({"exit_code": 0, "duration_ms": 12, "started_at": "2026-03-14T15:07:00"})"
            << "exit 0 · 12 ms · Mar 14 3:07 PM" << false;
        // Exit 0 wins over the timeout mark: the text says "exit 0" and the receipt doesn't count
        // as failed. The time stays in milliseconds, 60000 and not 60 s.
        QTest::newRow("exit 0 although timed out")
            << R"({"exit_code": 0, "timed_out": true, "duration_ms": 60000})"
            << "exit 0 · 60000 ms" << false;
        QTest::newRow("killed") << R"({"exit_code": 137, "duration_ms": 5})"
                                << "exit 137 · 5 ms" << true;
        // With an exit other than 0, the timeout mark replaces the exit code in the text.
        QTest::newRow("timed out") << R"({"exit_code": 124, "timed_out": true, "duration_ms": 60001})"
                                   << "timed out · 60001 ms" << true;
        // Only a JSON true counts as timed out. The text "true" is ignored, so the same code 124
        // reads as a plain exit.
        QTest::newRow("timed out given as text")
            << R"({"exit_code": 124, "timed_out": "true", "duration_ms": 1})"
            << "exit 124 · 1 ms" << true;
        // A start that can't be read as a date is left out, together with its dot, and the rest
        // stays.
        QTest::newRow("start not a date")
            << R"({"exit_code": 0, "duration_ms": 1, "started_at": "yesterday"})"
            << "exit 0 · 1 ms" << false;
        // A number is not taken for a time stamp; it is dropped like a bad date.
        QTest::newRow("start not a text") << R"({"exit_code": 2, "duration_ms": 1, "started_at": 1700000000})"
                                          << "exit 2 · 1 ms" << true;
    }
    void resultText() {
        QFETCH(QString, receipt);
        QFETCH(QString, text);
        QFETCH(bool, failed);
        ReceiptModel model;
        // The tester watches the model's signals and indexes from here on. It is attached before
        // the append so that the row insertion is checked too.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.append(Receipt::fromJson(Json::parse(receipt.toStdString())));
        QCOMPARE(model.index(0).data(ReceiptModel::ResultRole).toString(), text);
        QCOMPARE(model.index(0).data(ReceiptModel::FailedRole).toBool(), failed);
    }

    void outputLines_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("lines");
        // Blank lines at the start are part of the output and stay, those at the end go. Within a
        // line the indent of "  total 8" stays, while the two blanks after "file.txt" are cut.
        QTest::newRow("trailing blank lines dropped, leading kept")
            << "\n\n  total 8\nfile.txt  \n\n \t\n"
            << QStringList({"", "", "  total 8", "file.txt"});
        // Nothing visible gives no lines at all, not one empty line.
        QTest::newRow("only white space") << " \n\t \n" << QStringList();
        QTest::newRow("empty") << "" << QStringList();
        // An escape is code 27 and is shown as a caret and the character 64 places higher, 91,
        // which is "[". The carriage return at the end leaves no trace.
        QTest::newRow("escapes and markup stay text")
            << "\x1b[31mred\x1b[0m <b>bold</b>\r" << QStringList({"^[[31mred^[[0m <b>bold</b>"});
        // The bell is code 7, and 7 + 64 = 71 is "G". Delete is 127 and has the customary form
        // "^?".
        QTest::newRow("bell and delete in caret notation") << "a\ab\x7f" << QStringList({"a^Gb^?"});
        // After "a" in column 0 the tab fills columns 1 to 7, seven blanks, so "b" lands in column
        // 8. A tab at the start of a line gives all eight.
        QTest::newRow("tabs to stops of 8") << "a\tb\n\tc" << QStringList({"a       b", "        c"});
        // These have no caret form, so they appear as a backslash, "u" and four hex digits. U+2028
        // is a line separator; as text it no longer breaks the line, and one line comes out.
        QTest::newRow("C1 controls and bidi overrides by their code")
            << QStringLiteral("a\u009b31m \u202eevil\u202c \u2066x\u2069 \u200fy\u2028z")
            << QStringList({"a\\u009B31m \\u202Eevil\\u202C \\u2066x\\u2069 \\u200Fy\\u2028z"});
    }
    void outputLines() {
        QFETCH(QString, output);
        QFETCH(QStringList, lines);
        // The control characters are turned into text first, and the result is then cut into
        // lines.
        QCOMPARE(ReceiptList::displayLines(ReceiptList::shownOutput(output)), lines);
    }

    // A receipt's command and a copy of it show every control and bidi override as text: pasted
    // into a terminal, an escape (one that ends a bracketed paste, say) would act, and an override
    // would make the copy read otherwise than it runs. Tabs and line ends stay in the copy.
    void commandAndCopyShowControlsAsText() {
        // Holds an escape, a C1 control, a bidi override, markup, a tab and a line end, so one
        // command covers the rules for both the row and the copy.
        const QString command = QStringLiteral("echo \x1b[201~rm -rf ~\u009b \u202e<b>txt.exe</b>\tok\nls");
        routeTerminal(Json::array({Json{{"command", json::toStd(command)},
                                        {"exit_code", 0},
                                        {"duration_ms", 1},
                                        {"stdout", "red \x1b[31mline\r\n\tnext\x07"},
                                        {"stderr", json::toStd(QStringLiteral("\u2067bad\u2069"))},
                                        {"source", "agent"}}}));
        ComputerWindow w(state.get());
        auto* list = w.find<ReceiptList>("receiptList");
        QTRY_COMPARE(list->model()->rowCount(), 1);
        // On screen the command takes one line, so its tab and line end are shown as well: 9 + 64
        // gives "^I" and 10 + 64 gives "^J".
        const QString shownCommand =
            QStringLiteral("echo ^[[201~rm -rf ~\\u009B \\u202E<b>txt.exe</b>^Iok^Jls");
        const QModelIndex row = list->model()->index(0, 0);
        QCOMPARE(row.data(ReceiptModel::CommandRole).toString(), QStringLiteral("$ ") + shownCommand);
        // The tooltip is rich text. Reading it back through a document shows what a user would
        // see: had the <b> not been escaped, it would be missing from the plain text.
        QTextDocument tip;
        tip.setHtml(row.data(Qt::ToolTipRole).toString());
        QCOMPARE(tip.toPlainText(), shownCommand);

        QClipboard* clipboard = QGuiApplication::clipboard();
        // Emptied first, so that the wait below can't be met by text copied earlier.
        clipboard->clear();
        // The copy key acts on the current row of the list that has the focus, so both are set
        // before it is pressed.
        list->setFocus();
        list->setCurrentIndex(row);
        QTest::keySequence(list, QKeySequence::Copy);
        QTRY_VERIFY(!clipboard->text().isEmpty());
        const QString copied = clipboard->text();
        // The copy is the command after "$ ", then the output, then the error output, each
        // beginning on a new line. The "\r\n" in the output has become a plain "\n".
        QCOMPARE(copied, QStringLiteral("$ echo ^[[201~rm -rf ~\\u009B \\u202E<b>txt.exe</b>\tok\nls\n"
                                        "red ^[[31mline\n\tnext^G\n\\u2067bad\\u2069"));
        // Checks the whole copy by category, not just the characters put in above: apart from tabs
        // and line ends, no control or format character may be left.
        for (const QChar c : copied) {
            QVERIFY2(c == u'\t' || c == u'\n' ||
                         (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format),
                     qPrintable(QString::number(c.unicode(), 16)));
        }
    }

    void historyReversedAndARunAppendsAtTheEnd() {
        Json history = Json::array();
        // Newest first, as the service sends them, with entries that are no receipts.
        for (int i = 30; i >= 1; --i) {
            const QString number = QString::number(i);
            Json receipt = Json::object();
            receipt["command"] = json::toStd(QStringLiteral("echo ") + number);
            receipt["exit_code"] = 0;
            receipt["duration_ms"] = i;
            // Leading blank lines are kept, so each receipt is some 21 lines tall and 30 of them
            // can't fit in the window. The scroll checks below need that.
            receipt["stdout"] =
                json::toStd(QString(20, QLatin1Char('\n')) + QStringLiteral("line ") + number);
            // Odd numbers come from the user. "echo 1", which ends up in the first row, is
            // therefore one of the user's.
            receipt["source"] = i % 2 ? "user" : "agent";
            history.push_back(receipt);
            // With the null further up, 32 entries are sent and 30 rows must come out.
            if (i == 10) history.push_back("not a receipt");
            if (i == 20) history.push_back(nullptr);
        }
        routeTerminal(history);
        // Held back so that the state of the field and the button can be checked while the run is
        // in flight.
        service->route("POST", QStringLiteral("/api/computer/run"),
                       FakeReply::json(Json{{"command", "ls -la"},
                                            {"exit_code", 0},
                                            {"duration_ms", 3},
                                            {"stdout", "a.txt"},
                                            {"source", "user"}})
                           .held());
        ComputerWindow w(state.get());
        auto* list = w.find<ReceiptList>("receiptList");
        QTRY_COMPARE(list->model()->rowCount(), 30);
        // Attached once the history is in, so it watches the append of the new receipt.
        QAbstractItemModelTester tester(list->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The last entry sent becomes the first row, and "echo 30", sent first, becomes row 29.
        // The newest receipt is at the bottom, as in a terminal.
        QCOMPARE(list->model()->index(0, 0).data(ReceiptModel::CommandRole).toString(),
                 QStringLiteral("$ echo 1"));
        QCOMPARE(list->model()->index(29, 0).data(ReceiptModel::CommandRole).toString(),
                 QStringLiteral("$ echo 30"));
        QVERIFY(list->model()->index(0, 0).data(ReceiptModel::FromUserRole).toBool());
        // Until the rows are laid out there is nothing to scroll, and a value of 0 would prove
        // nothing.
        QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
        QCOMPARE(list->verticalScrollBar()->value(), 0); // a load shows the top

        auto* field = w.find<QLineEdit>("commandField");
        auto* run = w.find<QPushButton>("runButton");
        QCOMPARE(run->text(), QStringLiteral("Run"));
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("   "));
        QTest::keyClick(field, Qt::Key_Return);
        // A request sent by mistake would need a moment to reach the service, so the count is read
        // only after things have settled.
        QVERIFY(settled());
        QCOMPARE(service->count("POST", QStringLiteral("/api/computer/run")), 0); // blanks send nothing
        QVERIFY(run->isEnabled());

        // The blanks around the command must not be sent; the body checked below holds "ls -la"
        // alone.
        field->setText(QStringLiteral("  ls -la  "));
        QTest::keyClick(field, Qt::Key_Return);
        // The request has reached the service and waits there, so the checks that follow see the
        // screen in the middle of a run.
        QTRY_COMPARE(service->heldCount(), 1);
        QCOMPARE(run->text(), QStringLiteral("Running…"));
        QVERIFY(!run->isEnabled());
        QVERIFY(!field->isEnabled());
        // A second Enter or press while the run is in flight sends nothing.
        QTest::keyClick(field, Qt::Key_Return);
        // click() on a disabled button does nothing, so the disabled state is itself the guard
        // against a second run.
        run->click();
        QVERIFY(settled());
        QCOMPARE(service->count("POST", QStringLiteral("/api/computer/run")), 1);
        // The whole body is compared, so each command sent from here must carry a limit of 60 in
        // "timeout_s".
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/computer/run")).first().json(),
                 Json({{"command", "ls -la"}, {"timeout_s", 60}}));

        service->release();
        // The history route still gives 30 receipts, so row 31 can only come from the reply to the
        // run itself.
        QTRY_COMPARE(list->model()->rowCount(), 31);
        QCOMPARE(list->model()->index(30, 0).data(ReceiptModel::CommandRole).toString(),
                 QStringLiteral("$ ls -la"));
        // The field is emptied only when the run was answered well; failedRunKeepsTheCommand
        // covers the other case.
        QVERIFY(field->text().isEmpty());
        QVERIFY(field->isEnabled());
        QCOMPARE(run->text(), QStringLiteral("Run"));
        // A run scrolls to its receipt at the end, unlike a load, which stays at the top. The
        // range grows when the new row is laid out, hence the wait.
        QTRY_COMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
    }

    void failedRunKeepsTheCommand_data() {
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("notice");
        // A refusal is shown as the HTTP status followed by the service's own "detail".
        QTest::newRow("service error") << false << "HTTP 409: The computer is turned off";
        // Only the beginning is given, because the words after it come from the network layer; the
        // test compares with startsWith for this reason.
        QTest::newRow("connection dropped") << true << "Network error: ";
    }
    void failedRunKeepsTheCommand() {
        QFETCH(bool, dropped);
        QFETCH(QString, notice);
        routeTerminal();
        service->route("POST", QStringLiteral("/api/computer/run"),
                       dropped ? FakeReply::dropped()
                               : FakeReply::json(Json{{"detail", "The computer is turned off"}}, 409));
        ComputerWindow w(state.get());
        auto* field = w.find<QLineEdit>("commandField");
        field->setText(QStringLiteral("whoami"));
        w.find<QPushButton>("runButton")->click();
        QTRY_VERIFY(w.host->shownText().startsWith(notice));
        // The notice stands above the command line, in line with it, not over it.
        const QRect line(field->mapTo(w.host->parentWidget(), QPoint(0, 0)), field->size());
        QVERIFY(w.host->isVisible());
        // Two spans overlap when each begins before the other ends. This checks only left and
        // right; the next check keeps the notice above the field.
        QVERIFY(line.left() < w.host->geometry().right() && line.right() > w.host->geometry().left());
        QVERIFY(w.host->geometry().bottom() < line.top());
        // The command stays in the field, so it can be run again without typing it anew.
        QCOMPARE(field->text(), QStringLiteral("whoami"));
        QTRY_VERIFY(field->isEnabled());
        QCOMPARE(w.find<QPushButton>("runButton")->text(), QStringLiteral("Run"));
    }

    void answersAfterTheTabWentShowNothing() {
        routeTerminal();
        routeTools(Json::array());
        // An error that a living tab would show as a notice, so silence later proves that the
        // reply was dropped.
        service->route("POST", QStringLiteral("/api/computer/run"),
                       FakeReply::json(Json{{"detail", "late"}}, 500).held());
        ComputerWindow w(state.get());
        auto* field = w.find<QLineEdit>("commandField");
        field->setText(QStringLiteral("sleep 5"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(service->heldCount(), 1);
        w.screen->setCurrentTab(ComputerScreen::tools);
        // Leaving a tab destroys its widgets. This must have happened before the reply is let go,
        // or the tab would still be there to receive it.
        QTRY_VERIFY(!w.find<QLineEdit>("commandField"));
        service->release();
        QVERIFY(settled());
        QVERIFY(w.host->shownText().isEmpty());
        // Coming back makes a new tab that loads again, with an empty command line.
        const int loads = service->count("GET", QStringLiteral("/api/computer/commands"));
        w.screen->setCurrentTab(ComputerScreen::terminal);
        // Exactly one more load, made by the new tab and not by the one that went.
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/computer/commands")), loads + 1);
        QVERIFY(w.find<QLineEdit>("commandField")->text().isEmpty());
    }

    // --- Files ------------------------------------------------------------------------------

    void pathBarListsEachFolder() {
        // Three folders, each inside the one before, with the last one empty, so the walk ends on
        // the empty page with three parts in the path bar.
        routeFiles(
            {{QStringLiteral("a"), Json::parse(R"({"items": [{"name": "b", "path": "a/b", "dir": true}]})")},
             {QStringLiteral("a/b"),
              Json::parse(R"({"items": [{"name": "c", "path": "a/b/c", "dir": true}]})")},
             {QStringLiteral("a/b/c"), Json::parse(R"({"items": []})")}});
        ComputerWindow w(state.get(), ComputerScreen::files);
        auto* list = w.find<RowListView>("fileList");
        // The root listing has five entries, but the bare number is no file and gets no row.
        QTRY_COMPARE(rowTitles(list), QStringList({"a", "notes.md", "todo.txt", "chart.png"}));
        // A folder has no size and no "Send to chat"; a file shows its size.
        QVERIFY(list->rowModel()->find(QStringLiteral("a"))->subtitle.isEmpty());
        QCOMPARE(list->rowModel()->find(QStringLiteral("notes.md"))->subtitle, QStringLiteral("12 bytes"));
        clickControl(list, QStringLiteral("a"), QStringLiteral("menu"));
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = w.screen->findChild<QMenu*>(QStringLiteral("fileMenu"))));
        // A folder offers Delete and nothing else.
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Delete"));
        // The open popup would take the next click, so it is closed before the walk begins.
        menu->close();

        for (const char* key : {"a", "a/b", "a/b/c"}) {
            // Each folder's row exists only once the listing above it has arrived, so the key is
            // waited for before it is clicked.
            QTRY_VERIFY(list->rowModel()->rowOf(QLatin1String(key)) >= 0);
            clickRow(list, QLatin1String(key));
        }
        QTRY_COMPARE(w.find<QStackedWidget>("listingPages")->currentWidget()->objectName(),
                     QStringLiteral("filesEmpty"));
        QStringList bar;
        // The root has its own button, and each folder below it has one numbered from 0. For a/b/c
        // these are pathPart0 to pathPart2, and the check below makes sure there is no pathPart3.
        for (const char* name : {"pathRoot", "pathPart0", "pathPart1", "pathPart2"}) {
            auto* button = w.find<QPushButton>(name);
            QVERIFY2(button, name);
            bar << button->text();
        }
        QCOMPARE(bar, QStringList({"workspace", "a", "b", "c"}));
        QVERIFY(!w.find<QPushButton>("pathPart3"));
        w.find<QPushButton>("pathPart0")->click();
        // A part leads to the folder it names with all its parents; the first part of a/b/c asks
        // for "a".
        QTRY_COMPARE(service->requests().last().queryValue(QStringLiteral("path")),
                     std::optional(QStringLiteral("a")));
        // Going up removes the buttons of the deeper folders. The wait also makes sure that the
        // bar is rebuilt before the root is pressed.
        QTRY_VERIFY(!w.find<QPushButton>("pathPart1"));
        w.find<QPushButton>("pathRoot")->click();
        // The root is asked for with an empty path, not by leaving the parameter out.
        QTRY_COMPARE(service->requests().last().rawQuery, QByteArray("path="));
    }

    void deleteSendsThePathFormEncoded_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("query");
        // In a form-encoded query a blank becomes "+", and the brackets become %28 and %29.
        QTest::newRow("blanks and brackets")
            << "Q3 report (final).md" << QByteArray("path=Q3+report+%28final%29.md");
        // Left as they are, "&" would begin another parameter and "#" would end the query, so the
        // service would get only "x" as the path.
        QTest::newRow("query characters") << "x&y=z#1.txt" << QByteArray("path=x%26y%3Dz%231.txt");
        // A real plus must be %2B, as a bare one would be read as a blank. Each é is two bytes in
        // UTF-8, C3 A9, and the slash is encoded too.
        QTest::newRow("plus and accents")
            << "dir/résumé+1.txt" << QByteArray("path=dir%2Fr%C3%A9sum%C3%A9%2B1.txt");
    }
    void deleteSendsThePathFormEncoded() {
        QFETCH(QString, path);
        QFETCH(QByteArray, query);
        Json listing = Json::object();
        // The name differs from the path, so the test fails if the name is sent in its place.
        listing["items"] = Json::array({Json{{"name", "x"}, {"path", json::toStd(path)}, {"size", 1}}});
        routeFiles({{QString(), listing}});
        service->route("DELETE", QStringLiteral("/api/computer/file"), FakeReply::json(Json{{"ok", true}}));
        ComputerWindow w(state.get(), ComputerScreen::files);
        auto* list = w.find<RowListView>("fileList");
        QTRY_VERIFY(list->rowModel()->rowOf(path) >= 0);
        const int listings = service->count("GET", QStringLiteral("/api/computer/files"));
        clickControl(list, path, QStringLiteral("menu"));
        // The delete goes out straight from the menu; no confirmation has to be answered.
        pick(w.screen, "fileMenu", QStringLiteral("Delete"));
        QTRY_COMPARE(service->count("DELETE", QStringLiteral("/api/computer/file")), 1);
        const FakeRequest sent = service->requestsTo("DELETE", QStringLiteral("/api/computer/file")).first();
        // The raw query checks the encoding itself, and the decoded value below checks that the
        // service gets the same path back.
        QCOMPARE(sent.rawQuery, query);
        QCOMPARE(sent.queryValue(QStringLiteral("path")), std::optional(path));
        // After a delete the folder is listed again, once.
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/computer/files")), listings + 1);
    }

    void sendToChatWithoutAConversation() {
        routeFiles();
        service->route("POST", QStringLiteral("/api/computer/export"),
                       FakeReply::json(Json{{"name", "chart.png"}}));
        ComputerWindow w(state.get(), ComputerScreen::files);
        auto* list = w.find<RowListView>("fileList");
        QTRY_VERIFY(list->rowModel()->rowOf(QStringLiteral("chart.png")) >= 0);
        // A file that is not text goes to the conversation when tapped.
        clickRow(list, QStringLiteral("chart.png"));
        QTRY_COMPARE(w.host->shownText(), QStringLiteral("chart.png is attached to the chat as a download."));
        // "thread_id" is sent as null, not left out, when no conversation is open.
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/computer/export")).first().json(),
                 Json({{"path", "chart.png"}, {"thread_id", nullptr}}));
        // Tapping such a file must not also load it into the editor.
        QCOMPARE(service->count("GET", QStringLiteral("/api/computer/file")), 0);
    }

    void deletingTheOpenFileClosesIt_data() {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<bool>("closes");
        QTest::newRow("the open file") << "notes.md" << true;
        QTest::newRow("another file") << "todo.txt" << false;
        QTest::newRow("a folder around it") << "a" << false;
    }
    void deletingTheOpenFileClosesIt() {
        QFETCH(QString, deleted);
        QFETCH(bool, closes);
        routeFiles();
        service->route("DELETE", QStringLiteral("/api/computer/file"), FakeReply::json(Json{{"ok", true}}));
        ComputerWindow w(state.get(), ComputerScreen::files);
        QVERIFY(openFile(w, QStringLiteral("notes.md")));
        auto* list = w.find<RowListView>("fileList");
        // The selected mark in the list follows the file that is open in the editor.
        QVERIFY(list->rowModel()->find(QStringLiteral("notes.md"))->selected);
        QVERIFY(!list->rowModel()->find(QStringLiteral("todo.txt"))->selected);
        clickControl(list, deleted, QStringLiteral("menu"));
        pick(w.screen, "fileMenu", QStringLiteral("Delete"));
        QTRY_COMPARE(service->count("DELETE", QStringLiteral("/api/computer/file")), 1);
        auto* pages = w.find<QStackedWidget>("editorPages");
        // Compares whether the editor is empty with whether it should be, so one line serves the
        // rows that close and those that don't.
        QTRY_COMPARE(pages->currentWidget()->objectName() == QLatin1String("editorEmpty"), closes);
        // Where the file should stay open, the check above passes at once, perhaps before the
        // delete was dealt with. A short wait and a second look catch an editor that closes late.
        QTest::qWait(50);
        QCOMPARE(pages->currentWidget()->objectName() == QLatin1String("editorEmpty"), closes);
    }

    void widthDecidesThePanes_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("listing");
        QTest::addColumn<bool>("editor");
        QTest::addColumn<bool>("back");
        // The limit is a tab width of 760. From there on both panes show, whether a file is open
        // or not; one pixel less leaves room for one pane, the editor if a file is open and the
        // listing if not.
        QTest::newRow("760, nothing open") << 760 << false << true << true << false;
        QTest::newRow("760, a file open") << 760 << true << true << true << false;
        QTest::newRow("759, nothing open") << 759 << false << true << false << false;
        QTest::newRow("759, a file open") << 759 << true << false << true << true;
    }
    void widthDecidesThePanes() {
        QFETCH(int, width);
        QFETCH(bool, open);
        QFETCH(bool, listing);
        QFETCH(bool, editor);
        QFETCH(bool, back);
        routeFiles();
        ComputerWindow w(state.get(), ComputerScreen::files, 900);
        QWidget* tab = w.screen->page(ComputerScreen::files);
        // The window grows or shrinks by what the tab lacks or has too much of.
        w.window.resize(w.window.width() + width - tab->width(), w.window.height());
        QTRY_COMPARE(tab->width(), width);
        // The file is opened only after the resize, so the panes are chosen at the width under
        // test.
        if (open) QVERIFY(openFile(w, QStringLiteral("notes.md")));
        QCOMPARE(w.find<QWidget>("listingPane")->isVisible(), listing);
        QCOMPARE(w.find<QWidget>("editorPane")->isVisible(), editor);
        // The divider shows only when there are two panes to divide.
        QCOMPARE(w.find<QWidget>("paneDivider")->isVisible(), width >= 760);
        QCOMPARE(w.find<QPushButton>("filesBack")->isVisible(), back);
        // Beside the editor the listing has a fixed width, and the editor takes what is left.
        if (width >= 760) QCOMPARE(w.find<QWidget>("listingPane")->width(), 320);
        if (back) {
            // Nothing was typed, so going back asks no question and returns to the listing at
            // once.
            w.find<QPushButton>("filesBack")->click();
            QTRY_VERIFY(w.find<QWidget>("listingPane")->isVisible());
            QVERIFY(!w.find<QWidget>("editorPane")->isVisible());
        }
    }

    void saveOnlyWhileDirtyAndAFailedSaveStaysDirty() {
        routeFiles();
        // The queued reply serves the first save only, and the route below answers the saves after
        // it. So the first fails and the second goes through.
        service->enqueue("PUT", QStringLiteral("/api/computer/file"),
                         FakeReply::json(Json{{"detail", "disk full"}}, 507));
        service->route("PUT", QStringLiteral("/api/computer/file"), FakeReply::json(Json{{"ok", true}}));
        ComputerWindow w(state.get(), ComputerScreen::files);
        QPlainTextEdit* editor = openFile(w, QStringLiteral("notes.md"));
        QVERIFY(editor);
        auto* save = w.find<QPushButton>("saveButton");
        QCOMPARE(w.find<QLabel>("editorPath")->text(), QStringLiteral("notes.md"));
        // Filling the editor from the service is no edit, so a freshly opened file has nothing to
        // save.
        QVERIFY(!save->isEnabled());
        editor->setFocus();
        // The cursor stands at the start after loading, so the mark goes in front: "!text of
        // notes.md".
        QTest::keyClicks(editor, QStringLiteral("!"));
        QVERIFY(save->isEnabled());
        save->click();
        QTRY_COMPARE(w.host->shownText(), QStringLiteral("HTTP 507: disk full"));
        // The text on the service is still the old one, so the edits count as unsaved and can be
        // saved again.
        QVERIFY(save->isEnabled());
        const int listings = service->count("GET", QStringLiteral("/api/computer/files"));
        save->click();
        QTRY_VERIFY(!save->isEnabled());
        // The last request is taken because the first one is the save that failed.
        QCOMPARE(service->requestsTo("PUT", QStringLiteral("/api/computer/file")).last().json(),
                 Json({{"path", "notes.md"}, {"content", "!text of notes.md"}}));
        // A save that went through lists the folder again.
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/computer/files")), listings + 1);
    }

    void uncommittedEditsAreAskedAbout_data() {
        // Five ways to leave an edited file. Each must ask first, stay put on a no and go ahead on
        // a yes.
        QTest::addColumn<QString>("way");
        QTest::newRow("another file") << "other";
        QTest::newRow("Files back") << "back";
        QTest::newRow("new file") << "new";
        QTest::newRow("another tab") << "tab";
        QTest::newRow("closing the page") << "close";
    }
    void uncommittedEditsAreAskedAbout() {
        QFETCH(QString, way);
        routeFiles();
        routeTools(Json::array());
        // The back button of the Files tab shows only while there is room for one pane, so this
        // way needs a window under the limit of 760.
        ComputerWindow w(state.get(), ComputerScreen::files, way == QLatin1String("back") ? 700 : 1000);
        QPlainTextEdit* editor = openFile(w, QStringLiteral("notes.md"));
        QVERIFY(editor);
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("draft"));
        // The same step is taken twice, once answered with no and once with yes. Widgets are
        // looked up inside, when the step is taken.
        const auto act = [&] {
            if (way == QLatin1String("other"))
                clickRow(w.find<RowListView>("fileList"), QStringLiteral("todo.txt"));
            if (way == QLatin1String("back")) w.find<QPushButton>("filesBack")->click();
            if (way == QLatin1String("new")) w.find<QToolButton>("newFileButton")->click();
            // Goes through the tab bar as a user does, so the bar itself must hold back until the
            // question is answered.
            if (way == QLatin1String("tab")) w.screen->tabBar()->setCurrentIndex(ComputerScreen::tools);
            if (way == QLatin1String("close")) w.find<QToolButton>("pageBack")->click();
        };
        const int reads = service->count("GET", QStringLiteral("/api/computer/file"));
        act();
        answer(w.screen, false);
        // Kept: the page, the tab, the file and its edits.
        QCOMPARE(w.stack->currentWidget(), w.screen.data());
        // After a no, the tab bar's attempt must leave the Files tab as the current one.
        QCOMPARE(w.screen->currentTab(), int(ComputerScreen::files));
        // "draft" was typed at the start of the loaded text, which gives "drafttext of notes.md".
        QCOMPARE(editor->toPlainText(), QStringLiteral("drafttext of notes.md"));
        QVERIFY(editor->isVisible());
        QVERIFY(!w.screen->findChild<QDialog*>(QStringLiteral("newFileDialog")));
        // Not even the read of the other file may go out before the answer.
        QCOMPARE(service->count("GET", QStringLiteral("/api/computer/file")), reads);

        act();
        answer(w.screen, true);
        if (way == QLatin1String("other"))
            QTRY_COMPARE(editor->toPlainText(), QStringLiteral("text of todo.txt"));
        if (way == QLatin1String("back")) QTRY_VERIFY(w.find<QWidget>("listingPane")->isVisible());
        if (way == QLatin1String("new"))
            QTRY_VERIFY(w.screen->findChild<QDialog*>(QStringLiteral("newFileDialog")));
        if (way == QLatin1String("tab")) {
            QTRY_COMPARE(w.screen->currentTab(), int(ComputerScreen::tools));
            // Once the new tab is shown, the page of the old one is destroyed, and its edits go
            // with it.
            QTRY_VERIFY(!w.screen->page(ComputerScreen::files));
        }
        // Closing destroys the screen, which empties the QPointer; nothing else in the window can
        // be asked by then.
        if (way == QLatin1String("close")) QTRY_VERIFY(!w.screen);
    }

    void newFile_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("asks");
        // The blanks around the name are cut before the path is made.
        QTest::newRow("new at the root") << ""
                                         << "  plan.md "
                                         << "plan.md" << false;
        // The name is added to the folder in view and may have folders of its own: "a" and
        // "scripts/run.py" give "a/scripts/run.py".
        QTest::newRow("in a sub-folder path") << "a"
                                              << "scripts/run.py"
                                              << "a/scripts/run.py" << false;
        // A file of this name is already listed, and creating it would replace its content with
        // nothing, so this is asked about first.
        QTest::newRow("a name in the listing") << ""
                                               << "notes.md"
                                               << "notes.md" << true;
    }
    void newFile() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(bool, asks);
        routeFiles(
            {{QStringLiteral("a"), Json::parse(R"({"items": [{"name": "b.txt", "path": "a/b.txt"}]})")}});
        service->route("PUT", QStringLiteral("/api/computer/file"), FakeReply::json(Json{{"ok", true}}));
        ComputerWindow w(state.get(), ComputerScreen::files);
        auto* list = w.find<RowListView>("fileList");
        QTRY_VERIFY(list->rowModel()->rowCount() > 0);
        // The listing of "a" must be in before the dialog opens, because the new path is built on
        // the folder in view.
        if (!folder.isEmpty()) {
            clickRow(list, folder);
            QTRY_VERIFY(w.find<QPushButton>("pathPart0"));
            QTRY_VERIFY(list->rowModel()->rowOf(QStringLiteral("a/b.txt")) >= 0);
        }
        // The first round answers no and the second yes. Where nothing is asked, the first round
        // already creates the file and leaves the loop.
        for (bool confirm : {false, true}) {
            w.find<QToolButton>("newFileButton")->click();
            QDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = w.screen->findChild<QDialog*>(QStringLiteral("newFileDialog"))));
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("newFileField"));
            QCOMPARE(field->placeholderText(), QStringLiteral("notes.md or scripts/run.py"));
            QTest::keyClicks(field, name);
            QTest::keyClick(field, Qt::Key_Return); // Enter does not create
            QVERIFY(dialog->isVisible());
            dialog->findChild<QPushButton*>(QStringLiteral("newFileCreate"))->click();
            if (asks) answer(w.screen, confirm);
            if (!confirm && asks) {
                QVERIFY(settled());
                // A no writes nothing, and the next round opens the dialog anew.
                QCOMPARE(service->count("PUT", QStringLiteral("/api/computer/file")), 0);
                continue;
            }
            QTRY_COMPARE(service->count("PUT", QStringLiteral("/api/computer/file")), 1);
            break;
        }
        // A new file is written with empty content by the same request that saves an edited one.
        QCOMPARE(service->requestsTo("PUT", QStringLiteral("/api/computer/file")).first().json(),
                 Json({{"path", json::toStd(path)}, {"content", ""}}));
        // Listed again, then opened.
        QTRY_COMPARE(w.find<QLabel>("editorPath")->text(), path);
        // The file is read back from the service after it was made; the editor doesn't just assume
        // it is empty.
        QCOMPARE(service->requestsTo("GET", QStringLiteral("/api/computer/file"))
                     .last()
                     .queryValue(QStringLiteral("path")),
                 std::optional(path));
    }

    void failuresOfFileActionsShowTheWholeText_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("read") << "read";
        QTest::newRow("new file") << "new";
        QTest::newRow("delete") << "delete";
        QTest::newRow("export") << "export";
    }
    void failuresOfFileActionsShowTheWholeText() {
        QFETCH(QString, action);
        // Reads are left without a reply here so that the refusal below is the one they get.
        routeFiles({}, false);
        // The detail holds markup, which the notice must show letter by letter and not as bold
        // text.
        const FakeReply refused = FakeReply::json(Json{{"detail", "Permission denied: <b>x</b>"}}, 403);
        service->route("GET", QStringLiteral("/api/computer/file"), refused);
        service->route("PUT", QStringLiteral("/api/computer/file"), refused);
        service->route("DELETE", QStringLiteral("/api/computer/file"), refused);
        service->route("POST", QStringLiteral("/api/computer/export"), refused);
        ComputerWindow w(state.get(), ComputerScreen::files);
        auto* list = w.find<RowListView>("fileList");
        QTRY_VERIFY(list->rowModel()->rowCount() > 0);
        const int listings = service->count("GET", QStringLiteral("/api/computer/files"));
        // A tap reads notes.md because it is marked as text, while chart.png lacks the mark and is
        // exported. One kind of click thus reaches two of the four actions.
        if (action == QLatin1String("read")) clickRow(list, QStringLiteral("notes.md"));
        if (action == QLatin1String("export")) clickRow(list, QStringLiteral("chart.png"));
        if (action == QLatin1String("delete")) {
            clickControl(list, QStringLiteral("todo.txt"), QStringLiteral("menu"));
            pick(w.screen, "fileMenu", QStringLiteral("Delete"));
        }
        if (action == QLatin1String("new")) {
            w.find<QToolButton>("newFileButton")->click();
            QDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = w.screen->findChild<QDialog*>(QStringLiteral("newFileDialog"))));
            dialog->findChild<QLineEdit*>(QStringLiteral("newFileField"))->setText(QStringLiteral("x.md"));
            dialog->findChild<QPushButton*>(QStringLiteral("newFileCreate"))->click();
        }
        QTRY_COMPARE(w.host->shownText(), QStringLiteral("HTTP 403: Permission denied: <b>x</b>"));
        // An action that failed changed nothing, so the folder isn't listed again.
        QCOMPARE(service->count("GET", QStringLiteral("/api/computer/files")), listings);
        // A refused read or a refused new file must not leave an empty editor open under its name.
        QCOMPARE(w.find<QStackedWidget>("editorPages")->currentWidget()->objectName(),
                 QStringLiteral("editorEmpty"));
    }

    // --- Tools ------------------------------------------------------------------------------

    void toolSubtitle_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("subtitle");
        // Without a description there is no first line, a missing count reads as 0, and a tool
        // that never ran has no "last" part.
        QTest::newRow("never ran") << R"({"name": "t", "language": "python"})"
                                   << "python · used 0×";
        // The description has a line of its own. A last exit of 0 is not mentioned.
        QTest::newRow("ran fine") << R"({"name": "t", "description": "Sums", "language": "bash", "uses": 4,
                   "last_run_at": "2026-03-14T09:05:00", "last_exit_code": 0})"
                                  << "Sums\nbash · used 4× · last Mar 14 9:05 AM";
        // Only an exit other than 0 is added, in brackets after the time. 21:30 becomes 9:30 PM.
        QTest::newRow("last run failed")
            << R"({"name": "t", "description": "Sums", "language": "bash", "uses": 4,
                   "last_run_at": "2026-03-14T21:30:00", "last_exit_code": 2})"
            << "Sums\nbash · used 4× · last Mar 14 9:30 PM (exit 2)";
        // The exit is shown as part of the last run, so without a time it is left out as well.
        QTest::newRow("exit code without a time")
            << R"({"name": "t", "language": "python", "uses": 1, "last_exit_code": 1})"
            << "python · used 1×";
    }
    void toolSubtitle() {
        QFETCH(QString, tool);
        QFETCH(QString, subtitle);
        QCOMPARE(computer::toolSubtitle(SavedTool::fromJson(Json::parse(tool.toStdString()))), subtitle);
    }

    void argumentsTemplate_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("text");
        // A tool without "args" and one with an empty object give the same text, so the run dialog
        // begins with valid JSON in both cases.
        QTest::newRow("no args") << R"({"name": "t"})"
                                 << "{}";
        QTest::newRow("empty args") << R"({"name": "t", "args": {}})"
                                    << "{}";
        // The arguments keep the order in which the tool lists them. Sorted by name, "amount"
        // would come first, so the JSON type in use has to preserve order.
        QTest::newRow("args in their order")
            << R"({"name": "t", "args": {"from": "input", "to": "output", "amount": "column"}})"
            << "{\n  \"from\": \"\",\n  \"to\": \"\",\n  \"amount\": \"\"\n}";
        // Names are escaped like any JSON text; put in as they are, the quotes would end the key
        // early.
        QTest::newRow("a name with a quote stays JSON") << R"({"name": "t", "args": {"say \"hi\"": "x"}})"
                                                        << "{\n  \"say \\\"hi\\\"\": \"\"\n}";
    }
    void argumentsTemplate() {
        QFETCH(QString, tool);
        QFETCH(QString, text);
        const SavedTool saved = SavedTool::fromJson(Json::parse(tool.toStdString()));
        QCOMPARE(computer::argumentsTemplate(saved), text);
        // The template is what the run dialog starts with, so it must itself parse. tryParse
        // reports bad text by a discarded value.
        QVERIFY(!json::tryParse(json::toStd(text)).is_discarded());
    }

    void runKeepsTheDialogForTextThatIsNoJson() {
        // The name holds a slash and a blank to test its encoding in the address, and the bare 3
        // is no tool and gets no row.
        routeTools(Json::parse(R"([{"name": "convert/csv v2", "language": "python",
                                    "args": {"from": "input file", "to": "output file"}}, 3])"));
        service->route("POST", QStringLiteral("/api/computer/tools/*/run"),
                       FakeReply::json(Json{
                           {"exit_code", 1}, {"duration_ms", 41}, {"stdout", ""}, {"stderr", "bad row"}}));
        ComputerWindow w(state.get(), ComputerScreen::tools);
        auto* list = w.find<RowListView>("toolList");
        QTRY_COMPARE(rowTitles(list), QStringList({"convert/csv v2"}));
        clickControl(list, QStringLiteral("convert/csv v2"), QStringLiteral("run"));
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = w.screen->findChild<QDialog*>(QStringLiteral("runDialog"))));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
                 QStringLiteral("Run convert/csv v2"));
        QStringList lines;
        // Each argument is shown as its name and what the tool says about it; the field below
        // holds only the names with empty values.
        for (QLabel* line : dialog->findChildren<QLabel*>(QStringLiteral("argumentLine")))
            lines << line->text();
        QCOMPARE(lines, QStringList({"from: input file", "to: output file"}));
        auto* field = dialog->findChild<QPlainTextEdit*>(QStringLiteral("argsField"));
        QCOMPARE(field->toPlainText(), QStringLiteral("{\n  \"from\": \"\",\n  \"to\": \"\"\n}"));
        auto* run = dialog->findChild<QPushButton*>(QStringLiteral("runConfirm"));
        auto* error = dialog->findChild<QLabel*>(QStringLiteral("argsError"));
        // The parser's own words, without the library's tag in front.
        for (const char* bad : {"{\"from\": ", ""}) {
            // One text breaks off after the colon and the other is empty. Neither is JSON, and an
            // empty field is not taken for "no arguments".
            field->setPlainText(QString::fromUtf8(bad));
            run->click();
            QVERIFY(dialog->isVisible());
            QVERIFY(error->isVisible());
            QVERIFY2(error->text().startsWith(QLatin1String("parse error at line 1, column ")),
                     qPrintable(error->text()));
        }
        QVERIFY(settled());
        // Text that doesn't parse is stopped in the dialog and never reaches the service.
        QCOMPARE(service->count("POST", QStringLiteral("/api/computer/tools/*/run")), 0);

        // Values may be of different JSON types, here a list with a whole number and a fraction,
        // and must arrive unchanged.
        field->setPlainText(QStringLiteral("{\"from\": \"a.csv\", \"to\": [1, 2.5]}"));
        run->click();
        QTRY_COMPARE(service->count("POST", QStringLiteral("/api/computer/tools/*/run")), 1);
        const FakeRequest sent =
            service->requestsTo("POST", QStringLiteral("/api/computer/tools/*/run")).first();
        // In a path a blank is %20, not the "+" of a query. The slash must be %2F, as a bare one
        // would split the name into two parts of the path.
        QCOMPARE(sent.rawPath, QByteArray("/api/computer/tools/convert%2Fcsv%20v2/run"));
        // The typed object is sent inside "args", not as the body itself.
        QCOMPARE(sent.json(), Json::parse(R"({"args": {"from": "a.csv", "to": [1, 2.5]}})"));

        QDialog* result = nullptr;
        QTRY_VERIFY((result = w.screen->findChild<QDialog*>(QStringLiteral("resultDialog"))));
        // A tool that ends with exit 1 was still answered by the service, so it gets a result
        // dialog and not a notice.
        QCOMPARE(result->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
                 QStringLiteral("convert/csv v2 · exit 1 · 41 ms"));
        // The error output follows under its own heading. The output before it is empty, which
        // leaves just the line break in front.
        QCOMPARE(result->findChild<QPlainTextEdit*>(QStringLiteral("resultText"))->toPlainText(),
                 QStringLiteral("\n[stderr]\nbad row"));
        const int loads = service->count("GET", QStringLiteral("/api/computer/tools"));
        result->findChild<QPushButton*>(QStringLiteral("dialogClose"))->click();
        // A run changes the use count and the last run in the list, so closing the result loads
        // the tools again.
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/computer/tools")), loads + 1);
    }

    void scriptAndDelete_data() {
        // The control's name is also the key under which it is clicked, so a new row must use one
        // that the list has.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("status");
        QTest::newRow("script") << "script" << 200;
        QTest::newRow("script fails") << "script" << 404;
        QTest::newRow("delete") << "delete" << 200;
        QTest::newRow("delete fails") << "delete" << 500;
        QTest::newRow("run fails") << "run" << 502;
    }
    void scriptAndDelete() {
        QFETCH(QString, control);
        QFETCH(int, status);
        routeTools(Json::parse(R"([{"name": "a b/c", "language": "bash"}])"));
        // One body serves all three requests; on success only the script dialog is checked against
        // its fields.
        const Json body = status == 200 ? Json{{"entry", "main.sh"}, {"script", "echo <b>hi</b>"}}
                                        : Json{{"detail", "no such tool"}};
        service->route("GET", QStringLiteral("/api/computer/tools/*"), FakeReply::json(body, status));
        service->route("DELETE", QStringLiteral("/api/computer/tools/*"), FakeReply::json(body, status));
        service->route("POST", QStringLiteral("/api/computer/tools/*/run"), FakeReply::json(body, status));
        ComputerWindow w(state.get(), ComputerScreen::tools);
        auto* list = w.find<RowListView>("toolList");
        QTRY_COMPARE(list->rowModel()->rowCount(), 1);
        const int loads = service->count("GET", QStringLiteral("/api/computer/tools"));
        clickControl(list, QStringLiteral("a b/c"), control);
        // A run isn't sent by the click on the row, only once its dialog is confirmed. Without
        // arguments that dialog holds "{}", which can be run as it is.
        if (control == QLatin1String("run")) {
            QDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = w.screen->findChild<QDialog*>(QStringLiteral("runDialog"))));
            QCOMPARE(dialog->findChild<QPlainTextEdit*>(QStringLiteral("argsField"))->toPlainText(),
                     QStringLiteral("{}"));
            dialog->findChild<QPushButton*>(QStringLiteral("runConfirm"))->click();
        }
        if (status != 200) {
            QTRY_COMPARE(w.host->shownText(), QStringLiteral("HTTP %1: no such tool").arg(status));
            QVERIFY(settled());
            // A failed action leaves the list as it is and doesn't load it again.
            QCOMPARE(service->count("GET", QStringLiteral("/api/computer/tools")), loads);
            // Looks for a dialog of whatever name: no script dialog may open, and the run dialog
            // must be gone although the run failed.
            QTRY_VERIFY(!w.screen->findChild<QDialog*>());
            return;
        }
        // The blank and the slash of "a b/c" are encoded the same way for showing the script and
        // for deleting.
        const QByteArray path("/api/computer/tools/a%20b%2Fc");
        if (control == QLatin1String("script")) {
            QDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = w.screen->findChild<QDialog*>(QStringLiteral("scriptDialog"))));
            QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
                     QStringLiteral("a b/c · main.sh"));
            QCOMPARE(dialog->findChild<QPlainTextEdit*>(QStringLiteral("scriptText"))->toPlainText(),
                     QStringLiteral("echo <b>hi</b>"));
            QCOMPARE(service->requestsTo("GET", QStringLiteral("/api/computer/tools/*")).first().rawPath,
                     path);
            dialog->findChild<QPushButton*>(QStringLiteral("dialogClose"))->click();
        } else {
            // A delete takes effect without a question, and the list is loaded once more
            // afterwards.
            QTRY_COMPARE(service->count("GET", QStringLiteral("/api/computer/tools")), loads + 1);
            QCOMPARE(service->requestsTo("DELETE", QStringLiteral("/api/computer/tools/*")).first().rawPath,
                     path);
        }
    }

    void emptyToolList() {
        // An object where a list is expected. It gives the empty page without a notice, as in the
        // terminal tab.
        routeTools(Json::parse(R"({"tools": []})"));
        ComputerWindow w(state.get(), ComputerScreen::tools);
        auto* pages = w.find<QStackedWidget>("toolsPages");
        QTRY_COMPARE(pages->currentWidget()->objectName(), QStringLiteral("toolsEmpty"));
        QVERIFY(w.host->shownText().isEmpty());
    }
};

// Supplies main() with an application object and runs the slots. The include after it brings in
// the moc output, which is needed because a class with Q_OBJECT is declared in a .cpp; without it
// the program would not link.
QTEST_MAIN(TstComputerScreen)
#include "tst_computer_screen.moc"
