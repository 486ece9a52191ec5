// Reading JSON: the fast reader must agree with the full parser (value, key order and number
// kinds), and text nested past the limit must be refused without crashing.
#include "base/Json.h"
#include "support/SameKinds.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Json fast = json::tryParse(text);
    if (!json::nestedWithin(text, json::kMaxDepth)) {
        if (!fast.is_discarded()) std::abort();
        return 0;
    }
    // The full parser stops at a NUL byte as at the text's end; the reader refuses such a text.
    if (text.find('\0') != std::string_view::npos) {
        if (!fast.is_discarded()) std::abort();
        return 0;
    }
    const Json full = Json::parse(text.begin(), text.end(), nullptr, false);
    if (fast.is_discarded() != full.is_discarded()) std::abort();
    if (full.is_discarded()) return 0;
    if (fast.dump() != full.dump() || !sameKinds(fast, full)) std::abort();
    return 0;
}
