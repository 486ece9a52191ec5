/*
 * Feeds client actions to the app state as events of a faked run and checks what they leave
 * behind: notes and links on the answer, toast, navigation and scroll signals, and effects such as
 * a settings request, the clipboard or a saved file. runActions() routes the stream, sends a text
 * and returns the answer once its run is over; the slots compare it with their rows. Replies and
 * picker answers have to be prepared, and spies attached, before runActions(), because the actions
 * take effect while it waits. A separate table checks workTabIndex() without any run.
 */
#include "platform/PlatformRegistry.h"
#include "services/ClientActions.h"
#include "state/AppState.h"
#include "support/FakeFilePicker.h"
#include "support/FakePreferenceStore.h"
#include "support/FakeService.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <memory>

namespace {

const QString kStream = QStringLiteral("/api/threads/*/runs/stream");

// One server-sent event: its name, one data line and the blank line that ends it. dump() without
// an indent stays on one line, so a single data field is enough.
QByteArray block(const char* type, const Json& data = Json::object()) {
    return QByteArray("event: ") + type + "\ndata: " + QByteArray::fromStdString(data.dump()) + "\n\n";
}

// Turns {'text':'a,b'} into {"text":"a,b"} before parsing. Every single quote is replaced, so an
// argument cannot contain an apostrophe. The replacement works on a copy, as argsJson is const.
QByteArray actionBlock(const QString& action, const QByteArray& argsJson) {
    // Arguments are written with single quotes to keep the tables readable.
    Json data{{"action", json::toStd(action)},
              {"args", json::parse(QByteArray(argsJson).replace('\'', '"'))}};
    return block("client_action", data);
}

} // namespace

class TstClientActions : public TestCase, public StateTestBed {
    Q_OBJECT

    std::unique_ptr<FakeFilePicker> picker;

    // Sends a text whose run performs the given client actions, and waits for its end.
    ChatMessagePtr runActions(const QByteArray& blocks) {
        service->route("POST", kStream,
                       FakeReply::sse({{blocks + block("result", Json{{"status", "done"}}), 0}}));
        state->send(QStringLiteral("go"));
        // Read straight after send(), so this relies on the answer being the last message by then.
        // The pointer is copied because a navigation may take the message out of the list.
        const ChatMessagePtr answer = state->messages().last();
        // An action that leaves the conversation ("navigate" to the dashboards) lets its run go.
        if (!QTest::qWaitFor([&] { return !answer->streaming || !state->messages().contains(answer); }, 5000))
            return nullptr;
        // Null stands for a run that did not end within 5 seconds, so callers verify the pointer
        // before using it.
        return answer;
    }

protected:
    void initEach() override {
        // start() gets a bare pointer, so the picker must live until stop(). The previous test's
        // picker is replaced here, after cleanup() has stopped that test.
        picker = std::make_unique<FakeFilePicker>();
        QVERIFY(start({{PlatformNames::filePicker, picker.get()}}));
        service->setStrict(true);
        routeUnansweredLoads();
        makeState();
        // With a thread already open, the text goes to t1 and no thread has to be created first.
        StateSetup::currentThread(*state) = Thread{QStringLiteral("t1"), QStringLiteral("Chat"), QDateTime()};
    }

private Q_SLOTS:
    void cleanup() { stop(); }

    // An empty toast, nav or scroll means that no such signal may come, not that it goes
    // unchecked. The effect is a key and a value split at the first equals sign.
    void actions_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("args");
        QTest::addColumn<QString>("setup");     // "settings=<status>" or "save=cancelled|failed"
        QTest::addColumn<QStringList>("notes"); // the answer's notes once the action completed
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("nav"); // "to|id"
        QTest::addColumn<QString>("scroll");
        QTest::addColumn<QString>("effect"); // what else changed

        const QString none;
        QTest::newRow("open_url web link")
            << "open_url" << QByteArray("{'url':'https://example.com/a'}") << none << QStringList{} << none
            << none << none << "link=https://example.com/a";
        QTest::newRow("open_url mail link")
            << "open_url" << QByteArray("{'url':'mailto:a@example.com'}") << none
            << QStringList{"Couldn't open that link"} << none << none << none << none;
        // The target is matched without regard to case and signalled in lower case, while the note
        // repeats it as written: WORK gives "work|goals" but "Opened WORK".
        QTest::newRow("navigate in capitals")
            << "navigate" << QByteArray("{'to':'WORK','id':'goals'}") << none
            << QStringList{"Opened WORK \u2192 Goals"} << none << "work|goals" << none << none;
        // An empty id counts as none in the note, which has no arrow part.
        QTest::newRow("navigate with an empty id")
            << "navigate" << QByteArray("{'to':'settings','id':''}") << none << QStringList{"Opened Settings"}
            << none << "settings|" << none << none;
        QTest::newRow("navigate to dashboards")
            << "navigate" << QByteArray("{'to':'dashboards'}") << none << QStringList{"Opened Dashboards"}
            << none << "dashboards|" << none << none;
        QTest::newRow("navigate to a screen not offered")
            << "navigate" << QByteArray("{'to':'computer'}") << none << QStringList{"Couldn't do navigate"}
            << "This app can't do navigate yet" << none << none << none;
        // The value is put in lower case for the request, while the note keeps the spelling it
        // came with.
        QTest::newRow("set_appearance Dark")
            << "set_appearance" << QByteArray("{'value':'Dark'}") << "settings=200"
            << QStringList{"Switched to Dark appearance"} << none << none << none
            << "patch={'general':{'appearance':'dark'}}";
        // An unknown value is turned down before any request goes out.
        QTest::newRow("set_appearance unknown value")
            << "set_appearance" << QByteArray("{'value':'sepia'}") << none
            << QStringList{"Couldn't set that appearance"} << none << none << none << "patches=0";
        QTest::newRow("set_appearance save fails")
            << "set_appearance" << QByteArray("{'value':'light'}") << "settings=500"
            << QStringList{"Couldn't do set appearance"} << none << none << none << "patches=1";
        QTest::newRow("copy_text") << "copy_text" << QByteArray("{'text':'IBAN 123'}") << none
                                   << QStringList{"Copied to clipboard"} << "Copied" << none << none
                                   << "clipboard=IBAN 123";
        QTest::newRow("download_text defaults") << "download_text" << QByteArray("{'text':'a,b'}") << none
                                                << QStringList{"Downloaded download.txt"} << none << none
                                                << none << "saved=download.txt|text/plain|a,b";
        QTest::newRow("download_text named")
            << "download_text" << QByteArray("{'filename':'t.csv','text':'x','mime':'text/csv'}") << none
            << QStringList{"Downloaded t.csv"} << none << none << none << "saved=t.csv|text/csv|x";
        // The picker has already received the name and bytes when the user cancels, so "saved" is
        // still checked although the note reports a failure.
        QTest::newRow("download_text cancelled")
            << "download_text" << QByteArray("{'filename':'t.csv','text':'x'}") << "save=cancelled"
            << QStringList{"Couldn't do download text"} << none << none << none << "saved=t.csv|text/plain|x";
        QTest::newRow("highlight_category")
            << "highlight_category" << QByteArray("{'id':'finance'}") << none
            << QStringList{"Highlighted Finance in the panel"} << none << none << none << "category=finance";
        QTest::newRow("read_aloud") << "read_aloud" << QByteArray("{'text':'Hello'}") << none
                                    << QStringList{"Read aloud"} << none << none << none << none;
        QTest::newRow("scroll_to top") << "scroll_to" << QByteArray("{'target':'top'}") << none
                                       << QStringList{"Scrolled to the top"} << none << none << "top" << none;
        // Unlike navigate, this target is case-sensitive: "top" scrolls up, and "TOP" falls
        // through to the bottom.
        QTest::newRow("scroll_to TOP goes to the end")
            << "scroll_to" << QByteArray("{'target':'TOP'}") << none << QStringList{"Scrolled to the TOP"}
            << none << none << "bottom" << none;
        QTest::newRow("show_toast") << "show_toast" << QByteArray("{'text':'Saved 3 items'}") << none
                                    << QStringList{"Showed: Saved 3 items"} << "Saved 3 items" << none << none
                                    << none;
        // The note shows the action's name with blanks for underscores; the toast keeps the raw
        // name.
        QTest::newRow("unknown action") << "order_pizza_now" << QByteArray("{'size':'L'}") << none
                                        << QStringList{"Couldn't do order pizza now"}
                                        << "This app can't do order_pizza_now yet" << none << none << none;
    }

    void actions() {
        QFETCH(QString, action);
        QFETCH(QByteArray, args);
        QFETCH(QString, setup);
        QFETCH(QStringList, notes);
        QFETCH(QString, toast);
        QFETCH(QString, nav);
        QFETCH(QString, scroll);
        QFETCH(QString, effect);

        if (setup.startsWith(QLatin1String("settings="))) {
            // Skips the 9 characters of "settings=", so "settings=500" gives 500.
            const int status = setup.mid(9).toInt();
            service->route("PATCH", QStringLiteral("/api/settings"),
                           status == 200 ? FakeReply::json(Json{{"general", {{"appearance", "dark"}}}})
                                         : FakeReply::json(Json{{"detail", "Settings are locked"}}, status));
        }
        if (setup == QLatin1String("save=cancelled")) picker->saveAnswer = FilePicker::SaveOutcome::Cancelled;
        // The spies have to exist before the run starts, or signals sent during it would be
        // missed.
        QSignalSpy toasts(state.get(), &AppState::toasts);
        QSignalSpy navs(state.get(), &AppState::navRequests);
        QSignalSpy scrolls(state.get(), &AppState::scrollCommands);

        const ChatMessagePtr answer = runActions(actionBlock(action, args));
        QVERIFY(answer);
        QCOMPARE(answer->clientActions.size(), 1);
        // Polled, because an action that waits for a save or a request may settle its note after
        // the run has ended.
        QTRY_COMPARE(answer->actionNotes, notes);

        QStringList toastTexts;
        for (const auto& a : toasts)
            toastTexts << a.first().value<AppToast>().text;
        // Comparing whole lists also catches a second toast or one that no row expects; the
        // navigation and scroll checks below work the same way.
        QCOMPARE(toastTexts, toast.isEmpty() ? QStringList{} : QStringList{toast});
        QStringList navTexts;
        for (const auto& a : navs) {
            const auto r = a.first().value<NavRequest>();
            // A missing id and an empty one look alike here: both give "settings|".
            navTexts << r.target + u'|' + r.id.value_or(QString());
        }
        QCOMPARE(navTexts, nav.isEmpty() ? QStringList{} : QStringList{nav});
        QStringList scrollTexts;
        for (const auto& a : scrolls)
            scrollTexts << a.first().toString();
        QCOMPARE(scrollTexts, scroll.isEmpty() ? QStringList{} : QStringList{scroll});

        const QString key = effect.section(u'=', 0, 0);
        const QString value = effect.section(u'=', 1);
        if (key == QLatin1String("link")) {
            QCOMPARE(answer->links, QStringList{value});
        } else if (key == QLatin1String("patch")) {
            QTRY_COMPARE(service->count("PATCH", QStringLiteral("/api/settings")), 1);
            const auto patches = service->requestsTo("PATCH", QStringLiteral("/api/settings"));
            // The whole body is compared as text, so a patch that carried any further setting
            // would fail.
            QCOMPARE(json::dump(patches.first().json()), QString(value).replace(u'\'', u'"'));
        } else if (key == QLatin1String("patches")) {
            QTRY_COMPARE(service->count("PATCH", QStringLiteral("/api/settings")), value.toInt());
        } else if (key == QLatin1String("clipboard")) {
            QCOMPARE(QGuiApplication::clipboard()->text(), value);
        } else if (key == QLatin1String("saved")) {
            QCOMPARE(picker->saves, 1);
            QCOMPARE(picker->suggestedName + u'|' + picker->mimeType + u'|' +
                         QString::fromUtf8(picker->bytes),
                     value);
        } else if (key == QLatin1String("category")) {
            QCOMPARE(state->activeCategory(), value);
        }
        // Holds for all rows: an action other than an accepted open_url must leave no link on the
        // answer.
        QVERIFY(answer->links.isEmpty() || key == QLatin1String("link"));
    }

    void aResultReplacesTheNoteOfItsOwnAction() {
        // The save dialog answers after the next action's note has arrived.
        picker->saveAnswer = FilePicker::SaveOutcome::Failed;
        const ChatMessagePtr answer =
            runActions(actionBlock(QStringLiteral("download_text"), "{'filename':'r.txt','text':'x'}") +
                       actionBlock(QStringLiteral("show_toast"), "{'text':'hi'}"));
        QVERIFY(answer);
        QTRY_COMPARE(answer->actionNotes, (QStringList{"Couldn't do download text", "Showed: hi"}));
    }

    // Both actions are recorded on the answer, but the equal address is listed once, and neither
    // leaves a note.
    void sameWebLinkTwiceIsOfferedOnce() {
        const QByteArray open = actionBlock(QStringLiteral("open_url"), "{'url':'https://example.com'}");
        const ChatMessagePtr answer = runActions(open + open);
        QVERIFY(answer);
        QCOMPARE(answer->clientActions.size(), 2);
        QCOMPARE(answer->links, QStringList{"https://example.com"});
        QVERIFY(answer->actionNotes.isEmpty());
    }

    // Names are trimmed and matched without case, so " Goals " gives 1. Numbers are clamped to the
    // range 0 to 4: "7" gives 4 and "-2" gives 0. Unknown or empty names give no index.
    void workTabIndex_data() {
        QTest::addColumn<QVariant>("name"); // invalid: none
        QTest::addColumn<int>("index");     // -1: none
        QTest::newRow("none") << QVariant() << -1;
        QTest::newRow("padded name") << QVariant(QStringLiteral(" Goals ")) << 1;
        QTest::newRow("notifications") << QVariant(QStringLiteral("notifications")) << 4;
        QTest::newRow("number past the end") << QVariant(QStringLiteral("7")) << 4;
        QTest::newRow("negative number") << QVariant(QStringLiteral("-2")) << 0;
        QTest::newRow("unknown name") << QVariant(QStringLiteral("inbox")) << -1;
        QTest::newRow("empty") << QVariant(QString()) << -1;
    }

    void workTabIndex() {
        QFETCH(QVariant, name);
        QFETCH(int, index);
        // The leading colons reach the free function, which this slot of the same name would
        // otherwise hide. An invalid QVariant becomes an empty optional, as opposed to an empty
        // string.
        const auto result =
            ::workTabIndex(name.isValid() ? std::optional<QString>(name.toString()) : std::nullopt);
        // -1 can stand for "none" because negative numbers are clamped to 0 and so are not
        // returned as an index.
        QCOMPARE(result.value_or(-1), index);
    }
};

QTEST_MAIN(TstClientActions)
#include "tst_clientactions.moc"
