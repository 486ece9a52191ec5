// The first press of the microphone: how long the event loop is held up at most, and how long
// until the answer (listening, or the notice that dictation is not available). A timer that
// should fire every millisecond measures the gaps between turns of the loop. Cases: this
// machine's default microphone as it is, and a microphone said to be present, which reads the
// model before it can listen.
#include "AllocatorTuning.h"
#include "services/Dictation.h"
#include "services/PocketSphinxRecognizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {

struct Figures {
    double longestBlockMs = 0;
    double answerMs = 0;
    bool listening = false;
    QString error;
};

Figures firstPress(PocketSphinxRecognizer& recognizer) {
    Dictation dictation(nullptr, &recognizer);
    Figures out;
    bool answered = false;
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        out.longestBlockMs = qMax(out.longestBlockMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    clock.start();
    sinceTick.start();
    ticker.start();
    dictation.start(
        QStringLiteral("en-IN"),
        [&](const QString& text) {
            if (out.error.isEmpty()) out.error = text;
        },
        {},
        [&](bool listening) {
            out.listening = listening;
            out.answerMs = clock.nsecsElapsed() / 1e6;
            answered = true;
        });
    // The press itself counts as a block too: it is what the loop was doing before the first tick.
    out.longestBlockMs = qMax(out.longestBlockMs, sinceTick.nsecsElapsed() / 1e6);
    while (!answered && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    ticker.stop();
    dictation.stop();
    return out;
}

void print(const char* name, const Figures& f) {
    std::printf("dictation first press, %s: longest block %.1f ms, answer after %.1f ms (%s%s)\n", name,
                f.longestBlockMs, f.answerMs, f.listening ? "listening" : "not listening",
                f.error.isEmpty() ? "" : qPrintable(QStringLiteral(": ") + f.error));
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    QCoreApplication app(argc, argv);
    {
        PocketSphinxRecognizer recognizer;
        print("this machine's microphone", firstPress(recognizer));
    }
    {
        PocketSphinxRecognizer recognizer(nullptr, {}, [] { return true; });
        print("a microphone said to be present", firstPress(recognizer));
    }
    return 0;
}
