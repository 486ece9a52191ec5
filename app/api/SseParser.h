#pragma once

#include "base/SseEvent.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <string>
#include <vector>

// Incremental parser of a server-sent event stream. It holds only the unfinished end of the
// stream; a new parser is made for each streamed response.
//
// Input is UTF-8 text (the stream decodes and validates the bytes before feeding them). A "\r\n"
// split between two chunks is joined, so any split of the same text gives the same events.
class SseParser {
public:
    // How events whose data is only a "content" text (and perhaps a "type" text) are read:
    // directly into their text (the default), or through the general JSON reading like any other
    // event. Both give the same events.
    enum class Reading { direct, general };

    explicit SseParser(Reading reading = Reading::direct);

    // Bytes one unfinished event may hold; far above any real event, it bounds the memory a stream
    // without block ends can take.
    static constexpr qsizetype kMaxPending = 8 * 1024 * 1024;

    // One event passed kMaxPending. The held bytes are dropped before it is thrown.
    class Overflow : public std::runtime_error {
    public:
        Overflow()
            : std::runtime_error("A stream event is larger than 8 MB") {}
    };

    // Events completed by this chunk, in stream order. Throws json::TypeError when a data "type"
    // is present but not a text, Overflow when the unfinished end grows past kMaxPending.
    std::vector<SseEvent> feed(std::string_view utf8);
    std::vector<SseEvent> feed(const QString& text);

    // Bytes of an unfinished block, kept until its closing blank line arrives.
    qsizetype pending() const { return qsizetype(m_buffer.size()); }

private:
    // feed() for a chunk without "\r" while no "\r" is held: complete blocks are parsed where
    // they stand in the chunk instead of being copied through the buffer first.
    std::vector<SseEvent> feedPlain(std::string_view chunk);
    // The fields of one block, gathered line by line.
    struct Fields {
        bool sawEvent = false;
        QString type;
        // Most blocks have one data line: it is read where it stands, without a copy.
        std::string_view data;
        std::string joined;
    };
    void readLine(std::string_view line, Fields& fields);
    // Appends the block's event, if it gives one. When the data text lies in a buffer that goes
    // on for at least json::kReadAhead bytes before `readableEnd`, it is parsed where it stands.
    void finishBlock(Fields& fields, std::vector<SseEvent>& out, const char* readableEnd = nullptr);
    // Appends a content-only event. Unless the block `named` its event, the event takes the data's
    // type (or "message" without one).
    void addContentOnly(bool named, QString type, std::string_view content, SseEvent::Keys keys,
                        std::string_view dataType, std::vector<SseEvent>& out);
    // Reads the block starting at `pos` in `chunk` when it is a content-only event of one of the
    // two common shapes ("data: {…}" alone, or after an "event:" line) and ends in this chunk;
    // returns where the next block starts. npos leaves the block to the line-by-line reading, with
    // nothing read.
    size_t readCommonBlock(std::string_view chunk, size_t pos, std::vector<SseEvent>& out);
    // One block (the text between two blank-line separators); appends its event, if it gives one.
    void parseBlock(std::string_view block, std::vector<SseEvent>& out);
    // Throws Overflow, with the buffer freed, once it holds more than kMaxPending bytes.
    void checkPending();
    // The same few event types recur all through a stream; they share one text each. The text
    // stays valid until the next call.
    const QString& typeText(std::string_view utf8);

    Reading m_reading;
    std::string m_buffer;
    size_t m_scanFrom = 0; // separators before this offset were already looked for
    std::vector<std::pair<std::string, QString>> m_types;
    QString m_otherType; // the last type past the 16 that m_types keeps
    // The texts of the content-only event being read when they hold escapes (plain texts are read
    // where they stand), kept from one event to the next so that decoding them seldom allocates.
    std::string m_content;
    std::string m_dataType;
};
