/*
 * Exercises the settings widgets, the controls bound to a preference and the two text helpers with
 * Qt Test. Widget cases hand a heap-allocated control to a ViewHost, drive it with synthetic
 * clicks or keys, and compare what it shows with what its callback recorded in a local variable. A
 * slot ending in _data supplies the rows for the slot of the same name, which reads them by column
 * name. Only the bound-control case starts the state bed: it seeds stored settings, queues a
 * reply, then clicks, in that order.
 */
#include "settings/blocks/PrefControls.h"
#include "settings/blocks/SButton.h"
#include "settings/blocks/SDropdown.h"
#include "settings/blocks/SRow.h"
#include "settings/blocks/SSegments.h"
#include "settings/blocks/SSwitch.h"
#include "settings/blocks/SettingsTexts.h"
#include "support/FixedClock.h"
#include "support/OffscreenWindows.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "support/ViewHost.h"
#include "theme/KeltoTheme.h"
#include "theme/KeltoThemeX.h"
#include "ui/Tint.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

// The settings' building blocks and texts.
class TstSettingsBlocks : public TestCase, public StateTestBed {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once, before the first case, so both allowances cover the whole run.
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    // Runs after each case and each data row, including those that never called start(), so stop()
    // is also reached with nothing started.
    void cleanup() { stop(); }

    // The chevron shows only for a tappable row without a trailing view; an inert row takes no
    // focus and ignores clicks.
    void rowChevron_data() {
        QTest::addColumn<bool>("tap");
        QTest::addColumn<bool>("trailing");
        QTest::addColumn<bool>("chevron");
        QTest::newRow("tap, no trailing view") << true << false << true;
        QTest::newRow("tap and a trailing view") << true << true << false;
        QTest::newRow("inert") << false << false << false;
        QTest::newRow("inert with a trailing view") << false << true << false;
    }
    void rowChevron() {
        QFETCH(bool, tap);
        QFETCH(bool, trailing);
        QFETCH(bool, chevron);
        // Declared before the host and captured by reference in the tap lambda, so the counter is
        // destroyed after the host.
        int taps = 0;
        ViewHost host;
        auto* row = new SRow({.title = QStringLiteral("Appearance"),
                              .subtitle = QStringLiteral("Follows the system"),
                              .trailing = trailing ? new QLabel(QStringLiteral("Dark")) : nullptr,
                              .tap = tap ? std::function<void()>([&] { ++taps; }) : nullptr,
                              .divider = true});
        QVERIFY(host.hold(row, QSize(500, 80)));
        QCOMPARE(row->hasChevron(), chevron);
        // isVisible() is true only when the ancestors are shown too, so the row has to be held by
        // the host first. The label is looked up in the inert rows as well: it must exist there
        // and merely be hidden.
        QCOMPARE(row->findChild<QLabel*>(QStringLiteral("sRowChevron"))->isVisible(), chevron);
        // An explicit point near the left edge replaces mouseClick's default, the centre of the
        // widget.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, 20));
        QTest::keyClick(row, Qt::Key_Return);
        // One mouse click and one Return make two taps on a tappable row; an inert row stays at 0
        // for both.
        QCOMPARE(taps, tap ? 2 : 0);
        QCOMPARE(row->focusPolicy() != Qt::NoFocus, tap);
        // Taking the operation away makes it inert and drops the chevron.
        row->setTap({});
        QVERIFY(!row->hasChevron());
    }

    // The subtitle keeps its secondary colour once shown under the application's style sheet.
    void rowSubtitleColour() {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        ViewHost host;
        auto* row = new SRow({.title = QStringLiteral("Location"),
                              .subtitle = QStringLiteral("Using Mumbai for local recommendations")});
        QVERIFY(host.hold(row, QSize(500, 80)));
        // Looked up after the host has shown the row, because Qt may rewrite a widget's palette
        // when it polishes it under a style sheet. A colour read before that would not prove what
        // ends up on screen.
        const auto* subtitle = row->findChild<QLabel*>(QStringLiteral("sRowSubtitle"));
        QCOMPARE(subtitle->palette().color(QPalette::WindowText), KeltoThemeX::tokens().textSecondary);
    }

    // A button without an operation is disabled whatever its flags, and then in the disabled look
    // (the muted text on a neutral fill); the filled danger button is white on the danger colour.
    void buttonLooks_data() {
        QTest::addColumn<bool>("danger");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("fill"); // token name, or "none"
        QTest::addColumn<QString>("ink");
        QTest::newRow("outlined") << false << false << "none"
                                  << "text";
        QTest::newRow("outlined danger") << true << false << "none"
                                         << "danger";
        QTest::newRow("filled") << false << true << "text"
                                << "bg";
        QTest::newRow("filled danger") << true << true << "danger"
                                       << "white";
    }
    void buttonLooks() {
        QFETCH(bool, danger);
        QFETCH(bool, filled);
        QFETCH(QString, fill);
        QFETCH(QString, ink);
        const KeltoTokens& t = KeltoThemeX::tokens();
        // The table holds token names and resolves them here, against the theme in force when the
        // case runs. Any name not listed, "none" included, becomes transparent, so a new token in
        // the table needs its own line here.
        const auto color = [&t](const QString& name) -> QColor {
            if (name == QLatin1String("text")) return t.text;
            if (name == QLatin1String("bg")) return t.bg;
            if (name == QLatin1String("danger")) return t.danger;
            if (name == QLatin1String("white")) return Qt::white;
            return Qt::transparent;
        };
        int presses = 0;
        // The empty operation is what disables this button. It gets the row's danger and filled
        // flags, so all four combinations must end in the same disabled colours.
        SButton busy(QStringLiteral("Checking…"), {}, {danger, filled, QStringLiteral("refresh")});
        QVERIFY(!busy.isEnabled());
        QCOMPARE(busy.fillColor(), ui::disabledFill(t.bg));
        QCOMPARE(busy.inkColor(), t.textMuted);

        ViewHost host;
        auto* button = new SButton(QStringLiteral("Delete"), [&] { ++presses; }, {danger, filled});
        QVERIFY(host.hold(button, button->sizeHint()));
        QVERIFY(button->isEnabled());
        // With an operation set, the flags decide the look: "filled danger" expects t.danger under
        // white, while "outlined danger" expects a transparent fill with t.danger as ink.
        QCOMPARE(button->fillColor(), color(fill));
        QCOMPARE(button->inkColor(), color(ink));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(presses, 1);
        // Busy: the label changes and presses do nothing.
        button->setPress({});
        button->setLabel(QStringLiteral("Deleting…"));
        QTest::mouseClick(button, Qt::LeftButton);
        // Still 1 from the earlier click: the press operation was removed before this second one.
        QCOMPARE(presses, 1);
        QVERIFY(!button->isEnabled());
    }

    // A switch shows the value it is given: a click asks for the other value and waits for the
    // section to show it; without an operation it is disabled and does not react.
    void switchFollowsItsValue() {
        QList<bool> asked;
        ViewHost host;
        // The callback only records the request and never calls setValue(), so the test itself
        // plays the section that stores the value.
        auto* toggle = new SSwitch(false, [&](bool next) { asked << next; });
        QVERIFY(host.hold(toggle, toggle->sizeHint()));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(asked, QList<bool>{true});
        QVERIFY(!toggle->isChecked()); // nothing stored yet
        toggle->setValue(true);
        QVERIFY(toggle->isChecked());
        QCOMPARE(asked.size(), 1); // showing a value asks nothing

        // Removing the operation must not disturb the value: the switch was set to true above and
        // still shows true at the end.
        toggle->setChange({});
        QVERIFY(!toggle->isEnabled());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(asked.size(), 1);
        QVERIFY(toggle->isChecked());
    }

    // The label is the option's label, or the raw value without one; the menu checks only the
    // current value's item and a choice fires, the current value's too.
    void dropdownValues_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("checked"); // the item's value; empty: none
        QTest::newRow("known value") << "hi"
                                     << "Hindi"
                                     << "hi";
        // "x" is not among the options en, hi and hinglish, so the label falls back to the raw
        // value and no item is marked.
        QTest::newRow("unknown value") << "x"
                                       << "x"
                                       << "";
        QTest::newRow("empty value") << ""
                                     << ""
                                     << "";
    }
    void dropdownValues() {
        QFETCH(QString, current);
        QFETCH(QString, label);
        QFETCH(QString, checked);
        QStringList chosen;
        ViewHost host;
        auto* dropdown = new SDropdown(current,
                                       {{QStringLiteral("en"), QStringLiteral("English")},
                                        {QStringLiteral("hi"), QStringLiteral("Hindi")},
                                        {QStringLiteral("hinglish"), QStringLiteral("Hinglish")}},
                                       [&](const QString& value) { chosen << value; });
        QVERIFY(host.hold(dropdown, dropdown->sizeHint()));
        QCOMPARE(dropdown->findChild<QLabel*>(QStringLiteral("sDropdownLabel"))->text(), label);

        QTest::mouseClick(dropdown, Qt::LeftButton);
        auto* menu = dropdown->findChild<QMenu*>(QStringLiteral("sDropdownMenu"));
        QVERIFY(menu);
        // The popup may appear only after events are processed, hence the retry instead of a
        // single check.
        QTRY_VERIFY(menu->isVisible());
        QStringList values;
        QString marked;
        // The mark is tested in two independent places: the action's checked state and the picture
        // inside the item's widget. Comparing the picture for every item also catches a tick on a
        // wrong one.
        for (QAction* action : menu->actions()) {
            values << action->data().toString();
            if (action->isChecked()) marked = action->data().toString();
            auto* item = qobject_cast<QWidgetAction*>(action)->defaultWidget();
            QCOMPARE(item->height(), SDropdown::itemHeight);
            const bool check = !item->findChild<QLabel*>(QStringLiteral("sDropdownCheck"))->pixmap().isNull();
            // Where checked is empty no item's value equals it, so each item is expected to have
            // no picture.
            QCOMPARE(check, action->data().toString() == checked);
        }
        QCOMPARE(values, QStringList({"en", "hi", "hinglish"}));
        // With nothing checked, marked is still a null QString, which Qt compares as equal to the
        // empty string in the table.
        QCOMPARE(marked, checked);

        // Choosing the current value fires as well; the label waits for the stored value.
        QAction* pick = menu->actions().at(current == QLatin1String("hi") ? 1 : 0);
        // The click goes to the widget embedded in the action. For "hi" the picked item is index
        // 1, the current value itself; the other rows pick index 0, "en".
        QTest::mouseClick(qobject_cast<QWidgetAction*>(pick)->defaultWidget(), Qt::LeftButton);
        // Read pick before the wait below: once the menu is no longer found under the dropdown,
        // the action may be gone with it.
        QCOMPARE(chosen, QStringList{pick->data().toString()});
        QTRY_VERIFY(!dropdown->findChild<QMenu*>(QStringLiteral("sDropdownMenu")));
        // In the "x" row "en" was chosen, yet the label must still read "x", because the callback
        // stored nothing.
        QCOMPARE(dropdown->label(), label);
    }

    // Tapping the current pill still calls the change operation.
    void segmentsFireOnEveryPill() {
        QList<int> picked;
        ViewHost host;
        auto* segments = new SSegments(
            2, {{1, QStringLiteral("Less")}, {2, QStringLiteral("Default")}, {3, QStringLiteral("More")}},
            [&](int v) { picked << v; });
        QVERIFY(host.hold(segments, segments->sizeHint()));
        QTest::mouseClick(segments->pill(2), Qt::LeftButton);
        QTest::mouseClick(segments->pill(3), Qt::LeftButton);
        QCOMPARE(picked, QList<int>({2, 3}));
        // The click on 3 was reported but not adopted: the current value stays 2 until the caller
        // changes it.
        QCOMPARE(segments->current(), 2);
    }

    // A bound control shows the stored value, sends its change through setPref and shows the
    // answer in place (the same widget); a refused change leaves the stored value.
    void boundControlsWriteThroughTheirKey() {
        QVERIFY(start());
        makeState();
        // Seeded before the controls are built, so the first checks below see false and Hindi
        // without any request.
        StateSetup::settings(*state) = Json{{"general", {{"dictation", false}, {"language", "hi"}}}};
        ViewHost host;
        auto* page = new QWidget;
        auto* toggle = settings::prefSwitch(*state, prefs::dictation, page);
        auto* language = settings::prefDropdown(*state, prefs::language,
                                                {{QStringLiteral("en"), QStringLiteral("English")},
                                                 {QStringLiteral("hi"), QStringLiteral("Hindi")}},
                                                {}, page);
        // The page has no layout, so without the move both controls would sit on top of each other
        // in its top-left corner.
        language->move(0, 40);
        QVERIFY(host.hold(page, QSize(400, 120)));
        QVERIFY(!toggle->isChecked());
        QCOMPARE(language->label(), QStringLiteral("Hindi"));

        // Queued before the click so that the request finds its answer. The reply also changes the
        // language, which was not asked for, to show that the dropdown follows the returned
        // settings.
        service->enqueue(
            "PATCH", QStringLiteral("/api/settings"),
            FakeReply::json({{"settings", {{"general", {{"dictation", true}, {"language", "en"}}}}}}));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_VERIFY(toggle->isChecked());
        QCOMPARE(language->label(), QStringLiteral("English")); // the whole map came back
        const auto sent = service->requestsTo("PATCH", QStringLiteral("/api/settings"));
        QCOMPARE(sent.size(), 1);
        // Only the changed key is sent, nested under its group; language is absent although it is
        // stored in the same group.
        QCOMPARE(QString::fromUtf8(sent.first().body), QStringLiteral(R"({"general":{"dictation":true}})"));

        service->enqueue("PATCH", QStringLiteral("/api/settings"),
                         FakeReply::json({{"detail", "Settings are locked"}}, 403));
        QTest::mouseClick(toggle, Qt::LeftButton);
        // Wait for the banner first: the switch was already checked before the click, so testing
        // it at once would pass before the refusal had arrived.
        QTRY_VERIFY(state->banner());
        QVERIFY(toggle->isChecked());
    }

    // Ages are rounded down to whole units: 21540 s is 359 min and reads "5 h ago", and 47 h reads
    // "1 d ago". Anything under 120 s, or in the future, is "just now". From 30 days on a plain
    // day/month/year date appears: 14 March 2026 less 30 days gives 12/2/2026.
    void agoTexts_data() {
        QTest::addColumn<qint64>("ahead"); // seconds from now to the moment
        QTest::addColumn<int>("form");     // 0 local without a zone, 1 in UTC with "Z", 2 the raw text
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("text");
        QTest::newRow("100 s") << qint64(-100) << 0 << ""
                               << "just now";
        QTest::newRow("1 min 59 s") << qint64(-119) << 0 << ""
                                    << "just now";
        QTest::newRow("2 min") << qint64(-120) << 0 << ""
                               << "2 min ago";
        QTest::newRow("7 min") << qint64(-420) << 0 << ""
                               << "7 min ago";
        QTest::newRow("7 min, told in UTC") << qint64(-420) << 1 << ""
                                            << "7 min ago";
        QTest::newRow("59 min") << qint64(-3540) << 0 << ""
                                << "59 min ago";
        QTest::newRow("60 min") << qint64(-3600) << 0 << ""
                                << "1 h ago";
        QTest::newRow("5 h 59 min") << qint64(-21540) << 0 << ""
                                    << "5 h ago";
        QTest::newRow("24 h") << qint64(-86400) << 0 << ""
                              << "1 d ago";
        QTest::newRow("47 h") << qint64(-169200) << 0 << ""
                              << "1 d ago";
        QTest::newRow("29 d") << qint64(-2505600) << 0 << ""
                              << "29 d ago";
        QTest::newRow("30 d") << qint64(-2592000) << 0 << ""
                              << "12/2/2026";
        QTest::newRow("31 d") << qint64(-2678400) << 0 << ""
                              << "11/2/2026";
        QTest::newRow("an hour ahead") << qint64(3600) << 0 << ""
                                       << "just now";
        QTest::newRow("not a date") << qint64(0) << 2 << "yesterday"
                                    << "";
        QTest::newRow("empty") << qint64(0) << 2 << ""
                               << "";
    }
    void agoTexts() {
        QFETCH(qint64, ahead);
        QFETCH(int, form);
        QFETCH(QString, raw);
        QFETCH(QString, text);
        FixedClock clock; // 2026-03-14 09:30 local
        const QDateTime moment = clock.now().addSecs(ahead);
        // The same moment written as local time or in UTC must give the same text; reading the "Z"
        // form as local time would shift the age by the zone's offset.
        const QString iso = form == 0   ? moment.toString(Qt::ISODate)
                            : form == 1 ? moment.toUTC().toString(Qt::ISODate)
                                        : raw;
        // This overload takes no time argument, so the expected ages hold only if it sees the
        // fixed clock's time; the next one is handed the time explicitly.
        QCOMPARE(settings::agoText(iso), text);
        QCOMPARE(settings::agoText(Json(json::toStd(iso)), clock.now()), text);
        // A null JSON value gives an empty text, as an unreadable date does.
        QCOMPARE(settings::agoText(Json(), clock.now()), QString());
    }

    // Units step by 1024, with no decimals for B and KB, one for MB and two for GB. Halves round
    // up: 4608 / 1024 = 4.5 gives 5 KB, and 1310720 / 1048576 = 1.25 gives 1.3 MB. The unit
    // follows the byte count, not the rounded figure, so 1048575 stays in KB and reads 1024 KB.
    void bytesTexts_data() {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0 B";
        QTest::newRow("1023") << 1023.0 << "1023 B";
        QTest::newRow("1024") << 1024.0 << "1 KB";
        QTest::newRow("1536, a half up") << 1536.0 << "2 KB";
        QTest::newRow("4608") << 4608.0 << "5 KB";
        QTest::newRow("1047552") << 1047552.0 << "1023 KB";
        QTest::newRow("1048575 is not 1.0 MB") << 1048575.0 << "1024 KB";
        QTest::newRow("1048576") << 1048576.0 << "1.0 MB";
        QTest::newRow("1310720") << 1310720.0 << "1.3 MB";
        QTest::newRow("1073741824") << 1073741824.0 << "1.00 GB";
        QTest::newRow("1610612736") << 1610612736.0 << "1.50 GB";
    }
    void bytesTexts() {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(settings::bytesText(bytes), text);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included after
// it; without that the meta-object would be undefined at link time.
QTEST_MAIN(TstSettingsBlocks)
#include "tst_settings_blocks.moc"
