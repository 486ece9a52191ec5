// Run events from hostile bytes folded into an assistant message, as a run does: a key of the
// wrong kind may fail one event, but nothing may crash, and the message stays readable.
#include "api/SseParser.h"
#include "api/Utf8Validator.h"
#include "models/ChatMessage.h"

#include <QCoreApplication>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_apply";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    std::string text;
    Utf8Validator utf8;
    if (!utf8.feed(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), text)) return 0;
    text += "\n\n";
    std::vector<SseEvent> events;
    try {
        events = SseParser().feed(std::string_view(text));
    } catch (const std::exception&) {
        return 0;
    }
    ChatMessagePtr message = ChatMessage::assistant();
    for (const SseEvent& event : events) {
        try {
            message->apply(event);
        } catch (const json::TypeError&) {
        }
    }
    (void)message->text().size();
    (void)message->reasoningSeconds();
    return 0;
}
