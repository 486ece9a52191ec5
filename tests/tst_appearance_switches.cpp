#include "main/KeltoApp.h"
#include "platform/PlatformRegistry.h"
#include "platform/SystemBrightness.h"
#include "screens/Router.h"
#include "settings/SettingsWindow.h"
#include "settings/blocks/SDropdown.h"
#include "state/AppState.h"
#include "support/FakePreferenceStore.h"
#include "support/FakeSecureStore.h"
#include "support/FakeService.h"
#include "support/OffscreenWindows.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/Navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>

namespace {

const char* const groups[] = {"money", "health", "home"};

// Three life areas of two dashboards each, so the overview draws its orbit.
Json dashboardList() {
    Json list = Json::array();
    for (const char* group : groups) {
        for (int j = 0; j < 2; ++j) {
            const std::string id = std::string(group) + "-" + std::to_string(j);
            list.push_back(Json{{"category", id},
                                {"title", id},
                                {"icon", "📄"},
                                {"has_data", true},
                                {"high", j == 0 ? 1 : 0},
                                {"headline", "A headline"}});
        }
    }
    return list;
}

// The dashboards and their areas in the state. The service answers the same list from the start,
// so the program's own first load, whenever it lands, keeps them.
void fillDashboards(AppState& state) {
    const Json list = dashboardList();
    QList<CategoryInfo> categories;
    int order = 0;
    for (const char* group : groups) {
        for (int j = 0; j < 2; ++j) {
            CategoryInfo category;
            category.id = QStringLiteral("%1-%2").arg(QLatin1String(group)).arg(j);
            category.groupId = QLatin1String(group);
            category.order = order;
            categories << category;
        }
        ++order;
    }
    QList<DashboardSummary> dashboards;
    for (const Json& entry : list)
        dashboards << DashboardSummary::fromJson(entry);
    StateSetup::dashboards(state) = dashboards;
    StateSetup::dashboardsLoaded(state) = true;
    StateSetup::categories(state) = categories;
    Q_EMIT state.changed(AppState::Change::dashboards | AppState::Change::categories);
}

// Lets queued calls, deferred deletions and a frame's worth of timers run.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// What the home page shows in the overview's place, and why: said when the overview does not come
// back, so a failure tells which part kept it away.
QString overviewScene(KeltoApp* root, const AppState& state) {
    QStringList out{QStringLiteral("loaded=%1 dashboards=%2 messages=%3 history=%4 thread=%5 home=%6 "
                                   "page=%7/%8 fading=%9")
                        .arg(state.dashboardsLoaded())
                        .arg(state.dashboards().size())
                        .arg(state.messages().size())
                        .arg(state.historyLoading())
                        .arg(state.currentThread().has_value())
                        .arg(root->homePage()->objectName())
                        .arg(root->navigator()->currentIndex())
                        .arg(root->navigator()->count())
                        .arg(root->themeChanging())};
    static const QRegularExpression kinds(
        QStringLiteral("^(life360|dashboardsBlank|dashboardsHint|historyLoading)$"));
    for (QWidget* page : root->findChildren<QWidget*>(kinds)) {
        QStringList chain;
        for (QWidget* w = page; w && w != root; w = w->parentWidget())
            chain << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                : w->objectName()) +
                         (w->isHidden() ? QStringLiteral("(hidden)") : QString());
        out << chain.join(QStringLiteral(" < "));
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

// The whole program's views restyling under a stream of appearance and accent switches: every
// screen pushed, the settings window open over them and the life overview under them.
class TstAppearanceSwitches : public TestCase {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
        // Every restyle measures every menu, the language names in their own scripts among them;
        // the font database notes once per font that the shaping of a script it lacks falls back.
        // That says nothing about the views.
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                if (type == QtWarningMsg && text.contains(QLatin1String("OpenType support missing for")))
                    return;
                if (previous) previous(type, context, text);
            });
    }

    void everyViewSurvivesManySwitches() {
        qputenv("MORVIK_TEST_MODE", "1");
        FakeService service;
        QVERIFY(service.listen());
        // The screens load what they show; what they get does not matter here, only the restyling.
        service.setStrict(false);
        service.route("GET", QStringLiteral("/api/dashboards"), FakeReply::json(dashboardList()));
        // The service keeps the settings it is sent and answers with all of them.
        Json saved = Json::object();
        service.respond("PATCH", QStringLiteral("/api/settings"), [&saved](const FakeRequest& request) {
            saved.merge_patch(request.json());
            return FakeReply::json(Json{{"settings", saved}});
        });
        FakePreferenceStore prefs;
        prefs.setText(QStringLiteral("kelto.baseUrl"), service.baseUrl());
        prefs.setText(QStringLiteral("kelto.userId"), QStringLiteral("u1"));
        FakeSecureStore secure;
        secure.entries.insert(QStringLiteral("kelto.token"), QStringLiteral("a1"));
        secure.entries.insert(QStringLiteral("kelto.refresh"), QStringLiteral("r1"));
        auto& registry = PlatformRegistry::instance();
        registry.add(QString::fromLatin1(PlatformNames::preferences), &prefs);
        registry.add(QString::fromLatin1(PlatformNames::secureStore), &secure);

        {
            QWidget container;
            container.resize(1400, 900);
            startApp(&container);
            container.show();
            auto* root = container.findChild<KeltoApp*>();
            QVERIFY(root && root->state());
            AppState& state = *root->state();
            QTRY_COMPARE(root->homePage()->objectName(), QStringLiteral("shellPage"));
            fillDashboards(state);
            QTRY_VERIFY(root->findChild<QWidget*>(QStringLiteral("life360")));

            // Every screen over the shell, each shown in turn below.
            for (Route route : {Route::Work, Route::Activity, Route::Computer, Route::Network,
                                Route::Integrations, Route::Ideas, Route::Dashboard})
                Navigator::push(root->homePage(), pageOf(state, route, QStringLiteral("money-0")));
            QStackedWidget* stack = root->navigator();
            QCOMPARE(stack->count(), 8);
            showSettings(root->homePage(), state, QStringLiteral("general"));
            QTRY_VERIFY(qobject_cast<SettingsWindow*>(QApplication::activeModalWidget()));
            auto* settings = qobject_cast<SettingsWindow*>(QApplication::activeModalWidget());
            const QList<QAbstractButton*> sections =
                settings->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^nav_")));
            QVERIFY(sections.size() > 10);

            // Each switch is chosen from the settings' own menu; its answer lands while another
            // section and another screen are shown.
            struct Switch {
                const char* control;
                QString value;
                std::function<QString()> now;
            };
            const QList<Switch> switches{
                {"generalAppearance", QStringLiteral("dark"), [&] { return state.appearance(); }},
                {"generalAccent", QStringLiteral("blue"), [&] { return state.accent(); }},
                {"generalAppearance", QStringLiteral("system"), [&] { return state.appearance(); }},
                {"generalAccent", QStringLiteral("green"), [&] { return state.accent(); }},
                {"generalAppearance", QStringLiteral("light"), [&] { return state.appearance(); }},
                {"generalContrast", QStringLiteral("high"), [&] { return state.contrast(); }},
                {"generalAppearance", QStringLiteral("system"), [&] { return state.appearance(); }},
                {"generalAccent", QStringLiteral("default"), [&] { return state.accent(); }},
                {"generalAppearance", QStringLiteral("dark"), [&] { return state.appearance(); }},
                {"generalContrast", QStringLiteral("standard"), [&] { return state.contrast(); }},
                {"generalAccent", QStringLiteral("teal"), [&] { return state.accent(); }},
            };
            for (int i = 0; i < 66; ++i) {
                const Switch& next = switches.at(i % switches.size());
                // The desktop's own brightness flips now and then, as "system" follows it.
                if (i % 7 == 0) SystemBrightness::recordPalette(i % 14 == 0);
                settings->findChild<QAbstractButton*>(QStringLiteral("nav_general"))->click();
                auto* control = settings->findChild<SDropdown*>(QLatin1String(next.control));
                QVERIFY(control);
                QMenu* menu = control->openMenu();
                QAction* item = nullptr;
                for (QAction* action : menu->actions())
                    if (action->data().toString() == next.value) item = action;
                QVERIFY(item);
                item->trigger();
                stack->setCurrentIndex(i % stack->count());
                sections.at(i % sections.size())->click();
                QTRY_COMPARE_WITH_TIMEOUT(next.now(), next.value, 30000);
                settle();
                // Now and then the fade runs out before the next switch.
                if (i % 5 == 0) QTRY_VERIFY_WITH_TIMEOUT(!root->themeChanging(), 30000);
            }
            // The overview is whole again under the shell once the pages go.
            settings->reject();
            Navigator::popToFirst(root->homePage());
            settle();
            // The home page may make its overview again in a later turn, the old one going; wait
            // for the one that shows.
            QPointer<QWidget> overview;
            const auto shown = [&] {
                for (QWidget* candidate : root->findChildren<QWidget*>(QStringLiteral("life360")))
                    if (candidate->isVisible()) overview = candidate;
                return !overview.isNull();
            };
            QVERIFY2(QTest::qWaitFor(shown, 30000), qPrintable(overviewScene(root, state)));
            // The orbit comes back once the overview has its full width again; a height it reaches
            // earlier in its narrow form says nothing about that.
            QTRY_VERIFY_WITH_TIMEOUT(overview && overview->findChild<QWidget*>(QStringLiteral("orbitBox")),
                                     30000);
            QTRY_VERIFY(overview && overview->height() > 200);
        }
        registry.clear();
    }
};

QTEST_MAIN(TstAppearanceSwitches)
#include "tst_appearance_switches.moc"
