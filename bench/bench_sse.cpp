// Event-stream parsing throughput on a generated ~50 MB run stream fed in 16 KiB chunks: the
// parser alone (framing and the data maps), then with the UTF-8 check the stream runs first; each
// as the stream reads (content-only events read directly) and with every event read through the
// general JSON reading. Each figure is the median of seven rounds after one unmeasured round, so
// a moment of load on the machine moves it less than a best or a mean would.
//   bench_sse            run the benchmark
//   bench_sse --write F  only write the generated stream to F, to measure other parsers on it
#include "AllocatorTuning.h"
#include "RunStreamGenerator.h"
#include "api/SseParser.h"
#include "api/Utf8Validator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    tuneAllocator();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QByteArray stream = generateRunStream(50 * 1000 * 1000);
    if (const qsizetype at = args.indexOf(QStringLiteral("--write")); at > 0 && at + 1 < args.size()) {
        QFile file(args.at(at + 1));
        return file.open(QIODevice::WriteOnly) && file.write(stream) == stream.size() ? 0 : 1;
    }

    constexpr qsizetype chunk = 16 * 1024;
    const double mb = stream.size() / 1e6;
    for (const bool checkUtf8 : {false, true}) {
        for (const SseParser::Reading reading : {SseParser::Reading::direct, SseParser::Reading::general}) {
            constexpr int rounds = 7;
            std::vector<double> seconds;
            size_t events = 0;
            for (int round = -1; round < rounds; ++round) {
                SseParser parser(reading);
                Utf8Validator utf8;
                std::string text;
                events = 0;
                QElapsedTimer timer;
                timer.start();
                for (qsizetype at = 0; at < stream.size(); at += chunk) {
                    const qsizetype n = qMin(chunk, stream.size() - at);
                    std::string_view piece(stream.constData() + at, size_t(n));
                    if (checkUtf8) {
                        text.clear();
                        if (!utf8.feed(QByteArrayView(piece.data(), n), text)) return 1;
                        piece = text;
                    }
                    events += parser.feed(piece).size();
                }
                if (round >= 0) seconds.push_back(timer.nsecsElapsed() / 1e9);
            }
            std::sort(seconds.begin(), seconds.end());
            const double median = seconds[rounds / 2];
            const double best = seconds.front();
            std::printf("sse %sparse%s: %.1f MB, %zu events, median of %d rounds: %.3f s, %.1f MB/s, %.0f "
                        "events/s; best %.3f s, %.1f MB/s\n",
                        reading == SseParser::Reading::general ? "general " : "",
                        checkUtf8 ? " with UTF-8 check" : "", mb, events, rounds, median, mb / median,
                        events / median, best, mb / best);
        }
    }
    return 0;
}
