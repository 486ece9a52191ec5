/*
 * Checks slash commands at two levels. Table-driven tests call slashQueryAt(), filterCommands()
 * and insertCommand() directly, on plain strings and lists. The later tests type into a real
 * Composer held in a window, with a fake service answering the command list and the run stream.
 * They share host, composer and the state and service of the test bed, which are set up before a
 * test and torn down in cleanup(). A widget test registers its replies first, then calls open(),
 * then types, and reads the outcome from the widgets and from the requests the service recorded.
 */
#include "screens/conversation/Composer.h"
#include "screens/conversation/SlashCommands.h"
#include "screens/conversation/SlashMenu.h"
#include "support/OffscreenWindows.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "support/ViewHost.h"
#include "theme/KeltoThemeX.h"
#include "ui/GrowingTextEdit.h"

#include <QScrollArea>
#include <QScrollBar>

// Lets a FakeReply travel through QVariant, which a QtTest data column needs; the table of
// unusable replies has such a column.
Q_DECLARE_METATYPE(FakeReply)

namespace {

const QString kCommands = QStringLiteral("/api/commands");
const QString kStream = QStringLiteral("/api/threads/*/runs/stream");

// Labels may be shorter than names: QStringList::value() gives an empty string past the end, where
// at() would assert. The last field repeats the name.
QList<SlashCommand> commands(const QStringList& names, const QStringList& labels = {}) {
    QList<SlashCommand> list;
    for (qsizetype i = 0; i < names.size(); ++i)
        list.append(SlashCommand{names.at(i), labels.value(i), QString(), names.at(i)});
    return list;
}

QStringList names(const QList<SlashCommand>& list) {
    QStringList out;
    for (const auto& command : list)
        out << command.command;
    return out;
}

// The entries differ on purpose. /remind has a prompt that ends in a blank, while /read and /brief
// have none, so picking them has to insert the command itself. The query "/re" matches /remind and
// /read by prefix but /brief only through "reading" in its label.
Json serviceCommands() {
    return Json::array({
        Json{{"command", "/remind"},
             {"label", "Set a reminder"},
             {"hint", "When and what"},
             {"prompt", "/remind "}},
        Json{{"command", "/read"}, {"label", "Read a page aloud"}},
        Json{{"command", "/brief"}, {"label", "Morning reading list"}, {"hint", "News, calendar and mail"}},
    });
}

} // namespace

class TstSlashCommands : public TestCase, public StateTestBed {
    Q_OBJECT

    std::unique_ptr<ViewHost> host;
    // A plain pointer that nothing here deletes: open() hands the widget to host, and cleanup()
    // clears the pointer once host is gone.
    Composer* composer = nullptr;

    void initEach() override {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        QVERIFY(start());
        routeRefreshLoads();
        makeState();
    }

    // The current thread is put into the state before the composer is built on it. The wait for an
    // active window matters because keyboard focus, which the key tests depend on, is only given
    // in an active window.
    void open() {
        const Thread thread{QStringLiteral("t1"), QStringLiteral("Trip"), QDateTime()};
        StateSetup::threads(*state) = {thread};
        StateSetup::currentThread(*state) = thread;
        host = std::make_unique<ViewHost>(QSize(820, 700));
        composer = new Composer(*state);
        QVERIFY(host->hold(composer, QSize(780, 600)));
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
    }

    GrowingTextEdit* field() const { return composer->field(); }
    QWidget* menu() const { return composer->findChild<QWidget*>(QStringLiteral("slashMenu")); }
    // The menu widget has to exist even while closed, since the lookup result is used without a
    // null check.
    bool menuShown() const { return menu()->isVisible(); }
    // Hidden rows are left out, so the indices used by the tests count only the entries on offer.
    // isVisibleTo() asks whether a row would show if the composer did, so it doesn't depend on the
    // window itself.
    QList<QWidget*> rows() const {
        QList<QWidget*> visible;
        for (QWidget* row : composer->findChildren<QWidget*>(QStringLiteral("slashRow")))
            if (row->isVisibleTo(composer)) visible << row;
        return visible;
    }
    QStringList rowNames() const {
        QStringList out;
        for (QWidget* row : rows())
            out << row->accessibleName();
        return out;
    }
    // Gives the index within rows(), or -1 when no visible row carries the property.
    int highlighted() const {
        const auto list = rows();
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i)->property("highlighted").toBool()) return i;
        return -1;
    }
    void type(const QString& text) {
        field()->setFocus();
        QTest::keyClicks(field(), text);
    }
    // Types text that starts a query and waits until the menu is open.
    bool typeUntilOpen(const QString& text) {
        type(text);
        // The result is returned rather than verified here, because a failing QVERIFY would leave
        // only this helper and let the calling test run on.
        return QTest::qWaitFor([this] { return menuShown(); });
    }
    // A request without an "input" value still adds an empty string, so the list has one item per
    // run request.
    QStringList sentInputs() const {
        QStringList inputs;
        for (const FakeRequest& r : service->requestsTo("POST", kStream))
            inputs << QString::fromStdString(r.json().value("input", std::string()));
        return inputs;
    }

private Q_SLOTS:
    void initTestCase() { allowOffscreenWindowLimits(); }
    // The view goes first: the composer was built on *state, so it must not outlive what stop()
    // ends.
    void cleanup() {
        host.reset();
        composer = nullptr;
        stop();
    }

    // --- The text operations ------------------------------------------------------------------

    void queryAtCaret_data() {
        // The caret counts the characters before it. In "ask /re" with caret 7 the slash is at 4,
        // so the query is characters 4 to 6. "-" can stand for no result because a real query
        // starts with a slash.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("query"); // "-": none
        QTest::newRow("only a slash") << "/" << 1 << "/";
        QTest::newRow("slash and word") << "/re" << 3 << "/re";
        QTest::newRow("after a blank") << "ask /re" << 7 << "/re";
        // A slash counts only at the start of the text or after white space, so paths and
        // fractions don't open a menu.
        QTest::newRow("after a letter") << "ask/re" << 6 << "-";
        QTest::newRow("caret inside the word") << "ask /remind me" << 7 << "/re";
        QTest::newRow("caret right after the slash") << "ask /remind me" << 5 << "/";
        QTest::newRow("caret after the word's end") << "ask /remind me" << 14 << "-";
        // Between slash and caret only ASCII letters, digits, underscore and dash are accepted;
        // another character there ends the query.
        QTest::newRow("point before the caret") << "ask /re.x" << 9 << "-";
        QTest::newRow("non-ASCII letter") << "/ré" << 3 << "-";
        QTest::newRow("digits, underscore, dash") << "/a_b-9" << 6 << "/a_b-9";
        QTest::newRow("two slashes") << "//" << 2 << "-";
        QTest::newRow("after a line break") << "line\n/re" << 8 << "/re";
        QTest::newRow("on the line after the word") << "/re\n" << 4 << "-";
        QTest::newRow("after a no-break space") << QStringLiteral("a\u00a0/re") << 5 << "/re";
        // Carets outside the text give no query instead of being clamped: "/re" has length 3, so 4
        // is already too far.
        QTest::newRow("caret before the text") << "/re" << -1 << "-";
        QTest::newRow("caret past the text") << "/re" << 4 << "-";
        QTest::newRow("empty text") << "" << 0 << "-";
    }
    void queryAtCaret() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, query);
        const std::optional<QString> got = slashQueryAt(text, caret);
        QCOMPARE(got.value_or(QStringLiteral("-")), query);
    }

    void filterOrdersPrefixBeforeContains_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("slash alone: all, in order")
            << "/" << QStringList{"/brief", "/remind", "/Report", "/read"};
        // Three commands start with "re", ignoring case, and keep their list order. /brief comes
        // first in the list but matches only through "reading" in its label, so it moves to the
        // end.
        QTest::newRow("prefix first, then label")
            << "/re" << QStringList{"/remind", "/Report", "/read", "/brief"};
        // Neither match is a prefix, so list order decides: /brief through "reading", then /read.
        QTest::newRow("inside command or label") << "/ead" << QStringList{"/brief", "/read"};
        QTest::newRow("upper case and blanks") << "/ REMIND " << QStringList{"/remind"};
        QTest::newRow("without the slash") << "port" << QStringList{"/Report"};
        // After one slash is dropped, "/re" remains and is found in the command names with their
        // own slash. /brief falls out because its label holds no slash.
        QTest::newRow("only one slash dropped") << "//re" << QStringList{"/remind", "/Report", "/read"};
        QTest::newRow("nothing") << "/zzz" << QStringList{};
    }
    void filterOrdersPrefixBeforeContains() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const auto list =
            commands({"/brief", "/remind", "/Report", "/read"},
                     {"Morning reading list", "Set a reminder", "Weekly summary", "Read a page"});
        QCOMPARE(names(filterCommands(list, query)), expected);
    }

    void insertReplacesTheQuery_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<int>("newCaret");
        // The query starts at 4, and "/remind" plus an added blank is 8 characters, so the caret
        // lands at 12.
        QTest::newRow("at the end") << "ask /re" << 7 << "/remind"
                                    << "ask /remind " << 12;
        // Only the part up to the caret is replaced. The rest of the old word, "mind me", stays
        // behind the new blank.
        QTest::newRow("text after the caret stays") << "ask /remind me" << 7 << "/remind"
                                                    << "ask /remind mind me" << 12;
        QTest::newRow("prompt ending in a blank") << "/" << 1 << "Remind me to "
                                                  << "Remind me to " << 13;
        QTest::newRow("second line") << "line one\n/br" << 12 << "/brief"
                                     << "line one\n/brief " << 16;
        // Without a query both text and caret come back as given, even a caret of 9 in a text of
        // length 3.
        QTest::newRow("no query: unchanged") << "ask re" << 6 << "/remind"
                                             << "ask re" << 6;
        QTest::newRow("caret past the text: unchanged") << "/re" << 9 << "/remind"
                                                        << "/re" << 9;
    }
    void insertReplacesTheQuery() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, prompt);
        QFETCH(QString, newText);
        QFETCH(int, newCaret);
        // The caret comes first in the returned pair.
        const auto [gotCaret, gotText] = insertCommand(text, caret, prompt);
        QCOMPARE(gotText, newText);
        QCOMPARE(int(gotCaret), newCaret);
    }

    // --- The menu in the composer -------------------------------------------------------------

    void arrowsWrapAndAPickReplacesTheQuery_data() {
        QTest::addColumn<QString>("how"); // "enter", "tab" or "click"
        QTest::newRow("enter") << "enter";
        QTest::newRow("tab") << "tab";
        QTest::newRow("click") << "click";
    }
    void arrowsWrapAndAPickReplacesTheQuery() {
        QFETCH(QString, how);
        service->route("GET", kCommands, FakeReply::json(serviceCommands()));
        open();
        QVERIFY(typeUntilOpen(QStringLiteral("please /re")));
        QCOMPARE(rowNames(), (QStringList{"/remind", "/read", "/brief"}));
        QCOMPARE(highlighted(), 0);
        // Up on the first of three rows wraps to index 2, and Down from there wraps back to 0. One
        // more Down selects /read for the pick.
        QTest::keyClick(field(), Qt::Key_Up);
        QCOMPARE(highlighted(), 2);
        QTest::keyClick(field(), Qt::Key_Down);
        QCOMPARE(highlighted(), 0);
        QTest::keyClick(field(), Qt::Key_Down);
        QCOMPARE(highlighted(), 1);
        if (how == QLatin1String("enter"))
            QTest::keyClick(field(), Qt::Key_Return);
        else if (how == QLatin1String("tab"))
            QTest::keyClick(field(), Qt::Key_Tab);
        else
            QTest::mouseClick(rows().at(1), Qt::LeftButton, {}, QPoint(20, 10));
        // /read has no prompt, so the command and a blank replace "/re": 7 + 5 + 1 gives caret 13.
        QCOMPARE(field()->toPlainText(), QStringLiteral("please /read "));
        QCOMPARE(field()->textCursor().position(), 13);
        // This matters most for the click, which must not take the focus away from the field.
        QVERIFY(field()->hasFocus());
        QVERIFY(!menuShown());
        // The prompt of /remind already ends in a blank: no second one.
        QTest::keyClicks(field(), QStringLiteral("/rem"));
        QVERIFY(QTest::qWaitFor([this] { return menuShown(); }));
        QTest::keyClick(field(), Qt::Key_Return);
        QCOMPARE(field()->toPlainText(), QStringLiteral("please /read /remind "));
        QVERIFY(settled());
        // With the menu open, Enter picks an entry and must not also send the message.
        QVERIFY(sentInputs().isEmpty());
        // The menu opened twice, yet the list was fetched once.
        QCOMPARE(service->requestsTo("GET", kCommands).size(), 1);
    }

    void escapeKeepsTheMenuClosedUntilTheQueryChanges() {
        service->route("GET", kCommands, FakeReply::json(serviceCommands()));
        service->route("POST", kStream, FakeReply::sse({{"event: end\ndata: {}\n\n", 0}}));
        open();
        QVERIFY(typeUntilOpen(QStringLiteral("/re")));
        QTest::keyClick(field(), Qt::Key_Escape);
        QVERIFY(!menuShown());
        // Moving within the same query or clicking keys that change nothing keeps it closed.
        QTest::keyClick(field(), Qt::Key_Down);
        QTest::keyClick(field(), Qt::Key_Up);
        QVERIFY(!menuShown());
        // The changed query opens the menu at once, with no wait, because the list is already
        // loaded. Going back to "/re" also shows it: Escape holds only until the next change, not
        // for that text for good.
        QTest::keyClicks(field(), QStringLiteral("m"));
        QVERIFY(menuShown());
        QCOMPARE(rowNames(), QStringList{"/remind"});
        QTest::keyClick(field(), Qt::Key_Backspace);
        QVERIFY(menuShown());
        QCOMPARE(rowNames(), (QStringList{"/remind", "/read", "/brief"}));
        // Closed again, Enter sends the text as it is.
        QTest::keyClick(field(), Qt::Key_Escape);
        QTest::keyClick(field(), Qt::Key_Return);
        // The list's GET comes first, so the run's POST is awaited as the second request.
        QVERIFY(service->waitForRequest(2));
        QCOMPARE(sentInputs(), QStringList{"/re"});
    }

    void selectingARangeClosesTheMenu() {
        service->route("GET", kCommands, FakeReply::json(serviceCommands()));
        open();
        QVERIFY(typeUntilOpen(QStringLiteral("/re")));
        // Shift+Left selects the last letter, and a selection has no query. End drops it and puts
        // the caret back after "/re", which reopens the menu without typing: unlike Escape, this
        // closing isn't remembered.
        QTest::keyClick(field(), Qt::Key_Left, Qt::ShiftModifier);
        QVERIFY(!menuShown());
        QTest::keyClick(field(), Qt::Key_End);
        QVERIFY(menuShown());
    }

    void noMatchShowsItsTextAndEnterSends() {
        service->route("GET", kCommands, FakeReply::json(serviceCommands()));
        service->route("POST", kStream, FakeReply::sse({{"event: end\ndata: {}\n\n", 0}}));
        open();
        QVERIFY(typeUntilOpen(QStringLiteral("/zzz")));
        auto* empty = composer->findChild<QWidget*>(QStringLiteral("slashEmpty"));
        // An empty result keeps the menu open with a notice instead of rows. As there is nothing
        // to pick, Enter falls through to sending.
        QVERIFY(empty && empty->isVisible());
        QVERIFY(rows().isEmpty());
        QTest::keyClick(field(), Qt::Key_Return);
        QVERIFY(service->waitForRequest(2));
        QCOMPARE(sentInputs(), QStringList{"/zzz"});
        QVERIFY(field()->toPlainText().isEmpty());
    }

    void aListThatCannotBeUsedNeverOpensTheMenu_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("service error") << FakeReply::json(Json{{"detail", "down"}}, 500);
        QTest::newRow("no connection") << FakeReply::dropped();
        QTest::newRow("malformed entry")
            << FakeReply::json(Json::array({Json{{"command", "/a"}, {"label", 5}}}));
        QTest::newRow("empty list") << FakeReply::json(Json{{"commands", Json::array()}});
        QTest::newRow("no command starts with a slash")
            << FakeReply::json(Json::array({Json{{"command", "remind"}}}));
    }
    void aListThatCannotBeUsedNeverOpensTheMenu() {
        QFETCH(FakeReply, reply);
        service->route("GET", kCommands, reply);
        service->route("POST", kStream, FakeReply::sse({{"event: end\ndata: {}\n\n", 0}}));
        open();
        type(QStringLiteral("/re"));
        QVERIFY(service->waitForRequest(1));
        // The cache gets a value even when the reply is unusable, which marks the question as
        // asked. Waiting for it also gives the check for a closed menu its meaning, since before
        // the reply the menu would be closed anyway.
        QVERIFY(QTest::qWaitFor([this] { return state->commandsCache().has_value(); }));
        QVERIFY(settled());
        QVERIFY(!menuShown());
        QTest::keyClick(field(), Qt::Key_Return);
        QTRY_COMPARE(sentInputs(), QStringList{"/re"});
        // Not asked again while the program runs (the network layer may resend a dropped GET once).
        const qsizetype asked = service->requestsTo("GET", kCommands).size();
        type(QStringLiteral("/b"));
        QVERIFY(settled());
        QVERIFY(!menuShown());
        QCOMPARE(service->requestsTo("GET", kCommands).size(), asked);
    }

    void aLongListScrollsWithinTheHeightLimit() {
        Json list = Json::array();
        for (int i = 0; i < 30; ++i)
            list.push_back(
                Json{{"command", "/cmd" + std::to_string(i)}, {"label", "Command"}, {"hint", "A hint"}});
        service->route("GET", kCommands, FakeReply::json(list));
        open();
        QVERIFY(typeUntilOpen(QStringLiteral("/")));
        auto* box = composer->findChild<QWidget*>(QStringLiteral("slashBox"));
        QCOMPARE(box->height(), SlashMenu::maxHeight);
        auto* scroll = composer->findChild<QScrollArea*>(QStringLiteral("slashList"));
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // Up from the first entry highlights the last one, scrolled into view.
        QTest::keyClick(field(), Qt::Key_Up);
        // The 30 entries have indices 0 to 29, so wrapping upwards ends at 29.
        QCOMPARE(highlighted(), 29);
        QWidget* last = rows().last();
        // The row is mapped to viewport coordinates, and contains() demands the whole row, not
        // just an edge of it.
        const QRect inView(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
        QVERIFY(scroll->viewport()->rect().contains(inView));
        // A short list takes only the room it needs.
        QTest::keyClicks(field(), QStringLiteral("cmd7"));
        // With the slash already typed the query is "/cmd7". Only one entry matches, since /cmd17
        // and /cmd27 don't contain "cmd7". The height is then polled, as it may settle later than
        // the rows.
        QCOMPARE(rows().size(), 1);
        QTRY_VERIFY(box->height() < SlashMenu::maxHeight / 2);
    }

    void hoverHighlightsAnEntry() {
        service->route("GET", kCommands, FakeReply::json(serviceCommands()));
        open();
        QVERIFY(typeUntilOpen(QStringLiteral("/")));
        // A lone slash keeps the service's order, so row 2 is /brief. Enter must then pick the
        // hovered row, which shows that mouse and keyboard share one highlight.
        QTest::mouseMove(rows().at(2), QPoint(30, 10));
        QTRY_COMPARE(highlighted(), 2);
        QTest::keyClick(field(), Qt::Key_Return);
        QCOMPARE(field()->toPlainText(), QStringLiteral("/brief "));
    }
};

// Supplies main() for this test class. The .moc include after it is needed because a Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TstSlashCommands)
#include "tst_slash_commands.moc"
