/*
 * Drives the sign-in page with simulated keys and clicks, then checks both what the widgets show
 * and what requests reach a fake HTTP service. initEach starts the service, makes the state and
 * routes the probe for sign-in methods; a page test then calls open, queues replies and acts
 * through the helpers. The helpers reach the flow and the current step's widgets through screen,
 * so they need open first. Replies are set up before the key or click that sends the request.
 * Other tests check plain functions for dates, code boxes and confetti without a page, and the
 * last one starts the whole app in a container.
 */
#include "main/KeltoApp.h"
#include "screens/signin/AuthFlowView.h"
#include "screens/signin/CodeBoxes.h"
#include "screens/signin/Confetti.h"
#include "screens/signin/DobDialog.h"
#include "screens/signin/LoginScreen.h"
#include "screens/signin/StepView.h"
#include "state/AuthFlow.h"
#include "support/FixedClock.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/ConfirmDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QToolButton>

using Step = AuthFlow::Step;

namespace {

// Reply body of a finished sign-in. The default token a9 is the value passwordSignIn later expects
// to find in the API client.
Json session(const QString& access = QStringLiteral("a9")) {
    return {{"access_token", json::toStd(access)}, {"refresh_token", "r9"}, {"user_id", "u9"}};
}

// Lists the keys in the map's own order. The caller compares them with a list that is not
// alphabetical, so the check relies on Json keeping the order in which the body was written.
QStringList keys(const Json& map) {
    QStringList out;
    for (const auto& item : map.items())
        out.append(QString::fromStdString(item.key()));
    return out;
}

} // namespace

// The sign-in flow walked through its views against the fake service.
class TstSignIn : public TestCase {
    Q_OBJECT

    StateTestBed bed;
    // A window without a layout, so the page's size constraints stay inside it.
    std::unique_ptr<QWidget> window;
    // Not owned here: the page is created with window as its parent and goes away with it, so
    // cleanup sets this pointer back to null.
    LoginScreen* screen = nullptr;

    void initEach() override {
        // One fixed theme before a test builds its widgets, so that font and size checks do not
        // depend on what an earlier test applied.
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        QVERIFY(bed.start());
        bed.routeRefreshLoads();
        bed.makeState(false);
        // Default answer to the probe. A test that needs another one routes the same path again
        // before it calls open.
        bed.service->route("GET", QStringLiteral("/api/auth/methods"),
                           FakeReply::json({{"whatsapp", false}}));
    }

    // The sign-in page shown in a window of its own; the resend countdown ticks every `tickMs`.
    void open(int tickMs = 1000, int inviteDelayMs = 400) {
        window = std::make_unique<QWidget>();
        window->resize(900, 900);
        screen = new LoginScreen(*bed.state, window.get());
        // Both durations are set before a step has started a countdown or an invite check, so
        // those run with the test's values. With tickMs 5 the 30 ticks of the resend countdown
        // take about 150 ms instead of 30 seconds.
        screen->flow()->durations.resendTick = tickMs;
        screen->flow()->durations.inviteDelay = inviteDelayMs;
        screen->setGeometry(0, 0, 900, 900);
        window->show();
        // Visibility and focus checks only make sense once the window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    AuthFlow* flow() const { return screen->flow(); }
    // Asked for anew on each use, because a change of step brings another view: its object name
    // goes from identifyStep to joinedStep, for example. Widgets found in one step must not be
    // kept for the next.
    StepView* view() const { return screen->flowView()->stepView(); }
    template <typename T> T* child(const char* name) const {
        // Searches only the current step's view, at any depth. The back button and the confetti
        // lie outside it, so tests look those up from screen. A missing name ends the whole run
        // through qFatal, which lets callers use the result without a null check.
        T* found = view()->findChild<T*>(QString::fromLatin1(name));
        if (!found) qFatal("no child %s", name);
        return found;
    }
    QPushButton* primary() const { return child<QPushButton>("primaryButton"); }
    // A hidden label counts as no error, even if it still holds text, so tests compare with what a
    // user could read.
    QString errorLine() const {
        auto* label = child<QLabel>("errorLabel");
        return label->isVisible() ? label->text() : QString();
    }
    // Parses the newest POST to the path. Without any request it gives an empty Json, so a
    // comparison with an expected body fails instead of reading from an empty list.
    Json lastBody(const char* path) const {
        const auto requests = bed.service->requestsTo("POST", QString::fromLatin1(path));
        return requests.isEmpty() ? Json() : requests.last().json();
    }

    // The two checks come first because a simulated click is sent straight to the widget and would
    // not show that a user could not have reached it.
    void click(QWidget* widget) {
        QVERIFY(widget->isVisible());
        QVERIFY(widget->isEnabled());
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    // Keys are added at the cursor and do not replace the text: two blanks followed by asha make
    // one text of six characters.
    void type(const char* field, const QString& text) { QTest::keyClicks(child<QLineEdit>(field), text); }
    // The keys go straight to the input, whether or not it has the focus. The sixth digit submits
    // by itself, so callers queue the reply first and do not click the main button.
    void typeCode(const QString& digits) { QTest::keyClicks(child<QLineEdit>("codeInput"), digits); }
    void pick(const char* picker, const QString& itemText) {
        auto* box = child<QComboBox>(picker);
        const int index = box->findText(itemText);
        // An item that is not offered, such as day 31 in a short month, fails here rather than
        // sending the loop below after index -1.
        QVERIFY(index >= 0);
        // Keyboard choice: arrows from the current item, as a user without a mouse picks.
        box->setFocus();
        int current = box->currentIndex();
        // Index -1 means nothing is chosen yet. To reach index 3 from there, this Down lands on 0
        // and the loop sends three more.
        if (current < 0) {
            QTest::keyClick(box, Qt::Key_Down);
            current = box->currentIndex();
        }
        // Moves one item at a time and reads the index back after each key, so every item on the
        // way is chosen for a moment and the flow hears of it.
        while (current != index) {
            QTest::keyClick(box, current < index ? Qt::Key_Down : Qt::Key_Up);
            current = box->currentIndex();
        }
        // The first arrow only lands on the first item; make sure the flow heard the last one.
        QCOMPARE(box->currentText(), itemText);
    }

    // From the identify step to the code step of an address that has no password.
    void toCodeStep(const Json& startReply = {{"identifier", "asha@example.com"}, {"method", "code"}}) {
        // Queued before the click, since the click sends the request. The method in the reply
        // decides the next step: code leads to the code step, password to the password step.
        bed.service->enqueue("POST", QStringLiteral("/api/auth/start"), FakeReply::json(startReply));
        type("identifierField", QStringLiteral("asha@example.com"));
        click(primary());
        QTRY_COMPARE(flow()->step(), Step::code);
    }
    // On to the profile step of a new account.
    void toProfileStep(const Json& verifyReply = {{"new", true}, {"signup_token", "s1"}}) {
        toCodeStep();
        // Must stand before typeCode, because the sixth digit sends the verify request. The new
        // flag leads to the profile step instead of signing in, and signup_token is what the later
        // sign-up request sends back.
        bed.service->enqueue("POST", QStringLiteral("/api/auth/verify"), FakeReply::json(verifyReply));
        typeCode(QStringLiteral("123456"));
        QTRY_COMPARE(flow()->step(), Step::profile);
    }
    // Fills just what the main button needs; last name and invite code are left to the caller. Day
    // 4 exists in every month, so the month and year picked after it cannot clear it. The result
    // is sent as 1990-07-04.
    void fillProfile() {
        type("firstNameField", QStringLiteral("asha"));
        pick("dayPicker", QStringLiteral("4"));
        pick("monthPicker", QStringLiteral("July"));
        pick("yearPicker", QStringLiteral("1990"));
        QVERIFY(primary()->isEnabled());
    }

private Q_SLOTS:
    void cleanup() {
        // The page was built on the bed's state, so it is destroyed first and the bed is stopped
        // after it. Qt Test runs this after each test function and each data row, also when one
        // failed.
        window.reset();
        screen = nullptr;
        bed.stop();
    }

    // "Why we ask for your date of birth" reads at the body size of the other dialogs.
    void dobDialogBodyMatchesOtherDialogs() {
        // Neither dialog is shown; their labels are created with the dialogs and can be asked for
        // their fonts at once.
        DobDialog dob(nullptr);
        ConfirmDialog confirm(nullptr, QStringLiteral("Archive all chats?"),
                              QStringLiteral("You can restore them."), QStringLiteral("Archive"), false);
        const QFont body = confirm.findChild<QLabel*>(QStringLiteral("confirmMessage"))->font();
        const QFont text = dob.findChild<QLabel*>(QStringLiteral("dobText"))->font();
        // QFontInfo gives the size really used. QFont::pixelSize would be -1 for a font set in
        // points, so two fonts set in different units could not be compared through it.
        QCOMPARE(QFontInfo(text).pixelSize(), QFontInfo(body).pixelSize());
        QCOMPARE(text.weight(), body.weight());
    }

    void probeChoosesTheIdentifierHint_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("whatsApp");
        QTest::newRow("offered") << QByteArray(R"({"whatsapp": true})") << 200 << true;
        QTest::newRow("not offered") << QByteArray(R"({"whatsapp": false})") << 200 << false;
        QTest::newRow("text true is not true") << QByteArray(R"({"whatsapp": "true"})") << 200 << false;
        // This reply has no whatsapp entry at all and a failing status; the page falls back to the
        // e-mail wording.
        QTest::newRow("probe fails") << QByteArray(R"({"detail": "down"})") << 503 << false;
    }
    void probeChoosesTheIdentifierHint() {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(bool, whatsApp);
        // Takes the place of the answer set in initEach, and must do so before open, which
        // triggers the probe.
        bed.service->route("GET", QStringLiteral("/api/auth/methods"),
                           FakeReply::text(reply, status, "application/json"));
        open();
        // The count only shows that the request arrived. The settled check after it comes before
        // the hint is read, so that the answer has had its effect.
        QTRY_COMPARE(bed.service->count("GET", QStringLiteral("/api/auth/methods")), 1);
        QVERIFY(bed.settled());
        auto* field = child<QLineEdit>("identifierField");
        QCOMPARE(field->placeholderText(), whatsApp ? QStringLiteral("Mobile number or email address")
                                                    : QStringLiteral("Email address"));
        QCOMPARE(child<QLabel>("whatsAppNote")->isVisible(), whatsApp);
        // The step keeps its column of 440 pixels although the page is 900 wide.
        QCOMPARE(view()->width(), 440);
        QVERIFY(!screen->findChild<QToolButton*>(QStringLiteral("backButton"))->isVisible());
        // A probe that fails is not reported to the user: the error line stays empty in all four
        // rows.
        QCOMPARE(errorLine(), QString());
    }

    void passwordSignIn() {
        open();
        // Both replies can be queued up front, because each waits under its own path until that
        // request comes.
        bed.service->enqueue("POST", QStringLiteral("/api/auth/start"),
                             FakeReply::json({{"identifier", "asha@example.com"},
                                              {"masked", "a***@example.com"},
                                              {"method", "password"}}));
        bed.service->enqueue("POST", QStringLiteral("/api/auth/login"), FakeReply::json(session()));
        // The blanks around the address are there to be trimmed: the request checked below carries
        // the bare address.
        type("identifierField", QStringLiteral("  asha@example.com "));
        // Return in the field submits just as the main button does.
        QTest::keyClick(child<QLineEdit>("identifierField"), Qt::Key_Return);
        QTRY_COMPARE(flow()->step(), Step::password);
        QCOMPARE(lastBody("/api/auth/start"), Json({{"identifier", "asha@example.com"}}));
        // The old step fades out over 220 ms.
        QVERIFY(screen->flowView()->fading());
        // Waits for the end of the fade before widgets are looked up and clicked, so that the old
        // step no longer takes part.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->flowView()->fading(), 1000);

        // The subtitle shows the masked address from the reply, not the one that was typed.
        QVERIFY(child<QLabel>("subtitle")->text().contains(QStringLiteral("a***@example.com")));
        auto* field = child<QLineEdit>("passwordField");
        QCOMPARE(field->text(), QString());
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        auto* eye = child<QAction>("showPasswordAction");
        QCOMPARE(eye->toolTip(), QStringLiteral("Show password"));
        // Qt places a tool button inside the line edit for an action added to it. The field has
        // just one such action, so exactly one button is expected, and clicking it is what a user
        // does to trigger the action.
        const auto eyeButtons = field->findChildren<QToolButton*>();
        QCOMPARE(eyeButtons.size(), 1);
        click(eyeButtons.first());
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
        // The tooltip names what the next click will do, so it changes together with the echo
        // mode.
        QCOMPARE(eye->toolTip(), QStringLiteral("Hide password"));
        click(eyeButtons.first());
        QCOMPARE(field->echoMode(), QLineEdit::Password);

        // Sent as typed: blanks are part of a password.
        type("passwordField", QStringLiteral(" pa ss "));
        QVERIFY(screen->findChild<QToolButton*>(QStringLiteral("backButton"))->isVisible());
        click(primary());
        // The token appears in the API client only when the session has been taken over, which
        // makes it the sign to wait for before the checks below.
        QTRY_VERIFY(bed.state->api()->accessToken().has_value());
        QCOMPARE(lastBody("/api/auth/login"),
                 Json({{"identifier", "asha@example.com"}, {"password", " pa ss "}}));
        QCOMPARE(*bed.state->api()->accessToken(), QStringLiteral("a9"));
        // The typed address is the account's address when the answer names none.
        QCOMPARE(bed.state->email().value_or(QString()), QStringLiteral("asha@example.com"));
    }

    void forgottenPasswordAsksForACode() {
        open();
        bed.service->enqueue("POST", QStringLiteral("/api/auth/start"),
                             FakeReply::json({{"identifier", "+911234"}, {"method", "password"}}));
        bed.service->enqueue("POST", QStringLiteral("/api/auth/code"),
                             FakeReply::json({{"masked", "+91••34"}, {"channel", "whatsapp"}}));
        type("identifierField", QStringLiteral("+911234"));
        click(primary());
        QTRY_COMPARE(flow()->step(), Step::password);
        // Typed only so that there is something to forget; no login reply is queued, because the
        // button below leaves the step without trying the password.
        type("passwordField", QStringLiteral("secret"));
        click(child<QPushButton>("forgottenPasswordButton"));
        QTRY_COMPARE(flow()->step(), Step::code);
        // Only the identifier goes out; the password typed before is not part of this request.
        QCOMPARE(lastBody("/api/auth/code"), Json({{"identifier", "+911234"}}));
        // The password is gone once its step is left.
        QCOMPARE(flow()->passwordText(), QString());
        const QString text = child<QLabel>("subtitle")->text();
        // The text begins with "To log in" because this code takes the place of the password. A
        // code sent by the start request is introduced with "To confirm it's you" instead, as the
        // next test shows.
        QVERIFY2(text.contains(
                     QStringLiteral("To log in, enter the 6-digit code we sent on WhatsApp to +91••34. ")),
                 qPrintable(text));
        // This code was sent on request, so the notice is there at once. The first code that
        // follows the start request comes without it.
        QCOMPARE(child<QLabel>("notice")->text(), QStringLiteral("We sent a new code."));
        QVERIFY(child<QLabel>("notice")->isVisible());
    }

    void codeSignInWithResendAfterCountdown() {
        open(5);
        QList<int> seen; // every countdown value the code step showed
        // Connected before the code step is entered; otherwise the first value, 30, would be
        // missed.
        connect(flow(), &AuthFlow::changed, this, [&] {
            if (flow()->step() == Step::code) seen.append(flow()->resendIn());
        });
        toCodeStep();
        // Without "masked" the identifier shows; without "channel" the code went by e-mail.
        const QString first = child<QLabel>("subtitle")->text();
        // The subtitle is rich text that can hold a link, so the apostrophe may stand in it as an
        // HTML entity. Either spelling is accepted.
        QVERIFY2(
            first.contains(QStringLiteral(
                "To confirm it&#x27;s you, enter the 6-digit code we sent by email to asha@example.com. ")) ||
                first.contains(QStringLiteral(
                    "To confirm it's you, enter the 6-digit code we sent by email to asha@example.com. ")),
            qPrintable(first));
        QVERIFY(!child<QLabel>("notice")->isVisible());
        // At 5 ms a tick the 30 steps end well within the time this macro waits; at the default of
        // 1000 ms they would not.
        QTRY_COMPARE(flow()->resendIn(), 0);
        QCOMPARE(seen.first(), 30);
        // Finding 1 among the values shows that the countdown went down in steps and did not jump
        // from 30 to 0.
        QVERIFY(seen.contains(1));
        QVERIFY(child<QLabel>("subtitle")->text().contains(QStringLiteral(">Resend code</a>")));
        // The timer stops at zero and does not go on ticking behind the link.
        QVERIFY(!flow()->resendRunning());

        // A resend request that is still under way makes the link inert.
        bed.service->enqueue("POST", QStringLiteral("/api/auth/code"),
                             FakeReply::json({{"masked", "a•••@example.com"}}).held());
        auto* subtitle = child<QLabel>("subtitle");
        // Emitting the label's signal stands in for a click on the link, whose place in the text
        // the test does not know. The argument is the link's target.
        Q_EMIT subtitle->linkActivated(QStringLiteral("resend"));
        QVERIFY(flow()->busy());
        QVERIFY(!primary()->isEnabled());
        QCOMPARE(primary()->text(), QStringLiteral("Checking…"));
        Q_EMIT subtitle->linkActivated(QStringLiteral("resend"));
        // Waits until the first request has reached the service. Only then does a count of 1 say
        // that the second activation above sent nothing.
        QTRY_COMPARE(bed.service->heldCount(), 1);
        QCOMPARE(bed.service->count("POST", QStringLiteral("/api/auth/code")), 1);
        // Emptied so that seen.first() below is the value the new countdown starts with and not
        // the 30 from the first round.
        seen.clear();
        bed.service->release();
        QTRY_VERIFY(!flow()->busy());
        QCOMPARE(seen.first(), 30);
        QCOMPARE(child<QLabel>("notice")->text(), QStringLiteral("We sent a new code."));
        QVERIFY(child<QLabel>("notice")->isVisible());
        // The code still confirms the address.
        QVERIFY(!flow()->codeForLogin());

        // Five digits do not confirm; the sixth signs in without a click.
        bed.service->enqueue("POST", QStringLiteral("/api/auth/verify"), FakeReply::json(session()));
        typeCode(QStringLiteral("12345"));
        QVERIFY(!primary()->isEnabled());
        // Five digits have sent nothing, so the single request counted further down belongs to the
        // sixth.
        QCOMPARE(bed.service->count("POST", QStringLiteral("/api/auth/verify")), 0);
        typeCode(QStringLiteral("6"));
        QTRY_VERIFY(bed.state->api()->accessToken().has_value());
        // Exactly one request: completing the code submits once and not again for the same six
        // digits.
        QCOMPARE(bed.service->count("POST", QStringLiteral("/api/auth/verify")), 1);
        QCOMPARE(lastBody("/api/auth/verify"),
                 Json({{"identifier", "asha@example.com"}, {"code", "123456"}}));
    }

    void backStopsTheCountdownAndKeepsTheIdentifier() {
        open();
        toCodeStep();
        QVERIFY(flow()->resendRunning());
        // Two digits, too few to submit, so that going back has a typed code to clear.
        typeCode(QStringLiteral("12"));
        click(screen->findChild<QToolButton*>(QStringLiteral("backButton")));
        QCOMPARE(flow()->step(), Step::identify);
        QVERIFY(!flow()->resendRunning());
        QCOMPARE(flow()->codeText(), QString());
        // The flow's step changes within the click, which is why it is compared directly above.
        // The view may follow later, so this line waits before the field is looked up.
        QTRY_COMPARE(view()->objectName(), QStringLiteral("identifyStep"));
        QCOMPARE(child<QLineEdit>("identifierField")->text(), QStringLiteral("asha@example.com"));
    }

    void secondFactor() {
        open();
        bed.service->enqueue("POST", QStringLiteral("/api/auth/start"),
                             FakeReply::json({{"identifier", "asha@example.com"}, {"method", "password"}}));
        bed.service->enqueue("POST", QStringLiteral("/api/auth/login"),
                             FakeReply::json({{"mfa_required", true}, {"mfa_token", "m1"}}));
        type("identifierField", QStringLiteral("asha@example.com"));
        click(primary());
        QTRY_COMPARE(flow()->step(), Step::password);
        type("passwordField", QStringLiteral("pw"));
        click(primary());
        QTRY_COMPARE(flow()->step(), Step::mfa);
        // Password and code are both empty when the second factor is asked for, so nothing typed
        // in an earlier step reaches this one.
        QCOMPARE(flow()->codeText(), QString());
        QCOMPARE(flow()->passwordText(), QString());
        // The state holds the pending token while the code is asked for; it is sent back with the
        // code in the request to the mfa path.
        QCOMPARE(bed.state->mfaToken().value_or(QString()), QStringLiteral("m1"));
        QCOMPARE(child<QLabel>("title")->text(), QStringLiteral("Two-step verification"));

        // A wrong code shows the service's detail and may be tried again.
        bed.service->enqueue("POST", QStringLiteral("/api/auth/mfa"),
                             FakeReply::json({{"detail", "That code has expired"}}, 400));
        // Second reply on the same path. Replies are used in the order they were queued: the
        // refusal for 111111, then the session for 222222.
        bed.service->enqueue("POST", QStringLiteral("/api/auth/mfa"), FakeReply::json(session()));
        typeCode(QStringLiteral("111111"));
        QTRY_COMPARE(errorLine(), QStringLiteral("That code has expired"));
        QCOMPARE(flow()->step(), Step::mfa);
        QVERIFY(!bed.state->api()->accessToken());
        // One backspace for each digit of the refused code. Without them the field would have no
        // room for the six digits typed next.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(child<QLineEdit>("codeInput"), Qt::Key_Backspace);
        QVERIFY(!primary()->isEnabled());
        typeCode(QStringLiteral("222222"));
        QTRY_VERIFY(bed.state->api()->accessToken().has_value());
        QCOMPARE(lastBody("/api/auth/mfa"), Json({{"mfa_token", "m1"}, {"code", "222222"}}));
        // Once the sign-in is complete the pending token is dropped.
        QVERIFY(!bed.state->mfaToken());
    }

    void secondFactorWithoutPendingTokenIsRefused() {
        open();
        bed.service->enqueue("POST", QStringLiteral("/api/auth/start"),
                             FakeReply::json({{"identifier", "asha@example.com"}, {"method", "password"}}));
        // Here the token is the number 7 and not a text. The step still changes, because
        // mfa_required alone asks for the second factor.
        bed.service->enqueue("POST", QStringLiteral("/api/auth/login"),
                             FakeReply::json({{"mfa_required", true}, {"mfa_token", 7}}));
        type("identifierField", QStringLiteral("asha@example.com"));
        click(primary());
        QTRY_COMPARE(flow()->step(), Step::password);
        // No password was typed. The click helper insists on an enabled button, so this also shows
        // that an empty password may be submitted and is left to the service to judge.
        click(primary());
        QTRY_COMPARE(flow()->step(), Step::mfa);
        // A token that is not a text is no token.
        QVERIFY(!bed.state->mfaToken());
        typeCode(QStringLiteral("123456"));
        QTRY_COMPARE(errorLine(), QStringLiteral("That code isn't right."));
        // The message comes without asking the service: with no pending token there is nothing to
        // send along with the code.
        QCOMPARE(bed.service->count("POST", QStringLiteral("/api/auth/mfa")), 0);
    }

    void newAccountThroughProfileToJoined() {
        open();
        toProfileStep();
        QCOMPARE(child<QLineEdit>("inviteField")->placeholderText(),
                 QStringLiteral("Invite code (optional)"));
        // The article follows the sound of the product's name.
        QVERIFY2(child<QLabel>("terms")->text().contains(QStringLiteral("create a Morvik AI account")),
                 qPrintable(child<QLabel>("terms")->text()));
        QVERIFY(!primary()->isEnabled());
        type("firstNameField", QStringLiteral("  "));
        // The day is chosen before the month on purpose, so that picking February finds a day that
        // no longer fits.
        pick("dayPicker", QStringLiteral("31"));
        pick("monthPicker", QStringLiteral("February"));
        // The 31st is no day of February: the picker shows no choice until a day is picked again.
        QCOMPARE(child<QComboBox>("dayPicker")->currentIndex(), -1);
        // No year is chosen yet, so February offers 29 days and a leap day stays possible.
        QCOMPARE(child<QComboBox>("dayPicker")->count(), 29);
        pick("dayPicker", QStringLiteral("29"));
        pick("yearPicker", QStringLiteral("2001"));
        // With 2001 chosen February has 28 days, and the 29 picked a moment ago cannot be shown.
        QCOMPARE(child<QComboBox>("dayPicker")->count(), 28);
        QCOMPARE(child<QComboBox>("dayPicker")->currentIndex(), -1);
        pick("yearPicker", QStringLiteral("2000"));
        // The year 2000 brings the 29th back without picking it again: the choice survives while
        // the picker cannot show it. Code that clears the day along with the picker would break
        // this.
        QCOMPARE(child<QComboBox>("dayPicker")->currentText(), QStringLiteral("29"));
        // A first name of blanks is no name.
        QVERIFY(!primary()->isEnabled());
        // Added after the two blanks typed before. The field capitalises the first letter but
        // keeps the blanks, which are trimmed only when the request is made.
        type("firstNameField", QStringLiteral("asha"));
        QCOMPARE(child<QLineEdit>("firstNameField")->text(), QStringLiteral("  Asha"));
        QVERIFY(primary()->isEnabled());

        bed.service->enqueue("POST", QStringLiteral("/api/auth/signup"),
                             FakeReply::json({{"created", false}, {"gate", "waitlist"}}));
        click(primary());
        QTRY_COMPARE(flow()->step(), Step::waitlist);
        const Json signup = lastBody("/api/auth/signup");
        // Compares the names and their order on their own. There is no invite_code among them,
        // because the invite field was left empty; an empty last name, however, is sent.
        QCOMPARE(keys(signup), QStringList({"signup_token", "first_name", "last_name", "dob"}));
        QCOMPARE(
            signup,
            Json({{"signup_token", "s1"}, {"first_name", "Asha"}, {"last_name", ""}, {"dob", "2000-02-29"}}));
        QCOMPARE(child<QLabel>("title")->text(), QStringLiteral("Join the waitlist for Morvik AI"));

        bed.service->enqueue("POST", QStringLiteral("/api/auth/waitlist"), FakeReply::json({{"ok", true}}));
        click(primary());
        QTRY_COMPARE(flow()->step(), Step::joined);
        // The waiting list gets the same four fields as the sign-up, with the token from the
        // verify answer used a second time.
        QCOMPARE(
            lastBody("/api/auth/waitlist"),
            Json({{"signup_token", "s1"}, {"first_name", "Asha"}, {"last_name", ""}, {"dob", "2000-02-29"}}));
        QTRY_COMPARE(view()->objectName(), QStringLiteral("joinedStep"));
        // The label holds markup, so the expected text is escaped in the same way before the two
        // are compared.
        QCOMPARE(
            child<QLabel>("subtitle")->text(),
            StepView::escaped(QStringLiteral("Thanks, Asha! We're letting people in a few at a time. We'll "
                                             "message asha@example.com as soon as it's your turn.")));
        // On the last step the main button only reports the result, so it is disabled and cannot
        // join twice.
        QVERIFY(!primary()->isEnabled());
        QCOMPARE(primary()->text(), QStringLiteral("Joined!"));
        QVERIFY(!screen->findChild<QToolButton*>(QStringLiteral("backButton"))->isVisible());

        // The confetti lies over everything but lets the click reach the button below.
        auto* confetti = screen->findChild<Confetti*>();
        QVERIFY(confetti && confetti->isVisible());
        QCOMPARE(confetti->geometry(), screen->flowView()->rect());
        auto* other = child<QPushButton>("differentAccountButton");
        const QPoint centre = other->mapTo(screen, other->rect().center());
        // childAt passes over widgets that are transparent for mouse events, so this is the real
        // check that the confetti lets the click through. The mouseClick below is sent to the
        // button directly and would reach it in any case.
        QCOMPARE(screen->childAt(centre), other);
        QTest::mouseClick(other, Qt::LeftButton);
        QCOMPARE(flow()->step(), Step::identify);
        // The confetti may need a turn of the event loop to be destroyed, hence the wait for it to
        // be gone.
        QTRY_VERIFY(!screen->findChild<Confetti*>());
        QCOMPARE(child<QLineEdit>("identifierField")->text(), QStringLiteral("asha@example.com"));
    }

    void signupOutcome_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("title");
        // The gate in a refused sign-up chooses the step and title. Only waitlist leads to the
        // waitlist step; invite closes sign-up with a title of its own, and any other or missing
        // gate gives the general closed title.
        QTest::newRow("waiting list") << QByteArray(R"({"created": false, "gate": "waitlist"})")
                                      << int(Step::waitlist) << "Join the waitlist for Morvik AI";
        QTest::newRow("invite only") << QByteArray(R"({"created": false, "gate": "invite"})")
                                     << int(Step::closed) << "Morvik AI is invite-only for now";
        QTest::newRow("other gate") << QByteArray(R"({"created": false, "gate": "paused"})")
                                    << int(Step::closed) << "Sign-ups are closed right now";
        QTest::newRow("no gate") << QByteArray(R"({"created": false})") << int(Step::closed)
                                 << "Sign-ups are closed right now";
    }
    void signupOutcome() {
        QFETCH(QByteArray, reply);
        QFETCH(int, step);
        QFETCH(QString, title);
        open();
        // The gate already comes with the verify answer here, which changes the hint in the invite
        // field from the plain optional one.
        toProfileStep({{"new", true}, {"signup_token", "s2"}, {"gate", "waitlist"}});
        QCOMPARE(child<QLineEdit>("inviteField")->placeholderText(),
                 QStringLiteral("Have an invite code? Skip the waitlist"));
        fillProfile();
        // Blanks and small letters are typed to be put right: " rao " is sent as Rao and " ab1 "
        // as AB1.
        type("lastNameField", QStringLiteral(" rao "));
        type("inviteField", QStringLiteral(" ab1 "));
        // Routed, not queued, because the check runs on a delay: it may or may not be sent before
        // the sign-up below, and either must be fine.
        bed.service->route("POST", QStringLiteral("/api/auth/invite-code"),
                           FakeReply::json({{"valid", false}, {"message", "Unknown code"}}));
        bed.service->enqueue("POST", QStringLiteral("/api/auth/signup"),
                             FakeReply::text(reply, 200, "application/json"));
        click(primary());
        QTRY_COMPARE(int(flow()->step()), step);
        // The invite code goes with the sign-up whatever its check said.
        QCOMPARE(lastBody("/api/auth/signup"), Json({{"signup_token", "s2"},
                                                     {"first_name", "Asha"},
                                                     {"last_name", "Rao"},
                                                     {"dob", "1990-07-04"},
                                                     {"invite_code", "AB1"}}));
        QTRY_COMPARE(child<QLabel>("title")->text(), title);

        // Back returns to the identify step with the address still typed; the profile is kept.
        click(screen->findChild<QToolButton*>(QStringLiteral("backButton")));
        QTRY_COMPARE(view()->objectName(), QStringLiteral("identifyStep"));
        QCOMPARE(child<QLineEdit>("identifierField")->text(), QStringLiteral("asha@example.com"));
        // Asked of the flow, not of a field, because the identify step has no field for the name.
        QCOMPARE(flow()->firstName(), QStringLiteral("Asha"));
    }

    void failureShowsDetailOrGenericText_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("error");
        const QString generic = QStringLiteral("Something went wrong. Check your connection and try again.");
        QTest::newRow("service detail") << QByteArray(R"({"detail": "No account with that address"})") << 422
                                        << false << "No account with that address";
        // A refusal whose body is not JSON is shown as it stands.
        QTest::newRow("refusal without detail")
            << QByteArray("Too many tries") << 429 << false << "Too many tries";
        QTest::newRow("no connection") << QByteArray() << 200 << true << generic;
        // Valid JSON with status 200, yet a list where an object is needed. It counts as a failure
        // although the service reported success.
        QTest::newRow("answer is no map") << QByteArray("[1, 2]") << 200 << false << generic;
    }
    void failureShowsDetailOrGenericText() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, drop);
        QFETCH(QString, error);
        open();
        FakeReply reply = drop ? FakeReply::dropped() : FakeReply::text(body, status, "application/json");
        // Held back so that the busy state can be looked at before the answer arrives.
        bed.service->enqueue("POST", QStringLiteral("/api/auth/start"), reply.held());
        // The network layer tries a dropped request once more; that try is dropped too.
        if (drop) bed.service->route("POST", QStringLiteral("/api/auth/start"), FakeReply::dropped());
        type("identifierField", QStringLiteral("asha@example.com"));
        click(primary());
        // Busy: the main button waits and a second submit sends nothing.
        QVERIFY(!primary()->isEnabled());
        QCOMPARE(primary()->text(), QStringLiteral("Checking…"));
        // Return goes to the field itself, so the disabled button does not stop it; the flow must
        // refuse the second submit on its own.
        QTest::keyClick(child<QLineEdit>("identifierField"), Qt::Key_Return);
        QTRY_COMPARE(bed.service->heldCount(), 1);
        QVERIFY(bed.settled());
        // Counted while the first request is still held, so a second one could only come from the
        // Return key above and not from a retry.
        QCOMPARE(bed.service->count("POST", QStringLiteral("/api/auth/start")), 1);
        bed.service->release();
        QTRY_VERIFY(!flow()->busy());
        QCOMPARE(errorLine(), error);
        QCOMPARE(flow()->step(), Step::identify);
        QCOMPARE(child<QLineEdit>("identifierField")->text(), QStringLiteral("asha@example.com"));
        // After a failure the form is ready for another try: same step, same address, and the
        // button enabled with its usual text.
        QVERIFY(primary()->isEnabled());
        QCOMPARE(primary()->text(), QStringLiteral("Continue"));
    }

    // A verify answer that neither marks a new account nor carries an access token is treated as
    // an error, and the user stays on the code step.
    void sessionAnswerWithoutTokenShowsGenericText() {
        open();
        toCodeStep();
        bed.service->enqueue("POST", QStringLiteral("/api/auth/verify"),
                             FakeReply::json({{"user_id", "u1"}}));
        typeCode(QStringLiteral("123456"));
        QTRY_COMPARE(errorLine(), AuthFlow::genericError);
        QCOMPARE(flow()->step(), Step::code);
        QVERIFY(!bed.state->api()->accessToken());
        // The notice gives way to the error line.
        QVERIFY(!child<QLabel>("notice")->isVisible());
    }

    void inviteCheckFollowsOnlyTheFinalText() {
        // A delay of 150 ms between the last key and the check keeps the test short, yet is long
        // enough for the keys below to fall into one check.
        open(1000, 150);
        toProfileStep();
        auto* field = child<QLineEdit>("inviteField");
        // Typed quickly: one check, for the whole code, in capitals.
        bed.service->enqueue("POST", QStringLiteral("/api/auth/invite-code"),
                             FakeReply::json({{"valid", false}, {"message", "Unknown code"}}).held());
        // The first queued reply is held and this one is not, so the second check is answered
        // before the first.
        bed.service->enqueue("POST", QStringLiteral("/api/auth/invite-code"),
                             FakeReply::json({{"valid", true}, {"message", "Welcome in"}}));
        QTest::keyClicks(field, QStringLiteral("ab"));
        QTest::keyClicks(field, QStringLiteral("c"));
        QCOMPARE(field->text(), QStringLiteral("ABC"));
        // The count would reach 2 if "ab" had been checked on its own before the c was typed.
        QTRY_COMPARE(bed.service->count("POST", QStringLiteral("/api/auth/invite-code")), 1);
        QCOMPARE(lastBody("/api/auth/invite-code"), Json({{"code", "ABC"}}));
        // The check runs in the background and does not block the form, unlike the submitting
        // requests.
        QVERIFY(!flow()->busy());

        // The answer for ABC comes after the one for ABCD and is dropped.
        QTest::keyClicks(field, QStringLiteral("d"));
        QTRY_COMPARE(bed.service->count("POST", QStringLiteral("/api/auth/invite-code")), 2);
        QCOMPARE(lastBody("/api/auth/invite-code"), Json({{"code", "ABCD"}}));
        QTRY_COMPARE(flow()->inviteMessage().value_or(QString()), QStringLiteral("Welcome in"));
        bed.service->release();
        QVERIFY(bed.settled());
        // The refusal for ABC has now arrived, later than the answer for ABCD, and must not
        // replace it. The message belongs to the text in the field and not to the last answer
        // received.
        QCOMPARE(flow()->inviteMessage().value_or(QString()), QStringLiteral("Welcome in"));
        QVERIFY(flow()->inviteValid());
        auto* message = child<QLabel>("inviteMessage");
        QVERIFY(message->isVisible());
        QCOMPARE(message->text(), QStringLiteral("Welcome in"));
        QVERIFY(child<QAction>("inviteMark")->isVisible());

        // Emptying the field drops the result at once, without a request.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(!message->isVisible());
        QVERIFY(!child<QAction>("inviteMark")->isVisible());
        // Longer than the 150 ms delay, so a check started by emptying the field would have been
        // sent by now.
        QTest::qWait(250);
        QCOMPARE(bed.service->count("POST", QStringLiteral("/api/auth/invite-code")), 2);
        // Invite results are shown next to their field and leave the flow's error text alone.
        QVERIFY(!flow()->errorText());
    }

    void codeBoxesKeepDigitsOnly_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("submits");
        // Blanks and dashes go before the length is limited: "12 34-56" has eight characters but
        // gives all six digits and one submit.
        QTest::newRow("blanks and dashes") << "12 34-56"
                                           << "123456" << 1;
        QTest::newRow("seventh digit cut") << "1234567"
                                           << "123456" << 1;
        // Only three digits are left of "a1b2c3", so the code is incomplete and nothing is sent.
        QTest::newRow("letters dropped") << "a1b2c3"
                                         << "123" << 0;
        QTest::newRow("nothing usable") << "--  --"
                                        << "" << 0;
    }
    void codeBoxesKeepDigitsOnly() {
        QFETCH(QString, pasted);
        QFETCH(QString, code);
        QFETCH(int, submits);
        open();
        toCodeStep();
        // A refusal keeps the flow on the code step, so the field can still be examined. A route
        // also answers every further request, so a surplus submit would show up in the count.
        bed.service->route("POST", QStringLiteral("/api/auth/verify"),
                           FakeReply::json({{"detail", "That code is wrong"}}, 400));
        auto* input = child<QLineEdit>("codeInput");
        // The code step gives the focus to its input by itself; the test never asks for it.
        QTRY_VERIFY(input->hasFocus());
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(input->text(), code);
        // Field and flow must hold the same cleaned text, as the flow's copy is what gets
        // submitted.
        QCOMPARE(flow()->codeText(), code);
        QTRY_COMPARE(bed.service->count("POST", QStringLiteral("/api/auth/verify")), submits);
        QTRY_VERIFY(!flow()->busy());
        QCOMPARE(primary()->isEnabled(), code.size() == 6);
        if (code.size() == 6) {
            // A digit past the sixth is not taken and submits nothing more.
            QTest::keyClicks(input, QStringLiteral("9"));
            // With six digits in place the 9 is refused, so the text does not change and nothing
            // is submitted again.
            QCOMPARE(input->text(), code);
            QVERIFY(bed.settled());
            QCOMPARE(bed.service->count("POST", QStringLiteral("/api/auth/verify")), submits);
        }
    }

    void codeBoxesFocusBorder_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("box");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("five") << 5 << 5;
        QTest::newRow("full") << 6 << 5;
    }
    // The border marks the box for the next digit, counted from 0: after three digits that is box
    // 3. A full code has no next box, so length 6 stays on the last one, 5.
    void codeBoxesFocusBorder() {
        QFETCH(int, length);
        QFETCH(int, box);
        QCOMPARE(CodeBoxes::focusBox(length), box);
    }

    void codeBoxesGeometry() {
        // The width of 410 is six boxes of 60 and five gaps of 10. Box i starts at i * 70, so the
        // last one runs from 350 to 410.
        const QList<QRectF> boxes = CodeBoxes::boxRects(410);
        QCOMPARE(boxes.size(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(boxes[i].width(), 60.0);
            QCOMPARE(boxes[i].height(), 60.0);
            QCOMPARE(boxes[i].left(), i * 70.0);
        }
        QCOMPARE(boxes.last().right(), 410.0);
    }

    void codeBoxesBorderFollowsFocus() {
        open();
        toCodeStep();
        auto* boxes = view()->findChild<CodeBoxes*>();
        QTRY_VERIFY(boxes->input()->hasFocus());
        typeCode(QStringLiteral("12345"));
        // Five digits put the border on box 5. The strength is waited for because it need not
        // reach 1.0 at once; box 4 must then have lost its border altogether.
        QTRY_COMPARE(boxes->borderStrength(5), 1.0);
        QCOMPARE(boxes->borderStrength(4), 0.0);
        // Without the focus no box carries the border.
        child<QLineEdit>("codeInput")->clearFocus();
        QTRY_COMPARE(boxes->borderStrength(5), 0.0);
    }

    // The boxes show the digits; the input under them draws nothing, not even a caret while it
    // has the focus (a caret that never blinks off is the worst case).
    void codeBoxesDrawNoCaret() {
        const int flash = QApplication::cursorFlashTime();
        // The flash time belongs to the whole application. The guard puts it back also when a
        // failed check returns from the test early.
        const auto restore = qScopeGuard([flash] { QApplication::setCursorFlashTime(flash); });
        // Zero stops the blinking, so a caret that is drawn at all shows in each rendering and is
        // not missed by chance.
        QApplication::setCursorFlashTime(0);
        open();
        toCodeStep();
        auto* input = child<QLineEdit>("codeInput");
        QTRY_VERIFY(input->hasFocus());
        // Rendered first empty, where only a caret could appear, and then with two digits, where
        // the text could appear too.
        for (const QString& digits : {QString(), QStringLiteral("12")}) {
            QTest::keyClicks(input, digits);
            QImage drawn(input->size(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            // The empty flags leave out the window background and child widgets, so only the
            // field's own painting reaches the transparent image and any pixel with alpha above
            // zero comes from it.
            input->render(&drawn, {}, {}, QWidget::RenderFlags());
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    QVERIFY2(qAlpha(drawn.pixel(x, y)) == 0,
                             qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
        // The digits are really there although nothing was painted, so the blank image does not
        // come from an empty field.
        QCOMPARE(input->text(), QStringLiteral("12"));
        QCOMPARE(flow()->codeText(), QStringLiteral("12"));
    }

    void dayCount_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("days");
        QTest::newRow("no month") << 0 << 0 << 31;
        QTest::newRow("no month, a year") << 0 << 2001 << 31;
        // Without a year February gets 29 days, so that someone born on a leap day can pick the
        // day before the year.
        QTest::newRow("February without a year") << 2 << 0 << 29;
        QTest::newRow("February 2001") << 2 << 2001 << 28;
        QTest::newRow("February 2000") << 2 << 2000 << 29;
        // 1900 can be divided by 100 but not by 400, so it is no leap year; 2000 can be divided by
        // 400 and is one.
        QTest::newRow("February 1900") << 2 << 1900 << 28;
        QTest::newRow("April") << 4 << 1990 << 30;
        QTest::newRow("December") << 12 << 0 << 31;
    }
    void dayCount() {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(int, days);
        // In the table 0 means not chosen and is turned into an empty optional here; the function
        // itself is not given a 0.
        QCOMPARE(AuthFlow::dayCount(month ? std::optional<int>(month) : std::nullopt,
                                    year ? std::optional<int>(year) : std::nullopt),
                 days);
    }

    void yearsRunFromThirteenToAHundredYearsBack() {
        // The date is fixed because the list depends on the current year. From 2026 it runs down
        // from 2026 - 13 = 2013 to 2026 - 100 = 1926, and with both ends counted that makes 2013 -
        // 1926 + 1 = 88 years.
        FixedClock clock(QDateTime(QDate(2026, 1, 1), QTime(0, 5)));
        const QList<int> years = AuthFlow::yearsOffered();
        QCOMPARE(years.first(), 2013);
        QCOMPARE(years.last(), 1926);
        QCOMPARE(years.size(), 88);
    }

    void confettiPieces() {
        const QList<Confetti::Piece>& pieces = Confetti::pieces();
        QCOMPARE(pieces.size(), 35);
        const QList<QColor> palette = {QColor(0x6D28D9), QColor(0x06B6D4), QColor(0x10B981),
                                       QColor(0xF59E0B), QColor(0xEF4444), QColor(0x3B82F6)};
        bool anyWide = false;
        bool anyTall = false;
        for (int i = 0; i < pieces.size(); ++i) {
            const Confetti::Piece& p = pieces[i];
            // The colours repeat in turn: pieces 0, 6 and 12 share the first one.
            QCOMPARE(p.color, palette[i % 6]);
            QVERIFY(p.x >= 0 && p.x < 1);
            QVERIFY(p.delay >= 0 && p.delay < 0.35);
            // Ranges include their lower end and leave out the upper one, here and for the other
            // values.
            QVERIFY(p.speed >= 0.55 && p.speed < 1.15);
            QVERIFY(p.spin >= 0 && p.spin < 6);
            QVERIFY(p.drift >= -0.125 && p.drift < 0.125);
            (p.wide ? anyWide : anyTall) = true;
            // Made again from its index, a piece is the same.
            const Confetti::Piece again = Confetti::piece(i);
            // The values depend on the index alone, so repeated calls give the same piece and the
            // confetti does not change between frames.
            QCOMPARE(again.x, p.x);
            QCOMPARE(again.spin, p.spin);
            QCOMPARE(again.wide, p.wide);
        }
        // Both shapes must occur among the 35 pieces; a choice that fell on one side for every
        // index would pass the checks in the loop.
        QVERIFY(anyWide && anyTall);
        QVERIFY(pieces[0].x != pieces[1].x);
    }

    void confettiPose_data() {
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("before its delay") << 0.1 << false;
        // Both ends are left out: a piece is not drawn at exactly its delay, nor at t = 1.
        QTest::newRow("at its delay") << 0.2 << false;
        QTest::newRow("half way") << 0.6 << true;
        QTest::newRow("at the end") << 1.0 << false;
    }
    void confettiPose() {
        QFETCH(double, t);
        QFETCH(bool, drawn);
        Confetti::Piece piece;
        piece.x = 0.5;
        piece.delay = 0.2;
        piece.drift = 0.1;
        piece.speed = 1.0;
        piece.spin = 1.0;
        piece.wide = true;
        const QSizeF area(800, 600);
        const auto pose = Confetti::pose(piece, t, area);
        QCOMPARE(pose.has_value(), drawn);
        // Rows where nothing is drawn end here, as there is no pose to compare.
        if (!pose) return;
        // p = (0.6 - 0.2) / 0.8 = 0.5
        QCOMPARE(pose->centre.x(), (0.5 + 0.1 * 0.5) * 800 + 14 * std::sin(5.0 + 1.0));
        // Worked out, this is 0.7 * 640 - 20 = 428 in an area 600 high. The x above starts from
        // (0.5 + 0.05) * 800 = 440 and adds a sideways swing of at most 14.
        QCOMPARE(pose->centre.y(), 1.4 * 1.0 * 0.5 * 640 - 20);
        QCOMPARE(pose->angle, 1.0 + 4.5);
        QCOMPARE(pose->size, QSizeF(14, 5));
        QCOMPARE(pose->opacity, 0.7);
        piece.wide = false;
        // The same piece with wide switched off: only the size is compared, 6 by 10 instead of 14
        // by 5.
        QCOMPARE(Confetti::pose(piece, t, area)->size, QSizeF(6, 10));
    }

    void rootViewShowsTheFlowUntilSignedIn() {
        // The app finds the service through this setting, so it must be stored before startApp.
        // This test does not use open; window and screen stay null.
        bed.prefs->setText(QStringLiteral("kelto.baseUrl"), bed.service->baseUrl());
        bed.service->enqueue("POST", QStringLiteral("/api/auth/start"),
                             FakeReply::json({{"identifier", "asha@example.com"}, {"method", "password"}}));
        bed.service->enqueue("POST", QStringLiteral("/api/auth/login"), FakeReply::json(session()));
        QWidget outer;
        outer.resize(900, 800);
        auto* container = new QWidget(&outer);
        container->setGeometry(0, 0, 900, 800);
        startApp(container);
        outer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&outer));
        auto* root = container->findChild<KeltoApp*>();
        QVERIFY(root);
        // With nobody signed in, the root's home page is the sign-in page.
        auto* login = qobject_cast<LoginScreen*>(root->homePage());
        QVERIFY(login);
        QTRY_COMPARE(bed.service->count("GET", QStringLiteral("/api/auth/methods")), 1);
        auto* field = login->findChild<QLineEdit*>(QStringLiteral("identifierField"));
        QTest::keyClicks(field, QStringLiteral("asha@example.com"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(login->flow()->step(), Step::password);
        // The step has changed already, but its view may come a little later, so the field is
        // waited for before it is used.
        QTRY_VERIFY(login->findChild<QLineEdit*>(QStringLiteral("passwordField")));
        auto* password = login->findChild<QLineEdit*>(QStringLiteral("passwordField"));
        QTest::keyClicks(password, QStringLiteral("pw"));
        QTest::keyClick(password, Qt::Key_Return);
        // Signing in replaces the home page, so login and the fields found in it are not touched
        // from here on.
        QTRY_COMPARE(root->homePage()->objectName(), QStringLiteral("shellPage"));
        QCOMPARE(root->navigator()->currentWidget(), root->homePage());
    }
};

// Creates the QApplication and runs the test slots. The moc file included after it is needed
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TstSignIn)
#include "tst_signin.moc"
