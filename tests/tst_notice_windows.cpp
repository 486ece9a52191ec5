#include "platform/PlatformRegistry.h"
#include "screens/Router.h"
#include "settings/SettingsWindow.h"
#include "support/FakeFilePicker.h"
#include "support/FakeLinkOpener.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/SectionWindow.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "ui/EmptyState.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

using shownwidgets::shown;

namespace {

// The top-most window on screen: the newest modal dialog, else the main window.
QWidget* topWindow(QWidget* main) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : main;
}

// The notice shown in `window`, or empty.
QString noticeIn(QWidget* window) {
    for (NoticeHost* host : window->findChildren<NoticeHost*>())
        if (host->window() == window && host->isVisible()) return host->shownText();
    return {};
}

void click(const QString& name) {
    auto* button = shown<QAbstractButton>(name);
    QVERIFY2(button, qPrintable(name));
    button->click();
}

void tap(const QString& name) {
    QWidget* row = shown(name);
    QVERIFY2(row, qPrintable(name));
    QTest::mouseClick(row, Qt::LeftButton);
}

Json plan(const char* id, const char* name, int price) {
    return Json{{"id", id}, {"name", name}, {"price_inr", price}, {"tagline", "T"}, {"features", {"One"}}};
}

} // namespace

// Notices raised while a dialog or the settings window is on top show there, in a window the user
// sees, with the failure's own text; one whose window closes moves to the window below.
class TstNoticeWindows : public TestCase, public StateTestBed {
    Q_OBJECT

    FakeFilePicker picker;
    FakeLinkOpener opener;

protected:
    void initEach() override {
        QVERIFY(start({{PlatformNames::filePicker, &picker}, {PlatformNames::linkOpener, &opener}}));
        makeState();
        opener.opened.clear();
        service->routeFallback("GET", QStringLiteral("/api/*"), FakeReply::json(Json::object()));
        service->routeFallback("GET", QStringLiteral("/api/me/*"), FakeReply::json(Json::object()));
    }

private Q_SLOTS:
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    void cleanup() {
        closeDialogsAndMenus();
        stop();
    }

    void everyPlaceShowsItsNoticeOnTop_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("window"); // the object name of the window it shows in
        QTest::newRow("model key refused") << "key"
                                           << "Key rejected"
                                           << "settingsWindow";
        QTest::newRow("profile saved") << "profile"
                                       << "Saved. Applies from your next message."
                                       << "settingsWindow";
        QTest::newRow("checkout refused") << "checkout"
                                          << "Try later"
                                          << "upgradeDialog";
        QTest::newRow("export ready") << "export"
                                      << "Export ready to save"
                                      << "settingsWindow";
        QTest::newRow("export refused") << "export failed"
                                        << "Export failed"
                                        << "settingsWindow";
        QTest::newRow("apps failing from the settings") << "apps"
                                                        << "HTTP 500: Upstream down"
                                                        << "settingsPageHost";
        QTest::newRow("connect from the settings")
            << "connect"
            << "Finish signing in to Slack in the new tab \u2014 this page updates by itself."
            << "settingsPageHost";
        QTest::newRow("connect refused from the settings") << "connect failed"
                                                           << "HTTP 502: No gateway"
                                                           << "settingsPageHost";
        QTest::newRow("learn now from the settings") << "learn"
                                                     << "1 proposal from 2 conversations."
                                                     << "settingsPageHost";
    }
    void everyPlaceShowsItsNoticeOnTop() {
        QFETCH(QString, place);
        QFETCH(QString, notice);
        QFETCH(QString, window);
        PageWindow w({1200, 800});
        const auto settingsAt = [&](const char* section) {
            showSettings(w.home, *state, QString::fromLatin1(section));
            QTRY_VERIFY(qobject_cast<SettingsWindow*>(QApplication::activeModalWidget()));
        };
        const Json slack{{"slug", "slack"}, {"name", "Slack"}, {"connected", false}};
        if (place == QLatin1String("key")) {
            service->route("POST", QStringLiteral("/api/me/keys"),
                           FakeReply::json(Json{{"detail", "Key rejected"}}, 400));
            settingsAt("account");
            click(QStringLiteral("keyAdd_anthropic"));
            QTRY_VERIFY(shown(QStringLiteral("keyDialog")));
            shown<QLineEdit>(QStringLiteral("keyField"))->setText(QStringLiteral("sk-ant-secret"));
            click(QStringLiteral("keySave"));
        } else if (place == QLatin1String("profile")) {
            service->route("PATCH", QStringLiteral("/api/settings"),
                           FakeReply::json(Json{{"settings", {{"personalization", {{"nickname", "Zo"}}}}}}));
            settingsAt("personalization");
            QTest::keyClicks(shown<QLineEdit>(QStringLiteral("personalizationNickname")),
                             QStringLiteral("Zo"));
            click(QStringLiteral("personalizationSave"));
        } else if (place == QLatin1String("checkout")) {
            service->route(
                "GET", QStringLiteral("/api/me/billing/plans"),
                FakeReply::json(Json{{"plans", {plan("free", "Free", 0), plan("pro", "Pro", 4999)}},
                                     {"payments_open", true}}));
            service->route("POST", QStringLiteral("/api/me/billing/checkout"),
                           FakeReply::json(Json{{"detail", "Try later"}}, 500));
            settingsAt("general");
            showPlans(QApplication::activeModalWidget(), *state);
            QTRY_VERIFY(shown(QStringLiteral("plan_pro")));
            shown(QStringLiteral("plan_pro"))
                ->findChild<QAbstractButton*>(QStringLiteral("planButton"))
                ->click();
        } else if (place.startsWith(QLatin1String("export"))) {
            const bool ok = place == QLatin1String("export");
            service->route("GET", QStringLiteral("/api/me/export"),
                           ok ? FakeReply::json(Json{{"name", "Zo"}})
                              : FakeReply::json(Json{{"detail", "Export failed"}}, 500));
            settingsAt("data");
            click(QStringLiteral("dataExportButton"));
        } else if (place == QLatin1String("apps")) {
            service->route("GET", QStringLiteral("/api/integrations"),
                           FakeReply::json(Json{{"detail", "Upstream down"}}, 500));
            settingsAt("plugins");
            tap(QStringLiteral("pluginsBrowse"));
        } else if (place.startsWith(QLatin1String("connect"))) {
            const bool ok = place == QLatin1String("connect");
            service->route("GET", QStringLiteral("/api/integrations"),
                           FakeReply::json(Json{{"enabled", true},
                                                {"items", {slack}},
                                                {"total", 1},
                                                {"categories", Json::array()},
                                                {"connected", Json::array()}}));
            service->route("POST", QStringLiteral("/api/integrations/slack/connect"),
                           ok ? FakeReply::json(Json{{"redirect_url", "https://auth.example/slack"}})
                              : FakeReply::json(Json{{"detail", "No gateway"}}, 502));
            settingsAt("plugins");
            tap(QStringLiteral("pluginsBrowse"));
            QTRY_VERIFY(shown(QStringLiteral("connectButton")));
            click(QStringLiteral("connectButton"));
        } else if (place == QLatin1String("learn")) {
            service->route("POST", QStringLiteral("/api/learning/run"),
                           FakeReply::json(Json{{"proposals", {Json::object()}}, {"runs", 2}}));
            settingsAt("personalization");
            tap(QStringLiteral("personalizationSkills"));
            QTRY_VERIFY(shown<QAbstractButton>(QStringLiteral("learnNow")));
            QTRY_VERIFY(shown<QAbstractButton>(QStringLiteral("learnNow"))->isEnabled());
            click(QStringLiteral("learnNow"));
        }
        QTRY_COMPARE(noticeIn(topWindow(&w.window)), notice);
        QCOMPARE(topWindow(&w.window)->objectName(), window);
        // Nothing shows it under the window on top, where it would not be seen.
        QCOMPARE(w.host->shownText(), QString());
        QVERIFY(!noticeIn(topWindow(&w.window)).contains(QStringLiteral("sk-ant")));

        if (place == QLatin1String("apps")) {
            // The page says it failed, in place of an empty catalogue.
            QCOMPARE(shown<EmptyState>(QStringLiteral("appsFailed"))->text(), notice);
            QCOMPARE(shown<QLabel>(QStringLiteral("appsTotal"))->text(), QString());
        }

        // Closing every window over the main one moves the notice there, not away.
        QWidget* top = topWindow(&w.window);
        while (top != &w.window) {
            static_cast<QDialog*>(top)->reject();
            top = topWindow(&w.window);
        }
        QTRY_COMPARE(w.host->shownText(), notice);
    }
};

QTEST_MAIN(TstNoticeWindows)
#include "tst_notice_windows.moc"
