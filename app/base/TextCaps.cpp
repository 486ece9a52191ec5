/*
 * Reads text fields out of either kind of parsed map and trims them to a cap counted in UTF-16
 * units. Each template serves both map kinds: textAt finds the text, fromUtf8 converts just enough
 * of its bytes, and cut makes the exact trim. What textAt rejects is left to the json readers or
 * comes back as none. Separately, cutTexts and withTextsCut apply the same trim through a whole
 * tree, in place or as a copy.
 */
#include "TextCaps.h"

namespace caps {

namespace {

std::optional<std::string_view> textAt(const Json& map, std::string_view key) {
    const Json* value = json::find(map, key);
    if (!value || !value->is_string()) return std::nullopt;
    // The view points into the map's own string, so it must be used before the map changes or
    // goes.
    return std::string_view(value->get_ref<const std::string&>());
}

std::optional<std::string_view> textAt(const json::Node& map, std::string_view key) {
    const std::optional<json::Node> value = json::find(map, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->string();
}

template <typename Map>
std::optional<QString> plainTextOf(const Map& map, std::string_view key, qsizetype cap) {
    // A text is converted only as far as the cap; any other value is rendered whole by the json
    // reader and cut afterwards.
    if (const auto text = textAt(map, key)) return fromUtf8(*text, cap);
    return cut(json::optPlainText(map, key), cap);
}

template <typename Map>
std::optional<QString> textOrNoneOf(const Map& map, std::string_view key, qsizetype cap) {
    if (const auto text = textAt(map, key)) return fromUtf8(*text, cap);
    return std::nullopt;
}

template <typename Map>
std::optional<QString> optTextOf(const Map& map, std::string_view key, qsizetype cap) {
    // textOrNoneOf answers a missing key and a value of another kind alike with none, so the kind
    // has to be checked before it.
    json::readNotKept(map, key, Json::value_t::string); // the failure of another kind
    return textOrNoneOf(map, key, cap);
}

template <typename Map> QString requiredTextOf(const Map& map, std::string_view key, qsizetype cap) {
    if (const auto text = textAt(map, key)) return fromUtf8(*text, cap);
    return json::requiredText(map, key); // the failure of a missing key or another kind
}

} // namespace

QString cut(QString text, qsizetype cap) {
    if (text.size() <= cap) return text;
    qsizetype end = cap;
    // With a cap of 3, "ab" plus an emoji is four units; unit 2 is the emoji's high half, so the
    // end moves back to 2 and "ab" remains.
    if (end > 0 && text.at(end - 1).isHighSurrogate()) --end;
    text.truncate(end);
    // Truncating alone can keep the long text's allocation for as long as the short one lives.
    text.squeeze();
    return text;
}

std::optional<QString> cut(std::optional<QString> text, qsizetype cap) {
    if (text) *text = cut(std::move(*text), cap);
    return text;
}

QString fromUtf8(std::string_view utf8, qsizetype cap) {
    // Every UTF-16 unit comes from at most three bytes (a four-byte sequence gives two units), so
    // this many bytes hold more than `cap` units; the piece ends where a sequence starts.
    size_t end = std::min(utf8.size(), size_t(cap) * 3 + 4);
    // With a cap of 2 and five three-byte characters, the end starts at 10, inside the fourth; it
    // steps back to 9, which gives three units, and the cut below leaves two.
    while (end < utf8.size() && end > 0 && (uchar(utf8[end]) & 0xC0) == 0x80)
        --end;
    return cut(QString::fromUtf8(utf8.data(), qsizetype(end)), cap);
}

void cutTexts(Json& value, qsizetype cap) {
    if (value.is_string()) {
        // The conversion finishes before the assignment replaces the string that `text` refers to;
        // `text` must not be read after it.
        const std::string& text = value.get_ref<const std::string&>();
        // Fewer bytes than the cap are fewer UTF-16 units too.
        if (qsizetype(text.size()) > cap) value = json::toStd(fromUtf8(text, cap));
        return;
    }
    // Numbers, booleans and null hold no text and end the descent.
    if (!value.is_structured()) return;
    for (Json& child : value)
        cutTexts(child, cap);
}

Json withTextsCut(const Json& value, qsizetype cap) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        return qsizetype(text.size()) > cap ? Json(json::toStd(fromUtf8(text, cap))) : value;
    }
    if (value.is_array()) {
        Json out = Json::array();
        auto& list = out.get_ref<Json::array_t&>();
        list.reserve(value.size());
        for (const Json& item : value)
            list.push_back(withTextsCut(item, cap));
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        auto& map = out.get_ref<Json::object_t&>();
        map.reserve(value.size());
        // Keys are unique already: appended without a look-up each.
        for (const auto& [key, item] : value.get_ref<const Json::object_t&>())
            map.emplace_back(key, withTextsCut(item, cap));
        return out;
    }
    return value;
}

std::optional<QString> optPlainText(const Json& map, std::string_view key, qsizetype cap) {
    return plainTextOf(map, key, cap);
}
std::optional<QString> optPlainText(const json::Node& map, std::string_view key, qsizetype cap) {
    return plainTextOf(map, key, cap);
}
std::optional<QString> textOrNone(const Json& map, std::string_view key, qsizetype cap) {
    return textOrNoneOf(map, key, cap);
}
std::optional<QString> textOrNone(const json::Node& map, std::string_view key, qsizetype cap) {
    return textOrNoneOf(map, key, cap);
}
std::optional<QString> optText(const Json& map, std::string_view key, qsizetype cap) {
    return optTextOf(map, key, cap);
}
std::optional<QString> optText(const json::Node& map, std::string_view key, qsizetype cap) {
    return optTextOf(map, key, cap);
}
QString requiredText(const Json& map, std::string_view key, qsizetype cap) {
    return requiredTextOf(map, key, cap);
}
QString requiredText(const json::Node& map, std::string_view key, qsizetype cap) {
    return requiredTextOf(map, key, cap);
}
// A missing key gives an empty text, but a value of another kind still goes through the check in
// optTextOf.
QString text(const Json& map, std::string_view key, qsizetype cap) {
    return optTextOf(map, key, cap).value_or(QString());
}
QString text(const json::Node& map, std::string_view key, qsizetype cap) {
    return optTextOf(map, key, cap).value_or(QString());
}

} // namespace caps
