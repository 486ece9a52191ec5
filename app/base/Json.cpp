/*
 * Turns UTF-8 JSON text into ordered nlohmann values and reads typed fields, dates and Qt variants
 * out of them. A text first goes through simdjson, whose tree is converted to a Json value; texts
 * that this route declines are read again by nlohmann's own parser, after checks for depth and NUL
 * bytes. The simdjson parser and the padded copy buffer are shared by all reads on a thread, so a
 * tree holds only until that parser is used again or reset. The keyed readers rest on find, which
 * treats null as missing; their opt forms return none or nullptr for it, and the plain forms add a
 * fallback.
 */
#include "Json.h"

#include "JsonTree.h"
#include "base/HugePages.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace json {

namespace {

// For a list with a wrong element, callers pass the element and not the list as `got`: a 3 in a
// list of texts reads as "must be a list of texts, got number".
[[noreturn]] void kindFailure(std::string_view key, const char* expected, const Json& got) {
    throw TypeError("key \"" + std::string(key) + "\" must be " + expected + ", got " + got.type_name());
}

// Whole values below 1e15 are printed through long long, so 7.0 gives "7" where the JSON printer
// would give "7.0". The bound keeps the cast in range and exact. NaN and infinity fail isfinite
// and go to dump, which writes "null".
std::string shortestDouble(double v) {
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) {
        return std::to_string(static_cast<long long>(v));
    }
    // nlohmann prints the shortest text that reads back as the same double.
    return Json(v).dump();
}

// Only Declined lets the full parser try the text. TooDeep and Refused are final, and Done is the
// one result for which the output value was set.
enum class FastRead { Done, TooDeep, Refused, Declined };

// Raised inside the conversion for values the full parser reads differently.
struct Decline {};
// Raised inside the conversion for lists and maps past the limit.
struct Deep {};

// Builds the value from simdjson's tree. `escapes` says whether the text holds "\\u" escapes: only
// then can a text value hold a lone surrogate that needs its own check.
Json convert(simdjson::dom::element element, bool escapes, int depth = 1) {
    using simdjson::dom::element_type;
    const element_type type = element.type();
    // Only lists and maps count as levels. The outermost one is level 1, so 256 nested lists pass
    // and the 257th raises Deep, while a number inside the 256th list is fine.
    if ((type == element_type::OBJECT || type == element_type::ARRAY) && depth > kMaxDepth) throw Deep();
    switch (type) {
    case element_type::OBJECT: {
        const simdjson::dom::object fields(element);
        Json out = Json::object();
        // The map is filled through its container type, because emplace_back appends without the
        // search for an equal key that Json's own operator[] makes. The check for repeats below
        // has to make up for that.
        auto& map = out.get_ref<Json::object_t&>();
        map.reserve(fields.size());
        // Keys are looked up only for small maps; a large one remembers what it has seen, so a
        // map with many keys does not cost quadratic time.
        const bool large = fields.size() > 32;
        // The views point at the key texts in simdjson's buffer, which stays put during the
        // conversion, and not at the strings of the map being built.
        std::optional<std::unordered_set<std::string_view>> seen;
        if (large) seen.emplace();
        for (const auto field : fields) {
            // With {"a":1,"b":2,"a":3} the third field counts as repeated, so the result is a=3
            // followed by b=2. On the large path insert reports false for a key it already holds,
            // which means the same.
            const bool repeated = large ? !seen->insert(field.key).second : map.find(field.key) != map.end();
            Json value = convert(field.value, escapes, depth + 1);
            // A repeated key keeps its first place and takes the last value, as in the full parser.
            if (repeated)
                map.find(field.key)->second = std::move(value);
            else
                map.emplace_back(std::string(field.key), std::move(value));
        }
        return out;
    }
    case element_type::ARRAY: {
        const simdjson::dom::array items(element);
        Json out = Json::array();
        auto& list = out.get_ref<Json::array_t&>();
        list.reserve(items.size());
        for (const simdjson::dom::element item : items)
            list.push_back(convert(item, escapes, depth + 1));
        return out;
    }
    case element_type::STRING: {
        const std::string_view text = element.get_string().value_unsafe();
        // An escaped lone surrogate would come out as malformed UTF-8; the full parser refuses it.
        if (escapes && !simdjson::validate_utf8(text.data(), text.size())) throw Decline();
        return Json(text);
    }
    case element_type::INT64: {
        const std::int64_t v = element.get_int64().value_unsafe();
        // nlohmann's parser stores whole numbers without a minus sign as unsigned, so 7 must
        // become unsigned here and -7 signed. Otherwise the kind of a number would depend on which
        // parser read it.
        if (v >= 0) return Json(static_cast<std::uint64_t>(v));
        return Json(v);
    }
    case element_type::UINT64:
        return Json(element.get_uint64().value_unsafe());
    case element_type::DOUBLE: {
        const double v = element.get_double().value_unsafe();
        // The marker was put on the tape by markNegativeZeros. It becomes the signed 0 that the
        // full parser makes of "-0".
        if (detail::isNegativeZeroMark(v)) return Json(std::int64_t(0));
        return Json(v);
    }
    case element_type::BOOL:
        return Json(element.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
        return Json(nullptr);
    }
    // Reached for an element type without a case above; the whole text then goes to the full
    // parser.
    throw Decline();
}

// The fast path: simdjson checks the text (UTF-8 and nesting included) and the value is built
// from its tree. Numbers it cannot hold (beyond 64 bits, out of range) are declined and go to the
// full parser; what the full parser would refuse is refused here.
FastRead readFast(std::string_view utf8, bool readAhead, Json& out) {
    simdjson::dom::parser* parser = detail::parserFor(utf8.size());
    if (!parser) return FastRead::Declined;
    // Callers of the in-place form promise kReadAhead readable bytes past the text, and simdjson
    // may read up to its padding there, so the promise must cover the padding.
    static_assert(kReadAhead >= simdjson::SIMDJSON_PADDING);
    const char* text = utf8.data();
    // Without that promise the text is copied into the thread's buffer and followed by zero bytes
    // as padding. paddedCopy has already reserved the full length, so neither assign nor resize
    // has to move the buffer.
    if (!readAhead) {
        std::string& padded = detail::paddedCopy(utf8.size());
        padded.assign(utf8.data(), utf8.size());
        padded.resize(utf8.size() + simdjson::SIMDJSON_PADDING);
        text = padded.data();
    }
    simdjson::dom::element root;
    // The false tells simdjson not to make a padded copy of its own, since the padding is already
    // there.
    const simdjson::error_code error = parser->parse(text, utf8.size(), false).get(root);
    // The tree lives in the shared parser, which releaseRoom resets, so the room must not be given
    // back before convert has finished. As a local, this object lasts until the function returns,
    // whichever way it leaves.
    const detail::RoomRelease release(utf8.size());
    if (error == simdjson::DEPTH_ERROR) return FastRead::TooDeep;
    if (detail::refusedByBoth(error)) return FastRead::Refused;
    if (error) return FastRead::Declined;
    // The marks must be on the tape before convert walks it. When marking fails, some entries may
    // already have been changed, so the tree is dropped and the full parser reads the text from
    // the start.
    if (detail::mayHoldNegativeZero(utf8) && !detail::markNegativeZeros(*parser, utf8))
        return FastRead::Declined;
    try {
        // `out` is assigned only when the whole conversion succeeds; a Decline or Deep from inside
        // leaves it as it was.
        out = convert(root, utf8.find("\\u") != std::string_view::npos);
    } catch (const Decline&) {
        return FastRead::Declined;
    } catch (const Deep&) {
        return FastRead::TooDeep;
    }
    return FastRead::Done;
}

// The full parser takes a NUL byte for the end of the text and reads "8\0garbage" as 8; no JSON
// text holds one (a text's control characters are escaped), and the fast reader refuses it.
bool holdsNul(std::string_view utf8) {
    return utf8.find('\0') != std::string_view::npos;
}

// Failure is a discarded value and not an exception. The reason is lost here, so parse works it
// out again when it needs one.
Json parseOrDiscard(std::string_view utf8, bool readAhead) {
    switch (Json value; readFast(utf8, readAhead, value)) {
    case FastRead::Done:
        return value;
    case FastRead::TooDeep:
    case FastRead::Refused:
        return Json(Json::value_t::discarded);
    case FastRead::Declined:
        break;
    }
    // Json::parse has no depth limit of its own, so the limit is checked on the bare text first.
    // The last two arguments mean no callback and a discarded value in place of an exception.
    if (!nestedWithin(utf8, kMaxDepth) || holdsNul(utf8)) return Json(Json::value_t::discarded);
    return Json::parse(utf8.begin(), utf8.end(), nullptr, false);
}

} // namespace

namespace detail {

namespace {

// The room a parser keeps between texts; a longer text's room is given back after it, unless the
// thread keeps all its room.
constexpr std::size_t keptRoom = 4 * 1024 * 1024;
// Each thread has its own flag, so keepAllRoom affects only the thread that calls it. Once set,
// releaseRoom gives nothing back on that thread, and large buffers are advised for huge pages.
thread_local bool keepsAllRoom = false;

// Runs again whenever releaseRoom puts in a new parser, since a new one has simdjson's default
// depth and not this limit.
bool prepare(simdjson::dom::parser& parser) {
    // One level above the limit: simdjson counts the document as a level and lets an empty list
    // or map one deeper through, so the conversion applies the exact limit.
    return parser.allocate(64 * 1024, size_t(kMaxDepth) + 1) == simdjson::SUCCESS;
}

} // namespace

void keepAllRoom() {
    keepsAllRoom = true;
}

// Both overloads hand out the same string of the calling thread, so the next text copied on that
// thread overwrites what an earlier reference shows.
std::string& paddedCopy() {
    thread_local std::string padded;
    return padded;
}

// Makes room for the text and its padding but does not set the content; the caller fills it. When
// the buffer has to grow it is emptied first, so reserve has no old bytes to carry over.
std::string& paddedCopy(std::size_t size) {
    std::string& padded = paddedCopy();
    const std::size_t wanted = size + simdjson::SIMDJSON_PADDING;
    if (wanted > padded.capacity()) {
        padded = std::string();
        padded.reserve(wanted);
        if (wanted >= hugepages::worthFrom && keepsAllRoom)
            hugepages::advise(padded.data(), padded.capacity());
    }
    return padded;
}

// `ready` is worked out once per thread, after `shared` is made. If the first allocation fails,
// the thread gets nullptr from then on, and readFast declines its texts to the full parser.
simdjson::dom::parser* parser() {
    // One per thread: long answers are also read on a worker thread.
    thread_local simdjson::dom::parser shared;
    thread_local const bool ready = prepare(shared);
    return ready ? &shared : nullptr;
}

// Growing replaces the buffers that hold the tree, so elements of an earlier text on this thread
// must no longer be used. The depth limit set by prepare is passed on through max_depth().
simdjson::dom::parser* parserFor(std::size_t size) {
    simdjson::dom::parser* used = parser();
    if (!used || size <= used->capacity()) return used;
    // The document's buffers are made here too, not once the parse runs, so they can be advised.
    // A failure fails the parse as well, and the text goes to the full parser. Only a worker's
    // room comes in huge pages: making one may wait for the system to gather it, which the
    // window's thread must not.
    if (used->allocate(size, used->max_depth()) != simdjson::SUCCESS ||
        used->doc.allocate(size) != simdjson::SUCCESS || size < hugepages::worthFrom || !keepsAllRoom)
        return used;
    // Bounds each buffer is at least as long as (the tape holds 8 bytes per structural character,
    // the index 4; the text buffer holds the texts).
    hugepages::advise(used->doc.tape.get(), size * sizeof(std::uint64_t));
    // For a text of 8 MiB that qualifies, the three calls cover 64 MiB of tape, 8 MiB of texts and
    // 32 MiB of index.
    hugepages::advise(used->doc.string_buf.get(), size);
    if (used->implementation)
        hugepages::advise(used->implementation->structural_indexes.get(), size * sizeof(std::uint32_t));
    return used;
}

// `size` is the length of the text just read. A text of exactly 4 MiB changes nothing, while one
// of 5 MiB replaces the parser and with it the tree, so elements of that text must be done with by
// then.
void releaseRoom(std::size_t size) {
    simdjson::dom::parser* used = parser();
    if (size <= keptRoom || !used || keepsAllRoom) return;
    *used = simdjson::dom::parser();
    prepare(*used);
    if (paddedCopy().capacity() > keptRoom) paddedCopy() = std::string();
}

// "-0" reads as a signed whole number in the full parser and as an unsigned one in simdjson's tree,
// which keeps no number text. A "-0" where a value may start (after ":", "[" or ",") and that is
// not the start of a real number is enough to look for them; dates ("2026-01-05") are not.
bool mayHoldNegativeZero(std::string_view s) {
    // In "[1, -0]" the match is at 4, the step back over the blank ends behind the comma, and "]"
    // follows, so the answer is true. Matches inside texts may also give true, which costs no more
    // than a counting pass; missing a real one would change the value's kind.
    for (size_t at = s.find("-0"); at != std::string_view::npos; at = s.find("-0", at + 2)) {
        size_t before = at;
        while (before > 0 && (s[before - 1] == ' ' || s[before - 1] == '\n' || s[before - 1] == '\r' ||
                              s[before - 1] == '\t'))
            --before;
        const bool startsValue =
            before == 0 || s[before - 1] == ':' || s[before - 1] == '[' || s[before - 1] == ',';
        const size_t after = at + 2;
        const bool whole = after >= s.size() || (s[after] != '.' && s[after] != 'e' && s[after] != 'E');
        if (startsValue && whole) return true;
    }
    return false;
}

namespace {

// Which numbers of a text, counted in order outside its texts, are written "-0"; the count of all.
std::pair<std::vector<std::size_t>, std::size_t> negativeZeros(std::string_view s) {
    // "[5, -0, 7, -0]" gives the positions 1 and 3 and a count of 4. Positions count numbers and
    // not bytes, because the tape keeps the order of the numbers but not their place in the text.
    std::vector<std::size_t> zeros;
    std::size_t numbers = 0;
    // Includes "e", which also occurs in true and false. That does no harm, since a number is only
    // begun at a digit or a minus sign.
    const auto numberChar = [](char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    };
    for (std::size_t at = 0; at < s.size();) {
        const char c = s[at];
        if (c == '"') {
            // The text was checked by the parser: every text ends, and a backslash escapes one
            // character.
            at = s.find_first_of("\"\\", at + 1);
            while (at != std::string_view::npos && s[at] == '\\')
                at = s.find_first_of("\"\\", at + 2);
            if (at == std::string_view::npos) break;
            ++at;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = at + 1;
            while (end < s.size() && numberChar(s[end]))
                ++end;
            // The whole number is compared, so "-0.0" and "-0e1" are counted but not listed.
            if (s.substr(at, end - at) == "-0") zeros.push_back(numbers);
            ++numbers;
            at = end;
        } else {
            ++at;
        }
    }
    return {std::move(zeros), numbers};
}

} // namespace

// Walks the tape alongside the counted numbers and rewrites each "-0" as a double holding
// negativeZeroMark, which convert recognises. Returns false when the tape and the count disagree,
// because the positions then cannot be matched to entries.
bool markNegativeZeros(simdjson::dom::parser& parser, std::string_view utf8) {
    const auto [zeros, numbers] = negativeZeros(utf8);
    if (zeros.empty()) return true;
    using simdjson::internal::tape_type;
    std::uint64_t* tape = parser.doc.tape.get();
    // The first tape entry holds in its low 56 bits the index where the tape ends; the top 8 bits
    // of an entry are its type.
    const std::size_t end = std::size_t(tape[0] & simdjson::internal::JSON_VALUE_MASK);
    const auto typeOf = [](std::uint64_t entry) { return tape_type(entry >> 56); };
    std::size_t number = 0;
    auto next = zeros.begin();
    for (std::size_t at = 1; at < end; ++at) {
        const tape_type type = typeOf(tape[at]);
        if (type != tape_type::INT64 && type != tape_type::UINT64 && type != tape_type::DOUBLE) continue;
        if (next != zeros.end() && *next == number) {
            // simdjson reads "-0" as a signed whole 0. Any other type or value here means the
            // count has gone out of step.
            if (type != tape_type::INT64 || tape[at + 1] != 0) return false;
            tape[at] = std::uint64_t(tape_type::DOUBLE) << 56;
            const double marker = negativeZeroMark;
            std::memcpy(&tape[at + 1], &marker, sizeof(marker));
            ++next;
        }
        // A number takes two entries, its type and then its raw value. The value must be stepped
        // over, or its top byte could be taken for a type.
        ++number;
        ++at; // the number's own entry
    }
    // Both the total and the list must be used up; a number too many or too few on either side
    // makes the marks unreliable.
    return number == numbers && next == zeros.end();
}

// Does not check texts for lone surrogates and raises Deep past the limit, a type local to this
// source. The tree must therefore have passed checkedTree first. Depth is counted from this
// element as level 1.
Json valueOf(simdjson::dom::element element) {
    return convert(element, false);
}

bool checkedTree(simdjson::dom::element root, bool escapes) {
    // The same walk as the conversion, building nothing.
    const auto walk = [escapes](const auto& self, simdjson::dom::element element, int depth) -> bool {
        using simdjson::dom::element_type;
        switch (element.type()) {
        case element_type::OBJECT:
            if (depth > kMaxDepth) return false;
            for (const auto field : simdjson::dom::object(element))
                if (!self(self, field.value, depth + 1)) return false;
            return true;
        case element_type::ARRAY:
            if (depth > kMaxDepth) return false;
            for (const simdjson::dom::element item : simdjson::dom::array(element))
                if (!self(self, item, depth + 1)) return false;
            return true;
        case element_type::STRING: {
            if (!escapes) return true;
            const std::string_view text = element.get_string().value_unsafe();
            return simdjson::validate_utf8(text.data(), text.size());
        }
        default:
            return true;
        }
    };
    return walk(walk, root, 1);
}

} // namespace detail

// The reason for a failure is looked for only after tryParse has failed, so good texts pay nothing
// for it. Depth is tested first: a text both too deep and malformed throws TooDeep.
Json parse(std::string_view utf8) {
    Json value = tryParse(utf8);
    if (!value.is_discarded()) return value;
    if (!nestedWithin(utf8, kMaxDepth)) throw TooDeep();
    // Must come before the last call, which would accept "8\0garbage" as 8. The position in the
    // error counts from 1, so that text reports byte 2.
    if (holdsNul(utf8))
        throw Json::parse_error::create(101, utf8.find('\0') + 1, "a NUL byte is no JSON", nullptr);
    return Json::parse(utf8.begin(), utf8.end()); // throws the parser's own error
}

Json parse(const QByteArray& utf8) {
    return parse(std::string_view(utf8.constData(), size_t(utf8.size())));
}

Json tryParse(std::string_view utf8) {
    return parseOrDiscard(utf8, false);
}

Json tryParseInPlace(std::string_view utf8) {
    return parseOrDiscard(utf8, true);
}

void clearFlat(Json& value) noexcept {
    if (!value.is_object()) return;
    auto& map = value.get_ref<Json::object_t&>();
    // The whole map is looked through before anything is removed, so {"a":1,"b":[2]} keeps both
    // keys.
    for (const auto& field : map) {
        if (field.second.is_structured()) return;
    }
    map.clear();
}

// Works on the raw bytes and does not need valid JSON: it neither matches "[" with "]" nor minds a
// closer too many. "[[1],[2]]" reaches depth 2 and so passes a limit of 2 but not of 1.
bool nestedWithin(std::string_view utf8, int limit) {
    int depth = 0;
    bool inText = false;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (inText) {
            // Skips the escaped character, so that \" does not end the text and brackets after it
            // are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inText = false;
        } else if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

bool validUtf8(std::string_view bytes) {
    return simdjson::validate_utf8(bytes.data(), bytes.size());
}

QString toQString(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string toStd(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// The replace handler writes U+FFFD for malformed UTF-8 inside a text, where the default handler
// would throw.
QString dump(const Json& value) {
    return toQString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The pointer leads into `map` and holds only while the map lives and is not changed. An ordered
// map keeps its fields in one vector, so even adding another key can move them.
const Json* find(const Json& map, std::string_view key) {
    if (!map.is_object()) return nullptr;
    auto it = map.find(key);
    if (it == map.end() || it->is_null()) return nullptr;
    return &*it;
}

bool absent(const Json& map, std::string_view key) {
    return find(map, key) == nullptr;
}

QString requiredText(const Json& map, std::string_view key) {
    const Json* v = find(map, key);
    if (!v) throw TypeError("required key \"" + std::string(key) + "\" is missing");
    if (!v->is_string()) kindFailure(key, "a text", *v);
    return toQString(v->get_ref<const std::string&>());
}

std::optional<QString> optText(const Json& map, std::string_view key) {
    const Json* v = find(map, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) kindFailure(key, "a text", *v);
    return toQString(v->get_ref<const std::string&>());
}

// The fallback stands in for a missing or null key only. An empty text is returned as it is, and a
// value of another kind still throws.
QString text(const Json& map, std::string_view key, const QString& fallback) {
    return optText(map, key).value_or(fallback);
}

// Signed and unsigned numbers are printed separately so that 18446744073709551615 keeps its
// digits. A text comes out bare, but inside a list or map it keeps its JSON quotes, as those go
// through dump.
QString anyText(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        return toQString(value.get_ref<const std::string&>());
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return QString::fromStdString(shortestDouble(value.get<double>()));
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::null:
        return QStringLiteral("null");
    default:
        return dump(value);
    }
}

// An id sent as 7 and one sent as "7" both give "7". A list or map gives none here and not a type
// failure.
std::optional<QString> optPlainText(const Json& map, std::string_view key) {
    const Json* value = find(map, key);
    if (!value || value->is_object() || value->is_array()) return std::nullopt;
    return anyText(*value);
}

std::optional<QString> optAnyText(const Json& map, std::string_view key) {
    const Json* v = find(map, key);
    if (!v) return std::nullopt;
    return anyText(*v);
}

std::optional<QString> textOrNone(const Json& map, std::string_view key) {
    const Json* v = find(map, key);
    if (!v || !v->is_string()) return std::nullopt;
    return toQString(v->get_ref<const std::string&>());
}

namespace {

// Unlike shortestDouble this keeps a real number recognisable: 3.0 stays "3.0". Forms such as
// "1e+20" get nothing appended, nor does the "null" that dump writes for NaN and infinity.
QString realText(double v) {
    QString text = QString::fromStdString(Json(v).dump());
    if (std::isfinite(v) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// valueText gives an empty text for null, which would leave a gap between commas; [1,null] reads
// "[1, null]" through this. The two functions call each other for nested values.
QString nestedText(const Json& value) {
    return value.is_null() ? QStringLiteral("null") : valueText(value);
}

} // namespace

// Texts are not quoted at any level, so ["a, b", 2.0] gives "[a, b, 2.0]". The result is for
// showing and cannot be read back as JSON.
QString valueText(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::boolean:
        return anyText(value);
    case Json::value_t::number_float:
        return realText(value.get<double>());
    case Json::value_t::array: {
        QStringList parts;
        for (const Json& element : value)
            parts << nestedText(element);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Json::value_t::object: {
        QStringList parts;
        for (auto it = value.begin(); it != value.end(); ++it)
            parts << toQString(it.key()) + QStringLiteral(": ") + nestedText(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    default:
        return {};
    }
}

std::optional<QString> optValueText(const Json& map, std::string_view key) {
    const Json* value = find(map, key);
    if (!value) return std::nullopt;
    return valueText(*value);
}

QString requiredAnyText(const Json& map, std::string_view key) {
    const Json* v = find(map, key);
    if (!v) throw TypeError("required key \"" + std::string(key) + "\" is missing");
    return anyText(*v);
}

bool onlyTrue(const Json& value) {
    return value.is_boolean() && value.get<bool>();
}

bool onlyTrue(const Json& map, std::string_view key) {
    const Json* v = find(map, key);
    return v && onlyTrue(*v);
}

// Stricter than onlyTrue: the number 1 or the text "true" throws here, while onlyTrue takes both
// as false.
std::optional<bool> optBool(const Json& map, std::string_view key) {
    const Json* v = find(map, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) kindFailure(key, "a boolean", *v);
    return v->get<bool>();
}

bool boolean(const Json& map, std::string_view key, bool fallback) {
    return optBool(map, key).value_or(fallback);
}

// Whole numbers are converted to double, which is exact only up to 2^53: 9007199254740993 comes
// out as 9007199254740992. Use optInteger where each digit matters.
std::optional<double> optNumber(const Json& map, std::string_view key) {
    const Json* v = find(map, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) kindFailure(key, "a number", *v);
    return v->get<double>();
}

double number(const Json& map, std::string_view key, double fallback) {
    return optNumber(map, key).value_or(fallback);
}

qint64 truncate(const Json& number) {
    if (number.is_number_integer()) return number.get<qint64>();
    if (number.is_number_unsigned()) {
        const auto u = number.get<quint64>();
        return u > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                               : qint64(u);
    }
    if (!number.is_number()) throw TypeError(std::string("expected a number, got ") + number.type_name());
    // Rounds toward zero, so 2.9 gives 2 and -2.9 gives -2.
    const double d = std::trunc(number.get<double>());
    // NaN has to be caught before the range checks: it fails both comparisons and would reach the
    // cast.
    if (std::isnan(d)) return 0;
    // Casting a double outside the range of qint64 is undefined, so values from 9.2e18 on, just
    // inside the true limit of about 9.22e18, become the largest number, and the negative side
    // likewise the smallest.
    if (d >= 9.2e18) return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}

std::optional<qint64> optInteger(const Json& map, std::string_view key) {
    const Json* v = find(map, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) kindFailure(key, "a number", *v);
    return truncate(*v);
}

qint64 integer(const Json& map, std::string_view key, qint64 fallback) {
    return optInteger(map, key).value_or(fallback);
}

const Json* optObject(const Json& map, std::string_view key) {
    const Json* v = find(map, key);
    if (v && !v->is_object()) kindFailure(key, "an object", *v);
    return v;
}

const Json* optArray(const Json& map, std::string_view key) {
    const Json* v = find(map, key);
    if (v && !v->is_array()) kindFailure(key, "a list", *v);
    return v;
}

// The pointers lead into `map`, which must outlive them unchanged. A missing or null key gives an
// empty vector, just as an empty list does, but a null inside the list is a type failure.
std::vector<const Json*> objectList(const Json& map, std::string_view key) {
    std::vector<const Json*> out;
    if (const Json* list = optArray(map, key)) {
        out.reserve(list->size());
        for (const Json& item : *list) {
            if (!item.is_object()) kindFailure(key, "a list of objects", item);
            out.push_back(&item);
        }
    }
    return out;
}

QStringList textList(const Json& map, std::string_view key) {
    QStringList out;
    if (const Json* list = optArray(map, key)) {
        for (const Json& item : *list) {
            if (!item.is_string()) kindFailure(key, "a list of texts", item);
            out << toQString(item.get_ref<const std::string&>());
        }
    }
    return out;
}

void readNotKept(const Json& map, std::string_view key, Json::value_t kind) {
    const Json* v = find(map, key);
    if (!v) return;
    const bool numeric = kind == Json::value_t::number_float || kind == Json::value_t::number_integer ||
                         kind == Json::value_t::number_unsigned;
    if (numeric ? !v->is_number() : v->type() != kind) kindFailure(key, Json(kind).type_name(), *v);
}

namespace {

// The defaults stand for parts the text leaves out: no time means midnight, no zone means local
// time. The two readers fill in digits without checking ranges; parseIsoDate does that.
struct IsoParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    bool zoned = false;
    int offset = 0; // seconds east of UTC
};

// Gives -1 past the end as well as for a non-digit, so callers can look ahead without checking the
// length first.
int digitAt(QStringView t, qsizetype i) {
    if (i >= t.size()) return -1;
    const char16_t c = t[i].unicode();
    return c >= u'0' && c <= u'9' ? int(c - u'0') : -1;
}

// Two digits at i, or -1.
int twoDigits(QStringView t, qsizetype i) {
    const int a = digitAt(t, i), b = digitAt(t, i + 1);
    return a < 0 || b < 0 ? -1 : a * 10 + b;
}

// The shape nearly every service time has ("2026-12-14T09:10:00.123Z", "2026-12-14",
// "2026-12-14 09:10+05:30"), read without the regular expression, which costs several times
// more and shows in lists of thousands. Anything else goes to the full grammar.
bool readCommonIso(QStringView t, IsoParts& p) {
    int y[4];
    for (int i = 0; i < 4; ++i)
        if ((y[i] = digitAt(t, i)) < 0) return false;
    // The length must be checked before t[4] and t[7] are read. A false here or further down may
    // leave `p` partly filled, so the caller has to reset it.
    if (t.size() < 10 || t[4] != u'-' || t[7] != u'-') return false;
    p.year = y[0] * 1000 + y[1] * 100 + y[2] * 10 + y[3];
    if ((p.month = twoDigits(t, 5)) < 0 || (p.day = twoDigits(t, 8)) < 0) return false;
    qsizetype i = 10;
    if (i == t.size()) return true;
    if (t[i] != u'T' && t[i] != u' ') return false;
    // Minutes are required after the hour: "2026-12-14T09" is left to the full grammar.
    if ((p.hour = twoDigits(t, i + 1)) < 0 || i + 3 >= t.size() || t[i + 3] != u':' ||
        (p.minute = twoDigits(t, i + 4)) < 0)
        return false;
    // Steps over the separator and "09:10", from 10 to 16.
    i += 6;
    if (i < t.size() && t[i] == u':') {
        if ((p.second = twoDigits(t, i + 1)) < 0) return false;
        i += 3;
        if (i < t.size() && (t[i] == u'.' || t[i] == u',')) {
            qsizetype n = 0;
            int ms = 0;
            // Only three digits count and the rest are passed over without rounding: ".1239" gives
            // 123. Shorter fractions are filled up below, so ".5" becomes 500.
            for (++i; digitAt(t, i) >= 0; ++i, ++n)
                if (n < 3) ms = ms * 10 + digitAt(t, i);
            if (n == 0) return false;
            for (; n < 3; ++n)
                ms *= 10;
            p.msec = ms;
        }
    }
    if (i == t.size()) return true;
    if (t[i] == u'Z' || t[i] == u'z') {
        p.zoned = true;
        return i + 1 == t.size();
    }
    if (t[i] != u'+' && t[i] != u'-') return false;
    const int sign = t[i] == u'-' ? -1 : 1;
    const int hh = twoDigits(t, i + 1);
    if (hh < 0) return false;
    i += 3;
    int mm = 0;
    // Takes "+05", "+0530" and "+05:30" alike, and nothing may follow.
    if (i < t.size()) {
        if (t[i] == u':') ++i;
        if ((mm = twoDigits(t, i)) < 0 || i + 2 != t.size()) return false;
    }
    p.zoned = true;
    p.offset = sign * (hh * 3600 + mm * 60);
    return true;
}

bool readAnyIso(const QString& text, IsoParts& p) {
    // Date, optional time (T or blank), optional fraction of any length, optional zone.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)?)"
        R"(\s*(Z|z|[+-]\d\d(?::?\d\d)?)?\s*$)"));
    // The year may take 4 to 6 digits and first grabs as many as it can. For "20261214" it gives
    // back two so that month and day still fit, which leaves 2026, 12 and 14.
    const auto m = re.match(text);
    if (!m.hasMatch()) return false;
    p.year = m.captured(1).toInt();
    p.month = m.captured(2).toInt();
    p.day = m.captured(3).toInt();
    p.hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    p.minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    p.second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    // Padding and cutting give the same milliseconds as the common reader: "5" becomes "500" and
    // "1239" becomes "123".
    if (const QString frac = m.captured(7); !frac.isEmpty())
        p.msec = (frac + QStringLiteral("00")).left(3).toInt();
    const QString zone = m.captured(8);
    if (zone.isEmpty()) return true;
    p.zoned = true;
    if (zone != QLatin1String("Z") && zone != QLatin1String("z")) {
        // The sign stays at index 0, so "-05:30" becomes "-0530", with hours at 1 and minutes at
        // 3, and gives -19800 seconds.
        const QString digits = QString(zone).remove(QLatin1Char(':'));
        const int hh = digits.mid(1, 2).toInt();
        const int mm = digits.size() > 3 ? digits.mid(3, 2).toInt() : 0;
        p.offset = (hh * 3600 + mm * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    return true;
}

} // namespace

std::optional<QDateTime> parseIsoDate(const QString& text) {
    IsoParts p;
    if (!readCommonIso(text, p)) {
        // Clears what the common reader filled in before it gave up, such as a zone or a fraction
        // that the full grammar would not overwrite.
        p = IsoParts();
        if (!readAnyIso(text, p)) return std::nullopt;
    }
    const QDate date(p.year, p.month, p.day);
    // Hour 24 is let through as the end of the day. A leap second, written as 60, gives none.
    if (!date.isValid() || p.hour > 24 || p.minute > 59 || p.second > 59) return std::nullopt;
    // QTime does not accept hour 24, so it is read as 0 and a day is added at the end:
    // 2026-12-14T24:00 becomes 2026-12-15 at 00:00.
    QTime time(p.hour == 24 ? 0 : p.hour, p.minute, p.second, p.msec);
    if (!time.isValid()) return std::nullopt;
    // The offset is east of UTC and so is subtracted: 09:10+05:30 becomes 03:40 UTC.
    QDateTime out = p.zoned ? QDateTime(date, time, Qt::UTC).addSecs(-p.offset) : QDateTime(date, time);
    if (p.hour == 24) out = out.addDays(1);
    return out.isValid() ? std::optional<QDateTime>(out) : std::nullopt;
}

// Goes through anyText, so the number 20261214 is read as 14 December 2026, which dateOrNone would
// not accept. A list or map gives text that is no date, hence none and not a failure.
std::optional<QDateTime> optDate(const Json& map, std::string_view key) {
    const Json* v = find(map, key);
    if (!v) return std::nullopt;
    return parseIsoDate(anyText(*v));
}

std::optional<QDateTime> dateOrNone(const Json& map, std::string_view key) {
    const std::optional<QString> text = textOrNone(map, key);
    return text ? parseIsoDate(*text) : std::nullopt;
}

// Null becomes an invalid QVariant, which fromVariant turns back into null.
QVariant toVariant(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        return toQString(value.get_ref<const std::string&>());
    case Json::value_t::number_integer:
        return QVariant::fromValue(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QVariant::fromValue(value.get<quint64>());
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::array: {
        QVariantList list;
        list.reserve(qsizetype(value.size()));
        for (const Json& item : value)
            list << toVariant(item);
        return list;
    }
    case Json::value_t::object: {
        // QVariantMap sorts by key, so the order of the JSON fields is lost: {"b":1,"a":2} lists a
        // first.
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(toQString(it.key()), toVariant(*it));
        return map;
    }
    default:
        return {};
    }
}

Json fromVariant(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return nullptr;
    case QMetaType::Bool:
        return value.toBool();
    // Signed types stay signed even for positive values, whereas a parsed 7 is unsigned. The two
    // still compare equal.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json out = Json::array();
        for (const QVariant& item : value.toList())
            out.push_back(fromVariant(item));
        return out;
    }
    case QMetaType::QVariantMap: {
        Json out = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            out[toStd(it.key())] = fromVariant(it.value());
        return out;
    }
    // A hash has no fixed order, so the order of the keys in the result can differ between runs.
    case QMetaType::QVariantHash: {
        Json out = Json::object();
        const QVariantHash map = value.toHash();
        for (auto it = map.begin(); it != map.end(); ++it)
            out[toStd(it.key())] = fromVariant(it.value());
        return out;
    }
    // Other types are stored as their text form, a date for example as ISO text. A type that
    // QVariant cannot turn into text gives an empty text and not null.
    default:
        return toStd(value.toString());
    }
}

} // namespace json
