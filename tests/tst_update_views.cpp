/*
 * Checks what the update strip and the blocking update layer show for a given update state, and
 * what their buttons do. Most tests build a state with offer(), place a view in a Host window,
 * call refresh() and read the child widgets by object name through child() and shown(). Two tests
 * leave refresh() alone and go through an AppState, so the view has to follow the state by itself.
 * initEach() applies the light theme and prepares the state before each test, so a test that
 * switches the theme does not affect the next.
 */
#include "main/KeltoApp.h"
#include "screens/updates/UpdateBanner.h"
#include "screens/updates/UpdateGate.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

// QTest keeps each data column in a QVariant, so both types must be known to Qt's meta-type system
// before addColumn() and QFETCH use them. The macro has to stand at global scope, outside the
// namespace below.
Q_DECLARE_METATYPE(UpdateViewState)
Q_DECLARE_METATYPE(Brightness)

namespace {

// Builds the state a view is refreshed with. No progress and a progress of 0.0 are different
// cases: the first is an offer that waits for a click, the second an install that has just begun.
UpdateViewState offer(const QString& version, const QString& notes, bool required,
                      std::optional<double> progress = std::nullopt,
                      std::optional<QString> error = std::nullopt) {
    UpdateViewState v;
    // The build number and the address are fixed because these tests vary and compare just the
    // version, the notes and the required flag.
    v.update = AppUpdate{version, 57, QStringLiteral("https://cdn.example/m.zip"), notes, required};
    v.progress = progress;
    v.error = error;
    return v;
}

// Searches the whole subtree, not just direct children. The result is null when no descendant has
// both this name and this type.
template <class T> T* child(QWidget& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// The texts a view shows right now, by object name ("-" for a hidden one).
QString shown(QWidget& parent, const char* name) {
    auto* label = child<QLabel>(parent, name);
    // A missing label gives "?", so a changed object name shows up as a readable mismatch and is
    // not confused with a hidden label.
    if (!label) return QStringLiteral("?");
    // isVisibleTo() asks whether the label would show if the parent did, so the answer does not
    // depend on the parent's own visibility.
    return label->isVisibleTo(&parent) ? label->text() : QStringLiteral("-");
}

// A window without a layout holding the view at a fixed size, so that views changing their size
// hints do not resize a top-level window.
struct Host {
    QWidget window;
    explicit Host(QSize size) {
        window.resize(size);
        window.show();
    }
    // Passes the window as the last constructor argument, in the place of the usual parent, so T
    // needs a constructor that ends in one. Use the returned pointer only while the Host lives.
    template <class T, class... Args> T* make(Args&&... args) {
        auto* view = new T(std::forward<Args>(args)..., &window);
        // No layout places the view, so it gets the window's full area by hand.
        view->setGeometry(QRect(QPoint(0, 0), window.size()));
        // The window is already on screen, and Qt keeps a child added to a visible parent hidden
        // until it is shown explicitly.
        view->show();
        return view;
    }
};

} // namespace

// The optional-update strip and the required-update layer, offscreen.
class TstUpdateViews : public TestCase, public StateTestBed {
    Q_OBJECT

    void initEach() override {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        QVERIFY(start());
        makeState(false);
    }

private Q_SLOTS:
    // QtTest calls this after each data row, also when the row failed.
    void cleanup() { stop(); }

    void bannerTexts_data() {
        QTest::addColumn<UpdateViewState>("view");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("second"); // notes | percent | error, "-" when hidden
        QTest::addColumn<int>("barMaximum"); // -1: no bar
        QTest::addColumn<QString>("button");
        QTest::newRow("with notes") << offer("1.4.2", "Faster", false) << "Morvik AI 1.4.2 is ready."
                                    << "Faster|-|-" << -1 << "Update now";
        QTest::newRow("no version, no notes") << offer("", "", false) << "Morvik AI is ready."
                                              << "-|-|-" << -1 << "Update now";
        // Progress 0.0 already counts as installing. The bar's maximum of 0 is Qt's busy
        // indicator, which moves without claiming an amount.
        QTest::newRow("starting") << offer("2", "n", false, 0.0) << "Morvik AI 2 is ready."
                                  << "-|0%|-" << 0 << "Updating\u2026";
        // 0.125 is 12.5 percent and exact in binary, so the expected 13% tests the rounding of a
        // true half. The maximum of 1000 lets the bar move in steps finer than a percent.
        QTest::newRow("half way rounds up") << offer("2", "n", false, 0.125) << "Morvik AI 2 is ready."
                                            << "-|13%|-" << 1000 << "Updating\u2026";
        // After a failure there is no progress any more, so the button offers the update again,
        // and the error takes the place of the notes "n".
        QTest::newRow("failed") << offer("2", "n", false, std::nullopt, QString("download failed (404)"))
                                << "Morvik AI 2 is ready."
                                << "-|-|download failed (404)" << -1 << "Update now";
    }
    void bannerTexts() {
        QFETCH(UpdateViewState, view);
        QFETCH(QString, title);
        QFETCH(QString, second);
        QFETCH(int, barMaximum);
        QFETCH(QString, button);
        Host host({900, 80});
        UpdateBanner& banner = *host.make<UpdateBanner>();
        banner.refresh(view);
        QVERIFY(banner.isVisible());
        QCOMPARE(shown(banner, "updateBannerTitle"), title);
        // Joining the three labels in a fixed order puts them in one comparison, so a failure also
        // shows which of the others was visible by mistake.
        QCOMPARE(QStringList({shown(banner, "updateBannerNotes"), shown(banner, "updateBannerPercent"),
                              shown(banner, "updateBannerError")})
                     .join(QLatin1Char('|')),
                 second);
        auto* bar = child<QProgressBar>(banner, "updateBannerProgress");
        // 0 is a valid maximum here, the busy bar, so a hidden bar is mapped to -1.
        QCOMPARE(bar->isVisibleTo(&banner) ? bar->maximum() : -1, barMaximum);
        auto* install = child<QPushButton>(banner, "updateInstall");
        QCOMPARE(install->text(), button);
        // While an install runs, a second click must not start another one, and there is nothing
        // left to postpone.
        QCOMPARE(install->isEnabled(), !view.installing());
        QCOMPARE(child<QPushButton>(banner, "updateLater")->isVisibleTo(&banner), !view.installing());
    }

    // Every text of the strip, its failure included, reads as body text on the strip's tint.
    void bannerTextsReadOnItsTint_data() {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("light") << Brightness::Light;
        QTest::newRow("dark") << Brightness::Dark;
    }
    void bannerTextsReadOnItsTint() {
        QFETCH(Brightness, brightness);
        // Replaces the light theme from initEach() before the banner is built and the tint is
        // read, so ink and background come from the same theme.
        KeltoThemeX::apply(buildTheme(brightness, QStringLiteral("default"), false));
        Host host({900, 80});
        UpdateBanner& banner = *host.make<UpdateBanner>();
        // The failure state hides the notes and the percentage, but their palettes can be read all
        // the same, so one refresh covers all four labels.
        banner.refresh(offer("2", "n", false, std::nullopt, QString("download failed (404)")));
        const QColor tint = KeltoThemeX::tokens().accentSoft;
        for (const char* name :
             {"updateBannerTitle", "updateBannerNotes", "updateBannerPercent", "updateBannerError"}) {
            const QColor ink = child<QLabel>(banner, name)->palette().color(QPalette::WindowText);
            // 4.5 to 1 is the usual accessibility minimum for text of normal size. The message
            // names the label and its measured ratio.
            QVERIFY2(
                contrast::ratio(ink, tint) >= 4.5,
                qPrintable(QStringLiteral("%1 reads at %2 : 1").arg(name).arg(contrast::ratio(ink, tint))));
        }
    }

    void bannerLongTextsAreCut() {
        Host host({500, 80});
        UpdateBanner& banner = *host.make<UpdateBanner>();
        // 80 times five characters make 400, far more than one line of a strip 500 pixels wide can
        // hold.
        const QString notes = QStringLiteral("word ").repeated(80);
        banner.refresh(offer("2", notes, false));
        // Where the text is cut depends on the width the label really gets, so the window has to
        // be exposed before the text is read.
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        const QString line = shown(banner, "updateBannerNotes");
        QVERIFY(line.endsWith(QChar(0x2026)));
        QVERIFY(line.size() < notes.size());
        banner.refresh(offer("2", notes, false, std::nullopt, notes));
        auto* error = child<QLabel>(banner, "updateBannerError");
        QVERIFY(error->text().endsWith(QChar(0x2026)));
        // An error may take two lines. With a line spacing of 16 and no margin the limit is 2 * 16
        // + 0 + 2 = 34 pixels, where the last 2 are slack.
        QVERIFY(error->height() <= 2 * error->fontMetrics().lineSpacing() + 2 * error->margin() + 2);
    }

    // Each row is a different reason to hide: no offer at all, a required one that belongs to the
    // gate, and one the user has put off.
    void bannerHides_data() {
        QTest::addColumn<UpdateViewState>("view");
        QTest::newRow("nothing offered") << UpdateViewState{};
        QTest::newRow("required") << offer("2", "", true);
        UpdateViewState dismissed = offer("2", "", false);
        dismissed.dismissed = true;
        QTest::newRow("dismissed") << dismissed;
    }
    void bannerHides() {
        QFETCH(UpdateViewState, view);
        Host host({600, 80});
        UpdateBanner& banner = *host.make<UpdateBanner>();
        // Shows the strip with a plain offer first, so that its absence later is the work of the
        // second refresh().
        banner.refresh(offer("1", "", false));
        QVERIFY(banner.isVisible());
        banner.refresh(view);
        QVERIFY(!banner.isVisible());
    }

    void laterHidesTheStripThroughTheState() {
        // The offer is in the state before the banner is built, because this test hands the banner
        // the state and never calls refresh().
        StateSetup::availableUpdate(*state) =
            AppUpdate{QStringLiteral("2"), 2, QStringLiteral("https://x/y.zip"), {}, false};
        Host host({600, 80});
        UpdateBanner& banner = *host.make<UpdateBanner>(*state);
        QVERIFY(banner.isVisible());
        QTest::mouseClick(child<QPushButton>(banner, "updateLater"), Qt::LeftButton);
        QVERIFY(state->updateDismissed());
        // The state changes within the click, but the strip may follow in a later turn of the
        // event loop, so this check retries.
        QTRY_VERIFY(!banner.isVisible());
    }

    void gateTexts_data() {
        QTest::addColumn<UpdateViewState>("view");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("error");
        // Ends in a blank, since each row appends its second sentence directly.
        const QString intro = QStringLiteral("This version of Morvik AI is no longer supported. ");
        QTest::newRow("version and notes")
            << offer("3.0", "Big changes", true) << intro + "Version 3.0 takes a minute to install."
            << "Big changes"
            << "-"
            << "-";
        // Without a version the sentence speaks of "The new version", so no gap is left where the
        // number would stand.
        QTest::newRow("no version") << offer("", "", true)
                                    << intro + "The new version takes a minute to install."
                                    << "-"
                                    << "-"
                                    << "-";
        QTest::newRow("installing") << offer("3.0", "", true, 0.125)
                                    << intro + "Version 3.0 takes a minute to install."
                                    << "-"
                                    << "Downloading 13% \u2014 Morvik AI restarts by itself"
                                    << "-";
        QTest::newRow("failed") << offer("3.0", "", true, std::nullopt,
                                         QString("could not unpack the update"))
                                << intro + "Version 3.0 takes a minute to install."
                                << "-"
                                << "-"
                                << "could not unpack the update";
    }
    void gateTexts() {
        QFETCH(UpdateViewState, view);
        QFETCH(QString, text);
        QFETCH(QString, notes);
        QFETCH(QString, progress);
        QFETCH(QString, error);
        Host host({800, 600});
        // The texts do not depend on what lies below the gate, so it gets no page here.
        UpdateGate& gate = *host.make<UpdateGate>(static_cast<QWidget*>(nullptr));
        gate.refresh(view);
        QWidget& layer = *gate.layer();
        QVERIFY(layer.isVisible());
        QCOMPARE(shown(layer, "updateGateHeading"), QStringLiteral("Update required"));
        QCOMPARE(shown(layer, "updateGateText"), text);
        QCOMPARE(shown(layer, "updateGateNotes"), notes);
        QCOMPARE(shown(layer, "updateGateProgressText"), progress);
        QCOMPARE(shown(layer, "updateGateError"), error);
        // The button and the bar take turns: an install in progress hides the first and shows the
        // second.
        QCOMPARE(child<QPushButton>(layer, "updateInstall")->isVisibleTo(&layer), !view.installing());
        QCOMPARE(child<QProgressBar>(layer, "updateGateProgress")->isVisibleTo(&layer), view.installing());
        // The widget around the notes stays at 420 pixels or less although the window is 800 wide,
        // which keeps the lines readable.
        QVERIFY(child<QWidget>(layer, "updateGateNotes")->parentWidget()->width() <= 420);
    }

    void gateCoversAndBlocksThePage() {
        // The page is itself a button, so each click or key that gets through to it can be
        // counted.
        auto* page = new QPushButton(QStringLiteral("under"));
        int pageClicks = 0;
        connect(page, &QPushButton::clicked, this, [&] { ++pageClicks; });
        Host host({800, 600});
        UpdateGate& gate = *host.make<UpdateGate>(static_cast<QWidget*>(page));
        int installs = 0;
        connect(&gate, &UpdateGate::installClicked, this, [&] { ++installs; });
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));

        gate.refresh(offer("2", "", false)); // optional: the page stays usable
        QVERIFY(!gate.layer()->isVisible());
        QTest::mouseClick(page, Qt::LeftButton);
        QCOMPARE(pageClicks, 1);

        gate.refresh(offer("2", "", true));
        // The layer's geometry is relative to the gate, so covering it fully means starting at 0,0
        // with the gate's 800 by 600.
        QCOMPARE(gate.layer()->geometry(), gate.rect());
        // What lies under a point of the page is now the layer, and the page takes no keys.
        QWidget* hit = gate.childAt(QPoint(5, 5));
        // childAt() returns the deepest widget at the point, which may be the layer or something
        // inside it.
        QVERIFY(hit == gate.layer() || gate.layer()->isAncestorOf(hit));
        QVERIFY(!page->isEnabled());
        // Aims at the corner, because QTest would otherwise click the middle, where the layer's
        // own content may lie.
        QTest::mouseClick(gate.layer(), Qt::LeftButton, {}, QPoint(5, 5));
        // Space triggers an enabled button, so the count staying at 1 shows that keys are blocked
        // as well as clicks.
        QTest::keyClick(page, Qt::Key_Space);
        QCOMPARE(pageClicks, 1);
        QTest::mouseClick(child<QPushButton>(*gate.layer(), "updateInstall"), Qt::LeftButton);
        QCOMPARE(installs, 1);

        gate.refresh(UpdateViewState{}); // the announcement went away: the gate lifts
        QVERIFY(!gate.layer()->isVisible());
        QVERIFY(page->isEnabled());
    }

    void gateCoversTheSignInPage() {
        Host host({900, 700});
        KeltoApp& root = *host.make<KeltoApp>();
        AppState* rootState = root.createState();
        // Uses the state the root widget created, not the one from initEach(). The offer is
        // required, so the dismissal below must not keep the layer away.
        StateSetup::availableUpdate(*rootState) =
            AppUpdate{QStringLiteral("2"), 2, QStringLiteral("https://x/y.zip"), {}, true};
        rootState->dismissUpdate(); // any change notification
        QTRY_VERIFY(root.gate()->layer()->isVisible());
        QCOMPARE(root.homePage()->objectName(), QStringLiteral("signInPage"));
        QVERIFY(root.gate()->layer()->isVisible());
        // The sign-in page sits inside the page the gate disables. Qt disables descendants along
        // with their ancestor, which the next check relies on.
        QVERIFY(root.gate()->page()->isAncestorOf(root.homePage()));
        QVERIFY(!root.homePage()->isEnabled());
    }
};

// Widgets need a QApplication, which this macro creates. The class is declared in a .cpp file, so
// its moc output has to be included here as well.
QTEST_MAIN(TstUpdateViews)
#include "tst_update_views.moc"
