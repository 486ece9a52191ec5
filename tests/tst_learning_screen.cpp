/*
 * Drives the learning page in a real window against a fake HTTP service and checks both what the
 * page shows and what it sends. A test first routes its replies, then opens a LearningWindow,
 * whose screen loads the record from /api/learning, and waits for record() before it reads labels
 * or clicks. Actions go out as POST, PUT or DELETE; the tests tell success from failure by the
 * notice text and by the number of record loads. Replies arrive asynchronously, so waiting checks
 * come before immediate ones. The service and state are set up anew by initEach and stopped by
 * cleanup.
 */
#include "models/LearningRecord.h"
#include "screens/learning/LearningScreen.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/ElidedLabel.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct LearningWindow : PageWindow {
    // Turns null when the page is deleted, which closedPageShowsNothing waits for. The lookups
    // below then return an empty list or null instead of touching a dead screen.
    QPointer<LearningScreen> screen;

    explicit LearningWindow(AppState* state)
        : PageWindow({1000, 760}) {
        screen = push(new LearningScreen(*state));
    }
    // Finds widgets by object name. Tests pick cards and rows from the list by index, so they
    // count on its order being that of the record.
    template <typename T> QList<T*> all(const char* name) const {
        return screen ? screen->findChildren<T*>(QLatin1String(name)) : QList<T*>{};
    }
    template <typename T> T* find(const char* name) const {
        return screen ? screen->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    // The lines that the elided labels of that name show at their width.
    QList<QStringList> shownLines(const char* name) const {
        QList<QStringList> out;
        // Works the lines out again from the label's present text, font and width, with the limit
        // of eight that the cards have. The result is only meaningful once the layout has given
        // the label its final width.
        for (ElidedLabel* label : all<ElidedLabel>(name))
            out << ElidedLabel::linesFor(label->text(), label->font(), label->width(), 8);
        return out;
    }
    QStringList texts(const char* name) const {
        QStringList out;
        for (QLabel* label : all<QLabel>(name))
            out << label->text();
        return out;
    }
    // The open dialog of that name, once it is there.
    QDialog* dialog(const char* name) const {
        // Some dialogs open only after a reply, so this polls for up to five seconds. The wait's
        // own result is dropped because a null return already says that no dialog came; callers
        // check it before use.
        QDialog* found = nullptr;
        (void)QTest::qWaitFor(
            [&] { return (found = screen ? screen->findChild<QDialog*>(QLatin1String(name)) : nullptr); },
            5000);
        return found;
    }
};

// Mixes complete and sparse entries on purpose: the second proposal has no title, "when" or
// evidence, the third is a string and gets no card, and the second insights entry is empty. The id
// and skill name "tax/2025 summary" hold a slash and a blank, so that the request tests can see
// how they are encoded in a path.
const char* const filled = R"({
  "proposals": [
    {"id": "p1", "title": "Monthly spend summary", "name": "spend_summary", "when": "At the start of a month",
     "instructions": "1\n2\n3\n4\n5\n6\n7\n8\n9\n10", "evidence": [{}, {}, {}]},
    {"id": "tax/2025 summary", "name": "tax_summary", "instructions": "Sum the receipts."},
    "not a proposal"
  ],
  "published": [{"name": "tax/2025 summary"}, {"name": "flight_checkin"}],
  "insights": [{"insights": ["You book trains on Fridays", "Receipts come by mail"]}, {"insights": []}],
  "state": {"last_run_at": "2026-12-14T09:12:00", "last_result": "2 proposals from 9 conversations"}
})";

} // namespace

class TstLearningScreen : public TestCase, public StateTestBed {
    Q_OBJECT

    void initEach() override {
        // Sets the light theme before each test's widgets exist; reloadKeepsWhatStays switches to
        // dark and does not switch back.
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        // QVERIFY returns from the function on failure, so the state is made only when the service
        // has started.
        QVERIFY(start());
        makeState();
    }
    // May be called again while a page is open: the next load then gets the new record, as
    // reloadKeepsWhatStays needs.
    void routeRecord(const Json& record, int status = 200) {
        service->route("GET", QStringLiteral("/api/learning"), FakeReply::json(record, status));
    }
    // Opening the page accounts for the first load, so 2 means that an action made the page load
    // again and 1 that it did not.
    int loads() const { return service->count("GET", QStringLiteral("/api/learning")); }

private Q_SLOTS:
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    void cleanup() { stop(); }

    void showsTheRecord() {
        routeRecord(Json::parse(filled));
        LearningWindow w(state.get());
        QCOMPARE(w.screen->title(), QStringLiteral("Learned skills"));
        // The load runs on after the constructor returns; before the record is there, the labels
        // compared below would be missing.
        QTRY_VERIFY(w.screen->record());
        QCOMPARE(w.texts("proposalTitle"), QStringList({"Monthly spend summary", "tax_summary"}));
        // Only a proposal with a "when" has the line.
        QCOMPARE(w.texts("proposalWhen"), QStringList({"When: At the start of a month"}));
        // The number is that of the evidence entries, whatever they hold: three empty objects give
        // 3, and a missing list gives 0.
        QCOMPARE(w.texts("proposalEvidence"),
                 QStringList({"from 3 conversation(s)", "from 0 conversation(s)"}));
        // Instructions are cut after eight lines on the card.
        QCOMPARE(w.shownLines("proposalInstructions").first().join(QLatin1Char('|')),
                 QStringLiteral("1|2|3|4|5|6|7|8…"));
        QCOMPARE(w.texts("skillName"), QStringList({"tax/2025 summary", "flight_checkin"}));
        // The lines of all insight entries form one list; the empty second entry adds nothing to
        // it.
        QCOMPARE(w.texts("insightLine"),
                 QStringList({"• You book trains on Fridays", "• Receipts come by mail"}));
        // Joins "last_run_at", here 2026-12-14T09:12:00 written as "Dec 14 9:12 AM", with the text
        // of "last_result".
        QCOMPARE(w.texts("lastPass"),
                 QStringList({"Last pass Dec 14 9:12 AM · 2 proposals from 9 conversations"}));
        QVERIFY(w.texts("proposalsEmpty").isEmpty());
        QVERIFY(w.texts("publishedEmpty").isEmpty());
    }

    // A card shows at most eight lines of instructions, wrapped lines counted, and a cut ends in
    // an ellipsis; the text's own line breaks stay.
    void instructionsCut_data() {
        QTest::addColumn<QString>("instructions");
        QTest::addColumn<int>("width"); // of the window
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        const QString step = QStringLiteral(
            "Read last month's transactions from the bank statements and group them by category, "
            "then compare each category with the month before. ");
        QTest::newRow("short") << "Sum the receipts." << 1000 << 1 << false;
        QTest::newRow("eight lines exactly") << "1\n2\n3\n4\n5\n6\n7\n8" << 1000 << 8 << false;
        QTest::newRow("ninth line") << "1\n2\n3\n4\n5\n6\n7\n8\n9" << 1000 << 8 << true;
        // The eighth line is "Most." and a ninth follows, so the cut falls right after a full
        // stop. The card has to end in "Most…", not "Most.…".
        QTest::newRow("cut after full stops") << "Step one.\nStep two.\nStep three.\nStep four.\nStep "
                                                 "five.\nStep six.\nStep seven.\nMost.\nLast."
                                              << 1000 << 8 << true;
        // Six lines in the source, but the long steps wrap at this width and pass the limit, so
        // the cut comes from wrapping alone. The next row has the same kind of text in a wide
        // window, where three source lines stay three.
        QTest::newRow("wrapped, narrow")
            << "1. " + step + "\n2. " + step + "\n3. " + step + "\n4. " + step + "\n5. " + step + "\n6. Done."
            << 520 << 8 << true;
        QTest::newRow("wrapped fits when wide")
            << "1. " + step + "\n2. " + step + "\n3. Done." << 1400 << 3 << false;
    }
    void instructionsCut() {
        QFETCH(QString, instructions);
        QFETCH(int, width);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        Json record = Json::object();
        record["proposals"] =
            Json::array({Json{{"id", "p1"}, {"name", "steps"}, {"instructions", json::toStd(instructions)}}});
        routeRecord(record);
        LearningWindow w(state.get());
        // The width of the window decides where the labels wrap, so it is set before the lines are
        // counted.
        w.window.resize(width, 760);
        QTRY_VERIFY(w.screen->record());
        // Polls because the label may get its final width only after the record has arrived.
        // value(0) gives an empty list while there is no label yet, where first() would not be
        // allowed; below, the label is known to exist.
        QTRY_COMPARE(w.shownLines("proposalInstructions").value(0).size(), lines);
        const QStringList shown = w.shownLines("proposalInstructions").first();
        QCOMPARE(shown.last().endsWith(QStringLiteral("…")), cut);
        // The ellipsis stands for a sentence's full stop rather than after it.
        QVERIFY2(!shown.last().endsWith(QStringLiteral(".…")), qPrintable(shown.last()));
        // What shows is the text from its start.
        QVERIFY(instructions.simplified().startsWith(QString(shown.first()).remove(QStringLiteral("…"))));
    }

    void emptyAndFailedLoads_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("insightsHeading");
        QTest::newRow("failure") << R"({"detail": "boom"})" << 500 << false;
        QTest::newRow("not a map") << "[1, 2]" << 200 << false;
        // The heading depends on there being insight entries, not lines: two entries without any
        // text still show it. "yesterday" is not a readable time, so no last pass is shown.
        QTest::newRow("empty insight records")
            << R"({"insights": [{"insights": []}, {}], "state": {"last_run_at": "yesterday"}})" << 200
            << true;
    }
    void emptyAndFailedLoads() {
        QFETCH(QString, reply);
        QFETCH(int, status);
        routeRecord(Json::parse(reply.toStdString()), status);
        LearningWindow w(state.get());
        // record() is set after a failed load as well, so the page shows its empty texts instead
        // of staying in a loading state.
        QTRY_VERIFY(w.screen->record());
        QCOMPARE(w.texts("proposalsEmpty"),
                 QStringList({"None waiting. Proposals appear after a few conversations of the same kind."}));
        QCOMPARE(w.texts("publishedEmpty"), QStringList({"No learned skills yet."}));
        // QTEST compares with the data column of that name directly, which is why there is no
        // QFETCH for it.
        QTEST(!w.texts("insightsHeading").isEmpty(), "insightsHeading");
        QVERIFY(w.texts("insightLine").isEmpty());
        QVERIFY(w.texts("lastPass").isEmpty());
        // No notice for a failed load.
        QCOMPARE(w.host->shownText(), QString());
    }

    void learningPass_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("notice");
        // "skipped" takes precedence: the proposal and the three runs in the same reply do not
        // appear in the notice.
        QTest::newRow("skipped") << R"({"skipped": true, "proposals": [{}], "runs": 3})" << 200
                                 << "Nothing new to learn from yet.";
        QTest::newRow("two from nine")
            << R"({"proposals": [{}, {}], "runs": 9})" << 200 << "2 proposals from 9 conversations.";
        QTest::newRow("one") << R"({"proposals": [{}], "runs": 1})" << 200
                             << "1 proposal from 1 conversations.";
        // A reply without "proposals" counts as zero proposals and is still a success, so the page
        // loads again.
        QTest::newRow("none") << R"({"runs": 4})" << 200 << "0 proposals from 4 conversations.";
        QTest::newRow("failure") << R"({"detail": "Busy"})" << 409 << "HTTP 409: Busy";
    }
    void learningPass() {
        QFETCH(QString, reply);
        QFETCH(int, status);
        routeRecord(Json::object());
        // The held reply stays back until release(), which gives the test time to look at the
        // button while the pass is running.
        service->route("POST", QStringLiteral("/api/learning/run"),
                       FakeReply::json(Json::parse(reply.toStdString()), status).held());
        LearningWindow w(state.get());
        QTRY_VERIFY(w.screen->record());
        auto* learn = w.find<QPushButton>("learnNow");
        QCOMPARE(learn->text(), QStringLiteral("Learn now"));
        QTest::mouseClick(learn, Qt::LeftButton);
        // Once the service holds the request, the page is surely between click and reply; the busy
        // text and the disabled button are checked in that span.
        QTRY_COMPARE(service->heldCount(), 1);
        QCOMPARE(learn->text(), QStringLiteral("Learning…"));
        QVERIFY(!learn->isEnabled());
        QVERIFY(service->requestsTo("POST", QStringLiteral("/api/learning/run")).first().body.isEmpty());
        service->release();
        QTRY_VERIFY(!w.screen->running());
        QTEST(w.host->shownText(), "notice");
        QCOMPARE(learn->text(), QStringLiteral("Learn now"));
        QVERIFY(learn->isEnabled());
        // Compared without waiting, so the second load must have reached the service by the time
        // running() turns false. A failed pass leaves the record as it was and loads nothing.
        QCOMPARE(loads(), status == 200 ? 2 : 1);
    }

    void publishSendsTheEditedText() {
        routeRecord(Json::parse(filled));
        // The "*" stands for the proposal id in the path; the same pattern later finds the request
        // again.
        service->route("POST", QStringLiteral("/api/learning/proposals/*/publish"),
                       FakeReply::json(Json::object()));
        LearningWindow w(state.get());
        QTRY_VERIFY(w.screen->record());
        // The second proposal has no title: its name stands in, and its "When:" is empty.
        w.all<QPushButton>("publishButton").at(1)->click();
        QDialog* dialog = w.dialog("publishDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
                 QStringLiteral("Publish \"tax_summary\""));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("dialogLine"))->text(), QStringLiteral("When: "));
        auto* field = dialog->findChild<QPlainTextEdit*>(QStringLiteral("dialogField"));
        QCOMPARE(field->toPlainText(), QStringLiteral("Sum the receipts."));
        field->setPlainText(QStringLiteral("Sum the receipts by month."));
        dialog->findChild<QPushButton*>(QStringLiteral("dialogConfirm"))->click();
        // The reload follows a successful publish, so once it is counted the POST has been
        // recorded and can be read.
        QTRY_COMPARE(loads(), 2);
        const FakeRequest sent =
            service->requestsTo("POST", QStringLiteral("/api/learning/proposals/*/publish")).first();
        // The slash in the id is sent as %2F, which keeps the id a single path segment; a bare
        // slash would split it in two and address another path.
        QCOMPARE(sent.rawPath, QByteArray("/api/learning/proposals/tax%2F2025%20summary/publish"));
        QCOMPARE(sent.json(), Json::parse(R"({"instructions": "Sum the receipts by month."})"));
    }

    void cancelSendsNothing() {
        routeRecord(Json::parse(filled));
        LearningWindow w(state.get());
        QTRY_VERIFY(w.screen->record());
        w.all<QPushButton>("publishButton").first()->click();
        QDialog* dialog = w.dialog("publishDialog");
        QVERIFY(dialog);
        // Long instructions are whole in the dialog.
        QCOMPARE(dialog->findChild<QPlainTextEdit*>(QStringLiteral("dialogField"))->toPlainText(),
                 QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"));
        dialog->findChild<QPushButton*>(QStringLiteral("dialogCancel"))->click();
        // Nothing is expected to happen, so there is no event to wait for; the count is taken
        // after settling so that a late request would still be seen. The one request is the page's
        // own load.
        QVERIFY(settled());
        QCOMPARE(service->requests().size(), 1);
    }

    // A failed save must not lose what was typed: the dialog comes back with it.
    void failedSaveKeepsTheText_data() {
        QTest::addColumn<bool>("skill");
        QTest::newRow("publish") << false;
        QTest::newRow("skill edit") << true;
    }
    // Runs the same steps for both dialogs. The publish dialog takes its text from the record,
    // while the skill dialog fetches it first, so the GET route matters to the second row alone.
    void failedSaveKeepsTheText() {
        QFETCH(bool, skill);
        routeRecord(Json::parse(filled));
        service->route("POST", QStringLiteral("/api/learning/proposals/*/publish"),
                       FakeReply::json(Json{{"detail", "Too long"}}, 422));
        service->route("GET", QStringLiteral("/api/learning/skills/*"),
                       FakeReply::json(Json{{"content", "Old text"}}));
        service->route("PUT", QStringLiteral("/api/learning/skills/*"),
                       FakeReply::json(Json{{"detail", "Too long"}}, 422));
        LearningWindow w(state.get());
        QTRY_VERIFY(w.screen->record());
        const char* name = skill ? "skillDialog" : "publishDialog";
        if (skill)
            w.all<QPushButton>("viewSkill").first()->click();
        else
            w.all<QPushButton>("publishButton").first()->click();
        // Guarded because confirming destroys this dialog while the test still holds it.
        QPointer<QDialog> dialog = w.dialog(name);
        QVERIFY(dialog);
        if (skill) {
            QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
                     QStringLiteral("tax/2025 summary"));
            // The dialog is open by now, so the request for the skill's text must already have
            // been made.
            QCOMPARE(service->requestsTo("GET", QStringLiteral("/api/learning/skills/*")).first().rawPath,
                     QByteArray("/api/learning/skills/tax%2F2025%20summary"));
        }
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("dialogField"))
            ->setPlainText(QStringLiteral("My edit ✍️"));
        dialog->findChild<QPushButton*>(QStringLiteral("dialogConfirm"))->click();
        // The first dialog has to be gone before the search below: both have the same name, and
        // the old one could be taken for the reopened one.
        QTRY_VERIFY(!dialog);
        QTRY_COMPARE(w.host->shownText(), QStringLiteral("HTTP 422: Too long"));
        QDialog* again = w.dialog(name);
        QVERIFY(again);
        QCOMPARE(again->findChild<QPlainTextEdit*>(QStringLiteral("dialogField"))->toPlainText(),
                 QStringLiteral("My edit ✍️"));
        // Nothing was saved, so the record on the page is still current and is not fetched again.
        QCOMPARE(loads(), 1);
        if (skill) {
            const FakeRequest put =
                service->requestsTo("PUT", QStringLiteral("/api/learning/skills/*")).first();
            QCOMPARE(put.rawPath, QByteArray("/api/learning/skills/tax%2F2025%20summary"));
            QCOMPARE(put.json(), Json::parse(R"({"content": "My edit ✍️"})"));
        }
        again->reject();
    }

    // Saving a skill changes its text but not the record's list of names, so unlike a publish it
    // causes no reload, and success gives no notice.
    void savedSkillReloadsNothing() {
        routeRecord(Json::parse(filled));
        service->route("GET", QStringLiteral("/api/learning/skills/*"), FakeReply::json(Json::object()));
        service->route("PUT", QStringLiteral("/api/learning/skills/*"), FakeReply::json(Json::object()));
        LearningWindow w(state.get());
        QTRY_VERIFY(w.screen->record());
        w.all<QPushButton>("viewSkill").at(1)->click();
        QPointer<QDialog> dialog = w.dialog("skillDialog");
        QVERIFY(dialog);
        // A missing "content" is an empty text.
        QCOMPARE(dialog->findChild<QPlainTextEdit*>(QStringLiteral("dialogField"))->toPlainText(), QString());
        dialog->findChild<QPushButton*>(QStringLiteral("dialogConfirm"))->click();
        QTRY_COMPARE(service->count("PUT", QStringLiteral("/api/learning/skills/*")), 1);
        // Waits on after the PUT was counted, since a reload or a notice would come only after its
        // reply.
        QVERIFY(settled());
        QCOMPARE(loads(), 1);
        QCOMPARE(w.host->shownText(), QString());
    }

    // A reload and a theme change update the page in place: the cards and rows that stay are the
    // same widgets, the page stays where it was scrolled to, what went is gone and what came is
    // there, and the kept rows take the new colours.
    void reloadKeepsWhatStays() {
        // Builds a record with the given proposals, each id doubling as the name, and with skills
        // numbered from 0: 30 skills end at "skill 29", so 31 add "skill 30".
        const auto record = [](const QStringList& proposals, int skills) {
            Json json = Json::parse(R"({"proposals": [], "published": [], "insights": []})");
            for (const QString& id : proposals)
                json["proposals"].push_back(
                    {{"id", id.toStdString()}, {"name", id.toStdString()}, {"instructions", "Do it."}});
            for (int i = 0; i < skills; ++i)
                json["published"].push_back({{"name", QStringLiteral("skill %1").arg(i).toStdString()}});
            return json;
        };
        routeRecord(record({"p1", "p2"}, 30));
        LearningWindow w(state.get());
        QTRY_VERIFY(w.screen->record());
        const auto card = [&w](const QString& id) -> QWidget* {
            for (QWidget* card : w.all<QWidget>("proposalCard"))
                if (card->accessibleName() == id) return card;
            return nullptr;
        };
        const auto skill = [&w](const QString& name) -> QWidget* {
            for (QWidget* row : w.all<QWidget>("skillRow"))
                if (row->accessibleName() == name) return row;
            return nullptr;
        };
        // If the page rebuilt its cards, these would turn null and the comparisons below would
        // fail. A plain pointer could by chance equal the address of a new widget.
        QPointer<QWidget> kept = card(QStringLiteral("p1"));
        QPointer<QWidget> keptSkill = skill(QStringLiteral("skill 12"));
        QVERIFY(kept && keptSkill && card(QStringLiteral("p2")));
        auto* scroll = w.find<QScrollArea>("learningScroll");
        // Thirty skills make the page taller than the window. Without a scroll range, middle would
        // be 0 and a page that jumped to the top would pass unnoticed.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        const int middle = scroll->verticalScrollBar()->maximum() / 2;
        scroll->verticalScrollBar()->setValue(middle);

        // The new reply is routed before the click, so the refresh gets p3 in place of p2 and one
        // skill more. The changed skill count is also what tells the new record from the old one.
        routeRecord(record({"p1", "p3"}, 31));
        w.find<QToolButton>("refreshButton")->click();
        QTRY_COMPARE(w.screen->record()->published.size(), 31);
        QCOMPARE(card(QStringLiteral("p1")), kept.data());
        QCOMPARE(skill(QStringLiteral("skill 12")), keptSkill.data());
        QVERIFY(!card(QStringLiteral("p2")));
        QVERIFY(card(QStringLiteral("p3")));
        QVERIFY(skill(QStringLiteral("skill 30")));
        QCOMPARE(scroll->verticalScrollBar()->value(), middle);

        // No load is involved here: the kept row has to survive the change of theme and take its
        // text colour from the new tokens.
        KeltoThemeX::apply(buildTheme(Brightness::Dark, QStringLiteral("default"), false));
        QCOMPARE(skill(QStringLiteral("skill 12")), keptSkill.data());
        QCOMPARE(scroll->verticalScrollBar()->value(), middle);
        const QLabel* name = keptSkill->findChild<QLabel*>(QStringLiteral("skillName"));
        QCOMPARE(name->palette().color(QPalette::WindowText), KeltoThemeX::tokens().text);
    }

    void dismissAndRemove_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("rawPath");
        QTest::newRow("dismiss") << QByteArray("POST") << "/api/learning/proposals/*/dismiss" << 200
                                 << QByteArray("/api/learning/proposals/tax%2F2025%20summary/dismiss");
        QTest::newRow("dismiss fails") << QByteArray("POST") << "/api/learning/proposals/*/dismiss" << 404
                                       << QByteArray("/api/learning/proposals/tax%2F2025%20summary/dismiss");
        QTest::newRow("remove") << QByteArray("DELETE") << "/api/learning/skills/*" << 200
                                << QByteArray("/api/learning/skills/tax%2F2025%20summary");
        QTest::newRow("remove fails") << QByteArray("DELETE") << "/api/learning/skills/*" << 404
                                      << QByteArray("/api/learning/skills/tax%2F2025%20summary");
    }
    // The second proposal's id and the first skill's name are the same text, so both actions must
    // put the same encoded segment in their paths.
    void dismissAndRemove() {
        QFETCH(QByteArray, method);
        QFETCH(QString, pattern);
        QFETCH(int, status);
        routeRecord(Json::parse(filled));
        service->route(
            method, pattern,
            FakeReply::json(status == 200 ? Json::object() : Json{{"detail", "Not Found"}}, status));
        LearningWindow w(state.get());
        QTRY_VERIFY(w.screen->record());
        if (method == "POST")
            w.all<QPushButton>("dismissButton").at(1)->click();
        else
            w.all<QPushButton>("removeSkill").first()->click();
        QTRY_COMPARE(service->count(method, pattern), 1);
        const FakeRequest sent = service->requestsTo(method, pattern).first();
        QTEST(sent.rawPath, "rawPath");
        QVERIFY(sent.body.isEmpty());
        // A success is seen by the second load. After a failure the notice is awaited first, so
        // that the load count is read once the reply has been handled.
        if (status == 200) {
            QTRY_COMPARE(loads(), 2);
        } else {
            QTRY_COMPARE(w.host->shownText(), QStringLiteral("HTTP 404: Not Found"));
            QCOMPARE(loads(), 1);
        }
    }

    void closedPageShowsNothing() {
        routeRecord(Json::object());
        service->route("POST", QStringLiteral("/api/learning/run"),
                       FakeReply::json(Json{{"runs", 1}}).held());
        LearningWindow w(state.get());
        QTRY_VERIFY(w.screen->record());
        QTest::mouseClick(w.find<QPushButton>("learnNow"), Qt::LeftButton);
        QTRY_COMPARE(service->heldCount(), 1);
        w.screen->requestBack();
        // The page must be destroyed before the reply is let go; otherwise the reply would reach a
        // live page and the test would show nothing about a closed one.
        QTRY_VERIFY(!w.screen);
        service->release();
        QVERIFY(settled());
        // The notice host belongs to the window and outlives the page, so it can still tell
        // whether the late reply produced a notice. The single load is the one from opening.
        QCOMPARE(w.host->shownText(), QString());
        QCOMPARE(loads(), 1);
    }
};

QTEST_MAIN(TstLearningScreen)
#include "tst_learning_screen.moc"
