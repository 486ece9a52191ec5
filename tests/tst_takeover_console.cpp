/*
 * Drives the takeover console, which shows screenshots of a remote browser and sends clicks, keys,
 * text and addresses to it, against a scripted service. Tests put the console in a window or build
 * it bare, act on child widgets found by object name, and judge the result by the requests the
 * service received and by what the widgets show. The console fetches a screenshot at once and then
 * polls, so replies are routed before it is made. The poll interval is part of each setup: a
 * minute where polls would blur the counts, 30 or 40 ms where polling is the subject.
 */
#include "fixtures/RunFixtures.h"
#include "screens/conversation/FadingLine.h"
#include "screens/conversation/TakeoverConsole.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "support/ViewHost.h"
#include "ui/NoticeHost.h"

#include <QBuffer>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

namespace {

const QString shotRoute = QStringLiteral("/api/browser/sessions/*/screenshot");
const QString inputRoute = QStringLiteral("/api/browser/sessions/*/input");

// Builds a screenshot reply around a real PNG. A size that is not given is left out of the reply,
// and the console then assumes a page of 1280 by 900. The image's own 40 by 30 pixels play no part
// in mapping clicks.
Json shot(std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Json reply{{"png_base64", bytes.toBase64().toStdString()}, {"url", "https://shop.example/verify?step=2"}};
    if (width) reply["width"] = *width;
    if (height) reply["height"] = *height;
    return reply;
}

} // namespace

class TestTakeoverConsole : public TestCase {
    Q_OBJECT
    StateTestBed bed;
    ChatMessagePtr message;

    // Sets up the ordinary case: an assistant message with a takeover record, a screenshot without
    // a size, and inputs that are accepted. A test that needs something else routes the same path
    // again, which replaces the reply set here.
    void initEach() override {
        QVERIFY(bed.start());
        bed.makeState();
        message = ChatMessage::assistant();
        message->takeover = fixtures::takeover();
        bed.service->route("GET", shotRoute, FakeReply::json(shot()));
        bed.service->route("POST", inputRoute, FakeReply::json(Json{{"ok", true}}));
    }

    int shots() const { return bed.service->count("GET", shotRoute); }
    QList<Json> inputs() const {
        QList<Json> sent;
        for (const FakeRequest& request : bed.service->requestsTo("POST", inputRoute))
            sent << request.json();
        return sent;
    }

    // A console 800 pixels wide in a window, with its first screenshot shown.
    std::unique_ptr<ViewHost> host;
    // Set by openConsole(), so only tests that go through it can read notices here.
    NoticeHost* notices = nullptr;
    // Gives null when the window or the first picture does not appear, and callers check for that,
    // since QVERIFY cannot be used in a function that returns a value. The default interval of a
    // minute leaves only the opening fetch within a test's time, so further screenshots can be put
    // down to inputs.
    TakeoverConsole* openConsole(int interval = 60000) {
        host = std::make_unique<ViewHost>(QSize(800, 1400));
        notices = new NoticeHost(host.get());
        auto* console = new TakeoverConsole(*bed.state, message, nullptr, interval);
        if (!host->hold(console, QSize(800, 900))) return nullptr;
        auto* picture = console->findChild<QWidget*>(QStringLiteral("takeoverPicture"));
        if (!QTest::qWaitFor([picture] { return picture->isVisible(); })) return nullptr;
        // Done after the picture is shown, because the height needed for 800 pixels depends on the
        // picture's shape.
        console->resize(800, console->heightForWidth(800));
        return console;
    }

private Q_SLOTS:
    // Qt Test runs this after each test and each data row. The window goes before the bed stops,
    // because the console in it was given the bed's state.
    void cleanup() {
        host.reset();
        message.reset();
        bed.stop();
    }

    void pollsEveryPeriod() {
        QList<qint64> at;
        QElapsedTimer clock;
        clock.start();
        // Connected before the console exists, so that the time of its very first request is
        // recorded too.
        connect(bed.service.get(), &FakeService::requestReceived, this, [&] { at << clock.elapsed(); });
        TakeoverConsole console(*bed.state, message);
        // Built without an interval, so this is the console's default. With the 5% allowance the
        // second fetch may come no earlier than 1710 ms and the third no earlier than 3420 ms
        // after the clock started.
        QCOMPARE(console.pollInterval(), 1800);
        QTRY_VERIFY_WITH_TIMEOUT(at.size() >= 3, 8000);
        // At once, not a period after opening: a busy machine may delay it, but not by a period.
        QVERIFY2(at[0] < qint64(1800 * 0.95), "the first screenshot is fetched at once");
        // The next ones come a period apart. A timer fires at most 5% early and a busy machine only
        // delays it, so each fetch is measured against its place in the schedule, not against the
        // fetch before it (a late one followed by one on time would look like a short period).
        for (int i = 1; i < 3; ++i)
            QVERIFY2(at[i] >= qint64(i * 1800 * 0.95), qPrintable(QString::number(at[i])));
        QVERIFY(console.polling());
    }

    void skipsTicksWhileAFetchIsPending() {
        // The reply is held back at the service, so the first fetch stays pending until release().
        bed.service->route("GET", shotRoute, FakeReply::json(shot()).held());
        TakeoverConsole console(*bed.state, message, nullptr, 30);
        QVERIFY(bed.service->waitForRequest(1));
        // Several ticks pass while the picture is on its way; none of them asks again.
        auto* poller = console.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(poller);
        // A tick that asks for nothing leaves no trace at the service, so the timer itself is
        // watched to know that ticks did pass.
        QSignalSpy ticks(poller, &QTimer::timeout);
        QTRY_VERIFY(ticks.count() >= 3);
        QVERIFY(bed.settled());
        QCOMPARE(shots(), 1);
        // Routed before the release, so that the fetches after the held one are answered at once
        // and the count can climb without further help.
        bed.service->route("GET", shotRoute, FakeReply::json(shot()));
        bed.service->release();
        QTRY_VERIFY(shots() >= 3);
    }

    void clickMapsToPagePixels_data() {
        QTest::addColumn<int>("pageWidth"); // 0: the reply has no size
        QTest::addColumn<int>("pageHeight");
        QTest::addColumn<QPoint>("tap");
        QTest::addColumn<int>("drawnHeight");
        QTest::addColumn<QPoint>("click");
        // The picture is drawn 800 pixels wide, so a tap is scaled by page width / 800. Here the
        // factor is 2, which takes (400, 250) to (800, 500), and the drawn height is 800 * 1000 /
        // 1600 = 500.
        QTest::newRow("scaled down") << 1600 << 1000 << QPoint(400, 250) << 500 << QPoint(800, 500);
        // Without a size the page counts as 1280 by 900. The height 562.5 is drawn as 563, and the
        // factor 1.6 takes (400, 300) to (640, 480).
        QTest::newRow("default page") << 0 << 0 << QPoint(400, 300) << 563 << QPoint(640, 480);
        // The factor 1.25 gives 2.5 and 7.5. Cutting off the fraction would give (2, 7) and
        // rounding halves to even (2, 8), so the expected (3, 8) tells all three apart.
        QTest::newRow("halves round up") << 1000 << 500 << QPoint(2, 6) << 400 << QPoint(3, 8);
        // Only the zero width is replaced: a page of 1280 by 700 is drawn 437.5 high, rounded to
        // 438.
        QTest::newRow("zero width as default") << 0 << 700 << QPoint(100, 100) << 438 << QPoint(160, 160);
        QTest::newRow("scaled up") << 400 << 300 << QPoint(799, 599) << 600 << QPoint(400, 300);
    }
    void clickMapsToPagePixels() {
        QFETCH(int, pageWidth);
        QFETCH(int, pageHeight);
        QFETCH(QPoint, tap);
        QFETCH(int, drawnHeight);
        QFETCH(QPoint, click);
        Json reply = shot();
        // Two zeros leave both keys out of the reply, while a single zero is sent as it stands.
        // That separates a missing size from a useless one.
        if (pageWidth || pageHeight) {
            reply["width"] = pageWidth;
            reply["height"] = pageHeight;
        }
        bed.service->route("GET", shotRoute, FakeReply::json(reply));
        auto console = openConsole();
        QVERIFY(console);
        auto* picture = console->findChild<QWidget*>(QStringLiteral("takeoverPicture"));
        // The expected clicks are worked out for this width, so a different one would make the
        // rest meaningless.
        QCOMPARE(picture->width(), 800);
        QTRY_COMPARE(picture->height(), drawnHeight);
        QTest::mouseClick(picture, Qt::LeftButton, {}, tap);
        QTRY_COMPARE(inputs().size(), 1);
        QCOMPARE(inputs()[0], (Json{{"kind", "click"}, {"x", click.x()}, {"y", click.y()}}));
        QCOMPARE(console->findChild<FadingLine*>(QStringLiteral("takeoverAddress"))->text(),
                 QStringLiteral("https://shop.example/verify?step=2"));
    }

    // In the control column, type-enter and type-button are two ways to send the text field and
    // url stands for the address field. Other values are the object names of the buttons to press.
    void controlsSendTheirInputs_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // compact JSON, or empty for nothing
        QTest::addColumn<QString>("left"); // the field's text afterwards
        // The blanks around the text must reach the page untrimmed, and the field is emptied once
        // the text was taken.
        QTest::newRow("submit keeps blanks") << "type-enter"
                                             << " hello world "
                                             << R"({"kind":"text","text":" hello world "})"
                                             << "";
        QTest::newRow("type button") << "type-button"
                                     << "1234"
                                     << R"({"kind":"text","text":"1234"})"
                                     << "";
        QTest::newRow("type nothing") << "type-button"
                                      << ""
                                      << ""
                                      << "";
        QTest::newRow("enter") << "takeoverEnter"
                               << ""
                               << R"({"kind":"keys","keys":"Enter"})"
                               << "";
        QTest::newRow("tab") << "takeoverTab"
                             << ""
                             << R"({"kind":"keys","keys":"Tab"})"
                             << "";
        QTest::newRow("scroll") << "takeoverScroll"
                                << ""
                                << R"({"kind":"scroll","dy":600})"
                                << "";
        // Unlike typed text, the address stays in its field after it was sent.
        QTest::newRow("navigate") << "url"
                                  << "https://shop.example/cart"
                                  << R"({"kind":"navigate","url":"https://shop.example/cart"})"
                                  << "https://shop.example/cart";
        QTest::newRow("no scheme") << "url"
                                   << "shop.example/cart"
                                   << ""
                                   << "shop.example/cart";
        // Starts with the letters http, but its scheme is httpfile, so comparing only the
        // beginning of the text would let it through.
        QTest::newRow("not web") << "url"
                                 << "httpfile:///etc/passwd"
                                 << ""
                                 << "httpfile:///etc/passwd";
        // The scheme is a web one, but there is no host to go to.
        QTest::newRow("no host") << "url"
                                 << "http:"
                                 << ""
                                 << "http:";
    }
    void controlsSendTheirInputs() {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, left);
        auto console = openConsole();
        QVERIFY(console);
        const bool url = control == QLatin1String("url");
        auto* field = console->findChild<QLineEdit*>(url ? QStringLiteral("takeoverUrl")
                                                         : QStringLiteral("takeoverType"));
        field->setText(typed);
        const int before = shots();
        if (url || control == QLatin1String("type-enter"))
            QTest::keyClick(field, Qt::Key_Return);
        else if (control == QLatin1String("type-button"))
            console->findChild<QPushButton*>(QStringLiteral("takeoverTypeButton"))->click();
        else
            console->findChild<QPushButton*>(control)->click();
        if (sent.isEmpty()) {
            // Nothing is expected here, so whatever might be on its way has to arrive before an
            // empty list counts as proof.
            QVERIFY(bed.settled());
            QVERIFY(inputs().isEmpty());
        } else {
            QTRY_COMPARE(inputs().size(), 1);
            QCOMPARE(json::dump(inputs()[0]), sent);
            // A screenshot follows every input that was taken.
            QTRY_VERIFY(shots() > before);
        }
        QCOMPARE(field->text(), left);
    }

    void secondInputWhileOneTravelsIsDropped() {
        // The held reply keeps the first input travelling for as long as the test needs.
        bed.service->route("POST", inputRoute, FakeReply::json(Json{{"ok", true}}).held());
        auto console = openConsole();
        QVERIFY(console);
        auto* done = console->findChild<QPushButton*>(QStringLiteral("takeoverDone"));
        QVERIFY(done->isEnabled());
        console->findChild<QPushButton*>(QStringLiteral("takeoverEnter"))->click();
        QTRY_COMPARE(bed.service->heldCount(), 1);
        QVERIFY(console->busy());
        // Handing back is blocked while an input is on its way and possible again once it is
        // answered.
        QVERIFY(!done->isEnabled());
        // Tries a key button, typed text and a click on the picture in turn. Each is dropped, not
        // queued, so the count stays at the one Enter that was already travelling.
        console->findChild<QPushButton*>(QStringLiteral("takeoverTab"))->click();
        auto* field = console->findChild<QLineEdit*>(QStringLiteral("takeoverType"));
        field->setText(QStringLiteral("secret code"));
        QTest::keyClick(field, Qt::Key_Return);
        QTest::mouseClick(console->findChild<QWidget*>(QStringLiteral("takeoverPicture")), Qt::LeftButton);
        QVERIFY(bed.settled());
        QCOMPARE(inputs().size(), 1);
        // The text that could not go stays for another try.
        QCOMPARE(field->text(), QStringLiteral("secret code"));
        bed.service->release();
        QTRY_VERIFY(!console->busy());
        QVERIFY(done->isEnabled());
    }

    void refusedInputShowsNoticeAndRefreshes() {
        // The refusal comes in an ordinary successful reply with ok set to false, not as an HTTP
        // error.
        bed.service->route("POST", inputRoute, FakeReply::json(Json{{"ok", false}}));
        auto console = openConsole();
        QVERIFY(console);
        // The next poll is a minute away, so a higher count afterwards is due to the refused
        // input.
        const int before = shots();
        console->findChild<QPushButton*>(QStringLiteral("takeoverEnter"))->click();
        QTRY_COMPARE(notices->shownText(), QStringLiteral("The browser did not take that action"));
        QTRY_VERIFY(shots() > before);
        QVERIFY(!console->busy());
    }

    void unreachableUntilAPollSucceeds() {
        bed.service->route("GET", shotRoute, FakeReply::json(Json{{"detail", "gone"}}, 404));
        ViewHost view;
        auto& console = *new TakeoverConsole(*bed.state, message, nullptr, 40);
        QVERIFY(view.hold(&console, QSize(800, 1200)));
        auto* error = console.findChild<QLabel*>(QStringLiteral("takeoverError"));
        QTRY_VERIFY(error->isVisible());
        QVERIFY(error->text().startsWith(QStringLiteral("The browser session is not reachable any more")));
        QVERIFY(!console.findChild<QWidget*>(QStringLiteral("takeoverPicture"))->isVisible());
        // A failed fetch must not stop the timer: the recovery below comes from a later poll, with
        // nobody pressing anything.
        QVERIFY(console.polling());
        // The console is already open when the service recovers. The next good reply hides the
        // error, brings the picture back and sets the page size.
        bed.service->route("GET", shotRoute, FakeReply::json(shot(1600, 1000)));
        QTRY_VERIFY(console.findChild<QWidget*>(QStringLiteral("takeoverPicture"))->isVisible());
        QVERIFY(!error->isVisible());
        QCOMPARE(console.pageSize(), QSize(1600, 1000));
    }

    void readsScreenshotReplies_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("png");
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QString>("url");
        QTest::newRow("full")
            << R"({"png_base64":"aGk=","url":"https://a.example/","width":1600,"height":1000})" << true
            << QSize(1600, 1000) << "https://a.example/";
        // Fractions are cut off, not rounded: 1599.9 becomes 1599.
        QTest::newRow("fractional sizes")
            << R"({"png_base64":"aGk=","width":1599.9,"height":1000.2})" << true << QSize(1599, 1000) << "";
        // A number inside a string is not converted, and null counts as missing, so both sides
        // fall back to the default page.
        QTest::newRow("sizes of the wrong kind")
            << R"({"width":"1600","height":null})" << false << QSize(1280, 900) << "";
        QTest::newRow("zero and negative") << R"({"width":0,"height":-5})" << false << QSize(1280, 900) << "";
        QTest::newRow("bad base64") << R"({"png_base64":"***"})" << false << QSize(1280, 900) << "";
        // An address that is not a string is taken over as its text.
        QTest::newRow("url of another kind") << R"({"url":42})" << false << QSize(1280, 900) << "42";
        // A claimed shape is held to a sane size and aspect.
        QTest::newRow("far too tall") << R"({"width":1,"height":1000000})" << false << QSize(240, 960) << "";
        // The width is limited first, and the height is then held between a quarter of that width
        // and four times it. So 1 by 1000000 becomes 240 by 960, and 1000000 by 1 becomes 8192 by
        // 2048.
        QTest::newRow("far too wide")
            << R"({"width":1000000,"height":1})" << false << QSize(8192, 2048) << "";
        QTest::newRow("too tall for its width")
            << R"({"width":1000,"height":9000})" << false << QSize(1000, 4000) << "";
        // The lowest height comes from the width after it was capped: 2000 rises to 8192 / 4 =
        // 2048, not to 20000 / 4 = 5000.
        QTest::newRow("wide beyond the limit")
            << R"({"width":20000,"height":2000})" << false << QSize(8192, 2048) << "";
    }
    void readsScreenshotReplies() {
        QFETCH(QString, reply);
        QFETCH(bool, png);
        QFETCH(QSize, page);
        QFETCH(QString, url);
        const auto read = TakeoverConsole::readScreenshot(json::parse(reply.toUtf8()));
        // Only the presence of image bytes is compared. Base64 that cannot be read has to leave
        // them empty, the same as a reply without an image.
        QCOMPARE(!read.png.isEmpty(), png);
        QCOMPARE(read.page, page);
        QCOMPARE(read.url.value_or(QString()), url);
    }

    void headerAndDoneFollowTheRecord_data() {
        QTest::addColumn<QString>("change"); // what is done to the fixture record
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("done");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("open") << ""
                              << "Your turn in the browser · a captcha on the checkout page"
                              << "I'm done — continue" << true;
        QTest::newRow("no reason") << "no-reason"
                                   << "Your turn in the browser · a human check"
                                   << "I'm done — continue" << true;
        QTest::newRow("cleared") << "cleared"
                                 << "Your turn in the browser · a captcha on the checkout page"
                                 << "Continued" << false;
    }
    void headerAndDoneFollowTheRecord() {
        QFETCH(QString, change);
        QFETCH(QString, title);
        QFETCH(QString, done);
        QFETCH(bool, enabled);
        if (change == QLatin1String("no-reason")) message->takeover->reason.reset();
        if (change == QLatin1String("cleared")) message->takeover->cleared = true;
        // The record is changed before the console is built, so this covers what a new console
        // reads from it, not how an open one reacts to a change.
        TakeoverConsole console(*bed.state, message);
        QCOMPARE(console.findChild<QLabel*>(QStringLiteral("takeoverTitle"))->text(), title);
        auto* button = console.findChild<QPushButton*>(QStringLiteral("takeoverDone"));
        QCOMPARE(button->text(), done);
        QCOMPARE(button->isEnabled(), enabled);
    }

    void handingBackClearsAndCloses() {
        bed.service->route("POST", QStringLiteral("/api/tasks/*/answer"),
                           FakeReply::json(Json{{"ok", true}}));
        ViewHost window(QSize(1000, 800));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool closed = false;
        // Held in a QPointer because the dialog deletes itself after closing, which the last check
        // waits for.
        QPointer<QDialog> dialog = showTakeoverConsole(
            *bed.state, message, &window, [&closed] { closed = true; }, 40);
        auto* console = dialog->findChild<TakeoverConsole*>();
        QTRY_VERIFY(console->findChild<QWidget*>(QStringLiteral("takeoverPicture"))->isVisible());
        console->findChild<QPushButton*>(QStringLiteral("takeoverDone"))->click();
        // Checked right after the click, with no event loop in between, so the record is marked as
        // cleared without waiting for the service's answer.
        QVERIFY(message->takeover->cleared);
        QTRY_VERIFY(closed);
        const auto answers = bed.service->requestsTo("POST", QStringLiteral("/api/tasks/*/answer"));
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers[0].path, QStringLiteral("/api/tasks/task_42/answer"));
        QTRY_VERIFY(!dialog);
    }

    void closingStopsThePoll_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << "button";
        QTest::newRow("click beside") << "outside";
        QTest::newRow("escape") << "escape";
        QTest::newRow("input on its way") << "in-flight";
    }
    void closingStopsThePoll() {
        QFETCH(QString, how);
        // The held input would be refused once it is released. A console that still handled the
        // answer after closing would show a notice, and the check near the end would find it.
        if (how == QLatin1String("in-flight"))
            bed.service->route("POST", inputRoute, FakeReply::json(Json{{"ok", false}}).held());
        ViewHost window(QSize(1200, 900));
        auto* windowNotices = new NoticeHost(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool closed = false;
        QPointer<QDialog> dialog = showTakeoverConsole(
            *bed.state, message, &window, [&closed] { closed = true; }, 30);
        QCOMPARE(dialog->geometry().top(), 16);
        QVERIFY(dialog->width() <= TakeoverConsole::maxWidth + 32);
        // Several fetches have to be seen first, so that polling is known to run before the close
        // is supposed to stop it.
        QTRY_VERIFY(shots() >= 3);
        auto* console = dialog->findChild<TakeoverConsole*>();
        // A fetch the console sent before the close may reach the service only after it: hold the
        // next one at the service, so that it is counted before the close, and nothing else can
        // be on its way (fetches go one at a time). What is counted after the close was sent
        // after it.
        bed.service->route("GET", shotRoute, FakeReply::json(shot()).held());
        // The one held request is the screenshot fetch. In the row with an input on its way the
        // count rises to 2 before the console is closed.
        QTRY_COMPARE(bed.service->heldCount(), 1);
        if (how == QLatin1String("button")) {
            console->findChild<QToolButton*>(QStringLiteral("takeoverClose"))->click();
        } else if (how == QLatin1String("outside")) {
            // The dialog begins 16 pixels down, so a click at (5, 5) lands on the veil and not on
            // the dialog.
            QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("takeoverVeil")), Qt::LeftButton, {},
                              QPoint(5, 5));
        } else if (how == QLatin1String("escape")) {
            // Sent to the text field, not to the dialog, so the field must not swallow Escape.
            QTest::keyClick(console->findChild<QLineEdit*>(QStringLiteral("takeoverType")), Qt::Key_Escape);
        } else {
            console->findChild<QPushButton*>(QStringLiteral("takeoverEnter"))->click();
            QTRY_COMPARE(bed.service->heldCount(), 2);
            console->findChild<QToolButton*>(QStringLiteral("takeoverClose"))->click();
        }
        QTRY_VERIFY(closed);
        QTRY_VERIFY(!dialog);
        // Counted once the dialog is gone and before the held replies are let go. Their arrival
        // must not start another fetch.
        const int after = shots();
        bed.service->release();
        QVERIFY(bed.settled());
        QCOMPARE(shots(), after);
        QCOMPARE(windowNotices->shownText(), QString());
        QVERIFY(!window.findChild<QWidget*>(QStringLiteral("takeoverVeil")));
    }
};

// Widgets need a full QApplication, so the guiless main that serves for tests without windows
// would not do here.
QTEST_MAIN(TestTakeoverConsole)
#include "tst_takeover_console.moc"
