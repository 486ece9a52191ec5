// Conversation view figures: opening a long thread, scrolling it, streaming an answer at its end
// (one long paragraph, and a realistic markdown answer). Given a word, only the streams whose
// shape holds it run, for a profile of one of them:
//   bench_chatview [realistic|paragraph]
#include "base/LocalZone.h"
#include "screens/conversation/ChatView.h"
#include "screens/conversation/MessageList.h"
#include "state/AppState.h"
#include "support/RealisticAnswer.h"
#include "support/StateSetup.h"
#include "theme/KeltoThemeX.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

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

// Streams `pieces` into a live answer after 500 messages, each piece one token event, at
// `kRate` events per second by the clock: events fall due by elapsed time and a tick that comes
// late delivers every event due by then, so the rate is the one a stream delivers however long a
// frame takes. Event-loop blocks are the lateness of a 4 ms probe timer.
void stream(QApplication& app, AppState& state, const QString& shape, const QStringList& pieces) {
    constexpr int kRate = 2000;
    // The thread opens in a shown view, as it does in the program, so the list shows its end and
    // follows the answer down as it grows, as a user watching it sees it.
    StateSetup::messages(state) = {};
    ChatView view(state);
    view.resize(1200, 800);
    view.show();
    QCoreApplication::processEvents();
    StateSetup::messages(state) = thread(500);
    auto live = ChatMessage::assistant();
    live->streaming = true;
    StateSetup::messages(state) << live;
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

} // namespace

int main(int argc, char** argv) {
    localzone::pin(); // as the program does
    QApplication app(argc, argv);
    // The program's theme: its colours, fonts and style sheet, scroll bars included.
    KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
    AppState state;
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    // (a) Open a 5,000-message thread.
    if (only.isEmpty()) {
        const double before = residentMb();
        StateSetup::messages(state) = thread(5000);
        QElapsedTimer clock;
        clock.start();
        ChatView view(state);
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

    // (d) Open a thread whose history holds a 50 KB markdown answer and 100 other messages: from
    // the history's arrival (the view showed the empty thread) to its first frame.
    for (const bool last : {true, false}) {
        if (!only.isEmpty()) break;
        StateSetup::messages(state).clear();
        ChatView view(state);
        view.resize(1200, 800);
        view.show();
        view.grab();
        ChatMessageList history = thread(100);
        auto big = ChatMessage::assistant();
        big->streaming = false;
        big->setText(realisticAnswer(50 * 1024));
        if (last)
            history << big;
        else
            history.insert(60, big);
        StateSetup::messages(state) = history;
        QElapsedTimer clock;
        clock.start();
        Q_EMIT state.changed(AppState::everything);
        // The view refreshes at its next frame; the figure counts from the history's arrival.
        while (view.list()->count() == 0)
            QCoreApplication::processEvents();
        view.grab();
        std::printf("open 50 KB answer %s 100 messages: first frame %lld ms\n", last ? "after" : "among",
                    static_cast<long long>(clock.elapsed()));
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
