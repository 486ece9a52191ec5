/*
 * Drives the security, parental-controls and trusted-contact settings sections by object name
 * against a fake HTTP service, and checks both what the screen shows and which requests were sent.
 * Apart from deviceLabels(), a test lays out the service's answers first, and the profile or
 * settings in the state where it needs them, then builds a section into a window and clicks or
 * types. Answers are handled only while the event loop runs, so the order counts: routes before
 * the window, a waiting check after an action, and settled() before concluding that a request or
 * notice did not come. initEach() starts the service, makes the state and fixes the clock at noon
 * UTC; cleanup() takes these down again.
 */
#include "base/Clock.h"
#include "models/SecurityRecords.h"
#include "settings/blocks/SEmpty.h"
#include "settings/blocks/SRow.h"
#include "settings/blocks/SSwitch.h"
#include "settings/sections/SettingsSections.h"
#include "support/NoticeOnTop.h"
#include "support/OffscreenWindows.h"
#include "support/SectionWindow.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

using Window = SectionWindow;
using shownwidgets::allShown;
using shownwidgets::shown;

QString textOf(const QString& name) {
    if (auto* label = shown<QLabel>(name)) return label->text();
    if (auto* empty = shown<SEmpty>(name)) return empty->text();
    if (auto* button = shown<QAbstractButton>(name)) return button->text();
    return QStringLiteral("<none>");
}

QString rowTitle(QWidget* row) {
    return row ? row->findChild<QLabel*>(QStringLiteral("sRowTitle"))->text() : QStringLiteral("<none>");
}
QString rowSubtitle(QWidget* row) {
    if (!row) return QStringLiteral("<none>");
    auto* sub = row->findChild<QLabel*>(QStringLiteral("sRowSubtitle"));
    return sub->isVisible() ? sub->text() : QString();
}

// Insists that the button is shown and enabled, since click() on a disabled button would do
// nothing and the test would fail later in a less obvious place. A failed check returns from this
// helper only; the calling test is marked as failed but goes on with its next line.
void click(const QString& name) {
    auto* button = shown<QAbstractButton>(name);
    QVERIFY2(button, qPrintable(name));
    QVERIFY2(button->isEnabled(), qPrintable(name));
    button->click();
}

// Clears the field first, so a second call replaces the text instead of adding to it. The text
// goes in as key events, so the field's own limits apply, such as the maximum length of the
// authenticator code.
void type(const QString& name, const QString& text) {
    auto* field = shown<QLineEdit>(name);
    QVERIFY2(field, qPrintable(name));
    field->clear();
    QTest::keyClicks(field, text);
}

// The id must name a known section, because the lookup result is used without a null check. The
// caller hands the widget to a Window, and every route the section asks for while it is built must
// be in place before this call.
QWidget* build(AppState& state, const QString& id) {
    return findSettingsSection(id)->build(state);
}

// Makes one element of the session list. The time stamp is one hour before the fixed clock (11:00
// against 12:00 UTC), which gives "Last active 1 h ago". Without an ip the key is left out
// altogether rather than sent as null.
Json session(const char* id, const char* device, const Json& ip = Json()) {
    Json out{{"id", id}, {"device", device}, {"last_used_at", "2026-03-14T11:00:00Z"}};
    if (!ip.is_null()) out["ip"] = ip;
    return out;
}

} // namespace

// The security, parental-controls and trusted-contact sections.
class TstSettingsSecurity : public TestCase, public StateTestBed {
    Q_OBJECT

    QStringList calls() const {
        // Lists the requests in the order the service got them, as "METHOD path". The raw path
        // keeps its percent-encoding, so a test can see that the id "s/1 a" went out as
        // "s%2F1%20a", one path segment.
        QStringList out;
        for (const FakeRequest& r : service->requests())
            out << QString::fromLatin1(r.method) + QLatin1Char(' ') + QString::fromLatin1(r.rawPath);
        return out;
    }
    // The profile reload after a change of the sign-in methods.
    void routeProfile(const Json& profile) {
        // This answer takes effect only when the section asks for the profile, which happens after
        // a successful change and not while it is built. What the section shows at the start comes
        // from setProfile().
        service->route("GET", QStringLiteral("/api/me"), FakeReply::json(profile));
        service->routeFallback("PATCH", QStringLiteral("/api/me/profile"), FakeReply::json(profile));
    }
    // Writes into the state without a request, so the tests that count GET /api/me see only the
    // reloads the section makes itself.
    void setProfile(const Json& profile) { StateSetup::me(*state) = Profile::fromJson(profile); }

protected:
    void initEach() override {
        QVERIFY(start());
        makeState();
        // Pins "now" so that relative times such as "1 h ago" do not depend on the day the tests
        // run. The session() helper's time stamp is chosen to fit this value; change both
        // together.
        Clock::setSource([] { return QDateTime(QDate(2026, 3, 14), QTime(12, 0), QTimeZone::utc()); });
    }

private Q_SLOTS:
    void initTestCase() {
        // These allowances concern the whole run, so they are made once before the first test and
        // not in initEach().
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    void cleanup() {
        // QTest calls this after every test function and data row, also after a failed one. The
        // refused password row, for one, finishes with its dialog open, and a dialog that outlived
        // its test could still be found by object name in the next.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w)) delete w;
        // An empty source takes away the fixed time set in initEach().
        Clock::setSource({});
        stop();
    }

    // --- Security ----------------------------------------------------------------------------

    void deviceLabels_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("phone");
        QTest::newRow("mac safari") << "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 "
                                       "(KHTML, like Gecko) Version/17.4 Safari/605.1.15"
                                    << "Safari on Mac" << false;
        QTest::newRow("linux firefox")
            << "Mozilla/5.0 (X11; Linux x86_64; rv:124.0) Gecko/20100101 Firefox/124.0"
            << "Firefox on Linux" << false;
        // With no system named in the string the label ends after the client, without an "on ..."
        // part; the next row adds "(Linux)" and gets "API client on Linux".
        QTest::newRow("script") << "python-requests/2.31"
                                << "API client" << false;
        QTest::newRow("curl on a system") << "curl/8.5 (Linux)"
                                          << "API client on Linux" << false;
        // A client that is not recognised falls back to "Browser", the same label an empty string
        // gets in the last row.
        QTest::newRow("unknown client") << "okhttp/4.12"
                                        << "Browser" << false;
        // The string holds "Mobile" and "like Mac OS X", yet the expected result is a Mac and not
        // a phone. So the word "Mobile" alone must not make a phone, and the iPhone row below,
        // which carries the same two phrases, has to be told apart by "iPhone".
        QTest::newRow("ipad")
            << "Mozilla/5.0 (iPad; CPU OS 17_4 like Mac OS X) AppleWebKit/605.1.15 Version/17.4 "
               "Mobile/15E148 Safari/604.1"
            << "Safari on Mac" << false;
        QTest::newRow("iphone")
            << "Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 "
               "Version/17.4 Mobile/15E148 Safari/604.1"
            << "Safari on iPhone" << true;
        // Chrome's string also names Safari, so Chrome has to win over Safari.
        QTest::newRow("windows chrome")
            << "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, "
               "like Gecko) Chrome/123.0 Safari/537.36"
            << "Chrome on Windows" << false;
        // This string names Chrome, Safari and Edg together. The most specific one must win:
        // testing for Chrome before Edg would give "Chrome on Windows".
        QTest::newRow("windows edge") << "Mozilla/5.0 (Windows NT 10.0) Chrome/123.0 Safari/537.36 Edg/123.0"
                                      << "Edge on Windows" << false;
        // The string contains "Linux" as well as "Android", so Android has to be recognised first;
        // otherwise the label would be "Chrome on Linux".
        QTest::newRow("android")
            << "Mozilla/5.0 (Linux; Android 14; Pixel 8) Chrome/123.0 Mobile Safari/537.36"
            << "Chrome on Android" << true;
        QTest::newRow("empty") << ""
                               << "Browser" << false;
    }
    void deviceLabels() {
        QFETCH(QString, device);
        QFETCH(QString, label);
        QFETCH(bool, phone);
        // Both functions work on the string alone, so no route and no window is needed here.
        // sessionsDialog() checks the phone split on screen, where an iPhone gets the smartphone
        // icon and an unknown client the laptop.
        QCOMPARE(deviceLabel(device), label);
        QCOMPARE(phoneDevice(device), phone);
    }

    // The rows follow the profile; the count follows the session list.
    void securityRows_data() {
        QTest::addColumn<Json>("profile");      // null: none loaded
        QTest::addColumn<QStringList>("texts"); // chevron, password subtitle, authenticator subtitle, email
        QTest::addColumn<bool>("password");
        // The second expected text is empty because the password row shows no subtitle without a
        // password; see rowSubtitle().
        QTest::newRow("no profile") << Json()
                                    << QStringList{"Add", "", "Use one-time codes from an authenticator app.",
                                                   "Your email"}
                                    << false;
        QTest::newRow("password and authenticator")
            << Json{{"has_password", true}, {"totp_enabled", true}, {"email", "zoë@example.com"}}
            << QStringList{"Change", "Set. You can sign in with email + password or a code.",
                           "On. Every sign-in asks for a 6-digit code from your app.", "zoë@example.com"}
            << true;
        // Only a JSON true switches a flag on. The string "yes" and the number 1 both read as off,
        // and the missing e-mail falls back to "Your email", so the result equals the row without
        // a profile.
        QTest::newRow("flags not true")
            << Json{{"has_password", "yes"}, {"totp_enabled", 1}}
            << QStringList{"Add", "", "Use one-time codes from an authenticator app.", "Your email"} << false;
    }
    void securityRows() {
        QFETCH(Json, profile);
        QFETCH(QStringList, texts);
        QFETCH(bool, password);
        // For the null row the state is left as makeState() made it, which is the case of a
        // profile that has not been loaded.
        if (!profile.is_null()) setProfile(profile);
        service->route("GET", QStringLiteral("/api/me/sessions"),
                       FakeReply::json(Json::array({session("a", "curl/8"), session("b", "Firefox")})));
        Window w(build(*state, QStringLiteral("security")));
        // Has to follow the construction directly and without waiting: the event loop has not
        // handled the answer yet, so the count still shows its starting "0". The next line runs
        // the loop until the two sessions have arrived.
        QCOMPARE(textOf(QStringLiteral("securitySessionsChevron")), QStringLiteral("0"));
        QTRY_COMPARE(textOf(QStringLiteral("securitySessionsChevron")), QStringLiteral("2"));
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QCOMPARE((QStringList{textOf(QStringLiteral("securityPasswordChevron")),
                              rowSubtitle(shown(QStringLiteral("securityPassword"))),
                              rowSubtitle(shown(QStringLiteral("securityTotp"))),
                              rowSubtitle(shown(QStringLiteral("securityEmailCode")))}),
                 texts);
        QCOMPARE(shown(QStringLiteral("securityRemovePassword")) != nullptr, password);
        QCOMPARE(shown(QStringLiteral("securityPasswordCheck")) != nullptr, password);
        // The remove row and the check mark come with a password, the "not set" mark without one,
        // so the two sides exclude each other.
        QCOMPARE(shown(QStringLiteral("securityPasswordNotSet")) != nullptr, !password);
        // The authenticator switch is derived from the password chevron's text. That works because
        // the data rows have both flags on or both off; a row with only one of them on would need
        // a column of its own.
        QCOMPARE(shown<SSwitch>(QStringLiteral("securityTotpSwitch"))->value(), texts[0] == "Change");
    }

    // A failed or unreadable fetch keeps the list and shows nothing.
    void sessionFetchFailures_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("service error") << FakeReply::json(Json{{"detail", "Down"}}, 500);
        QTest::newRow("not a list") << FakeReply::json(Json{{"sessions", 2}});
        // One bad element spoils the whole answer: the valid session "a" in front of the 3 is not
        // counted either, so the chevron stays at "0" and does not become "1".
        QTest::newRow("an element not a map") << FakeReply::json(Json::array({session("a", ""), 3}));
    }
    void sessionFetchFailures() {
        QFETCH(FakeReply, reply);
        service->route("GET", QStringLiteral("/api/me/sessions"), reply);
        Window w(build(*state, QStringLiteral("security")));
        // The count rises when the request arrives, before its answer has been dealt with. Since
        // "0" is also the starting text, the checks below would pass too early without settled().
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/me/sessions")), 1);
        QVERIFY(settled());
        QCOMPARE(textOf(QStringLiteral("securitySessionsChevron")), QStringLiteral("0"));
        QCOMPARE(w.host->shownText(), QString());
        QVERIFY(!state->banner());
    }

    // Rows in list order; "Sign out" ends one session (its id as one segment) and the dialog shows
    // the reloaded list.
    void sessionsDialog() {
        // Queued answers are used up in order: the first serves the load at building time, the
        // second the reload after the sign-out. The id "s/1 a" holds a slash and a space on
        // purpose, to test its encoding.
        service->enqueue(
            "GET", QStringLiteral("/api/me/sessions"),
            FakeReply::json(Json::array(
                {session("s/1 a", "Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) Safari/604.1",
                         "203.0.113.9"),
                 session("s2", "okhttp/4.12")})));
        service->enqueue("GET", QStringLiteral("/api/me/sessions"),
                         FakeReply::json(Json::array({session("s2", "okhttp/4.12")})));
        service->route("DELETE", QStringLiteral("/api/me/sessions/*"), FakeReply::json(Json::object()));
        Window w(build(*state, QStringLiteral("security")));
        // Opening the dialog before the list has arrived would leave the row count below to
        // chance, so wait for the "2" first.
        QTRY_COMPARE(textOf(QStringLiteral("securitySessionsChevron")), QStringLiteral("2"));
        click(QStringLiteral("securitySessionsChevron"));
        QTRY_VERIFY(shown(QStringLiteral("sessionsDialog")));
        QList<SRow*> rows = allShown<SRow>(QStringLiteral("sessionRow"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rowTitle(rows[0]), QStringLiteral("Safari on iPhone"));
        QCOMPARE(rowSubtitle(rows[0]), QStringLiteral("Last active 1 h ago · 203.0.113.9"));
        QCOMPARE(rows[0]->findChild<QLabel*>(QStringLiteral("sessionIcon"))->property("icon").toString(),
                 QStringLiteral("smartphone"));
        QCOMPARE(rowTitle(rows[1]), QStringLiteral("Browser"));
        // This session has no ip, so the dot that separates the address goes as well.
        QCOMPARE(rowSubtitle(rows[1]), QStringLiteral("Last active 1 h ago"));
        QCOMPARE(rows[1]->findChild<QLabel*>(QStringLiteral("sessionIcon"))->property("icon").toString(),
                 QStringLiteral("laptop"));
        QVERIFY(!shown(QStringLiteral("sessionsEmpty")));
        // Both rows have a button with this name, so it is looked up inside the first row; click()
        // by name could not say which one is meant.
        rows[0]->findChild<QAbstractButton*>(QStringLiteral("sessionSignOut"))->click();
        QTRY_COMPARE(allShown<SRow>(QStringLiteral("sessionRow")).size(), 1);
        // Shows that the list after the sign-out comes from a second GET and that the id stayed
        // one segment: the slash became %2F and the space %20. An unencoded slash would have made
        // two segments of it.
        QCOMPARE(calls(), QStringList({"GET /api/me/sessions", "DELETE /api/me/sessions/s%2F1%20a",
                                       "GET /api/me/sessions"}));
        // The section behind the dialog follows the same change, from "2" to "1".
        QTRY_COMPARE(textOf(QStringLiteral("securitySessionsChevron")), QStringLiteral("1"));
    }

    void noSessions() {
        service->route("GET", QStringLiteral("/api/me/sessions"), FakeReply::json(Json::array()));
        Window w(build(*state, QStringLiteral("security")));
        // The chevron reads "0" both before and after an empty answer, so its text cannot tell
        // when to go on; the request count is used instead.
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/me/sessions")), 1);
        click(QStringLiteral("securitySessionsChevron"));
        QTRY_COMPARE(textOf(QStringLiteral("sessionsEmpty")), QStringLiteral("No other sessions"));
        QVERIFY(!shown(QStringLiteral("sessionRow")));
    }

    // "Log out all" signs this device out without asking the service again; a refusal (or a
    // refused "Sign out") shows its text and changes nothing.
    void endingSessions_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("status");
        QTest::newRow("log out all") << "sessionsLogOutAll" << 200;
        QTest::newRow("log out all refused") << "sessionsLogOutAll" << 500;
        QTest::newRow("sign out refused") << "sessionSignOut" << 409;
    }
    void endingSessions() {
        QFETCH(QString, button);
        QFETCH(int, status);
        service->route("GET", QStringLiteral("/api/me/sessions"),
                       FakeReply::json(Json::array({session("s1", "Firefox")})));
        const FakeReply answer = status == 200 ? FakeReply::json(Json::object())
                                               : FakeReply::json(Json{{"detail", "Not now"}}, status);
        // The path without an id belongs to "Log out all", the one with an id to "Sign out". Both
        // get the same answer, so the button column alone decides which of them is hit.
        service->route("DELETE", QStringLiteral("/api/me/sessions"), answer);
        service->route("DELETE", QStringLiteral("/api/me/sessions/*"), answer);
        Window w(build(*state, QStringLiteral("security")));
        QTRY_COMPARE(textOf(QStringLiteral("securitySessionsChevron")), QStringLiteral("1"));
        click(QStringLiteral("securitySessionsChevron"));
        QTRY_VERIFY(shown(QStringLiteral("sessionRow")));
        click(button);
        if (status == 200) {
            // A missing access token is the sign that this device is signed out. It goes away only
            // after the answer, hence the waiting check.
            QTRY_VERIFY(!state->api()->accessToken().has_value());
            QVERIFY(!shown(QStringLiteral("sessionsDialog")));
            // Lets a late request come in before the logout calls are counted; a count of 0 read
            // straight away would prove little.
            QVERIFY(settled());
            QCOMPARE(service->count("POST", QStringLiteral("/api/auth/logout")), 0);
        } else {
            // The sessions dialog is still open here, so the notice is read through noticeOnTop()
            // instead of from the host's text alone.
            QTRY_COMPARE(noticeOnTop(w.host), QStringLiteral("Not now"));
            QVERIFY(shown(QStringLiteral("sessionsDialog")));
            QVERIFY(state->api()->accessToken().has_value());
            // The single GET is the load at building time; a refusal must not cause a second one.
            QCOMPARE(service->count("GET", QStringLiteral("/api/me/sessions")), 1);
        }
    }

    // New passwords are compared as typed; "current_password" goes only with a password; a
    // failure stays in the dialog with the typed texts.
    void password_data() {
        QTest::addColumn<bool>("hasPassword");
        QTest::addColumn<int>("status");
        QTest::newRow("add") << false << 200;
        QTest::newRow("change") << true << 200;
        QTest::newRow("refused") << true << 400;
    }
    void password() {
        QFETCH(bool, hasPassword);
        QFETCH(int, status);
        setProfile(Json{{"has_password", hasPassword}});
        service->route("GET", QStringLiteral("/api/me/sessions"), FakeReply::json(Json::array()));
        service->route("POST", QStringLiteral("/api/me/password"),
                       status == 200
                           ? FakeReply::json(Json{{"ok", true}})
                           : FakeReply::json(Json{{"detail", "Current password is wrong"}}, status));
        // The reloaded profile has a password in every row. In the "add" row that is what turns
        // the chevron from "Add" to "Change"; the section starts from the profile set above.
        routeProfile(Json{{"has_password", true}});
        Window w(build(*state, QStringLiteral("security")));
        click(QStringLiteral("securityPasswordChevron"));
        QTRY_VERIFY(shown(QStringLiteral("passwordDialog")));
        QCOMPARE(textOf(QStringLiteral("dialogTitle")),
                 hasPassword ? QStringLiteral("Change password") : QStringLiteral("Add a password"));
        QCOMPARE(shown(QStringLiteral("passwordCurrent")) != nullptr, hasPassword);
        QCOMPARE(shown<QLineEdit>(QStringLiteral("passwordNew"))->echoMode(), QLineEdit::Password);
        if (hasPassword) type(QStringLiteral("passwordCurrent"), QStringLiteral("old secret 1"));
        type(QStringLiteral("passwordNew"), QStringLiteral("abc1234x"));
        // Differs from the new password by one trailing space. If the texts were trimmed before
        // the comparison they would be equal and the request would go out.
        type(QStringLiteral("passwordRepeat"), QStringLiteral("abc1234x "));
        click(QStringLiteral("passwordDialogAction"));
        QCOMPARE(textOf(QStringLiteral("passwordDialogError")), QStringLiteral("The two passwords differ"));
        // The error text appears at once, but a request sent by mistake would need a moment to
        // reach the service, so the loop runs before the zero is checked.
        QVERIFY(settled());
        QCOMPARE(service->count("POST", QStringLiteral("/api/me/password")), 0);

        // Only the repeat field is typed again. The new password must have survived the error, or
        // the request body below would not match.
        type(QStringLiteral("passwordRepeat"), QStringLiteral("abc1234x"));
        click(QStringLiteral("passwordDialogAction"));
        QTRY_COMPARE(service->count("POST", QStringLiteral("/api/me/password")), 1);
        // The whole object is compared, so without an existing password the key "current_password"
        // has to be absent; null or an empty string would fail as well.
        Json sent{{"new_password", "abc1234x"}};
        if (hasPassword) sent["current_password"] = "old secret 1";
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/me/password")).first().json(), sent);
        if (status == 200) {
            QTRY_VERIFY(!shown(QStringLiteral("passwordDialog")));
            // Read without waiting: the profile has to be asked for before the dialog closes, and
            // the line above has already waited for the closing.
            QCOMPARE(service->count("GET", QStringLiteral("/api/me")), 1);
            QTRY_COMPARE(textOf(QStringLiteral("securityPasswordChevron")), QStringLiteral("Change"));
        } else {
            QTRY_COMPARE(textOf(QStringLiteral("passwordDialogError")),
                         QStringLiteral("Current password is wrong"));
            // After a refusal the typed password is still in its field, so the user need not enter
            // it again. The error is shown inside the dialog and not as a notice of the window.
            QCOMPARE(shown<QLineEdit>(QStringLiteral("passwordNew"))->text(), QStringLiteral("abc1234x"));
            QCOMPARE(service->count("GET", QStringLiteral("/api/me")), 0);
            QCOMPARE(w.host->shownText(), QString());
        }
    }

    // Removing the password and turning the authenticator off send their secret in a DELETE body;
    // a refusal shows the service's text, never what was typed, and reloads nothing.
    void deletesWithBody_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Json>("body");
        QTest::addColumn<int>("status");
        // The trailing space belongs to the password and must arrive in the body: "my pw 9 " is
        // sent as typed. The code in the authenticator row is treated differently, as " 12345" is
        // sent as "12345".
        QTest::newRow("remove password")
            << "securityRemovePasswordButton"
            << "removePasswordField"
            << "my pw 9 "
            << "/api/me/password" << Json{{"current_password", "my pw 9 "}} << 200;
        QTest::newRow("remove password refused")
            << "securityRemovePasswordButton"
            << "removePasswordField"
            << "my pw 9"
            << "/api/me/password" << Json{{"current_password", "my pw 9"}} << 403;
        QTest::newRow("authenticator off") << "securityTotpSwitch"
                                           << "totpOffCode"
                                           << " 12345"
                                           << "/api/me/mfa/totp" << Json{{"code", "12345"}} << 200;
        QTest::newRow("authenticator off refused") << "securityTotpSwitch"
                                                   << "totpOffCode"
                                                   << "000000"
                                                   << "/api/me/mfa/totp" << Json{{"code", "000000"}} << 400;
    }
    void deletesWithBody() {
        QFETCH(QString, control);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, path);
        QFETCH(Json, body);
        QFETCH(int, status);
        // Both flags start as on, because the remove button is shown only with a password and the
        // switch asks for a code only when it is being turned off.
        setProfile(Json{{"has_password", true}, {"totp_enabled", true}});
        service->route("GET", QStringLiteral("/api/me/sessions"), FakeReply::json(Json::array()));
        service->route("DELETE", path,
                       status == 200 ? FakeReply::json(Json::object())
                                     : FakeReply::json(Json{{"detail", "That did not match"}}, status));
        routeProfile(Json{{"has_password", false}, {"totp_enabled", false}});
        Window w(build(*state, QStringLiteral("security")));
        click(control);
        QTRY_VERIFY(shown<QLineEdit>(field));
        QTest::keyClicks(shown<QLineEdit>(field), typed);
        // Submits with the Return key instead of the action button, so these rows also cover the
        // keyboard way through the dialogs.
        QTest::keyClick(shown<QLineEdit>(field), Qt::Key_Return);
        QTRY_COMPARE(service->count("DELETE", path), 1);
        QCOMPARE(service->requestsTo("DELETE", path).first().json(), body);
        if (status == 200) {
            QTRY_COMPARE(service->count("GET", QStringLiteral("/api/me")), 1);
        } else {
            // In contrast to the password dialog, these refusals appear as a notice of the window.
            QTRY_COMPARE(w.host->shownText(), QStringLiteral("That did not match"));
            QCOMPARE(service->count("GET", QStringLiteral("/api/me")), 0);
            // Holds for the refused password row as well: no profile was reloaded, so the
            // authenticator must still read as on.
            QVERIFY(shown<SSwitch>(QStringLiteral("securityTotpSwitch"))->value());
        }
    }

    // Setup, then the code: the profile reload turns the switch on. The key reaches the clipboard
    // only on request.
    void authenticatorOn() {
        service->route("GET", QStringLiteral("/api/me/sessions"), FakeReply::json(Json::array()));
        service->route(
            "POST", QStringLiteral("/api/me/mfa/totp/setup"),
            FakeReply::json(Json{{"secret", "JBFHX9CSUMMI2IFV"},
                                 {"otpauth_uri", "otpauth://totp/Morvik:z?secret=JBFHX9CSUMMI2IFV"}}));
        // The first attempt takes this queued refusal; the second finds the queue empty and gets
        // the route's success below.
        service->enqueue("POST", QStringLiteral("/api/me/mfa/totp/enable"),
                         FakeReply::json(Json{{"detail", "Code expired"}}, 400));
        service->route("POST", QStringLiteral("/api/me/mfa/totp/enable"),
                       FakeReply::json(Json{{"ok", true}}));
        routeProfile(Json{{"totp_enabled", true}});
        // A marker text. As long as it is still there, nothing has been written to the clipboard.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        Window w(build(*state, QStringLiteral("security")));
        auto* toggle = shown<SSwitch>(QStringLiteral("securityTotpSwitch"));
        toggle->click();
        QTRY_VERIFY(shown(QStringLiteral("totpDialog")));
        // The click by itself must not move the switch. It stays off while the dialog is open and
        // turns on only with the reloaded profile at the end.
        QVERIFY(!toggle->value());
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/me/mfa/totp/setup")).first().body,
                 QByteArray());
        // The key is shown in groups of four for reading, 16 characters as 4 x 4, but copied
        // without the spaces, as the clipboard check below shows.
        QCOMPARE(textOf(QStringLiteral("totpSecret")), QStringLiteral("JBSW Y3DP EHPK 3PXP"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        click(QStringLiteral("totpCopyKey"));
        QTRY_COMPARE(noticeOnTop(w.host), QStringLiteral("Key copied"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("JBFHX9CSUMMI2IFV"));
        click(QStringLiteral("totpCopyLink"));
        QTRY_COMPARE(QApplication::clipboard()->text(),
                     QStringLiteral("otpauth://totp/Morvik:z?secret=JBFHX9CSUMMI2IFV"));
        auto* code = shown<QLineEdit>(QStringLiteral("totpCode"));
        QCOMPARE(code->maxLength(), 6);
        // "Turn on" waits for a code.
        type(QStringLiteral("totpCode"), QStringLiteral("  "));
        // Two spaces count as no code, so the button looks at the trimmed text. Five digits and a
        // space are enough to enable it in the next step, so it does not insist on six digits.
        QVERIFY(!shown<QAbstractButton>(QStringLiteral("totpDialogAction"))->isEnabled());
        type(QStringLiteral("totpCode"), QStringLiteral("12345 "));
        click(QStringLiteral("totpDialogAction"));
        QTRY_COMPARE(textOf(QStringLiteral("totpDialogError")), QStringLiteral("Code expired"));
        // The refused code is focused and selected: typing the new one replaces it.
        QCOMPARE(code->text(), QStringLiteral("12345 "));
        // The focus is asked of the dialog's own window, which remembers its focus widget even
        // when the platform has not made that window active.
        QCOMPARE(code->window()->focusWidget(), code);
        QCOMPARE(code->selectedText(), QStringLiteral("12345 "));
        // Sends the same text again, which now meets the success route. The body check below
        // expects "12345": the trailing space stays in the field but is trimmed for sending.
        click(QStringLiteral("totpDialogAction"));
        QTRY_VERIFY(!shown(QStringLiteral("totpDialog")));
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/me/mfa/totp/enable")).last().json(),
                 (Json{{"code", "12345"}}));
        QCOMPARE(service->count("GET", QStringLiteral("/api/me")), 1);
        // The pointer was taken before the profile reload, so the section has to update this
        // switch in place. Rebuilding the row would leave the test with a deleted widget.
        QTRY_VERIFY(toggle->value());
        QCOMPARE(rowSubtitle(shown(QStringLiteral("securityTotp"))),
                 QStringLiteral("On. Every sign-in asks for a 6-digit code from your app."));
    }

    // A refused setup shows its text; a cancelled one leaves the switch off.
    void authenticatorNotOn_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("setup refused") << 429;
        QTest::newRow("cancelled") << 200;
    }
    void authenticatorNotOn() {
        QFETCH(int, status);
        service->route("GET", QStringLiteral("/api/me/sessions"), FakeReply::json(Json::array()));
        // With a refusal no dialog can open, since there is no key to show; with success the
        // dialog opens and the test cancels it.
        service->route("POST", QStringLiteral("/api/me/mfa/totp/setup"),
                       status == 200 ? FakeReply::json(Json{{"secret", "K"}, {"otpauth_uri", "otpauth://x"}})
                                     : FakeReply::json(Json{{"detail", "Slow down"}}, status));
        Window w(build(*state, QStringLiteral("security")));
        shown<SSwitch>(QStringLiteral("securityTotpSwitch"))->click();
        if (status == 200) {
            QTRY_VERIFY(shown(QStringLiteral("totpDialog")));
            click(QStringLiteral("totpDialogCancel"));
            QTRY_VERIFY(!shown(QStringLiteral("totpDialog")));
        } else {
            QTRY_COMPARE(w.host->shownText(), QStringLiteral("Slow down"));
        }
        // Checked for both endings. Because the switch follows the profile, there is nothing to
        // turn back when setup stops half way.
        QVERIFY(!shown<SSwitch>(QStringLiteral("securityTotpSwitch"))->value());
        QCOMPARE(rowSubtitle(shown(QStringLiteral("securityTotp"))),
                 QStringLiteral("Use one-time codes from an authenticator app."));
        QCOMPARE(service->count("POST", QStringLiteral("/api/me/mfa/totp/enable")), 0);
    }

    // --- Parental controls ---------------------------------------------------------------------

    void familyRows() {
        // The role in an invitation is the one the reader would take: "teen" means the sender
        // wants to be the parent, "parent" the opposite. The gaps are deliberate: i2 has no sender
        // name, m1 an empty name, m3 neither name nor e-mail. The 7 is not a map and is passed
        // over while the others stay, unlike the session list, where one bad element rejects
        // everything.
        service->route("GET", QStringLiteral("/api/me/family"), FakeReply::json(Json::parse(R"({
            "invitations": [
              {"id": "i1", "from_name": "Meera", "from_email": "meera@example.com", "role": "teen"},
              {"id": "i2", "from_email": "dad@example.com", "role": "parent"}],
            "members": [
              {"id": "m1", "name": "", "email": "kid@example.com", "role": "teen", "status": "linked"},
              {"id": "m2", "name": "Ravi", "email": "ravi@example.com", "role": "parent", "status": "pending"},
              {"id": "m3", "role": "teen"}, 7]})")));
        Window w(build(*state, QStringLiteral("parental")));
        QTRY_VERIFY(shown(QStringLiteral("parentalFamily")));
        QCOMPARE(rowTitle(shown(QStringLiteral("invitation_i1"))),
                 QStringLiteral("Meera wants to link as your parent"));
        QCOMPARE(rowSubtitle(shown(QStringLiteral("invitation_i1"))), QStringLiteral("meera@example.com"));
        QCOMPARE(rowTitle(shown(QStringLiteral("invitation_i2"))),
                 QStringLiteral("dad@example.com wants to link as your teen"));
        QWidget* teen = shown(QStringLiteral("member_m1"));
        QCOMPARE(rowTitle(teen), QStringLiteral("kid@example.com"));
        QCOMPARE(rowSubtitle(teen), QStringLiteral("kid@example.com · teen · linked"));
        QCOMPARE(teen->findChild<QWidget*>(QStringLiteral("memberAvatar"))->accessibleName(),
                 QStringLiteral("K"));
        QVERIFY(teen->findChild<QAbstractButton*>(QStringLiteral("memberControls"))->isVisible());
        QWidget* parent = shown(QStringLiteral("member_m2"));
        QCOMPARE(rowSubtitle(parent), QStringLiteral("ravi@example.com · parent · invited, waiting"));
        // The button exists in a parent's row too and is only hidden. It is therefore found
        // through the row and asked for its visibility, and the row must not react to taps either.
        QVERIFY(!parent->findChild<QAbstractButton*>(QStringLiteral("memberControls"))->isVisible());
        QVERIFY(!static_cast<SRow*>(parent)->tappable());
        QVERIFY(parent->findChild<QAbstractButton*>(QStringLiteral("memberRemove")));
        QWidget* nameless = shown(QStringLiteral("member_m3"));
        QCOMPARE(rowTitle(nameless), QStringLiteral("—"));
        QCOMPARE(nameless->findChild<QWidget*>(QStringLiteral("memberAvatar"))->accessibleName(),
                 QStringLiteral("?"));
        QVERIFY(!shown(QStringLiteral("parentalLocked")));
    }

    // An empty or failed load on an unlocked account shows only the header, the paragraph and the
    // button; a locked account shows the parent's controls read-only.
    void lockedView_data() {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<Json>("parental");
        QTest::addColumn<QStringList>("values"); // quiet hours, reduce, voice, image search, memory
        QTest::newRow("unlocked") << false << Json{{"voice", false}} << QStringList();
        // With nothing stored, quiet hours and the reduction of sensitive content read "Off" and
        // the other three "On".
        QTest::newRow("locked, defaults")
            << true << Json::object() << QStringList{"Off", "Off", "On", "On", "On"};
        // A value of the wrong type counts as not set: "no" is not a boolean, so image search
        // keeps its default "On", while the real false turns voice to "Off". Memory is missing and
        // stays "On".
        QTest::newRow("locked, set") << true
                                     << Json{{"quiet_hours", "21:30-06:30"},
                                             {"reduce_sensitive", true},
                                             {"voice", false},
                                             {"image_search", "no"}}
                                     << QStringList{"21:30-06:30", "On", "Off", "On", "On"};
        QTest::newRow("locked, not a map")
            << true << Json("all") << QStringList{"Off", "Off", "On", "On", "On"};
    }
    void lockedView() {
        QFETCH(bool, locked);
        QFETCH(Json, parental);
        QFETCH(QStringList, values);
        // The locked view is fed from the settings in the state, not from the family answer. That
        // is why it must appear in full even though the family request below fails.
        StateSetup::settings(*state) = Json{{"parental", parental}};
        StateSetup::settingsLocked(*state) = locked;
        service->route("GET", QStringLiteral("/api/me/family"),
                       FakeReply::json(Json{{"detail", "Down"}}, 500));
        Window w(build(*state, QStringLiteral("parental")));
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/me/family")), 1);
        QVERIFY(settled());
        QVERIFY(!shown(QStringLiteral("parentalFamily")));
        QVERIFY(!shown(QStringLiteral("parentalInvitations")));
        QVERIFY(shown(QStringLiteral("parentalAdd")));
        QCOMPARE(shown(QStringLiteral("parentalLocked")) != nullptr, locked);
        // The expected values exist only for locked accounts; the unlocked row has an empty list,
        // and its "voice" entry must show nowhere.
        if (!locked) return;
        QStringList got;
        // The keys follow the order of the "values" column; a new key has to be added in the same
        // place in every data row.
        for (const char* key : {"quiet_hours", "reduce_sensitive", "voice", "image_search", "memory"})
            got << textOf(QStringLiteral("locked_") + QLatin1String(key));
        QCOMPARE(got, values);
        QCOMPARE(w.host->shownText(), QString());
    }

    // Accepting reloads the settings (the lock shows at once) and then the family; a refusal
    // reloads nothing and shows nothing.
    void acceptInvitation_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("taken") << 200;
        QTest::newRow("refused") << 410;
    }
    void acceptInvitation() {
        QFETCH(int, status);
        service->route(
            "GET", QStringLiteral("/api/me/family"),
            FakeReply::json(Json{
                {"invitations",
                 Json::array({Json{{"id", "i 1"}, {"from_email", "p@example.com"}, {"role", "teen"}}})}}));
        // The body is the same for both rows, so the status alone decides whether the invitation
        // counts as accepted.
        service->route("POST", QStringLiteral("/api/me/family/*/accept"),
                       FakeReply::json(Json{{"detail", "Expired"}}, status));
        service->route(
            "GET", QStringLiteral("/api/settings"),
            FakeReply::json(Json{{"settings", {{"parental", {{"voice", false}}}}}, {"locked", true}}));
        Window w(build(*state, QStringLiteral("parental")));
        QTRY_VERIFY(shown(QStringLiteral("invitationAccept")));
        click(QStringLiteral("invitationAccept"));
        if (status == 200) {
            QTRY_COMPARE(service->count("GET", QStringLiteral("/api/me/family")), 2);
            // Fixes the order: the settings are asked for before the family. By the time the
            // second family request arrives, the list of calls is complete and can be compared
            // without waiting. The id "i 1" goes out as "i%201".
            QCOMPARE(calls(), QStringList({"GET /api/me/family", "POST /api/me/family/i%201/accept",
                                           "GET /api/settings", "GET /api/me/family"}));
            // The account was not locked at the start. This row can appear only because the
            // reloaded settings say "locked" and carry voice as false.
            QTRY_COMPARE(textOf(QStringLiteral("locked_voice")), QStringLiteral("Off"));
        } else {
            QTRY_COMPARE(service->count("POST", QStringLiteral("/api/me/family/*/accept")), 1);
            QVERIFY(settled());
            QCOMPARE(calls(), QStringList({"GET /api/me/family", "POST /api/me/family/i%201/accept"}));
            QCOMPARE(w.host->shownText(), QString());
            QVERIFY(!state->banner());
        }
    }

    void invite_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("reloads");
        const QString saved = QStringLiteral(
            "Invitation saved. They will see it under Parental controls after signing in with that email.");
        // The reload count includes the load at building time, so 2 means one reload after the
        // invitation and 1 means none.
        QTest::newRow("emailed") << FakeReply::json(Json{{"emailed", true}}) << "Invitation emailed" << 2;
        QTest::newRow("not emailed") << FakeReply::json(Json{{"emailed", false}}) << saved << 2;
        // A missing "emailed" is treated as false: the user is told of an e-mail only when the
        // service confirms it.
        QTest::newRow("emailed missing") << FakeReply::json(Json::object()) << saved << 2;
        QTest::newRow("refused") << FakeReply::json(Json{{"detail", "Already linked"}}, 409)
                                 << "Already linked" << 1;
    }
    void invite() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        QFETCH(int, reloads);
        service->route("GET", QStringLiteral("/api/me/family"), FakeReply::json(Json::object()));
        service->route("POST", QStringLiteral("/api/me/family"), reply);
        Window w(build(*state, QStringLiteral("parental")));
        click(QStringLiteral("parentalAdd"));
        QTRY_VERIFY(shown(QStringLiteral("inviteDialog")));
        type(QStringLiteral("inviteName"), QStringLiteral(" Papa "));
        type(QStringLiteral("inviteEmail"), QStringLiteral(" papa@example.com "));
        // Segments are numbered from 0, so this picks the second one, which the body check below
        // expects to be "parent". Name and e-mail were typed with blanks around them and must be
        // sent trimmed.
        click(QStringLiteral("segment_1"));
        click(QStringLiteral("inviteDialogAction"));
        QTRY_COMPARE(w.host->shownText(), notice);
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/me/family")).first().json(),
                 (Json{{"email", "papa@example.com"}, {"name", "Papa"}, {"role", "parent"}}));
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/me/family")), reloads);
    }

    // A switch moves only once the answer was merged; a refused change leaves it and reloads
    // nothing. Quiet hours start from the default and may be saved empty; Cancel sends nothing.
    void teenControls() {
        service->route("GET", QStringLiteral("/api/me/family"),
                       FakeReply::json(Json{{"members", Json::array({Json{{"id", "t/1"},
                                                                          {"name", "Anya"},
                                                                          {"email", "anya@example.com"},
                                                                          {"role", "teen"},
                                                                          {"status", "linked"}}})}}));
        // Three kinds of answer in turn: the first PATCH is refused, the second is held until
        // release(), and the ones after that get the plain route. The steps below depend on this
        // order.
        service->enqueue("PATCH", QStringLiteral("/api/me/family/*"),
                         FakeReply::json(Json{{"detail", "No"}}, 500));
        service->enqueue("PATCH", QStringLiteral("/api/me/family/*"),
                         FakeReply::json(Json{{"controls", {{"voice", false}, {"memory", false}}}}).held());
        service->route("PATCH", QStringLiteral("/api/me/family/*"),
                       FakeReply::json(Json{{"controls", Json::object()}}));
        Window w(build(*state, QStringLiteral("parental")));
        QTRY_VERIFY(shown(QStringLiteral("memberControls")));
        click(QStringLiteral("memberControls"));
        QTRY_VERIFY(shown(QStringLiteral("controlsDialog")));
        QCOMPARE(textOf(QStringLiteral("dialogTitle")), QStringLiteral("Controls for Anya"));
        // The member carries no controls, so the dialog starts from the defaults: quiet hours
        // "Off", voice on, sensitive content not reduced.
        QCOMPARE(rowSubtitle(shown(QStringLiteral("controlsQuietHours"))), QStringLiteral("Off"));
        auto* voice = shown<SSwitch>(QStringLiteral("controls_voice"));
        QVERIFY(voice->value());
        QVERIFY(!shown<SSwitch>(QStringLiteral("controls_reduce_sensitive"))->value());

        voice->click(); // refused
        QTRY_COMPARE(service->count("PATCH", QStringLiteral("/api/me/family/*")), 1);
        QVERIFY(settled());
        QVERIFY(voice->value());
        QCOMPARE(service->count("GET", QStringLiteral("/api/me/family")), 1);

        voice->click(); // held, then merged
        // Waiting for the held answer gives a moment at which the change has been sent but not
        // confirmed; the switch must still show the old value then.
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(voice->value());
        service->release();
        QTRY_VERIFY(!voice->value());
        // Memory was not clicked. It goes off because the answer contained it, so the dialog takes
        // over the whole answer and not only the switch that was used.
        QVERIFY(!shown<SSwitch>(QStringLiteral("controls_memory"))->value());
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/me/family")), 2);
        const QList<FakeRequest> patches = service->requestsTo("PATCH", QStringLiteral("/api/me/family/*"));
        QCOMPARE(patches.last().rawPath, QByteArray("/api/me/family/t%2F1"));
        // The request names just the changed control, so it cannot overwrite another one with an
        // outdated value.
        QCOMPARE(patches.last().json(), (Json{{"voice", false}}));

        click(QStringLiteral("controlsQuietSet"));
        QTRY_VERIFY(shown(QStringLiteral("quietDialog")));
        // The row says "Off", yet the field is filled with 22:00-06:00 as a proposal. Nothing is
        // stored until the action button is pressed.
        QCOMPARE(shown<QLineEdit>(QStringLiteral("quietField"))->text(), QStringLiteral("22:00-06:00"));
        click(QStringLiteral("quietDialogCancel"));
        QTRY_VERIFY(!shown(QStringLiteral("quietDialog")));
        click(QStringLiteral("controlsQuietSet"));
        QTRY_VERIFY(shown(QStringLiteral("quietDialog")));
        // Three blanks are trimmed to an empty string, which is how quiet hours are switched off;
        // an empty field is therefore a valid entry and not an error.
        shown<QLineEdit>(QStringLiteral("quietField"))->setText(QStringLiteral("   "));
        click(QStringLiteral("quietDialogAction"));
        // Two clicks on voice and this save make three. The dialog closed with Cancel has added
        // nothing.
        QTRY_COMPARE(service->count("PATCH", QStringLiteral("/api/me/family/*")), 3);
        QCOMPARE(service->requestsTo("PATCH", QStringLiteral("/api/me/family/*")).last().json(),
                 (Json{{"quiet_hours", ""}}));
    }

    void removeMember() {
        service->route("GET", QStringLiteral("/api/me/family"),
                       FakeReply::json(Json{{"members", Json::array({Json{{"id", "p 1"},
                                                                          {"email", "mum@example.com"},
                                                                          {"role", "parent"},
                                                                          {"status", "linked"}}})}}));
        service->route("DELETE", QStringLiteral("/api/me/family/*"), FakeReply::json(Json::object()));
        Window w(build(*state, QStringLiteral("parental")));
        QTRY_VERIFY(shown(QStringLiteral("memberRemove")));
        click(QStringLiteral("memberRemove"));
        QTRY_VERIFY(shown(QStringLiteral("confirmDialog")));
        QCOMPARE(textOf(QStringLiteral("confirmTitle")), QStringLiteral("Remove family member?"));
        click(QStringLiteral("confirmAction"));
        // The first GET is the load at building time, the second the reload after the removal. The
        // DELETE lies between them, which is why it is at index 1 below.
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/me/family")), 2);
        QCOMPARE(calls().at(1), QStringLiteral("DELETE /api/me/family/p%201"));
    }

    // A reload keeps the rows of the members that stay and brings them up to date: a teen who
    // became a parent loses the controls, a new name shows; a gone member's row goes, a new one
    // comes after the kept ones.
    void familyReloadKeepsRows() {
        // Builds a linked member, so that id, name and role are the only differences between the
        // two answers.
        const auto member = [](const char* id, const char* name, const char* role) {
            return Json{{"id", id}, {"name", name}, {"role", role}, {"status", "linked"}};
        };
        service->enqueue("GET", QStringLiteral("/api/me/family"),
                         FakeReply::json(Json{{"members", Json::array({member("m1", "Anya", "teen"),
                                                                       member("m2", "Ravi", "parent"),
                                                                       member("m3", "Kiran", "teen")})}}));
        service->route("GET", QStringLiteral("/api/me/family"),
                       FakeReply::json(Json{{"members", Json::array({member("m1", "Anya", "parent"),
                                                                     member("m2", "Ravi K", "parent"),
                                                                     member("m4", "Meera", "teen")})}}));
        service->route("DELETE", QStringLiteral("/api/me/family/*"), FakeReply::json(Json::object()));
        Window w(build(*state, QStringLiteral("parental")));
        QTRY_VERIFY(shown(QStringLiteral("member_m3")));
        // The row pointers are kept across the reload and compared below: the same address shows
        // that the widget was updated and not replaced.
        QWidget* first = shown(QStringLiteral("member_m1"));
        QWidget* second = shown(QStringLiteral("member_m2"));
        QVERIFY(first->findChild<QAbstractButton*>(QStringLiteral("memberControls"))->isVisible());
        QVERIFY(static_cast<SRow*>(first)->tappable());
        // Every member row has a button with this name, so it has to be looked up inside the row
        // of m3.
        shown(QStringLiteral("member_m3"))
            ->findChild<QAbstractButton*>(QStringLiteral("memberRemove"))
            ->click();
        QTRY_VERIFY(shown(QStringLiteral("confirmDialog")));
        click(QStringLiteral("confirmAction"));
        // The appearance of m4 shows that the second answer has been applied; the checks after it
        // can then read the rows without waiting.
        QTRY_VERIFY(shown(QStringLiteral("member_m4")));
        QVERIFY(!shown(QStringLiteral("member_m3")));
        QCOMPARE(shown(QStringLiteral("member_m1")), first);
        QCOMPARE(shown(QStringLiteral("member_m2")), second);
        // Anya was a teen and is now a parent, so the same row has to take back the button and the
        // tapping it offered before.
        QVERIFY(!first->findChild<QAbstractButton*>(QStringLiteral("memberControls"))->isVisible());
        QVERIFY(!static_cast<SRow*>(first)->tappable());
        QCOMPARE(rowTitle(second), QStringLiteral("Ravi K"));
        // A new row gets its position only when the layout next runs, which may be after it has
        // become visible; hence the waiting check. The kept rows already have theirs.
        QTRY_VERIFY(shown(QStringLiteral("member_m4"))->y() > second->y());
        QVERIFY(second->y() > first->y());
    }

    // --- Trusted contact -----------------------------------------------------------------------

    // A failed load shows its text and Retry, never "Add contact"; Retry then shows what the
    // service holds.
    void trustedLoad_data() {
        QTest::addColumn<FakeReply>("first");
        QTest::addColumn<QString>("error"); // empty: loaded
        QTest::addColumn<bool>("add");
        QTest::newRow("service error")
            << FakeReply::json(Json{{"detail", "Contacts are down"}}, 500) << "Contacts are down" << false;
        // A contact of the wrong type is an error and not "no contact". Otherwise the user would
        // be offered "Add contact" over one that may exist.
        QTest::newRow("contact not a map") << FakeReply::json(Json{{"contact", "Asha"}})
                                           << "Format error: The answer could not be read." << false;
        // An explicit null and a missing key, in the next row, both mean that no contact is
        // stored.
        QTest::newRow("no contact") << FakeReply::json(Json{{"contact", nullptr}}) << "" << true;
        QTest::newRow("contact missing") << FakeReply::json(Json::object()) << "" << true;
    }
    void trustedLoad() {
        QFETCH(FakeReply, first);
        QFETCH(QString, error);
        QFETCH(bool, add);
        // Held back so that the loading text can be seen; without this the answer could arrive
        // before the check.
        service->enqueue("GET", QStringLiteral("/api/me/trusted-contact"), first.held());
        // The contact that Retry finds. Its empty e-mail is left out together with its dot, so the
        // details read "Sister · +91 98765 43210". The name stays in lower case as stored, and
        // only the avatar's letter is raised to "A".
        service->route("GET", QStringLiteral("/api/me/trusted-contact"),
                       FakeReply::json(Json{{"contact",
                                             {{"name", "asha"},
                                              {"relationship", "Sister"},
                                              {"email", ""},
                                              {"phone", "+91 98765 43210"}}}}));
        Window w(build(*state, QStringLiteral("trusted")));
        QTRY_COMPARE(service->heldCount(), 1);
        QCOMPARE(textOf(QStringLiteral("loading")), QStringLiteral("Loading…"));
        service->release();
        QTRY_VERIFY(!shown(QStringLiteral("loading")));
        QCOMPARE(shown(QStringLiteral("trustedAdd")) != nullptr, add);
        QVERIFY(!shown(QStringLiteral("trustedCard")));
        if (error.isEmpty()) {
            QVERIFY(!shown(QStringLiteral("trustedRetry")));
            return;
        }
        QCOMPARE(textOf(QStringLiteral("trustedError")), error);
        // The error belongs to the section itself, next to Retry; it must not appear a second time
        // as a notice.
        QCOMPARE(w.host->shownText(), QString());
        click(QStringLiteral("trustedRetry"));
        QTRY_VERIFY(shown(QStringLiteral("trustedCard")));
        QVERIFY(!shown(QStringLiteral("trustedRetry")));
        QVERIFY(!shown(QStringLiteral("trustedAdd")));
        QCOMPARE(textOf(QStringLiteral("trustedCardName")), QStringLiteral("asha"));
        // The line may wrap only after a dot: the phone number stays whole on one line.
        QCOMPARE(textOf(QStringLiteral("trustedCardDetails")),
                 QStringLiteral("Sister\u00a0· +91\u00a098765\u00a043210"));
        QCOMPARE(shown(QStringLiteral("trustedAvatar"))->accessibleName(), QStringLiteral("A"));
    }

    // The body keeps its key order, trims, sends null for an empty e-mail or phone and the box as
    // ticked at every opening; a refusal shows its text and reloads nothing.
    void trustedSave_data() {
        QTest::addColumn<Json>("stored");       // null: no contact
        QTest::addColumn<QStringList>("typed"); // name, relationship, email, phone
        QTest::addColumn<bool>("untick");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // The blank e-mail and the empty phone both become null, while name and relationship are
        // trimmed: " Asha " is sent as "Asha".
        QTest::newRow("add, empty e-mail and phone")
            << Json() << QStringList{" Asha ", "Sister ", "  ", ""} << false
            << QByteArray(
                   R"({"name":"Asha","relationship":"Sister","email":null,"phone":null,"over_18":true})")
            << 200;
        // Nothing is typed here, so the body shows that the dialog was filled from the stored
        // contact. The phone is not stored and goes out as null.
        QTest::newRow("edit, unticked")
            << Json{{"name", "Asha"}, {"relationship", "Sister"}, {"email", "a@example.com"}} << QStringList{}
            << true
            << QByteArray(
                   R"({"name":"Asha","relationship":"Sister","email":"a@example.com","phone":null,"over_18":false})")
            << 200;
        // An empty name and relationship are sent as "" and not as null, and "x@" is passed on as
        // it is: the dialog leaves the judgement to the service, which refuses with 422.
        QTest::newRow("refused")
            << Json() << QStringList{"", "", "x@", "1"} << false
            << QByteArray(R"({"name":"","relationship":"","email":"x@","phone":"1","over_18":true})") << 422;
    }
    void trustedSave() {
        QFETCH(Json, stored);
        QFETCH(QStringList, typed);
        QFETCH(bool, untick);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        service->route("GET", QStringLiteral("/api/me/trusted-contact"),
                       FakeReply::json(Json{{"contact", stored}}));
        service->route("PUT", QStringLiteral("/api/me/trusted-contact"),
                       status == 200 ? FakeReply::json(Json::object())
                                     : FakeReply::json(Json{{"detail", "Enter a valid email"}}, status));
        Window w(build(*state, QStringLiteral("trusted")));
        const QString opener =
            stored.is_null() ? QStringLiteral("trustedAdd") : QStringLiteral("trustedEdit");
        QTRY_VERIFY(shown(opener));
        click(opener);
        QTRY_VERIFY(shown(QStringLiteral("trustedDialog")));
        QCOMPARE(textOf(QStringLiteral("dialogTitle")), stored.is_null()
                                                            ? QStringLiteral("Add trusted contact")
                                                            : QStringLiteral("Edit trusted contact"));
        // The box is ticked on opening in both cases. A stored contact does not carry an earlier
        // choice into the dialog, so whoever edits it has to untick it again.
        QVERIFY(shown<QCheckBox>(QStringLiteral("trustedOver18"))->isChecked());
        if (!stored.is_null())
            QCOMPARE(shown<QLineEdit>(QStringLiteral("trustedName"))->text(), QStringLiteral("Asha"));
        const QStringList fields{"trustedName", "trustedRelationship", "trustedEmail", "trustedPhone"};
        // The typed texts follow the order of the fields list and may be fewer than four; an empty
        // list leaves all fields as the dialog filled them.
        for (qsizetype i = 0; i < typed.size(); ++i)
            shown<QLineEdit>(fields[i])->setText(typed[i]);
        if (untick) shown<QCheckBox>(QStringLiteral("trustedOver18"))->click();
        click(QStringLiteral("trustedDialogAction"));
        QTRY_COMPARE(service->count("PUT", QStringLiteral("/api/me/trusted-contact")), 1);
        // Compares the raw bytes and not the parsed object, because the order of the keys is part
        // of what is checked.
        QCOMPARE(service->requestsTo("PUT", QStringLiteral("/api/me/trusted-contact")).first().body, body);
        if (status == 200) {
            QTRY_COMPARE(service->count("GET", QStringLiteral("/api/me/trusted-contact")), 2);
        } else {
            QTRY_COMPARE(w.host->shownText(), QStringLiteral("Enter a valid email"));
            QCOMPARE(service->count("GET", QStringLiteral("/api/me/trusted-contact")), 1);
        }
    }

    // "Remove" asks nothing; a failure keeps the card.
    void trustedRemove_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("removed") << 200;
        QTest::newRow("refused") << 500;
    }
    void trustedRemove() {
        QFETCH(int, status);
        service->enqueue("GET", QStringLiteral("/api/me/trusted-contact"),
                         FakeReply::json(Json{{"contact", {{"name", "Asha"}}}}));
        service->route("GET", QStringLiteral("/api/me/trusted-contact"),
                       FakeReply::json(Json{{"contact", nullptr}}));
        service->route("DELETE", QStringLiteral("/api/me/trusted-contact"),
                       FakeReply::json(Json{{"detail", "No"}}, status));
        Window w(build(*state, QStringLiteral("trusted")));
        QTRY_VERIFY(shown(QStringLiteral("trustedCard")));
        // A contact with only a name has nothing for the details line, so the line is not shown at
        // all.
        QVERIFY(!shown(QStringLiteral("trustedCardDetails")));
        // Acts at once, without the confirmation that removing a family member asks for.
        click(QStringLiteral("trustedRemove"));
        if (status == 200) {
            QTRY_VERIFY(shown(QStringLiteral("trustedAdd")));
        } else {
            QTRY_COMPARE(service->count("DELETE", QStringLiteral("/api/me/trusted-contact")), 1);
            // The card is visible before the answer too, so the refusal has to be worked through
            // first; only then does a card that is still there mean anything.
            QVERIFY(settled());
            QVERIFY(shown(QStringLiteral("trustedCard")));
            QCOMPARE(service->count("GET", QStringLiteral("/api/me/trusted-contact")), 1);
            QCOMPARE(w.host->shownText(), QString());
        }
    }
};

// Makes the application object and runs the private slots as tests. The moc output has to be
// included below because the Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(TstSettingsSecurity)
#include "tst_settings_security.moc"
