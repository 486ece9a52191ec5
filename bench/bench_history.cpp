// Resident memory of a long thread: 5,000 stored messages of about 700 characters each, opened
// through AppState::openThread from the fake service (served from its own thread). Prints the
// resident set before and after, what stays once freed memory is handed back, and the cost per
// message.
//   bench_history [messages]   (default 5000)
#include "AllocatorTuning.h"
#include "base/LocalZone.h"
#include "platform/PlatformRegistry.h"
#include "state/AppState.h"
#include "support/FakePreferenceStore.h"
#include "support/FakeService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>
#include <malloc.h>

namespace {

// Resident set of this process in KiB.
long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

std::string paragraph(QRandomGenerator& rng, size_t length) {
    static const char* words[] = {"the",   "quarterly", "report",  "shows", "revenue", "grew",  "while",
                                  "costs", "fell",      "über",    "naïve", "résumé",  "→",     "plan",
                                  "we",    "expect",    "further", "gains", "in",      "budget"};
    std::string out;
    while (out.size() < length) {
        out += words[rng.bounded(int(std::size(words)))];
        out += rng.bounded(12) == 0 ? ".\n\n" : " ";
    }
    return out;
}

// A thread's history: questions and answers in turn, the answers with a tool call and a few
// stored events now and then, the way a working thread looks.
Json history(int count) {
    QRandomGenerator rng(11);
    Json messages = Json::array();
    for (int i = 0; i < count; ++i) {
        Json m = Json::object();
        if (i % 2 == 0) {
            m["role"] = "user";
            m["content"] = paragraph(rng, 700);
        } else {
            m["role"] = "assistant";
            m["content"] = paragraph(rng, 700);
            m["run_id"] = "run_" + std::to_string(i);
            if (i % 10 == 1) {
                m["tool_calls"] =
                    Json::array({Json{{"name", "web_search"}, {"detail", "quarterly revenue"}}});
                m["ui"] =
                    Json::array({Json{{"type", "step"}, {"event", "tool_start"}, {"tool", "web_search"}},
                                 Json{{"type", "step"}, {"event", "tool_end"}, {"tool", "web_search"}}});
            }
        }
        messages.push_back(std::move(m));
    }
    return Json{{"messages", std::move(messages)}};
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    localzone::pin(); // as the program does
    qputenv("MORVIK_TEST_MODE", "1");
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5000;
    FakePreferenceStore prefs;
    PlatformRegistry::instance().add(QString::fromLatin1(PlatformNames::preferences), &prefs);

    QThread serverThread;
    auto* service = new FakeService;
    service->route("GET", QStringLiteral("/api/threads/small/history"),
                   FakeReply::json(history(4))); // matched first
    service->route("GET", QStringLiteral("/api/threads/*/history"), FakeReply::json(history(count)));
    service->moveToThread(&serverThread);
    serverThread.start();
    bool listening = false;
    QMetaObject::invokeMethod(
        service, [&] { listening = service->listen(); }, Qt::BlockingQueuedConnection);
    if (!listening) return 1;

    long before = 0;
    long after = 0;
    long kept = 0;
    size_t heapBefore = 0;
    size_t heapAfter = 0;
    qsizetype opened = 0;
    qsizetype textUnits = 0;
    double seconds = 0;
    {
        AppState state;
        state.api()->setBaseUrl(service->baseUrl());
        state.api()->setTokens(QStringLiteral("a1"), QStringLiteral("r1"));
        auto open = [&state](const QString& id) {
            QEventLoop loop;
            state.openThread(Thread{id, QStringLiteral("Long thread"), QDateTime()},
                             [&loop] { loop.quit(); });
            loop.exec();
        };
        // A small thread first, so that the code and the connection are in place before measuring.
        open(QStringLiteral("small"));
        malloc_trim(0);
        before = residentKiB();
        heapBefore = mallinfo2().uordblks + mallinfo2().hblkhd;

        QElapsedTimer timer;
        timer.start();
        open(QStringLiteral("long"));
        seconds = timer.nsecsElapsed() / 1e9;
        opened = state.messages().size();
        for (const ChatMessagePtr& m : std::as_const(state.messages()))
            textUnits += m->text().size();
        after = residentKiB();
        heapAfter = mallinfo2().uordblks + mallinfo2().hblkhd;
        malloc_trim(0);
        kept = residentKiB();
    }
    QMetaObject::invokeMethod(
        service, [service] { delete service; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();

    // The service's copy of the history lives in this process too, but was made before `before`.
    std::printf("thread of %d stored messages (~700 characters each) opened in %.0f ms as %lld messages: "
                "resident %.1f MB before, %.1f MB after (+%.1f MB), %.1f MB once freed memory is returned "
                "(+%.1f MB, %.1f KB per stored message); heap in use +%.1f MB; %.1f M UTF-16 units of text\n",
                count, seconds * 1000, static_cast<long long>(opened), before / 1024.0, after / 1024.0,
                (after - before) / 1024.0, kept / 1024.0, (kept - before) / 1024.0,
                double(kept - before) / count, (double(heapAfter) - double(heapBefore)) / 1048576.0,
                textUnits / 1e6);
    return 0;
}
