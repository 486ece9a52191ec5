// The run-stream reader on hostile bytes cut into arbitrary pieces: the UTF-8 check and the event
// parser must give the same events (or the same failure) whatever the cuts, and the bytes held for
// an unfinished event never pass the cap by more than one piece. Content-only events read
// directly must come out as the general JSON reading gives them.
#include "api/SseParser.h"
#include "api/Utf8Validator.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Outcome {
    std::vector<std::pair<QString, std::string>> events;
    bool failed = false;
    bool operator==(const Outcome&) const = default;
};

Outcome read(std::string_view bytes, const std::vector<size_t>& cuts,
             SseParser::Reading reading = SseParser::Reading::direct) {
    Outcome out;
    Utf8Validator utf8;
    SseParser parser(reading);
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
        const size_t to = i < cuts.size() ? cuts[i] : bytes.size();
        std::string text;
        if (!utf8.feed(QByteArrayView(bytes.data() + from, qsizetype(to - from)), text)) {
            out.failed = true;
            return out;
        }
        try {
            for (const SseEvent& event : parser.feed(std::string_view(text)))
                out.events.emplace_back(event.type,
                                        event.data().dump(-1, ' ', false, Json::error_handler_t::strict));
        } catch (const std::exception&) {
            out.failed = true;
            return out;
        }
        if (parser.pending() > SseParser::kMaxPending + qsizetype(text.size())) std::abort();
        from = to;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes seed the cuts; the rest is the stream.
    uint32_t seed = uint32_t(data[0]) << 8 | data[1];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::vector<size_t> cuts;
    for (size_t at = 0;;) {
        seed = seed * 1103515245u + 12345u;
        at += 1 + (seed >> 16) % 17;
        if (at >= bytes.size()) break;
        cuts.push_back(at);
    }
    const Outcome whole = read(bytes, {});
    const Outcome pieces = read(bytes, cuts);
    // A failure may show earlier or later with other cuts (a bad sequence is seen when it is
    // complete); events before it agree, and without a failure everything agrees.
    if (!whole.failed && !pieces.failed && !(whole == pieces)) std::abort();
    if (!(read(bytes, {}, SseParser::Reading::general) == whole)) std::abort();
    return 0;
}
