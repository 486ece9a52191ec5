/*
 * Drives the settings sections as a user would, with offscreen widgets, synthetic clicks and key
 * presses, and checks both what the controls show and which PATCH bodies reach a fake service. A
 * test writes its starting state through StateSetup, queues or routes the reply to /api/settings,
 * builds a section inside a Window and acts on controls found by object name. Controls follow the
 * reply rather than the click, so results are awaited with the QTRY macros and patches() then
 * reads back what was sent. initEach() sets up the speech fake, service and state, and cleanup()
 * takes them down in the reverse order.
 */
#include "platform/PlatformRegistry.h"
#include "settings/SettingsWindow.h"
#include "settings/blocks/SDropdown.h"
#include "settings/blocks/SRow.h"
#include "settings/blocks/SSwitch.h"
#include "settings/sections/KeyboardSection.h"
#include "settings/sections/SettingsSections.h"
#include "settings/sections/VoiceSection.h"
#include "support/FakeTextToSpeech.h"
#include "support/OffscreenWindows.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "ui/NoticeHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// A window that holds one section and a notice host whose clock the test holds.
struct Window {
    // Held by value, so leaving the test function destroys it together with its children, the
    // section and the notice host. That happens before cleanup() stops the service and state the
    // section works with. The two pointers below only observe.
    QWidget window;
    NoticeHost* host;
    QWidget* view = nullptr;

    // Takes over the section: it becomes a child of the window, so the caller must not delete it.
    Window(QWidget* section, QSize size = QSize(640, 900)) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        section->setParent(&window);
        layout->addWidget(section);
        // Takes up spare height below the section, which is laid out from the top.
        layout->addStretch();
        view = section;
        host = new NoticeHost(&window);
        // Time stands still at 0 for the host, so by this clock a notice cannot run out before the
        // test reads shownText().
        host->setTimeSource([] { return qint64(0); });
        window.resize(size);
        // isVisible() is true only when every ancestor is shown too, so the visibility checks in
        // the tests depend on this call.
        window.show();
    }
    // Searches the whole tree below the window and gives null when no child has both the name and
    // the type. Tests that use the result at once therefore rely on the control existing.
    template <typename T = QWidget> T* find(const QString& name) const { return window.findChild<T*>(name); }
};

// The id must be one that findSettingsSection() knows, because the result is dereferenced at once.
// Pass the widget on to a Window, which becomes its owner.
QWidget* buildSection(AppState& state, const QString& id) {
    return findSettingsSection(id)->build(state);
}

// Chooses `value` in the dropdown's menu, as a click on its item does.
void choose(SDropdown* dropdown, const QString& value) {
    // Items are matched by their data, which is the stored key, and not by their visible text: the
    // accent is chosen with "teal" although its label reads "Teal".
    QMenu* menu = dropdown->openMenu();
    for (QAction* action : menu->actions())
        if (action->data().toString() == value) {
            action->trigger();
            return;
        }
    // QFAIL marks the test as failed but returns from this helper only, so the calling test runs
    // on to its next check.
    QFAIL(qPrintable(QStringLiteral("no item ") + value));
}

QStringList menuValues(SDropdown* dropdown) {
    QMenu* menu = dropdown->openMenu();
    QStringList out;
    for (QAction* action : menu->actions())
        out << action->data().toString();
    // The values are copied out before the close, so nothing here needs the menu afterwards, and
    // no open popup is left to catch later clicks.
    menu->close();
    return out;
}

// The tagline is the same for every voice because voiceSampleOfANeighbour() expects it word for
// word in the spoken sentence.
Json voice(const QString& id, const QString& name) {
    return Json{{"id", json::toStd(id)}, {"name", json::toStd(name)}, {"tagline", "Warm and calm"}};
}

// Ids count from 1 while carousel pages count from 0: voices(5) yields v1 to v5, and v4 is page 3.
Json voices(int count) {
    Json list = Json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back(voice(QStringLiteral("v%1").arg(i), QStringLiteral("Voice %1").arg(i)));
    return list;
}

// Keys are written as names joined by "+", such as "Meta+Shift+O"; an empty text stands for a
// shortcut without default keys.
Json shortcut(const char* id, const char* title, const char* group, const char* keys) {
    return Json{{"id", id}, {"title", title}, {"group", group}, {"default_keys", keys}};
}

// The whole settings map a reply carries.
FakeReply settingsReply(const Json& settings) {
    // The reply is canned and not derived from the request, so a test has to spell out everything
    // the state should hold after the save.
    return FakeReply::json(Json{{"settings", settings}});
}

} // namespace

// The general, safety, voice and keyboard sections, the key capture and the shortcuts dialog.
class TstSettingsSections : public TestCase, public StateTestBed {
    Q_OBJECT

    std::unique_ptr<FakeTextToSpeech> tts;

    // Covers the requests since the service's log was last cleared. Tests that call clearLog()
    // midway therefore count from zero again.
    QList<Json> patches() const {
        QList<Json> out;
        for (const FakeRequest& r : service->requestsTo("PATCH", QStringLiteral("/api/settings")))
            out << r.json();
        return out;
    }

protected:
    void initEach() override {
        tts = std::make_unique<FakeTextToSpeech>();
        // The registry gets a raw pointer while the test keeps ownership, so the fake must exist
        // before start(). If start() fails, QVERIFY returns here and no state is made.
        QVERIFY(start({{PlatformNames::textToSpeech, tts.get()}}));
        makeState();
    }

private Q_SLOTS:
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    // Qt Test runs this after every test function and data row. Dialogs and menus go first, while
    // the state behind them still exists, and the speech fake is freed last because it was handed
    // out as a raw pointer.
    void cleanup() {
        closeDialogsAndMenus();
        stop();
        tts.reset();
    }

    // --- General ---------------------------------------------------------------------------------

    // Before anything is loaded every control shows its default.
    void generalDefaults() {
        Window w(buildSection(*state, QStringLiteral("general")));
        QCOMPARE(w.find<SDropdown>(QStringLiteral("generalAppearance"))->label(), QStringLiteral("System"));
        QCOMPARE(w.find<SDropdown>(QStringLiteral("generalContrast"))->label(), QStringLiteral("System"));
        QCOMPARE(w.find<SDropdown>(QStringLiteral("generalAccent"))->label(), QStringLiteral("Default"));
        auto* language = w.find<SDropdown>(QStringLiteral("generalLanguage"));
        QCOMPARE(language->label(), QStringLiteral("Auto-detect"));
        // With no catalogue loaded the menu still offers two built-in entries. The voice section's
        // language menu differs here and offers "auto" alone, see voiceListStates().
        QCOMPARE(menuValues(language), QStringList({"auto", "en"}));
        // The name doubles as the failure message, which tells which of the three switches was
        // off.
        for (const char* name : {"generalAvatars", "generalAvatars3d", "generalDictation"})
            QVERIFY2(w.find<SSwitch>(QString::fromLatin1(name))->value(), name);
    }

    // The card shows on the free tier, for which a missing profile or tier counts.
    void generalUpgradeCard_data() {
        QTest::addColumn<Json>("profile"); // null: none loaded
        QTest::addColumn<bool>("shown");
        QTest::newRow("no profile") << Json() << true;
        QTest::newRow("no tier") << Json{{"display_name", "Asha"}} << true;
        QTest::newRow("free") << Json{{"tier", "free"}} << true;
        QTest::newRow("byok") << Json{{"tier", "byok"}} << false;
        QTest::newRow("paid") << Json{{"tier", "paid"}} << false;
    }
    void generalUpgradeCard() {
        QFETCH(Json, profile);
        QFETCH(bool, shown);
        // The null row leaves the profile as makeState() made it, which is a different case from a
        // loaded profile without a tier.
        if (!profile.is_null()) StateSetup::me(*state) = Profile::fromJson(profile);
        Window w(buildSection(*state, QStringLiteral("general")));
        QCOMPARE(w.find(QStringLiteral("generalUpgrade"))->isVisible(), shown);
    }

    // A choice sends only its key, also when it is the value shown, and the control shows what
    // the reply stored.
    void generalChoiceSavesItsKey() {
        Window w(buildSection(*state, QStringLiteral("general")));
        auto* accent = w.find<SDropdown>(QStringLiteral("generalAccent"));
        // The reply is queued before the choice is made, so it is ready when the PATCH goes out.
        // One is queued for each save the test expects.
        service->enqueue("PATCH", QStringLiteral("/api/settings"),
                         settingsReply(Json{{"general", {{"accent", "teal"}}}}));
        choose(accent, QStringLiteral("teal"));
        QTRY_COMPARE(accent->label(), QStringLiteral("Teal"));
        service->enqueue("PATCH", QStringLiteral("/api/settings"),
                         settingsReply(Json{{"general", {{"accent", "teal"}}}}));
        choose(accent, QStringLiteral("teal"));
        // The second choice leaves the label at "Teal", so only the number of requests shows that
        // it was sent.
        QTRY_COMPARE(patches().size(), 2);
        for (const Json& sent : patches())
            QCOMPARE(sent, (Json{{"general", {{"accent", "teal"}}}}));

        // The reply holds both keys while the request may hold only the flipped one. A section
        // that sent its whole group would fail the comparison of the last body.
        service->enqueue("PATCH", QStringLiteral("/api/settings"),
                         settingsReply(Json{{"general", {{"accent", "teal"}, {"dictation", false}}}}));
        auto* dictation = w.find<SSwitch>(QStringLiteral("generalDictation"));
        QTest::mouseClick(dictation, Qt::LeftButton);
        QTRY_VERIFY(!dictation->value());
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the commas inside would otherwise split the macro's arguments.
        QCOMPARE(patches().last(), (Json{{"general", {{"dictation", false}}}}));
    }

    // A stored language the options lack shows the "auto" entry.
    void generalLanguage_data() {
        QTest::addColumn<Json>("languages"); // null: the catalogue has none
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("label");
        // Each inner pair starts with a string, so the braces build an object from key to label
        // and not an array of arrays.
        const Json three{{"auto", "Auto-detect"}, {"en", "English"}, {"hi", "Hindi"}};
        QTest::newRow("listed") << three << "hi"
                                << "Hindi";
        QTest::newRow("not listed") << three << "fr"
                                    << "Auto-detect";
        // With neither "fr" nor "auto" in the list there is no label to take, and the bare key
        // "auto" is shown.
        QTest::newRow("not listed, no auto entry") << Json{{"en", "English"}} << "fr"
                                                   << "auto";
        // The label comes from the built-in entries that generalDefaults() finds in the menu, so
        // "en" still reads "English".
        QTest::newRow("no catalogue") << Json() << "en"
                                      << "English";
    }
    void generalLanguage() {
        QFETCH(Json, languages);
        QFETCH(QString, stored);
        QFETCH(QString, label);
        if (!languages.is_null()) StateSetup::catalogue(*state) = Json{{"languages", languages}};
        // Writes straight into the state and sends no request. It has to come before the section
        // is built, because the label is read right after.
        StateSetup::settings(*state) = Json{{"general", {{"language", json::toStd(stored)}}}};
        Window w(buildSection(*state, QStringLiteral("general")));
        QCOMPARE(w.find<SDropdown>(QStringLiteral("generalLanguage"))->label(), label);
    }

    // --- Safety ----------------------------------------------------------------------------------

    void safety_data() {
        // The parent's value wins only when the settings are locked and that value is the JSON
        // boolean true. Then the switch shows on and cannot be edited, even with the own value
        // off. In each other row the own value shows and stays editable; the text "true" does not
        // count as a boolean.
        QTest::addColumn<bool>("locked");
        QTest::addColumn<Json>("parent"); // null: missing
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("shownOn");
        QTest::addColumn<bool>("editable");
        QTest::newRow("locked, parent on, own off") << true << Json(true) << false << true << false;
        QTest::newRow("locked, parent off") << true << Json(false) << false << false << true;
        QTest::newRow("locked, parent missing") << true << Json() << true << true << true;
        QTest::newRow("locked, parent a text") << true << Json("true") << false << false << true;
        QTest::newRow("unlocked, parent on") << false << Json(true) << false << false << true;
    }
    void safety() {
        QFETCH(bool, locked);
        QFETCH(Json, parent);
        QFETCH(bool, own);
        QFETCH(bool, shownOn);
        QFETCH(bool, editable);
        Json settings{{"safety", {{"reduce_sensitive", own}}}};
        // The null row leaves the "parental" key out altogether instead of storing a null under
        // it.
        if (!parent.is_null()) settings["parental"] = Json{{"reduce_sensitive", parent}};
        StateSetup::settings(*state) = settings;
        StateSetup::settingsLocked(*state) = locked;
        Window w(buildSection(*state, QStringLiteral("safety")));
        auto* toggle = w.find<SSwitch>(QStringLiteral("safetyReduceSensitive"));
        QCOMPARE(toggle->value(), shownOn);
        QCOMPARE(toggle->isEnabled(), editable);
        QCOMPARE(w.find<QLabel>(QStringLiteral("sRowSubtitle"))->text(),
                 editable
                     ? QStringLiteral("Add extra safeguards around sensitive topics and limit certain types "
                                      "of content in Morvik.")
                     : QStringLiteral("Turned on by your linked parent account."));
        // A locked switch must ignore the click, so no reply is queued for this path and the test
        // ends here.
        if (!editable) {
            QTest::mouseClick(toggle, Qt::LeftButton);
            QCOMPARE(patches().size(), 0);
            return;
        }
        // Copying the full settings keeps the parental entry in the reply, so in the unlocked row
        // the parent's "on" is still there when the own value flips and must still not count.
        Json stored = settings;
        stored["safety"]["reduce_sensitive"] = !own;
        service->enqueue("PATCH", QStringLiteral("/api/settings"), settingsReply(stored));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_COMPARE(toggle->value(), !own);
        QCOMPARE(patches(), QList<Json>{(Json{{"safety", {{"reduce_sensitive", !own}}}})});
    }

    // --- Voice -----------------------------------------------------------------------------------

    // The strip starts on the stored voice, or on the first one when the stored one is not listed.
    void voiceStartPage_data() {
        QTest::addColumn<Json>("stored"); // null: none stored ("arya")
        QTest::addColumn<int>("start");
        QTest::newRow("stored v3") << Json("v3") << 2;
        QTest::newRow("arya by default") << Json() << 1;
        QTest::newRow("not listed") << Json("zed") << 0;
    }
    void voiceStartPage() {
        QFETCH(Json, stored);
        QFETCH(int, start);
        Json list = voices(4);
        // The default voice is put on page 1 so that finding it can be told apart from falling
        // back on page 0. With nothing stored the strip starts on 1, with the unlisted "zed" on 0.
        list[1] = voice(QStringLiteral("arya"), QStringLiteral("Arya"));
        StateSetup::catalogue(*state) = Json{{"voices", list}};
        if (!stored.is_null()) StateSetup::settings(*state) = Json{{"voice", {{"voice", stored}}}};
        Window w(buildSection(*state, QStringLiteral("voice")));
        auto* carousel = w.find<VoiceCarousel>(QStringLiteral("voiceCarousel"));
        QCOMPARE(carousel->selected(), start);
        QCOMPARE(carousel->scaleOf(start), 1.0);
        // Picks a page that is not the selected one: page 1 when the strip starts on 0, otherwise
        // page 0. For "v3" on page 2 that is two pages away, and it has the small scale as well.
        QCOMPARE(carousel->scaleOf(start == 0 ? 1 : 0), VoiceCarousel::smallScale);
        QVERIFY(w.find(QStringLiteral("voiceStrip"))->isVisible());
        QVERIFY(!w.find(QStringLiteral("voiceLoading"))->isVisible());
    }

    // A dot far away glides past the pages between and saves once, where it comes to rest.
    void voiceMoveSavesOnce() {
        StateSetup::catalogue(*state) = Json{{"voices", voices(5)}};
        StateSetup::settings(*state) = Json{{"voice", {{"voice", "v1"}}}};
        // This one reply answers all three saves of the test, so it names v4 even after v5 was
        // sent. The later steps therefore check the request bodies and the carousel, not the
        // stored preference.
        service->routeFallback("PATCH", QStringLiteral("/api/settings"),
                               settingsReply(Json{{"voice", {{"voice", "v4"}}}}));
        Window w(buildSection(*state, QStringLiteral("voice")));
        auto* carousel = w.find<VoiceCarousel>(QStringLiteral("voiceCarousel"));
        QList<int> passed;
        // Must be connected before the click, or the first pages of the glide could be missed.
        connect(carousel, &VoiceCarousel::selectedChanged, this, [&](int i) { passed << i; });
        w.find<QAbstractButton>(QStringLiteral("voiceDot_3"))->click();
        QTRY_COMPARE(state->pref(prefs::voice), QStringLiteral("v4"));
        // The selection changes on each page the strip crosses, from 0 over 1 and 2 to 3, yet only
        // the last one leads to a PATCH.
        QCOMPARE(passed, QList<int>({1, 2, 3}));
        QCOMPARE(carousel->selected(), 3);
        QCOMPARE(patches(), QList<Json>{(Json{{"voice", {{"voice", "v4"}}}})});

        // A move that another move cuts short saves only where the last one rests.
        service->clearLog();
        w.find<QAbstractButton>(QStringLiteral("voiceDot_0"))->click();
        // Follows the click at once, with no event loop in between, so the glide from page 3
        // towards 0 is replaced before it can come to rest and v1 is never saved.
        carousel->moveTo(4);
        QTRY_COMPARE(carousel->offset(), 4.0);
        QTRY_COMPARE(patches().size(), 1);
        QCOMPARE(patches(), QList<Json>{(Json{{"voice", {{"voice", "v5"}}}})});
        // The chevrons step one page and stop at the ends.
        QVERIFY(!w.find<QAbstractButton>(QStringLiteral("voiceNext"))->isEnabled());
        // Steps from page 4 to page 3, which is v4. It is sent even though the canned reply had
        // already stored v4.
        w.find<QAbstractButton>(QStringLiteral("voicePrev"))->click();
        QTRY_COMPARE(patches().size(), 2);
        QCOMPARE(patches().last(), (Json{{"voice", {{"voice", "v4"}}}}));
    }

    // Tapping a neighbour's orb speaks that voice in the stored language without selecting it.
    void voiceSampleOfANeighbour() {
        StateSetup::catalogue(*state) = Json{{"voices", voices(3)}, {"languages", {{"en", "English"}}}};
        // "ta" is missing from the catalogue, which has no "auto" entry either, so the dropdown
        // shows the bare key. Speech still uses the stored language, as the "ta-IN" below shows.
        StateSetup::settings(*state) = Json{{"voice", {{"voice", "v1"}, {"language", "ta"}}}};
        Window w(buildSection(*state, QStringLiteral("voice")), QSize(360, 900));
        auto* carousel = w.find<VoiceCarousel>(QStringLiteral("voiceCarousel"));
        QCOMPARE(w.find<SDropdown>(QStringLiteral("voiceLanguage"))->label(), QStringLiteral("auto"));
        const QRectF orb = VoiceCarousel::orbRect(1, 0, VoiceCarousel::smallScale, carousel->width());
        // In a window 360 pixels wide the neighbour's orb may reach past the edge. A point 8
        // pixels inside its left side is near the selected page, and the next check makes sure
        // that it lies within the carousel.
        const QPoint at(int(orb.left()) + 8, int(orb.center().y()));
        QVERIFY(carousel->rect().contains(at));
        QTest::mouseClick(carousel, Qt::LeftButton, {}, at);
        QCOMPARE(tts->spoken, QStringList{"Hi, I'm Voice 2. Warm and calm."});
        QCOMPARE(tts->language, QStringLiteral("ta-IN"));
        QCOMPARE(carousel->selected(), 0);
        QCOMPARE(patches().size(), 0);
    }

    // "Live" only tells that it is coming; "Standard" is saved.
    void voiceModel() {
        Window w(buildSection(*state, QStringLiteral("voice")));
        auto* model = w.find<SDropdown>(QStringLiteral("voiceModel"));
        // No reply is queued for this choice because it must not send anything; the notice and the
        // unchanged label are its whole effect.
        choose(model, QStringLiteral("live"));
        QCOMPARE(w.host->shownText(),
                 QStringLiteral(
                     "Live voice (server-side, real-time) is coming soon. Standard uses your browser."));
        QCOMPARE(model->label(), QStringLiteral("Standard"));
        service->enqueue("PATCH", QStringLiteral("/api/settings"),
                         settingsReply(Json{{"voice", {{"model", "standard"}}}}));
        choose(model, QStringLiteral("standard"));
        // A count of one also proves that the earlier "live" choice sent nothing, since the log
        // was not cleared in between.
        QTRY_COMPARE(patches().size(), 1);
        QCOMPARE(patches().first(), (Json{{"voice", {{"model", "standard"}}}}));
    }

    // Without voices the placeholder stands in; a list that arrives later starts on its first
    // voice and saves nothing; with one voice neither chevron moves.
    void voiceListStates() {
        // Stores the second voice on purpose: the list that arrives later still starts on page 0,
        // whereas voiceStartPage() finds the stored voice when the list is there at build time.
        StateSetup::settings(*state) = Json{{"voice", {{"voice", "v2"}}}};
        Window w(buildSection(*state, QStringLiteral("voice")));
        QVERIFY(w.find(QStringLiteral("voiceLoading"))->isVisible());
        QVERIFY(!w.find(QStringLiteral("voiceStrip"))->isVisible());
        QCOMPARE(menuValues(w.find<SDropdown>(QStringLiteral("voiceLanguage"))), QStringList{"auto"});

        // Writing through StateSetup does not tell the section, so a notification has to follow
        // before it looks at the catalogue again.
        StateSetup::catalogue(*state) = Json{{"voices", voices(3)}};
        state->toggleThinking(); // any notification of the preferences
        auto* carousel = w.find<VoiceCarousel>(QStringLiteral("voiceCarousel"));
        QTRY_VERIFY(w.find(QStringLiteral("voiceStrip"))->isVisible());
        QCOMPARE(carousel->selected(), 0);
        QVERIFY(!w.find<QAbstractButton>(QStringLiteral("voicePrev"))->isEnabled());
        QVERIFY(w.find<QAbstractButton>(QStringLiteral("voiceNext"))->isEnabled());
        QCOMPARE(patches().size(), 0);

        StateSetup::catalogue(*state) = Json{{"voices", voices(1)}};
        state->toggleThinking();
        // Waits on the next chevron because it was enabled until now, so its change shows that the
        // new list has arrived. The previous one was disabled already and would prove nothing. The
        // only page is both first and last.
        QTRY_VERIFY(!w.find<QAbstractButton>(QStringLiteral("voiceNext"))->isEnabled());
        QVERIFY(!w.find<QAbstractButton>(QStringLiteral("voicePrev"))->isEnabled());
        QVERIFY(w.find(QStringLiteral("voiceDot_0")));
        // Dots are removed along with their voices and not merely added: the list went from three
        // to one.
        QVERIFY(!w.find(QStringLiteral("voiceDot_1")));
    }

    // The colour pairs repeat after nine: index 8 still has its own pair, and index 9 gives the
    // same as index 0.
    void orbPalette_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QRgb>("start");
        QTest::addColumn<QRgb>("end");
        QTest::newRow("first") << 0 << QRgb(0xFF93C5FD) << QRgb(0xFFE0E7FF);
        QTest::newRow("ninth") << 8 << QRgb(0xFFFCD34D) << QRgb(0xFFFCA5A5);
        QTest::newRow("tenth takes the first again") << 9 << QRgb(0xFF93C5FD) << QRgb(0xFFE0E7FF);
    }
    void orbPalette() {
        QFETCH(int, index);
        QFETCH(QRgb, start);
        QFETCH(QRgb, end);
        const auto [from, to] = VoiceCarousel::palette(index);
        // rgba() includes the alpha channel, so the expected values also require opaque colours.
        QCOMPARE(from.rgba(), start);
        QCOMPARE(to.rgba(), end);
    }

    // --- Keyboard --------------------------------------------------------------------------------

    void shortcutTexts_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        // The expected text is taken from Qt itself because native key names differ by platform,
        // for example symbols on macOS and words elsewhere.
        const auto native = [](QKeyCombination k) {
            return QKeySequence(k).toString(QKeySequence::NativeText);
        };
        // Stored "Meta" corresponds to Qt's ControlModifier, which is the Command key on macOS,
        // and stored "Control" to MetaModifier in the row below. Mixing up the two would swap the
        // modifiers in every text.
        QTest::newRow("command, alt and a letter")
            << "Meta+Alt+J" << native(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_J));
        QTest::newRow("control is the platform's meta")
            << "Control+Enter" << native(QKeyCombination(Qt::MetaModifier, Qt::Key_Return));
        QTest::newRow("alone") << "Escape" << native(QKeyCombination(Qt::Key_Escape));
        // K and F1 are two plain keys, which cannot form one combination. The parts are then
        // joined without "+", with "Meta" as its symbol.
        QTest::newRow("unusable keeps its symbols") << "Meta+K+F1"
                                                    << "⌘KF1";
        QTest::newRow("none") << ""
                              << "—";
    }
    void shortcutTexts() {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QCOMPARE(shortcutText(keys), text);
    }

    // Two groups in table order; a saved id the catalogue lacks joins "App" under its id; other
    // groups are not listed.
    void keyboardGroups() {
        // "attach" has neither title nor keys, which exercises both fallbacks: the title becomes
        // its id with a capital, "Attach", and the chip shows a dash.
        StateSetup::catalogue(*state) =
            Json{{"shortcuts", Json::array({shortcut("send", "Send", "composer", "Enter"),
                                            shortcut("new_chat", "New chat", "app", "Meta+Shift+O"),
                                            shortcut("attach", "", "app", ""),
                                            shortcut("hidden", "Hidden", "other", "Meta+H")})}};
        // "zoom" exists only among the saved shortcuts, so it comes after the catalogue's own
        // entries in the "app" list.
        StateSetup::settings(*state) =
            Json{{"keyboard", {{"shortcuts", {{"zoom", {{"enabled", false}, {"keys", "Meta+="}}}}}}}};
        Window w(buildSection(*state, QStringLiteral("keyboard")));
        auto* section = w.find<KeyboardSection>(QStringLiteral("keyboardSection"));
        QCOMPARE(section->listed(QStringLiteral("composer")), QStringList{"send"});
        QCOMPARE(section->listed(QStringLiteral("app")), QStringList({"new_chat", "attach", "zoom"}));
        QVERIFY(!w.find(QStringLiteral("shortcut_hidden")));
        QWidget* attach = w.find(QStringLiteral("shortcut_attach"));
        QCOMPARE(attach->findChild<QLabel*>(QStringLiteral("sRowTitle"))->text(), QStringLiteral("Attach"));
        QCOMPARE(attach->findChild<QAbstractButton*>(QStringLiteral("shortcutChip"))->text(),
                 QStringLiteral("—"));
        QWidget* zoom = w.find(QStringLiteral("shortcut_zoom"));
        QVERIFY(!zoom->findChild<SSwitch*>(QStringLiteral("shortcutSwitch"))->value());
        // "send" has no saved entry, and a shortcut without one counts as enabled.
        QVERIFY(w.find(QStringLiteral("shortcut_send"))
                    ->findChild<SSwitch*>(QStringLiteral("shortcutSwitch"))
                    ->value());
        QCOMPARE(zoom->findChild<QAbstractButton*>(QStringLiteral("shortcutChip"))->text(),
                 shortcutText(QStringLiteral("Meta+=")));
        QVERIFY(w.find<QLabel>(QStringLiteral("keyboardIntro")));
        QCOMPARE(w.find<QLabel>(QStringLiteral("sHeaderTitle"))->text(), QStringLiteral("Keyboard"));
    }

    // A flip sends only its shortcut; Restore defaults sends every one, listed or not.
    void keyboardSaves() {
        StateSetup::catalogue(*state) =
            Json{{"shortcuts", Json::array({shortcut("send", "Send", "composer", "Enter"),
                                            shortcut("attach", "Attach", "app", "Meta+U"),
                                            shortcut("hidden", "Hidden", "other", "Meta+H")})}};
        // The saved keys differ from the default "Meta+U". The flip can thus show that saved keys
        // are sent along unchanged, and the restore that the default returns.
        StateSetup::settings(*state) =
            Json{{"keyboard", {{"shortcuts", {{"attach", {{"enabled", true}, {"keys", "Meta+J"}}}}}}}};
        Window w(buildSection(*state, QStringLiteral("keyboard")));
        // Serves both as the reply and as the expected request, since for a single shortcut the
        // two have the same shape.
        const Json flipped{
            {"keyboard", {{"shortcuts", {{"attach", {{"enabled", false}, {"keys", "Meta+J"}}}}}}}};
        service->enqueue("PATCH", QStringLiteral("/api/settings"), settingsReply(flipped));
        auto* toggle =
            w.find(QStringLiteral("shortcut_attach"))->findChild<SSwitch*>(QStringLiteral("shortcutSwitch"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_VERIFY(!toggle->value());
        QCOMPARE(patches(), QList<Json>{flipped});

        service->clearLog();
        // The empty map removes the saved entry, so the switch goes back on by default and not
        // because a reply said so.
        service->enqueue("PATCH", QStringLiteral("/api/settings"), settingsReply(Json::object()));
        w.find<QAbstractButton>(QStringLiteral("keyboardRestore"))->click();
        QTRY_COMPARE(patches().size(), 1);
        QCOMPARE(patches().first(), (Json{{"keyboard",
                                           {{"shortcuts",
                                             {{"send", {{"enabled", true}, {"keys", "Enter"}}},
                                              {"attach", {{"enabled", true}, {"keys", "Meta+U"}}},
                                              {"hidden", {{"enabled", true}, {"keys", "Meta+H"}}}}}}}}));
        // Reads the switch found before the restore, so its row has to outlive the change of
        // settings and be updated in place.
        QTRY_VERIFY(toggle->value());
    }

    // Every fresh press goes to the recorder: keys that make no combination are swallowed,
    // Escape is captured and the dialog stays open.
    void capture_data() {
        // Escape and Enter are accepted alone, while a letter needs a modifier. ControlModifier is
        // captured as "Meta", the reverse of the mapping in shortcutTexts_data().
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("captured"); // empty: nothing
        QTest::newRow("P alone") << int(Qt::Key_P) << 0 << "";
        QTest::newRow("Backspace alone") << int(Qt::Key_Backspace) << 0 << "";
        QTest::newRow("Tab alone") << int(Qt::Key_Tab) << 0 << "";
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << "Escape";
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << "Enter";
        QTest::newRow("command and J") << int(Qt::Key_J) << int(Qt::ControlModifier) << "Meta+J";
    }
    void capture() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, captured);
        QWidget parent;
        parent.show();
        KeyCaptureDialog dialog(&parent);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Key presses are sent to the area itself, and the later focus check only means something
        // if it had the focus to begin with.
        QTRY_VERIFY(dialog.area()->hasFocus());
        auto* save = dialog.findChild<QAbstractButton*>(QStringLiteral("captureSave"));
        QVERIFY(!save->isEnabled());
        QTest::keyClick(dialog.area(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // By default Escape closes a QDialog and Tab moves the focus on. These two checks show
        // that the recorder takes both keys before that happens.
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.area()->hasFocus());
        // Nothing captured is an empty optional, which value_or() turns into the empty text used
        // in the data rows.
        QCOMPARE(dialog.captured().value_or(QString()), captured);
        QCOMPARE(save->isEnabled(), !captured.isEmpty());
        if (!captured.isEmpty())
            QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("captureText"))->text(),
                     shortcutText(captured));
        // A held key's repeats are not the recorder's.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, QStringLiteral("k"), true);
        QApplication::sendEvent(dialog.area(), &repeat);
        QCOMPARE(dialog.captured().value_or(QString()), captured);
    }

    // Only a changed combination is saved, with the shortcut's enabled flag.
    void rebindSaves_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("sent");
        QTest::newRow("the same keys") << int(Qt::Key_U) << false;
        QTest::newRow("new keys") << int(Qt::Key_J) << true;
    }
    void rebindSaves() {
        QFETCH(int, key);
        QFETCH(bool, sent);
        StateSetup::catalogue(*state) =
            Json{{"shortcuts", Json::array({shortcut("attach", "Attach", "app", "Meta+U")})}};
        StateSetup::settings(*state) =
            Json{{"keyboard", {{"shortcuts", {{"attach", {{"enabled", false}, {"keys", "Meta+U"}}}}}}}};
        const Json stored{
            {"keyboard", {{"shortcuts", {{"attach", {{"enabled", false}, {"keys", "Meta+J"}}}}}}}};
        // Queued for both rows; the row with the same keys leaves it unused, as no request is
        // sent.
        service->enqueue("PATCH", QStringLiteral("/api/settings"), settingsReply(stored));
        Window w(buildSection(*state, QStringLiteral("keyboard")));
        auto* chip = w.find(QStringLiteral("shortcut_attach"))
                         ->findChild<QAbstractButton*>(QStringLiteral("shortcutChip"));
        // Opens the capture dialog below the window, which is why the next line can look it up by
        // type right away.
        chip->click();
        auto* dialog = w.window.findChild<KeyCaptureDialog*>();
        QVERIFY(dialog);
        // Control with U is captured as "Meta+U", equal to the saved keys, while J gives "Meta+J"
        // and so a real change.
        QTest::keyClick(dialog->area(), Qt::Key(key), Qt::ControlModifier);
        dialog->findChild<QAbstractButton*>(QStringLiteral("captureSave"))->click();
        if (!sent) {
            // findChild() also finds hidden dialogs, so this waits until the dialog is deleted and
            // not just closed. Only then are the requests counted.
            QTRY_VERIFY(!w.window.findChild<KeyCaptureDialog*>());
            QCOMPARE(patches().size(), 0);
            return;
        }
        QTRY_COMPARE(chip->text(), shortcutText(QStringLiteral("Meta+J")));
        QCOMPARE(patches(), QList<Json>{stored});
    }

    // The dialog holds the section without its header under its own title, no larger than
    // 640 x 720, and closes with its button.
    void shortcutsDialog() {
        StateSetup::catalogue(*state) =
            Json{{"shortcuts", Json::array({shortcut("send", "Send", "composer", "Enter")})}};
        QWidget window;
        // Larger than the maximum in both directions, so the cap and not the window decides the
        // dialog's size.
        window.resize(1400, 1000);
        window.show();
        bool closed = false;
        // The callback refers to a local of this test and is expected to run within the click on
        // the close button, since the flag is checked right after it without waiting.
        showShortcutsDialog(&window, *state, [&] { closed = true; });
        auto* dialog = window.findChild<QDialog*>(QStringLiteral("shortcutsDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->size(), shortcutsMaxSize);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("shortcutsTitle"))->text(),
                 QStringLiteral("Keyboard shortcuts"));
        auto* section = dialog->findChild<KeyboardSection*>();
        QVERIFY(section);
        // Searches below the section only, because the title belongs to the dialog; a header here
        // would show a second one.
        QVERIFY(!section->findChild<QWidget*>(QStringLiteral("sHeaderTitle")));
        QCOMPARE(section->listed(QStringLiteral("composer")), QStringList{"send"});
        dialog->findChild<QAbstractButton*>(QStringLiteral("shortcutsClose"))->click();
        QVERIFY(closed);
    }
};

// Creates the application object the widgets need and runs the slots. The class with Q_OBJECT
// lives in a source file, so the generated code has to be included below, after its definition.
QTEST_MAIN(TstSettingsSections)
#include "tst_settings_sections.moc"
