/*
 * Drives the account sections of the settings against a fake HTTP service: a test routes or queues
 * answers, builds a section from the AppState, finds shown widgets by object name, and then
 * compares texts, requests and state. A few plain calculations, such as bar heights and the export
 * text, are checked directly with no window. Answers come in through the event loop, so checks
 * that wait for one poll with QTRY macros, and an answer can be held to look at the time before
 * it. State set by hand must be in place before the section is built, or be followed by a
 * notification as in locationRow(). The platform fakes and the clock source outlive a single test,
 * so initEach() and cleanup() put them back.
 */
#include "base/Clock.h"
#include "settings/blocks/SButton.h"
#include "settings/blocks/SEmpty.h"
#include "settings/blocks/SRow.h"
#include "settings/blocks/SSwitch.h"
#include "settings/sections/AccountKit.h"
#include "settings/sections/SettingsSections.h"
#include "state/AccountDataCalls.h"
#include "support/FakeFilePicker.h"
#include "support/FakeLocationService.h"
#include "support/NoticeOnTop.h"
#include "support/OffscreenWindows.h"
#include "support/SectionWindow.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "ui/ConfirmDialog.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using Window = SectionWindow;
using shownwidgets::allShown;
using shownwidgets::shown;

QString textOf(const QString& name) {
    if (auto* label = shown<QLabel>(name)) return label->text();
    if (auto* empty = shown<EmptyState>(name)) return empty->text();
    return QStringLiteral("<none>");
}

// Clicks a button as a user could: it has to be shown and enabled, because click() on a disabled
// button does nothing and the test would then fail far from the cause. QVERIFY2 returns only from
// this helper, so after a failure here the calling test still runs on to its next line.
void click(const QString& name) {
    auto* button = shown<QAbstractButton>(name);
    QVERIFY2(button, qPrintable(name));
    QVERIFY2(button->isEnabled(), qPrintable(name));
    button->click();
}

// The stat labelled `label` in the visible stats, as "value".
QString statValue(const QString& label) {
    // Stats share the object name "stat", so the accessible name tells them apart. The search
    // covers the top-level widgets of the whole application, which is one reason cleanup() must
    // leave no dialogs behind.
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QWidget* stat : top->findChildren<QWidget*>(QStringLiteral("stat")))
            if (stat->isVisible() && stat->accessibleName() == label)
                return stat->findChild<QLabel*>(QStringLiteral("statValue"))->text();
    return QStringLiteral("<none>");
}

// The id must be one that findSettingsSection() knows, as its result is dereferenced at once. The
// callers hand the widget straight to a Window.
QWidget* build(AppState& state, const QString& id) {
    return findSettingsSection(id)->build(state);
}

// Builds a storage answer in which only the totals and the images vary. The group sizes are fixed
// at 2048 and 4096 bytes whatever `used` says, so "4 KB" appears in the images row even with no
// images; the count does follow the list passed in.
Json storage(qint64 used, qint64 quota, const Json& images = Json::array()) {
    return Json{{"used_bytes", used},
                {"quota_bytes", quota},
                {"files", {{"bytes", 2048}, {"count", 1}, {"items", Json::array()}}},
                {"images", {{"bytes", 4096}, {"count", images.size()}, {"items", images}}}};
}

} // namespace

// The account-area sections: the loader, list dialogs and charts they share, analytics, data
// controls, usage, storage and billing.
class TstSettingsAccount : public TestCase, public StateTestBed {
    Q_OBJECT

    FakeLocationService location;
    // Keeps what the export hands over: the number of saves, the suggested name and the bytes.
    // Both fakes are members because start() is given their addresses and they must live as long
    // as the service that uses them.
    FakeFilePicker picker;

    // The bodies of the settings changes in the order they were sent. Tests compare whole bodies,
    // so an extra key in a patch fails them too.
    QList<Json> patches() const {
        QList<Json> out;
        for (const FakeRequest& r : service->requestsTo("PATCH", QStringLiteral("/api/settings")))
            out << r.json();
        return out;
    }
    // Requests as "METHOD path?query" in the order they reached the service. The raw path is used,
    // so percent-encoding stays visible: the id "t 1" reads as t%201. The question mark is added
    // only when there is a query.
    QStringList calls() const {
        QStringList out;
        for (const FakeRequest& r : service->requests()) {
            QString line = QString::fromLatin1(r.method) + QLatin1Char(' ') + QString::fromLatin1(r.rawPath);
            if (!r.rawQuery.isEmpty()) line += QLatin1Char('?') + QString::fromLatin1(r.rawQuery);
            out << line;
        }
        return out;
    }

protected:
    // Test functions and data rows run on one object, so a value left in a fake would reach the
    // next test. locationRow() sets fix to false and the export raises picker.saves; both go back
    // to their starting values here.
    void initEach() override {
        location.fix = true;
        // A failed start() leaves this function at once, so makeState() does not run without a
        // started service.
        QVERIFY(start({{PlatformNames::location, &location}, {PlatformNames::filePicker, &picker}}));
        makeState();
        picker.saves = 0;
    }

private Q_SLOTS:
    // Called once by Qt Test, before the first test function, so the allowances hold for the whole
    // run.
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    // Called by Qt Test after a test function, once per data row, and also after a failed one.
    // Dialogs are top-level windows that may still be open at that point; they are deleted while
    // the service and the state are still up, before stop(). The empty clock source removes the
    // fixed time that exportFlow() and usage() install.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w)) delete w;
        Clock::setSource({});
        stop();
    }

    // --- Charts ----------------------------------------------------------------------------------

    void barHeights_data() {
        QTest::addColumn<QList<double>>("counts");
        QTest::addColumn<QList<double>>("heights");
        // A height is 2 plus 100 times the count over the largest count: 3 of 6 gives 52, 6 of 6
        // gives 102, and 0 still leaves a stub of 2.
        QTest::newRow("scaled to the largest") << QList<double>{3, 6, 0} << QList<double>{52, 102, 2};
        // With a largest count of 0 there is nothing to scale by, so the bars stay at the base
        // height of 2 and no division by zero shows up.
        QTest::newRow("all zero") << QList<double>{0, 0} << QList<double>{2, 2};
        // The largest count loses its fraction before it becomes the divisor, while the counts
        // keep theirs. So 5.5 is divided by 5 and reaches 112, above the usual 102, and 2 gives 2
        // / 5 * 100 + 2 = 42.
        QTest::newRow("fraction of the largest dropped") << QList<double>{5.5, 2} << QList<double>{112, 42};
    }
    void barHeights() {
        QFETCH(QList<double>, counts);
        QFETCH(QList<double>, heights);
        QCOMPARE(account::Bars::heights(counts), heights);
    }

    // The label is the day part of an ISO date with its leading zero kept. A text too short to
    // have a day gives an empty label, not a piece of the year.
    void dayLabels() {
        QCOMPARE(account::Bars::dayLabel(QStringLiteral("2026-03-09")), QStringLiteral("09"));
        QCOMPARE(account::Bars::dayLabel(QStringLiteral("2026")), QString());
    }

    // A horizontal bar is its count over the largest one: 5 of 10 is 0.5. Unlike the vertical bars
    // it has no minimum, so counts of zero give 0, and a single item fills the full width.
    void hbarFractions_data() {
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<QList<double>>("fractions");
        QTest::newRow("half and full") << QList<qint64>{5, 10} << QList<double>{0.5, 1};
        QTest::newRow("nothing counted") << QList<qint64>{0, 0} << QList<double>{0, 0};
        QTest::newRow("one item") << QList<qint64>{3} << QList<double>{1};
    }
    void hbarFractions() {
        QFETCH(QList<qint64>, counts);
        QFETCH(QList<double>, fractions);
        QCOMPARE(account::HBars::fractions(counts), fractions);
    }

    // --- Loader ----------------------------------------------------------------------------------

    // A first failure shows its text alone (no period choice), and touches neither the banner nor
    // the session.
    void loaderFirstFailure_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text");
        // The `detail` of an error answer is what the user reads. The second row is a success
        // status with valid JSON of the wrong shape, an array where a map is due, which has to end
        // up as an error as well.
        QTest::newRow("service error") << FakeReply::json(Json{{"detail", "Down"}}, 500) << "Down";
        QTest::newRow("not a map") << FakeReply::json(Json::array({1, 2}))
                                   << "Format error: The answer could not be read.";
    }
    void loaderFirstFailure() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, text);
        service->route("GET", QStringLiteral("/api/me/analytics"), reply);
        Window w(build(*state, QStringLiteral("analytics")));
        // The error text is polled for, and once it is there the answer has been dealt with, so
        // the checks below can look at once.
        QTRY_COMPARE(textOf(QStringLiteral("loaderError")), text);
        QVERIFY(!shown(QStringLiteral("analyticsPeriod")));
        QVERIFY(!shown(QStringLiteral("loading")));
        QVERIFY(!state->banner());
        QVERIFY(state->api()->accessToken().has_value());
        // One request in all: a failed load does not retry by itself.
        QCOMPARE(service->count("GET", QStringLiteral("/api/me/analytics")), 1);
    }

    // A period is a new loader: "Loading…" until its answer, days in the query, and going back
    // fetches again.
    void analyticsPeriods() {
        // The answer depends on the query: 30 days has 40 turns and is held back, any other period
        // has none and comes at once. Holding only the 30-day answer keeps the loading state on
        // screen long enough to check.
        service->respond("GET", QStringLiteral("/api/me/analytics"), [](const FakeRequest& r) {
            const bool month = r.queryValue(QStringLiteral("days")) == QStringLiteral("30");
            FakeReply reply = FakeReply::json(Json{{"turns", month ? 40 : 0}});
            if (month) reply.held();
            return reply;
        });
        Window w(build(*state, QStringLiteral("analytics")));
        QTRY_VERIFY(shown(QStringLiteral("analyticsNoTurns")));
        click(QStringLiteral("segment_30"));
        // Waits until the request has reached the service and its answer is held. From here until
        // release() nothing can replace the loading text, so the next check needs no polling.
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(shown(QStringLiteral("loading")));
        service->release();
        QTRY_VERIFY(!shown(QStringLiteral("loading")));
        QVERIFY(shown(QStringLiteral("bars")));
        click(QStringLiteral("segment_7"));
        QTRY_VERIFY(shown(QStringLiteral("analyticsNoTurns")));
        QStringList days;
        // The first "7" is the period the section opens with. The second one shows that the
        // earlier answer for 7 days was not kept and used again.
        for (const FakeRequest& r : service->requestsTo("GET", QStringLiteral("/api/me/analytics")))
            days << r.queryValue(QStringLiteral("days")).value_or(QString());
        QCOMPARE(days, QStringList({"7", "30", "7"}));
    }

    void analyticsContent() {
        // The answer contradicts itself on purpose of the checks below: 0 turns in total, but a
        // day with 3. The total decides, so the "no turns" text shows and the bars do not. It also
        // has no categories at all, which must read as no activity and not as an error.
        service->route("GET", QStringLiteral("/api/me/analytics"), FakeReply::json(Json::parse(R"({"turns": 0,
            "turns_by_day": [{"day": "2026-03-09", "n": 3}],
            "by_mind": [{"mind": "deep", "n": 12}, {"mind": "research_long", "n": 2.5}],
            "tool_activity": [{"tool": "send_email_draft", "n": 4}, {"tool": "web_search", "n": 9}]})")));
        Window w(build(*state, QStringLiteral("analytics")));
        QTRY_VERIFY(shown(QStringLiteral("analyticsNoTurns")));
        QVERIFY(!shown(QStringLiteral("bars")));
        // The known id "deep" gets its display name, and counts may have a fraction: 2.5 is shown
        // as it is, while 12 gets no decimals.
        QCOMPARE(statValue(QStringLiteral("Deep")), QStringLiteral("12"));
        // A mind without a name of its own shows its id as sent.
        QCOMPARE(statValue(QStringLiteral("research_long")), QStringLiteral("2.5"));
        QCOMPARE(textOf(QStringLiteral("analyticsNoCategories")),
                 QStringLiteral("No activity during this period"));
        // Tool ids are shown with spaces for underscores and in the order sent: the draft tool
        // with 4 uses stays ahead of the search with 9, so the list is not sorted by count.
        QCOMPARE(shown(QStringLiteral("analyticsTools"))->accessibleName(),
                 QStringLiteral("send email draft, web search"));
    }

    // --- Storage: the loader's reloads, the files dialog -------------------------------------------

    // Deleting the last image: the item leaves, the empty text shows and the figures are fetched
    // again while the old ones stay on screen.
    void deleteLastImage() {
        // The id holds a slash, so it tests the encoding of the delete path: it must go out as
        // img%2F1, or the service would see two path segments.
        const Json image{{"id", "img/1"},
                         {"name", "beach 🏖️.jpg"},
                         {"size", 4096},
                         {"created_at", "2026-03-01T10:00:00Z"}};
        // Queued answers are used up in order, one per fetch. The first has 6144 bytes, the sum of
        // the two fixed groups; the second, after the delete, has 2048 and is held until
        // release().
        service->enqueue("GET", QStringLiteral("/api/me/storage"),
                         FakeReply::json(storage(6144, 1 << 20, Json::array({image}))));
        service->enqueue("GET", QStringLiteral("/api/me/storage"),
                         FakeReply::json(storage(2048, 1 << 20)).held());
        service->route("DELETE", QStringLiteral("/api/files/*"), FakeReply::json(Json{{"ok", true}}));
        Window w(build(*state, QStringLiteral("storage")));
        QTRY_COMPARE(textOf(QStringLiteral("storageTotal")), QStringLiteral("6 KB of 1.0 MB used"));
        // Opens the dialog by keyboard, with the focus on the row and Return sent to it, so the
        // row's own key handling is covered along the way.
        shown<SRow>(QStringLiteral("storageImages"))->setFocus();
        QTest::keyClick(shown(QStringLiteral("storageImages")), Qt::Key_Return);
        QTRY_VERIFY(shown(QStringLiteral("filesDialog")));
        QVERIFY(!shown(QStringLiteral("filesEmpty")));
        click(QStringLiteral("fileDelete"));
        // The new figures are held back, so the empty text can only come from the dialog dropping
        // the item itself once the delete is answered, not from the reload.
        QTRY_COMPARE(textOf(QStringLiteral("filesEmpty")), QStringLiteral("No images yet"));
        QCOMPARE(service->requestsTo("DELETE", QStringLiteral("/api/files/*")).first().rawPath,
                 QByteArray("/api/files/img%2F1"));
        QTRY_COMPARE(service->heldCount(), 1);
        // The second fetch is now under way and unanswered. A reload differs from a first load
        // here: the old total stays and no loading text takes its place.
        QCOMPARE(textOf(QStringLiteral("storageTotal")), QStringLiteral("6 KB of 1.0 MB used"));
        QVERIFY(!shown(QStringLiteral("loading")));
        service->release();
        QTRY_COMPARE(textOf(QStringLiteral("storageTotal")), QStringLiteral("2 KB of 1.0 MB used"));
        QVERIFY(shown(QStringLiteral("filesDialog")));
        // One fetch for the opening and one after the delete. Opening the dialog costs none, as it
        // lists the images already in the storage answer.
        QCOMPARE(service->count("GET", QStringLiteral("/api/me/storage")), 2);
    }

    // Of two overlapping fetches the one asked for last decides: the answer of the earlier one,
    // arriving later, is dropped.
    void overlappingFetchesLatestWins() {
        // Two images are needed, so that a delete button is left for the second click.
        const Json images =
            Json::array({Json{{"id", "a"}, {"name", "a.png"}}, Json{{"id", "b"}, {"name", "b.png"}}});
        // The totals tell the fetches apart: 100 for the opening, 300 for the first delete, held,
        // and 200 for the second delete, answered at once. The 300 therefore arrives last although
        // it was asked for before the 200.
        service->enqueue("GET", QStringLiteral("/api/me/storage"),
                         FakeReply::json(storage(100, 1000, images)));
        service->enqueue("GET", QStringLiteral("/api/me/storage"),
                         FakeReply::json(storage(300, 1000)).held());
        service->enqueue("GET", QStringLiteral("/api/me/storage"), FakeReply::json(storage(200, 1000)));
        service->route("DELETE", QStringLiteral("/api/files/*"), FakeReply::json(Json::object()));
        Window w(build(*state, QStringLiteral("storage")));
        QTRY_COMPARE(textOf(QStringLiteral("storageTotal")), QStringLiteral("100 B of 1000 B used"));
        shown<SRow>(QStringLiteral("storageImages"))->setFocus();
        QTest::keyClick(shown(QStringLiteral("storageImages")), Qt::Key_Return);
        QTRY_VERIFY(shown(QStringLiteral("filesDialog")));
        click(QStringLiteral("fileDelete"));
        // The second delete must wait until the first reload is held at the service. Otherwise the
        // two reloads might not overlap in the order the queue expects.
        QTRY_COMPARE(service->heldCount(), 1);
        click(QStringLiteral("fileDelete"));
        QTRY_COMPARE(textOf(QStringLiteral("storageTotal")), QStringLiteral("200 B of 1000 B used"));
        service->release();
        QTRY_COMPARE(service->heldCount(), 0);
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/me/storage")), 3);
        // Nothing should change now, and that cannot be polled for. The events are processed once
        // more, so a late answer that was wrongly taken would have put 300 on screen before the
        // last look.
        QCoreApplication::processEvents();
        QCOMPARE(textOf(QStringLiteral("storageTotal")), QStringLiteral("200 B of 1000 B used"));
    }

    // The bar never divides by a zero quota; group rows count their items.
    void storageFigures_data() {
        QTest::addColumn<Json>("answer");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("images");
        // The fraction is used over quota, kept between 0.01 and 1: 0 of 1000 is raised to 0.01 so
        // that a sliver stays visible, 5000 of 1000 is cut to 1, and 10 of 100 stays 0.1. With a
        // quota of 0, any use counts as full and no use as nearly empty.
        QTest::newRow("nearly empty") << storage(0, 1000) << 0.01 << "4 KB · 0 images";
        QTest::newRow("over the quota") << storage(5000, 1000) << 1.0 << "4 KB · 0 images";
        QTest::newRow("no quota, something used") << storage(10, 0) << 1.0 << "4 KB · 0 images";
        QTest::newRow("no quota, nothing used") << storage(0, 0) << 0.01 << "4 KB · 0 images";
        QTest::newRow("one image") << storage(10, 100, Json::array({Json{{"id", "x"}}})) << 0.1
                                   << "4 KB · 1 image";
        // An answer without figures is not an error: missing numbers count as 0 and missing lists
        // as empty.
        QTest::newRow("figures missing") << Json::object() << 0.01 << "0 B · 0 images";
    }
    void storageFigures() {
        QFETCH(Json, answer);
        QFETCH(double, fraction);
        QFETCH(QString, images);
        service->route("GET", QStringLiteral("/api/me/storage"), FakeReply::json(answer));
        Window w(build(*state, QStringLiteral("storage")));
        QTRY_VERIFY(shown(QStringLiteral("storageMeter")));
        const double drawn = shown<account::Meter>(QStringLiteral("storageMeter"))->fraction();
        // Checked apart from the value, so that a result of a division by zero is reported as such
        // and not just as a wrong fraction.
        QVERIFY(std::isfinite(drawn));
        QCOMPARE(drawn, fraction);
        QCOMPARE(shown(QStringLiteral("storageImages"))
                     ->findChild<QLabel*>(QStringLiteral("sRowSubtitle"))
                     ->text(),
                 images);
    }

    // --- List dialogs -----------------------------------------------------------------------------

    // A failed fetch shows its own text, never the empty text.
    void listDialogStates_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("error"); // empty: the empty text shows
        QTest::newRow("service error")
            << FakeReply::json(Json{{"detail", "Links are down"}}, 503) << "Links are down";
        QTest::newRow("not a list") << FakeReply::json(Json{{"links", 1}})
                                    << "Format error: The answer could not be read.";
        // One bad element spoils the whole list: the valid map ahead of the 3 is not shown by
        // itself.
        QTest::newRow("an element not a map") << FakeReply::json(Json::array({Json::object(), 3}))
                                              << "Format error: The answer could not be read.";
        QTest::newRow("empty") << FakeReply::json(Json::array()) << "";
    }
    void listDialogStates() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, error);
        service->route("GET", QStringLiteral("/api/me/shares"), reply);
        Window w(build(*state, QStringLiteral("data")));
        click(QStringLiteral("dataSharedButton"));
        // The dialog shows a spinner until its answer is in. Once it is gone the outcome is
        // settled, so the error and empty texts are compared without polling.
        QTRY_VERIFY(!shown(QStringLiteral("listSpinner")));
        if (error.isEmpty()) {
            QCOMPARE(textOf(QStringLiteral("listEmpty")),
                     QStringLiteral("You have no shared links. Share a chat from its ··· menu."));
            QVERIFY(!shown(QStringLiteral("listError")));
        } else {
            QCOMPARE(textOf(QStringLiteral("listError")), error);
            QVERIFY(!shown(QStringLiteral("listEmpty")));
        }
    }

    // Copy puts the address on the clipboard; delete sends the token as one segment and reloads.
    void sharedLinks() {
        // The token has a slash and a space, so an encoding that skips either would show in the
        // delete path: a%2Fb%20c. There is no title in the answer, hence the stand-by title
        // "Shared chat".
        service->route("GET", QStringLiteral("/api/me/shares"),
                       FakeReply::json(Json::array({Json{{"url", "https://m.example/s/a"},
                                                         {"token", "a/b c"},
                                                         {"created_at", "2026-03-01T10:00:00Z"}}})));
        service->route("DELETE", QStringLiteral("/api/me/shares/*"), FakeReply::json(Json::object()));
        Window w(build(*state, QStringLiteral("data")));
        click(QStringLiteral("dataSharedButton"));
        QTRY_VERIFY(shown(QStringLiteral("sharedLink")));
        QCOMPARE(shown(QStringLiteral("sharedLink"))->findChild<QLabel*>(QStringLiteral("sRowTitle"))->text(),
                 QStringLiteral("Shared chat"));
        click(QStringLiteral("linkCopy"));
        QTRY_COMPARE(noticeOnTop(w.host), QStringLiteral("Link copied"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("https://m.example/s/a"));
        click(QStringLiteral("linkDelete"));
        // The second fetch is the reload that follows the delete. Waiting for it also means that
        // the DELETE request exists when first() is called on the list below.
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/me/shares")), 2);
        QCOMPARE(service->requestsTo("DELETE", QStringLiteral("/api/me/shares/*")).first().rawPath,
                 QByteArray("/api/me/shares/a%2Fb%20c"));
    }

    // Unarchive reloads the thread list and then the dialog; a refusal shows its text and
    // reloads nothing.
    void unarchive_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("taken") << 200;
        QTest::newRow("refused") << 409;
    }
    void unarchive() {
        QFETCH(int, status);
        // The chat has no title, so its row must read "Untitled", and the space in its id shows up
        // in the request path as %20.
        service->route(
            "GET", QStringLiteral("/api/threads/archived"),
            FakeReply::json(Json::array({Json{{"id", "t 1"}, {"archived_at", "2026-03-01T10:00:00Z"}}})));
        // One route serves both data rows. The `detail` text matters only for the 409, where it
        // becomes the notice; with status 200 it is ignored.
        service->route("POST", QStringLiteral("/api/threads/*/unarchive"),
                       FakeReply::json(Json{{"detail", "Already back"}}, status));
        service->route("GET", QStringLiteral("/api/threads"), FakeReply::json(Json::array()));
        Window w(build(*state, QStringLiteral("data")));
        click(QStringLiteral("dataArchivedButton"));
        QTRY_VERIFY(shown(QStringLiteral("archivedChat")));
        QCOMPARE(
            shown(QStringLiteral("archivedChat"))->findChild<QLabel*>(QStringLiteral("sRowTitle"))->text(),
            QStringLiteral("Untitled"));
        click(QStringLiteral("chatUnarchive"));
        if (status == 200) {
            QTRY_COMPARE(service->count("GET", QStringLiteral("/api/threads/archived")), 2);
            // The order counts, not only the set of calls: the thread list is fetched before the
            // dialog's own list. The log starts with the dialog's fetch, so building the section
            // sends nothing.
            QCOMPARE(calls(), QStringList({"GET /api/threads/archived", "POST /api/threads/t%201/unarchive",
                                           "GET /api/threads?limit=100", "GET /api/threads/archived"}));
        } else {
            QTRY_COMPARE(noticeOnTop(w.host), QStringLiteral("Already back"));
            QCOMPARE(calls(),
                     QStringList({"GET /api/threads/archived", "POST /api/threads/t%201/unarchive"}));
        }
    }

    // A reload keeps the rows of the chats that stay as they were, makes a changed chat's row
    // anew in its place and drops the gone one.
    void listReloadKeepsRows() {
        const auto chat = [](const char* id, const char* title) {
            return Json{{"id", id}, {"title", title}, {"archived_at", "2026-03-01T10:00:00Z"}};
        };
        // The queued answer serves the first fetch and the route serves the ones after it. Between
        // them Beta goes, Gamma gets a new title, and Alpha stays the same in all fields.
        service->enqueue(
            "GET", QStringLiteral("/api/threads/archived"),
            FakeReply::json(Json::array({chat("a", "Alpha"), chat("b", "Beta"), chat("c", "Gamma")})));
        service->route("GET", QStringLiteral("/api/threads/archived"),
                       FakeReply::json(Json::array({chat("a", "Alpha"), chat("c", "Gamma 2")})));
        service->route("POST", QStringLiteral("/api/threads/*/unarchive"), FakeReply::json(Json::object()));
        service->route("GET", QStringLiteral("/api/threads"), FakeReply::json(Json::array()));
        Window w(build(*state, QStringLiteral("data")));
        click(QStringLiteral("dataArchivedButton"));
        // Looks the rows up afresh on each call, as a reload may have replaced them. They are
        // sorted by their position because the order in which widgets are found need not be the
        // order on screen.
        const auto rows = [] {
            QStringList titles;
            QList<QWidget*> widgets = allShown(QStringLiteral("archivedChat"));
            std::sort(widgets.begin(), widgets.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
            for (QWidget* row : widgets)
                titles << row->findChild<QLabel*>(QStringLiteral("sRowTitle"))->text();
            return std::pair(widgets, titles);
        };
        QTRY_COMPARE(rows().second, (QStringList{"Alpha", "Beta", "Gamma"}));
        // Kept for comparing identity, not content. The pointer to Gamma's row may dangle after
        // the reload, so it is only compared and never followed.
        QWidget* alpha = rows().first.at(0);
        QWidget* gamma = rows().first.at(2);
        // The button is searched inside Beta's row, since the rows all have a button of this name
        // and click() could hit another one.
        rows().first.at(1)->findChild<QAbstractButton*>(QStringLiteral("chatUnarchive"))->click();
        QTRY_COMPARE(rows().second, (QStringList{"Alpha", "Gamma 2"}));
        // The same widget means the row was kept, along with things like its focus. Gamma's title
        // changed, so its row has to be a different widget.
        QCOMPARE(rows().first.at(0), alpha);
        QVERIFY(rows().first.at(1) != gamma);
    }

    void deleteForever() {
        service->route("GET", QStringLiteral("/api/threads/archived"),
                       FakeReply::json(Json::array({Json{{"id", "t1"}, {"title", "Trip 🧳"}}})));
        service->route("DELETE", QStringLiteral("/api/threads/t1"), FakeReply::json(Json::object()));
        Window w(build(*state, QStringLiteral("data")));
        click(QStringLiteral("dataArchivedButton"));
        QTRY_VERIFY(shown(QStringLiteral("archivedChat")));
        // The button only opens a confirmation. The request goes out after confirmAction is
        // clicked.
        click(QStringLiteral("chatDelete"));
        QTRY_VERIFY(shown(QStringLiteral("confirmDialog")));
        QCOMPARE(textOf(QStringLiteral("confirmTitle")), QStringLiteral("Delete this chat forever?"));
        click(QStringLiteral("confirmAction"));
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/threads/archived")), 2);
        // Call 0 is the dialog's first fetch, so call 1 must be the delete. The permanent flag in
        // the query has to be sent with it.
        QCOMPARE(calls().at(1), QStringLiteral("DELETE /api/threads/t1?permanent=true"));
    }

    // --- Data controls ------------------------------------------------------------------------------

    // Only an answer that differs from the stored value (on when missing) is saved.
    void improve_data() {
        QTest::addColumn<Json>("stored"); // null: missing
        QTest::addColumn<QString>("choice");
        QTest::addColumn<Json>("sent"); // null: nothing sent
        // A missing value counts as on, so choosing on changes nothing, while choosing off sends
        // false. With false stored it is the other way round.
        QTest::newRow("missing, on") << Json() << "improveOn" << Json();
        QTest::newRow("missing, off") << Json() << "improveOff" << Json(false);
        QTest::newRow("off, on") << Json(false) << "improveOn" << Json(true);
        QTest::newRow("off, off") << Json(false) << "improveOff" << Json();
    }
    void improve() {
        QFETCH(Json, stored);
        QFETCH(QString, choice);
        QFETCH(Json, sent);
        // Set before the section is built, because the value label is compared right after the
        // build without polling. For a null the settings are left alone, which is the missing
        // case.
        if (!stored.is_null())
            StateSetup::settings(*state) = Json{{"data_controls", {{"improve_model", stored}}}};
        service->route("PATCH", QStringLiteral("/api/settings"),
                       FakeReply::json(Json{{"settings", Json::object()}}));
        Window w(build(*state, QStringLiteral("data")));
        // The null check has to come first: get<bool>() on a null value throws.
        QCOMPARE(textOf(QStringLiteral("dataImproveValue")),
                 stored.is_null() || stored.get<bool>() ? "On" : "Off");
        shown<SRow>(QStringLiteral("dataImprove"))->setFocus();
        QTest::keyClick(shown(QStringLiteral("dataImprove")), Qt::Key_Return);
        QTRY_VERIFY(shown(QStringLiteral("improveDialog")));
        click(choice);
        QTRY_VERIFY(!shown(QStringLiteral("improveDialog")));
        if (sent.is_null()) {
            // A count of 0 would also hold before a wrongly sent patch got out, so settled() has
            // to pass first.
            QVERIFY(settled());
            QCOMPARE(patches().size(), 0);
        } else {
            QTRY_COMPARE(patches().size(), 1);
            QCOMPARE(patches().first(), (Json{{"data_controls", {{"improve_model", sent}}}}));
        }
    }

    // Without a position the notice shows and the button is "Turn on" again; turning off sends
    // the empty location.
    void locationRow() {
        // Must come before the click, as the position is asked for then. initEach() turned it on.
        location.fix = false;
        Window w(build(*state, QStringLiteral("data")));
        auto* button = shown<SButton>(QStringLiteral("dataLocationButton"));
        QCOMPARE(button->text(), QStringLiteral("Turn on"));
        button->click();
        // Compared straight after the click with no polling, so the button has to change and be
        // disabled within the click itself. While disabled it cannot start a second request for
        // the position.
        QCOMPARE(button->text(), QStringLiteral("Locating…"));
        QVERIFY(!button->isEnabled());
        QTRY_COMPARE(w.host->shownText(),
                     QStringLiteral("Location was not shared. Allow it in the address bar and try again."));
        QTRY_COMPARE(button->text(), QStringLiteral("Turn on"));
        QVERIFY(button->isEnabled());

        // Writes the stored settings directly, as if the location had been turned on. The section
        // is already built, so it learns of the change only through the notification that follows.
        // The button pointer from above is still in use, so the section has to relabel this button
        // and not make a new one.
        StateSetup::settings(*state) = Json{{"data_controls", {{"location", {{"enabled", true}}}}}};
        state->toggleThinking(); // any notification of the preferences
        QTRY_COMPARE(button->text(), QStringLiteral("Turn off"));
        QVERIFY(shown<SRow>(QStringLiteral("dataLocation"))
                    ->findChild<QLabel*>(QStringLiteral("sRowSubtitle"))
                    ->text()
                    .startsWith(QStringLiteral("Using your location ")));
        service->route("PATCH", QStringLiteral("/api/settings"),
                       FakeReply::json(Json{{"settings", Json::object()}}));
        button->click();
        QTRY_COMPARE(patches().size(), 1);
        // The three position fields are sent as explicit nulls, not left out, so the stored
        // position is overwritten and not merely switched off.
        QCOMPARE(patches().first(),
                 (Json{{"data_controls",
                        {{"location",
                          {{"enabled", false}, {"lat", nullptr}, {"lon", nullptr}, {"city", nullptr}}}}}}));
    }

    // A switch saves its list whole: push and e-mail when on, push alone when off, whatever other
    // channels were stored. The dialog shows what the service stored.
    void marketing_data() {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Json>("sent");
        QTest::newRow("news on replaces other channels")
            << Json{{"marketing", {"whatsapp"}}} << "marketingNews"
            << "marketing" << Json::array({"push", "email"});
        // A stored list with "email" in it counts as on, even without "push", so this click turns
        // the switch off. "sms" is not carried over: the list sent is just ["push"].
        QTest::newRow("news off keeps push only") << Json{{"marketing", {"email", "sms"}}} << "marketingNews"
                                                  << "marketing" << Json::array({"push"});
        QTest::newRow("tips on from nothing") << Json::object() << "marketingTips"
                                              << "tips" << Json::array({"push", "email"});
        QTest::newRow("tips off") << Json{{"tips", {"push", "email"}}} << "marketingTips"
                                  << "tips" << Json::array({"push"});
    }
    void marketing() {
        QFETCH(Json, stored);
        QFETCH(QString, control);
        QFETCH(QString, key);
        QFETCH(Json, sent);
        StateSetup::settings(*state) = Json{{"notifications", stored}};
        // The answer holds the same list that is expected in the request. The switch follows the
        // answer, so it ends up turned over.
        service->route("PATCH", QStringLiteral("/api/settings"),
                       FakeReply::json(Json{{"settings", {{"notifications", {{json::toStd(key), sent}}}}}}));
        Window w(build(*state, QStringLiteral("data")));
        shown<SRow>(QStringLiteral("dataMarketing"))->setFocus();
        QTest::keyClick(shown(QStringLiteral("dataMarketing")), Qt::Key_Return);
        QTRY_VERIFY(shown(QStringLiteral("marketingDialog")));
        auto* toggle = shown<SSwitch>(control);
        // The starting position depends on the stored list, so it is read from the switch and the
        // check at the end asks for its opposite.
        const bool before = toggle->value();
        toggle->click();
        QTRY_COMPARE(patches().size(), 1);
        QCOMPARE(patches().first(), (Json{{"notifications", {{json::toStd(key), sent}}}}));
        QTRY_COMPARE(toggle->value(), !before);
    }

    // Delete all needs the word exactly; then the thread list, an empty conversation and the count.
    void deleteAll() {
        service->route("POST", QStringLiteral("/api/threads/delete-all"),
                       FakeReply::json(Json{{"deleted", 5}}));
        service->route("GET", QStringLiteral("/api/threads"), FakeReply::json(Json::array()));
        // An open conversation is put in place first. Without it the last check, that there is
        // none, would pass even if nothing was reset.
        StateSetup::currentThread(*state) = Thread{QStringLiteral("t1"), QStringLiteral("Open"), {}};
        Window w(build(*state, QStringLiteral("data")));
        click(QStringLiteral("dataDeleteAllButton"));
        QTRY_VERIFY(shown(QStringLiteral("confirmDialog")));
        auto* field = shown<QLineEdit>(QStringLiteral("confirmField"));
        auto* action = shown<QAbstractButton>(QStringLiteral("confirmAction"));
        // Capitals matter but blanks around the word do not: "delete" leaves the button disabled,
        // " DELETE " enables it. The body checked below holds the word without the blanks.
        QTest::keyClicks(field, QStringLiteral("delete"));
        QVERIFY(!action->isEnabled());
        field->setText(QStringLiteral(" DELETE "));
        QVERIFY(action->isEnabled());
        action->click();
        QTRY_COMPARE(w.host->shownText(), QStringLiteral("Deleted 5 chats"));
        // The notice is already up when the calls are compared, so the thread list has to be asked
        // for before it shows. The 5 in the notice comes from the answer, not from a count of
        // known chats.
        QCOMPARE(calls(), QStringList({"POST /api/threads/delete-all", "GET /api/threads?limit=100"}));
        QCOMPARE(service->requests().first().json(), (Json{{"confirm", "DELETE"}}));
        QVERIFY(!state->currentThread());
    }

    // Archive all: a refusal shows its text and reloads nothing.
    void archiveAll_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("notice");
        QTest::newRow("taken") << 200 << "Archived 3 chats";
        QTest::newRow("refused") << 500 << "Try again later";
    }
    void archiveAll() {
        QFETCH(int, status);
        QFETCH(QString, notice);
        service->route("POST", QStringLiteral("/api/threads/archive-all"),
                       status == 200 ? FakeReply::json(Json{{"archived", 3}})
                                     : FakeReply::json(Json{{"detail", "Try again later"}}, status));
        service->route("GET", QStringLiteral("/api/threads"), FakeReply::json(Json::array()));
        Window w(build(*state, QStringLiteral("data")));
        click(QStringLiteral("dataArchiveAllButton"));
        QTRY_VERIFY(shown(QStringLiteral("confirmDialog")));
        // Archiving asks for a plain confirmation, without the typed word that deleteAll() needs.
        QVERIFY(!shown(QStringLiteral("confirmField")));
        click(QStringLiteral("confirmAction"));
        QTRY_COMPARE(w.host->shownText(), notice);
        // Only a success fetches the thread list again. As this is not polled, that request must
        // have gone out by the time the notice shows.
        QCOMPARE(service->count("GET", QStringLiteral("/api/threads")), status == 200 ? 1 : 0);
    }

    // The export is the answer indented by two, its text as it is, saved under the local date.
    void exportText_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("text");
        // Keys stay in the order received, "z" before "y", so the Json type must not sort them.
        // Empty lists stay on one line and "é" is written as it is, not as an escape.
        QTest::newRow("nested") << QByteArray(R"({"z":[],"y":{"k":"é"}})")
                                << "{\n  \"z\": [],\n  \"y\": {\n    \"k\": \"é\"\n  }\n}";
        // The answer need not be a map: a bare number or text is exported as valid JSON too, with
        // inner quotes escaped again.
        QTest::newRow("a number") << QByteArray("42") << "42";
        QTest::newRow("a text") << QByteArray(R"("naïve \"quote\" 🙂")")
                                << "\"naïve \\\"quote\\\" 🙂\"";
        QTest::newRow("empty map") << QByteArray("{}") << "{}";
    }
    void exportText() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        QCOMPARE(accountdata::exportText(Json::parse(answer.toStdString())), text);
    }

    void exportFlow_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("saved") << 200;
        QTest::newRow("refused") << 500;
    }
    void exportFlow() {
        QFETCH(int, status);
        // Half past midnight in Kolkata is still the day before in UTC.
        const QTimeZone kolkata("Asia/Kolkata");
        // Kolkata is 5:30 ahead of UTC, so 00:30 on the 14th is 19:00 on the 13th in UTC. The file
        // name takes the date in the zone the time carries, and so the same moment gives two
        // names.
        const QDateTime at(QDate(2026, 3, 14), QTime(0, 30), kolkata);
        QCOMPARE(accountdata::exportFileName(at), QStringLiteral("quenfold-export-2026-03-14.json"));
        QCOMPARE(accountdata::exportFileName(at.toUTC()), QStringLiteral("quenfold-export-2026-03-13.json"));
        // The time is captured by copy, because the source stays installed until cleanup(), after
        // this function's locals are gone.
        Clock::setSource([at] { return at; });
        service->route("GET", QStringLiteral("/api/me/export"),
                       status == 200 ? FakeReply::json(Json{{"name", "Zoë"}})
                                     : FakeReply::json(Json{{"detail", "Export failed"}}, status));
        Window w(build(*state, QStringLiteral("data")));
        click(QStringLiteral("dataExportButton"));
        if (status == 200) {
            // The notice and the save are both polled for, so the test does not depend on which of
            // them comes first.
            QTRY_COMPARE(w.host->shownText(), QStringLiteral("Export ready to save"));
            QTRY_COMPARE(picker.saves, 1);
            QCOMPARE(picker.suggestedName, QStringLiteral("quenfold-export-2026-03-14.json"));
            QCOMPARE(QString::fromUtf8(picker.bytes), QStringLiteral("{\n  \"name\": \"Zoë\"\n}"));
        } else {
            QTRY_COMPARE(w.host->shownText(), QStringLiteral("Export failed"));
            // No save can only be claimed once nothing is under way any more. The count starts at
            // 0 because initEach() resets it.
            QVERIFY(settled());
            QCOMPARE(picker.saves, 0);
        }
    }

    // --- Usage ---------------------------------------------------------------------------------------

    void usage_data() {
        QTest::addColumn<Json>("answer");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QStringList>("stats"); // input, output, resets in
        // With the clock at 12:00 on the 14th, the reset is 2 days, 3 hours and 40 minutes away
        // and shows as "2d 3h", the minutes dropped. 2500 tokens become "2.5k", and 1250000 are
        // rounded up to "1.3M".
        const Json month{{"turns", 320},
                         {"input_tokens", 2500},
                         {"output_tokens", 1250000},
                         {"resets_at", "2026-03-16T15:40:00Z"}};
        // The used amount loses its fraction first: 12.9 counts as 12, which leaves 38 of 50, or
        // 76%. With 12.9 it would have been about 74%.
        QTest::newRow("with a limit")
            << Json{{"daily", {{"limit", 50}, {"used", 12.9}}}, {"month", month}} << "76% left"
            << "Rolling 24 hours · 12 of 50 used" << 0.76 << QStringList{"2.5k", "1.3M", "2d 3h"};
        QTest::newRow("a limit of 0") << Json{{"daily", {{"limit", 0}, {"used", 0}}}} << "0% left"
                                      << "Rolling 24 hours · 0 of 0 used" << 0.0 << QStringList{"0", "0", ""};
        // Going over the limit stops at 0% left and an empty meter, while the line still gives the
        // true 130.
        QTest::newRow("over the limit")
            << Json{{"daily", {{"limit", 100}, {"used", 130}}}} << "0% left"
            << "Rolling 24 hours · 130 of 100 used" << 0.0 << QStringList{"0", "0", ""};
        // Without a limit the turns of the month take the place of the percentage and the meter is
        // full. Below 1000 a token count is written out, and 12.4 loses its fraction. The reset is
        // 3 hours and 30 minutes away, hence "0d 3h".
        QTest::newRow("no limit") << Json{{"daily", {{"limit", nullptr}}},
                                          {"month",
                                           {{"turns", 7},
                                            {"input_tokens", 999},
                                            {"output_tokens", 12.4},
                                            {"resets_at", "2026-03-14T15:30:00Z"}}}}
                                  << "7 turns"
                                  << "Resets in 0d 3h" << 1.0 << QStringList{"999", "12", "0d 3h"};
        // A reset time behind the clock gives "now" and not a negative span.
        QTest::newRow("reset past") << Json{{"month", {{"resets_at", "2026-03-01T00:00:00Z"}}}} << "0 turns"
                                    << "Resets in now" << 1.0 << QStringList{"0", "0", "now"};
    }
    void usage() {
        QFETCH(Json, answer);
        QFETCH(QString, figure);
        QFETCH(QString, line);
        QFETCH(double, fraction);
        QFETCH(QStringList, stats);
        // The spans in the data rows are worked out from this moment, so changing it means
        // changing them too. It has to be set before the section is built and reads the clock.
        Clock::setSource([] { return QDateTime(QDate(2026, 3, 14), QTime(12, 0), QTimeZone::utc()); });
        service->route("GET", QStringLiteral("/api/me/usage"), FakeReply::json(answer));
        Window w(build(*state, QStringLiteral("usage")));
        QTRY_VERIFY(shown(QStringLiteral("usageMeter")));
        QCOMPARE(textOf(QStringLiteral("usageLimitFigure")), figure);
        QCOMPARE(textOf(QStringLiteral("usageLimitLine")), line);
        const double drawn = shown<account::Meter>(QStringLiteral("usageMeter"))->fraction();
        QVERIFY(std::isfinite(drawn));
        QCOMPARE(drawn, fraction);
        QCOMPARE(
            (QStringList{statValue(QStringLiteral("Input tokens")),
                         statValue(QStringLiteral("Output tokens")), statValue(QStringLiteral("Resets in"))}),
            stats);
    }

    // --- Billing -------------------------------------------------------------------------------------

    void billing_data() {
        QTest::addColumn<Json>("profile"); // null: none loaded
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle"); // empty: hidden
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("ownKey");
        // Without a profile the section falls back to the free plan, with a name, a tagline and an
        // offer to upgrade.
        QTest::newRow("no profile") << Json() << "Morvik AI Free"
                                    << "Intelligence for everyday tasks"
                                    << "Upgrade" << false;
        // The tier "byok" is what brings up the extra billingByok part, and a plan without a
        // tagline hides the subtitle.
        QTest::newRow("own key") << Json{{"tier", "byok"}, {"plan", {{"name", "Own key"}}}}
                                 << "Morvik AI Own key"
                                 << ""
                                 << "Manage" << true;
        QTest::newRow("paid") << Json{{"tier", "pro"},
                                      {"plan", {{"name", "Pro ✨"}, {"tagline", "More of it"}}}}
                              << "Morvik AI Pro ✨"
                              << "More of it"
                              << "Manage" << false;
    }
    void billing() {
        QFETCH(Json, profile);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, button);
        QFETCH(bool, ownKey);
        // Has to happen before the build, since the texts below are compared at once without
        // polling.
        if (!profile.is_null()) StateSetup::me(*state) = Profile::fromJson(profile);
        Window w(build(*state, QStringLiteral("billing")));
        auto* plan = shown(QStringLiteral("billingPlan"));
        QCOMPARE(plan->findChild<QLabel*>(QStringLiteral("sRowTitle"))->text(), title);
        auto* sub = plan->findChild<QLabel*>(QStringLiteral("sRowSubtitle"));
        // A hidden label may still hold a text, so its visibility decides. A hidden one counts as
        // empty, which is how the data rows write it.
        QCOMPARE(sub->isVisible() ? sub->text() : QString(), subtitle);
        QCOMPARE(shown<SButton>(QStringLiteral("billingPlanButton"))->text(), button);
        QCOMPARE(shown(QStringLiteral("billingByok")) != nullptr, ownKey);
        // Billing draws on the profile already in the state and fetches nothing, so no route is
        // set up in this test.
        QCOMPARE(service->requests().size(), 0);
    }
};

// Supplies main() with the application object that widgets need, and runs the private slots above.
// The class with Q_OBJECT is declared in this .cpp and not in a header, so its moc output has to
// be included here, after the class.
QTEST_MAIN(TstSettingsAccount)
#include "tst_settings_account.moc"
