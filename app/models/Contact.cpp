#include "Contact.h"

#include "base/TextCaps.h"

namespace {

template <typename Map> QString textOf(const Map& map, std::string_view key) {
    return caps::textOrNone(map, key, caps::line).value_or(QString());
}

template <typename Map> Contact readContact(const Map& map) {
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
    if (const auto facts = json::find(map, "facts"); facts && facts->is_object())
        contact.theyWroteLast = json::onlyTrue(*facts, "they_wrote_last");
    return contact;
}

template <typename Map> qint64 countOf(const Map& map, std::string_view key) {
    const auto value = json::find(map, key);
    if (!value || !value->is_number()) return 0;
    return json::truncate(*value);
}

} // namespace

Contact Contact::fromJson(const Json& map) {
    return readContact(map);
}

Contact Contact::fromJson(const json::Node& map) {
    return readContact(map);
}

qint64 Contact::count(const Json& map, std::string_view key) {
    return countOf(map, key);
}

qint64 Contact::count(const json::Node& map, std::string_view key) {
    return countOf(map, key);
}
