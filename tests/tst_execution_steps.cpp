/*
 * Tests the folding step panel of a conversation at two levels: the plain functions that order
 * steps and word their times, and the widget that shows the results. The function tests are
 * tables, with steps written as short words that parseSteps turns into StepItem lists and labels
 * turns back into text. The widget tests pass steps, a start time and a character count to
 * setInputs, then find child widgets by object name and read what they show. Times are offsets
 * from t0, and a FixedClock stands in for the real time wherever elapsed time is shown, so
 * expected texts are exact.
 */
#include "fixtures/RunFixtures.h"
#include "screens/conversation/ExecutionSteps.h"
#include "screens/conversation/FadingLine.h"
#include "screens/conversation/PulsingDot.h"
#include "screens/conversation/StepDisplay.h"
#include "support/FixedClock.h"
#include "support/TestCase.h"
#include "support/ViewHost.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

const QDateTime t0(QDate(2026, 3, 14), QTime(9, 30));

// "A", "B+", "C!" read as: a running step A, a done step B, a done step C that failed. A number
// after the name is its time in seconds after t0 (start when running, end when done).
QList<StepItem> parseSteps(const QString& spec) {
    // An empty spec gives an empty list, because empty parts are skipped instead of becoming a
    // step without a name.
    QList<StepItem> steps;
    for (const QString& word : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Names are one letter long; whatever follows is read as marks and a number.
        const QString name = word.left(1);
        const bool done = word.contains(QLatin1Char('+')) || word.contains(QLatin1Char('!'));
        StepItem step(name, QStringLiteral("tool_") + name, {}, done);
        step.ok = !word.contains(QLatin1Char('!'));
        // A running step without a number therefore starts at t0, and a done step without one
        // keeps an unset end time, which is how restored steps look.
        step.startedAt = t0;
        bool timed = false;
        // "B!4" loses its name and mark and leaves "4", while "A+" leaves an empty string, for
        // which toInt sets timed to false.
        const int at = word.mid(1).remove(QLatin1Char('+')).remove(QLatin1Char('!')).toInt(&timed);
        if (timed) {
            if (done)
                step.endedAt = t0.addSecs(at);
            else
                step.startedAt = t0.addSecs(at);
        }
        steps << step;
    }
    return steps;
}

// Writes a list in the form of the table's order column, so a wrong order shows up readably in the
// failure message.
QString labels(const QList<StepItem>& steps) {
    QStringList names;
    for (const StepItem& step : steps)
        names << step.label;
    return names.join(QLatin1Char(' '));
}

// Sends a full left click straight to the given widget, whichever child lies at that point.
// sendEvent returns after the handlers have run, so a caller can check the result at once.
void click(QWidget* widget) {
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      {});
    // The set of held buttons is empty here because the left button is already up when a release
    // is delivered.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, {}, {});
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data has added.
class TestExecutionSteps : public TestCase {
    Q_OBJECT
private Q_SLOTS:
    // In every row with steps the current step is the last one of the expected order, running or
    // not.
    void displayOrder_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("current");
        // B ends at 5, later than both starts, and still comes first: being done outranks the
        // times.
        QTest::newRow("done before running") << "A1 B+5 C3"
                                             << "B A C"
                                             << "C";
        // The ends are 9, 2 and 5, so the step that finished last is also the current one.
        QTest::newRow("done by end time") << "A+9 B+2 C+5"
                                          << "B C A"
                                          << "A";
        QTest::newRow("running by start time") << "A7 B2 C4"
                                               << "B C A"
                                               << "A";
        // Without end times there is nothing to sort by, so the given order has to survive.
        QTest::newRow("restored keep their order") << "A+ B+ C+"
                                                   << "A B C"
                                                   << "C";
        // C ended at 1 and B failed at 4, so they sort by end time alike, ahead of the running A.
        QTest::newRow("failed stays among the done") << "A2 B!4 C+1"
                                                     << "C B A"
                                                     << "A";
        // A and B both end at 3 and stay in the order given; only C, which ended at 1, moves ahead
        // of them.
        QTest::newRow("equal times keep position") << "A+3 B+3 C+1"
                                                   << "C A B"
                                                   << "B";
        // Timed and untimed done steps compare differently pair by pair; the order must still be
        // one arrangement of all steps.
        QTest::newRow("timed and untimed mix") << "A+1 B+ C+2 D+0"
                                               << "A B D C"
                                               << "C";
        QTest::newRow("no steps") << ""
                                  << ""
                                  << "";
    }
    void displayOrder() {
        QFETCH(QString, given);
        QFETCH(QString, order);
        QFETCH(QString, current);
        const QList<StepItem> steps = parseSteps(given);
        const QList<StepItem> sorted = sortStepsForDisplay(steps);
        QCOMPARE(labels(sorted), order);
        // Sorting must leave the caller's list as it was, so it is compared with a fresh reading
        // of the same spec.
        QCOMPARE(labels(steps), labels(parseSteps(given)));
        const auto now = stepText::currentStep(sorted);
        // With no steps there is no current step, which the table writes as an empty string.
        QCOMPARE(now ? now->label : QString(), current);
    }

    // One table serves five functions, and kind picks the one to call. The value is a double so
    // that fractions and infinity fit; duration and phase take it as milliseconds, seconds as
    // seconds, tokens as a count and estimate as a number of characters.
    void texts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // Part seconds are dropped, not rounded: 42.999 s is still 42s.
        QTest::newRow("duration under a minute") << "duration" << 42999.0 << "42s";
        QTest::newRow("duration at a minute") << "duration" << 60000.0 << "1m 00s";
        QTest::newRow("duration pads seconds") << "duration" << 65000.0 << "1m 05s";
        // Minutes are never carried into hours, so 3600000 ms reads as 60 minutes.
        QTest::newRow("duration has no hours") << "duration" << 3600000.0 << "60m 00s";
        // A negative duration, as after a clock set back, is held at zero.
        QTest::newRow("duration negative") << "duration" << -4000.0 << "0s";
        QTest::newRow("seconds tenths") << "seconds" << 3.44 << "3.4s";
        // The value before rounding picks the form: 9.96 is below ten and keeps its decimal, even
        // though it rounds to 10.0.
        QTest::newRow("seconds rounds into ten") << "seconds" << 9.96 << "10.0s";
        QTest::newRow("seconds whole") << "seconds" << 12.3 << "12s";
        // Likewise 59.6 is below sixty, so it stays in plain seconds and reads 60s instead of 1m
        // 00s.
        QTest::newRow("seconds rounds to sixty") << "seconds" << 59.6 << "60s";
        QTest::newRow("seconds as duration") << "seconds" << 61.2 << "1m 01s";
        // Rounding comes before the split into minutes: 119.5 becomes 120 and then 2m 00s, so a
        // text like 1m 60s can't arise.
        QTest::newRow("seconds rounds up a minute") << "seconds" << 119.5 << "2m 00s";
        // A service's absurd duration is held at a thousand years instead of overflowing.
        QTest::newRow("seconds far too large") << "seconds" << 1e308 << "525600000m 00s";
        // Infinity meets the same limit: 1000 years of 365 days with 1440 minutes each make
        // 525600000 minutes.
        QTest::newRow("seconds infinite")
            << "seconds" << std::numeric_limits<double>::infinity() << "525600000m 00s";
        QTest::newRow("tokens plain") << "tokens" << 999.0 << "999";
        QTest::newRow("tokens at a thousand") << "tokens" << 1000.0 << "1.0k";
        // 1.25 lies exactly between two tenths and goes up; rounding half to even would give 1.2k.
        QTest::newRow("tokens rounds tenths") << "tokens" << 1250.0 << "1.3k";
        QTest::newRow("tokens below ten thousand") << "tokens" << 9949.0 << "9.9k";
        // As with seconds, 9960 is below ten thousand before rounding and so keeps its decimal.
        QTest::newRow("tokens rounds into ten") << "tokens" << 9960.0 << "10.0k";
        QTest::newRow("tokens whole thousands") << "tokens" << 12499.0 << "12k";
        // From ten thousand on whole thousands are shown, with halves going up: 99.5 becomes 100.
        QTest::newRow("tokens rounds whole") << "tokens" << 99500.0 << "100k";
        // Each phase starts exactly on its limit, so 7999 ms is the last millisecond of the first
        // one.
        QTest::newRow("phase start") << "phase" << 7999.0 << "Thinking…";
        QTest::newRow("phase future start") << "phase" << -3000.0 << "Thinking…";
        QTest::newRow("phase eight") << "phase" << 8000.0 << "Working through it…";
        QTest::newRow("phase thirty") << "phase" << 30000.0 << "Still working…";
        QTest::newRow("phase seventy-five") << "phase" << 75000.0 << "Almost there…";
        // The estimate is a quarter of the characters with halves rounded up: 1 gives 0.25 and so
        // 0, 2 gives 0.5 and so 1, 3997 gives 999.25 and 3998 gives 999.5.
        QTest::newRow("estimate one char") << "estimate" << 1.0 << "0";
        QTest::newRow("estimate half rounds up") << "estimate" << 2.0 << "1";
        QTest::newRow("estimate below") << "estimate" << 3997.0 << "999";
        QTest::newRow("estimate over") << "estimate" << 3998.0 << "1000";
    }
    void texts() {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(QString, expected);
        const auto whole = static_cast<qint64>(value);
        // A kind that no line below knows leaves this empty, and the row fails because no expected
        // text is empty.
        QString got;
        if (kind == QLatin1String("duration")) got = stepText::duration(whole);
        if (kind == QLatin1String("seconds")) got = stepText::seconds(value);
        if (kind == QLatin1String("tokens")) got = stepText::tokens(whole);
        if (kind == QLatin1String("phase")) got = stepText::phase(whole);
        if (kind == QLatin1String("estimate")) got = QString::number(stepText::tokenEstimate(whole));
        QCOMPARE(got, expected);
    }

    void rowElapsed_data() {
        QTest::addColumn<bool>("done");
        QTest::addColumn<double>("reported"); // < 0: none
        QTest::addColumn<int>("endedMs");     // < 0: no end time
        QTest::addColumn<int>("ageMs");       // how long ago the step started
        QTest::addColumn<QString>("expected");
        // The reported 0.4 s is too short to show, and the 5 s between start and end must not take
        // its place.
        QTest::newRow("reported under half") << true << 0.4 << 5000 << 6000 << "";
        QTest::newRow("reported half") << true << 0.5 << 5000 << 6000 << "0.5s";
        QTest::newRow("reported wins over times") << true << 12.3 << 5000 << 6000 << "12s";
        QTest::newRow("reported over a minute") << true << 61.2 << -1 << 0 << "1m 01s";
        // The step's own end counts, not the present: 3.4 s between start and end, although it
        // started 6 s ago.
        QTest::newRow("from end time") << true << -1.0 << 3400 << 6000 << "3.4s";
        // A done step with neither a reported time nor an end has an unknown duration, so its age
        // of 6 s must not be shown as one.
        QTest::newRow("restored shows none") << true << -1.0 << -1 << 6000 << "";
        QTest::newRow("running young") << false << -1.0 << -1 << 499 << "";
        // Half a second is the first time shown, for running steps as for reported times.
        QTest::newRow("running from half") << false << -1.0 << -1 << 500 << "0.5s";
        QTest::newRow("running long") << false << -1.0 << -1 << 75000 << "1m 15s";
    }
    void rowElapsed() {
        QFETCH(bool, done);
        QFETCH(double, reported);
        QFETCH(int, endedMs);
        QFETCH(int, ageMs);
        QFETCH(QString, expected);
        StepItem step(QStringLiteral("Step"), QStringLiteral("tool"), {}, done);
        step.startedAt = t0;
        // Values below zero leave the field unset, which is different from setting it to zero.
        if (reported >= 0) step.elapsedSeconds = reported;
        if (endedMs >= 0) step.endedAt = t0.addMSecs(endedMs);
        QCOMPARE(stepText::rowElapsed(step, t0.addMSecs(ageMs)), expected);
    }

    void statusLine_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("chars");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("expected");
        // 4800 characters are estimated as 1200 tokens and written 1.2k; 12 s is past the 8 s
        // limit of the second phase.
        QTest::newRow("full") << 12 << 4800 << 3 << "Working through it… · 12s · 1.2k tokens out · 3 steps";
        // One character is estimated as 0 tokens, so that part is left out together with its
        // separator.
        QTest::newRow("one char no tokens") << 2 << 1 << 1 << "Thinking… · 2s · 1 step";
        // With no steps the last part goes as well, while 2 characters are just enough for one
        // token.
        QTest::newRow("no steps") << 80 << 2 << 0 << "Almost there… · 1m 20s · 1 tokens out";
    }
    void statusLine() {
        QFETCH(int, seconds);
        QFETCH(int, chars);
        QFETCH(int, steps);
        QFETCH(QString, expected);
        QCOMPARE(stepText::statusLine(t0, chars, steps, t0.addSecs(seconds)), expected);
    }

    // With no steps but a start time, the folded line shows the phase, and it must move on by
    // itself as the clock advances, without another setInputs.
    void foldedLineMovesOnWithTheClock() {
        FixedClock clock(t0.addSecs(5));
        ViewHost host;
        auto& view = *new ExecutionSteps;
        // A short interval lets the panel notice a changed clock within milliseconds, so the waits
        // below stay brief.
        view.setTickInterval(10);
        view.setInputs({}, t0, 0);
        QVERIFY(host.hold(&view, QSize(480, 200)));
        auto* main = view.findChild<FadingLine*>(QStringLiteral("stepsMain"));
        auto* trailing = view.findChild<QLabel*>(QStringLiteral("stepsTrailing"));
        QCOMPARE(main->text(), QStringLiteral("Thinking…"));
        QCOMPARE(trailing->text(), QStringLiteral("5s"));
        const QList<std::pair<int, QString>> checkpoints{
            {8, QStringLiteral("Working through it…")},
            {30, QStringLiteral("Still working…")},
            {75, QStringLiteral("Almost there…")},
        };
        for (const auto& [second, phase] : checkpoints) {
            clock.set(t0.addSecs(second));
            QTRY_COMPARE(main->text(), phase);
            // Compared without waiting: the tick that changed the phase must have updated the time
            // too.
            QCOMPARE(trailing->text(), stepText::duration(second * 1000));
            // A new phase replaces the text outright; fading is kept for a change of step.
            QVERIFY(!main->fading());
        }
        // A clock before the start gives a negative time, which must read as zero and the first
        // phase.
        clock.set(t0.addSecs(-10));
        QTRY_COMPARE(trailing->text(), QStringLiteral("0s"));
        QCOMPARE(main->text(), QStringLiteral("Thinking…"));
    }

    void tickerRunsOnlyWhileShownWithAStart() {
        FixedClock clock(t0);
        ViewHost host;
        auto* view = new ExecutionSteps;
        view->setInputs(fixtures::tripSteps(t0), t0.addSecs(-40), 0);
        // A start time alone is not enough, since the panel has not been shown yet.
        QVERIFY(!view->ticking());
        QVERIFY(host.hold(view, QSize(480, 200)));
        QVERIFY(view->ticking());
        view->hide();
        QVERIFY(!view->ticking());
        view->show();
        QVERIFY(view->ticking());
        // The panel is still visible here, so the missing start is what has to stop the ticker.
        view->setInputs(fixtures::tripSteps(t0), std::nullopt, 0);
        QVERIFY(!view->ticking());
    }

    void foldedLineAnimatesOnlyOnStepChanges() {
        FixedClock clock(t0);
        QList<StepItem> steps = fixtures::tripSteps(t0);
        ViewHost host;
        auto& view = *new ExecutionSteps;
        view.setInputs(steps, t0.addSecs(-40), 0);
        QVERIFY(host.hold(&view, QSize(480, 200)));
        auto* main = view.findChild<FadingLine*>(QStringLiteral("stepsMain"));
        // The accessible name carries both label and detail, so a screen reader gets the whole
        // line.
        QCOMPARE(main->accessibleName(), QStringLiteral("Reading the booking page  goa-stays.example/deals"));
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("stepsTrailing"))->text(),
                 QStringLiteral("40s · 3 steps"));

        // The same step with a new detail is an update, not a step change: the text must follow at
        // once without a fade.
        steps.last().detail = QStringLiteral("goa-stays.example/deals?page=2");
        view.setInputs(steps, t0.addSecs(-40), 0);
        QVERIFY(!main->fading());
        QCOMPARE(main->detail(), steps.last().detail);

        StepItem next(QStringLiteral("Comparing prices"), QStringLiteral("compare"));
        next.startedAt = t0;
        steps << next;
        // The added step is running and becomes the current one, which is the change that does
        // animate.
        view.setInputs(steps, t0.addSecs(-40), 0);
        QVERIFY(main->fading());
        // While the fade runs, text() already returns the new label.
        QCOMPARE(main->text(), QStringLiteral("Comparing prices"));
        QTRY_VERIFY(!main->fading());
    }

    void unfoldsIntoRowsAndStatus() {
        FixedClock clock(t0);
        ViewHost host;
        auto& view = *new ExecutionSteps;
        view.setInputs(fixtures::tripSteps(t0), t0.addSecs(-12), 4800);
        QVERIFY(host.hold(&view, QSize(480, 300)));
        QVERIFY(!view.findChild<QWidget*>(QStringLiteral("stepsUnfolded"))->isVisible());
        click(&view);
        QVERIFY(view.expanded());
        QVERIFY(view.findChild<QWidget*>(QStringLiteral("stepsUnfolded"))->isVisible());
        QVERIFY(!view.findChild<QWidget*>(QStringLiteral("stepsFolded"))->isVisible());
        // The failed step counts as finished, so two of three are done.
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("stepsCount"))->text(), QStringLiteral("2/3"));

        QStringList rows;
        QStringList marks;
        QStringList times;
        for (QWidget* row : view.findChildren<QWidget*>(QStringLiteral("stepRow"))) {
            rows << row->findChild<FadingLine*>(QStringLiteral("stepRowLabel"))->text();
            // A row's mark is named after its state, so the one that is found tells the state; a
            // row with two marks would make the list too long.
            for (const char* kind : {"running", "ok", "failed"})
                if (row->findChild<QWidget*>(QStringLiteral("stepMark_") + QLatin1String(kind)))
                    marks << QLatin1String(kind);
            auto* elapsed = row->findChild<QLabel*>(QStringLiteral("stepRowElapsed"));
            // isVisibleTo asks whether the label is hidden within its own row, whatever the state
            // of the widgets around it. A hidden label counts as no time.
            times << (elapsed->isVisibleTo(row) ? elapsed->text() : QString());
        }
        QCOMPARE(rows,
                 QStringList({"Searching flights", "Checking hotel prices", "Reading the booking page"}));
        QCOMPARE(marks, QStringList({"ok", "failed", "running"}));
        QCOMPARE(times, QStringList({"6.8s", "12s", "12s"}));

        auto* status = view.findChild<FadingLine*>(QStringLiteral("stepsStatus"));
        QCOMPARE(status->text(), QStringLiteral("Working through it… · 12s · 1.2k tokens out · 3 steps"));
        QVERIFY(view.findChild<PulsingDot*>()->pulsing());

        // Restored steps come without a start: the status line goes and the dot stops, but the
        // panel must stay unfolded as the user left it.
        view.setInputs(fixtures::restoredSteps(t0), std::nullopt, 0);
        QVERIFY(view.expanded());
        QVERIFY(!view.findChild<QWidget*>(QStringLiteral("stepsStatusLine"))->isVisible());
        QVERIFY(!view.findChild<PulsingDot*>()->pulsing());
        // Rows of the earlier steps must be gone as soon as setInputs returns, or they would be
        // counted here too.
        QCOMPARE(view.findChildren<QWidget*>(QStringLiteral("stepRow")).size(), 3);

        click(&view);
        QVERIFY(!view.expanded());
        QVERIFY(view.findChild<QWidget*>(QStringLiteral("stepsFolded"))->isVisible());
    }

    void emptyPanelTakesNoSpace() {
        ViewHost host;
        auto& view = *new ExecutionSteps;
        view.setInputs({}, std::nullopt, 0);
        QVERIFY(host.hold(&view, QSize(480, 200)));
        QVERIFY(!view.findChild<QWidget*>(QStringLiteral("stepsBody"))->isVisible());
        // A hint of zero height keeps a layout from leaving a gap where the panel has nothing to
        // show.
        QCOMPARE(view.sizeHint().height(), 0);
        QVERIFY(!view.ticking());
    }

    // Opacity rises evenly from 0.25 to 1 over phase 0 to 1 and falls back the same way up to 2.
    // Phase 0.5 gives 0.25 + 0.5 * 0.75 = 0.625, and 1.5 mirrors it.
    void dotSwingsEachWay_data() {
        QTest::addColumn<double>("phase");
        QTest::addColumn<double>("opacity");
        QTest::newRow("start") << 0.0 << 0.25;
        QTest::newRow("top") << 1.0 << 1.0;
        QTest::newRow("halfway up") << 0.5 << 0.625;
        QTest::newRow("halfway down") << 1.5 << 0.625;
        QTest::newRow("back") << 2.0 << 0.25;
    }
    void dotSwingsEachWay() {
        QFETCH(double, phase);
        QFETCH(double, opacity);
        QVERIFY(qAbs(PulsingDot::opacityAt(phase) - opacity) < 1e-9);
    }
};

// Creates the QApplication that widgets need before the first of them is built.
QTEST_MAIN(TestExecutionSteps)
#include "tst_execution_steps.moc"
