// Conversation view figures: opening a long thread, scrolling it, streaming an answer at its end
// (one long paragraph, and a realistic markdown answer). Given a word, only the openings and
// streams whose shape holds it run, for a profile of one of them:
//   bench_chatview [realistic|paragraph|"50 KB"|among|...]
// "frames" streams the realistic answer in fixed pieces a frame each instead, for the CPU it costs
// whatever the clock does.
#include "AllocatorTuning.h"
#include "ListFrames.h"
#include "base/LocalZone.h"
#include "screens/conversation/ChatView.h"
#include "screens/conversation/MarkdownView.h"
#include "screens/conversation/MessageList.h"
#include "screens/conversation/MessageRow.h"
#include "state/AppState.h"
#include "support/RealisticAnswer.h"
#include "support/RouterOf.h"
#include "support/StateSetup.h"
#include "theme/KeltoThemeX.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLayout>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double residentMb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096 / (1024 * 1024) : 0;
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

ChatMessageList thread(int count) {
    ChatMessageList list;
    for (int i = 0; i < count; ++i) {
        const QString text = QStringLiteral("Message %1: ").arg(i) +
                             QStringLiteral("some words of the thread ").repeated(5 + i % 20);
        if (i % 2 == 0) {
            list << ChatMessage::user(text);
        } else {
            auto m = ChatMessage::assistant();
            m->streaming = false;
            m->setText(text);
            list << m;
        }
    }
    return list;
}

// Shows `view`, empty, then puts 500 messages and a live answer after them in the state (not yet
// announced); gives the live answer.
ChatMessagePtr showWithLiveAnswer(AppState& state, ChatView& view) {
    view.resize(1200, 800);
    view.show();
    QCoreApplication::processEvents();
    StateSetup::messages(state) = thread(500);
    auto live = ChatMessage::assistant();
    live->streaming = true;
    StateSetup::messages(state) << live;
    return live;
}

// Streams `pieces` into a live answer after 500 messages, each piece one token event, at
// `kRate` events per second by the clock: events fall due by elapsed time and a tick that comes
// late delivers every event due by then, so the rate is the one a stream delivers however long a
// frame takes. Event-loop blocks are the lateness of a 4 ms probe timer.
void stream(QApplication& app, AppState& state, const QString& shape, const QStringList& pieces) {
    constexpr int kRate = 2000;
    // The thread opens in a shown view, as it does in the program, so the list shows its end and
    // follows the answer down as it grows, as a user watching it sees it.
    StateSetup::messages(state) = {};
    ChatView view(state, routerOf(state));
    const ChatMessagePtr live = showWithLiveAnswer(state, view);
    // The thread is on screen before its answer streams: the view's first frame is timed apart
    // from the streaming.
    QElapsedTimer settle;
    settle.start();
    Q_EMIT state.changed(AppState::Change::conversation);
    QScrollBar* bar = view.list()->verticalScrollBar();
    while (settle.elapsed() < 5000 && (view.list()->builtRows() == 0 || bar->value() != bar->maximum()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 shown = settle.elapsed();

    QList<qint64> blocks;
    int frames = 0;
    qsizetype sent = 0;
    qsizetype chars = 0;
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds();
    QTimer feeder;
    feeder.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        const qsizetype due = qMin(pieces.size(), qsizetype(wall.nsecsElapsed() * kRate / 1'000'000'000));
        for (; sent < due; ++sent) {
            live->appendText(pieces.at(sent));
            chars += pieces.at(sent).size();
            // What a token event emits: only its message changed.
            Q_EMIT state.messageChanged(live, MessagePart::text);
        }
        if (sent >= pieces.size()) app.quit();
    });
    QObject::connect(view.list()->verticalScrollBar(), &QScrollBar::rangeChanged, [&] { ++frames; });
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceLast;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        blocks << std::max<qint64>(0, sinceLast.nsecsElapsed() - 4'000'000);
        sinceLast.restart();
    });
    sinceLast.start();
    probe.start(4);
    feeder.start(1);
    app.exec();
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    // What the figures mean rests on the list having followed the answer to its end.
    QCoreApplication::processEvents();
    const int fromEnd = bar->maximum() - bar->value();
    const double cpu = 100 * (cpuSeconds() - cpu0) / seconds;
    std::sort(blocks.begin(), blocks.end());
    const double p95 = blocks.isEmpty() ? 0 : double(blocks[qsizetype(blocks.size() * 95 / 100)]) / 1e6;
    const double longest = blocks.isEmpty() ? 0 : double(blocks.last()) / 1e6;
    std::printf("stream %s (%.0f KB, %lld events) at %d events/s after 500 messages (shown in %lld ms): "
                "%.2f s, %.0f events/s delivered, longest block %.2f ms, p95 %.2f ms, %.1f list updates/s, "
                "CPU %.0f%% of one core; %d px from the end\n",
                qPrintable(shape), double(chars) / 1024, static_cast<long long>(pieces.size()), kRate,
                static_cast<long long>(shown), seconds, double(sent) / seconds, longest, p95,
                frames / seconds, cpu, fromEnd);
    std::fflush(stdout);
}

// Appends `markdown` to the live answer of `view` in pieces of `chunk` characters, one frame each:
// every piece waits until the list shows it at its end, painted. Kept out of line, so an
// instruction count can be taken of it alone (callgrind --toggle-collect='*feedFrames*').
Q_NEVER_INLINE int feedFrames(AppState& state, ChatView& view, const ChatMessagePtr& live,
                              const QString& markdown, int chunk) {
    const QScrollBar* bar = view.list()->verticalScrollBar();
    const auto shown = [&] {
        const MessageRow* row = view.list()->rowFor(live);
        const auto* text = row ? row->findChild<MarkdownView*>() : nullptr;
        return text && text->markdown() == live->text() && bar->value() == bar->maximum();
    };
    int frames = 0;
    for (qsizetype at = 0; at < markdown.size(); at += chunk, ++frames) {
        live->appendText(markdown.mid(at, chunk));
        Q_EMIT state.messageChanged(live, MessagePart::text);
        // Waits for the frame's timer without spinning, which would count as the stream's CPU.
        while (!shown())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The frame is painted before the next piece comes.
        QCoreApplication::sendPostedEvents();
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&view, &update);
    }
    return frames;
}

// Streams `markdown` into a live answer after 500 messages in fixed pieces, a frame each. The
// pieces do not depend on the clock, so the CPU a stream costs compares across builds and loads.
void streamInFrames(AppState& state, const QString& markdown, int chunk) {
    StateSetup::messages(state) = {};
    ChatView view(state, routerOf(state));
    const ChatMessagePtr live = showWithLiveAnswer(state, view);
    Q_EMIT state.changed(AppState::Change::conversation);
    QScrollBar* bar = view.list()->verticalScrollBar();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 5000 && (view.list()->builtRows() == 0 || bar->value() != bar->maximum()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double cpu0 = cpuSeconds();
    const int frames = feedFrames(state, view, live, markdown, chunk);
    const double cpu = cpuSeconds() - cpu0;
    std::printf("stream realistic markdown (%.0f KB) in %d frames of %d characters: CPU %.0f ms, %.2f ms a "
                "frame\n",
                double(markdown.size()) / 1024, frames, chunk, cpu * 1000, cpu * 1000 / frames);
    std::fflush(stdout);
}

struct OpenShape {
    const char* name;
    std::function<ChatMessageList()> history;
};

ChatMessagePtr answer(const QString& text) {
    auto m = ChatMessage::assistant();
    m->streaming = false;
    m->setText(text);
    return m;
}

const std::vector<OpenShape>& openShapes() {
    static const std::vector<OpenShape> all = {
        {"50 KB answer after 100 messages", [] { return thread(100) << answer(realisticAnswer(50 * 1024)); }},
        {"50 KB answer among 100 messages",
         [] {
             ChatMessageList history = thread(100);
             history.insert(60, answer(realisticAnswer(50 * 1024)));
             return history;
         }},
        {"50 KB over 25 answers of 2 KB",
         [] {
             ChatMessageList history;
             for (int i = 0; i < 25; ++i)
                 history << ChatMessage::user(QStringLiteral("Question %1?").arg(i))
                         << answer(realisticAnswer(2 * 1024));
             return history;
         }},
    };
    return all;
}

// Every answer's text built, not waiting for its blocks.
bool allBuilt(const MessageList& list) {
    const auto views = list.findChildren<MarkdownView*>();
    return std::all_of(views.begin(), views.end(),
                       [](const MarkdownView* v) { return !v->reading() && v->unbuiltBlocks() == 0; });
}

// The last line of the thread is laid out and on screen: the list rests at its end, and the last
// message's row is built with its last part placed inside the visible area.
bool lastLineShown(const MessageList& list, const ChatMessagePtr& last) {
    const QScrollBar* bar = list.verticalScrollBar();
    if (list.count() == 0 || bar->value() != bar->maximum()) return false;
    MessageRow* row = list.rowFor(last);
    if (!row || !row->isVisible()) return false;
    auto* text = qobject_cast<MarkdownView*>(row->slot(MessageRow::Part::answer));
    if (!text || text->layout()->count() == 0) return false;
    const QWidget* end = text->layout()->itemAt(text->layout()->count() - 1)->widget();
    if (!end || !end->isVisible() || end->height() == 0) return false;
    const QRect shown(end->mapTo(list.viewport(), QPoint(0, 0)), end->size());
    return list.viewport()->rect().contains(shown.bottomLeft());
}

void openThread(AppState& state, const OpenShape& shape) {
    StateSetup::messages(state).clear();
    ChatView view(state, routerOf(state));
    view.resize(1200, 800);
    view.show();
    view.grab();
    const ChatMessageList history = shape.history();
    StateSetup::messages(state) = history;
    MessageList* list = view.list();
    listframes::PaintWatch watch;
    QElapsedTimer clock;
    watch.clock = &clock;
    list->viewport()->installEventFilter(&watch);
    clock.start();
    Q_EMIT state.changed(AppState::everything);
    // The view refreshes at its next frame; the figure counts from the history's arrival to the
    // first frame painted once the last line is in place.
    qint64 laidOut = -1;
    while (clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (laidOut < 0 && lastLineShown(*list, history.last())) {
            laidOut = clock.nsecsElapsed();
            watch.firstPaint = -1;
            list->viewport()->update();
        }
        if (laidOut >= 0 && watch.firstPaint >= 0) break;
    }
    const qint64 shown = watch.firstPaint;
    list->viewport()->removeEventFilter(&watch);

    // The rest lays out in the event loop's idle time: its blocks are the lateness of a 4 ms
    // probe timer, as a frame waiting on them would be late.
    qint64 longest = 0;
    QElapsedTimer sinceLast;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max<qint64>(longest, sinceLast.nsecsElapsed() - 4'000'000);
        sinceLast.restart();
    });
    sinceLast.start();
    probe.start(4);
    QElapsedTimer rest;
    rest.start();
    while (!allBuilt(*list) && rest.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 built = clock.nsecsElapsed();
    // The list's own rows beyond the screen are built after the text.
    while (rest.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    probe.stop();
    const QScrollBar* bar = list->verticalScrollBar();
    std::printf("open %s: last line laid out %.1f ms, painted %.1f ms; the rest laid out by %.0f ms, "
                "longest block meanwhile %.2f ms; %d px from the end\n",
                shape.name, listframes::ms(laidOut), listframes::ms(shown), listframes::ms(built),
                listframes::ms(longest), bar->maximum() - bar->value());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    localzone::pin(); // as the program does
    QApplication app(argc, argv);
    // The program's theme: its colours, fonts and style sheet, scroll bars included.
    KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
    AppState state;
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    if (only == QLatin1String("frames")) {
        streamInFrames(state, realisticAnswer(100 * 1024), 470);
        return 0;
    }

    // (a) Open a 5,000-message thread.
    if (only.isEmpty()) {
        const double before = residentMb();
        StateSetup::messages(state) = thread(5000);
        QElapsedTimer clock;
        clock.start();
        ChatView view(state, routerOf(state));
        view.resize(1200, 800);
        view.show();
        view.grab();
        std::printf("open 5000 messages: first frame %lld ms, resident +%.1f MB, rows built %d\n",
                    static_cast<long long>(clock.elapsed()), residentMb() - before, view.list()->builtRows());

        // (c) Scroll from the top to the bottom in 100 steps.
        // Each step paints into one image kept for the run, as a window paints into its kept
        // backing store; a fresh 4 MB image per step would time the system handing out pages.
        QScrollBar* bar = view.list()->verticalScrollBar();
        bar->setValue(0);
        QImage frame(view.size() * view.devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(view.devicePixelRatio());
        frame.fill(0);
        qint64 longest = 0;
        for (int step = 1; step <= 100; ++step) {
            QElapsedTimer t;
            t.start();
            bar->setValue(bar->maximum() * step / 100);
            view.render(&frame);
            longest = std::max(longest, t.nsecsElapsed());
        }
        std::printf("scroll 5000 messages in 100 steps: longest step %.2f ms\n", double(longest) / 1e6);
    }

    // (d) Open a thread whose answers total 50 KB: from the history's arrival (the view showed the
    // empty thread) to the first frame that shows the last line laid out at the list's end, then
    // the longest block of the event loop while the rest of the thread lays out.
    for (const OpenShape& shape : openShapes()) {
        if (!only.isEmpty() && !QString::fromLatin1(shape.name).contains(only)) continue;
        openThread(state, shape);
    }

    // (b) Stream a 100 KB answer at 2,000 events per second after 500 messages, in two shapes.
    const QString longParagraph = QStringLiteral("streamed words of the answer, fifty characters..\n");
    const QStringList paragraphPieces(100 * 1024 / int(longParagraph.size()), longParagraph);
    const QString markdown = realisticAnswer(100 * 1024);
    if (QStringLiteral("one long paragraph").contains(only))
        stream(app, state, QStringLiteral("one long paragraph"), paragraphPieces);
    if (QStringLiteral("realistic markdown").contains(only))
        stream(app, state, QStringLiteral("realistic markdown"), streamPieces(markdown));
    return 0;
}
