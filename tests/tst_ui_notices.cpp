/*
 * Checks how short notices are queued, timed, placed and moved between windows, and how late
 * service answers are dropped. A fresh main window with its own host is built for each test, and
 * time stands still until a test moves it, so expiry can be checked to the millisecond. Notices
 * enter either by posting straight to a host or through ui::toast, which looks up the host that
 * fits the view it is given. The dialog tests rely on parenthood: dialogs opened under the main
 * window are its descendants, so one step of the clock reaches their hosts too.
 */
#include "api/KeltoApi.h"
#include "support/FakeService.h"
#include "support/OffscreenWindows.h"
#include "support/Settle.h"
#include "support/TestCase.h"
#include "ui/Dialogs.h"
#include "ui/Notices.h"
#include "ui/WhileShown.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <memory>

class TstUiNotices : public TestCase {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child, so it dies with the window and must not be deleted here.
    // After cleanup() the pointer dangles until the next initEach() sets it again.
    NoticeHost* m_host = nullptr;
    qint64 m_now = 0;

    // The time source is set before anything is posted, so a notice's start is read from m_now and
    // not from the real clock. The lambda reads m_now on every call, which is why changing the
    // field is enough to move time.
    void initEach() override {
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 600);
        m_host = new NoticeHost(m_window.get());
        m_now = 1000;
        m_host->setTimeSource([this] { return m_now; });
        m_window->show();
    }
    // Moves the clock on; every host of the window and of its dialogs sees the time.
    void advance(qint64 ms) {
        // The time must change before the hosts are asked to check it, or they would compare
        // against the old value. The child search is recursive, which is how hosts inside nested
        // dialogs are reached.
        m_now += ms;
        for (NoticeHost* host : m_window->findChildren<NoticeHost*>())
            host->checkTime();
    }

private Q_SLOTS:
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    void cleanup() { m_window.reset(); }

    void noticesShowOneAtATimeEachForItsOwnTime() {
        QSignalSpy shown(m_host, &NoticeHost::noticeShown);
        // The values are text, width in pixels, time on screen in milliseconds, button label and
        // button action. A sixth, used further down, is called when the notice has closed.
        m_host->post({QStringLiteral("first"), 380, 1000, {}, {}});
        m_host->post({QStringLiteral("second"), 500, 3000, {}, {}});
        m_host->post({QStringLiteral("third"), 200, 500, {}, {}});
        QCOMPARE(m_host->shownText(), QStringLiteral("first"));
        QCOMPARE(m_host->waiting(), 2);
        QCOMPARE(m_host->width(), 380);

        // Each notice's time starts when it appears, not when it is posted. "second" was posted at
        // 1000 but appears at 2000, so its 3000 ms end at 5000. Counted from posting, it would be
        // gone by 4000, and the check at 4999 would fail.
        advance(999);
        QCOMPARE(m_host->shownText(), QStringLiteral("first"));
        advance(1);
        QCOMPARE(m_host->shownText(), QStringLiteral("second"));
        QCOMPARE(m_host->width(), 500);
        advance(2999);
        QCOMPARE(m_host->shownText(), QStringLiteral("second"));
        advance(1);
        QCOMPARE(m_host->shownText(), QStringLiteral("third"));
        QCOMPARE(m_host->width(), 200);
        advance(500);
        QCOMPARE(m_host->shownText(), QString());
        QVERIFY(!m_host->isVisible());
        // One signal per notice that appears, so emptying the queue adds none. The signal's first
        // argument is the text.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(2).at(0).toString(), QStringLiteral("third"));
    }

    void noticeSitsCentredAtTheBottomAndFitsANarrowWindow() {
        m_host->post({QStringLiteral("hello"), 380, 2000, {}, {}});
        QVERIFY(m_host->isVisible());
        QCOMPARE(m_host->x(), (900 - 380) / 2);
        // QRect::bottom() is top + height - 1, so one is added to get the real lower edge.
        QCOMPARE(m_host->geometry().bottom() + 1, 600 - NoticeHost::bottomGap);
        m_window->resize(300, 400);
        // The notice is already on screen, so it has to follow the resize by itself. Its 380
        // pixels do not fit in 300, so it shrinks to 268, which leaves 16 on each side.
        QCOMPARE(m_host->width(), 300 - 32);
        QCOMPARE(m_host->geometry().bottom() + 1, 400 - NoticeHost::bottomGap);
    }

    // A field at the foot of the window (the composer) keeps the notice above it, centred over
    // it, but only while it is shown and only where it lies under the notice.
    void noticeStandsAboveTheFieldItKeepsClearOf_data() {
        QTest::addColumn<QRect>("field");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("left"); // the notice's left edge; 260 is centred in the window
        // The field's centre is 100 + 350 = 450, and half the notice is 190, so the left edge is
        // 260. The 12 is the gap kept above the field.
        QTest::newRow("field under the notice") << QRect(100, 520, 700, 70) << true << 520 - 12 << 260;
        // The centre is 400 + 240 = 640, so the left edge is 640 - 190 = 450, off the window's
        // centre.
        QTest::newRow("field right of a side panel") << QRect(400, 520, 480, 70) << true << 520 - 12 << 450;
        // Centring over the field would give 750 - 190 = 560 and a right edge of 940, past the
        // window. The notice is pushed back to 504 to keep the 16 pixel margin.
        QTest::newRow("field at the window's right edge")
            << QRect(600, 520, 300, 70) << true << 520 - 12 << 900 - 380 - 16;
        QTest::newRow("field hidden")
            << QRect(100, 520, 700, 70) << false << 600 - NoticeHost::bottomGap << 260;
        // The field ends at 200 and the centred notice starts at 260, so they do not meet and the
        // notice stays low.
        QTest::newRow("field beside the notice")
            << QRect(0, 520, 200, 70) << true << 600 - NoticeHost::bottomGap << 260;
        QTest::newRow("field well above the notice")
            << QRect(100, 100, 700, 70) << true << 600 - NoticeHost::bottomGap << 260;
        // A bottom of -1 marks the case where no exact place is expected.
        QTest::newRow("field filling the window") << QRect(0, 0, 900, 600) << true << -1 << 260;
    }
    void noticeStandsAboveTheFieldItKeepsClearOf() {
        QFETCH(QRect, field);
        QFETCH(bool, visible);
        QFETCH(int, bottom);
        QFETCH(int, left);
        auto* composer = new QWidget(m_window.get());
        composer->setGeometry(field);
        // A child added to a window that is already shown stays hidden until it is shown itself,
        // so the visible rows need this call too.
        composer->setVisible(visible);
        m_host->keepClearOf(composer);
        m_host->post({QStringLiteral("Copied"), 380, 2000, {}, {}});
        QVERIFY(m_host->isVisible());
        if (bottom < 0) {
            // Nowhere clear: the notice stays whole inside the window.
            QVERIFY(m_host->y() >= 0);
        } else {
            QCOMPARE(m_host->geometry().bottom() + 1, bottom);
        }
        QCOMPARE(m_host->x(), left);
        // A field that goes away no longer holds the notice up.
        delete composer;
        // The height changes by one pixel because a resize to the same size sends no resize event.
        // The host has to lay itself out again after the field is gone.
        m_window->resize(900, 601);
        QCOMPARE(m_host->geometry().bottom() + 1, 601 - NoticeHost::bottomGap);
    }

    void actionButtonRunsAndClosesTheNotice() {
        int runs = 0;
        m_host->post({QStringLiteral("Deleted"), 380, 4000, QStringLiteral("Undo"), [&] { ++runs; }});
        m_host->post({QStringLiteral("next"), 380, 2000, {}, {}});
        auto* button = m_host->findChild<QPushButton*>(QStringLiteral("noticeAction"));
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Undo"));
        // The clock does not move here, so it is the click that ends "Deleted" well before its
        // 4000 ms. The button is looked at again afterwards, so it has to outlive the notice; it
        // is hidden because "next" has no label.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runs, 1);
        QCOMPARE(m_host->shownText(), QStringLiteral("next"));
        QVERIFY(!button->isVisible());
    }

    void noticesCloseOnTheirOwnWithTheRealClock() {
        // An empty time source puts the host back on the real clock. The QTRY macro runs the event
        // loop while it waits, which lets the notice expire without advance().
        m_host->setTimeSource({});
        m_host->post({QStringLiteral("short"), 380, 50, {}, {}});
        QVERIFY(m_host->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!m_host->isVisible(), 2000);
    }

    void toastReachesTheHostFromDeepViewsAndDialogs() {
        auto* page = new QWidget(m_window.get());
        auto* label = new QLabel(page);
        ui::toast(label, QStringLiteral("Copied"));
        QCOMPARE(m_host->shownText(), QStringLiteral("Copied"));
        QCOMPARE(m_host->width(), 380);

        // This dialog is not opened, so its toast queues in the main window behind "Copied". Being
        // on the stack, it is destroyed before cleanup() and takes itself off the window's
        // children, so it is not deleted twice.
        QDialog dialog(m_window.get());
        auto* button = new QPushButton(&dialog);
        ui::toast(button, QStringLiteral("Thanks for the note"));
        QCOMPARE(m_host->waiting(), 1);
        advance(2000);
        QCOMPARE(m_host->shownText(), QStringLiteral("Thanks for the note"));
    }

    void toastWithoutAHostDoesNothing() {
        QWidget lone;
        auto* child = new QLabel(&lone);
        ui::toast(child, QStringLiteral("Copied"));
        ui::toast(nullptr, QStringLiteral("Copied"));
        QCOMPARE(m_host->shownText(), QString());
        QVERIFY(!NoticeHost::find(child));
    }

    // A notice goes to the newest dialog on screen over the window of the view that raised it,
    // whichever view that was, with the window's clock; a hidden or foreign dialog takes none.
    void noticeShowsInTheTopMostDialog() {
        auto* settings = new QDialog(m_window.get());
        settings->resize(600, 400);
        ui::openDialog(settings);
        auto* inner = new QDialog(settings);
        inner->resize(300, 200);
        ui::openDialog(inner);
        QDialog plain(m_window.get()); // never opened: no place for notices
        QWidget elsewhere;
        elsewhere.show();
        // Made after both dialogs, so a search that took the newest host of any window would pick
        // this one and fail the loop below.
        new NoticeHost(&elsewhere); // another window's host takes nothing of this one

        auto* page = new QLabel(m_window.get());
        for (QWidget* from :
             {static_cast<QWidget*>(page), static_cast<QWidget*>(settings), static_cast<QWidget*>(&plain)}) {
            NoticeHost* host = NoticeHost::find(from);
            QVERIFY(host);
            QCOMPARE(host->window(), inner);
        }
        ui::toast(page, QStringLiteral("Saved"));
        NoticeHost* innerHost = NoticeHost::find(page);
        QCOMPARE(innerHost->shownText(), QStringLiteral("Saved"));
        QVERIFY(innerHost->isVisible());
        QCOMPARE(m_host->shownText(), QString());
        // The dialog's notices keep time with the window's clock.
        advance(2000);
        QCOMPARE(innerHost->shownText(), QString());
    }

    // A dialog that closes hands the notice it shows, and those waiting, to the window below:
    // first the dialog it was opened over, then the main window. Nothing is lost or run twice.
    void noticesOfAClosingDialogMoveToTheWindowBelow() {
        auto* settings = new QDialog(m_window.get());
        ui::openDialog(settings);
        auto* inner = new QDialog(settings);
        ui::openDialog(inner);
        int closed = 0;
        ui::toast(inner, QStringLiteral("first"));
        NoticeHost* innerHost = NoticeHost::find(inner);
        innerHost->post({QStringLiteral("second"), 380, 2000, {}, {}, [&] { ++closed; }});
        QCOMPARE(innerHost->waiting(), 1);

        // Moving a notice is not closing it, so the callback of "second" must not have run yet.
        // The order holds as well: "first" is still shown and "second" still waits.
        inner->reject();
        NoticeHost* settingsHost = NoticeHost::find(m_window.get());
        QCOMPARE(settingsHost->window(), settings);
        QCOMPARE(settingsHost->shownText(), QStringLiteral("first"));
        QCOMPARE(settingsHost->waiting(), 1);
        QCOMPARE(closed, 0);

        settings->reject();
        QCOMPARE(m_host->shownText(), QStringLiteral("first"));
        QCOMPARE(m_host->waiting(), 1);
        // No time has passed up to here, so "first" still has its full 2000 ms. "second" then gets
        // its own 2000, and its callback runs once, after two moves.
        advance(2000);
        QCOMPARE(m_host->shownText(), QStringLiteral("second"));
        advance(2000);
        QCOMPARE(m_host->shownText(), QString());
        QCOMPARE(closed, 1);
    }

    // An answer that arrives after its view was closed is dropped: no callback, no notice.
    void answerOfAClosedViewIsDropped() {
        FakeService service;
        QVERIFY(service.listen());
        service.route("GET", QStringLiteral("/api/slow"), FakeReply::json(Json{{"ok", true}}).held());
        // Declared after the service, so it is destroyed first, while the service still exists.
        KeltoApi api;
        api.setBaseUrl(service.baseUrl());

        auto* closing = new QWidget(m_window.get());
        auto* staying = new QWidget(m_window.get());
        QSignalSpy shown(m_host, &NoticeHost::noticeShown);
        int closingCalls = 0;
        int stayingCalls = 0;
        api.get(QStringLiteral("/api/slow"), nullptr, ui::whileShown(closing, [&](ApiResult<Json>) {
                    ++closingCalls;
                    ui::toast(closing, QStringLiteral("Saved"));
                }));
        api.get(QStringLiteral("/api/slow"), nullptr, ui::whileShown(staying, [&](ApiResult<Json> r) {
                    ++stayingCalls;
                    QVERIFY(r.ok());
                }));
        // Both requests must have reached the service before the view is deleted. Otherwise the
        // test might not cover an answer that is still on its way.
        QTRY_COMPARE(service.heldCount(), 2);
        delete closing;
        service.release();
        QTRY_COMPARE(stayingCalls, 1);
        // Zero calls prove something only once no answer can still arrive, so everything is left
        // to settle before the counts are checked.
        QVERIFY(settleAnswers(service, api));
        QCOMPARE(closingCalls, 0);
        QCOMPARE(shown.size(), 0);
        QCOMPARE(m_host->shownText(), QString());
    }
};

// Widgets need the full application object this macro creates. The moc file is included below
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TstUiNotices)
#include "tst_ui_notices.moc"
