// Life overview figures with 7 areas of 5 sections in a 1240 × 880 window: the entry's first
// frame, then three seconds of the backdrop loop (frames a second, painter time per frame, widgets
// made, dropped, moved or resized per tick, CPU), and the CPU of the overview while covered.
#include "ListFrames.h"
#include "screens/life/Life360.h"
#include "screens/life/OrbitPainter.h"
#include "state/AppState.h"
#include "support/StateSetup.h"
#include "ui/Navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cstdio>
#include <sys/resource.h>

namespace {

using listframes::ms;
using listframes::PaintWatch;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void fill(AppState& state) {
    const char* groups[] = {"money", "spending", "home", "health", "learning", "work", "life"};
    QList<DashboardSummary> dashboards;
    QList<CategoryInfo> categories;
    for (int a = 0; a < 7; ++a) {
        for (int j = 0; j < 5; ++j) {
            const std::string id = std::string(groups[a]) + "-" + std::to_string(j);
            dashboards << DashboardSummary::fromJson(Json{{"category", id},
                                                          {"title", "Section " + id},
                                                          {"icon", "📄"},
                                                          {"has_data", j != 4},
                                                          {"high", j == 0 ? 2 : 0},
                                                          {"headline", "Up to date"}});
            CategoryInfo category;
            category.id = QString::fromStdString(id);
            category.groupId = QLatin1String(groups[a]);
            category.order = a;
            categories << category;
        }
    }
    StateSetup::dashboards(state) = dashboards;
    StateSetup::dashboardsLoaded(state) = true;
    StateSetup::categories(state) = categories;
}

// Counts widgets made, dropped, moved or resized under the watched ones.
class Churn : public QObject {
public:
    int events = 0;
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
            ++events;
            break;
        default:
            break;
        }
        return false;
    }
};

// Runs the event loop for `msecs` without spinning, so the CPU measured is the overview's own.
void spin(int msecs) {
    QEventLoop loop;
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("MORVIK_TEST_MODE", "1");
    QApplication app(argc, argv);
    AppState state;
    fill(state);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* stack = new QStackedWidget(&window);
    stack->setObjectName(QLatin1String(Navigator::stackName));
    layout->addWidget(stack);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* life = new Life360(&state, page);
    column->addWidget(life);
    column->addStretch(1);
    stack->addWidget(page);
    window.resize(1240, 880);

    // The entry's first frame: from showing the window to the first paint of the backdrop.
    QElapsedTimer clock;
    PaintWatch watch;
    watch.clock = &clock;
    clock.start();
    window.show();
    qint64 built = -1;
    while (watch.firstPaint < 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (built < 0 && life->orbitPainter()) {
            built = clock.nsecsElapsed();
            life->orbitPainter()->installEventFilter(&watch);
        }
        if (clock.elapsed() > 20000) {
            std::fprintf(stderr, "no frame of the orbit within 20 s\n");
            return 1;
        }
    }
    life->orbitPainter()->removeEventFilter(&watch);
    std::printf(
        "7 areas x 5 sections at 1240 x 880: window shown to orbit built %.1f ms, to the entry's first "
        "painted frame %.1f ms\n",
        ms(built), ms(watch.firstPaint));
    spin(Life360::introMs + 200);

    life::OrbitPainter* painter = life->orbitPainter();
    int ticks = 0;
    QObject::connect(life->loopAnimation(), &QVariantAnimation::valueChanged, [&ticks] { ++ticks; });
    Churn churn;
    churn.watch(life);
    painter->resetPaintTimes();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    spin(3000);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    const int paints = painter->paints();
    std::printf("loop, %.1f s: %.1f frames a second (%d ticks, %d painted), painter %.3f ms mean, %.3f ms "
                "worst, %.2f widget changes a tick, CPU %.0f ms a second\n",
                seconds, paints / seconds, ticks, paints, paints ? ms(painter->paintNanos()) / paints : 0.0,
                ms(painter->worstPaintNanos()), ticks ? double(churn.events) / ticks : 0.0,
                1000 * cpu / seconds);

    // Covered by a page: nothing should run.
    auto* cover = new QWidget;
    Navigator::push(life, cover);
    spin(100);
    painter->resetPaintTimes();
    const double hiddenBefore = cpuSeconds();
    wall.restart();
    spin(2000);
    const double hiddenSeconds = double(wall.nsecsElapsed()) / 1e9;
    std::printf("covered, %.1f s: %d frames painted, CPU %.1f ms a second\n", hiddenSeconds,
                painter->paints(), 1000 * (cpuSeconds() - hiddenBefore) / hiddenSeconds);
    return 0;
}
