// Run events from hostile bytes folded into an assistant message, as a run does: a key of the
// wrong kind may fail one event, but nothing may crash, and the message stays readable. Events
// read directly (content-only ones) and through the general JSON reading give the same message.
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
    const auto fold = [&text](SseParser::Reading reading) {
        ChatMessagePtr message = ChatMessage::assistant();
        std::vector<SseEvent> events;
        try {
            events = SseParser(reading).feed(std::string_view(text));
        } catch (const std::exception&) {
            return ChatMessagePtr();
        }
        for (const SseEvent& event : events) {
            try {
                message->apply(event);
            } catch (const json::TypeError&) {
            }
        }
        return message;
    };
    const ChatMessagePtr message = fold(SseParser::Reading::direct);
    const ChatMessagePtr general = fold(SseParser::Reading::general);
    if (!message != !general) std::abort();
    if (!message) return 0;
    if (message->text() != general->text() || message->reasoning != general->reasoning ||
        message->streamedChars != general->streamedChars || message->steps.size() != general->steps.size() ||
        message->reasoningStartedAt.has_value() != general->reasoningStartedAt.has_value())
        std::abort();
    (void)message->text().size();
    (void)message->reasoningSeconds();
    return 0;
}
