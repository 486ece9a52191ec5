/*
 * Builds a Contact from either JSON form through one template, and offers the lenient number
 * reader that ContactSearch uses for its total. Missing texts become empty ones, so a reply with
 * gaps still gives a usable contact.
 */
#include "Contact.h"

#include "base/TextCaps.h"

namespace {

template <typename Map> QString textOf(const Map& map, std::string_view key) {
    return caps::textOrNone(map, key, caps::line).value_or(QString());
}

template <typename Map> Contact read(const Map& map) {
    Contact contact;
    if (!map.is_object()) return contact;
    contact.id = json::optPlainText(map, "id").value_or(QString());
    contact.name = textOf(map, "name");
    contact.title = textOf(map, "title");
    contact.company = textOf(map, "company");
    contact.city = textOf(map, "city");
    contact.country = textOf(map, "country");
    contact.pictureUrl = textOf(map, "picture_url");
    contact.seniorityLabel = textOf(map, "seniority_label");
    // The flag sits one level down, in "facts"; when that is missing or not a map, the initial
    // false stays.
    if (const auto facts = json::find(map, "facts"); facts && facts->is_object())
        contact.theyWroteLast = json::onlyTrue(*facts, "they_wrote_last");
    return contact;
}

} // namespace

Contact Contact::fromJson(const Json& map) {
    return read(map);
}

Contact Contact::fromJson(const json::Node& map) {
    return read(map);
}

qint64 Contact::count(const Json& map, std::string_view key) {
    const Json* value = json::find(map, key);
    if (!value || !value->is_number()) return 0;
    // The fraction is dropped, so 12.9 counts as 12.
    return json::truncate(*value);
}
