/*
 * Drives the notifications, personalization and plugins sections and their dialogs through real
 * widgets, against a fake HTTP service. A test seeds the state through StateSetup and gives the
 * service its answers, then builds one section inside a Window, clicks or types by object name,
 * and compares labels, toasts and the logged requests. Seeding comes before the build, because
 * StateSetup writes straight into the state; later changes need a notification from the state to
 * reach the widgets. Functions ending in _data supply the rows that the test of the same name
 * fetches, and a null Json or a -1 in a row stands for a value left out.
 */
#include "screens/activity/ActivityScreen.h"
#include "screens/integrations/IntegrationsScreen.h"
#include "settings/SettingsWindow.h"
#include "settings/blocks/SButton.h"
#include "settings/blocks/SDropdown.h"
#include "settings/blocks/SRow.h"
#include "settings/blocks/SSwitch.h"
#include "settings/sections/MemoryEditor.h"
#include "settings/sections/PhoneDialog.h"
#include "settings/sections/SettingsSections.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A window with one section at the top of its home page.
struct Window : PageWindow {
    // The layout reparents the section to the page, so the window owns it from here on and a test
    // must not delete it. The stretch below keeps the section at its own height instead of
    // spreading it over the 1400 pixels.
    explicit Window(QWidget* section)
        : PageWindow({700, 1400}, [section](QStackedWidget* stack) {
            auto* page = new QWidget(stack);
            auto* column = new QVBoxLayout(page);
            column->addWidget(section);
            column->addStretch();
            return page;
        }) {}
    // The row has to exist and carry a subtitle label: both lookups are dereferenced unchecked, so
    // a misspelt row name ends in a crash and not in a failed comparison.
    QString subtitleOf(const QString& row) const {
        return find(row)->findChild<QLabel*>(QStringLiteral("sRowSubtitle"))->text();
    }
    // Checks that the button is enabled first, because click() on a disabled button does nothing
    // and the test would then fail much later in some wait. The QVERIFY2 macros return from this
    // helper alone; the calling test goes on after a failure here.
    void click(const QString& name) const {
        auto* button = find<QAbstractButton>(name);
        QVERIFY2(button, qPrintable(name));
        QVERIFY2(button->isEnabled(), qPrintable(name));
        button->click();
    }
};

// The id must be one that findSettingsSection() knows, as its result is used unchecked. The widget
// comes back for Window to place and own.
QWidget* build(AppState& state, const QString& id) {
    return findSettingsSection(id)->build(state);
}

// The answer to a PATCH of the settings carries the new values under "settings", whereas the
// request body has them at the top level.
FakeReply settingsReply(const Json& settings) {
    return FakeReply::json(Json{{"settings", settings}});
}

// One entry of a catalogue list. The proactivity levels and the permission modes have the same
// three fields, so both kinds of test build their lists with it.
Json level(const char* id, const char* title, const char* description) {
    return Json{{"id", id}, {"title", title}, {"description", description}};
}

// A notification topic of the catalogue. The description is the same for each topic because no
// test here compares it.
Json topic(const char* id, const char* title) {
    return Json{{"id", id}, {"title", title}, {"description", "When something is due"}};
}

// Chooses the channel `id` in the topic's menu.
void pickChannel(const Window& w, const QString& topicId, const QString& id) {
    // Opens the menu by a mouse click and finds the entry by its data, which holds the channel id,
    // so titles can change without breaking the tests. Triggering an entry toggles it: the same
    // call adds a channel that is missing and removes one that is selected.
    auto* picker = w.find(QStringLiteral("channelPicker_") + topicId);
    QVERIFY(picker);
    QTest::mouseClick(picker, Qt::LeftButton);
    auto* menu = picker->findChild<QMenu*>(QStringLiteral("channelMenu"));
    QVERIFY(menu);
    for (QAction* action : menu->actions())
        if (action->data().toString() == id) {
            action->trigger();
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no channel ") + id));
}

// The text on the closed picker, which sums up the selected channels. The topic must have a picker
// already, so call it after the topics are shown.
QString pickerLabel(const Window& w, const QString& topicId) {
    return w.find(QStringLiteral("channelPicker_") + topicId)
        ->findChild<QLabel*>(QStringLiteral("channelPickerLabel"))
        ->text();
}

} // namespace

// The notifications, personalization and plugins sections with their dialogs.
class TstSettingsPhoneMemoryPlugins : public TestCase, public StateTestBed {
    Q_OBJECT

    QList<Json> patches() const {
        // Bodies of the settings saves in the order they were sent. Tests compare both the number
        // and the content, so a save that is split in two or sent twice fails.
        QList<Json> out;
        for (const FakeRequest& r : service->requestsTo("PATCH", QStringLiteral("/api/settings")))
            out << r.json();
        return out;
    }
    // Method and path of every request, in order.
    QStringList calls() const {
        // The raw path keeps percent escapes as they went over the wire. Tests that care about the
        // order of requests clear the log first, so that the loads of the section itself do not
        // count.
        QStringList out;
        for (const FakeRequest& r : service->requests())
            out << QString::fromLatin1(r.method) + QLatin1Char(' ') + QString::fromLatin1(r.rawPath);
        return out;
    }
    // Stores a record and marks it as loaded, which keeps the section from asking for
    // /api/me/phone when it is built. A record with a null "phone" means "loaded, but no number".
    void phone(const Json& record) {
        StateSetup::phone(*state) = PhoneInfo::fromJson(record);
        StateSetup::phoneLoaded(*state) = true;
    }
    // Null while no dialog is open, so tests use it to check that one opened and to wait for it to
    // go away. Fetch it again after a close instead of keeping the old pointer.
    PhoneDialog* phoneDialog(const Window& w) const { return w.window.findChild<PhoneDialog*>(); }

protected:
    // A failed QVERIFY returns at once, so no state is made when the service did not start.
    void initEach() override {
        QVERIFY(start());
        makeState();
    }

private Q_SLOTS:
    // QtTest runs this once, before the first test function, so the two settings hold for the
    // whole run.
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    // QtTest calls this after each data row, also after a failed one. Open dialogs and menus go
    // first, while the service is still running, so that a row which stopped halfway leaves no
    // popup behind for the next.
    void cleanup() {
        closeDialogsAndMenus();
        stop();
    }

    // --- Notifications ---------------------------------------------------------------------------

    // The proactivity row shows only with levels; a stored id no level has shows "normal" and no
    // description.
    void proactivity_data() {
        QTest::addColumn<Json>("levels"); // null: none in the catalogue
        QTest::addColumn<Json>("stored"); // null: none stored
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("subtitle");
        // "eager" has an empty description on purpose. With it the last two rows both expect an
        // empty subtitle but differ in the label: an unknown id falls back to "Normal", a listed
        // one keeps its own title.
        const Json levels =
            Json::array({level("quiet", "Quiet", "Only when asked"),
                         level("normal", "Normal", "A nudge now and then"), level("eager", "Eager", "")});
        // An id is stored here, yet without levels in the catalogue the row must stay hidden. The
        // label and subtitle are not compared in this case.
        QTest::newRow("none listed") << Json() << Json("eager") << ""
                                     << "";
        QTest::newRow("stored and listed") << levels << Json("quiet") << "Quiet"
                                           << "Only when asked";
        // With nothing stored, "normal" counts as chosen and brings its description along, unlike
        // the unknown id in the next row, which borrows the title alone.
        QTest::newRow("nothing stored") << levels << Json() << "Normal"
                                        << "A nudge now and then";
        QTest::newRow("unknown id") << levels << Json("wild") << "Normal"
                                    << "";
        QTest::newRow("listed without a description") << levels << Json("eager") << "Eager"
                                                      << "";
    }
    void proactivity() {
        QFETCH(Json, levels);
        QFETCH(Json, stored);
        QFETCH(QString, label);
        QFETCH(QString, subtitle);
        // A loaded record without a number keeps the section from sending a phone request that
        // this test has no answer for.
        phone(Json{{"phone", nullptr}});
        if (!levels.is_null()) StateSetup::catalogue(*state) = Json{{"proactivity_levels", levels}};
        if (!stored.is_null())
            StateSetup::settings(*state) = Json{{"notifications", {{"proactivity", stored}}}};
        Window w(build(*state, QStringLiteral("notifications")));
        auto* dropdown = w.find<SDropdown>(QStringLiteral("notificationsProactivity"));
        // The dropdown is built even when there are no levels; it is its row, the parent, that
        // gets hidden. That is why the lookup is dereferenced before the early return.
        QCOMPARE(dropdown->parentWidget()->isVisible(), !levels.is_null());
        if (levels.is_null()) return;
        QCOMPARE(dropdown->label(), label);
        QCOMPARE(dropdown->parentWidget()->findChild<QLabel*>(QStringLiteral("sRowSubtitle"))->text(),
                 subtitle);
    }

    // A missing record and a record without a number must look the same. Once there is a number,
    // the subtitle joins it with its status, and the button reads "Verified" or "Verify". The note
    // shows for a known number while "whatsapp_enabled" is false, but not when there is no record
    // at all.
    void phoneRow_data() {
        QTest::addColumn<Json>("record"); // null: no record
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("note");
        QTest::newRow("no record") << Json() << "Add number"
                                   << "Add number" << false;
        QTest::newRow("no number") << Json{{"whatsapp_enabled", true}} << "Add number"
                                   << "Add number" << false;
        QTest::newRow("verified") << Json{{"phone", "+91 98765 43210"},
                                          {"verified", true},
                                          {"whatsapp_enabled", true}}
                                  << "+91 98765 43210 · Verified"
                                  << "Verified" << false;
        QTest::newRow("not verified, no delivery")
            << Json{{"phone", "+44 7700 900123"}, {"verified", false}, {"whatsapp_enabled", false}}
            << "+44 7700 900123 · Not verified"
            << "Verify" << true;
    }
    void phoneRow() {
        QFETCH(Json, record);
        QFETCH(QString, subtitle);
        QFETCH(QString, button);
        QFETCH(bool, note);
        // Set directly and not through phone(), because the first row needs a state that is loaded
        // and still has no record.
        StateSetup::phoneLoaded(*state) = true;
        if (!record.is_null()) StateSetup::phone(*state) = PhoneInfo::fromJson(record);
        Window w(build(*state, QStringLiteral("notifications")));
        QCOMPARE(w.subtitleOf(QStringLiteral("notificationsPhone")), subtitle);
        QCOMPARE(w.find<SButton>(QStringLiteral("notificationsPhoneButton"))->text(), button);
        QCOMPARE(w.find(QStringLiteral("notificationsPhoneNote"))->isVisible(), note);
        // A loaded phone means that building the section sends nothing at all.
        QCOMPARE(service->requests().size(), 0);
    }

    // The section asks for the phone once while it is not loaded, and a failed load is not
    // retried on the next rebuild. Without topics "Loading…" stands in; topics replace it.
    void phoneLoadAndTopics() {
        // The answer is a failure on purpose: phoneLoaded() must turn true all the same, since
        // that flag is what stops the section from asking again.
        service->route("GET", QStringLiteral("/api/me/phone"),
                       FakeReply::json(Json{{"detail", "boom"}}, 500));
        Window w(build(*state, QStringLiteral("notifications")));
        QTRY_VERIFY(state->phoneLoaded());
        QVERIFY(w.find(QStringLiteral("notificationsLoading"))->isVisible());
        // This write alone changes nothing on screen. The toggle after it makes the state notify,
        // and the section then rebuilds with the topic in place of the loading text.
        StateSetup::catalogue(*state) = Json{{"notification_topics", Json::array({topic("tasks", "Tasks")})}};
        state->toggleThinking(); // any notification of the preferences
        QTRY_VERIFY(!w.find(QStringLiteral("notificationsLoading"))->isVisible());
        QCOMPARE(pickerLabel(w, QStringLiteral("tasks")), QStringLiteral("Push"));
        // The rebuild has happened by now, as the picker is there. A section that asked again
        // after the failed load would have sent a second request.
        QCOMPARE(service->count("GET", QStringLiteral("/api/me/phone")), 1);
    }

    // Labels join the titles in stored order, an id no channel has shows bare (and has no entry),
    // an empty list reads "Off"; entries follow the channel order with ticks on the selected ones.
    void channelLabels_data() {
        QTest::addColumn<Json>("stored"); // null: none stored
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("ticked");
        QTest::newRow("nothing stored") << Json() << "Push" << QStringList{"push"};
        // The two expected orders differ: the label keeps the stored order, "Call, Email", while
        // the ticks are collected from the menu, where email stands before call.
        QTest::newRow("stored order")
            << Json::array({"call", "email"}) << "Call, Email" << QStringList{"email", "call"};
        QTest::newRow("unknown id") << Json::array({"push", "pager_2"}) << "Push, pager_2"
                                    << QStringList{"push"};
        // An empty stored list is a choice of its own and is not the same as nothing stored, which
        // gives the default "Push".
        QTest::newRow("off") << Json::array() << "Off" << QStringList{};
    }
    void channelLabels() {
        QFETCH(Json, stored);
        QFETCH(QString, label);
        QFETCH(QStringList, ticked);
        phone(Json{{"phone", nullptr}});
        StateSetup::catalogue(*state) = Json{{"notification_topics", Json::array({topic("tasks", "Tasks")})}};
        if (!stored.is_null()) StateSetup::settings(*state) = Json{{"notifications", {{"tasks", stored}}}};
        Window w(build(*state, QStringLiteral("notifications")));
        QCOMPARE(pickerLabel(w, QStringLiteral("tasks")), label);
        auto* picker = w.find(QStringLiteral("channelPicker_tasks"));
        // The menu is looked up after the click and read without triggering an entry, so the test
        // saves nothing.
        QTest::mouseClick(picker, Qt::LeftButton);
        auto* menu = picker->findChild<QMenu*>(QStringLiteral("channelMenu"));
        QStringList entries;
        QStringList checked;
        for (QAction* action : menu->actions()) {
            entries << action->data().toString();
            if (action->isChecked()) checked << action->data().toString();
        }
        // The same four entries are expected in every row, whatever is stored. For ["push",
        // "pager_2"] the unknown id therefore shows in the label but neither as an entry nor as a
        // tick.
        QCOMPARE(entries, QStringList({"push", "email", "whatsapp", "call"}));
        QCOMPARE(checked, ticked);
    }

    // Toggles that need no phone save the whole new list at once; removing a phone channel never
    // asks for a phone.
    void channelToggles_data() {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<Json>("sent");
        // Nothing stored counts as ["push"], so adding email must send both. Sending ["email"]
        // alone would silently switch push off.
        QTest::newRow("add to the default") << Json() << "email" << Json::array({"push", "email"});
        QTest::newRow("remove the last") << Json::array({"push"}) << "push" << Json::array();
        // The phone record in this test has no number, yet whatsapp can be taken out: the phone is
        // needed for adding such a channel, not for dropping it.
        QTest::newRow("remove a phone channel")
            << Json::array({"whatsapp", "push"}) << "whatsapp" << Json::array({"push"});
    }
    void channelToggles() {
        QFETCH(Json, stored);
        QFETCH(QString, channel);
        QFETCH(Json, sent);
        phone(Json{{"phone", nullptr}});
        StateSetup::catalogue(*state) = Json{{"notification_topics", Json::array({topic("tasks", "Tasks")})}};
        if (!stored.is_null()) StateSetup::settings(*state) = Json{{"notifications", {{"tasks", stored}}}};
        // The answer repeats the list that is expected to be sent, so the label afterwards shows
        // the saved state.
        service->route("PATCH", QStringLiteral("/api/settings"),
                       settingsReply(Json{{"notifications", {{"tasks", sent}}}}));
        Window w(build(*state, QStringLiteral("notifications")));
        pickChannel(w, QStringLiteral("tasks"), channel);
        // A phone question would open while the entry is triggered, so its absence can be checked
        // straight away, before waiting for the save.
        QVERIFY(!phoneDialog(w));
        QTRY_COMPARE(patches().size(), 1);
        QCOMPARE(patches().first(), (Json{{"notifications", {{"tasks", sent}}}}));
        // After removing the last channel the label has to settle on "Off". Falling back to the
        // default would show "Push" again.
        if (sent.empty()) QTRY_COMPARE(pickerLabel(w, QStringLiteral("tasks")), QStringLiteral("Off"));
    }

    // WhatsApp without a verified phone asks for one; cancelling saves nothing.
    void phoneChannelCancelled() {
        // There is a number, but it is not verified. That is enough to bring up the dialog, which
        // starts with the stored number filled in.
        phone(Json{{"phone", "+91 98765 43210"}, {"verified", false}, {"whatsapp_enabled", true}});
        StateSetup::catalogue(*state) = Json{{"notification_topics", Json::array({topic("tasks", "Tasks")})}};
        Window w(build(*state, QStringLiteral("notifications")));
        pickChannel(w, QStringLiteral("tasks"), QStringLiteral("whatsapp"));
        QVERIFY(phoneDialog(w));
        QCOMPARE(phoneDialog(w)->findChild<QLineEdit*>(QStringLiteral("phoneNumber"))->text(),
                 QStringLiteral("+91 98765 43210"));
        w.click(QStringLiteral("phoneCancel"));
        QTRY_VERIFY(!phoneDialog(w));
        // The absence of a save can be judged only once nothing is under way any more; counting
        // right after the click could miss a late request.
        QVERIFY(settled());
        QCOMPARE(patches().size(), 0);
        QCOMPARE(pickerLabel(w, QStringLiteral("tasks")), QStringLiteral("Push"));
    }

    // Send, a refused code, then the right one: the notice, the error, the toast and then the save.
    void phoneChannelVerified() {
        phone(Json{{"phone", nullptr}, {"whatsapp_enabled", true}});
        StateSetup::catalogue(*state) = Json{{"notification_topics", Json::array({topic("tasks", "Tasks")})}};
        service->route("POST", QStringLiteral("/api/me/phone"),
                       FakeReply::json(Json{{"sent", true}, {"expires_in_minutes", 5}}));
        // Queued answers are used up in order: the first code is refused, the second accepted. A
        // plain route would give the same answer both times.
        service->enqueue("POST", QStringLiteral("/api/me/phone/verify"),
                         FakeReply::json(Json{{"detail", "Wrong code"}}, 400));
        service->enqueue("POST", QStringLiteral("/api/me/phone/verify"), FakeReply::json(Json{{"ok", true}}));
        // The profile of the phone as it stands after the verification. The state was seeded
        // without a number, so this is where a verified one can come from.
        service->route("GET", QStringLiteral("/api/me/phone"),
                       FakeReply::json(
                           Json{{"phone", "+919876543210"}, {"verified", true}, {"whatsapp_enabled", true}}));
        service->route("PATCH", QStringLiteral("/api/settings"),
                       settingsReply(Json{{"notifications", {{"tasks", {"push", "whatsapp"}}}}}));
        Window w(build(*state, QStringLiteral("notifications")));
        pickChannel(w, QStringLiteral("tasks"), QStringLiteral("whatsapp"));
        PhoneDialog* dialog = phoneDialog(w);
        QVERIFY(dialog);
        auto* number = dialog->findChild<QLineEdit*>(QStringLiteral("phoneNumber"));
        // Send needs a number that is not blank: it is off for the empty field and stays off after
        // three spaces.
        QVERIFY(!dialog->findChild<QAbstractButton*>(QStringLiteral("phoneSend"))->isEnabled());
        QTest::keyClicks(number, QStringLiteral("   "));
        QVERIFY(!dialog->findChild<QAbstractButton*>(QStringLiteral("phoneSend"))->isEnabled());
        // setText() replaces the spaces typed before. The spaces around the number must be gone in
        // the request body compared below.
        number->setText(QStringLiteral(" +919876543210 "));
        w.click(QStringLiteral("phoneSend"));
        // Two waits, because the notice and the field states compared next are final only when the
        // code counts as sent and the dialog has stopped being busy.
        QTRY_VERIFY(dialog->codeSent());
        QTRY_VERIFY(!dialog->busy());
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/me/phone")).first().json(),
                 (Json{{"phone", "+919876543210"}}));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("phoneNotice"))->text(),
                 QStringLiteral("Code sent on WhatsApp · valid 5 min"));
        QVERIFY(!dialog->findChild<QLabel*>(QStringLiteral("phoneDevCode"))->isVisible());
        // Once a code is out, the number is locked and Send disappears, so the code that gets
        // typed belongs to the number it was sent to.
        QVERIFY(!number->isEnabled());
        QVERIFY(!dialog->findChild<QAbstractButton*>(QStringLiteral("phoneSend"))->isVisible());

        // The code field takes what is typed next; Verify waits for a code.
        auto* code = dialog->findChild<QLineEdit*>(QStringLiteral("phoneCode"));
        QCOMPARE(dialog->focusWidget(), code);
        auto* verify = dialog->findChild<QAbstractButton*>(QStringLiteral("phoneVerify"));
        QVERIFY(!verify->isEnabled());
        QCOMPARE(code->maxLength(), PhoneDialog::codeLength);
        // Six characters are enough to enable Verify. The field itself caps the input at
        // PhoneDialog::codeLength.
        QTest::keyClicks(code, QStringLiteral("111111"));
        QVERIFY(verify->isEnabled());
        w.click(QStringLiteral("phoneVerify"));
        QTRY_COMPARE(dialog->findChild<QLabel*>(QStringLiteral("phoneError"))->text(),
                     QStringLiteral("Wrong code"));
        // A refused code keeps the dialog open and saves nothing; the channel waits until a
        // verification succeeds.
        QVERIFY(phoneDialog(w));
        QCOMPARE(patches().size(), 0);
        // The refused code is focused and selected: typing the right one replaces it.
        QCOMPARE(dialog->focusWidget(), code);
        QCOMPARE(code->selectedText(), QStringLiteral("111111"));

        code->setText(QStringLiteral("123456"));
        w.click(QStringLiteral("phoneVerify"));
        // Success closes the dialog by itself, and the save of the channel list follows without
        // another click in the menu. "push" is part of the list because it was the default when
        // whatsapp was picked.
        QTRY_VERIFY(!phoneDialog(w));
        QCOMPARE(w.host->shownText(), QStringLiteral("Phone verified"));
        QTRY_COMPARE(patches().size(), 1);
        QCOMPARE(patches().first(), (Json{{"notifications", {{"tasks", {"push", "whatsapp"}}}}}));
        // last() skips the refused attempt with 111111 and looks at the second request.
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/me/phone/verify")).last().json(),
                 (Json{{"code", "123456"}}));
    }

    void sendNotice_data() {
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("minutes"); // -1: none
        QTest::addColumn<QString>("text");
        QTest::newRow("sent with expiry") << true << 10 << "Code sent on WhatsApp · valid 10 min";
        QTest::newRow("sent") << true << -1 << "Code sent on WhatsApp";
        // When nothing was sent, the expiry is ignored: the row passes 5 minutes and the text does
        // not mention them.
        QTest::newRow("not set up") << false << 5
                                    << "WhatsApp is not set up on this server yet — use the dev code below";
    }
    void sendNotice() {
        QFETCH(bool, sent);
        QFETCH(int, minutes);
        QFETCH(QString, text);
        // The column holds a plain int, so a negative value is turned into an empty optional here;
        // sendNotice() itself never sees the -1.
        QCOMPARE(PhoneDialog::sendNotice(sent, minutes < 0 ? std::nullopt : std::optional<qint64>(minutes)),
                 text);
    }

    // Replies to "Send code": a dev code shows in its own line; an answer that is not a map fails.
    void sendReplies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("devLine"); // empty: hidden
        // The column "sent" is what codeSent() must return, not the field of the body. The body
        // says false, but the dialog still moves on to the code step, since the dev code can be
        // typed there.
        QTest::newRow("dev code") << QByteArray(R"({"sent": false, "dev_code": "482913"})") << true
                                  << "Dev code: 482913";
        // Valid JSON with a success status, but a list. The dialog has to treat it as a failure
        // and stay at the number step.
        QTest::newRow("not a map") << QByteArray(R"(["sent"])") << false << "";
    }
    void sendReplies() {
        QFETCH(QByteArray, body);
        QFETCH(bool, sent);
        QFETCH(QString, devLine);
        // With "whatsapp_enabled" false the dialog warns that delivery is unavailable but still
        // lets a code be requested. Without a number there is nothing to remove, so that button is
        // hidden.
        phone(Json{{"phone", nullptr}, {"whatsapp_enabled", false}});
        service->route("POST", QStringLiteral("/api/me/phone"), FakeReply::json(Json::parse(body)));
        Window w(build(*state, QStringLiteral("notifications")));
        w.click(QStringLiteral("notificationsPhoneButton"));
        PhoneDialog* dialog = phoneDialog(w);
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("phoneUnavailable"))->isVisible());
        QVERIFY(!dialog->findChild<QAbstractButton*>(QStringLiteral("phoneRemove"))->isVisible());
        dialog->findChild<QLineEdit*>(QStringLiteral("phoneNumber"))->setText(QStringLiteral("+15550100"));
        w.click(QStringLiteral("phoneSend"));
        QTRY_VERIFY(!dialog->busy());
        QCOMPARE(dialog->codeSent(), sent);
        auto* dev = dialog->findChild<QLabel*>(QStringLiteral("phoneDevCode"));
        QCOMPARE(dev->isVisible(), !devLine.isEmpty());
        if (!devLine.isEmpty()) {
            QCOMPARE(dev->text(), devLine);
            // The reply has "sent" false and no expiry, which gives the text that points to the
            // dev code shown below it.
            QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("phoneNotice"))->text(),
                     PhoneDialog::sendNotice(false, std::nullopt));
        } else {
            QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("phoneError"))->isVisible());
            // After the failure the number can be edited again, so the user can retry without
            // reopening the dialog.
            QVERIFY(dialog->findChild<QLineEdit*>(QStringLiteral("phoneNumber"))->isEnabled());
        }
    }

    // While an action runs only Cancel works; an answer after Cancel leaves the closed dialog
    // alone, and the state still takes the removal.
    void busyAndLateAnswer() {
        phone(Json{{"phone", "+91 98765 43210"}, {"verified", true}, {"whatsapp_enabled", true}});
        // The held answer stays back until release(), which keeps the removal running for as long
        // as the test needs to look at the busy dialog.
        service->route("DELETE", QStringLiteral("/api/me/phone"), FakeReply::json(Json{{"ok", true}}).held());
        service->route("GET", QStringLiteral("/api/me/phone"), FakeReply::json(Json{{"phone", nullptr}}));
        Window w(build(*state, QStringLiteral("notifications")));
        int closings = 0;
        // Starts as true, so the false checked later can come only from the callback.
        bool verified = true;
        // Opened directly and not through a channel picker, in order to count the calls of the
        // callback and see its argument.
        showPhoneDialog(&w.window, *state, [&](bool ok) {
            ++closings;
            verified = ok;
        });
        PhoneDialog* dialog = phoneDialog(w);
        QVERIFY(dialog->findChild<QAbstractButton*>(QStringLiteral("phoneRemove"))->isVisible());
        w.click(QStringLiteral("phoneRemove"));
        // Waits until the request has reached the service. From here on the dialog is busy for
        // certain, and the checks of the disabled fields cannot race with the answer.
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(dialog->busy());
        for (const char* name : {"phoneRemove", "phoneSend", "phoneNumber"})
            QVERIFY2(!dialog->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled(), name);
        // click() also checks that Cancel is enabled while the other controls are not. Cancelling
        // reports false once, and `dialog` must not be used after this.
        w.click(QStringLiteral("phoneCancel"));
        QTRY_COMPARE(closings, 1);
        QVERIFY(!verified);
        // The answer arrives with the dialog already closed. The state then ends up with a record
        // that has no number, while the callback does not run a second time and no toast appears.
        service->release();
        QTRY_VERIFY(state->phone() && !state->phone()->phone);
        QCOMPARE(closings, 1);
        QCOMPARE(w.host->shownText(), QString());
    }

    // --- Personalization -------------------------------------------------------------------------

    // Text typed before the settings arrive gives way to the stored texts; later answers never
    // touch the fields again.
    void fieldsFillOnce() {
        // Built before there are any settings, so the fields are empty but can already be typed
        // in.
        Window w(build(*state, QStringLiteral("personalization")));
        auto* nickname = w.find<QLineEdit>(QStringLiteral("personalizationNickname"));
        QCOMPARE(nickname->maxLength(), 60);
        QCOMPARE(w.find<QLineEdit>(QStringLiteral("personalizationOccupation"))->maxLength(), 120);
        QTest::keyClicks(nickname, QStringLiteral("typed early"));
        StateSetup::settings(*state) =
            Json{{"personalization", {{"nickname", "Ash"}, {"about", "Runs on weekends 🏃"}}}};
        // Toggling a preference makes the state notify, which is the moment the fields take the
        // stored texts. "typed early" is replaced by "Ash".
        state->toggleThinking();
        QTRY_COMPARE(nickname->text(), QStringLiteral("Ash"));
        QCOMPARE(w.find<QPlainTextEdit>(QStringLiteral("personalizationAbout"))->toPlainText(),
                 QStringLiteral("Runs on weekends 🏃"));
        // A text that is missing from the stored settings reads as empty.
        QCOMPARE(w.find<QPlainTextEdit>(QStringLiteral("personalizationInstructions"))->toPlainText(),
                 QString());
        // The second change goes the same way as the first, but the fields have been filled once.
        // Taking "Other" here would wipe out what a user is typing whenever the state notifies.
        StateSetup::settings(*state) = Json{{"personalization", {{"nickname", "Other"}}}};
        state->toggleThinking();
        QVERIFY(settled());
        QCOMPARE(nickname->text(), QStringLiteral("Ash"));
    }

    // Save: off, on after an edit, one request with the texts as typed; a success turns it off with
    // the notice, a failure leaves it on.
    void saveTexts_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("saved") << 200;
        QTest::newRow("refused") << 500;
    }
    void saveTexts() {
        QFETCH(int, status);
        // One text is stored beforehand, to show that the save carries along a field the user did
        // not touch.
        StateSetup::settings(*state) = Json{{"personalization", {{"occupation", "Nurse"}}}};
        service->route("PATCH", QStringLiteral("/api/settings"),
                       status == 200 ? settingsReply(Json{{"personalization", {{"nickname", "  Ash "}}}})
                                     : FakeReply::json(Json{{"detail", "Try later"}}, 500));
        Window w(build(*state, QStringLiteral("personalization")));
        auto* save = w.find<SButton>(QStringLiteral("personalizationSave"));
        // Filling the fields from the settings does not count as an edit.
        QVERIFY(!save->isEnabled());
        QTest::keyClicks(w.find<QLineEdit>(QStringLiteral("personalizationNickname")),
                         QStringLiteral("  Ash "));
        QVERIFY(save->isEnabled());
        save->click();
        QTRY_COMPARE(patches().size(), 1);
        // All four texts go out together, the empty ones as "". The nickname keeps its spaces:
        // unlike the phone number or the tokens, these texts are not trimmed.
        QCOMPARE(patches().first(), (Json{{"personalization",
                                           {{"custom_instructions", ""},
                                            {"nickname", "  Ash "},
                                            {"occupation", "Nurse"},
                                            {"about", ""}}}}));
        if (status == 200) {
            QTRY_VERIFY(!save->isEnabled());
            QCOMPARE(w.host->shownText(), QStringLiteral("Saved. Applies from your next message."));
        } else {
            // A failed save is reported through the banner of the state and not as a toast. Save
            // stays enabled, so the typed text can be sent again.
            QTRY_VERIFY(state->banner().has_value());
            QVERIFY(save->isEnabled());
            QCOMPARE(w.host->shownText(), QString());
        }
    }

    // A dropdown or a switch saves its own key alone; a stored value outside the options shows bare.
    void ownKeys() {
        // "scorching" is not among the choices for warmth. The dropdown shows the raw value
        // instead of pretending that another option is set.
        StateSetup::settings(*state) = Json{{"personalization", {{"warmth", "scorching"}}}};
        // The locked note appears, but the controls below still save, as the two requests at the
        // end show.
        StateSetup::settingsLocked(*state) = true;
        service->route("PATCH", QStringLiteral("/api/settings"), settingsReply(Json::object()));
        Window w(build(*state, QStringLiteral("personalization")));
        QCOMPARE(w.find<SDropdown>(QStringLiteral("personalizationWarmth"))->label(),
                 QStringLiteral("scorching"));
        QVERIFY(w.find(QStringLiteral("personalizationLocked"))->isVisible());
        QMenu* menu = w.find<SDropdown>(QStringLiteral("personalizationStyle"))->openMenu();
        // Entries are matched by their data, the value that is saved, and not by the visible
        // title.
        for (QAction* action : menu->actions())
            if (action->data().toString() == QLatin1String("nerdy")) action->trigger();
        // Nothing is stored for this switch and the click sends false, so it counts as on by
        // default.
        QTest::mouseClick(w.find<SSwitch>(QStringLiteral("personalizationChatHistory")), Qt::LeftButton);
        QTRY_COMPARE(patches().size(), 2);
        // Each request holds a single key. Sending the other values along would write "scorching"
        // or defaults back over what the service has.
        QCOMPARE(patches(), QList<Json>({Json{{"personalization", {{"style", "nerdy"}}}},
                                         Json{{"personalization", {{"chat_history", false}}}}}));
    }

    // "Learned skills" pushes its page over the settings: on the page stack, or over a dialog.
    void learnedSkills() {
        service->route("GET", QStringLiteral("/api/learning"), FakeReply::json(Json::object()));
        Window w(build(*state, QStringLiteral("personalization")));
        QTest::mouseClick(w.find(QStringLiteral("personalizationSkills")), Qt::LeftButton);
        // Inside a window with a page stack, the new page lands on top of the home page: two
        // pages, the learning screen current.
        QCOMPARE(w.stack->count(), 2);
        QCOMPARE(w.stack->currentWidget()->objectName(), QStringLiteral("learningScreen"));

        // The second half has no page stack. The settings open as a window of their own under
        // `main`, and the page therefore needs a dialog to live in.
        QWidget main;
        main.resize(1200, 800);
        main.show();
        showSettings(&main, *state, QStringLiteral("personalization"));
        auto* settings = main.findChild<SettingsWindow*>();
        QVERIFY(settings);
        auto* skills = settings->findChild<QWidget*>(QStringLiteral("personalizationSkills"));
        QTest::mouseClick(skills, Qt::LeftButton);
        auto* host = settings->findChild<QDialog*>(QStringLiteral("settingsPageHost"));
        QVERIFY(host);
        QVERIFY(host->findChild<QWidget*>(QStringLiteral("learningScreen")));
        // The dialog covers the main window, 1200 by 800, and not just the settings window it was
        // opened from.
        QCOMPARE(host->size(), main.size());
    }

    // --- Memory editor ---------------------------------------------------------------------------

    // A notes file that could not be read cannot be saved; a missing one (404) starts empty and
    // saves; a read one shows its text in the fixed-pitch face.
    void notesFile_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("error"); // empty: none
        // The line break at the end is part of the text and must survive both showing and saving.
        QTest::newRow("read") << 200 << QByteArray(R"({"content": "2026-12-01 drives a Swift\n"})")
                              << "2026-12-01 drives a Swift\n"
                              << "";
        // A null content reads as an empty file and can be saved, while a body that is not a map,
        // further down, is an error although its status is 200 too.
        QTest::newRow("no content") << 200 << QByteArray(R"({"content": null})") << ""
                                    << "";
        QTest::newRow("missing file") << 404 << QByteArray(R"({"detail": "Not Found"})") << ""
                                      << "";
        // The "detail" of the service becomes the error text. An empty editor with Save enabled
        // would let the user overwrite notes that exist but could not be read.
        QTest::newRow("service failure") << 500 << QByteArray(R"({"detail": "Storage is down"})") << ""
                                         << "Storage is down";
        QTest::newRow("not a map") << 200 << QByteArray(R"(["x"])") << ""
                                   << "Format error: The notes file could not be read.";
    }
    void notesFile() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        QFETCH(QString, error);
        service->route("GET", QStringLiteral("/api/memory/files/AGENTS.md"),
                       FakeReply::json(Json::parse(body), status));
        service->route("GET", QStringLiteral("/api/memories"), FakeReply::json(Json::array()));
        // The save is answered in every row, so a request sent by mistake in a failing row gets
        // through and is caught by the count of zero.
        service->route("PUT", QStringLiteral("/api/memory/files/AGENTS.md"),
                       FakeReply::json(Json{{"ok", true}}));
        QWidget context;
        context.show();
        showMemoryEditor(&context, *state);
        // The dialog appears after a wait, but its text is compared at once below. The notes must
        // already be in it, or their error, when it becomes visible.
        QTRY_VERIFY(context.findChild<MemoryDialog*>());
        auto* dialog = context.findChild<MemoryDialog*>();
        QCOMPARE(dialog->size(), QSize(MemoryDialog::width, MemoryDialog::height));
        auto* notes = dialog->findChild<QPlainTextEdit*>(QStringLiteral("memoryNotes"));
        QCOMPARE(notes->toPlainText(), shown);
        // Either the font asks for a fixed pitch or the font actually chosen has one. Platforms
        // differ in which of the two they report.
        QVERIFY(notes->font().fixedPitch() || QFontInfo(notes->font()).fixedPitch());
        auto* errorLabel = dialog->findChild<QLabel*>(QStringLiteral("memoryNotesError"));
        auto* save = dialog->findChild<QAbstractButton*>(QStringLiteral("memorySave"));
        QCOMPARE(errorLabel->text(), error);
        QCOMPARE(save->isEnabled(), error.isEmpty());
        // Clicked in each row. Where the file could not be read the button is disabled, so the
        // click does nothing and no PUT may follow.
        save->click();
        if (!error.isEmpty()) {
            QVERIFY(settled());
            QCOMPARE(service->count("PUT", QStringLiteral("/api/memory/files/AGENTS.md")), 0);
            return;
        }
        // The lookup comes first in the condition: if the dialog is already deleted, the old
        // pointer is not touched.
        QTRY_VERIFY(!context.findChild<MemoryDialog*>() || !dialog->isVisible());
        // The text goes back exactly as it was shown; for a missing file that is an empty content.
        QCOMPARE(service->requestsTo("PUT", QStringLiteral("/api/memory/files/AGENTS.md")).first().json(),
                 (Json{{"content", json::toStd(shown)}}));
    }

    // The facts: rows with their subtitles, the empty text, and a failure shown as a failure.
    void factsLoad_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("subtitles");
        // The second fact has no source and no count, so its subtitle is just "recalled 0×". Ids
        // may be numbers or strings. "stray" is not a map and gets no row, without spoiling the
        // two others.
        QTest::newRow("facts") << 200
                               << QByteArray(
                                      R"([{"id": 1, "text": "Drives a Swift", "source": "chat", "recalls": 3},
                                               {"id": "f2", "text": "Daughter is in class 4"}, "stray"])")
                               << "factsList" << QStringList{"chat · recalled 3×", "recalled 0×"};
        QTest::newRow("none") << 200 << QByteArray("[]") << "factsEmpty" << QStringList{};
        // A map with a success status counts as having no facts; the error page is left to failed
        // requests.
        QTest::newRow("not a list") << 200 << QByteArray(R"({"facts": []})") << "factsEmpty" << QStringList{};
        QTest::newRow("failure") << 503 << QByteArray(R"({"detail": "Memory is resting"})") << "factsError"
                                 << QStringList{};
    }
    void factsLoad() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, page);
        QFETCH(QStringList, subtitles);
        service->route("GET", QStringLiteral("/api/memories"), FakeReply::json(Json::parse(body), status));
        // Declared before the dialog so that it is destroyed after it. The dialog lives on the
        // stack but has a parent, and a parent destroyed first would try to delete it.
        QWidget context;
        MemoryDialog dialog(*state, QString(), &context);
        dialog.show();
        auto* pages = dialog.findChild<QStackedWidget*>(QStringLiteral("factsPages"));
        // The loading page is current as soon as the dialog shows; the answer can come in only
        // when the event loop runs in the wait below.
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("factsLoading"));
        QTRY_COMPARE(pages->currentWidget()->objectName(), page);
        QStringList shown;
        // Rows for facts exist on the success page alone, so the other data rows expect an empty
        // list here.
        for (QLabel* label : dialog.findChildren<QLabel*>(QStringLiteral("factSubtitle")))
            shown << label->text();
        QCOMPARE(shown, subtitles);
        if (status != 200)
            QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("factsError"))->text(),
                     QStringLiteral("Memory is resting"));
    }

    // Short facts are not sent; a fact of four characters is, trimmed; forgetting puts the id in
    // the path as one segment; each change loads the facts again.
    void factsChange() {
        // The id holds a slash to check the path of the delete request further down.
        service->route("GET", QStringLiteral("/api/memories"),
                       FakeReply::json(Json::array({Json{{"id", "a/b"}, {"text", "Likes tea"}}})));
        service->route("POST", QStringLiteral("/api/memories"), FakeReply::json(Json{{"id", "n1"}}));
        service->route("DELETE", QStringLiteral("/api/memories/*"), FakeReply::json(Json{{"ok", true}}));
        QWidget context;
        MemoryDialog dialog(*state, QString(), &context);
        dialog.show();
        QTRY_COMPARE(dialog.findChildren<QWidget*>(QStringLiteral("fact")).size(), 1);
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("factField"));
        // Seven characters as typed, but three after trimming. The length that counts is the
        // trimmed one, so this is too short.
        field->setText(QStringLiteral("  abc  "));
        // Return and the button are both tried, as each is a way to add a fact and both have to
        // respect the limit.
        QTest::keyClick(field, Qt::Key_Return);
        dialog.findChild<QAbstractButton*>(QStringLiteral("factAdd"))->click();
        QVERIFY(settled());
        QCOMPARE(service->count("POST", QStringLiteral("/api/memories")), 0);
        field->setText(QStringLiteral(" abcd "));
        QTest::keyClick(field, Qt::Key_Return);
        // The first load and the one after the new fact make two. Waiting for the second also
        // ensures that the POST read below has been sent.
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/memories")), 2);
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/memories")).first().json(),
                 (Json{{"text", "abcd"}}));
        // The field is emptied after the fact was taken, ready for the next one.
        QTRY_COMPARE(field->text(), QString());

        // One click deletes, with no question in between. The third load follows it.
        dialog.findChild<QAbstractButton*>(QStringLiteral("factForget"))->click();
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/memories")), 3);
        // The slash arrives as %2F. Left as it is, "a/b" would split into two path segments and
        // name something else.
        QCOMPARE(service->requestsTo("DELETE", QStringLiteral("/api/memories/*")).first().rawPath,
                 QByteArray("/api/memories/a%2Fb"));
    }

    // --- Plugins ---------------------------------------------------------------------------------

    void modeLabel_data() {
        QTest::addColumn<Json>("modes"); // null: none in the catalogue
        QTest::addColumn<Json>("stored");
        QTest::addColumn<QString>("label");
        const Json modes =
            Json::array({level("ask_always", "Always ask", "Before every action"),
                         level("allow_low_risk", "Allow low-risk", "Reads and drafts go ahead")});
        // The fallback label "Allow low-risk actions" is deliberately not the title "Allow
        // low-risk" from the list, so the rows can tell a real match from the fallback.
        QTest::newRow("no modes") << Json() << Json("ask_always") << "Allow low-risk actions";
        // With nothing stored, the id allow_low_risk is assumed and looked up in the list like a
        // stored one.
        QTest::newRow("default id") << modes << Json() << "Allow low-risk";
        QTest::newRow("stored") << modes << Json("ask_always") << "Always ask";
        QTest::newRow("unknown") << modes << Json("yolo") << "Allow low-risk actions";
    }
    void modeLabel() {
        QFETCH(Json, modes);
        QFETCH(Json, stored);
        QFETCH(QString, label);
        // The section asks for the list of servers when it is built, so each plugins test needs an
        // answer for it, even one that is about something else.
        service->route("GET", QStringLiteral("/api/me/mcp"), FakeReply::json(Json::array()));
        if (!modes.is_null()) StateSetup::catalogue(*state) = Json{{"permission_modes", modes}};
        if (!stored.is_null())
            StateSetup::settings(*state) = Json{{"plugins", {{"permission_mode", stored}}}};
        Window w(build(*state, QStringLiteral("plugins")));
        QCOMPARE(w.find<QLabel>(QStringLiteral("pluginsModeLabel"))->text(), label);
        QTest::mouseClick(w.find(QStringLiteral("pluginsPermissions")), Qt::LeftButton);
        auto* dialog = w.find<QDialog>(QStringLiteral("modeDialog"));
        QVERIFY(dialog);
        const auto radios = dialog->findChildren<QRadioButton*>();
        // One radio button for each listed mode. Without modes the dialog still opens, but empty.
        QCOMPARE(radios.size(), modes.is_null() ? 0 : 2);
        int checked = 0;
        for (QRadioButton* radio : radios)
            checked += radio->isChecked() ? 1 : 0;
        // The fallback label means that no listed mode matched, so no button may be checked. For
        // "yolo" both modes are offered and neither is marked.
        QCOMPARE(checked, label == QLatin1String("Allow low-risk actions") ? 0 : 1);
    }

    // Every choice saves, the one already chosen too.
    void pickMode() {
        StateSetup::catalogue(*state) = Json{
            {"permission_modes", Json::array({level("ask_always", "Always ask", "Before every action")})}};
        StateSetup::settings(*state) = Json{{"plugins", {{"permission_mode", "ask_always"}}}};
        service->route("GET", QStringLiteral("/api/me/mcp"), FakeReply::json(Json::array()));
        service->route("PATCH", QStringLiteral("/api/settings"),
                       settingsReply(Json{{"plugins", {{"permission_mode", "ask_always"}}}}));
        Window w(build(*state, QStringLiteral("plugins")));
        QTest::mouseClick(w.find(QStringLiteral("pluginsPermissions")), Qt::LeftButton);
        // This button is checked from the start. Clicking a checked radio button emits clicked()
        // but not toggled(), so a save tied to toggled() would not send the request waited for
        // below.
        w.find<QDialog>(QStringLiteral("modeDialog"))
            ->findChild<QRadioButton*>(QStringLiteral("mode_ask_always"))
            ->click();
        QTRY_COMPARE(patches().size(), 1);
        QCOMPARE(patches().first(), (Json{{"plugins", {{"permission_mode", "ask_always"}}}}));
    }

    // The connected apps are counted per category and added up.
    void connectedCount_data() {
        QTest::addColumn<QList<bool>>("first");
        QTest::addColumn<QList<bool>>("second");
        QTest::addColumn<QString>("subtitle");
        // One category with an unconnected app and one with no apps at all: a count of zero gets
        // its own sentence instead of "0 connected".
        QTest::newRow("none") << QList<bool>{false} << QList<bool>{} << "No apps connected yet";
        // Two connected in the first category and one in the second make 3; the unconnected app is
        // left out.
        QTest::newRow("summed") << QList<bool>{true, false, true} << QList<bool>{true} << "3 connected";
    }
    void connectedCount() {
        QFETCH(QList<bool>, first);
        QFETCH(QList<bool>, second);
        QFETCH(QString, subtitle);
        service->route("GET", QStringLiteral("/api/me/mcp"), FakeReply::json(Json::array()));
        // Each list becomes one category. Both categories and the connectors in them share the
        // same ids, so the expected 3 also shows that entries are counted and not distinct ids.
        for (const QList<bool>& flags : {first, second}) {
            Json connectors = Json::array();
            for (bool connected : flags)
                connectors.push_back(Json{{"id", "gmail"}, {"name", "Gmail"}, {"connected", connected}});
            StateSetup::categories(*state).append(
                CategoryInfo::fromJson(Json{{"id", "c"}, {"title", "Money"}, {"connectors", connectors}}));
        }
        Window w(build(*state, QStringLiteral("plugins")));
        QCOMPARE(w.subtitleOf(QStringLiteral("pluginsManagement")), subtitle);
    }

    // Rows of the servers: the name or the id, the address and the token mark. A failed load
    // only ends "Loading…".
    void servers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("body");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("subtitles");
        // The second server has no name and a numeric id, so its title is "7". Without a token its
        // subtitle is the address alone, with no mark after it.
        const Json listed = Json::array(
            {Json{{"id", "crm"}, {"name", "My CRM"}, {"url", "https://crm.example/mcp"}, {"has_token", true}},
             Json{{"id", 7}, {"url", "http://localhost:8080/mcp"}, {"has_token", false}}});
        QTest::newRow("listed") << 200 << listed << QStringList{"My CRM", "7"}
                                << QStringList{"https://crm.example/mcp · bearer token",
                                               "http://localhost:8080/mcp"};
        QTest::newRow("failed") << 500 << Json{{"detail", "x"}} << QStringList{} << QStringList{};
        // Entries that are not maps are skipped one by one; the list then ends up empty, like
        // after a failure.
        QTest::newRow("not maps") << 200 << Json::array({1, 2}) << QStringList{} << QStringList{};
    }
    void servers() {
        QFETCH(int, status);
        QFETCH(Json, body);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, subtitles);
        service->route("GET", QStringLiteral("/api/me/mcp"), FakeReply::json(body, status));
        Window w(build(*state, QStringLiteral("plugins")));
        // The list is still on its way right after the build. When the loading text goes, the rows
        // must be complete, as they are read without another wait.
        QVERIFY(w.find(QStringLiteral("pluginsLoading"))->isVisible());
        QTRY_VERIFY(!w.find(QStringLiteral("pluginsLoading"))->isVisible());
        QStringList shownTitles;
        QStringList shownSubtitles;
        // The section has other rows of the same type, such as the one for managing apps, so the
        // server rows are picked by the prefix of their object name.
        for (SRow* row : w.window.findChildren<SRow*>())
            if (row->objectName().startsWith(QLatin1String("server_"))) {
                shownTitles << row->findChild<QLabel*>(QStringLiteral("sRowTitle"))->text();
                shownSubtitles << row->findChild<QLabel*>(QStringLiteral("sRowSubtitle"))->text();
            }
        QCOMPARE(shownTitles, titles);
        QCOMPARE(shownSubtitles, subtitles);
    }

    // Adding sends "token" only when one was typed, then loads the list again; a refusal shows the
    // service's detail.
    void addServer_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("sent");
        QTest::newRow("with token") << " s3cret " << 200
                                    << Json{{"name", "My CRM"},
                                            {"url", "https://crm.example/mcp"},
                                            {"token", "s3cret"}};
        // A token of blanks is the same as none: the key is left out altogether, not sent as an
        // empty string.
        QTest::newRow("blank token") << "   " << 200
                                     << Json{{"name", "My CRM"}, {"url", "https://crm.example/mcp"}};
        // The service turns this one down. The request body is still compared, as the refusal
        // comes only after it was sent.
        QTest::newRow("refused") << "" << 422 << Json{{"name", "My CRM"}, {"url", "https://crm.example/mcp"}};
    }
    void addServer() {
        QFETCH(QString, token);
        QFETCH(int, status);
        QFETCH(Json, sent);
        service->route("GET", QStringLiteral("/api/me/mcp"), FakeReply::json(Json::array()));
        service->route(
            "POST", QStringLiteral("/api/me/mcp"),
            FakeReply::json(status == 200 ? Json{{"id", "crm"}} : Json{{"detail", "URL must be https"}},
                            status));
        Window w(build(*state, QStringLiteral("plugins")));
        // Waits for the first load of the list, so that a second one later on can only come from
        // the adding.
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/me/mcp")), 1);
        w.find<SButton>(QStringLiteral("pluginsAddServer"))->click();
        auto* dialog = w.find<QDialog>(QStringLiteral("mcpDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->width(), 440);
        // The token is a secret and is masked while it is typed. The dialog for Zapier does the
        // same.
        auto* secret = dialog->findChild<QLineEdit*>(QStringLiteral("mcpToken"));
        QCOMPARE(secret->echoMode(), QLineEdit::Password);
        // The name has a space in front and the address one at the end. Both are expected trimmed
        // in the request.
        dialog->findChild<QLineEdit*>(QStringLiteral("mcpName"))->setText(QStringLiteral(" My CRM"));
        dialog->findChild<QLineEdit*>(QStringLiteral("mcpUrl"))
            ->setText(QStringLiteral("https://crm.example/mcp "));
        secret->setText(token);
        dialog->findChild<QAbstractButton*>(QStringLiteral("mcpDialogAction"))->click();
        QTRY_COMPARE(service->count("POST", QStringLiteral("/api/me/mcp")), 1);
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/me/mcp")).first().json(), sent);
        if (status == 200) {
            QTRY_COMPARE(service->count("GET", QStringLiteral("/api/me/mcp")), 2);
            return;
        }
        // The toast carries the "detail" of the answer, so the user reads why the address was not
        // accepted.
        QTRY_COMPARE(w.host->shownText(), QStringLiteral("URL must be https"));
        QVERIFY(settled());
        // Nothing changed on the service, so the list is not loaded again; the count stays at the
        // one from the build.
        QCOMPARE(service->count("GET", QStringLiteral("/api/me/mcp")), 1);
    }

    // Removing puts the id in the path as one segment and loads again; a failure shows its text.
    void removeServer_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("removed") << 200;
        QTest::newRow("refused") << 409;
    }
    void removeServer() {
        QFETCH(int, status);
        // The id contains a slash, which has to reach the service escaped, as for the facts.
        service->route("GET", QStringLiteral("/api/me/mcp"),
                       FakeReply::json(Json::array(
                           {Json{{"id", "team/crm"}, {"name", "CRM"}, {"url", "https://x/mcp"}}})));
        service->route(
            "DELETE", QStringLiteral("/api/me/mcp/*"),
            FakeReply::json(status == 200 ? Json{{"ok", true}} : Json{{"detail", "In use by a task"}},
                            status));
        Window w(build(*state, QStringLiteral("plugins")));
        // The button belongs to a server row and exists only after the list has arrived.
        QTRY_VERIFY(w.find(QStringLiteral("serverRemove")));
        // The request follows from this one click; there is no question to confirm first.
        w.find<SButton>(QStringLiteral("serverRemove"))->click();
        QTRY_COMPARE(service->count("DELETE", QStringLiteral("/api/me/mcp/*")), 1);
        QCOMPARE(service->requestsTo("DELETE", QStringLiteral("/api/me/mcp/*")).first().rawPath,
                 QByteArray("/api/me/mcp/team%2Fcrm"));
        if (status == 200) {
            QTRY_COMPARE(service->count("GET", QStringLiteral("/api/me/mcp")), 2);
            return;
        }
        QTRY_COMPARE(w.host->shownText(), QStringLiteral("In use by a task"));
        // After a refusal the server is still there, so the list on screen remains right and is
        // not loaded again.
        QCOMPARE(service->count("GET", QStringLiteral("/api/me/mcp")), 1);
    }

    // Connecting sends the trimmed token, then reloads the profile and then the connectors; a
    // blank token sends nothing; a refusal shows its text and reloads nothing.
    void connectZapier_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("connected") << "  zt-123  " << 200
                                   << QStringList{"POST /api/me/zapier", "GET /api/me",
                                                  "GET /api/connectors"};
        // The service would accept this one with 200. The empty order shows that the dialog itself
        // holds back a blank token.
        QTest::newRow("blank") << "   " << 200 << QStringList{};
        QTest::newRow("refused") << "zt-bad" << 400 << QStringList{"POST /api/me/zapier"};
    }
    void connectZapier() {
        QFETCH(QString, token);
        QFETCH(int, status);
        QFETCH(QStringList, order);
        service->route("GET", QStringLiteral("/api/me/mcp"), FakeReply::json(Json::array()));
        service->route(
            "POST", QStringLiteral("/api/me/zapier"),
            FakeReply::json(status == 200 ? Json{{"ok", true}} : Json{{"detail", "Token not accepted"}},
                            status));
        // The profile is where the section learns about the connection: its "zapier_connected"
        // turns the button from connecting to disconnecting.
        service->route("GET", QStringLiteral("/api/me"),
                       FakeReply::json(Json{{"id", "u1"}, {"zapier_connected", true}}));
        service->route("GET", QStringLiteral("/api/connectors"),
                       FakeReply::json(Json{{"categories", Json::array()}}));
        Window w(build(*state, QStringLiteral("plugins")));
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/me/mcp")), 1);
        // Drops the load of the server list from the log, so that calls() starts with what the
        // dialog sends.
        service->clearLog();
        QVERIFY(w.subtitleOf(QStringLiteral("pluginsZapier"))
                    .startsWith(QLatin1String("Paste a connection token from ")));
        w.find<SButton>(QStringLiteral("pluginsZapierButton"))->click();
        auto* dialog = w.find<QDialog>(QStringLiteral("zapierDialog"));
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("zapierToken"));
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        field->setText(token);
        dialog->findChild<QAbstractButton*>(QStringLiteral("zapierDialogAction"))->click();
        if (order.isEmpty()) {
            QVERIFY(settled());
            QCOMPARE(calls(), QStringList{});
            return;
        }
        // Waits for the number of requests first and compares them afterwards, so a wrong order
        // shows up as a readable difference and not as a timeout.
        QTRY_COMPARE(calls().size(), order.size());
        QCOMPARE(calls(), order);
        QCOMPARE(service->requests().first().json(), (Json{{"token", json::toStd(token.trimmed())}}));
        if (status == 200) {
            // The subtitle changes after the profile has come back, which may be later than the
            // moment the requests were logged; hence another wait.
            QTRY_COMPARE(w.subtitleOf(QStringLiteral("pluginsZapier")),
                         QStringLiteral("Connected: your Zaps are available as tools"));
            QCOMPARE(w.find<SButton>(QStringLiteral("pluginsZapierButton"))->text(),
                     QStringLiteral("Disconnect"));
        } else {
            QTRY_COMPARE(w.host->shownText(), QStringLiteral("Token not accepted"));
        }
    }

    // The same button serves both directions. With a connected profile one click disconnects,
    // without a dialog, and is followed by the same two reloads as connecting, in the same order.
    void disconnectZapier() {
        // The profile has to be in place before the build, so that the button starts out as the
        // one that disconnects.
        StateSetup::me(*state) = Profile::fromJson(Json{{"id", "u1"}, {"zapier_connected", true}});
        service->route("GET", QStringLiteral("/api/me/mcp"), FakeReply::json(Json::array()));
        service->route("DELETE", QStringLiteral("/api/me/zapier"), FakeReply::json(Json{{"ok", true}}));
        service->route("GET", QStringLiteral("/api/me"),
                       FakeReply::json(Json{{"id", "u1"}, {"zapier_connected", false}}));
        service->route("GET", QStringLiteral("/api/connectors"),
                       FakeReply::json(Json{{"categories", Json::array()}}));
        Window w(build(*state, QStringLiteral("plugins")));
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/me/mcp")), 1);
        service->clearLog();
        w.find<SButton>(QStringLiteral("pluginsZapierButton"))->click();
        QTRY_COMPARE(calls(), (QStringList{"DELETE /api/me/zapier", "GET /api/me", "GET /api/connectors"}));
        // The label follows the reloaded profile, where "zapier_connected" is now false.
        QTRY_COMPARE(w.find<SButton>(QStringLiteral("pluginsZapierButton"))->text(),
                     QStringLiteral("Connect"));
    }

    // The rows open their pages at the right tab and segment.
    void pages_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("tab");         // -1: not the activity screen
        QTest::addColumn<QString>("segment"); // empty: not the integrations screen
        // The tab goes through an int column, so the enum value is cast here; -1 then marks the
        // rows that lead to the integrations screen.
        QTest::newRow("standing permissions") << "pluginsStanding" << int(ActivityScreen::permissions) << "";
        QTest::newRow("management") << "pluginsManagement" << -1 << "connected";
        QTest::newRow("browse") << "pluginsBrowse" << -1 << "all";
    }
    void pages() {
        QFETCH(QString, row);
        QFETCH(int, tab);
        QFETCH(QString, segment);
        // Only the list of servers has an answer here, while the pages opened below may ask for
        // more. Such requests are beside the point of this test.
        service->setStrict(false);
        service->route("GET", QStringLiteral("/api/me/mcp"), FakeReply::json(Json::array()));
        Window w(build(*state, QStringLiteral("plugins")));
        QTest::mouseClick(w.find(row), Qt::LeftButton);
        // The page is pushed during the click itself, so its type and position can be checked
        // without a wait.
        QCOMPARE(w.stack->count(), 2);
        QWidget* page = w.stack->currentWidget();
        if (tab >= 0) {
            auto* activity = qobject_cast<ActivityScreen*>(page);
            QVERIFY(activity);
            QCOMPARE(activity->currentTab(), tab);
        } else {
            auto* integrations = qobject_cast<IntegrationsScreen*>(page);
            QVERIFY(integrations);
            QCOMPARE(integrations->segment(), segment);
            // The page opens with no search text and no category, so the segment is the one filter
            // in force.
            QCOMPARE(integrations->search(), QString());
            QCOMPARE(integrations->category(), QString());
        }
    }
};

// Supplies main() with the application object that widgets need. The include after it brings in
// the generated meta-object code, which a Q_OBJECT class defined in a .cpp file requires; without
// it the build fails at link time.
QTEST_MAIN(TstSettingsPhoneMemoryPlugins)
#include "tst_settings_phone_memory_plugins.moc"
