/*
 * Gives typed, read-only access to JSON text while its values stay on simdjson's tape, so a long
 * answer need not first become a generic value. readAnswer parses the text and hands the root to a
 * callback, falling back to the generic reader for text the fast path declines. Nodes and
 * iterators are small handles that point into the parser's tree, and NodeAccess converts them to
 * and from simdjson's own types. The keyed helpers go through find, which treats a null value like
 * a missing key, and then either throw a TypeError on a wrong kind or yield nothing. Handles and
 * string views must not be used after the callback returns.
 */
#include "JsonNode.h"

#include "JsonTree.h"

#include <QThread>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <unordered_map>

namespace json {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Bridge between the opaque byte arrays in the header and simdjson's types. It moves handles in
// and out with memcpy, which avoids reading the arrays through a pointer to another type. What is
// copied is the handle, not the JSON value behind it.
class NodeAccess {
public:
    // Byte copies are valid only for a trivially copyable type of exactly this size. A simdjson
    // whose element has another layout size stops the build here instead of overrunning m_element.
    static_assert(std::is_trivially_copyable_v<element>);
    static_assert(sizeof(element) == sizeof(Node::m_element));

    static element of(const Node& node) {
        element out;
        std::memcpy(static_cast<void*>(&out), node.m_element.data(), sizeof(out));
        return out;
    }
    static Node make(element from) {
        Node node;
        std::memcpy(node.m_element.data(), static_cast<const void*>(&from), sizeof(from));
        return node;
    }

    using Place = simdjson::dom::array::iterator;
    static_assert(std::is_trivially_copyable_v<Place>);
    static_assert(sizeof(Place) == sizeof(Items::Iterator::m_at));

    static Place place(const Items::Iterator& at) {
        Place out;
        std::memcpy(static_cast<void*>(&out), at.m_at.data(), sizeof(out));
        return out;
    }
    static void setPlace(Items::Iterator& at, Place from) {
        std::memcpy(at.m_at.data(), static_cast<const void*>(&from), sizeof(from));
    }
    // Builds a half-open run: `end` is the place after the last element. `size` is taken on trust,
    // so the caller must pass the number of steps between the two places.
    static Items run(Place begin, Place end, std::size_t size) {
        Items out;
        setPlace(out.m_begin, begin);
        setPlace(out.m_end, end);
        out.m_size = size;
        return out;
    }
};

namespace {

element of(const Node& node) {
    return NodeAccess::of(node);
}

// Throws, and so ends the caller's path: code after a kind check may rely on the kind. With key
// "id", "a text" and "number" the message is: key "id" must be a text, got number.
[[noreturn]] void kindFailure(std::string_view key, const char* expected, const char* got) {
    throw TypeError("key \"" + std::string(key) + "\" must be " + expected + ", got " + got);
}

// The length is passed explicitly because the view need not end in a zero byte, and a text holding
// an escaped U+0000 must not be cut there.
QString qtext(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace

// Must agree with scalar(), which makes the same choices when it builds the value. A 5 is INT64 on
// the tape but is reported as unsigned, while -5 is reported as integer.
Json::value_t Node::type() const {
    switch (of(*this).type()) {
    case element_type::OBJECT:
        return Json::value_t::object;
    case element_type::ARRAY:
        return Json::value_t::array;
    case element_type::STRING:
        return Json::value_t::string;
    case element_type::INT64:
        // The full parser reads every whole number from zero up as unsigned.
        return of(*this).get_int64().value_unsafe() >= 0 ? Json::value_t::number_unsigned
                                                         : Json::value_t::number_integer;
    case element_type::UINT64:
        return Json::value_t::number_unsigned;
    // A double carrying the negative zero mark, set while readAnswer prepared the tree, stands for
    // a whole number and is reported as one. scalar() turns the same mark into the integer 0.
    case element_type::DOUBLE:
        return detail::isNegativeZeroMark(of(*this).get_double().value_unsafe())
                   ? Json::value_t::number_integer
                   : Json::value_t::number_float;
    case element_type::BOOL:
        return Json::value_t::boolean;
    case element_type::NULL_VALUE:
        return Json::value_t::null;
    }
    return Json::value_t::null;
}

// Asks for the tape's type directly, since the three numeric types all count as numbers however
// type() divides them.
bool Node::is_number() const {
    const element_type kind = of(*this).type();
    return kind == element_type::INT64 || kind == element_type::UINT64 || kind == element_type::DOUBLE;
}

// An empty view is also what an empty text gives, so a caller that must tell the two apart checks
// is_string() first.
std::string_view Node::string() const {
    const element value = of(*this);
    return value.type() == element_type::STRING ? value.get_string().value_unsafe() : std::string_view();
}

// A map is counted through fields(), because the tape's own count includes repeats: {"a":1,"a":2}
// gives 1 here. That makes the size of a map cost a walk over its fields.
std::size_t Node::size() const {
    const element value = of(*this);
    if (value.type() == element_type::ARRAY) return simdjson::dom::array(value).size();
    if (value.type() == element_type::OBJECT) return fields().size();
    return 0;
}

// Walks the whole map without stopping at the first match, so a later repeat replaces an earlier
// one: for {"a":1,"a":2} the key "a" gives 2. Each lookup is therefore linear in the number of
// fields.
std::optional<Node> Node::at(std::string_view key) const {
    const element value = of(*this);
    if (value.type() != element_type::OBJECT) return std::nullopt;
    std::optional<Node> found;
    for (const auto field : simdjson::dom::object(value))
        if (field.key == key) found = NodeAccess::make(field.value);
    return found;
}

std::vector<Node> Node::items() const {
    std::vector<Node> out;
    const element value = of(*this);
    if (value.type() != element_type::ARRAY) return out;
    const simdjson::dom::array list(value);
    out.reserve(list.size());
    for (const element item : list)
        out.push_back(NodeAccess::make(item));
    return out;
}

Node Items::Iterator::operator*() const {
    return NodeAccess::make(*NodeAccess::place(*this));
}

// The place is copied out, moved and written back. simdjson steps over a nested list or map in one
// move, so the next place is the next sibling, not the first inner value.
Items::Iterator& Items::Iterator::operator++() {
    NodeAccess::Place at = NodeAccess::place(*this);
    ++at;
    NodeAccess::setPlace(*this, at);
    return *this;
}

bool Items::Iterator::operator==(const Iterator& other) const {
    return NodeAccess::place(*this) == NodeAccess::place(other);
}

// Asking for one part gives a single run covering the list, without walking it to find a boundary.
// For an empty list or another kind the default Items has two equal iterators, so a loop over it
// does not run.
Items itemsOf(const Node& list) {
    std::vector<Items> whole = splitItems(list, 1);
    return whole.empty() ? Items() : whole.front();
}

// Cuts the list into consecutive runs that share their boundaries. The runs may be fewer than
// `parts`, because the step is rounded up.
std::vector<Items> splitItems(const Node& list, std::size_t parts) {
    std::vector<Items> out;
    const element value = of(list);
    if (value.type() != element_type::ARRAY) return out;
    const simdjson::dom::array elements(value);
    std::size_t count = elements.size();
    // The tape keeps a list's length only up to 0xFFFFFF; a longer one is counted.
    if (count >= 0xFFFFFF) {
        // The stored length cannot be trusted at this point, and the step and the last run's end
        // below depend on the exact count.
        count = 0;
        for (auto at = elements.begin(); at != elements.end(); ++at)
            ++count;
    }
    // Must come before the clamp, whose upper bound may not be below its lower bound of 1.
    if (count == 0) return out;
    parts = std::clamp<std::size_t>(parts, 1, count);
    // Rounds up so that the runs cover the list. 10 elements in 4 parts give a step of 13 / 4 = 3
    // and runs of 3, 3, 3 and 1; 5 elements in 4 parts give a step of 2 and just three runs of 2,
    // 2 and 1.
    const std::size_t step = (count + parts - 1) / parts;
    out.reserve(parts);
    NodeAccess::Place from = elements.begin();
    for (std::size_t first = 0; first < count; first += step) {
        const std::size_t size = std::min(step, count - first);
        NodeAccess::Place to = from;
        // The last run takes the list's own end, which saves stepping through its elements.
        // Earlier boundaries have to be walked to, as tape elements differ in length.
        if (first + size == count) {
            to = elements.end();
        } else {
            for (std::size_t i = 0; i < size; ++i)
                ++to;
        }
        out.push_back(NodeAccess::run(from, to, size));
        from = to;
    }
    return out;
}

// Keeps the order of first appearance while later values overwrite earlier ones:
// {"a":1,"b":2,"a":3} gives a = 3, then b = 2. The keys are views into the parser's memory, not
// copies.
std::vector<std::pair<std::string_view, Node>> Node::fields() const {
    std::vector<std::pair<std::string_view, Node>> out;
    const element value = of(*this);
    if (value.type() != element_type::OBJECT) return out;
    const simdjson::dom::object map(value);
    out.reserve(map.size());
    // A large map remembers where its keys are, so many keys cost no quadratic time.
    std::optional<std::unordered_map<std::string_view, std::size_t>> places;
    // Up to 32 fields a plain scan of `out` finds repeats without the cost of a hash table.
    if (map.size() > 32) places.emplace();
    for (const auto field : map) {
        // `place` equal to out.size() means the key is new and is appended; a smaller value is the
        // index of its earlier entry.
        std::size_t place = out.size();
        if (places) {
            // try_emplace leaves an existing entry alone and returns it, so a repeated key yields
            // its first index and a new key yields out.size().
            place = places->try_emplace(field.key, out.size()).first->second;
        } else {
            for (std::size_t i = 0; i < out.size(); ++i)
                if (out[i].first == field.key) place = i;
        }
        if (place == out.size())
            out.emplace_back(field.key, NodeAccess::make(field.value));
        else
            out[place].second = NodeAccess::make(field.value);
    }
    return out;
}

Json Node::toJson() const {
    return detail::valueOf(of(*this));
}

Json Node::scalar() const {
    const element value = of(*this);
    switch (value.type()) {
    case element_type::STRING:
        return Json(value.get_string().value_unsafe());
    case element_type::INT64: {
        const std::int64_t v = value.get_int64().value_unsafe();
        // The cast to unsigned makes the kind of the built value match what type() reports for
        // whole numbers from zero up.
        return v >= 0 ? Json(static_cast<std::uint64_t>(v)) : Json(v);
    }
    case element_type::UINT64:
        return Json(value.get_uint64().value_unsafe());
    case element_type::DOUBLE: {
        const double v = value.get_double().value_unsafe();
        return detail::isNegativeZeroMark(v) ? Json(std::int64_t(0)) : Json(v);
    }
    case element_type::BOOL:
        return Json(value.get_bool().value_unsafe());
    // Null lands here, and so do lists and maps. Callers that may hold a list or map test
    // is_structured() first and use toJson() for those.
    default:
        return Json(nullptr);
    }
}

// Tries the fast parser first and lets the generic reader decide whatever it does not settle.
// `use` runs at most once, and an exception it throws reaches the caller.
bool readAnswer(std::string_view utf8, bool readAhead, const std::function<void(const Answer&)>& use) {
    simdjson::dom::parser* parser = detail::parserFor(utf8.size());
    if (parser) {
        // simdjson reads a little past the end of the text. With `readAhead` the caller vouches
        // for kReadAhead readable bytes there, which this check holds to be enough; otherwise the
        // text is copied and padded.
        static_assert(kReadAhead >= simdjson::SIMDJSON_PADDING);
        const char* text = utf8.data();
        if (!readAhead) {
            std::string& padded = detail::paddedCopy(utf8.size());
            padded.assign(utf8.data(), utf8.size());
            padded.resize(utf8.size() + simdjson::SIMDJSON_PADDING);
            text = padded.data();
        }
        element root;
        // Declared outside the parse so that its destructor runs after `use` has returned, or,
        // when the tree is declined, before the generic reader starts.
        const detail::RoomRelease release(utf8.size());
        // The `false` tells simdjson not to make its own padded copy, so `text` must already have
        // the padding and must stay alive while it parses.
        const simdjson::error_code error = parser->parse(text, utf8.size(), false).get(root);
        // The full parser would stop where the tree did (a bad escape, an escaped lone surrogate
        // among them, or nesting past the limit): no need to ask it.
        if (detail::refusedByBoth(error) || error == simdjson::DEPTH_ERROR) return false;
        // The order matters: root is set only when there is no error, and negative zeros are
        // marked on the tape before the tree is checked and handed out. If a step fails, control
        // falls through to the generic reader.
        if (!error && (!detail::mayHoldNegativeZero(utf8) || detail::markNegativeZeros(*parser, utf8)) &&
            detail::checkedTree(root, utf8.find("\\u") != std::string_view::npos)) {
            use(Answer(NodeAccess::make(root)));
            return true;
        }
    }
    // What the tree declines goes to the generic reader, which decides it exactly.
    const Json value = readAhead ? tryParseInPlace(utf8) : tryParse(utf8);
    if (value.is_discarded()) return false;
    // The Answer holds a pointer to the local `value`, which is why it may not outlive the
    // callback.
    use(Answer(value));
    return true;
}

void keepParserRoom() {
    detail::keepAllRoom();
}

std::size_t partsToRead(std::size_t count) {
    // Below a few thousand elements a part would cost more to start than it saves.
    constexpr std::size_t leastPerPart = 4096;
    // idealThreadCount() is raised to at least 1, so the upper bound of the clamp below cannot
    // drop under its lower bound.
    const std::size_t cores = std::size_t(std::max(1, QThread::idealThreadCount()));
    // With 8 or more cores, 8191 elements give 1 part, 10000 give 2, and 40000 give 9, which is
    // cut to 8.
    return std::clamp<std::size_t>(count / leastPerPart, 1, std::min<std::size_t>(cores, 8));
}

// Copies recursively, cutting lists but keeping every key of a map. With `keep` 2,
// [[1,2,3],[4,5],[6]] becomes [[1,2],[4,5]].
Json keptJson(const Node& value, std::size_t keep) {
    if (value.is_array()) {
        Json out = Json::array();
        for (const Node& item : itemsOf(value)) {
            // Tested before the element is converted, so nothing past the cut is built and a
            // `keep` of 0 gives an empty list.
            if (out.size() == keep) break;
            out.push_back(keptJson(item, keep));
        }
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        // Each key once, in its first place with its last value, as the generic reader keeps it.
        for (const auto& [key, field] : value.fields())
            out.emplace(std::string(key), keptJson(field, keep));
        return out;
    }
    return value.scalar();
}

// Same cut for a value that the generic reader has already built; plain values are copied whole.
Json keptJson(const Json& value, std::size_t keep) {
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& item : value) {
            if (out.size() == keep) break;
            out.push_back(keptJson(item, keep));
        }
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out.emplace(it.key(), keptJson(it.value(), keep));
        return out;
    }
    return value;
}

// The shared rule of the keyed helpers: a null value counts as absent. Code that must tell null
// from missing calls Node::at instead.
std::optional<Node> find(const Node& map, std::string_view key) {
    std::optional<Node> value = map.at(key);
    if (value && value->is_null()) return std::nullopt;
    return value;
}

bool absent(const Node& map, std::string_view key) {
    return !find(map, key);
}

QString textOf(const Node& value) {
    return qtext(value.string());
}

// A null value is reported as missing, not as a wrong kind. An empty text is accepted.
QString requiredText(const Node& map, std::string_view key) {
    const std::optional<Node> v = find(map, key);
    if (!v) throw TypeError("required key \"" + std::string(key) + "\" is missing");
    if (!v->is_string()) kindFailure(key, "a text", v->type_name());
    return textOf(*v);
}

std::optional<QString> optText(const Node& map, std::string_view key) {
    const std::optional<Node> v = find(map, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) kindFailure(key, "a text", v->type_name());
    return textOf(*v);
}

// The fallback covers a missing or null value; a value of another kind still throws from optText.
QString text(const Node& map, std::string_view key, const QString& fallback) {
    return optText(map, key).value_or(fallback);
}

// A text is taken straight from the tape. Other kinds go to the Json overload, and just lists and
// maps need their whole subtree built for it.
QString anyText(const Node& value) {
    if (value.is_string()) return textOf(value);
    return anyText(value.is_structured() ? value.toJson() : value.scalar());
}

std::optional<QString> optAnyText(const Node& map, std::string_view key) {
    const std::optional<Node> v = find(map, key);
    if (!v) return std::nullopt;
    return anyText(*v);
}

// A list or map counts as absent here, where optAnyText would turn it into text.
std::optional<QString> optPlainText(const Node& map, std::string_view key) {
    const std::optional<Node> v = find(map, key);
    if (!v || v->is_structured()) return std::nullopt;
    return anyText(*v);
}

QString requiredAnyText(const Node& map, std::string_view key) {
    const std::optional<Node> v = find(map, key);
    if (!v) throw TypeError("required key \"" + std::string(key) + "\" is missing");
    return anyText(*v);
}

// The lenient counterpart of optText: a value of the wrong kind gives none instead of throwing.
std::optional<QString> textOrNone(const Node& map, std::string_view key) {
    const std::optional<Node> v = find(map, key);
    if (!v || !v->is_string()) return std::nullopt;
    return textOf(*v);
}

QString valueText(const Node& value) {
    if (value.is_string()) return textOf(value);
    return valueText(value.is_structured() ? value.toJson() : value.scalar());
}

std::optional<QString> optValueText(const Node& map, std::string_view key) {
    const std::optional<Node> v = find(map, key);
    if (!v) return std::nullopt;
    return valueText(*v);
}

// Accepts the JSON boolean true alone: 1 and "true" both give false, without an exception.
bool onlyTrue(const Node& value) {
    return value.is_boolean() && value.scalar().get<bool>();
}

bool onlyTrue(const Node& map, std::string_view key) {
    const std::optional<Node> v = find(map, key);
    return v && onlyTrue(*v);
}

std::optional<bool> optBool(const Node& map, std::string_view key) {
    const std::optional<Node> v = find(map, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) kindFailure(key, "a boolean", v->type_name());
    return v->scalar().get<bool>();
}

bool boolean(const Node& map, std::string_view key, bool fallback) {
    return optBool(map, key).value_or(fallback);
}

// Whole numbers are converted to double too, so those beyond 2^53 may be rounded: 9007199254740993
// comes back as 9007199254740992.
std::optional<double> optNumber(const Node& map, std::string_view key) {
    const std::optional<Node> v = find(map, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) kindFailure(key, "a number", v->type_name());
    return v->scalar().get<double>();
}

double number(const Node& map, std::string_view key, double fallback) {
    return optNumber(map, key).value_or(fallback);
}

qint64 truncate(const Node& number) {
    return truncate(number.is_structured() ? number.toJson() : number.scalar());
}

// Fractional numbers pass the kind check as well and are left to truncate(); texts holding digits
// are refused.
std::optional<qint64> optInteger(const Node& map, std::string_view key) {
    const std::optional<Node> v = find(map, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) kindFailure(key, "a number", v->type_name());
    return truncate(*v);
}

qint64 integer(const Node& map, std::string_view key, qint64 fallback) {
    return optInteger(map, key).value_or(fallback);
}

std::optional<Node> optObject(const Node& map, std::string_view key) {
    std::optional<Node> v = find(map, key);
    if (v && !v->is_object()) kindFailure(key, "an object", v->type_name());
    return v;
}

std::optional<Node> optArray(const Node& map, std::string_view key) {
    std::optional<Node> v = find(map, key);
    if (v && !v->is_array()) kindFailure(key, "a list", v->type_name());
    return v;
}

// Absent or null gives an empty list. The elements do not go through find, so a null among them is
// a wrong kind: [{}, null] throws with "got null".
std::vector<Node> objectList(const Node& map, std::string_view key) {
    std::vector<Node> out;
    if (const std::optional<Node> list = optArray(map, key)) {
        out = list->items();
        for (const Node& item : out)
            if (!item.is_object()) kindFailure(key, "a list of objects", item.type_name());
    }
    return out;
}

// One element that is not a text fails the whole list, and no partial list is returned.
QStringList textList(const Node& map, std::string_view key) {
    QStringList out;
    if (const std::optional<Node> list = optArray(map, key)) {
        for (const Node& item : list->items()) {
            if (!item.is_string()) kindFailure(key, "a list of texts", item.type_name());
            out << textOf(item);
        }
    }
    return out;
}

// Checks the kind of a value the caller does not store, so that a malformed answer still throws.
// The three number kinds are interchangeable: a 3 passes where number_float is expected.
void readNotKept(const Node& map, std::string_view key, Json::value_t kind) {
    const std::optional<Node> v = find(map, key);
    if (!v) return;
    const bool numeric = kind == Json::value_t::number_float || kind == Json::value_t::number_integer ||
                         kind == Json::value_t::number_unsigned;
    if (numeric ? !v->is_number() : v->type() != kind)
        kindFailure(key, Json(kind).type_name(), v->type_name());
}

// Reads through anyText, so a number also reaches the date parser as text instead of throwing a
// kind error.
std::optional<QDateTime> optDate(const Node& map, std::string_view key) {
    const std::optional<Node> v = find(map, key);
    if (!v) return std::nullopt;
    return parseIsoDate(anyText(*v));
}

// Unlike optDate, considers texts alone; a value of another kind gives none without reaching the
// date parser.
std::optional<QDateTime> dateOrNone(const Node& map, std::string_view key) {
    const std::optional<QString> text = textOrNone(map, key);
    return text ? parseIsoDate(*text) : std::nullopt;
}

} // namespace json
