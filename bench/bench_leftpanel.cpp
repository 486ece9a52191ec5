// Left panel figures: opening it over 2,000 threads, typing a search, folding a section, scrolling.
#include "AllocatorTuning.h"
#include "base/LocalZone.h"
#include "screens/sidebar/LeftPanel.h"
#include "screens/sidebar/ThreadList.h"
#include "state/AppState.h"
#include "support/PanelFixture.h"
#include "support/RouterOf.h"
#include "support/StateSetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

// Reads nanoseconds and divides, because QElapsedTimer::elapsed() gives whole milliseconds:
// 1,500,000 ns comes out as 1.5. The timer keeps running, so a later call on it gives a larger
// value.
double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// The fixture's catalogue five times over, as a large service catalogue would be.
QList<CategoryInfo> catalogue() {
    QList<CategoryInfo> out;
    for (int round = 0; round < 5; ++round)
        for (CategoryInfo c : panelfixture::categories()) {
            // `c` is a copy, so the fixture's own entry keeps its id. The round number keeps the
            // five copies of a category apart: an id "x" becomes "x0" to "x4".
            c.id += QString::number(round);
            out.append(c);
        }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    localzone::pin(); // as the program does
    qputenv("MORVIK_TEST_MODE", "1");
    QApplication app(argc, argv);
    AppState state;
    // Taken once and used for both the thread dates and the grouping below, so a run that crosses
    // midnight still sorts threads against the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    StateSetup::threads(state) = panelfixture::manyThreads(2000, now);
    StateSetup::categories(state) = catalogue();

    {
        QElapsedTimer t;
        t.start();
        // Times the grouping alone, with no widget involved. The printed size counts entries, and
        // section headers are entries too.
        const QList<ThreadEntry> rows = ThreadList::threadRows(state.threads(), now, {}, std::nullopt);
        std::printf("group 2000 threads into sections: %.2f ms (%lld entries)\n", ms(t),
                    static_cast<long long>(rows.size()));
    }

    // The first panel of the process also loads the fonts, icons and artwork; the second one shows
    // what opening the panel (the drawer does it every time) costs.
    for (const char* which : {"first", "second"}) {
        // Started before the constructor, so building the panel, laying it out and painting it all
        // fall within the figure.
        QElapsedTimer open;
        open.start();
        LeftPanel once(state, routerOf(state), [] {});
        once.resize(300, 900);
        once.show();
        // grab() renders the panel at once, without waiting for the event loop to deliver a paint
        // event.
        once.grab();
        std::printf(
            "open panel with 2000 threads, %lld categories (%s in the process): first frame %.1f ms\n",
            static_cast<long long>(state.categories().size()), which, ms(open));
    }
    // This panel stays for all the measurements below, and each one starts from the state the one
    // before it left.
    LeftPanel panel(state, routerOf(state), [] {});
    panel.resize(300, 900);
    panel.show();
    panel.grab();

    // Every section open: all 2,000 rows in the list.
    QSet<QString> labels;
    // The set keeps each label once, so no section gets a second tap in the loop below.
    for (const ThreadEntry& e : ThreadList::threadRows(state.threads(), now, {}, std::nullopt))
        if (e.kind == ThreadEntry::Kind::header) labels.insert(e.label);
    {
        QElapsedTimer t;
        t.start();
        // Emits the list's own signal in place of a mouse click. The frame is grabbed once after
        // the last tap, so the figure is all the taps plus one paint.
        for (const QString& label : labels)
            Q_EMIT panel.threadList()->headerTapped(label);
        panel.grab();
        std::printf("open all %lld sections (%lld rows): %.1f ms in all\n",
                    static_cast<long long>(labels.size()),
                    static_cast<long long>(panel.threadList()->entries().size()), ms(t));
    }

    auto* search = panel.findChild<QLineEdit*>(QStringLiteral("panelSearch"));
    double longest = 0;
    double total = 0;
    const QString typed = QStringLiteral("hotel");
    for (const QChar c : typed) {
        QElapsedTimer t;
        t.start();
        // Goes through the key event handling of the line edit, as real typing does, with the text
        // growing from "h" to "hotel". toLatin1() is enough because the word is plain ASCII.
        QTest::keyClick(search, c.toLatin1());
        panel.grab();
        longest = std::max(longest, ms(t));
        total += ms(t);
    }
    std::printf("type \"%s\" into the search: longest keystroke %.1f ms, mean %.1f ms (frame included)\n",
                qPrintable(typed), longest, total / typed.size());
    {
        QElapsedTimer t;
        t.start();
        // Has to come after the typing, and it also takes the filter off before the scrolling
        // below.
        search->clear();
        panel.grab();
        std::printf("clear the search: %.1f ms\n", ms(t));
    }

    QScrollBar* bar = panel.scrollArea()->verticalScrollBar();
    QList<double> steps;
    for (int step = 1; step <= 100; ++step) {
        QElapsedTimer t;
        t.start();
        // Multiplying before dividing keeps the integer steps even: with a maximum of 12,345, step
        // 50 gives 6,172 and step 100 gives 12,345 exactly. Dividing first would lose the
        // remainder at each step.
        bar->setValue(bar->maximum() * step / 100);
        panel.grab();
        steps.append(ms(t));
    }
    // Sorting puts the longest step last. Of the 100 values, index 50 is the upper of the two
    // middle ones.
    std::sort(steps.begin(), steps.end());
    std::printf("scroll 2000 rows in 100 steps: median step %.2f ms, longest %.2f ms\n", steps[50],
                steps.last());
    return 0;
}
