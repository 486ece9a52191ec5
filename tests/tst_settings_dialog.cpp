/*
 * Drives the settings window and the plans dialog as a user would, by clicks and typing, against a
 * fake service that answers by method and path. Qt Test runs a function once for each row of its
 * matching _data function, and QFETCH reads that row's columns by name. A test sets its routes and
 * any held state first, then opens a dialog through a PageWindow or builds a SettingsDialog
 * directly, and finds the parts by object name. What waits for a reply, a fade or a late deletion
 * is polled with the QTRY macros. Object names, texts and sizes are therefore part of what is
 * tested, and changing one in the dialogs means changing it here.
 */
#include "platform/PlatformRegistry.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsSection.h"
#include "settings/SettingsWindow.h"
#include "settings/UpgradeDialog.h"
#include "settings/sections/SettingsSections.h"
#include "support/FakeLinkOpener.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"
#include "ui/WindowBlending.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Keeps the order of the list, so comparing the result checks the order of the sections as well as
// which ones were found.
QStringList titles(const QList<const SettingsSection*>& sections) {
    QStringList out;
    for (const SettingsSection* s : sections)
        out << s->title;
    return out;
}

// Builds one entry of the service's plan list. The price is passed as Json so a whole number, a
// fraction or a parsed value reaches the dialog in the form it was given. Without an interval the
// key is left out altogether, and planCards expects such a card to read " / month".
Json plan(const char* id, const char* name, Json price, const char* interval = nullptr) {
    Json p{{"id", id},
           {"name", name},
           {"price_inr", price},
           {"tagline", "Tagline"},
           {"features", {"One", "Two"}}};
    if (interval) p["interval"] = interval;
    return p;
}

} // namespace

// The settings dialog, its navigation and search, and the plans dialog.
class TstSettingsDialog : public TestCase, public StateTestBed {
    Q_OBJECT

    std::unique_ptr<FakeLinkOpener> links;

protected:
    // The order matters: the link opener must exist before start() is handed its raw pointer, and
    // the state is made once the platform is in place. This object keeps ownership of the opener,
    // so it has to outlive whatever start() set up. If start() fails, QVERIFY returns and no state
    // is made.
    void initEach() override {
        links = std::make_unique<FakeLinkOpener>();
        QVERIFY(start({{PlatformNames::linkOpener, links.get()}}));
        makeState();
        // Fallbacks answer the GET requests a test has no route of its own for with an empty
        // object, so opening a dialog does not depend on listing each request its sections make. A
        // test that cares about an answer adds its own route.
        service->routeFallback("GET", QStringLiteral("/api/*"), FakeReply::json(Json::object()));
        // The account-area sections fetch their own figures when shown.
        service->routeFallback("GET", QStringLiteral("/api/me/*"), FakeReply::json(Json::object()));
    }

private Q_SLOTS:
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    // Qt Test calls this after each row, even one that stopped at a failed check. Several tests
    // return with the modal dialog still open, which would be found as the active modal widget by
    // the next row. The dialogs go before stop(), because they were opened on the state that
    // belongs to the test bed.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w)) delete w;
        stop();
    }

    // Every section has an icon the icon font draws and a unique id.
    void sectionTable() {
        QStringList ids;
        for (const SettingsSection& s : settingsSections()) {
            QVERIFY2(ui::hasIcon(s.icon), qPrintable(s.icon));
            // Keywords must already be in the form a search is brought to: lower case, no blanks
            // at the ends and single blanks between words. " DARK light " can only find General
            // because of that; a capital or a double blank in the table would make a word
            // unfindable.
            QCOMPARE(s.keywords, s.keywords.toLower().simplified());
            ids << s.id;
        }
        QCOMPARE(ids.size(), 16);
        // A set drops repeats, so two sections sharing an id would leave the list at 16 but the
        // set at 15. Ids must be unique because the object names "nav_" and "section_" are built
        // from them. Adding a section means raising both numbers.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 16);
    }

    void dialogSize_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("dialog");
        // The rows follow one rule: 48 less than the window each way, the width at most 1100 and
        // the height kept between 480 and 780. Here 1000 - 48 = 952 and 700 - 48 = 652. At 500
        // high, 452 is raised to 480, and at 2000 x 1200 both upper limits apply.
        QTest::newRow("1000 x 700") << QSize(1000, 700) << QSize(952, 652);
        QTest::newRow("1000 x 500") << QSize(1000, 500) << QSize(952, 480);
        QTest::newRow("2000 x 1200") << QSize(2000, 1200) << QSize(1100, 780);
        QTest::newRow("800 x 500") << QSize(800, 500) << QSize(752, 480);
        // The lower limit on the height wins even over the window itself: 400 - 48 = 352 becomes
        // 480, which is higher than the window.
        QTest::newRow("720 x 400") << QSize(720, 400) << QSize(672, 480);
    }
    void dialogSize() {
        QFETCH(QSize, window);
        QFETCH(QSize, dialog);
        // The size is checked twice, once as computed and once on the window really opened, so the
        // opening path cannot drift from the calculation.
        QCOMPARE(SettingsDialog::dialogSize(window), dialog);
        PageWindow w(window);
        showSettings(w.home, *state, QStringLiteral("general"));
        // This relies on showSettings returning with the dialog already open and modal. If it ran
        // its own event loop until closing, the test would never get here.
        auto* opened = qobject_cast<SettingsWindow*>(QApplication::activeModalWidget());
        QVERIFY(opened);
        QCOMPARE(opened->size(), dialog);
    }

    // Where translucent windows are blended the corners are cleared softly; where they are not, or
    // where the window system gives no answer, the window is cut to its rounded shape instead of
    // showing black corners.
    void roundedCorners_data() {
        QTest::addColumn<int>("answer"); // -1: none given
        QTest::addColumn<bool>("cut");
        QTest::newRow("no answer") << -1 << true;
        QTest::newRow("not blended") << 0 << true;
        QTest::newRow("blended") << 1 << false;
    }
    void roundedCorners() {
        QFETCH(int, answer);
        QFETCH(bool, cut);
        // With -1 nothing is installed, which leaves the case where no answer is given. Otherwise
        // the installed function returns true for 1 and false for 0.
        if (answer >= 0) ui::setBlendingAnswer([answer] { return answer == 1; });
        // The answer is shared by the whole process, so it is cleared by a guard that also runs
        // when a failed check returns early. Left in place it would decide the window shape in
        // later rows and tests.
        const auto restore = qScopeGuard([] { ui::setBlendingAnswer({}); });
        PageWindow host(QSize(1000, 700));
        showSettings(host.home, *state, QStringLiteral("general"));
        auto* opened = qobject_cast<SettingsWindow*>(QApplication::activeModalWidget());
        QVERIFY(opened);
        QCOMPARE(opened->testAttribute(Qt::WA_TranslucentBackground), !cut);
        const QRegion mask = opened->mask();
        // QWidget::mask() is an empty region when no mask was set, so empty here means the window
        // was not cut.
        QCOMPARE(mask.isEmpty(), !cut);
        if (!cut) return;
        // The corner pixel is gone, the middle of each edge kept.
        const int w = opened->width();
        const int h = opened->height();
        QVERIFY(!mask.contains(QPoint(0, 0)));
        QVERIFY(!mask.contains(QPoint(w - 1, h - 1)));
        QVERIFY(mask.contains(QPoint(w / 2, 0)));
        QVERIFY(mask.contains(QPoint(0, h / 2)));
        // The four corners are cut alike.
        const int r = SettingsWindow::cornerRadius;
        // Walks the square around the top left corner and compares each pixel with its mirror
        // image in the other three. Column x pairs with w - 1 - x because the last column is w -
        // 1: in a window 952 wide, column 3 pairs with 948.
        for (int y = 0; y < r; ++y)
            for (int x = 0; x < r; ++x) {
                const bool kept = mask.contains(QPoint(x, y));
                QCOMPARE(mask.contains(QPoint(w - 1 - x, y)), kept);
                QCOMPARE(mask.contains(QPoint(x, h - 1 - y)), kept);
                QCOMPARE(mask.contains(QPoint(w - 1 - x, h - 1 - y)), kept);
            }
        // What the cut keeps past the border's outer edge shows the border, at either density.
        const QColor border = KeltoThemeX::tokens().border;
        for (const qreal dpr : {1.0, 2.0}) {
            // The image is sized in device pixels, so a 952 x 652 window needs 1904 x 1304 at
            // density 2. The ratio must be set before rendering for the window to be painted at
            // that scale, and the fill is needed because a new QImage holds undefined pixels.
            QImage image(opened->size() * dpr, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            opened->render(&image);
            const int side = int(r * dpr);
            for (int corner = 0; corner < 4; ++corner) {
                // The two low bits of the counter choose the corner: 0 is top left, 1 top right, 2
                // bottom left and 3 bottom right.
                const bool right = corner & 1;
                const bool bottom = corner & 2;
                // Centre of the circle the corner's arc belongs to, one radius in from both edges,
                // in the window's own units and not in device pixels.
                const QPointF centre(right ? w - r : r, bottom ? h - r : r);
                for (int j = 0; j < side; ++j)
                    for (int i = 0; i < side; ++i) {
                        // i and j count inwards from the corner's outer edges, so the same loop
                        // serves all four corners.
                        const int px = right ? image.width() - 1 - i : i;
                        const int py = bottom ? image.height() - 1 - j : j;
                        // Adding 0.5 takes the middle of the device pixel, and dividing brings it
                        // back to window units. At density 2, pixel 3 lies at 3.5 / 2 = 1.75,
                        // which falls in mask pixel 1, so two device pixels share each mask
                        // column.
                        const QPointF at((px + 0.5) / dpr, (py + 0.5) / dpr);
                        if (!mask.contains(QPoint(int(std::floor(at.x())), int(std::floor(at.y())))))
                            continue;
                        const QPointF d = at - centre;
                        // Only the quarter turned towards the corner is measured, since there the
                        // distance from the centre tells which side of the rounded edge a pixel is
                        // on.
                        if ((right ? d.x() < 0 : d.x() > 0) || (bottom ? d.y() < 0 : d.y() > 0)) continue;
                        // The distance past the arc is counted in device pixels. At density 2, a
                        // point 0.25 beyond the radius gives 0.5 and is skipped, while one 0.5
                        // beyond gives 1.0 and is checked. From 0.75 on the arc cannot cross the
                        // pixel, whose half diagonal is about 0.71, so pixels that mix both sides
                        // of the edge are not judged.
                        if ((std::hypot(d.x(), d.y()) - r) * dpr < 0.75) continue;
                        const QColor shown = image.pixelColor(px, py);
                        // Each colour channel may differ by up to 4, which leaves room for
                        // rounding. A pixel left unpainted reads as black here, so it fails unless
                        // the border colour is itself nearly black.
                        QVERIFY2(std::max({std::abs(shown.red() - border.red()),
                                           std::abs(shown.green() - border.green()),
                                           std::abs(shown.blue() - border.blue())}) <= 4,
                                 qPrintable(QStringLiteral("%1 at %2,%3 (x%4)")
                                                .arg(shown.name())
                                                .arg(px)
                                                .arg(py)
                                                .arg(dpr)));
                    }
            }
        }
    }

    // From 720 wide a dialog over a veil; narrower a page that opens on the list with no entry
    // highlighted, whatever section was asked for.
    void narrowWindowGetsAPage_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("720") << 720 << true;
        QTest::newRow("719") << 719 << false;
        QTest::newRow("700") << 700 << false;
    }
    void narrowWindowGetsAPage() {
        QFETCH(int, width);
        QFETCH(bool, dialog);
        PageWindow w(QSize(width, 700));
        bool closed = false;
        // The callback reports closing, and both branches check it: the dialog closed by Escape
        // and the page closed by its button.
        showSettings(w.home, *state, QStringLiteral("personalization"), [&] { closed = true; });
        if (dialog) {
            auto* opened = qobject_cast<SettingsWindow*>(QApplication::activeModalWidget());
            QVERIFY(opened);
            QVERIFY(w.window.findChild<QWidget*>(QStringLiteral("veil")));
            QCOMPARE(opened->view()->highlighted(), QStringLiteral("personalization"));
            // The key goes straight to the search field, so the field must not keep Escape to
            // itself: it has to close the dialog from there too.
            QTest::keyClick(opened->view()->findChild<QLineEdit*>(QStringLiteral("settingsSearch")),
                            Qt::Key_Escape);
            // The callback is expected before the key press returns, while the veil may go later,
            // which is why only the veil is waited for.
            QVERIFY(closed);
            QTRY_VERIFY(!w.window.findChild<QWidget*>(QStringLiteral("veil")));
            return;
        }
        // The narrow form is a page put on the window's stack and made current, not a window of
        // its own, so it is looked for there and not among the modal widgets.
        QWidget* page = w.stack->currentWidget();
        QCOMPARE(page->objectName(), QStringLiteral("settingsPage"));
        auto* view = page->findChild<SettingsDialog*>();
        QVERIFY(view->showingList());
        QCOMPARE(view->highlighted(), QString());
        // Picking an entry shows its section with the compact header; the back arrow returns.
        view->findChild<QAbstractButton*>(QStringLiteral("nav_voice"))->click();
        QVERIFY(!view->showingList());
        QCOMPARE(view->findChild<QLabel*>(QStringLiteral("settingsCompactTitle"))->text(),
                 QStringLiteral("Voice"));
        QCOMPARE(view->highlighted(), QString());
        view->findChild<QToolButton*>(QStringLiteral("settingsBack"))->click();
        QVERIFY(view->showingList());
        view->findChild<QToolButton*>(QStringLiteral("settingsClose"))->click();
        QVERIFY(closed);
        // Closing must take the page off the stack at once, leaving just the one that was there
        // before. The view is not used after the close, because its page may be gone.
        QCOMPARE(w.stack->count(), 1);
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("blanks and capitals") << "  SESSIONS " << QStringList{"Security and login"};
        // Expected titles stand in the order of the section table, not by how well they match,
        // since the list is compared entry by entry further down.
        QTest::newRow("inside words") << "keys" << QStringList{"Security and login", "Account", "Keyboard"};
        QTest::newRow("pay") << "pay" << QStringList{"Billing"};
        QTest::newRow("delete") << "delete" << QStringList{"Data controls", "Account"};
        QTest::newRow("across a blank") << " DARK light " << QStringList{"General"};
        QTest::newRow("a title") << "log" << QStringList{"Security and login"};
        QTest::newRow("model") << "model" << QStringList{"Voice", "Data controls", "Account"};
        QTest::newRow("email") << "email" << QStringList{"Notifications", "Account"};
        // Only the words listed for a section are searched, not every row it shows.
        QTest::newRow("whatsapp") << "whatsapp" << QStringList{};
        QTest::newRow("skills") << "skills" << QStringList{};
        QTest::newRow("standing") << "standing" << QStringList{};
        QTest::newRow("a bracket is plain text") << "(" << QStringList{};
        // Read as a pattern, a dot would match any character and so every section; as plain text
        // it is found in none.
        QTest::newRow("a dot is plain text") << "." << QStringList{};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        // The search function is checked alone first, then the same query is typed into a real
        // dialog, so a failure shows whether the matching or the list is at fault.
        QCOMPARE(titles(SettingsDialog::visible(query)), found);

        SettingsDialog view(*state, QStringLiteral("storage"), false);
        view.resize(952, 652);
        // The view has to be shown, because isVisible() is false for any child of a hidden window
        // and the lists below would come out empty.
        view.show();
        auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("settingsScroll"));
        QWidget* shownBefore = scroll->widget();
        QTest::keyClicks(view.findChild<QLineEdit*>(QStringLiteral("settingsSearch")), query);
        QStringList listed;
        for (const SettingsSection& s : settingsSections())
            if (view.findChild<QWidget*>(QStringLiteral("nav_") + s.id)->isVisible()) listed << s.title;
        QCOMPARE(listed, found);
        auto* noMatch = view.findChild<QLabel*>(QStringLiteral("settingsNoMatch"));
        QCOMPARE(noMatch->isVisible(), found.isEmpty());
        if (found.isEmpty()) QCOMPARE(noMatch->text(), QStringLiteral("Nothing matches \"") + query + "\"");
        // Searching leaves the shown section alone.
        QCOMPARE(scroll->widget(), shownBefore);
        // The highlight stays even when the search hides that entry: "keys" does not list Storage,
        // yet it is still the highlighted one.
        QCOMPARE(view.highlighted(), QStringLiteral("storage"));
    }

    // The asked section is shown and highlighted; an unknown one shows the first section with no
    // entry highlighted. Choosing builds the section afresh.
    void shownSection_data() {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("highlighted");
        QTest::newRow("storage") << "storage"
                                 << "storage"
                                 << "storage";
        QTest::newRow("billing") << "billing"
                                 << "billing"
                                 << "billing";
        QTest::newRow("unknown") << "nowhere"
                                 << "general"
                                 << "";
    }
    void shownSection() {
        QFETCH(QString, asked);
        QFETCH(QString, shown);
        QFETCH(QString, highlighted);
        SettingsDialog view(*state, asked, false);
        view.resize(952, 652);
        view.show();
        QCOMPARE(view.shown().id, shown);
        QCOMPARE(view.highlighted(), highlighted);
        auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("settingsScroll"));
        QCOMPARE(scroll->widget()->objectName(), QStringLiteral("section_") + shown);
        const auto* header = scroll->widget()->findChild<QLabel*>(QStringLiteral("sHeaderTitle"));
        QVERIFY(header);
        QCOMPARE(header->text(), findSettingsSection(shown)->title);

        // QPointer turns null when its widget is destroyed, which shows that the old section is
        // really deleted and not just hidden. The new one is in place as soon as the click
        // returns, but the old one may be deleted later from the event loop, hence the wait at the
        // end.
        QPointer<QWidget> before = scroll->widget();
        view.findChild<QAbstractButton*>(QStringLiteral("nav_keyboard"))->click();
        QCOMPARE(view.highlighted(), QStringLiteral("keyboard"));
        QCOMPARE(scroll->widget()->objectName(), QStringLiteral("section_keyboard"));
        QTRY_VERIFY(!before);
    }

    // Once its fill has run, only the picked entry is filled: the one shown first looks like an
    // entry never picked, and the picked one stays filled.
    void onlyThePickedEntryStaysFilled() {
        SettingsDialog view(*state, QStringLiteral("general"), false);
        view.resize(952, 652);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Reads the background of an entry near its right end at half height, to meet the fill and
        // not the icon or the title.
        const auto fillOf = [&view](const QString& id) {
            auto* entry = view.findChild<QAbstractButton*>(QStringLiteral("nav_") + id);
            return entry->grab().toImage().pixelColor(entry->width() - 8, entry->height() / 2);
        };
        // "data" is never picked in this test, so its colour stands for an entry without a fill.
        const QColor plain = fillOf(QStringLiteral("data"));
        QVERIFY(fillOf(QStringLiteral("general")) != plain);
        QString before = QStringLiteral("general");
        // Two rounds are needed: the first moves from the entry highlighted at opening to a
        // clicked one, the second from one clicked entry to another.
        for (const QString& id : {QStringLiteral("voice"), QStringLiteral("keyboard")}) {
            view.findChild<QAbstractButton*>(QStringLiteral("nav_") + id)->click();
            // Both fills run out.
            for (const QString& entry : {before, id})
                QTRY_COMPARE(view.findChild<QAbstractButton*>(QStringLiteral("nav_") + entry)
                                 ->findChild<QVariantAnimation*>()
                                 ->state(),
                             QAbstractAnimation::Stopped);
            QVERIFY(fillOf(id) != plain);
            QCOMPARE(fillOf(before), plain);
            before = id;
        }
    }

    // Opening loads the preferences only when none are held, and the profile always.
    void openingLoads_data() {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("settings held") << true << QStringList{"/api/me"};
        QTest::newRow("settings empty") << false << QStringList{"/api/settings", "/api/me"};
    }
    void openingLoads() {
        QFETCH(bool, held);
        QFETCH(QStringList, paths);
        // The preferences must be held before the view is made, since its constructor starts the
        // loading.
        if (held) StateSetup::settings(*state) = Json{{"general", {{"appearance", "dark"}}}};
        SettingsDialog view(*state, QStringLiteral("general"), false);
        QVERIFY(service->waitForRequest(paths.size()));
        QStringList asked;
        for (const FakeRequest& r : service->requests())
            asked << r.path;
        // The two requests may go out in either order, so both lists are sorted. They are then
        // compared whole, so a repeated or extra request recorded by then fails the test too.
        asked.sort();
        paths.sort();
        QCOMPARE(asked, paths);
    }

    // --- Plans ---------------------------------------------------------------------------

    void plansFailureToastsAndOpensNothing_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("notice");
        QTest::newRow("service error")
            << QByteArray(R"({"detail":"Billing is down"})") << 503 << "Billing is down";
        QTest::newRow("plans not a list")
            << QByteArray(R"({"plans":{"id":"pro"}})") << 200 << "Format error: The plans could not be read.";
        QTest::newRow("not a map") << QByteArray("[1,2]") << 200
                                   << "Format error: The plans could not be read.";
    }
    void plansFailureToastsAndOpensNothing() {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, notice);
        service->route("GET", QStringLiteral("/api/me/billing/plans"),
                       FakeReply::json(json::parse(answer), status));
        PageWindow w({1200, 800});
        showUpgradeDialog(w.home, *state);
        // Waiting for the notice comes first on purpose. Before the reply has arrived there is no
        // veil or dialog in any case, and the two checks after it would prove nothing.
        QTRY_COMPARE(w.host->shownText(), notice);
        QVERIFY(!w.window.findChild<QWidget*>(QStringLiteral("veil")));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The current plan and each card's button.
    void planCards_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("profilePlan"); // the profile is on "plus"
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("buttons"); // per card; "-" for none
        QTest::addColumn<QString>("footnote");
        QTest::newRow("current named, payments open")
            << QByteArray(R"({"current":"plus","payments_open":true,"plans":)") << false << "plus"
            << QStringList{"Included", "Your current plan", "Get Pro"}
            << "Cancel any time. Prices in INR, taxes included.";
        // The answer names no current plan, so the one in the profile is used. With payments
        // closed the dearer plan gets no button at all, not a disabled one.
        QTest::newRow("from the profile, payments closed")
            << QByteArray(R"({"plans":)") << true << "plus"
            << QStringList{"Included", "Your current plan", "-"}
            << "Morvik AI is in beta and payments are not open yet.";
        // Only a real true opens payments; the text "yes" counts as closed. With no plan named by
        // the answer or the profile, "free" is taken as the current one.
        QTest::newRow("nothing known: free") << QByteArray(R"({"payments_open":"yes","plans":)") << false
                                             << "free" << QStringList{"Your current plan", "-", "-"}
                                             << "Morvik AI is in beta and payments are not open yet.";
    }
    void planCards() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, profilePlan);
        QFETCH(QString, current);
        QFETCH(QStringList, buttons);
        QFETCH(QString, footnote);
        // The text entry among the plans must be passed over without losing the cards on either
        // side of it. One plan has a fraction and an interval, the others neither, which the price
        // checks at the end rely on.
        Json plans = Json::array({plan("free", "Free", 0), plan("plus", "Plus", 1999.5, "year"), "junk",
                                  plan("pro", "Pro", 4999)});
        // The rows hold JSON cut off after "plans":, so the ending is added to make it parse:
        // {"plans": becomes {"plans":[]}. The empty list is then replaced by the real plans.
        Json body = json::parse(answer + "[]}");
        body["plans"] = plans;
        if (profilePlan)
            StateSetup::me(*state) = Profile::fromJson(Json{{"plan", {{"id", "plus"}, {"name", "Plus"}}}});
        service->route("GET", QStringLiteral("/api/me/billing/plans"), FakeReply::json(body));
        PageWindow w({1200, 800});
        showUpgradeDialog(w.home, *state);
        // The dialog opens only after the plans have been fetched, so it is waited for and then
        // looked up again for use.
        QTRY_VERIFY(qobject_cast<UpgradeDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<UpgradeDialog*>(QApplication::activeModalWidget());
        QCOMPARE(dialog->current(), current);
        QStringList shown;
        for (const char* id : {"free", "plus", "pro"}) {
            auto* card = dialog->findChild<QWidget*>(QStringLiteral("plan_") + QLatin1String(id));
            QVERIFY(card);
            auto* button = card->findChild<QAbstractButton*>(QStringLiteral("planButton"));
            shown << (button ? button->text() : QStringLiteral("-"));
            // Only a button that offers a plan can be pressed; "Included" and "Your current plan"
            // are labels in button form and must be disabled.
            if (button) QCOMPARE(button->isEnabled(), button->text().startsWith(QStringLiteral("Get ")));
        }
        QCOMPARE(shown, buttons);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("upgradeFootnote"))->text(), footnote);
        // Prices: plain digits, a fraction kept, the interval after it.
        auto* plus = dialog->findChild<QWidget*>(QStringLiteral("plan_plus"));
        QCOMPARE(plus->findChild<QLabel*>(QStringLiteral("planPrice"))->text(), QStringLiteral("₹1999.5"));
        QCOMPARE(plus->findChild<QLabel*>(QStringLiteral("planInterval"))->text(), QStringLiteral(" / year"));
        auto* free = dialog->findChild<QWidget*>(QStringLiteral("plan_free"));
        QCOMPARE(free->findChild<QLabel*>(QStringLiteral("planPrice"))->text(), QStringLiteral("₹0"));
        QCOMPARE(free->findChild<QLabel*>(QStringLiteral("planInterval"))->text(),
                 QStringLiteral(" / month"));
        dialog->findChild<QToolButton*>(QStringLiteral("upgradeClose"))->click();
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // The price is the service's number as plain text: no grouping, no padded paise.
    void planPrices_data() {
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << QByteArray("0") << "₹0";
        // The rows are parsed as JSON, so 0.0 arrives as a fraction and 0 as a whole number, and
        // both must read the same.
        QTest::newRow("zero as a fraction") << QByteArray("0.0") << "₹0";
        QTest::newRow("whole") << QByteArray("499") << "₹499";
        QTest::newRow("whole as a fraction") << QByteArray("499.0") << "₹499";
        QTest::newRow("one decimal") << QByteArray("1999.5") << "₹1999.5";
        // 99.99 has no exact binary form, so this also shows that no stray digits appear behind
        // it.
        QTest::newRow("two decimals") << QByteArray("99.99") << "₹99.99";
        // Seven digits would also show a price written with six significant digits, which would
        // come out as 1.23457e+06.
        QTest::newRow("no grouping") << QByteArray("1234567") << "₹1234567";
    }
    void planPrices() {
        QFETCH(QByteArray, price);
        QFETCH(QString, shown);
        Json body{{"plans", Json::array({plan("pro", "Pro", json::parse(price))})}};
        service->route("GET", QStringLiteral("/api/me/billing/plans"), FakeReply::json(body));
        PageWindow w({1200, 800});
        showUpgradeDialog(w.home, *state);
        QTRY_VERIFY(qobject_cast<UpgradeDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<UpgradeDialog*>(QApplication::activeModalWidget());
        auto* card = dialog->findChild<QWidget*>(QStringLiteral("plan_pro"));
        QCOMPARE(card->findChild<QLabel*>(QStringLiteral("planPrice"))->text(), shown);
        dialog->findChild<QToolButton*>(QStringLiteral("upgradeClose"))->click();
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // The cards stand in a row from 700 of available width, in a column below.
    void cardsRowOrColumn_data() {
        QTest::addColumn<int>("available");
        QTest::addColumn<bool>("row");
        QTest::newRow("700") << 700 << true;
        QTest::newRow("699") << 699 << false;
        QTest::newRow("912, the widest") << 912 << true;
    }
    void cardsRowOrColumn() {
        QFETCH(int, available);
        QFETCH(bool, row);
        service->route("GET", QStringLiteral("/api/me/billing/plans"),
                       FakeReply::json(Json{{"plans", {plan("free", "Free", 0), plan("pro", "Pro", 4999)}}}));
        // Works back from the width wanted for the cards: the dialog is 48 narrower than the
        // window and has its padding on both sides. The first check below confirms the sum, so a
        // change to either margin fails there and not at the row or column.
        PageWindow w(QSize(available + 2 * UpgradeDialog::padding + 48, 900));
        showUpgradeDialog(w.home, *state);
        QTRY_VERIFY(qobject_cast<UpgradeDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<UpgradeDialog*>(QApplication::activeModalWidget());
        QCOMPARE(dialog->width() - 2 * UpgradeDialog::padding, available);
        QCOMPARE(dialog->cardsInRow(), row);
        auto* free = dialog->findChild<QWidget*>(QStringLiteral("plan_free"));
        auto* pro = dialog->findChild<QWidget*>(QStringLiteral("plan_pro"));
        QTRY_VERIFY(pro->geometry().isValid());
        // In a column the second card starts lower than the first; in a row it does not.
        QCOMPARE(pro->y() > free->y(), !row);
        // Stacked, each card is as high as its content, with no room left empty inside it.
        if (!row)
            for (const QWidget* card : {free, pro})
                QCOMPARE(card->height(), card->hasHeightForWidth() ? card->heightForWidth(card->width())
                                                                   : card->sizeHint().height());
    }

    // A checkout opens a web address in the browser; any other address opens nothing and the
    // message (or "Noted.") shows instead; a failure shows its text.
    void checkout_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("notice");
        // An empty notice marks the row where the browser is expected to open; the test chooses
        // its checks by that column.
        QTest::newRow("https page") << QByteArray("{\"available\":true,\"url\":\"https://pay.example/c/1\"}")
                                    << 200 << "https://pay.example/c/1"
                                    << "";
        QTest::newRow("script address")
            << QByteArray(R"({"available":true,"url":"javascript:x","message":"Soon"})") << 200 << ""
            << "Soon";
        QTest::newRow("file address, no message")
            << QByteArray("{\"available\":true,\"url\":\"file:///etc/passwd\"}") << 200 << ""
            << "Noted.";
        // "available" decides before the address does: even a web address is not opened when it is
        // false.
        QTest::newRow("not available, with a url")
            << QByteArray("{\"available\":false,\"url\":\"https://pay.example\",\"message\":\"Waitlist\"}")
            << 200 << ""
            << "Waitlist";
        QTest::newRow("available without a url") << QByteArray(R"({"available":true})") << 200 << ""
                                                 << "Noted.";
        QTest::newRow("failure") << QByteArray(R"({"detail":"Try later"})") << 500 << ""
                                 << "Try later";
    }
    void checkout() {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, opened);
        QFETCH(QString, notice);
        // payments_open has to be true here, because without it the Pro card has no button to
        // press.
        service->route("GET", QStringLiteral("/api/me/billing/plans"),
                       FakeReply::json(Json{{"plans", {plan("free", "Free", 0), plan("pro", "Pro", 4999)}},
                                            {"payments_open", true}}));
        service->route("POST", QStringLiteral("/api/me/billing/checkout"),
                       FakeReply::json(json::parse(answer), status));
        PageWindow w({1200, 800});
        showUpgradeDialog(w.home, *state);
        QTRY_VERIFY(qobject_cast<UpgradeDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<UpgradeDialog*>(QApplication::activeModalWidget());
        auto* get = dialog->findChild<QWidget*>(QStringLiteral("plan_pro"))
                        ->findChild<QAbstractButton*>(QStringLiteral("planButton"));
        QCOMPARE(get->text(), QStringLiteral("Get Pro"));
        get->click();
        // Two requests are due, the plans and then the checkout, so the list of POST requests has
        // an entry before first() is called on it.
        QVERIFY(service->waitForRequest(2));
        const auto sent = service->requestsTo("POST", QStringLiteral("/api/me/billing/checkout"));
        // The body is compared as exact text, so an added key or a blank would fail as well as a
        // wrong plan id.
        QCOMPARE(QString::fromUtf8(sent.first().body), QStringLiteral(R"({"plan":"pro"})"));
        if (notice.isEmpty()) {
            QTRY_COMPARE(links->opened, QStringList{opened});
        } else {
            // Over the dialog, which stays open, where it is seen.
            QTRY_COMPARE(NoticeHost::find(&w.window)->shownText(), notice);
            // The host is found through the page window but must now sit in the dialog. Left in
            // the page window, the notice would be behind the modal dialog.
            QCOMPARE(NoticeHost::find(&w.window)->window(), dialog);
            // Checked after the notice has appeared, when the answer has been dealt with; earlier
            // the list would be empty in any case.
            QVERIFY(links->opened.isEmpty());
        }
        QVERIFY(QApplication::activeModalWidget() == dialog); // the dialog stays open
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because a class with Q_OBJECT is defined in a .cpp, and it must follow the class it describes.
QTEST_MAIN(TstSettingsDialog)
#include "tst_settings_dialog.moc"
