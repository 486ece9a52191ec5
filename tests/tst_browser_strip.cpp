/*
 * Checks how the strip for a run's browser steps turns its inputs into a badge, a take-over
 * button, a list of earlier steps, a screenshot and a link button. The fixture starts a test bed
 * with a fake service and a state; a test builds the strip on that state, feeds it through
 * setInputs and reads the result back from child widgets found by object name. Screenshots travel
 * over HTTP from the fake service, so those tests set their route first and then let the event
 * loop run until the picture settles. Clicked links end in a fake opener that only records them.
 */
#include "fixtures/RunFixtures.h"
#include "screens/conversation/BrowserStrip.h"
#include "screens/conversation/FadingLine.h"
#include "support/FakeLinkOpener.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "support/ViewHost.h"

#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QToolButton>

namespace {

// A valid PNG of noise just past the pictures' cap (noise does not compress).
QByteArray noisePng() {
    // 2700 x 2700 pixels of 4 bytes make 29,160,000 bytes, and the PNG stays about that large. The
    // fixed seed of the generator gives the same image on each run.
    QImage image(2700, 2700, QImage::Format_ARGB32);
    quint32 x = 2463534242u;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int i = 0; i < image.width(); ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            line[i] = x;
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 0 asks Qt for its strongest PNG compression, so the size comes from the noise and
    // not from a loose setting.
    image.save(&buffer, "PNG", 0);
    return bytes;
}

// A single flat colour keeps the file tiny, for the cases where the picture has to load.
QByteArray png(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Parts left out stay nullopt instead of becoming empty strings, so a test can feed a step that
// has no address or no picture at all.
BrowserStep step(qint64 number, const QString& summary, std::optional<QString> url = std::nullopt,
                 std::optional<QString> screenshot = std::nullopt) {
    BrowserStep s;
    s.step = number;
    s.summary = summary;
    s.url = std::move(url);
    s.screenshotUrl = std::move(screenshot);
    return s;
}

// isVisibleTo asks whether the child would be visible once the strip is, so it also works for
// strips that are never put on screen. A name with no widget behind it counts as not shown: the
// strip may hide a part or not create it.
bool shown(QWidget* strip, const QString& name) {
    QWidget* child = strip->findChild<QWidget*>(name);
    return child && child->isVisibleTo(strip);
}

} // namespace

class TestBrowserStrip : public TestCase {
    Q_OBJECT
    StateTestBed bed;
    // The bed gets only a pointer to this opener, so it has to live as long as the bed uses it.
    // Being a member, it is the same object for all tests and data rows.
    FakeLinkOpener opener;

    void initEach() override {
        QVERIFY(bed.start({{PlatformNames::linkOpener, &opener}}));
        bed.service->setStrict(true);
        bed.makeState();
        // Links recorded by an earlier row would otherwise add to the count that
        // opensOnlyWebAddresses compares with 0 or 1.
        opener.opened.clear();
    }
private Q_SLOTS:
    void cleanup() { bed.stop(); }

    void badgeFollowsTheRun_data() {
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("takeover"); // "", "open", "cleared", "text-true"
        QTest::addColumn<QString>("badge");    // the badge text, or the take-over button's
        QTest::newRow("live") << false << false << ""
                              << "LIVE";
        QTest::newRow("finished") << true << false << ""
                                  << "Finished";
        QTest::newRow("failed") << true << true << ""
                                << "Failed";
        // A failure shows only once the run has finished; until then the badge stays with the live
        // state.
        QTest::newRow("failed while still live") << false << true << ""
                                                 << "LIVE";
        QTest::newRow("takeover over live") << false << false << "open"
                                            << "Needs you · Take over";
        QTest::newRow("takeover over failed") << true << true << "open"
                                              << "Needs you · Take over";
        QTest::newRow("cleared falls back") << true << false << "cleared"
                                            << "Finished";
        // Only the boolean true clears; a text "true" still needs the person.
        QTest::newRow("cleared as text") << true << false << "text-true"
                                         << "Needs you · Take over";
    }
    void badgeFollowsTheRun() {
        QFETCH(bool, finished);
        QFETCH(bool, failed);
        QFETCH(QString, takeover);
        QFETCH(QString, badge);
        std::optional<TakeoverRequest> record;
        // "open" gives takeover(false) and "cleared" gives takeover(true). "text-true" first gets
        // the open record as well, which the parsed one below then replaces. An empty text leaves
        // the optional empty, so nobody is asked for.
        if (!takeover.isEmpty()) record = fixtures::takeover(takeover == QLatin1String("cleared"));
        // Only the user's hand-back clears a record: a "cleared" key sent with the event does not.
        if (takeover == QLatin1String("text-true"))
            record = TakeoverRequest::fromJson(Json{{"session_id", "s"}, {"cleared", "true"}});
        BrowserStrip strip(*bed.state);
        // The flags are live, finished and failed, in that order. Live is derived as the opposite
        // of finished, so the row "failed while still live" passes true, false, true.
        strip.setInputs(fixtures::browserSteps(2), !finished, finished, failed, record);
        auto* button = strip.findChild<QToolButton*>(QStringLiteral("browserTakeover"));
        auto* text = strip.findChild<QLabel*>(QStringLiteral("browserBadge"));
        const bool takeoverShown = button->isVisibleTo(&strip);
        // The wording sits in one of two widgets: the button when a person is needed, the plain
        // label otherwise. The next check makes sure that they never appear together.
        QCOMPARE(takeoverShown ? button->text() : text->text(), badge);
        QCOMPARE(text->isVisibleTo(&strip), !takeoverShown);
        // The summary row's mark says whether the browser still works, whatever the badge.
        QCOMPARE(shown(&strip, QStringLiteral("browserMark_spinner")), !finished);
        QCOMPARE(shown(&strip, QStringLiteral("browserMark_check")), finished);
    }

    void takeOverButtonRunsItsAction() {
        BrowserStrip strip(*bed.state);
        int runs = 0;
        strip.setOnTakeover([&runs] { ++runs; });
        strip.setInputs(fixtures::browserSteps(1), true, false, false, fixtures::takeover());
        // click() runs the connected action before it returns, so the count can be read without
        // waiting, even though the strip is not on screen.
        strip.findChild<QToolButton*>(QStringLiteral("browserTakeover"))->click();
        QCOMPARE(runs, 1);
    }

    void lonelyLiveStep() {
        auto& strip = *new BrowserStrip(*bed.state);
        // One step with neither address nor picture: the address line is empty, and the open
        // button and the screenshot area are hidden. There is no earlier step either, so there is
        // no chevron and a click on the row must not unfold anything.
        strip.setInputs({step(1, QStringLiteral("Opened a new tab"))}, true, false, false, std::nullopt);
        ViewHost host;
        QVERIFY(host.hold(&strip, QSize(480, 300)));
        QCOMPARE(strip.findChild<FadingLine*>(QStringLiteral("browserAddress"))->text(), QString());
        QVERIFY(!shown(&strip, QStringLiteral("browserOpen")));
        QVERIFY(!shown(&strip, QStringLiteral("browserScreenshot")));
        QVERIFY(!shown(&strip, QStringLiteral("browserChevron")));
        QCOMPARE(strip.picture(), BrowserStrip::Picture::none);
        QTest::mouseClick(strip.findChild<QWidget*>(QStringLiteral("browserSummaryRow")), Qt::LeftButton);
        QVERIFY(!strip.expanded());
        QVERIFY(!shown(&strip, QStringLiteral("browserEarlier")));
    }

    void unfoldsEarlierStepsNewestFirst() {
        auto& strip = *new BrowserStrip(*bed.state);
        // The newest of the 15 steps stands in the summary row, which leaves 14 earlier ones for
        // the list.
        strip.setInputs(fixtures::browserSteps(15), false, true, false, std::nullopt);
        ViewHost host;
        QVERIFY(host.hold(&strip, QSize(480, 600)));
        QCOMPARE(strip.findChild<QWidget*>(QStringLiteral("browserSummary"))->accessibleName(),
                 fixtures::browserSteps(15).last().summary);
        QTest::mouseClick(strip.findChild<QWidget*>(QStringLiteral("browserSummaryRow")), Qt::LeftButton);
        QVERIFY(strip.expanded());
        QStringList numbers;
        for (auto* label : strip.findChildren<QLabel*>(QStringLiteral("browserEarlierNumber")))
            numbers << label->text();
        QStringList expected;
        // Rows run from 14 down to 3, which is 12 of them, so the two oldest steps get no row.
        // findChildren follows the order of the child tree, so the comparison covers the order of
        // the rows as well as their number.
        for (int n = 14; n >= 3; --n)
            expected << QString::number(n) + QLatin1Char('.');
        QCOMPARE(numbers, expected);

        // A shorter list after a redraw drops the rows it no longer needs.
        strip.setInputs(fixtures::browserSteps(3), false, true, false, std::nullopt);
        QVERIFY(strip.expanded());
        // Three steps leave two earlier ones, and the list stays unfolded across setInputs. The
        // count is read at once, so the surplus rows must have left the child tree by the time
        // setInputs returns; rows merely marked with deleteLater would still be found.
        QCOMPARE(strip.findChildren<QLabel*>(QStringLiteral("browserEarlierNumber")).size(), 2);
        QTest::mouseClick(strip.findChild<QWidget*>(QStringLiteral("browserSummaryRow")), Qt::LeftButton);
        QVERIFY(!shown(&strip, QStringLiteral("browserEarlier")));
    }

    // The area of 320 x 200 has a ratio of 1.6. An image 2000 wide and 1000 high keeps 1000 x 1.6
    // = 1600 of its width and loses 200 on either side. One of 1280 x 4000 keeps 1280 / 1.6 = 800
    // of its height, counted from the top and not from the middle.
    void coverKeepsTheTopCentre_data() {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QRectF>("source");
        QTest::newRow("same shape") << QSize(1600, 1000) << QSize(320, 200) << QRectF(0, 0, 1600, 1000);
        QTest::newRow("wide image loses its sides")
            << QSize(2000, 1000) << QSize(320, 200) << QRectF(200, 0, 1600, 1000);
        QTest::newRow("tall page keeps its top")
            << QSize(1280, 4000) << QSize(320, 200) << QRectF(0, 0, 1280, 800);
        // An image without a size has no ratio to work with, so the answer is an empty rectangle.
        QTest::newRow("empty image") << QSize(0, 0) << QSize(320, 200) << QRectF();
    }
    void coverKeepsTheTopCentre() {
        QFETCH(QSize, image);
        QFETCH(QSize, area);
        QFETCH(QRectF, source);
        QCOMPARE(BrowserStrip::coverSource(image, area), source);
    }

    void screenshotLoadsOrFallsBack_data() {
        QTest::addColumn<QString>("address"); // "{base}" is the fake service
        QTest::addColumn<QString>("reply");   // "png", "missing" or "html"
        QTest::addColumn<int>("picture");
        QTest::newRow("absolute") << "{base}/shots/1.png"
                                  << "png" << int(BrowserStrip::Picture::shown);
        QTest::newRow("relative to the service") << "/shots/1.png"
                                                 << "png" << int(BrowserStrip::Picture::shown);
        QTest::newRow("missing") << "{base}/shots/1.png"
                                 << "missing" << int(BrowserStrip::Picture::failed);
        // This reply has status 200, so only the attempt to read its body as an image can tell
        // that it is no picture.
        QTest::newRow("not a picture") << "{base}/shots/1.png"
                                       << "html" << int(BrowserStrip::Picture::failed);
        QTest::newRow("not a web address") << "file:///etc/hostname"
                                           << "png" << int(BrowserStrip::Picture::failed);
        // A real picture, but past the pictures' cap: it is refused while it arrives.
        QTest::newRow("past the cap") << "{base}/shots/1.png"
                                      << "huge png" << int(BrowserStrip::Picture::failed);
    }
    void screenshotLoadsOrFallsBack() {
        QFETCH(QString, address);
        QFETCH(QString, reply);
        QFETCH(int, picture);
        bed.service->route(
            "GET", QStringLiteral("/shots/1.png"),
            reply == QLatin1String("html")       ? FakeReply::text("<html>login</html>", 200, "text/html")
            : reply == QLatin1String("missing")  ? FakeReply::text("gone", 404)
            : reply == QLatin1String("huge png") ? FakeReply::text(noisePng(), 200, "image/png")
                                                 : FakeReply::text(png(QSize(32, 20)), 200, "image/png"));
        // An address that is no web address becomes a path under the service, which has nothing there.
        bed.service->route("GET", QStringLiteral("/file:///etc/hostname"), FakeReply::text("gone", 404));
        // The data rows hold only a placeholder, because the address of the service is taken from
        // the bed that is running now.
        address.replace(QStringLiteral("{base}"), bed.service->baseUrl());
        auto& strip = *new BrowserStrip(*bed.state);
        strip.setInputs({step(1, QStringLiteral("Looked at the page"), std::nullopt, address)}, true, false,
                        false, std::nullopt);
        ViewHost host;
        QVERIFY(host.hold(&strip, QSize(480, 400)));
        QVERIFY(shown(&strip, QStringLiteral("browserScreenshot")));
        // Loading is asynchronous; the macro keeps the event loop turning until the expected state
        // is reached or the time runs out.
        QTRY_COMPARE(int(strip.picture()), picture);
        auto* area = strip.findChild<QWidget*>(QStringLiteral("browserScreenshot"));
        // Checked for failed pictures too: the area keeps its shape whatever became of the
        // download.
        QCOMPARE(area->height(), qRound(area->width() / BrowserStrip::aspect));
        if (strip.picture() == BrowserStrip::Picture::shown)
            QCOMPARE(strip.pictureUrl()->host(), QStringLiteral("127.0.0.1"));
        // The same address on the next redraw is not fetched again.
        const int fetched = bed.service->count("GET", QStringLiteral("/shots/1.png"));
        // Only the summary differs from the first call. In the rows that failed, an unchanged
        // count also means that a redraw does not try the address again.
        strip.setInputs({step(1, QStringLiteral("Looked again"), std::nullopt, address)}, true, false, false,
                        std::nullopt);
        // Gives a wrongly repeated request the time to reach the service before the count is
        // compared.
        QTest::qWait(50);
        QCOMPARE(bed.service->count("GET", QStringLiteral("/shots/1.png")), fetched);
    }

    void tapOnScreenshotOpensZoom() {
        bed.service->route("GET", QStringLiteral("/shots/1.png"),
                           FakeReply::text(png(QSize(64, 40)), 200, "image/png"));
        QWidget window;
        window.resize(800, 600);
        // The strip is a child of the window, which deletes it and is also where the dialog is
        // looked up further down.
        auto* strip = new BrowserStrip(*bed.state, &window);
        strip->setInputs({step(1, QStringLiteral("Page"), std::nullopt, QStringLiteral("/shots/1.png"))},
                         true, false, false, std::nullopt);
        strip->resize(480, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(strip->picture(), BrowserStrip::Picture::shown);
        // The tap waits until the picture has loaded. The dialog must open without blocking, or
        // this call would not return while it is up.
        QTest::mouseClick(strip->findChild<QWidget*>(QStringLiteral("browserScreenshot")), Qt::LeftButton);
        auto* dialog = window.findChild<QDialog*>(QStringLiteral("pictureDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        dialog->close();
    }

    void opensOnlyWebAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://shop.example/cart" << true;
        QTest::newRow("http") << "http://shop.example/cart" << true;
        // Mail links are refused here, although BrowserServices::openUrl accepts them: a step's
        // address is meant for the browser.
        QTest::newRow("mail") << "mailto:someone@example.com" << false;
        QTest::newRow("file") << "file:///home/user/.ssh/id_rsa" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
    }
    void opensOnlyWebAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        BrowserStrip strip(*bed.state);
        strip.setInputs({step(1, QStringLiteral("Page"), address)}, true, false, false, std::nullopt);
        // The button is there even for an address that will be refused; the scheme decides only
        // what the click does.
        QVERIFY(shown(&strip, QStringLiteral("browserOpen")));
        QCOMPARE(strip.findChild<QToolButton*>(QStringLiteral("browserOpen"))->toolTip(),
                 QStringLiteral("Open in your browser"));
        strip.findChild<QToolButton*>(QStringLiteral("browserOpen"))->click();
        QCOMPARE(opener.opened.size(), opened ? 1 : 0);
    }
};

// Widgets need a full application object, which this macro creates. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestBrowserStrip)
#include "tst_browser_strip.moc"
