// Applies streams of token events to one message and prints the rate for growing stream
// lengths; a rate that holds as the stream grows shows appending stays linear.
#include "AllocatorTuning.h"
#include "models/ChatMessage.h"

#include <QElapsedTimer>
#include <QTextStream>

namespace {

double eventsPerSecond(int count, const QList<SseEvent>& events) {
    ChatMessagePtr m = ChatMessage::assistant();
    // Reasoning keeps the blank-text check alive for every token, the worst case.
    m->apply({QStringLiteral("reasoning"), Json{{"content", "thinking"}}});
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        m->apply(events[i % events.size()]);
    const qint64 ns = std::max<qint64>(timer.nsecsElapsed(), 1);
    if (m->streamedChars == 0) return 0;
    return double(count) * 1e9 / double(ns);
}

} // namespace

int main() {
    tuneAllocator();
    QList<SseEvent> blanks;
    QList<SseEvent> words;
    for (int i = 0; i < 16; ++i) {
        blanks << SseEvent{QStringLiteral("token"), Json{{"content", std::string(size_t(i % 3 + 1), ' ')}}};
        words << SseEvent{QStringLiteral("token"), Json{{"content", "word" + std::to_string(i) + " "}}};
    }
    QTextStream out(stdout);
    for (int count : {10000, 100000, 1000000}) {
        out << "tokens " << count << ": " << qint64(eventsPerSecond(count, words)) << " events/s (text), "
            << qint64(eventsPerSecond(count, blanks)) << " events/s (blank)\n";
    }
    return 0;
}
