#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

// Generates the bytes of a realistic run stream: mostly short "token" events, with steps,
// reasoning, cards and metadata mixed in, the way a long answer arrives. Keys are the ones the
// service sends, so every event also changes a message when applied.
inline QByteArray generateRunStream(qsizetype targetBytes, quint32 seed = 7) {
    QRandomGenerator rng(seed);
    static const char* words[] = {"the",  "report", "shows",   "that",  "revenue", "grew",   "by",
                                  "12%",  "while",  "costs",   "fell",  "in",      "Q3",     "and",
                                  "we",   "expect", "further", "gains", "über",    "naïve",  "→",
                                  "data", "from",   "your",    "bank",  "😀",       "résumé", "plan"};
    constexpr int wordCount = int(sizeof(words) / sizeof(words[0]));
    QByteArray out;
    out.reserve(targetBytes + 4096);
    out += "event: metadata\ndata: {\"run_id\":\"run_123\",\"thread_id\":\"th_9\"}\n\n";
    int n = 0;
    bool stepOpen = false;
    while (out.size() < targetBytes) {
        const quint32 roll = rng.bounded(1000);
        ++n;
        if (roll < 880) {
            out += "data: {\"type\":\"token\",\"content\":\"";
            out += words[rng.bounded(wordCount)];
            out += " \"}\n\n";
        } else if (roll < 940) {
            out += "event: reasoning\ndata: {\"content\":\"Checking the figures against last quarter ";
            out += QByteArray::number(n);
            out += "\"}\n\n";
        } else if (roll < 980) {
            // Steps start and end in turn.
            out += "event: step\ndata: {\"id\":\"s";
            out += QByteArray::number(n);
            out += (stepOpen ? "\",\"event\":\"tool_end\",\"ok\":true,\"elapsed_s\":1.5,"
                             : "\",\"event\":\"tool_start\",\"label\":\"Searching the web\",");
            out += "\"tool\":\"web_search\",\"detail\":\"query: quarterly revenue growth\"}\n\n";
            stepOpen = !stepOpen;
        } else if (roll < 995) {
            out += "event: card\ndata: {\"kind\":\"table\",\"payload\":{\"columns\":[\"Month\",\"Amount\"],"
                   "\"rows\":[[\"Jan\",1200.5],[\"Feb\",1300],[\"Mar\",990.25]]}}\n\n";
        } else {
            out += ": keep-alive\n\n";
        }
    }
    out += "event: end\ndata: {}\n\n";
    return out;
}
