// Event-stream parsing throughput on a generated ~50 MB run stream fed in 16 KiB chunks: the
// parser alone (framing and the data maps), then with the UTF-8 check the stream runs first; each
// as the stream reads (content-only events read directly) and with every event read through the
// general JSON reading.
//   bench_sse            run the benchmark
//   bench_sse --write F  also write the generated stream to F, to measure other parsers on it
#include "RunStreamGenerator.h"
#include "api/SseParser.h"
#include "api/Utf8Validator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QByteArray stream = generateRunStream(50 * 1000 * 1000);
    if (const qsizetype at = args.indexOf(QStringLiteral("--write")); at > 0 && at + 1 < args.size()) {
        QFile file(args.at(at + 1));
        if (!file.open(QIODevice::WriteOnly) || file.write(stream) != stream.size()) return 1;
    }

    constexpr qsizetype chunk = 16 * 1024;
    const double mb = stream.size() / 1e6;
    for (const bool checkUtf8 : {false, true}) {
        for (const SseParser::Reading reading : {SseParser::Reading::direct, SseParser::Reading::general}) {
            double best = 1e9;
            size_t events = 0;
            for (int round = 0; round < 5; ++round) {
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
                best = qMin(best, timer.nsecsElapsed() / 1e9);
            }
            std::printf("sse %sparse%s: %.1f MB, %zu events, best of 5: %.3f s, %.1f MB/s, %.0f events/s\n",
                        reading == SseParser::Reading::general ? "general " : "",
                        checkUtf8 ? " with UTF-8 check" : "", mb, events, best, mb / best, events / best);
        }
    }
    return 0;
}
