/*
 * Presses the buttons of the campaign page and the review tab in a shown window and checks what
 * goes out to a fake service and what the page shows after. A test sets canned replies on
 * `service`, pushes a screen, acts on its widgets, then compares requests, notices and widget
 * state. A route has to be set before the action that asks for it, and setting it again changes
 * what later requests get. Replies marked held stay back until release(), which lets a test look
 * at the state in between. Request counts are taken before an action and compared as differences.
 */
#include "models/Campaign.h"
#include "models/ReviewItem.h"
#include "screens/network/CampaignScreen.h"
#include "screens/network/CampaignsTab.h"
#include "screens/network/EnrollmentList.h"
#include "screens/network/NetworkScreen.h"
#include "screens/network/ReviewTab.h"
#include "state/NetworkCalls.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/ConfirmDialog.h"
#include "ui/GrowingTextEdit.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"

#include <QAbstractItemModelTester>
#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/LinkOpener.h"

namespace {

// The same strings serve as patterns for route(), count() and requestsTo(), so a canned answer and
// the tally of requests speak of the same address. The star stands where the id goes; tests that
// care about the id look at the path of the recorded request instead.
const QString overviewPath = QStringLiteral("/api/network/overview");
const QString campaignsPath = QStringLiteral("/api/network/campaigns");
const QString campaignPath = QStringLiteral("/api/network/campaigns/*");
const QString launchPath = QStringLiteral("/api/network/campaigns/*/launch");
const QString statusPath = QStringLiteral("/api/network/campaigns/*/status");
const QString peoplePath = QStringLiteral("/api/network/campaigns/*/people");
const QString previewPath = QStringLiteral("/api/network/campaigns/*/preview");
const QString reviewPath = QStringLiteral("/api/network/review");
const QString decidePath = QStringLiteral("/api/network/review/*");

// Two overloads, because the tests hold JSON in two forms: raw string literals in the test body
// come here, while texts fetched from a data row are QStrings and take the one below.
Json parse(const char* text) {
    return Json::parse(text);
}
Json parse(const QString& text) {
    return Json::parse(text.toStdString());
}

// Records what it was asked to open and what the clipboard held at that moment.
class ClipboardWitness : public LinkOpener {
public:
    using LinkOpener::LinkOpener;
    // Runs in step with clipboardAtOpen: entry n of one belongs to entry n of the other, since
    // open() appends to both.
    QStringList opened;
    QStringList clipboardAtOpen;
    // Reading the clipboard here, inside the call, is what proves the order "copy, then open": a
    // text copied afterwards would be missing from the recorded entry. It reports success for
    // whatever it gets, so a "can't be opened" notice in a test never stems from this return
    // value.
    bool open(const QString& url) override {
        opened << url;
        clipboardAtOpen << QGuiApplication::clipboard()->text();
        return true;
    }
};

// The page window, with finders and the notices shown. A campaign page or the network screen is
// pushed over its home page.
struct Window : PageWindow {
    // The size matters to the scrolling test, which needs the content of a campaign with 40 people
    // to overflow the window by more than 400.
    Window()
        : PageWindow({820, 760}) {}
    // Searches the whole window, not just the top page, and gives the first match or null. With no
    // name given, the first child of type T matches whatever it is called.
    template <typename T = QWidget> T* find(const QString& name = {}) const {
        return window.findChild<T*>(name);
    }
    QPushButton* button(const QString& name) const { return find<QPushButton>(name); }
    // The notice shown now, which then closes so that the next one can show.
    QString takeNotice() {
        // The wait sits in a lambda because the QTRY macros leave the enclosing function with a
        // bare `return`, which a function returning QString can't contain. A timeout therefore
        // marks the test failed and still carries on here, with an empty text. Moving `now` on and
        // asking the host to check the time ends the notice without a real wait.
        QString text;
        [&] { QTRY_VERIFY(!(text = host->shownText()).isEmpty()); }();
        now += 60'000;
        host->checkTime();
        return text;
    }
    // No notice shows, and none waits.
    bool quiet() const { return host->shownText().isEmpty() && host->waiting() == 0; }
};

// A campaign reply as the service would send it, with one step and the given number of queued
// people. Every person has a contact, so the rows on the page equal `enrollments`; a test that
// wants somebody without a contact adds that entry itself.
Json campaign(const QString& status, int enrollments, const QString& mode = QStringLiteral("copilot")) {
    Json list = Json::array();
    for (int i = 0; i < enrollments; ++i)
        list.push_back(Json{{"contact", {{"name", "Person " + std::to_string(i)}}}, {"state", "queued"}});
    return Json{{"name", "Founders"},
                {"goal", "Meet founders"},
                {"status", json::toStd(status)},
                {"mode", json::toStd(mode)},
                {"steps", Json::array({Json{{"brief", "Say hi"}, {"delay_days", 0}}})},
                {"enrollments", list}};
}

// Sums up the action buttons in one string, in the fixed order of the names below and not in
// layout order. Hidden or absent buttons are left out and disabled ones are marked, so a draft
// without people reads "Preview messages, Add people, Launch (off), Cancel campaign". One
// comparison thus covers presence, text and enabled state.
QString visibleButtons(QWidget* page) {
    QStringList out;
    for (const char* name :
         {"previewMessages", "addPeople", "launchCampaign", "pauseCampaign", "cancelCampaign"}) {
        // isVisibleTo(page) asks whether the button would show if the page did, so the answer
        // doesn't hang on the state of the window itself.
        auto* button = page->findChild<QPushButton*>(QLatin1String(name));
        if (!button || !button->isVisibleTo(page)) continue;
        out << button->text() + (button->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    return out.join(QStringLiteral(", "));
}

// A button's text as it reads on screen: "&&" is one ampersand, a lone "&" marks a shortcut letter.
QString shownText(const QPushButton* button) {
    QString text = button->text();
    text.replace(QLatin1String("&&"), QStringLiteral("\u0001"));
    text.remove(QLatin1Char('&'));
    return text.replace(QStringLiteral("\u0001"), QStringLiteral("&"));
}

// The figures line as it reads. A narrow page wraps it only after a " · ", so no figure is split
// over two lines and no line starts with the dot: every breaking blank follows a dot.
QString figuresOf(const Window& w) {
    // Walks the ordinary blanks and accepts one only right behind a middle dot (U+00B7). In "up to
    // 20 a day" the inner blanks must therefore be no-break spaces. A breach comes back as a
    // sentence with the offending text, which makes the caller's comparison fail and show it. The
    // test for position 0 also keeps at(at - 1) inside the string.
    const QString shown = w.find<QLabel>(QStringLiteral("campaignFigures"))->text();
    for (qsizetype at = shown.indexOf(QLatin1Char(' ')); at >= 0;
         at = shown.indexOf(QLatin1Char(' '), at + 1))
        if (at == 0 || shown.at(at - 1) != QChar(0x00b7))
            return QStringLiteral("breaks inside a figure: ") + shown;
    // Once the breaks are checked, no-break spaces turn into plain ones, so that expected texts
    // can be typed normally.
    return QString(shown).replace(QChar(QChar::Nbsp), QLatin1Char(' '));
}

// Gives object names rather than texts and looks at all push buttons below the page, not just the
// five campaign actions. An empty list therefore means that no push button on the page can be
// pressed.
QStringList enabledButtons(QWidget* page) {
    QStringList out;
    for (auto* button : page->findChildren<QPushButton*>())
        if (button->isVisibleTo(page) && button->isEnabled()) out << button->objectName();
    return out;
}

// One entry of the review queue with a contact, a campaign and a draft of kind "message". The
// defaults describe a message waiting for approval in copilot mode; `state` "ready" swaps the
// approve button for "Mark sent", and `mode` "manual" changes the approve button's text.
Json reviewItem(const QString& id, const QString& text, const QString& state = QStringLiteral("review"),
                const QString& mode = QStringLiteral("copilot")) {
    return Json{{"enrollment_id", json::toStd(id)},
                {"contact", {{"name", "Asha"}, {"title", "CTO"}}},
                {"campaign", "Founders"},
                {"draft", {{"kind", "message"}, {"text", json::toStd(text)}, {"note", "Short"}}},
                {"state", json::toStd(state)},
                {"mode", json::toStd(mode)}};
}

} // namespace

// Qt Test uses one object for the whole run, so members outlive a single test: whatever a test
// leaves in `opener` or on the clipboard would reach the next one if initEach() did not clear it.
// A slot named X_data fills the table for X, which then runs once per row.
class TstNetworkCampaignReview : public TestCase, public StateTestBed {
    Q_OBJECT

    ClipboardWitness opener;

    // Brings up the service and the state for one test. `opener` is passed in under the link
    // opener's platform name, so links the app opens end up in the recorder and no browser starts.
    void initEach() override {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        QVERIFY(start({{PlatformNames::linkOpener, &opener}}));
        makeState();
        opener.opened.clear();
        opener.clipboardAtOpen.clear();
        QGuiApplication::clipboard()->clear();
        // The network screen asks for the overview and the campaign list on its own account, so
        // both have a plain answer before a test begins. A test that cares about either sets the
        // route again and replaces the default.
        service->route("GET", overviewPath, FakeReply::json(parse(R"({"contacts": 5})")));
        service->route("GET", campaignsPath, FakeReply::json(Json::array()));
    }
    // Sets the reply, pushes the page and returns once the first load is in, so tests begin with a
    // filled page. The route stays in place: a later reload gets the same campaign unless the test
    // sets another one. The wait is in a lambda because this function returns a value; after a
    // timeout the page is returned all the same, with the failure recorded.
    CampaignScreen* openCampaign(Window& w, const Json& reply, const QString& id = QStringLiteral("c1")) {
        service->route("GET", campaignPath, FakeReply::json(reply));
        auto* page = w.push(new CampaignScreen(*state, id));
        [&] { QTRY_VERIFY(page->campaign().has_value()); }();
        return page;
    }
    // Opens the network screen on its review tab and waits for the first queue. `screen` is for
    // tests that later switch tabs or close the screen; it is a QPointer, so it turns null when
    // the screen is deleted and can be waited on.
    ReviewTab* openReview(Window& w, const Json& queue, QPointer<NetworkScreen>* screen = nullptr) {
        service->route("GET", reviewPath, FakeReply::json(queue));
        auto* network = w.push(new NetworkScreen(*state, NetworkScreen::review));
        if (screen) *screen = network;
        // The tab may not exist yet when the screen has just been pushed, so it is fetched anew in
        // each round of the wait and its queue is looked at only once there is a tab.
        ReviewTab* tab = nullptr;
        // A queue of megabytes on a busy machine: the wait is bounded only against a hang.
        [&] { QTRY_VERIFY_WITH_TIMEOUT((tab = network->reviewTab()) && tab->queue().has_value(), 60000); }();
        return tab;
    }
    // Looks inside the one card, since the same button names come back in other cards and a search
    // from the tab would find the first. Null when the card or the button is not there.
    QPushButton* cardButton(ReviewTab* tab, const QString& id, const QString& name) {
        QWidget* card = tab->card(id);
        return card ? card->findChild<QPushButton*>(name) : nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    // Qt Test calls this after each test and each data row, also when a check failed and left the
    // test early, so tests need no ending of their own.
    void cleanup() { stop(); }

    // The line is built from up to three parts joined by " · ": the words for the state, the
    // number sent when above zero, and the reply's summary or the last error.
    void stateLine_data() {
        QTest::addColumn<QString>("enrollment");
        QTest::addColumn<QString>("line");
        QTest::newRow("replied with a summary")
            << R"({"state": "replied", "sent": 1, "reply": {"summary": "Asked for a call"}})"
            << "Replied · 1 sent · Asked for a call";
        // A count of 0 is left out altogether: the line is "Failed · Daily cap reached" and has no
        // "0 sent" in the middle.
        QTest::newRow("failed with an error")
            << R"({"state": "failed", "sent": 0, "last_error": "Daily cap reached"})"
            << "Failed · Daily cap reached";
        QTest::newRow("opted out, sent and failed")
            << R"({"state": "opted_out", "sent": 2, "last_error": "Blocked"})"
            << "Asked not to be contacted · 2 sent · Blocked";
        // A state without words of its own appears as the service spelled it, so a new state on
        // the service's side still gives a readable line.
        QTest::newRow("unlisted state shows itself") << R"({"state": "warming_up"})"
                                                     << "warming_up";
        QTest::newRow("reply without summary adds nothing")
            << R"({"state": "replied", "sent": 3, "reply": {}})"
            << "Replied · 3 sent";
        // Two odd values at once: 1.9 is cut to 1, not rounded to 2, and a `reply` that is a plain
        // string is passed over as if there were none.
        QTest::newRow("reply that is no map, real count cut")
            << R"({"state": "review", "sent": 1.9, "reply": "yes"})"
            << "Written — waiting for your OK · 1 sent";
        QTest::newRow("not accepted") << R"({"state": "not_accepted"})"
                                      << "Did not accept";
        QTest::newRow("ready") << R"({"state": "ready"})"
                               << "Approved — send it on LinkedIn";
        QTest::newRow("unknown") << R"({"state": "unknown"})"
                                 << "Not confirmed — check LinkedIn";
    }
    void stateLine() {
        QFETCH(QString, enrollment);
        QFETCH(QString, line);
        // The enrollment goes through the parser of a whole campaign, the way it arrives from the
        // service. None of the rows has a contact, so the size check also shows that the model
        // keeps such entries; it is the page's list that gives them no row.
        const Campaign c = Campaign::fromJson(Json{{"enrollments", Json::array({parse(enrollment)})}});
        QCOMPARE(c.enrollments.size(), 1);
        QCOMPARE(c.enrollments.first().stateLine(), line);
    }

    // The page: title, goal, figures, steps, and a row per enrollment with a contact.
    void pageShowsTheCampaign() {
        Window w;
        // Two entries are there to be passed over: the number 7 among the steps, and the second
        // enrollment, which has no contact. `people` is the service's own figure and is shown as
        // sent.
        const Json reply = parse(
            R"({"name": "Founders 🚀", "goal": "Meet fintech founders", "status": "active", "mode": "copilot",
                "daily_limit": 20, "people": 3, "reached": 2, "replied": 1, "interested": 1,
                "steps": [{"brief": "Say hi", "delay_days": 0}, {"brief": "Follow up", "delay_days": 3}, 7],
                "enrollments": [
                  {"contact": {"name": "Asha", "id": "p1"}, "state": "replied", "sent": 1, "reply": {"summary": "Call"}},
                  {"state": "queued"},
                  {"contact": {"name": "Ravi"}, "state": "queued"}]})");
        CampaignScreen* page = openCampaign(w, reply);
        QCOMPARE(page->title(), QStringLiteral("Founders 🚀"));
        QCOMPARE(w.find<QLabel>(QStringLiteral("campaignGoal"))->text(),
                 QStringLiteral("Meet fintech founders"));
        QCOMPARE(figuresOf(w),
                 QStringLiteral(
                     "active · copilot · up to 20 a day · 3 people · 2 reached · 1 replied · 1 interested"));
        QVERIFY(!w.find(QStringLiteral("noPeople"))->isVisible());
        // Folds a step into "badge brief/when" so that one comparison covers text, numbering and
        // order. The badge counts from 1, the first step reads "first" instead of its delay of 0,
        // and the stray 7 gives no third row.
        QStringList steps;
        for (auto* step : page->findChildren<QWidget*>(QStringLiteral("campaignStep")))
            steps << step->findChild<QLabel*>(QStringLiteral("stepBadge"))->text() + QLatin1Char(' ') +
                         step->findChild<QLabel*>(QStringLiteral("stepBrief"))->text() + QLatin1Char('/') +
                         step->findChild<QLabel*>(QStringLiteral("stepWhen"))->text();
        QCOMPARE(steps, QStringList({"1 Say hi/first", "2 Follow up/after 3 days"}));
        // The preview area stays hidden until messages have been asked for.
        QVERIFY(!w.find(QStringLiteral("campaignPreviews"))->isVisible());

        const QAbstractItemModel* model = page->people()->model();
        // The tester goes over the model's structure and reports breaches as test failures. It
        // takes a non-const model, hence the cast.
        QAbstractItemModelTester tester(const_cast<QAbstractItemModel*>(model),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->rowCount(), 2); // the enrollment without a contact has no row
        QCOMPARE(model->index(0, 0).data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("Replied · 1 sent · Call"));
        QCOMPARE(model->index(0, 0).data(EnrollmentListModel::RepliedRole).toBool(), true);
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Ravi"));
        QCOMPARE(model->index(1, 0).data(EnrollmentListModel::RepliedRole).toBool(), false);
        // Rows open nothing: a click sends no request and pushes no page.
        const int requests = int(service->requests().size());
        // Item views get their mouse events through the viewport, and visualRect() is given in
        // viewport coordinates, so the click has to go there to hit the row.
        QTest::mouseClick(page->people()->viewport(), Qt::LeftButton, {},
                          page->people()->visualRect(model->index(0, 0)).center());
        QCOMPARE(Navigator::top(w.home), page);
        QCOMPARE(int(service->requests().size()), requests);
    }

    // A campaign's steps are a short list: a real one shows whole, a list of thousands its first
    // rows and a line counting the rest.
    void longStepListIsCounted_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("more"); // empty: no line
        // The rows sit on both sides of the limit of 50. 51 steps leave one over and need the
        // singular; 100,000 leave 100,000 − 50 = 99,950, written with a thousands separator.
        QTest::newRow("a real campaign") << 12 << 12 << QString();
        QTest::newRow("just past the rows") << 51 << 50 << QStringLiteral("1 more step");
        QTest::newRow("100,000") << 100000 << 50 << QStringLiteral("99,950 more steps");
    }
    void longStepListIsCounted() {
        QFETCH(int, count);
        QFETCH(int, rows);
        QFETCH(QString, more);
        Json steps = Json::array();
        for (int i = 0; i < count; ++i)
            steps.push_back(Json{{"brief", "Step " + std::to_string(i)}, {"delay_days", 1}});
        Window w;
        CampaignScreen* page = openCampaign(w, Json{{"name", "Long"}, {"status", "draft"}, {"steps", steps}});
        const auto shown = page->findChildren<QWidget*>(QStringLiteral("campaignStep"));
        QCOMPARE(shown.size(), rows);
        // The badge of the last row equals the number of rows, which shows that the first steps
        // were kept, in order and numbered from 1. For 51 steps it reads 50.
        QCOMPARE(shown.last()->findChild<QLabel*>(QStringLiteral("stepBadge"))->text(),
                 QString::number(rows));
        auto* line = page->findChild<QLabel*>(QStringLiteral("campaignMoreSteps"));
        // The line's label exists even when nothing is left over and is merely hidden, so it can
        // be looked up without a null check.
        QCOMPARE(line->isVisible(), !more.isEmpty());
        if (!more.isEmpty()) QCOMPARE(line->text(), more);
    }

    // The people of a campaign are listed whole up to the kept ones; past them, the maps are
    // counted in a line under the list (entries that are no maps are not people).
    void longPeopleListIsCounted_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("more"); // empty: no line
        // Rows and the "one more" case follow the model's constant, but the text of the large row
        // is spelled out: 100,000 − 99,500 = 500. Changing keptEnrollments means changing that
        // text as well.
        const int kept = int(Campaign::keptEnrollments);
        QTest::newRow("a real campaign") << 12 << 12 << QString();
        QTest::newRow("just past the rows") << kept + 1 << kept << QStringLiteral("1 more person");
        QTest::newRow("100,000") << 100000 << kept << QStringLiteral("99,500 more people");
    }
    void longPeopleListIsCounted() {
        QFETCH(int, count);
        QFETCH(int, rows);
        QFETCH(QString, more);
        Json enrollments = Json::array();
        for (int i = 0; i < count; ++i) {
            enrollments.push_back(
                Json{{"contact", {{"name", "P" + std::to_string(i)}}}, {"state", "queued"}});
            // Puts a bare number behind every thousandth person. The large row gets 100 of them,
            // so counting entries instead of maps would give 99,600 and not 99,500. The smaller
            // rows never reach i = 999 and stay free of them.
            if (i % 1000 == 999) enrollments.push_back(7);
        }
        Window w;
        CampaignScreen* page =
            openCampaign(w, Json{{"name", "Many"}, {"status", "draft"}, {"enrollments", enrollments}});
        QCOMPARE(page->people()->model()->rowCount(), rows);
        // The last row shown must be the last of the first `rows` people, P499 with 500 kept, so
        // the list is cut at its end and not thinned out.
        QCOMPARE(page->people()->model()->index(rows - 1, 0).data().toString(),
                 QStringLiteral("P%1").arg(rows - 1));
        auto* line = page->findChild<QLabel*>(QStringLiteral("campaignMorePeople"));
        QCOMPARE(line->isVisible(), !more.isEmpty());
        if (!more.isEmpty()) QCOMPARE(line->text(), more);
    }

    // Missing values: the title falls back, the figures show dashes and zeros.
    void sparseCampaign() {
        Window w;
        // The reply has nothing but two empty steps. With no status there are no action buttons,
        // and the second step, lacking a delay, reads "after 0 days".
        CampaignScreen* page = openCampaign(w, parse(R"({"steps": [{}, {}]})"));
        QCOMPARE(page->title(), QStringLiteral("Campaign"));
        QCOMPARE(figuresOf(w),
                 QStringLiteral("— · — · up to — a day · 0 people · 0 reached · 0 replied · 0 interested"));
        // Nobody enrolled: the heading stands over a line that says so.
        QVERIFY(w.find(QStringLiteral("noPeople"))->isVisible());
        QCOMPARE(visibleButtons(page), QString());
        QCOMPARE(page->people()->model()->rowCount(), 0);
        const auto whens = page->findChildren<QLabel*>(QStringLiteral("stepWhen"));
        QCOMPARE(whens.size(), 2);
        QCOMPARE(whens.at(1)->text(), QStringLiteral("after 0 days"));
    }

    // Which actions a status allows. A draft nobody is enrolled in shows Launch switched off
    // instead of hiding it. Paused campaigns use the same launch button under the text "Resume".
    // Active ones can be paused or cancelled but not previewed or extended, and finished or
    // cancelled ones offer nothing.
    void buttonsByStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("enrollments");
        QTest::addColumn<QString>("buttons");
        QTest::newRow("draft without people")
            << "draft" << 0 << "Preview messages, Add people, Launch (off), Cancel campaign";
        QTest::newRow("draft with people")
            << "draft" << 2 << "Preview messages, Add people, Launch, Cancel campaign";
        QTest::newRow("paused") << "paused" << 1 << "Preview messages, Add people, Resume, Cancel campaign";
        QTest::newRow("active") << "active" << 1 << "Pause, Cancel campaign";
        QTest::newRow("done") << "done" << 1 << "";
        QTest::newRow("cancelled") << "cancelled" << 0 << "";
    }
    void buttonsByStatus() {
        QFETCH(QString, status);
        QFETCH(int, enrollments);
        QFETCH(QString, buttons);
        Window w;
        CampaignScreen* page = openCampaign(w, campaign(status, enrollments));
        QCOMPARE(visibleButtons(page), buttons);
    }

    // Launch and Resume ask first, by mode, counting people without a contact too; only
    // "Launch" in the question sends the launch request.
    void launchAsksFirst_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("text");
        // Only mode "auto" promises that messages go out by themselves. Copilot and manual share
        // the second text, because there each message waits for the user's OK.
        const QString autoText =
            QStringLiteral("Messages go out on schedule within the daily caps, each written for "
                           "its reader. A reply stops that person's sequence.");
        const QString otherText = QStringLiteral("Each message is written for its reader and waits in Review "
                                                 "for your OK before anything is sent.");
        QTest::newRow("draft, auto, yes") << "draft"
                                          << "auto" << true << autoText;
        QTest::newRow("paused resumes, copilot, yes") << "paused"
                                                      << "copilot" << true << otherText;
        QTest::newRow("manual, no") << "draft"
                                    << "manual" << false << otherText;
    }
    void launchAsksFirst() {
        QFETCH(QString, status);
        QFETCH(QString, mode);
        QFETCH(bool, yes);
        QFETCH(QString, text);
        Window w;
        // Two people with a contact plus one without make the 3 in "Launch to 3 people?", although
        // the page lists only two rows. Taking the number from the rows would give 2.
        Json reply = campaign(status, 2, mode);
        reply["enrollments"].push_back(Json{{"state", "queued"}});
        CampaignScreen* page = openCampaign(w, reply);
        service->route("POST", launchPath, FakeReply::json(Json::object()));
        // Taken after the first load, so the later comparison with `loads + 1` means exactly one
        // reload caused by the launch.
        const int loads = service->count("GET", campaignPath);
        QTest::mouseClick(w.button(QStringLiteral("launchCampaign")), Qt::LeftButton);
        ConfirmDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<ConfirmDialog*>()));
        // Resuming a paused campaign asks with the same title as a first launch; one of the rows
        // goes that way.
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text(),
                 QStringLiteral("Launch to 3 people?"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text(), text);
        // With the question still open nothing may have gone out yet; without this check a launch
        // sent too early would look the same as one sent by the answer.
        QCOMPARE(service->count("POST", launchPath), 0);
        QTest::mouseClick(dialog->findChild<QPushButton*>(yes ? QStringLiteral("confirmAction")
                                                              : QStringLiteral("confirmCancel")),
                          Qt::LeftButton);
        if (!yes) {
            QTRY_VERIFY(!page->findChild<ConfirmDialog*>());
            // Something that should not happen can't be waited for. settled() gives a request
            // already under way the time to reach the service, and only then does a count of 0
            // mean that none was sent.
            QVERIFY(settled());
            QCOMPARE(service->count("POST", launchPath), 0);
            return;
        }
        QTRY_COMPARE(service->count("POST", launchPath), 1);
        // The pattern's star would accept another id too, so the recorded path is compared in
        // full. The launch carries no body: the id in the path says everything.
        const FakeRequest sent = service->requestsTo("POST", launchPath).first();
        QCOMPARE(sent.path, QStringLiteral("/api/network/campaigns/c1/launch"));
        QVERIFY(sent.body.isEmpty());
        QCOMPARE(w.takeNotice(), QStringLiteral("Launched."));
        QTRY_COMPARE(service->count("GET", campaignPath), loads + 1);
        QTRY_VERIFY(!page->busy());
    }

    // One change through the page's runner: the body, the notice, the reload and the end of busy.
    void runs_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("pause") << "active"
                               << "pauseCampaign" << statusPath << R"({"action":"pause"})" << 200 << "{}"
                               << "Paused." << true;
        // The reply here is JSON null and not a map, which still counts as success and gives the
        // standard text. "At once" means that cancelling asks no question first, unlike launching.
        QTest::newRow("cancel at once")
            << "draft"
            << "cancelCampaign" << statusPath << R"({"action":"cancel"})" << 200 << "null"
            << "Cancelled." << true;
        QTest::newRow("note replaces the text") << "active"
                                                << "pauseCampaign" << statusPath << R"({"action":"pause"})"
                                                << 200 << R"({"note": "Paused until Monday."})"
                                                << "Paused until Monday." << true;
        QTest::newRow("refused: the detail, no reload")
            << "active"
            << "cancelCampaign" << statusPath << R"({"action":"cancel"})" << 409
            << R"({"detail": "Campaign has no steps"})"
            << "Campaign has no steps" << false;
    }
    void runs() {
        QFETCH(QString, status);
        QFETCH(QString, button);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, code);
        QFETCH(QString, reply);
        QFETCH(QString, notice);
        QFETCH(bool, reloads);
        Window w;
        CampaignScreen* page = openCampaign(w, campaign(status, 1));
        // Held back so that the page can be looked at while its change is on the way; an immediate
        // reply could end the busy state before the checks below run.
        service->route("POST", path, FakeReply::json(parse(reply), code).held());
        const int loads = service->count("GET", campaignPath);
        QTest::mouseClick(w.button(button), Qt::LeftButton);
        QTRY_COMPARE(service->heldCount(), 1);
        // Every action is off while the reply is held.
        QVERIFY(page->busy());
        QCOMPARE(enabledButtons(page), QStringList());
        QVERIFY(!page->findChild<ConfirmDialog*>());
        // Both sides are parsed and written out again, so blanks in the row's text don't matter
        // and a mismatch prints as readable JSON.
        QCOMPARE(json::dump(service->requestsTo("POST", path).first().json()), json::dump(parse(body)));
        service->release();
        QCOMPARE(w.takeNotice(), notice);
        QTRY_VERIFY(!page->busy());
        // A plain comparison is enough here because the page stays busy until it has asked for the
        // campaign again: once busy has ended, no further reload is to come.
        QCOMPARE(service->count("GET", campaignPath), loads + (reloads ? 1 : 0));
        // The GET route still serves the old status, so the same buttons come back, now switched
        // on again.
        QVERIFY(!enabledButtons(page).isEmpty());
    }

    // The pressed button turns off while its change runs and may then go away: the page stays where
    // it was scrolled to and focus stays on a button, never dropping into the people list.
    void changesKeepThePlaceAndFocus_data() {
        // `after` is the status the reload brings, `focused` the object name of the widget that
        // must hold the keyboard then. Pause and Launch take each other's place; after a cancel no
        // action is left and focus goes to the page's back button.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("focused");
        QTest::newRow("pause") << "active"
                               << "pauseCampaign"
                               << "paused"
                               << "launchCampaign";
        QTest::newRow("resume") << "paused"
                                << "launchCampaign"
                                << "active"
                                << "pauseCampaign";
        QTest::newRow("launch") << "draft"
                                << "launchCampaign"
                                << "active"
                                << "pauseCampaign";
        QTest::newRow("cancel: no buttons left") << "active"
                                                 << "cancelCampaign"
                                                 << "cancelled"
                                                 << "pageBack";
    }
    void changesKeepThePlaceAndFocus() {
        QFETCH(QString, status);
        QFETCH(QString, button);
        QFETCH(QString, after);
        QFETCH(QString, focused);
        Window w;
        // Keyboard focus exists only in an active window; without this,
        // QApplication::focusWidget() would be null at the end.
        QApplication::setActiveWindow(&w.window);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // Forty people make the content much taller than the window. The range of the scroll bar
        // grows only once the layout has run, which is why it is waited for before a position is
        // set.
        CampaignScreen* page = openCampaign(w, campaign(status, 40));
        QScrollBar* bar = w.find<QScrollArea>(QStringLiteral("campaignContent"))->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 400);
        // A position that is neither the top nor the end of a range above 400, so a jump to either
        // would show in the comparisons below.
        bar->setValue(20);
        // Either request may be the one this row sends, so both are held. The GET is switched to
        // the new status before the press, because the reload follows on its own as soon as the
        // change is answered.
        service->route("POST", statusPath, FakeReply::json(Json::object()).held());
        service->route("POST", launchPath, FakeReply::json(Json::object()).held());
        service->route("GET", campaignPath, FakeReply::json(campaign(after, 40)));
        QPushButton* pressed = w.button(button);
        QTest::mouseClick(pressed, Qt::LeftButton);
        // Launch and Resume open a question during the click, pause and cancel don't, so one test
        // body serves both kinds. The window is activated again after the dialog has gone, because
        // the focus check needs it active.
        if (auto* dialog = page->findChild<ConfirmDialog*>()) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmAction")),
                              Qt::LeftButton);
            QTRY_VERIFY(!page->findChild<ConfirmDialog*>());
            QApplication::setActiveWindow(&w.window);
        }
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(page->busy());
        // Compared here and again after the reload: switching off the focused button and
        // rebuilding the page are two separate moments at which the view could jump.
        QCOMPARE(bar->value(), 20);
        service->release();
        QTRY_COMPARE(page->campaign()->status, after);
        QTRY_VERIFY(!page->busy());
        QCOMPARE(bar->value(), 20);
        // The button that was pressed may be hidden by now. The widget found must be the expected
        // one and also visible and enabled, so that the next key press does something.
        QWidget* now = QApplication::focusWidget();
        QVERIFY(now);
        QCOMPARE(now->objectName(), focused);
        QVERIFY(now->isVisible() && now->isEnabled());
    }

    // A reload that fails after the change: its text as a notice, the campaign stays, busy ends.
    void failedReloadAfterARun() {
        Window w;
        CampaignScreen* page = openCampaign(w, campaign(QStringLiteral("active"), 1));
        service->route("POST", statusPath, FakeReply::json(Json::object()));
        // Set after the first load and before the press, so the change itself succeeds and just
        // the reload behind it fails.
        service->route("GET", campaignPath, FakeReply::json(parse(R"({"detail": "Try later"})"), 503));
        QTest::mouseClick(w.button(QStringLiteral("pauseCampaign")), Qt::LeftButton);
        // Two notices in this order: first the change's own, then the detail of the failed reload.
        // The second can show only because takeNotice() closes the first.
        QCOMPARE(w.takeNotice(), QStringLiteral("Paused."));
        QCOMPARE(w.takeNotice(), QStringLiteral("Try later"));
        QTRY_VERIFY(!page->busy());
        // Still "active" although the pause went through: the page keeps the last campaign it
        // could load and does not guess the new status.
        QCOMPARE(page->campaign()->status, QStringLiteral("active"));
        QVERIFY(w.find(QStringLiteral("campaignContent"))->isVisible());
    }

    void addPeople_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("notice"); // empty: nothing is sent
        // The blanks around the question are trimmed before it is sent. `skipped` is a list, and
        // its length is the figure in the notice; when that is 0 the part is left out, so an empty
        // reply reads "Added 0."
        QTest::newRow("none added") << " fintech CTOs " << true << R"({"added": 0, "skipped": []})"
                                    << "Added 0.";
        QTest::newRow("some skipped") << "fintech CTOs" << true << R"({"added": 5, "skipped": ["x"]})"
                                      << "Added 5, skipped 1.";
        QTest::newRow("sparse reply") << "fintech CTOs" << true << R"({})"
                                      << "Added 0.";
        QTest::newRow("blank sends nothing") << "   " << true << "{}"
                                             << "";
        QTest::newRow("cancel sends nothing") << "fintech CTOs" << false << "{}"
                                              << "";
    }
    void addPeople() {
        QFETCH(QString, typed);
        QFETCH(bool, add);
        QFETCH(QString, reply);
        QFETCH(QString, notice);
        Window w;
        CampaignScreen* page = openCampaign(w, campaign(QStringLiteral("draft"), 0));
        service->route("POST", peoplePath, FakeReply::json(parse(reply)));
        QTest::mouseClick(w.button(QStringLiteral("addPeople")), Qt::LeftButton);
        QLineEdit* field = nullptr;
        // The question opens on the page as a field with its own buttons, and the field is looked
        // up under the page until it is there.
        QTRY_VERIFY((field = page->findChild<QLineEdit*>(QStringLiteral("addPeopleQuestion"))));
        QCOMPARE(field->placeholderText(), QStringLiteral("directors in fintech in Mumbai"));
        field->setText(typed);
        QTest::mouseClick(page->findChild<QPushButton*>(add ? QStringLiteral("addPeopleAdd")
                                                            : QStringLiteral("addPeopleCancel")),
                          Qt::LeftButton);
        if (notice.isEmpty()) {
            // The question closes in both silent cases, also when "Add" is pressed with nothing
            // but blanks in the field.
            QTRY_VERIFY(!page->findChild<QLineEdit*>(QStringLiteral("addPeopleQuestion")));
            QVERIFY(settled());
            QCOMPARE(service->count("POST", peoplePath), 0);
            QVERIFY(w.quiet());
            return;
        }
        QCOMPARE(w.takeNotice(), notice);
        const FakeRequest sent = service->requestsTo("POST", peoplePath).first();
        // The extra parentheses are for the preprocessor: braces don't shield the comma between
        // key and value, and QCOMPARE would otherwise see three arguments.
        QCOMPARE(sent.json(), (Json{{"question", "fintech CTOs"}}));
    }

    // The preview shows each message; a failed one later keeps them and says nothing.
    void preview() {
        Window w;
        CampaignScreen* page = openCampaign(w, campaign(QStringLiteral("draft"), 1));
        // Three kinds of entry: a full one, one with a name but no text, and a number that is no
        // preview at all.
        service->route(
            "POST", previewPath,
            FakeReply::json(parse(R"({"previews": [{"to": "Asha", "text": "Hi Asha", "note": "Warm"},
                                                                {"to": "Ravi"}, 5]})")));
        const int loads = service->count("GET", campaignPath);
        QTest::mouseClick(w.button(QStringLiteral("previewMessages")), Qt::LeftButton);
        QTRY_VERIFY(page->previews().has_value());
        QTRY_VERIFY(!page->busy());
        QVERIFY(w.find(QStringLiteral("campaignPreviews"))->isVisible());
        QCOMPARE(w.find<QLabel>(QStringLiteral("previewHeading"))->text(),
                 QStringLiteral("PREVIEW — nothing saved or sent"));
        // Joins the labels a card has and skips those it lacks. Asha's card gives three parts;
        // Ravi's gives two, because there is no note label and a fixed sentence stands in for the
        // missing text. The number 5 gives no card.
        QStringList cards;
        for (auto* card : page->findChildren<QWidget*>(QStringLiteral("previewCard"))) {
            QStringList parts;
            for (const char* name : {"previewTo", "previewText", "previewNote"})
                if (auto* label = card->findChild<QLabel*>(QLatin1String(name))) parts << label->text();
            cards << parts.join(QLatin1Char('|'));
        }
        QCOMPARE(cards,
                 QStringList({"To Asha|Hi Asha|Warm", "To Ravi|(the writer is not available right now)"}));
        QVERIFY(service->requestsTo("POST", previewPath).first().body.isEmpty());

        service->route("POST", previewPath, FakeReply::json(parse(R"({"detail": "Writer down"})"), 503));
        QTest::mouseClick(w.button(QStringLiteral("previewMessages")), Qt::LeftButton);
        // The request is counted before the wait for busy to end, so the checks below really look
        // at the page after the second, failed preview and not at the time before it.
        QTRY_COMPARE(service->count("POST", previewPath), 2);
        QTRY_VERIFY(!page->busy());
        QCOMPARE(page->previews()->size(), 2);
        QCOMPARE(page->findChildren<QWidget*>(QStringLiteral("previewCard")).size(), 2);
        QVERIFY(w.quiet());
        QCOMPARE(service->count("GET", campaignPath), loads); // no reload
    }

    // A failed first load shows its text and "Try again" in place of an endless ring.
    void failedFirstLoad() {
        Window w;
        service->route("GET", campaignPath,
                       FakeReply::json(parse(R"({"detail": "Campaign not found"})"), 404));
        auto* page = w.push(new CampaignScreen(*state, QStringLiteral("c1")));
        // The reason goes on the page itself, where it stays next to the retry button; the check
        // on quiet() below shows that it doesn't come up as a notice as well.
        QTRY_VERIFY(page->status().failed());
        QVERIFY(w.find(QStringLiteral("campaignFailed"))->isVisible());
        QVERIFY(!w.find(QStringLiteral("campaignBusy"))->isVisible());
        QVERIFY(!w.find(QStringLiteral("campaignContent"))->isVisible());
        QCOMPARE(w.find<QLabel>(QStringLiteral("campaignError"))->text(),
                 QStringLiteral("Campaign not found"));
        QVERIFY(w.quiet());
        // Held so that the moment after the retry can be seen: the ring is back and the error gone
        // before any answer has come.
        service->route("GET", campaignPath, FakeReply::json(campaign(QStringLiteral("draft"), 1)).held());
        QTest::mouseClick(w.button(QStringLiteral("campaignRetry")), Qt::LeftButton);
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(w.find(QStringLiteral("campaignBusy"))->isVisible());
        QVERIFY(!w.find(QStringLiteral("campaignFailed"))->isVisible());
        service->release();
        QTRY_VERIFY(w.find(QStringLiteral("campaignContent"))->isVisible());
        QCOMPARE(page->title(), QStringLiteral("Founders"));
    }

    // Ids go into the path as one encoded segment.
    void idsAreOneSegment() {
        Window w;
        // A slash would split the id into two segments and a question mark would start the query,
        // so "c/1 ?x" must travel as c%2F1%20%3Fx. rawPath keeps the escapes, which is what makes
        // this visible.
        openCampaign(w, campaign(QStringLiteral("draft"), 0), QStringLiteral("c/1 ?x"));
        QCOMPARE(service->requestsTo("GET", campaignPath).first().rawPath,
                 QByteArray("/api/network/campaigns/c%2F1%20%3Fx"));
        Window r;
        // The same for a decision. A "#" would begin the fragment, which is not sent to a server
        // at all, so it has to arrive as %23. The card is still looked up under the plain id.
        ReviewTab* tab =
            openReview(r, Json::array({reviewItem(QStringLiteral("e/1#"), QStringLiteral("Hi"))}));
        service->route("POST", decidePath, FakeReply::json(Json::object()));
        QTest::mouseClick(cardButton(tab, QStringLiteral("e/1#"), QStringLiteral("reviewSkip")),
                          Qt::LeftButton);
        QTRY_COMPARE(service->count("POST", decidePath), 1);
        QCOMPARE(service->requestsTo("POST", decidePath).first().rawPath,
                 QByteArray("/api/network/review/e%2F1%23"));
    }

    // Results and notices for a page that has closed are dropped.
    void closedPageDropsResults() {
        Window w;
        CampaignScreen* page = openCampaign(w, campaign(QStringLiteral("active"), 1));
        service->route("POST", statusPath, FakeReply::json(Json::object()).held());
        QTest::mouseClick(w.button(QStringLiteral("pauseCampaign")), Qt::LeftButton);
        QTRY_COMPARE(service->heldCount(), 1);
        // Popping the page deletes it in its own time. The guard turns null when that has
        // happened, and only then is the reply let go, so the answer surely meets a page that no
        // longer exists.
        QPointer<CampaignScreen> guard(page);
        Navigator::pop(page);
        QTRY_VERIFY(!guard);
        service->release();
        QVERIFY(settled());
        QVERIFY(w.quiet());
    }

    // A campaign row of the network screen pushes the campaign's page; closing it reloads the list.
    void campaignsTabOpensThePage() {
        // Replaces the empty list from initEach() with one campaign, so the tab has a row to open.
        service->route("GET", campaignsPath, FakeReply::json(parse(R"([{"id": "c7", "name": "Founders"}])")));
        service->route("GET", campaignPath, FakeReply::json(campaign(QStringLiteral("active"), 1)));
        Window w;
        auto* screen = w.push(new NetworkScreen(*state, NetworkScreen::campaigns));
        CampaignsTab* tab = nullptr;
        QTRY_VERIFY((tab = screen->campaignsTab()) && tab->list()->rowModel()->rowCount() == 1);
        QSignalSpy opened(screen, &NetworkScreen::campaignOpened);
        // Counted once the row is there, so the first load is not mistaken for the reload after
        // the page closes.
        const int lists = service->count("GET", campaignsPath);
        tab->open(QStringLiteral("c7"));
        // Read right after open(), without a wait: the page is pushed during the call. The cast
        // gives null if something else is on top.
        auto* page = qobject_cast<CampaignScreen*>(Navigator::top(w.home));
        QVERIFY(page);
        QCOMPARE(page->id(), QStringLiteral("c7"));
        QCOMPARE(opened.size(), 1);
        QTRY_VERIFY(page->campaign().has_value());
        QCOMPARE(service->requestsTo("GET", campaignPath).first().path,
                 QStringLiteral("/api/network/campaigns/c7"));
        page->requestBack();
        QTRY_COMPARE(service->count("GET", campaignsPath), lists + 1);
        QCOMPARE(Navigator::top(w.home), screen);
    }

    void reviewCards_data() {
        // `buttons` lists the visible ones as "object name:text", joined by "|". `why` is the line
        // under the person's name: the campaign and what kind of message it is, or the kind alone
        // when the item names no campaign.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("why"); // "-": no contact row
        QTest::addColumn<QString>("buttons");
        QTest::newRow("meeting, copilot")
            << R"({"enrollment_id": "e1", "contact": {"name": "Asha"}, "campaign": "Founders", "draft": {"kind": "meeting", "text": "Hi"}})"
            << "Founders · reply with your booking link"
            << "reviewApprove:Approve & send|reviewRewrite:Rewrite|reviewSkip:Skip";
        // Manual mode changes the words on the approve button, because the user sends the message
        // by hand. An item without a mode, as in the row above, reads "Approve & send".
        QTest::newRow("invite, manual")
            << R"({"enrollment_id": "e1", "contact": {"name": "Asha"}, "campaign": "Founders", "mode": "manual", "draft": {"kind": "invite"}})"
            << "Founders · invitation note"
            << "reviewApprove:Approve & open LinkedIn|reviewRewrite:Rewrite|reviewSkip:Skip";
        // State "ready" wins over the mode: approval is done, so the card offers "Mark sent". The
        // row also has a number as its id and a kind without words of its own, which falls back to
        // "message".
        QTest::newRow("ready, whatever the mode")
            << R"({"enrollment_id": 5, "contact": {"name": "Asha"}, "state": "ready", "mode": "manual", "draft": {"kind": "x"}})"
            << "message"
            << "reviewMarkSent:Mark sent|reviewRewrite:Rewrite|reviewSkip:Skip";
        QTest::newRow("no contact") << R"({"enrollment_id": "e1", "campaign": "Founders", "draft": {}})"
                                    << "-"
                                    << "reviewApprove:Approve & send|reviewRewrite:Rewrite|reviewSkip:Skip";
    }
    void reviewCards() {
        QFETCH(QString, item);
        QFETCH(QString, why);
        QFETCH(QString, buttons);
        Window w;
        // Items without an enrollment id or a draft map are left out.
        const Json queue = Json::array({parse(item), parse(R"({"draft": {"text": "no id"}})"),
                                        parse(R"({"enrollment_id": "e9", "draft": "text"})")});
        ReviewTab* tab = openReview(w, queue);
        QCOMPARE(tab->queue()->total(), 1);
        // The id is read back from the queue and not from the row, because it may have come as a
        // number (5) while cards are looked up by a string.
        const QString id = tab->queue()->items.first().enrollmentId;
        QWidget* card = tab->card(id);
        QVERIFY(card);
        QWidget* person = card->findChild<QWidget*>(QStringLiteral("personRow"));
        // Without a contact the card has no person row at all; the "-" in the table stands for
        // that null.
        QCOMPARE(person ? person->accessibleDescription() : QStringLiteral("-"), why);
        QStringList shown;
        for (auto* button : card->findChildren<QPushButton*>())
            if (button->isVisibleTo(card))
                shown << button->objectName() + QLatin1Char(':') + shownText(button);
        QCOMPARE(shown.join(QLatin1Char('|')), buttons);
        QVERIFY(!tab->findChild<QWidget*>(QStringLiteral("reviewEmpty"))->isVisible());
    }

    // A long queue is worked from its top: the first cards are built, the rest counted.
    void longQueueIsCounted_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("more"); // empty: no line
        // The limit comes from the tab's constant, but the last text has it worked in: 100,000 −
        // 99,950 = 50 cards.
        QTest::newRow("fits") << ReviewTab::shownCards << QString();
        QTest::newRow("one more") << ReviewTab::shownCards + 1 << QStringLiteral("1 more message waiting");
        QTest::newRow("100,000") << 100000 << QStringLiteral("99,950 more messages waiting");
    }
    void longQueueIsCounted() {
        QFETCH(int, count);
        QFETCH(QString, more);
        Json queue = Json::array();
        for (int i = 0; i < count; ++i)
            queue.push_back(reviewItem(QStringLiteral("e%1").arg(i), QStringLiteral("Hi")));
        Window w;
        ReviewTab* tab = openReview(w, queue);
        QCOMPARE(tab->queue()->total(), count);
        // Compared twice on purpose. The first wait allows for cards that are added after the
        // queue has arrived; after the remaining events have run, the second shows that the number
        // stops at the limit and doesn't grow on.
        QTRY_COMPARE(tab->findChildren<QWidget*>(QStringLiteral("reviewCard")).size(), ReviewTab::shownCards);
        QVERIFY(drainEvents());
        QCOMPARE(tab->findChildren<QWidget*>(QStringLiteral("reviewCard")).size(), ReviewTab::shownCards);
        // Ids count from e0, so with 50 cards the last is e49. Finding it shows that the cards are
        // the first of the queue.
        QVERIFY(tab->card(QStringLiteral("e%1").arg(ReviewTab::shownCards - 1)));
        auto* line = tab->findChild<QLabel*>(QStringLiteral("reviewMore"));
        QCOMPARE(line->isVisible(), !more.isEmpty());
        if (!more.isEmpty()) QCOMPARE(line->text(), more);
    }

    // The ring until the first queue; the empty text after it, which a reload still reaches.
    void reviewLoading() {
        Window w;
        // Held, because the ring can be seen only as long as no queue has come in.
        service->route("GET", reviewPath, FakeReply::json(Json::array()).held());
        auto* screen = w.push(new NetworkScreen(*state, NetworkScreen::review));
        ReviewTab* tab = nullptr;
        QTRY_VERIFY((tab = screen->reviewTab()));
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(tab->findChild<QWidget*>(QStringLiteral("reviewBusy"))->isVisible());
        service->release();
        QTRY_VERIFY(tab->queue().has_value());
        auto* empty = tab->findChild<QLabel*>(QStringLiteral("reviewEmpty"));
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(),
                 QStringLiteral("Nothing waiting. Written messages appear here before they go."));
        QVERIFY(!tab->findChild<QWidget*>(QStringLiteral("reviewBusy"))->isVisible());
        // A reply that is not a list of maps changes nothing.
        service->route("GET", reviewPath,
                       FakeReply::json(parse(R"([{"enrollment_id": "e1", "draft": {}}, 3])")));
        // The refresh key has to reach the tab, so the tab takes the focus first. The second GET
        // then shows that the key alone asks for the queue again.
        tab->setFocus();
        QTest::keySequence(tab, QKeySequence::Refresh);
        QTRY_COMPARE(service->count("GET", reviewPath), 2);
        QVERIFY(settled());
        // The bare 3 makes the whole reply void, its well-formed first entry included. That
        // differs from maps that lack an id or a draft, which are dropped one by one while the
        // rest of the list is kept.
        QCOMPARE(tab->queue()->total(), 0);
        service->route("GET", reviewPath, FakeReply::json(Json::array({reviewItem("e1", "Hi")})));
        tab->load();
        QTRY_COMPARE(tab->queue()->total(), 1);
        QVERIFY(!empty->isVisible());
    }

    // What each decision sends and what the notice says; after a success the queue and the
    // overview reload.
    void decisions_data() {
        // `body` is the exact JSON that goes out. The message comes from the service as " Hi Asha
        // ", with a blank at either end, which the rows on editing build on.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed"); // "-": the editor left as it came
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("notice");
        QTest::newRow("untouched approves") << "review"
                                            << "reviewApprove"
                                            << "-"
                                            << "{}"
                                            << R"({"decision":"approve"})"
                                            << "Sent.";
        // The typed text is trimmed to "Hi Asha", and so is the service's " Hi Asha " before the
        // two are compared. They match, so this goes out as a plain approval without a text.
        QTest::newRow("edge blanks only approve") << "review"
                                                  << "reviewApprove"
                                                  << "  Hi Asha\n "
                                                  << "{}"
                                                  << R"({"decision":"approve"})"
                                                  << "Sent.";
        // A real change makes the same button send "edit" with the trimmed text, and the notice
        // then reads "Done." instead of "Sent."
        QTest::newRow("edited sends the trimmed text") << "review"
                                                       << "reviewApprove"
                                                       << "  Hi Asha, coffee? "
                                                       << "{}"
                                                       << R"({"decision":"edit","text":"Hi Asha, coffee?"})"
                                                       << "Done.";
        QTest::newRow("note replaces the text") << "review"
                                                << "reviewApprove"
                                                << "-"
                                                << R"({"note": "Queued for 9am."})"
                                                << R"({"decision":"approve"})"
                                                << "Queued for 9am.";
        // The editor was changed here, yet the request has no text: the message has been sent by
        // hand already, so the edit has nothing left to change.
        QTest::newRow("mark sent") << "ready"
                                   << "reviewMarkSent"
                                   << "Changed"
                                   << "{}"
                                   << R"({"decision":"sent"})"
                                   << "Marked sent.";
        QTest::newRow("rewrite") << "review"
                                 << "reviewRewrite"
                                 << "-"
                                 << "{}"
                                 << R"({"decision":"rewrite"})"
                                 << "Rewritten.";
        QTest::newRow("skip") << "review"
                              << "reviewSkip"
                              << "-"
                              << "{}"
                              << R"({"decision":"skip"})"
                              << "Skipped.";
    }
    void decisions() {
        QFETCH(QString, state);
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QString, reply);
        QFETCH(QString, body);
        QFETCH(QString, notice);
        Window w;
        ReviewTab* tab = openReview(w, Json::array({reviewItem("e1", " Hi Asha ", state)}));
        // The editor shows the service's text untouched, blanks included; trimming happens when a
        // decision is made, not on display.
        QCOMPARE(tab->editor("e1")->toPlainText(), QStringLiteral(" Hi Asha "));
        if (typed != QLatin1String("-")) tab->editor("e1")->setText(typed);
        service->route("POST", decidePath, FakeReply::json(parse(reply)));
        // Both counts are taken before the press, so the two waits below mean one more queue and
        // one more overview, caused by this decision.
        const int queues = service->count("GET", reviewPath);
        const int overviews = service->count("GET", overviewPath);
        // The service writes the message anew; the dropped editor starts from that text.
        service->route("GET", reviewPath,
                       FakeReply::json(Json::array({reviewItem("e1", "New text", state)})));
        QTest::mouseClick(cardButton(tab, "e1", button), Qt::LeftButton);
        QCOMPARE(w.takeNotice(), notice);
        QCOMPARE(json::dump(service->requestsTo("POST", decidePath).first().json()), json::dump(parse(body)));
        QTRY_COMPARE(service->count("GET", reviewPath), queues + 1);
        QTRY_COMPARE(service->count("GET", overviewPath), overviews + 1);
        // The item comes back under the same id, so only the text tells an editor that was made
        // anew from one that was kept. Whatever had been typed is gone with the decision.
        QTRY_COMPARE(tab->editor("e1")->toPlainText(), QStringLiteral("New text"));
        QTRY_VERIFY(!tab->deciding("e1"));
        QVERIFY(opener.opened.isEmpty());
    }

    // A failed post keeps the editor with what was typed and reloads nothing; a failed reload
    // after a decision that went through says why. Neither reloads the overview.
    void failedDecisionSteps_data() {
        // `posted` says whether the decision itself is accepted. If so, it is the reload after it
        // that fails, and two notices are expected, in the order of the list.
        QTest::addColumn<bool>("posted");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("post refused") << false << QStringList{"Daily cap reached"};
        QTest::newRow("reload refused") << true << QStringList{"Done.", "Queue is rebuilding"};
    }
    void failedDecisionSteps() {
        QFETCH(bool, posted);
        QFETCH(QStringList, notices);
        Window w;
        ReviewTab* tab = openReview(w, Json::array({reviewItem("e1", "Hi")}));
        // Typed in both rows: it turns the approval into an edit, hence "Done." in the second row,
        // and gives the last check something to keep or to drop.
        tab->editor("e1")->setText(QStringLiteral("Hi there"));
        if (posted) {
            service->route("POST", decidePath, FakeReply::json(Json::object()));
            service->route("GET", reviewPath,
                           FakeReply::json(parse(R"({"detail": "Queue is rebuilding"})"), 503));
        } else {
            service->route("POST", decidePath,
                           FakeReply::json(parse(R"({"detail": "Daily cap reached"})"), 429));
        }
        const int queues = service->count("GET", reviewPath);
        const int overviews = service->count("GET", overviewPath);
        QTest::mouseClick(cardButton(tab, "e1", QStringLiteral("reviewApprove")), Qt::LeftButton);
        for (const QString& notice : notices)
            QCOMPARE(w.takeNotice(), notice);
        QTRY_VERIFY(!tab->deciding("e1"));
        // The item is still in the queue the tab holds, since no new one came in, and its buttons
        // must work again so that the user can retry.
        QVERIFY(cardButton(tab, "e1", QStringLiteral("reviewApprove"))->isEnabled());
        QCOMPARE(service->count("GET", reviewPath), queues + (posted ? 1 : 0));
        // The overview is left alone in both rows, also when the decision went through and just
        // the queue could not be read again.
        QCOMPARE(service->count("GET", overviewPath), overviews);
        // What was typed goes only with a decision that went through.
        QCOMPARE(tab->editor("e1")->toPlainText(),
                 posted ? QStringLiteral("Hi") : QStringLiteral("Hi there"));
    }

    // A reply approved for sending by hand: the text goes on the clipboard, then the profile
    // opens; an address that is not a web address opens nothing and the user is told.
    void readyReplies_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("opened");    // "": nothing opened
        QTest::addColumn<QString>("clipboard"); // what the clipboard holds after
        QTest::addColumn<bool>("told");
        // Both a "ready" state and a profile address are needed before anything happens. With
        // both, the text is copied even if the address is then turned down, so the user still has
        // the message at hand. Without one of them the clipboard stays as initEach() left it,
        // empty.
        QTest::newRow("web profile")
            << "{\"state\": \"ready\", \"profile_url\": \"https://www.linkedin.com/in/asha\", "
               "\"text\": \"Hi Asha\"}"
            << "https://www.linkedin.com/in/asha"
            << "Hi Asha" << false;
        QTest::newRow("not a web address")
            << R"({"state": "ready", "profile_url": "javascript:evil", "text": "Hi Asha"})"
            << ""
            << "Hi Asha" << true;
        QTest::newRow("file address")
            << R"({"state": "ready", "profile_url": "file:/etc/passwd", "text": "Hi"})"
            << ""
            << "Hi" << true;
        QTest::newRow("ready without profile") << R"({"state": "ready", "text": "Hi Asha"})"
                                               << ""
                                               << "" << false;
        QTest::newRow("profile but not ready") << "{\"state\": \"approved\", \"profile_url\": "
                                                  "\"https://www.linkedin.com/in/asha\", \"text\": \"Hi\"}"
                                               << ""
                                               << "" << false;
    }
    void readyReplies() {
        QFETCH(QString, reply);
        QFETCH(QString, opened);
        QFETCH(QString, clipboard);
        QFETCH(bool, told);
        Window w;
        // The item is in manual mode, the one in which approving means that the user sends the
        // message.
        ReviewTab* tab = openReview(
            w, Json::array({reviewItem("e1", "Hi", QStringLiteral("review"), QStringLiteral("manual"))}));
        service->route("POST", decidePath, FakeReply::json(parse(reply)));
        QTest::mouseClick(cardButton(tab, "e1", QStringLiteral("reviewApprove")), Qt::LeftButton);
        QCOMPARE(w.takeNotice(), QStringLiteral("Sent."));
        // The refusal comes as a second notice behind "Sent.", because the decision itself went
        // through.
        if (told) QVERIFY(w.takeNotice().contains(QStringLiteral("can't be opened")));
        QTRY_VERIFY(!tab->deciding("e1"));
        QCOMPARE(opener.opened, opened.isEmpty() ? QStringList() : QStringList{opened});
        // Compares what the clipboard held when the link was opened. The check on the next line
        // sees just the end result and would pass with the two steps the wrong way round.
        if (!opened.isEmpty()) QCOMPARE(opener.clipboardAtOpen, QStringList{clipboard});
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    }

    // What the user typed survives a reload with a changed service text and a tab switch.
    void typedTextSurvives() {
        Window w;
        QPointer<NetworkScreen> screen;
        ReviewTab* tab =
            openReview(w, Json::array({reviewItem("e1", "Hi"), reviewItem("e2", "Hello")}), &screen);
        tab->editor("e1")->setText(QStringLiteral("Hi Asha, my own words"));
        // The second queue changes both texts and also the order, which gives the wait below
        // something to recognise it by.
        service->route(
            "GET", reviewPath,
            FakeReply::json(Json::array({reviewItem("e2", "Hello again"), reviewItem("e1", "Hi v2")})));
        tab->load();
        QTRY_COMPARE(service->count("GET", reviewPath), 2);
        // The request count rises before the answer has been taken in; e2 at the head of the queue
        // shows that the new list is in place.
        QTRY_COMPARE(tab->queue()->items.first().enrollmentId, QStringLiteral("e2"));
        QCOMPARE(tab->editor("e1")->toPlainText(), QStringLiteral("Hi Asha, my own words"));
        // Nobody typed here and the service now says "Hello again", but a plain reload leaves the
        // editors of cards that stay as they are. A new text gets in only after a decision on that
        // item.
        QCOMPARE(tab->editor("e2")->toPlainText(), QStringLiteral("Hello")); // editors are kept
        screen->setCurrentTab(NetworkScreen::campaigns);
        QTRY_VERIFY(screen->campaignsTab());
        screen->setCurrentTab(NetworkScreen::review);
        // Switching tabs must give back the same object. A tab built anew would have lost the
        // text.
        QCOMPARE(screen->reviewTab(), tab);
        QCOMPARE(tab->editor("e1")->toPlainText(), QStringLiteral("Hi Asha, my own words"));
    }

    // While a decision on an item is on its way, that item's buttons are off and a second press
    // sends nothing; other items stay usable.
    void oneDecisionPerItem() {
        Window w;
        ReviewTab* tab = openReview(w, Json::array({reviewItem("e1", "Hi"), reviewItem("e2", "Hello")}));
        service->route("POST", decidePath, FakeReply::json(Json::object()).held());
        QPushButton* approve = cardButton(tab, "e1", QStringLiteral("reviewApprove"));
        QTest::mouseClick(approve, Qt::LeftButton);
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(tab->deciding("e1"));
        QVERIFY(!approve->isEnabled());
        QVERIFY(!cardButton(tab, "e1", QStringLiteral("reviewSkip"))->isEnabled());
        // Works on a disabled button like a user's press: QAbstractButton::click() does nothing
        // then. The count after settled() confirms that no second request followed.
        approve->click();
        QVERIFY(settled());
        QCOMPARE(service->count("POST", decidePath), 1);
        QPushButton* other = cardButton(tab, "e2", QStringLiteral("reviewSkip"));
        QVERIFY(other->isEnabled());
        QTest::mouseClick(other, Qt::LeftButton);
        // Two held replies at once: the second item's decision did not wait for the first one's
        // answer.
        QTRY_COMPARE(service->heldCount(), 2);
        // Set before the release, since the reloads start as soon as the decisions are answered.
        // Both items are decided, so the queue that comes back is empty.
        service->route("GET", reviewPath, FakeReply::json(Json::array()));
        service->release();
        QTRY_VERIFY(!tab->deciding("e1") && !tab->deciding("e2"));
        QCOMPARE(service->count("POST", decidePath), 2);
    }

    // A decision's follow-up reload wins over an older reload still on its way: when the list from
    // before the decision answers last, the decided card does not come back.
    void decidedCardStaysGone() {
        Window w;
        const Json before = Json::array({reviewItem("e1", "Hi"), reviewItem("e2", "Hello")});
        ReviewTab* tab = openReview(w, before);
        // This reload is asked for before the decision and stays on its way. The route is set anew
        // a few lines down, but the held reply keeps the old list with e1 in it, which is what
        // arrives late.
        service->route("GET", reviewPath, FakeReply::json(before).held());
        tab->load();
        QTRY_COMPARE(service->heldCount(), 1);
        service->route("POST", decidePath, FakeReply::json(Json::object()));
        service->route("GET", reviewPath, FakeReply::json(Json::array({reviewItem("e2", "Hello")})));
        QTest::mouseClick(cardButton(tab, "e1", QStringLiteral("reviewSkip")), Qt::LeftButton);
        // At this point the follow-up reload has been taken in and the card is gone, with the
        // older reply still held. From here on the test is about what that older reply does.
        QTRY_VERIFY(!tab->card(QStringLiteral("e1")));
        QTRY_VERIFY(!tab->deciding(QStringLiteral("e1")));

        QStringList finished;
        // Context object of the connection: it is declared after `finished` and so destroyed
        // before it, which ends the connection while the list the lambda writes to still exists.
        QObject watch;
        connect(state->api()->client(), &QNetworkAccessManager::finished, &watch,
                [&finished](QNetworkReply* reply) { finished << reply->url().path(); });
        service->release();
        // Tells that the older reply has come in over the network, not that its list has been read
        // and used. The extra request below closes that gap.
        QTRY_VERIFY(finished.contains(reviewPath));
        // Queues are read one after another in the order they came: once one asked for now is in,
        // the older one has been handled.
        bool later = false;
        QObject context;
        // Goes through the same loader as the tab but hands its result to the test, so it serves
        // as a marker behind the older queue and leaves the tab alone.
        network::loadReview(*state, &context, [&later](ApiResult<ReviewQueue>) { later = true; });
        QTRY_VERIFY(later);
        QVERIFY(!tab->card(QStringLiteral("e1")));
        QCOMPARE(tab->queue()->items.size(), 1);
        QVERIFY(cardButton(tab, "e2", QStringLiteral("reviewApprove"))->isEnabled());
    }

    // A button that goes away with its decision hands focus to a control that edits nothing:
    // while the decision runs, its own card's row; after it, the card that takes the place, or the
    // tab bar. Keys typed next change no message.
    void decisionsHandFocusOn_data() {
        // The ids before and after give the place that falls vacant. Taking e2 out of e1, e2, e3
        // puts e3 there; taking the last one leaves the card before it; with no card left the tab
        // bar gets the focus. A rewrite removes nothing, so the same card keeps it.
        QTest::addColumn<QStringList>("queue"); // ids, "!" before one in state "ready"
        QTest::addColumn<QString>("pressed");   // id/button
        QTest::addColumn<QStringList>("after"); // the queue after the decision
        QTest::addColumn<QString>("focused");   // id/button, or "tabs"
        QTest::newRow("approve: the next card's approve")
            << QStringList{"e1", "e2", "e3"} << "e1/reviewApprove" << QStringList{"e2", "e3"}
            << "e2/reviewApprove";
        QTest::newRow("skip in the middle: the next card") << QStringList{"e1", "e2", "e3"} << "e2/reviewSkip"
                                                           << QStringList{"e1", "e3"} << "e3/reviewApprove";
        QTest::newRow("mark sent: the next card, ready too")
            << QStringList{"!e1", "!e2"} << "e1/reviewMarkSent" << QStringList{"!e2"} << "e2/reviewMarkSent";
        QTest::newRow("approve the last card: the one before")
            << QStringList{"e1", "e2"} << "e2/reviewApprove" << QStringList{"e1"} << "e1/reviewApprove";
        QTest::newRow("rewrite: the card stays, its approve")
            << QStringList{"e1", "e2"} << "e1/reviewRewrite" << QStringList{"e1", "e2"} << "e1/reviewApprove";
        QTest::newRow("skip the only card: the tab bar")
            << QStringList{"e1"} << "e1/reviewSkip" << QStringList{} << "tabs";
    }
    void decisionsHandFocusOn() {
        QFETCH(QStringList, queue);
        QFETCH(QString, pressed);
        QFETCH(QStringList, after);
        QFETCH(QString, focused);
        // Turns "!e1" into an item with id e1 in state "ready", and "e1" into one under review.
        const auto items = [](const QStringList& ids) {
            Json list = Json::array();
            for (const QString& id : ids) {
                const bool ready = id.startsWith(QLatin1Char('!'));
                list.push_back(reviewItem(ready ? id.mid(1) : id, "Hi " + id,
                                          ready ? QStringLiteral("ready") : QStringLiteral("review")));
            }
            return list;
        };
        // The control holding the keyboard, when it edits nothing and shows.
        const auto calmFocus = [](QWidget* window) -> QWidget* {
            QWidget* now = window->focusWidget();
            if (!now || !now->isVisible() || qobject_cast<QLineEdit*>(now) || qobject_cast<QTextEdit*>(now) ||
                qobject_cast<QPlainTextEdit*>(now) || qobject_cast<QAbstractSpinBox*>(now))
                return nullptr;
            if (auto* combo = qobject_cast<QComboBox*>(now); combo && combo->isEditable()) return nullptr;
            return now;
        };
        Window w;
        QApplication::setActiveWindow(&w.window);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QPointer<NetworkScreen> screen;
        ReviewTab* tab = openReview(w, items(queue), &screen);
        // The neighbours must be there before the press, because one of them is to take the focus.
        QTRY_COMPARE(tab->findChildren<QWidget*>(QStringLiteral("reviewCard")).size(), queue.size());
        service->route("POST", decidePath, FakeReply::json(Json::object()).held());
        service->route("GET", reviewPath, FakeReply::json(items(after)));
        const QStringList press = pressed.split(QLatin1Char('/'));
        QTest::mouseClick(cardButton(tab, press.at(0), press.at(1)), Qt::LeftButton);
        QTRY_COMPARE(service->heldCount(), 1);
        // The pressed button is off by now and can't keep the focus. Held back, the decision gives
        // time to see where the focus went: it has to be inside the same card and not in its text
        // editor.
        QWidget* waiting = calmFocus(&w.window);
        QVERIFY(waiting);
        QVERIFY(tab->card(press.at(0))->isAncestorOf(waiting));

        service->release();
        QTRY_VERIFY(!tab->deciding(press.at(0)));
        // The wait for the cards follows the end of the decision, so the focus is read when the
        // list has its final length.
        QTRY_COMPARE(tab->findChildren<QWidget*>(QStringLiteral("reviewCard")).size(), after.size());
        QWidget* now = calmFocus(&w.window);
        QVERIFY(now);
        if (focused == QLatin1String("tabs")) {
            QCOMPARE(now, screen->tabBar());
        } else {
            const QStringList want = focused.split(QLatin1Char('/'));
            QCOMPARE(now, cardButton(tab, want.at(0), want.at(1)));
        }
        // What is typed next lands in no message.
        QTest::keyClicks(now, QStringLiteral("zq"));
        for (auto* editor : tab->findChildren<GrowingTextEdit*>())
            QVERIFY(!editor->toPlainText().contains(QStringLiteral("zq")));
    }

    // A decision whose answer arrives after the network screen closed shows nothing.
    void closedTabDropsResults() {
        Window w;
        QPointer<NetworkScreen> screen;
        ReviewTab* tab = openReview(w, Json::array({reviewItem("e1", "Hi")}), &screen);
        service->route("POST", decidePath, FakeReply::json(Json::object()).held());
        QTest::mouseClick(cardButton(tab, "e1", QStringLiteral("reviewSkip")), Qt::LeftButton);
        QTRY_COMPARE(service->heldCount(), 1);
        // Taken while the decision is held, so a reload triggered by the late answer would raise
        // it.
        const int queues = service->count("GET", reviewPath);
        // Closes the whole network screen, tab included, and waits until it is deleted; the answer
        // is released after that.
        Navigator::pop(screen);
        QTRY_VERIFY(!screen);
        service->release();
        QVERIFY(settled());
        QVERIFY(w.quiet());
        QCOMPARE(service->count("GET", reviewPath), queues);
    }
};

// QTEST_MAIN supplies main() with the QApplication the widgets need. The .moc file is included
// because the Q_OBJECT class is defined in this source and not in a header, so its generated code
// has to be compiled here, after the class.
QTEST_MAIN(TstNetworkCampaignReview)
#include "tst_network_campaign_review.moc"
