/*
 * Checks the life overview, a Qt widget that shows areas and their sections as an orbit or as a
 * compact list, from its geometry and highlight rules up to taps, animation and repainting. The
 * pure functions get plain numbers or hand-built scenes. The widget tests fill the application
 * state with made-up areas, open a window on it, usually bring the intro to its end and hold the
 * loop, and then read back hubs, satellites, cards and panel text. The painting tests draw one
 * scene in two ways and compare the images. The state is filled before the window is built; a
 * later change has to be followed by the state's changed signal to reach the widgets.
 */
#include "screens/Router.h"
#include "screens/dashboards/DashboardScreen.h"
#include "screens/life/Life360.h"
#include "screens/life/LifeParts.h"
#include "screens/life/OrbitGeometry.h"
#include "screens/life/OrbitPainter.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoTheme.h"
#include "theme/KeltoThemeX.h"
#include "ui/Navigator.h"
#include "ui/UserAvatar.h"
#include "ui/WindowCovered.h"

#include <QConicalGradient>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

using namespace life;

// An area of the fixture: its group, how many sections, and how many of them need the user.
struct AreaSpec {
    // The defaults let a fixture name only what matters: {"money", 2} is two sections, both with
    // data and neither needing the user. They also make the type default constructible, as Qt's
    // meta type system expects of a value it stores. The group is kept as a bare pointer, so it
    // has to outlive the spec; the fixtures pass string literals.
    AreaSpec(const char* group = "", int sections = 0, int needing = 0, int withData = -1)
        : group(group)
        , sections(sections)
        , needing(needing)
        , withData(withData) {}
    const char* group;
    int sections;
    int needing;
    int withData; // -1: all
};

// Lets a list of areas be a column of a data-driven test. The macro has to stand outside any
// namespace, which is why AreaSpec is declared before the anonymous one.
Q_DECLARE_METATYPE(QList<AreaSpec>)

namespace {

// Dashboards and catalogue for the given areas, in that order. Section j of area a is "a-j";
// needing sections have high = needing − j so the needs-you order is known.
void fill(AppState& state, const QList<AreaSpec>& areas) {
    // Both lists are built afresh and replace what the state held, so a second fill leaves nothing
    // of the first. No signal is sent from here: a test that fills again with a window open has to
    // emit changed itself.
    QList<DashboardSummary> dashboards;
    QList<CategoryInfo> categories;
    int order = 0;
    for (const AreaSpec& spec : areas) {
        for (int j = 0; j < spec.sections; ++j) {
            const QString id = QStringLiteral("%1-%2").arg(QLatin1String(spec.group)).arg(j);
            // Data is given to the first withData sections only: {"money", 4, 2, 3} makes money-0
            // to money-2 with data and money-3 without.
            Json map{{"category", id.toStdString()},
                     {"title", QStringLiteral("Section %1").arg(id).toStdString()},
                     {"icon", "📄"},
                     {"has_data", spec.withData < 0 || j < spec.withData},
                     {"headline", "A headline"}};
            // Sections that need nobody get no "high" at all. An area's highs add up over its
            // sections, so needing = 2 gives 2 + 1 = 3, the number the panel and the compact list
            // then show as "3 need you".
            if (j < spec.needing) map["high"] = spec.needing - j;
            dashboards << DashboardSummary::fromJson(map);
            CategoryInfo category;
            category.id = id;
            category.groupId = QLatin1String(spec.group);
            // Every section of an area carries the area's own position, so the order ranks the
            // areas and says nothing about the sections within one.
            category.order = order;
            categories << category;
        }
        ++order;
    }
    StateSetup::dashboards(state) = dashboards;
    StateSetup::dashboardsLoaded(state) = true;
    StateSetup::categories(state) = categories;
}

// A window like the root view's whose home page holds the overview.
struct Window : PageWindow {
    // Borrowed from the widget tree, which owns it; valid as long as the window is.
    Life360* life;

    // The page is built by a callback that the base class runs with its stack, so the overview can
    // be looked up only in the constructor body, once the base is complete.
    Window(AppState& state, QSize size)
        : PageWindow(size, [&state](QStackedWidget* stack) {
            auto* page = new QWidget(stack);
            auto* column = new QVBoxLayout(page);
            // Without margins the overview gets the full width of the page, so the window widths
            // in the tests can be compared directly with the width at which the layout switches.
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(lifeOverview(state, page));
            // The stretch takes up the spare height, so the overview keeps the height it asks for
            // and the tests can compare the two.
            column->addStretch(1);
            return page;
        }) {
        life = home->findChild<Life360*>();
    }
    bool exposed() { return QTest::qWaitForWindowExposed(&window); }
    // The intro at its end and the loop held, so nothing moves unless the test moves it.
    void settle() {
        // The intro exists only once the orbit has been shown, so settle suits windows that are
        // wide enough and hold at least three areas. In a compact layout this wait would run out.
        QTRY_VERIFY(life->introAnimation());
        // Jumping to the full duration also stops the animation, as Qt does for one that reaches
        // its end. Elements are then at full size and the painter's progress is 1, which the
        // pulses need.
        life->introAnimation()->setCurrentTime(Life360::introMs);
        QTRY_VERIFY(life->loopAnimation());
        // Paused rather than stopped: the tests can still set the loop's current time by hand, and
        // no timer tick comes between two of their steps.
        life->loopAnimation()->pause();
    }
};

// The point is in the widget's own coordinates and is rounded to a whole pixel, so a circle's
// centre can be passed as it is.
void tap(QWidget* widget, QPointF at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.toPoint());
}

QString panelTitle(Life360* life) {
    // The panel is asked for anew on each call, because a tap may have put another one in its
    // place; a kept pointer could refer to the old one.
    return life->panel()->findChild<QLabel*>(QStringLiteral("panelTitle"))->text();
}

QString panelSubtitle(Life360* life) {
    return life->panel()->findChild<QLabel*>(QStringLiteral("panelSubtitle"))->text();
}

QStringList panelCards(Life360* life) {
    QStringList out;
    // The ids come in the grid's order, so a comparison checks the ranking as well as the choice
    // of sections.
    for (SectionCard* card : life->panel()->grid()->cards())
        out << card->section().id();
    return out;
}

// Three areas for the highlight rules: money has two sections with data, health one with and one
// without, home one without (no data at all).
OrbitScene highlightScene(const QString& selected, const QString& hovered, double scale = 1,
                          double progress = 1) {
    // Title and headline are left out, as the highlight rules depend on the ids and on whether
    // there is data.
    auto section = [](const char* id, bool has) {
        return Section{DashboardSummary::fromJson(Json{{"category", id}, {"has_data", has}})};
    };
    auto area = [](const char* id, QColor color, QList<Section> sections) {
        Area out;
        out.id = QLatin1String(id);
        out.color = color;
        out.sections = std::move(sections);
        return out;
    };
    OrbitScene scene;
    scene.scale = scale;
    scene.progress = progress;
    // An empty name leaves the optional unset. That keeps "nothing picked" apart from a picked
    // area with an empty id, which would make the other areas faint.
    if (!selected.isEmpty()) scene.selected = selected;
    // One field serves for both kinds: it holds an area's id when a hub is under the pointer and a
    // section's id when a satellite is. The tables below use "money" for the first and "bank" for
    // the second.
    if (!hovered.isEmpty()) scene.hovered = hovered;
    for (const Area& a : {area("money", Qt::darkGreen, {section("bank", true), section("cards", true)}),
                          area("health", Qt::red, {section("labs", true), section("gym", false)}),
                          area("home", Qt::blue, {section("rent", false)})}) {
        // Positions stay at the origin. The functions tested with this scene give widths and
        // opacities, so no place on the orbit is needed.
        scene.hubs.append({a, QPointF()});
        for (const Section& s : a.sections)
            scene.satellites.append({s, a.id, a.color, QPointF(), QPointF()});
    }
    return scene;
}

// Every item of the orbit box in the order they are stacked, bottom first.
QList<OrbitItem*> orbitItems(Life360* life) {
    QList<OrbitItem*> out;
    // Siblings are listed in stacking order, which is the order in which the toolkit paints them.
    // Painting the items in this order therefore puts overlapping ones on top of each other as on
    // screen.
    for (QObject* child : life->orbitPainter()->parentWidget()->children())
        if (auto* item = qobject_cast<OrbitItem*>(child)) out << item;
    return out;
}

// The largest difference of any channel of any pixel.
int worstDifference(const QImage& a, const QImage& b) {
    // Both images have to be of the same size and have 32 bits a pixel: the second is read by the
    // bounds of the first, and each line is taken as an array of QRgb. Shifts 0, 8, 16 and 24 pick
    // blue, green, red and alpha, so a change of colour counts even where the coverage is the
    // same.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* x = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* z = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int i = 0; i < a.width(); ++i)
            for (int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(int((x[i] >> shift) & 0xff) - int((z[i] >> shift) & 0xff)));
    }
    return worst;
}

// Counts what would mean a widget was made, dropped, moved or restyled.
class WidgetChurn : public QObject {
public:
    int events = 0;
    // The filter is put on the widgets that exist at this moment. One made later is noticed
    // through the ChildAdded event of its watched parent, so it needs no filter of its own to be
    // counted.
    void watch(QWidget* root) {
        root->installEventFilter(this);
        for (QWidget* child : root->findChildren<QWidget*>())
            child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::StyleChange:
        // A polish follows when a widget is first shown or gets a new style, so work on styles is
        // counted even when no geometry changes.
        case QEvent::Polish:
            ++events;
            break;
        default:
            break;
        }
        // Returning false passes the event on. Swallowing it would change the behaviour that is
        // being measured.
        return false;
    }
};

} // namespace

// Holds one test function per behaviour, many of them with a _data function that supplies the
// rows. Qt Test runs the function once for each row, so a row starts with its own state and, where
// one is used, its own window.
class TstLifeOverview : public TestCase, public StateTestBed {
    Q_OBJECT

    void initEach() override {
        // The theme is global and outlives a test, and the theme test ends on the dark one, so the
        // light theme is put back before anything is built.
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        // The order counts: the test bed is started first, then the state is made, and the route
        // is added to the service last, before any test can open a dashboard.
        QVERIFY(start());
        makeState();
        // Opened dashboards ask for their document; these tests only look at what was opened.
        service->route("GET", QStringLiteral("/api/dashboards/*"), FakeReply::json(Json::object()).held());
    }

private Q_SLOTS:
    void initTestCase() { allowOffscreenWindowLimits(); }
    // Qt Test calls this after each test function and each of its rows, also when a check has
    // failed, so the next start finds nothing running.
    void cleanup() { stop(); }

    // --- Geometry ----------------------------------------------------------------------------

    void geometry_data() {
        QTest::addColumn<double>("windowHeight");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("H");
        QTest::addColumn<double>("W");
        QTest::addColumn<double>("s");
        QTest::addColumn<double>("e");
        QTest::addColumn<double>("f");
        QTest::addColumn<QPointF>("firstHub");
        // The rows fit H = window height − 200, held between 420 and 680, and W = the smaller of
        // the width and 1.95 H. Here H = 600 and 1.95 × 600 = 1170, so the width of 1000 stands.
        // The scale is 600 / 720 = 0.8333, and the first hub lies 178 × 0.8068 = 143.6 above the
        // centre at 300, so at 156.40.
        QTest::newRow("800 high, 1000 wide")
            << 800.0 << 1000.0 << 600.0 << 1000.0 << 0.8333 << 1.3430 << 0.8068 << QPointF(500, 156.40);
        // 600 − 200 = 400 is raised to 420, and 1.95 × 420 = 819 cuts the width. 420 / 720 would
        // be 0.583, so this row also shows the scale's own lower bound of 0.6.
        QTest::newRow("600 high: lower bound")
            << 600.0 << 1000.0 << 420.0 << 819.0 << 0.6 << 1.1104 << 0.5635 << QPointF(409.5, 109.70);
        QTest::newRow("900 high, very wide: box 1.95 H")
            << 900.0 << 2000.0 << 680.0 << 1326.0 << 0.9444 << 1.8013 << 0.9143 << QPointF(663, 177.25);
        // 2000 − 200 is cut to 680, so the scale and the first hub's height are those of the row
        // above. The width of 1240 is below 1.95 × 680 = 1326 and is kept, so only the horizontal
        // stretch e differs.
        QTest::newRow("tall window: upper bound")
            << 2000.0 << 1240.0 << 680.0 << 1240.0 << 0.9444 << 1.6767 << 0.9143 << QPointF(620, 177.25);
    }
    void geometry() {
        QFETCH(double, windowHeight);
        QFETCH(double, width);
        const OrbitGeometry g = orbitGeometry(windowHeight, width, {3, 3, 3});
        QFETCH(double, H);
        QFETCH(double, W);
        QFETCH(double, s);
        QFETCH(double, e);
        QFETCH(double, f);
        QFETCH(QPointF, firstHub);
        QCOMPARE(g.H, H);
        QCOMPARE(g.W, W);
        // The tolerances follow the table, which gives scale and stretches to four decimals and
        // the hub to two. H and W come out as round numbers and are compared directly.
        QVERIFY2(qAbs(g.s - s) < 1e-4, qPrintable(QString::number(g.s)));
        QVERIFY2(qAbs(g.e - e) < 1e-4, qPrintable(QString::number(g.e)));
        QVERIFY2(qAbs(g.f - f) < 1e-4, qPrintable(QString::number(g.f)));
        QCOMPARE(g.center, QPointF(W / 2, H / 2));
        QVERIFY2(qAbs(g.hubs[0].x() - firstHub.x()) < 0.01 && qAbs(g.hubs[0].y() - firstHub.y()) < 0.01,
                 qPrintable(QStringLiteral("%1,%2").arg(g.hubs[0].x()).arg(g.hubs[0].y())));
    }

    void sectorsFollowTheWeights() {
        const OrbitGeometry g = orbitGeometry(800, 1000, {2, 4, 3});
        // An area with few sections still gets room: its count of 2 is raised to a weight of 2.8,
        // while 4 and 3 are taken as they are. The sum is then 9.8, not 9.
        QCOMPARE(g.weights, (QList<double>{2.8, 4, 3}));
        // Sectors: 2.8, 4 and 3 of 9.8; the first is centred straight up.
        const double unit = 2 * M_PI / 9.8;
        // Angles grow clockwise on the screen because y points down, so −π/2 is straight up.
        // Neighbouring hubs are half of each sector apart: one unit is 360° / 9.8 = 36.7°, so the
        // second hub lies 3.4 units or about 125° after the first and the third 3.5 units or about
        // 129° further on.
        QVERIFY(qAbs(g.hubAngles[0] + M_PI / 2) < 1e-9);
        QVERIFY(qAbs(g.hubAngles[1] - g.hubAngles[0] - (2.8 + 4) / 2.0 * unit) < 1e-9);
        QVERIFY(qAbs(g.hubAngles[2] - g.hubAngles[1] - (4 + 3) / 2.0 * unit) < 1e-9);
        // The second area's four sections spread over 0.82 of its 4/9.8 of the circle.
        QList<double> second;
        for (const SatellitePoint& sat : g.satellites)
            if (sat.area == 1) second << sat.angle;
        QCOMPARE(second.size(), 4);
        // First to last section takes 0.82 × 4 × 36.7°, about 120° of a sector of 147°. The rest
        // stays free at both ends and keeps the satellites of neighbouring areas apart.
        QVERIFY(qAbs(second.last() - second.first() - 0.82 * 4 * unit) < 1e-9);
        // The middle of the fan has to fall on the hub's angle, or the links would lean to one
        // side.
        QVERIFY(qAbs((second.first() + second.last()) / 2 - g.hubAngles[1]) < 1e-9);
        // Every point lies on its ellipse.
        for (const SatellitePoint& sat : g.satellites) {
            // A point at radius r lies at r·e·cos and r·f·sin from the centre, so dividing by r·e
            // and r·f and adding the squares has to give 1. Swapping e and f, or leaving one out,
            // would break this everywhere but at a few angles.
            const QPointF d = sat.pos - g.center;
            const double onEllipse =
                std::pow(d.x() / (sat.radius * g.e), 2) + std::pow(d.y() / (sat.radius * g.f), 2);
            QVERIFY(qAbs(onEllipse - 1) < 1e-9);
        }
    }

    void satelliteRadii_data() {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<int>("area");
        QTest::addColumn<QList<double>>("radii");
        // The number of sections decides on the orbit: up to two go on the outer one at 322, three
        // or four on the inner one at 280, and from five on they take turns, beginning inside, so
        // that neighbours have more room.
        QTest::newRow("five alternate") << QList<int>{5, 1, 1} << 0 << QList<double>{280, 322, 280, 322, 280};
        QTest::newRow("two on the outer orbit") << QList<int>{2, 1, 1} << 0 << QList<double>{322, 322};
        // Looks at the second area with its four sections, while the first has three. The choice
        // goes by the area's own count and not by that of the first area or of the whole orbit.
        QTest::newRow("three and four inner")
            << QList<int>{3, 4, 1} << 1 << QList<double>{280, 280, 280, 280};
        QTest::newRow("six alternate")
            << QList<int>{6, 1, 1} << 0 << QList<double>{280, 322, 280, 322, 280, 322};
    }
    void satelliteRadii() {
        QFETCH(QList<int>, counts);
        QFETCH(int, area);
        QFETCH(QList<double>, radii);
        QList<double> seen;
        for (const SatellitePoint& sat : orbitGeometry(800, 1000, counts).satellites)
            if (sat.area == area) seen << sat.radius;
        QCOMPARE(seen, radii);
    }

    void singleSectionSitsInLineWithItsHub() {
        const OrbitGeometry g = orbitGeometry(800, 1000, {1, 2, 2});
        // A lone section has no spread, so it takes the hub's angle itself; dividing a spread by
        // count − 1 would mean dividing by zero here.
        QCOMPARE(g.satellites[0].angle, g.hubAngles[0]);
        QCOMPARE(g.satellites[0].radius, 322.0);
        // The first area points straight up, where hub and satellite share the centre's x although
        // their radii differ. The small tolerance is for the cosine of π/2, which is not exactly
        // zero in floating point.
        QVERIFY(qAbs(g.satellites[0].pos.x() - g.hubs[0].x()) < 1e-9);
    }

    void layoutChoice_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("areas");
        QTest::addColumn<bool>("orbit");
        // Both conditions have to hold: a width of at least 560 and at least three areas. Two
        // areas stay compact at 700, and seven do not make up for a width of 559.
        QTest::newRow("700, 2 areas") << 700.0 << 2 << false;
        QTest::newRow("700, 3 areas") << 700.0 << 3 << true;
        QTest::newRow("540, 7 areas") << 540.0 << 7 << false;
        QTest::newRow("559, 7 areas") << 559.0 << 7 << false;
        QTest::newRow("560, 3 areas") << 560.0 << 3 << true;
        QTest::newRow("560, 2 areas") << 560.0 << 2 << false;
    }
    void layoutChoice() {
        QFETCH(double, width);
        QFETCH(int, areas);
        QFETCH(bool, orbit);
        QCOMPARE(useOrbit(width, areas), orbit);
    }

    // --- Entry -------------------------------------------------------------------------------

    void entryTiming_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("start");
        // Element i starts at 0.25 + i × step of the intro, where the step is 0.018 for small
        // counts: 0.25 + 5 × 0.018 = 0.34.
        QTest::newRow("12 elements, index 5") << 12 << 5 << 0.34;
        QTest::newRow("12 elements, hub 10") << 12 << 10 << 0.43;
        // The largest count with the plain step: the last of 14 starts at 0.25 + 13 × 0.018 =
        // 0.484, still before one half.
        QTest::newRow("14 elements keep the step") << 14 << 13 << 0.25 + 13 * 0.018;
        // With the plain step the last of 50 would start at 0.25 + 49 × 0.018 = 1.132, after the
        // intro has ended. The starts are therefore spread over a quarter, and the last comes at
        // 0.25 + 0.25 = 0.5.
        QTest::newRow("50 elements share a quarter") << 50 << 49 << 0.5;
    }
    void entryTiming() {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(double, start);
        QVERIFY(qAbs(entryStart(index, count) - start) < 1e-12);
        QCOMPARE(entryScale(start, index, count), 0.0);
        QVERIFY(entryScale(start + 0.01, index, count) > 0);
        // Growing takes half of the intro, so an element that starts at 0.5 is finished exactly at
        // 1. This is why no start may lie later than one half.
        QVERIFY(qAbs(entryScale(start + 0.5, index, count) - 1) < 1e-4);
        // Ease-out back: it overshoots before it settles.
        double peak = 0;
        // Samples the growth in 101 steps of 0.005 over its half of the intro, because the
        // overshoot lies somewhere inside and shows neither at the start nor at the end.
        for (int i = 0; i <= 100; ++i)
            peak = std::max(peak, entryScale(start + 0.005 * i, index, count));
        QVERIFY(peak > 1.0);
    }

    void everyElementEndsAtFullSize() {
        // The counts 14 and 15 lie on either side of the change of step: fifteen elements at 0.018
        // would put the last start at 0.502. One element has no neighbour to share a step with,
        // and 65 is well into the shortened range. At progress 1 each has to be at full size, or
        // it would stay small for good.
        for (int count : {1, 2, 12, 14, 15, 43, 50, 65})
            for (int i = 0; i < count; ++i)
                QCOMPARE(entryScale(1.0, i, count), 1.0);
        // Nothing grows in the first quarter; the painter's progress starts at 0 and ends at 1.
        for (int i = 0; i < 12; ++i)
            QCOMPARE(entryScale(0.25, i, 12), 0.0);
        QCOMPARE(eased(0), 0.0);
        QCOMPARE(eased(1), 1.0);
        // Halfway in time more than half of the way is done, so the easing starts fast and slows
        // down; a linear curve would fail here.
        QVERIFY(eased(0.5) > 0.5);
    }

    void glowIsStrongerOnDark_data() {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<double>("opacity");
        QTest::newRow("dark") << QColor(0x12, 0x14, 0x18) << 0.22;
        QTest::newRow("white") << QColor(Qt::white) << 0.14;
        // By the usual sRGB relative luminance this grey is about 0.32 and the next about 0.22, so
        // the two rows enclose the limit of 0.3. A plain average of the channels would give 0.6
        // and 0.5 and put both on the light side.
        QTest::newRow("mid grey, luminance above 0.3") << QColor(0x99, 0x99, 0x99) << 0.14;
        QTest::newRow("darker grey, below 0.3") << QColor(0x80, 0x80, 0x80) << 0.22;
    }
    void glowIsStrongerOnDark() {
        QFETCH(QColor, background);
        QFETCH(double, opacity);
        QCOMPARE(glowOpacity(background), opacity);
    }

    // --- The overview ------------------------------------------------------------------------

    void orbitShowsEveryAreaAndSection() {
        // Three areas with 5 + 2 + 3 = 10 sections. At a window height of 880 the box is 880 − 200
        // = 680 high, the largest it gets.
        fill(*state, {{"money", 5, 2}, {"health", 2, 0}, {"work", 3, 1}});
        Window w(*state, {1240, 880});
        QVERIFY(w.exposed());
        w.settle();
        Life360* life = w.life;
        QTRY_VERIFY(life->orbitShown());
        QCOMPARE(life->hubs().size(), 3);
        QCOMPARE(life->satellites().size(), 10);
        const OrbitGeometry& g = life->geometryShown();
        QCOMPARE(g.H, 680.0);
        // Each hub's circle is centred on its point of the orbit.
        for (int i = 0; i < 3; ++i) {
            Hub* hub = life->hubs()[i];
            // The hub's widget is larger than its circle or placed off its centre, so the circle's
            // centre is mapped into the parent before it is compared. Widgets sit on whole pixels
            // while the geometry is fractional, hence a tolerance of one pixel.
            const QPointF centre = hub->mapTo(hub->parentWidget(), hub->circleCenter());
            QVERIFY(qAbs(centre.x() - g.hubs[i].x()) < 1.01 && qAbs(centre.y() - g.hubs[i].y()) < 1.01);
        }
        QCOMPARE(life->hero()->opacity(), 1.0);
        QCOMPARE(life->hubs()[1]->tip(), QStringLiteral("Health: 2 of 2 with records — tap to list them"));
        // The panel shows what needs the user, most urgent first.
        QCOMPARE(panelTitle(life), QStringLiteral("Needs you"));
        // The highs are 2 and 1 for money and 1 for work. money-1 and work-0 are level, and the
        // earlier area goes first.
        QCOMPARE(panelCards(life), (QStringList{"money-0", "money-1", "work-0"}));
        QCOMPARE(life->panel()->grid()->columns(), 3);
        // The overview's height has to be the one it asks for at its width; otherwise the page's
        // layout would cut it off or stretch it.
        QCOMPARE(life->height(), life->heightForWidth(life->width()));
    }

    void hubTapsSwitchThePanel() {
        fill(*state, {{"money", 4, 2, 3}, {"health", 2, 0}, {"work", 3, 1}});
        Window w(*state, {1240, 880});
        QVERIFY(w.exposed());
        w.settle();
        Life360* life = w.life;
        QTRY_VERIFY(life->orbitShown());
        Hub* money = life->hubs()[0];
        tap(money, money->circleCenter());
        QCOMPARE(life->selected(), std::optional<QString>(QStringLiteral("money")));
        QVERIFY(money->selected());
        QCOMPARE(panelTitle(life), QStringLiteral("💰  Money"));
        // The two numbers count different things. Three of the four sections have data, and "3
        // need you" is the sum of the highs 2 + 1, although only two sections need the user.
        QCOMPARE(panelSubtitle(life), QStringLiteral("3 of 4 sections have records · 3 need you"));
        // A picked area lists its sections in their own order, including money-3, which has no
        // data and needs nobody.
        QCOMPARE(panelCards(life), (QStringList{"money-0", "money-1", "money-2", "money-3"}));
        // The painter works from its own scene, so the choice has to arrive there too for spokes
        // and links to be highlighted.
        QCOMPARE(life->orbitPainter()->scene().selected, life->selected());

        // Another hub switches; an area without anything pressing has no " · " part.
        Hub* health = life->hubs()[1];
        tap(health, health->circleCenter());
        // Neither section of health has a high, so the sum is 0 and the second half of the line,
        // with its separator, is left out.
        QCOMPARE(panelSubtitle(life), QStringLiteral("2 of 2 sections have records"));
        QVERIFY(!money->selected());

        // The same hub again goes back to what needs the user.
        tap(health, health->circleCenter());
        QVERIFY(!life->selected());
        QCOMPARE(panelTitle(life), QStringLiteral("Needs you"));
        // The close button leads back to this view, so it stays hidden while the view is shown.
        QVERIFY(life->panel()->findChild<QToolButton*>(QStringLiteral("panelClose"))->isHidden());

        // The close button does the same.
        tap(money, money->circleCenter());
        auto* close = life->panel()->findChild<QToolButton*>(QStringLiteral("panelClose"));
        QVERIFY(close->isVisible());
        QCOMPARE(close->toolTip(), QStringLiteral("Back to what needs you"));
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!life->selected());
        QCOMPARE(panelTitle(life), QStringLiteral("Needs you"));
        // Changing the panel may leave the old one alive until the event loop deletes it. The wait
        // makes sure that panels do not pile up over several taps.
        QTRY_COMPARE(life->findChildren<Panel*>().size(), 1);
    }

    void panelShowsAtMostSixOrAllClear_data() {
        QTest::addColumn<QList<AreaSpec>>("areas");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("cards");
        // The highs are 5, 4, 3, 2, 1 for money and 4, 3, 2, 1 for health. Sorted with money first
        // when level, this gives 5, 4, 4, 3, 3, 2, and the cut after six leaves out health-2,
        // which is level with money-3.
        QTest::newRow("nine needing: the first six")
            << QList<AreaSpec>{{"money", 5, 5}, {"health", 4, 4}, {"work", 2, 0}}
            << QStringLiteral("Needs you")
            << QStringList{"money-0", "money-1", "health-0", "money-2", "health-1", "money-3"};
        QTest::newRow("none needing") << QList<AreaSpec>{{"money", 2}, {"health", 2}, {"work", 2}}
                                      << QStringLiteral("All clear") << QStringList{};
    }
    void panelShowsAtMostSixOrAllClear() {
        QFETCH(QList<AreaSpec>, areas);
        QFETCH(QString, title);
        QFETCH(QStringList, cards);
        fill(*state, areas);
        Window w(*state, {1240, 880});
        QVERIFY(w.exposed());
        w.settle();
        QTRY_VERIFY(w.life->panel());
        QCOMPARE(panelTitle(w.life), title);
        QCOMPARE(panelCards(w.life), cards);
    }

    void tapsOpenTheDashboard() {
        fill(*state, {{"money", 2, 1}, {"health", 2}, {"work", 3}});
        Window w(*state, {1240, 880});
        QVERIFY(w.exposed());
        w.settle();
        QTRY_VERIFY(w.life->orbitShown());
        // Satellites are numbered through all areas in order: money takes 0 and 1, health 2 and 3,
        // so index 3 is the second of health.
        Satellite* satellite = w.life->satellites()[3]; // health-1
        QCOMPARE(satellite->section().id(), QStringLiteral("health-1"));
        tap(satellite, satellite->circleCenter());
        auto* page = qobject_cast<DashboardScreen*>(Navigator::top(w.life));
        QVERIFY(page);
        QCOMPARE(page->categoryId(), QStringLiteral("health-1"));
        // The page has to go first: the card lies on the overview underneath, and the next lookup
        // of the top page has to find a new one.
        Navigator::pop(page);

        SectionCard* card = w.life->panel()->grid()->cards().first();
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        page = qobject_cast<DashboardScreen*>(Navigator::top(w.life));
        QVERIFY(page);
        QCOMPARE(page->categoryId(), QStringLiteral("money-0"));
    }

    void entryScalesFollowTheIntro() {
        // 5 hubs and 45 satellites: 50 elements, more than the plain stagger can finish.
        fill(*state, {{"money", 9}, {"health", 9}, {"work", 9}, {"home", 9}, {"life", 9}});
        Window w(*state, {1240, 880});
        QVERIFY(w.exposed());
        QTRY_VERIFY(w.life->introAnimation());
        QVariantAnimation* intro = w.life->introAnimation();
        // Paused before the time is set, so that the clock cannot move the intro on between
        // setting a time and reading the scales.
        intro->pause();
        intro->setCurrentTime(0);
        QCOMPARE(w.life->hero()->opacity(), 0.0);
        QCOMPARE(w.life->orbitPainter()->scene().progress, 0.0);
        for (Hub* hub : w.life->hubs()) {
            QCOMPARE(hub->entryScale(), 0.0);
            // An element that is still invisible lets clicks through, so a tap on an apparently
            // empty spot does not pick an area. The attribute has to be gone at the end, as the
            // satellites are checked for below.
            QVERIFY(hub->testAttribute(Qt::WA_TransparentForMouseEvents));
        }
        intro->setCurrentTime(Life360::introMs / 2);
        QVERIFY(w.life->hubs().first()->entryScale() > 0);
        // Element 49 of 50 starts at exactly one half, so here it still has size 0, while the
        // first hub has been growing since 0.25.
        QCOMPARE(w.life->satellites().last()->entryScale(), 0.0);
        intro->setCurrentTime(Life360::introMs);
        QCOMPARE(w.life->hero()->opacity(), 1.0);
        QCOMPARE(w.life->orbitPainter()->scene().progress, 1.0);
        for (Hub* hub : w.life->hubs())
            QCOMPARE(hub->entryScale(), 1.0);
        for (Satellite* satellite : w.life->satellites()) {
            QCOMPARE(satellite->entryScale(), 1.0);
            QVERIFY(!satellite->testAttribute(Qt::WA_TransparentForMouseEvents));
        }
    }

    void loopTicksOnlyRepaint() {
        fill(*state, {{"money", 5, 2},
                      {"health", 5, 1},
                      {"work", 5},
                      {"home", 5},
                      {"life", 5},
                      {"spending", 5},
                      {"learning", 5}});
        Window w(*state, {1240, 880});
        QVERIFY(w.exposed());
        w.settle();
        QTRY_VERIFY(w.life->orbitShown());
        OrbitPainter* painter = w.life->orbitPainter();
        // Events left over from building and settling are worked off first. Otherwise late moves
        // or polishes would be counted as caused by the ticks.
        QCoreApplication::processEvents();
        const QList<QWidget*> before = w.life->findChildren<QWidget*>();
        // Declared after the window and therefore destroyed before it, so taking the window down
        // is not counted.
        WidgetChurn churn;
        churn.watch(w.life);
        painter->resetPaintTimes();
        QVariantAnimation* loop = w.life->loopAnimation();
        // One second of ticks at 60 a second.
        for (int i = 1; i <= 60; ++i) {
            // The loop is paused, but setting its time still reports a new value. The sixtieth
            // step lands on 1000 ms exactly, which gives the phase compared below.
            loop->setCurrentTime(i * 1000 / 60);
            QCoreApplication::processEvents();
        }
        // Updates may be merged, so half of the 60 ticks is enough. The lower limit is needed all
        // the same: without any painting the check for no widget events would say nothing.
        QVERIFY2(painter->paints() >= 30, qPrintable(QString::number(painter->paints())));
        QCOMPARE(painter->phase(), (1000.0 / Life360::loopMs));
        QCOMPARE(churn.events, 0);
        // Comparing pointers and order also catches a widget that was replaced by an equal one,
        // which the count alone would miss.
        QCOMPARE(w.life->findChildren<QWidget*>(), before);
    }

    // A tick repaints only the moving region, so everything that moves between two phases must
    // lie inside it: a frame redrawn there alone equals the whole frame, with no trail left.
    void movingRegionHoldsAllThatMoves() {
        fill(*state, {{"money", 5, 2}, {"health", 5, 1}, {"work", 5}, {"home", 3, 3}});
        Window w(*state, {1240, 880});
        QVERIFY(w.exposed());
        w.settle();
        QTRY_VERIFY(w.life->orbitShown());
        const OrbitScene& scene = w.life->orbitPainter()->scene();
        // Pulses run only once the entry is complete. At a lower progress they would be missing
        // from both frames, and the region would not be tested for them.
        QCOMPARE(scene.progress, 1.0);
        const QSize size = w.life->orbitPainter()->size();
        const auto frame = [&](double v) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            paintOrbit(p, scene, v);
            return image;
        };
        // An ordinary small tick, a longer jump, and one across the end of the loop, where the
        // phase falls from 0.9 to 0.02.
        for (const auto& [from, to] : {std::pair{0.0, 1.0 / 420}, {0.25, 0.3}, {0.9, 0.02}}) {
            QImage ticked = frame(from);
            {
                QPainter p(&ticked);
                // The region of the old phase has to be included, so that what was drawn there is
                // removed. Only the region of the new phase would leave the old comet standing
                // wherever the two do not overlap.
                p.setClipRegion(movingRegion(scene, from) + movingRegion(scene, to));
                // Source mode writes the transparent pixels over the old ones; with the normal
                // mode, filling with transparent changes nothing. The mode then goes back, because
                // the scene is blended from several layers.
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.fillRect(ticked.rect(), Qt::transparent);
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                paintOrbit(p, scene, to);
            }
            // Clipped spans may round a channel by one; a trail left behind differs by far more.
            const QImage whole = frame(to);
            int worst = 0;
            for (int y = 0; y < whole.height(); ++y) {
                const QRgb* a = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
                const QRgb* b = reinterpret_cast<const QRgb*>(ticked.constScanLine(y));
                for (int x = 0; x < whole.width(); ++x) {
                    for (int shift : {0, 8, 16, 24})
                        worst = std::max(worst,
                                         std::abs(int((a[x] >> shift) & 0xff) - int((b[x] >> shift) & 0xff)));
                }
            }
            QVERIFY2(worst <= 2,
                     qPrintable(QStringLiteral("%1 to %2: off by %3").arg(from).arg(to).arg(worst)));
        }
    }

    // The comet and the ripples are composed pixel by pixel; they must look like the strokes they
    // stand for: the comet clear at its tail and brightest at its round head, also where its arc crosses
    // the far left, and each ripple on its own ring.
    void composedPartsMatchTheirStrokes_data() {
        QTest::addColumn<double>("v");
        QTest::addColumn<double>("dpr");
        QTest::newRow("right") << 0.0 << 1.0;
        QTest::newRow("crossing the left") << 0.45 << 1.0;
        QTest::newRow("top") << 0.7 << 1.0;
        QTest::newRow("bottom, ripples large") << 0.3 << 1.0;
        QTest::newRow("double density") << 0.45 << 2.0;
    }

    void composedPartsMatchTheirStrokes() {
        QFETCH(double, v);
        QFETCH(double, dpr);
        fill(*state, {{"money", 5, 2}, {"health", 5, 1}, {"work", 5}, {"home", 3, 3}});
        Window w(*state, {1240, 880});
        QVERIFY(w.exposed());
        w.settle();
        QTRY_VERIFY(w.life->orbitShown());
        OrbitScene scene = w.life->orbitPainter()->scene();
        QCOMPARE(scene.progress, 1.0);
        // Without hubs there is also no glow for the comet to stop at, so its whole arc can be
        // compared with an uncut stroke.
        scene.hubs.clear(); // no pulses: only the comet and the ripples
        const QSize size = w.life->orbitPainter()->size();
        const auto canvas = [&] {
            QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            return image;
        };
        QImage composed = canvas();
        {
            QPainter p(&composed);
            paintMoving(p, scene, v);
        }
        QImage stroked = canvas();
        {
            QPainter p(&stroked);
            p.setRenderHint(QPainter::Antialiasing);
            // The arc as finely as the orbit's own stroke, so that only the comet's light differs.
            QPolygonF arc;
            // The arc spans π/3, a sixth of the round, starting at the phase's angle: at v = 0.45
            // from 162° to 222°. With 240 pieces each covers a quarter of a degree. The tail is
            // the first point and the head the last, as the comet runs towards growing angles.
            for (int i = 0; i <= 240; ++i) {
                const double a = 2 * M_PI * v + M_PI / 3 * i / 240;
                arc << scene.center +
                           QPointF(std::cos(a) * 178 * scene.unitX, std::sin(a) * 178 * scene.unitY);
            }
            const QPointF tail = arc.first() - scene.center;
            const QPointF head = arc.last() - scene.center;
            // The gradient needs angles as seen from the centre, and on an ellipse these differ
            // from the parameter a, so they are taken back from the points. Across the far left
            // atan2 jumps from π to −π: on a circle 162° to 222° would read as −138 − 162 = −300,
            // and one full turn more gives the true 60°.
            double sweep = std::atan2(head.y(), head.x()) - std::atan2(tail.y(), tail.x());
            while (sweep <= 0)
                sweep += 2 * M_PI;
            const auto accent = [&scene](double opacity) {
                QColor color = scene.tokens.accent;
                color.setAlphaF(float(opacity) * color.alphaF());
                return color;
            };
            // The tail fades out eased: bright at the head, thin long before its end.
            const double tailAt = std::min(sweep / (2 * M_PI), 0.98);
            // A conical gradient counts its angles anticlockwise, while the arc runs clockwise on
            // screen. The head's angle is therefore negated, and growing positions lead from the
            // head back along the tail.
            QConicalGradient gradient(scene.center, -qRadiansToDegrees(std::atan2(head.y(), head.x())));
            for (int i = 0; i <= 16; ++i)
                gradient.setColorAt(tailAt * i / 16, accent(0.7 * std::pow(1 - i / 16.0, 2)));
            // The end of the gradient is the direction just ahead of the head, where half of the
            // round cap lies. It is lit again from 0.99 to 1, and the rest of the circle stays
            // clear.
            gradient.setColorAt(0.99, accent(0));
            gradient.setColorAt(1, accent(0.7));
            p.setPen(QPen(QBrush(gradient), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(arc);
            // The head: a bright core in a soft halo.
            QRadialGradient halo(arc.last(), 5);
            halo.setColorAt(0, accent(1));
            halo.setColorAt(0.35, accent(0.85));
            halo.setColorAt(1, accent(0));
            p.setPen(Qt::NoPen);
            p.setBrush(halo);
            p.drawEllipse(arc.last(), 5.0, 5.0);
            p.setBrush(Qt::NoBrush);
            for (int k = 0; k < scene.satellites.size(); ++k) {
                // Only sections that need the user have a ripple. Skipped satellites still use up
                // their k, so the offset of a ripple depends on its place among all satellites.
                if (scene.satellites[k].section.high() <= 0) continue;
                // The fractional part of the ripple's progress: three waves a loop, each satellite
                // 0.17 further on. For k = 1 at v = 0.3 that is 0.9 + 0.17 = 1.07, so 0.07: the
                // ring has just started, with opacity 0.93 × 0.55 = 0.51 and radius (1.05 +
                // 0.0385) × satRadius.
                const double wave = 3 * v + 0.17 * k - std::floor(3 * v + 0.17 * k);
                QColor ring = scene.tokens.danger;
                ring.setAlphaF(float((1 - wave) * 0.55) * ring.alphaF());
                p.setPen(QPen(ring, 2));
                const double radius = (1.05 + 0.55 * wave) * scene.satRadius;
                p.drawEllipse(scene.satellites[k].pos, radius, radius);
            }
        }
        // Edge pixels may differ by a share of their coverage; a reversed or shifted part, or a
        // missing piece, differs by far more and in many more pixels.
        int worst = 0;
        int off = 0;
        qint64 inkComposed = 0;
        qint64 inkStroked = 0;
        for (int y = 0; y < composed.height(); ++y) {
            const QRgb* a = reinterpret_cast<const QRgb*>(composed.constScanLine(y));
            const QRgb* b = reinterpret_cast<const QRgb*>(stroked.constScanLine(y));
            for (int x = 0; x < composed.width(); ++x) {
                // Alpha is compared alone, as it shows where and how strongly something was drawn.
                const int d = std::abs(qAlpha(a[x]) - qAlpha(b[x]));
                worst = std::max(worst, d);
                // A difference above 24 is more than rounding at an edge. Few such pixels are
                // accepted and none above 64, so a small shift along a long arc shows in the count
                // even where no single pixel is far out.
                if (d > 24) ++off;
                inkComposed += qAlpha(a[x]);
                inkStroked += qAlpha(b[x]);
            }
        }
        // Two empty images would match perfectly, so the drawn one has to hold something.
        QVERIFY(inkStroked > 0);
        // The total light may differ by less than a tenth, which catches a part that is slightly
        // too faint throughout and stays below the limit for single pixels. The multiplication
        // avoids a division of integers.
        QVERIFY2(std::abs(inkComposed - inkStroked) * 10 < inkStroked,
                 qPrintable(QStringLiteral("ink %1 against %2").arg(inkComposed).arg(inkStroked)));
        QVERIFY2(worst <= 64 && off <= 40,
                 qPrintable(QStringLiteral("worst %1, %2 pixels off").arg(worst).arg(off)));
    }

    // The comet runs on the hubs' orbit: all round the loop, none of it lies within a hub's glow
    // (it would show through), while it stays lit between the hubs.
    void cometEndsBeforeAHubsGlow_data() {
        QTest::addColumn<double>("dpr");
        QTest::addColumn<bool>("picked");
        QTest::newRow("1x") << 1.0 << false;
        QTest::newRow("1x, an area picked") << 1.0 << true;
        QTest::newRow("2x") << 2.0 << false;
    }

    void cometEndsBeforeAHubsGlow() {
        QFETCH(double, dpr);
        QFETCH(bool, picked);
        fill(*state, {{"money", 5, 2}, {"health", 5, 1}, {"work", 5}, {"home", 3, 3}});
        Window w(*state, {1240, 880});
        QVERIFY(w.exposed());
        w.settle();
        QTRY_VERIFY(w.life->orbitShown());
        OrbitScene scene = w.life->orbitPainter()->scene();
        scene.satellites.clear(); // no ripples
        scene.progress = 0.99;    // no pulses: the comet alone
        // The reach of a glow is asked for per area, with the scene at hand, so that a picked area
        // is measured as it is drawn.
        if (picked) scene.selected = scene.hubs.first().area.id;
        QImage image(w.life->orbitPainter()->size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        // Steps of 15°, much shorter than the comet's 60°, so each part of the orbit is crossed in
        // several positions.
        for (int step = 0; step < 24; ++step) {
            const double v = step / 24.0;
            image.fill(Qt::transparent);
            {
                QPainter p(&image);
                paintMoving(p, scene, v);
            }
            qint64 ink = 0;
            for (int y = 0; y < image.height(); ++y) {
                const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    if (qAlpha(line[x]) == 0) continue;
                    ink += qAlpha(line[x]);
                    // From the pixel's index to its centre in logical coordinates, which is what
                    // hub positions and reach are given in. At double density pixel 201 lies at
                    // 201.5 / 2 = 100.75.
                    const QPointF at = QPointF(x + 0.5, y + 0.5) / dpr;
                    for (const HubPos& hub : scene.hubs)
                        QVERIFY2(QLineF(at, hub.pos).length() >= hubGlowReach(scene, hub.area.id),
                                 qPrintable(QStringLiteral("lit at %1,%2 in the glow of %3 at phase %4")
                                                .arg(at.x())
                                                .arg(at.y())
                                                .arg(hub.area.id)
                                                .arg(v)));
                }
            }
            // A comet that was simply left out would keep clear of the glows too, so some light is
            // required at each phase, also while it passes a hub.
            QVERIFY2(ink > 0, qPrintable(QStringLiteral("no comet at phase %1").arg(v)));
        }
    }

    // The orbit's highlight: the picked area's spoke wider and bright, the others faint unless
    // their hub is under the pointer; pulses only on spokes of areas with data, once the entry
    // is over.
    void spokeHighlight_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("hovered");
        QTest::addColumn<QString>("area");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("centre");
        QTest::addColumn<double>("hub");
        QTest::addColumn<double>("pulse");
        QTest::newRow("nothing picked") << ""
                                        << ""
                                        << "money" << 1.0 << 1.0 << 1.4 << 0.55 << 0.8 << 0.9;
        QTest::newRow("picked: wider") << "money"
                                       << ""
                                       << "money" << 1.0 << 1.0 << 2.4 << 0.55 << 0.8 << 0.9;
        QTest::newRow("another picked: faint") << "health"
                                               << ""
                                               << "money" << 1.0 << 1.0 << 1.4 << 0.15 << 0.2 << 0.3;
        // Hovering makes the spoke bright again but leaves its width at 1.4; the 2.4 is kept for
        // the picked area, so the two states can be told apart.
        QTest::newRow("another picked, own hub hovered: bright, not wider")
            << "health"
            << "money"
            << "money" << 1.0 << 1.0 << 1.4 << 0.55 << 0.8 << 0.9;
        // The pointer is on a section of money, so the hovered id is not the area's. The section's
        // link reacts to it and the area's spoke does not.
        QTest::newRow("another picked, own satellite hovered: still faint")
            << "health"
            << "bank"
            << "money" << 1.0 << 1.0 << 1.4 << 0.15 << 0.2 << 0.3;
        // The line width follows the scale only between 0.8 and 1.2. A scale of 0.6 counts as 0.8,
        // so 2.4 × 0.8 = 1.92; in the next row 1.5 counts as 1.2 and gives 2.88.
        QTest::newRow("small orbit: thinner") << "money"
                                              << ""
                                              << "money" << 0.6 << 1.0 << 1.92 << 0.55 << 0.8 << 0.9;
        QTest::newRow("large orbit: at most 1.2 times")
            << "money"
            << ""
            << "money" << 1.5 << 1.0 << 2.88 << 0.55 << 0.8 << 0.9;
        QTest::newRow("area without data: no pulses") << ""
                                                      << ""
                                                      << "home" << 1.0 << 1.0 << 1.4 << 0.55 << 0.8 << 0.0;
        // Progress 0.99 is close to the end but not there, so pulses have to wait for exactly 1
        // and do not fade in before.
        QTest::newRow("entry playing: no pulses") << ""
                                                  << ""
                                                  << "money" << 1.0 << 0.99 << 1.4 << 0.55 << 0.8 << 0.0;
    }

    void spokeHighlight() {
        QFETCH(QString, selected);
        QFETCH(QString, hovered);
        QFETCH(QString, area);
        QFETCH(double, scale);
        QFETCH(double, progress);
        QFETCH(double, width);
        QFETCH(double, centre);
        QFETCH(double, hub);
        QFETCH(double, pulse);
        const OrbitScene scene = highlightScene(selected, hovered, scale, progress);
        const SpokeStyle style = spokeStyle(scene, area);
        QCOMPARE(style.width, width);
        QCOMPARE(style.centreOpacity, centre);
        QCOMPARE(style.hubOpacity, hub);
        const auto own = std::find_if(scene.hubs.begin(), scene.hubs.end(),
                                      [&](const HubPos& h) { return h.area.id == area; });
        // Guards the lookup: an id missing from the scene would otherwise mean reading past the
        // end of the list.
        QVERIFY(own != scene.hubs.end());
        QCOMPARE(pulsePeak(scene, own->area), pulse);
        QCOMPARE(pulseRadius(scene), 2.4 * std::clamp(scale, 0.8, 1.2));
    }

    // Links: fainter without data, at 0.35 outside the picked area, 0.4 brighter under the pointer.
    void linkHighlight_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("hovered");
        QTest::addColumn<QString>("satellite");
        QTest::addColumn<double>("opacity");
        QTest::newRow("nothing picked, with data") << ""
                                                   << ""
                                                   << "bank" << 0.45;
        QTest::newRow("nothing picked, without data") << ""
                                                      << ""
                                                      << "gym" << 0.16;
        QTest::newRow("own area picked") << "money"
                                         << ""
                                         << "bank" << 0.45;
        QTest::newRow("another area picked") << "health"
                                             << ""
                                             << "bank" << 0.45 * 0.35;
        QTest::newRow("another area picked, without data") << "money"
                                                           << ""
                                                           << "gym" << 0.16 * 0.35;
        QTest::newRow("hovered") << ""
                                 << "bank"
                                 << "bank" << 0.45 + 0.4;
        QTest::newRow("hovered, without data") << ""
                                               << "rent"
                                               << "rent" << 0.16 + 0.4;
        // The factor for another picked area comes first and the hover is added afterwards: 0.45 ×
        // 0.35 + 0.4 = 0.5575. Were the sum scaled, the result would be 0.2975.
        QTest::newRow("hovered, another area picked") << "health"
                                                      << "bank"
                                                      << "bank" << 0.45 * 0.35 + 0.4;
        QTest::newRow("a sibling hovered") << ""
                                           << "cards"
                                           << "bank" << 0.45;
        // Here the hub's id is hovered. That brightens the area's spoke, but its links stay as
        // they are.
        QTest::newRow("its hub hovered") << "health"
                                         << "money"
                                         << "bank" << 0.45 * 0.35;
    }

    void linkHighlight() {
        QFETCH(QString, selected);
        QFETCH(QString, hovered);
        QFETCH(QString, satellite);
        QFETCH(double, opacity);
        const OrbitScene scene = highlightScene(selected, hovered);
        const auto sat = std::find_if(scene.satellites.begin(), scene.satellites.end(),
                                      [&](const SatPos& s) { return s.section.id() == satellite; });
        QVERIFY(sat != scene.satellites.end());
        QCOMPARE(linkOpacity(scene, *sat), opacity);
    }

    // A loop tick repaints the tiles the moving parts touch, from the pictures of the still layer
    // and of each item: the frame it leaves must be the one drawn whole, at either pixel density.
    void cachedFramesMatchWholeFrames_data() {
        QTest::addColumn<double>("dpr");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("1x, comet under the top hub") << 1.0 << 0.70 << 0.72;
        QTest::newRow("1x, crossing the left") << 1.0 << 0.45 << 0.46;
        QTest::newRow("1x, one loop round") << 1.0 << 0.98 << 0.01;
        QTest::newRow("2x, comet under the top hub") << 2.0 << 0.70 << 0.72;
        QTest::newRow("2x, crossing the left") << 2.0 << 0.45 << 0.46;
        QTest::newRow("2x, one loop round") << 2.0 << 0.98 << 0.01;
    }

    void cachedFramesMatchWholeFrames() {
        QFETCH(double, dpr);
        QFETCH(double, from);
        QFETCH(double, to);
        fill(*state, {{"money", 5, 2}, {"health", 5, 1}, {"work", 5}, {"home", 3, 3}});
        Window w(*state, {1240, 880});
        QVERIFY(w.exposed());
        w.settle();
        QTRY_VERIFY(w.life->orbitShown());
        OrbitPainter* painter = w.life->orbitPainter();
        const QList<OrbitItem*> items = orbitItems(w.life);
        // The hero, four hubs and 5 + 5 + 5 + 3 = 18 satellites. A missing item would be missing
        // from both images and so go unnoticed by the comparison.
        QCOMPARE(items.size(), 1 + 4 + 18);
        const QSize size = painter->size();
        const auto canvas = [&] {
            QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            return image;
        };
        // As the toolkit repaints `region`: the painter, then each item over it from its picture.
        const auto repaint = [&](QImage& image, const QRegion& region) {
            QPainter p(&image);
            p.setClipRegion(region);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(image.rect(), Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            // The clip is lifted after clearing: the painter and the items are given the region
            // and have to keep to it themselves. Anything drawn outside lands on pixels that were
            // not cleared and shows up as a difference.
            p.setClipping(false);
            painter->paintFrame(p, region);
            for (OrbitItem* item : items) {
                // The region is given in the orbit's coordinates and an item paints in its own, so
                // it is moved by the item's position and cut to its bounds. An item at (100, 50)
                // sees the point (110, 70) as (10, 20).
                const QRegion own = region.translated(-item->pos()) & item->rect();
                if (own.isEmpty()) continue;
                p.save();
                p.translate(item->pos());
                item->paintCached(p, own);
                p.restore();
            }
        };
        // paintFrame is given no phase and draws the one set on the painter, so the phase is set
        // before each repaint.
        painter->setPhase(from);
        QImage cached = canvas();
        repaint(cached, QRect(QPoint(), size));
        painter->setPhase(to);
        // The second repaint covers only the tiles around the old and new places of the moving
        // parts. The rest still comes from the first frame, as it would on screen.
        repaint(cached, tiled(movingRegion(painter->scene(), from) + movingRegion(painter->scene(), to)));

        QImage whole = canvas();
        {
            QPainter p(&whole);
            // The reference is painted without stored pictures and without a region: the scene
            // first and then each item directly, in the same order.
            paintOrbit(p, painter->scene(), to);
            for (OrbitItem* item : items) {
                p.save();
                p.translate(item->pos());
                item->paintItem(p);
                p.restore();
            }
        }
        // Clipped spans may round a channel by one; a part left behind or drawn out of place
        // differs by far more.
        const int worst = worstDifference(cached, whole);
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("off by %1").arg(worst)));
    }

    // A tick's repaint is widened to whole tiles: the same area as the tiles touched one by one,
    // also where rows of equal runs are joined and where coordinates are negative.
    void tiledRegionCoversWholeTiles_data() {
        const int t = repaintTile;
        QTest::addColumn<QList<QRect>>("rects");
        QTest::newRow("nothing") << QList<QRect>{};
        QTest::newRow("inside one tile") << QList<QRect>{{t + 2, t + 3, 4, 5}};
        // Reaches from −t − 3 to t − 4 across and from −2 to t + 1 down, which for tiles of more
        // than four pixels means three columns and three rows, starting at −2t and −t.
        QTest::newRow("across tiles, above and left of the origin")
            << QList<QRect>{{-t - 3, -2, 2 * t, t + 4}};
        // The second run begins four pixels down and so reaches into a third row. The first two
        // rows hold the same two runs and may be joined, the third holds only one of them, and the
        // last has a run of its own.
        QTest::newRow("two runs in the same rows, then one below")
            << QList<QRect>{{0, 0, 3, 2 * t}, {5 * t, 4, 3, 2 * t}, {2 * t, 3 * t, 3 * t, 2}};
        QTest::newRow("an L: one wide row over a narrow column")
            << QList<QRect>{{0, 0, 4 * t, 3}, {0, 0, 3, 4 * t}};
    }

    void tiledRegionCoversWholeTiles() {
        QFETCH(QList<QRect>, rects);
        const int t = repaintTile;
        QRegion region;
        QRegion expected;
        for (const QRect& rect : rects) {
            region += rect;
            // Rounds down to the start of a tile, also below zero. Plain integer division cuts
            // towards zero and would put −2 into the tile at 0 instead of the one at −t.
            const auto down = [t](int c) { return int(std::floor(double(c) / t)) * t; };
            // bottom() and right() of a QRect are the last pixels inside it, so the comparison
            // includes them.
            for (int y = down(rect.top()); y <= rect.bottom(); y += t)
                for (int x = down(rect.left()); x <= rect.right(); x += t)
                    expected += QRect(x, y, t, t);
        }
        // Compared by area: the toolkit's own unions may keep a band split that tiling joins.
        const QRegion out = tiled(region);
        // The symmetric difference holds the points that lie in just one of the two regions, so an
        // empty one means the same area however the rectangles are cut.
        QVERIFY((out ^ expected).isEmpty());
        QCOMPARE(out.boundingRect(), expected.boundingRect());
    }

    void hiddenOverviewStandsStill() {
        fill(*state, {{"money", 3, 1}, {"health", 3}, {"work", 3}});
        Window w(*state, {1240, 880});
        QVERIFY(w.exposed());
        QTRY_VERIFY(w.life->loopAnimation());
        QTRY_VERIFY(w.life->introAnimation());
        QVariantAnimation* loop = w.life->loopAnimation();
        QVariantAnimation* intro = w.life->introAnimation();
        QCOMPARE(loop->state(), QAbstractAnimation::Running);

        // A page pushed over it.
        auto* cover = new QWidget;
        Navigator::push(w.life, cover);
        QVERIFY(!w.life->isVisible());
        // Pushing a page takes effect at once, so no waiting is needed. Minimising and restoring
        // go through the window system and are waited for.
        QCOMPARE(loop->state(), QAbstractAnimation::Paused);
        QVERIFY(intro->state() != QAbstractAnimation::Running);
        OrbitPainter* painter = w.life->orbitPainter();
        // The count of paints is what matters: a loop that reads as paused could still be followed
        // by repaints from elsewhere.
        const int paints = painter->paints();
        QTest::qWait(100);
        QCOMPARE(painter->paints(), paints);
        Navigator::pop(cover);
        QTRY_COMPARE(loop->state(), QAbstractAnimation::Running);

        // The window minimised and restored.
        w.window.setWindowState(Qt::WindowMinimized);
        QTRY_COMPARE(loop->state(), QAbstractAnimation::Paused);
        w.window.setWindowState(Qt::WindowNoState);
        QTRY_COMPARE(loop->state(), QAbstractAnimation::Running);

        // The window wholly covered by others, as the host reports it, and uncovered.
        w.window.setProperty(ui::windowCoveredProperty, true);
        QCOMPARE(loop->state(), QAbstractAnimation::Paused);
        // The time is held too and not only the state, so the comet goes on from where it stood
        // when the window is uncovered.
        const int at = loop->currentTime();
        QTest::qWait(100);
        QCOMPARE(loop->currentTime(), at);
        w.window.setProperty(ui::windowCoveredProperty, false);
        QCOMPARE(loop->state(), QAbstractAnimation::Running);
    }

    void introPlaysOnceWhenTheOrbitFirstShows() {
        fill(*state, {{"money", 2}, {"health", 2}, {"work", 2}});
        // 500 is below the 560 an orbit needs, so the overview starts as a list although it has
        // three areas.
        Window w(*state, {500, 880});
        QVERIFY(w.exposed());
        QTRY_VERIFY(w.life->findChild<QWidget*>(QStringLiteral("lifeCompact")));
        QVERIFY(!w.life->orbitShown());
        QVERIFY(!w.life->introAnimation());
        QVERIFY(w.life->loopAnimation());
        // The loop exists from the start but stands still as long as there is no orbit to move.
        QCOMPARE(w.life->loopAnimation()->state(), QAbstractAnimation::Paused);

        w.window.resize(1240, 880);
        QTRY_VERIFY(w.life->orbitShown());
        QVariantAnimation* intro = w.life->introAnimation();
        QVERIFY(intro);
        QCOMPARE(w.life->loopAnimation()->state(), QAbstractAnimation::Running);
        // Reaching the end stops the intro. That it is the same object and still stopped after
        // narrowing and widening shows that it was neither made nor started again.
        intro->setCurrentTime(Life360::introMs);
        QCOMPARE(intro->state(), QAbstractAnimation::Stopped);

        w.window.resize(500, 880);
        QTRY_VERIFY(!w.life->orbitShown());
        w.window.resize(1240, 880);
        QTRY_VERIFY(w.life->orbitShown());
        QCOMPARE(w.life->introAnimation(), intro);
        QCOMPARE(intro->state(), QAbstractAnimation::Stopped);
        for (Satellite* satellite : w.life->satellites())
            QCOMPARE(satellite->entryScale(), 1.0);
    }

    void compactListsEveryArea() {
        fill(*state, {{"money", 3, 2}, {"health", 2}});
        Window w(*state, {900, 880});
        QVERIFY(w.exposed());
        QWidget* compact = nullptr;
        // The doubled parentheses hold an assignment inside the macro: the lookup is repeated
        // until it finds the list, and the pointer is kept for the checks below.
        QTRY_VERIFY((compact = w.life->findChild<QWidget*>(QStringLiteral("lifeCompact"))));
        QVERIFY(!w.life->orbitShown()); // two areas are never an orbit
        const QList<CompactArea*> areas = compact->findChildren<CompactArea*>();
        QCOMPARE(areas.size(), 2);
        // The sum of the highs 2 + 1 again, not the two sections. An area that needs nobody shows
        // its sections with data out of all instead.
        QCOMPARE(areas[0]->findChild<QLabel*>(QStringLiteral("areaState"))->text(),
                 QStringLiteral("3 need you"));
        QCOMPARE(areas[1]->findChild<QLabel*>(QStringLiteral("areaState"))->text(),
                 QStringLiteral("2/2 active"));
        QCOMPARE(areas[0]->grid()->cards().size(), 3);
        QCOMPARE(areas[0]->grid()->columns(), 2);
        // Cards of the first area sit two to a row.
        const QList<SectionCard*> cards = areas[0]->grid()->cards();
        QCOMPARE(cards[0]->y(), cards[1]->y());
        QVERIFY(cards[2]->y() > cards[0]->y());
        // The overview may be taller than the list, but it must not cut it off.
        QVERIFY(w.life->height() >= compact->heightForWidth(w.life->width()));

        SectionCard* card = cards[1];
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        auto* page = qobject_cast<DashboardScreen*>(Navigator::top(w.life));
        QVERIFY(page);
        QCOMPARE(page->categoryId(), QStringLiteral("money-1"));
    }

    void nameFallsBackToYou() {
        fill(*state, {{"money", 1}, {"health", 1}, {"work", 1}});
        // The three sources of a name are cleared before the window is built, so the hero is made
        // without any of them.
        StateSetup::email(*state).reset();
        StateSetup::userId(*state).reset();
        StateSetup::me(*state).reset();
        Window w(*state, {1240, 880});
        QVERIFY(w.exposed());
        w.settle();
        QTRY_VERIFY(w.life->hero());
        QCOMPARE(w.life->hero()->tip(), QStringLiteral("You"));
        QCOMPARE(w.life->hero()->avatar()->letter(), QStringLiteral("Y"));
        // The initial is a letter in upper case, also where it has an accent.
        QCOMPARE(initialOf(QStringLiteral("élodie")), QStringLiteral("É"));
    }

    void noAreasShowNothing() {
        // The category is a number where an id in text is expected, so loaded data can still lead
        // to no area at all.
        StateSetup::dashboards(*state) = {DashboardSummary::fromJson(Json{{"category", 7}})};
        StateSetup::dashboardsLoaded(*state) = true;
        Window w(*state, {1240, 880});
        QVERIFY(w.exposed());
        // Something that should not appear cannot be waited for, so pending events are worked off
        // once and the absence is checked after that.
        QCoreApplication::processEvents();
        QVERIFY(!w.life->orbitShown());
        QVERIFY(!w.life->findChild<QWidget*>(QStringLiteral("lifeCompact")));
        QCOMPARE(w.life->heightForWidth(1240), 0);
    }

    void sixtySectionsLayOut() {
        fill(*state,
             {{"money", 10, 3}, {"health", 10}, {"work", 10}, {"home", 10}, {"life", 10}, {"spending", 10}});
        Window w(*state, {1240, 880});
        QVERIFY(w.exposed());
        w.settle();
        QTRY_VERIFY(w.life->orbitShown());
        QCOMPARE(w.life->satellites().size(), 60);
        // The satellites' logical places are measured against the geometry's box, with its origin
        // at the top left. Ten to an area is the densest orbit tried with the real widgets.
        const QRectF box(QPointF(), QSizeF(w.life->geometryShown().W, w.life->geometryShown().H));
        for (Satellite* satellite : w.life->satellites()) {
            QVERIFY(box.contains(satellite->logical()));
            QCOMPARE(satellite->entryScale(), 1.0);
        }
    }

    // A new theme makes the parts again in its colours; the overview keeps its height meanwhile
    // and after, shown or under a page, orbit or compact.
    void themeChangeKeepsTheOverviewWhole_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("covered");
        QTest::newRow("orbit, shown") << 1240 << false;
        QTest::newRow("orbit, under a page") << 1240 << true;
        QTest::newRow("compact, under a page") << 600 << true;
    }
    void themeChangeKeepsTheOverviewWhole() {
        QFETCH(int, width);
        QFETCH(bool, covered);
        fill(*state, {{"money", 2, 1}, {"health", 2}, {"work", 2}});
        Window w(*state, {width, 880});
        QVERIFY(w.exposed());
        // Waits until the content has been laid out. A height taken earlier could be that of an
        // empty overview and would make the later comparisons meaningless.
        QTRY_VERIFY(w.life->height() > 300);
        const int height = w.life->height();
        auto* cover = new QWidget;
        if (covered) Navigator::push(w.life, cover);
        // Each test starts in the light theme, so beginning with dark makes the first round a real
        // change, and so is each one after it.
        for (Brightness brightness : {Brightness::Dark, Brightness::Light, Brightness::Dark}) {
            KeltoThemeX::apply(buildTheme(brightness, QStringLiteral("default"), false));
            // One round of events only, without waiting: a collapse of the height right after the
            // change would be caught here.
            QCoreApplication::processEvents();
            QCOMPARE(w.life->height(), height);
        }
        // A cover that was pushed is taken off through the navigator. One that was not has no
        // parent, so the test deletes it itself.
        if (covered)
            Navigator::pop(cover);
        else
            delete cover;
        QTRY_VERIFY(w.life->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(w.life->height(), height);
        const QList<QWidget*> parts = w.life->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(!parts.isEmpty());
        for (QWidget* part : parts)
            if (part->isVisible()) QVERIFY2(part->height() > 0, qPrintable(part->objectName()));
        // The parts are those of the new theme.
        QCOMPARE(w.life->panel() != nullptr, w.life->orbitShown());
    }

    // A new record updates what is shown in place, in the orbit and in the compact list alike:
    // kept sections keep their widgets (with the new title), a new section gets one, a gone one
    // loses it, and areas and their hubs stay.
    void newRecordUpdatesInPlace_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("orbit") << 1240;
        QTest::newRow("compact") << 500;
    }
    void newRecordUpdatesInPlace() {
        QFETCH(int, width);
        fill(*state, {{"money", 2}, {"health", 2}, {"work", 2}});
        Window w(*state, {width, 880});
        QVERIFY(w.exposed());
        // Only the orbit has an intro to finish; in the narrow window settle would wait for one in
        // vain.
        if (width > 1000) w.settle();
        // The widget of each section (a satellite or a card) and of each area, by id.
        auto shown = [&w](const char* kind, const char* key) {
            // The widgets are found by object name and keyed by a property, so the same steps
            // serve both layouts although the classes differ.
            QHash<QString, QWidget*> out;
            for (QWidget* widget : w.life->findChildren<QWidget*>(QLatin1String(kind)))
                out.insert(widget->property(key).toString(), widget);
            return out;
        };
        const bool orbit = w.life->orbitShown();
        QCOMPARE(orbit, width > 1000);
        const char* sectionKind = orbit ? "satellite" : "sectionCard";
        const char* areaKind = orbit ? "hub" : "compactArea";
        QTRY_COMPARE(shown(sectionKind, "sectionId").size(), 6);
        const QHash<QString, QWidget*> sections = shown(sectionKind, "sectionId");
        const QHash<QString, QWidget*> areas = shown(areaKind, "areaId");

        // A reference into the state, so the edits below change the list the overview reads. They
        // stay unnoticed until the signal is emitted.
        QList<DashboardSummary>& dashboards = StateSetup::dashboards(*state);
        Json renamed{{"category", "money-0"}, {"title", "Bank"}, {"icon", "🏦"}, {"has_data", true}};
        dashboards[0] = DashboardSummary::fromJson(renamed);
        dashboards.removeAt(3); // health-1
        dashboards << DashboardSummary::fromJson(Json{{"category", "work-2"}, {"title", "Payslips"}});
        CategoryInfo added;
        added.id = QStringLiteral("work-2");
        added.groupId = QStringLiteral("work");
        // The same order as the other sections of work, whose area is the third, so the area stays
        // in its place.
        added.order = 2;
        StateSetup::categories(*state) << added;
        emit state->changed(AppState::Change::dashboards);

        // Waits for the new id and not for the number: one section goes and one comes, so there
        // are six before and after.
        QTRY_VERIFY(shown(sectionKind, "sectionId").contains("work-2"));
        const QHash<QString, QWidget*> now = shown(sectionKind, "sectionId");
        QCOMPARE(now.size(), 6);
        QVERIFY(!now.contains("health-1"));
        for (const char* id : {"money-0", "money-1", "health-0", "work-0", "work-1"})
            QCOMPARE(now.value(id), sections.value(id));
        // The new section has to have a widget of its own and not one taken over from a section
        // that was there before.
        QVERIFY(!sections.values().contains(now.value("work-2")));
        QCOMPARE(now.value("money-0")->accessibleName(), QStringLiteral("Bank"));
        QCOMPARE(now.value("work-2")->accessibleName(), QStringLiteral("Payslips"));
        // Compares the pointers by id: the hubs or area lists have to be the very same widgets,
        // although two of the areas have changed sections.
        QCOMPARE(shown(areaKind, "areaId"), areas);
        if (orbit) {
            QCOMPARE(w.life->satellites().size(), 6);
            QCOMPARE(w.life->satellites().last()->section().id(), QStringLiteral("work-2"));
        } else {
            const auto* work = qobject_cast<CompactArea*>(areas.value("work"));
            QCOMPARE(work->grid()->cards().size(), 3);
            QCOMPARE(work->grid()->cards().last()->section().id(), QStringLiteral("work-2"));
        }
    }

    void stateChangesRebuild() {
        fill(*state, {{"money", 2}, {"health", 2}, {"work", 2}});
        Window w(*state, {1240, 880});
        QVERIFY(w.exposed());
        w.settle();
        QTRY_COMPARE(w.life->satellites().size(), 6);
        QCOMPARE(panelTitle(w.life), QStringLiteral("All clear"));
        // Filled while the window is open, so the signal after it is what brings 2 + 3 + 2 = 7
        // sections and the first one in need to the screen.
        fill(*state, {{"money", 2, 1}, {"health", 3}, {"work", 2}});
        emit state->changed(AppState::Change::dashboards);
        QTRY_COMPARE(w.life->satellites().size(), 7);
        QCOMPARE(panelTitle(w.life), QStringLiteral("Needs you"));
        QCOMPARE(panelCards(w.life), QStringList{"money-0"});
    }
};

// The class with its slots is declared in this source file and not in a header, so the code that
// moc generates for it is included here, after the class is complete.
QTEST_MAIN(TstLifeOverview)
#include "tst_life_overview.moc"
