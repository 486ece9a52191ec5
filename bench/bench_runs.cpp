// Run events applied per second, headless, from bytes to the answer message:
//   1. the whole road: AppState::send against the fake service (served from its own thread over
//      loopback), the stream read, decoded, parsed and followed into the answer, one change
//      notification per event; timed from the first event to the end of the run;
//   2. the same bytes without the socket: UTF-8 check, event parsing and ChatMessage::apply,
//      in 16 KiB chunks, as the stream does with what it reads.
//   bench_runs [megabytes]   (default 20)
#include "AllocatorTuning.h"
#include "RunStreamGenerator.h"
#include "api/SseParser.h"
#include "api/Utf8Validator.h"
#include "base/LocalZone.h"
#include "platform/PlatformRegistry.h"
#include "state/AppState.h"
#include "support/FakePreferenceStore.h"
#include "support/FakeService.h"
#include "support/StateSetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace {

constexpr qsizetype kChunk = 16 * 1024;

struct Figures {
    qint64 events = 0;
    double seconds = 0;
    double startSeconds = 0; // from the send to the first event
    qint64 chars = 0;
    qint64 notifications = 0; // change notifications of the state and the message
};

Figures throughTheState(const QByteArray& stream) {
    QThread serverThread;
    auto* service = new FakeService;
    QList<FakeReply::Piece> pieces;
    for (qsizetype at = 0; at < stream.size(); at += kChunk)
        pieces.append({stream.mid(at, kChunk), 0});
    service->route("POST", QStringLiteral("/api/threads/*/runs/stream"), FakeReply::sse(pieces));
    service->moveToThread(&serverThread);
    serverThread.start();
    bool listening = false;
    QMetaObject::invokeMethod(
        service, [&] { listening = service->listen(); }, Qt::BlockingQueuedConnection);
    Figures f;
    if (!listening) return f;

    {
        AppState state;
        state.api()->setBaseUrl(service->baseUrl());
        state.api()->setTokens(QStringLiteral("a1"), QStringLiteral("r1"));
        StateSetup::durations(state).stall = 3600 * 1000;
        StateSetup::currentThread(state) = Thread{QStringLiteral("t1"), QStringLiteral("Bench"), QDateTime()};
        StateSetup::threads(state) = {*state.currentThread()};

        QElapsedTimer timer;
        qint64 firstEvent = -1;
        qint64 ended = -1;
        ChatMessagePtr answer;
        QEventLoop loop;
        // A view would listen too: one connected receiver per change of the state or the message.
        const auto onChange = [&] {
            ++f.notifications;
            if (!answer) return;
            if (firstEvent < 0 && answer->eventCount > 0) firstEvent = timer.nsecsElapsed();
            if (ended < 0 && !answer->streaming) {
                ended = timer.nsecsElapsed();
                loop.quit();
            }
        };
        QObject::connect(&state, &AppState::changed, &loop, onChange);
        QObject::connect(&state, &AppState::messageChanged, &loop, onChange);
        timer.start();
        state.send(QStringLiteral("Write the long report"));
        answer = state.messages().last();
        QTimer::singleShot(10 * 60 * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        if (firstEvent >= 0 && ended >= 0) {
            f.events = answer->eventCount;
            f.seconds = (ended - firstEvent) / 1e9;
            f.startSeconds = firstEvent / 1e9;
            f.chars = answer->streamedChars;
        }
    }
    QMetaObject::invokeMethod(
        service, [service] { delete service; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return f;
}

Figures withoutTheSocket(const QByteArray& stream) {
    Figures best;
    for (int round = 0; round < 3; ++round) {
        ChatMessagePtr answer = ChatMessage::assistant();
        Utf8Validator utf8;
        SseParser parser;
        qint64 events = 0;
        std::string text;
        QElapsedTimer timer;
        timer.start();
        for (qsizetype at = 0; at < stream.size(); at += kChunk) {
            text.clear();
            if (!utf8.feed(QByteArrayView(stream.constData() + at, qMin(kChunk, stream.size() - at)), text))
                return best;
            for (const SseEvent& event : parser.feed(std::string_view(text))) {
                ++events;
                try {
                    answer->apply(event);
                } catch (const std::exception&) {
                }
            }
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (best.events == 0 || seconds < best.seconds)
            best = Figures{events, seconds, 0, answer->streamedChars};
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    localzone::pin(); // as the program does
    qputenv("MORVIK_TEST_MODE", "1");
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 20;
    FakePreferenceStore prefs;
    PlatformRegistry::instance().add(QString::fromLatin1(PlatformNames::preferences), &prefs);

    const QByteArray stream = generateRunStream(qsizetype(megabytes) * 1000 * 1000);
    const double mb = stream.size() / 1e6;

    const Figures road = throughTheState(stream);
    if (road.events == 0) {
        std::fprintf(stderr, "the run did not complete\n");
        return 1;
    }
    std::printf(
        "run apply, whole road (socket, AppState::send, answer message): %.1f MB, %lld events in "
        "%.3f s: %.0f events/s, %.1f MB/s (first event after %.1f ms; %lld characters; %lld notifications)\n",
        mb, static_cast<long long>(road.events), road.seconds, road.events / road.seconds, mb / road.seconds,
        road.startSeconds * 1000, static_cast<long long>(road.chars),
        static_cast<long long>(road.notifications));

    const Figures bare = withoutTheSocket(stream);
    std::printf("run apply, without the socket (UTF-8 check, parse, ChatMessage::apply): %lld events, best "
                "of 3: %.3f s: %.0f events/s, %.1f MB/s\n",
                static_cast<long long>(bare.events), bare.seconds, bare.events / bare.seconds,
                mb / bare.seconds);
    return 0;
}
