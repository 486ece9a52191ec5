#include "TrustedContact.h"

#include "base/TextCaps.h"

#include <QStringList>

namespace {

// Missing text becomes empty and long text is cut to the line cap.
QString textOf(const Json& map, std::string_view key) {
    return caps::cut(json::optValueText(map, key).value_or(QString()), caps::line);
}

} // namespace

QString TrustedContact::details() const {
    QStringList parts;
    for (const QString* part : {&relationship, &email, &phone})
        if (!part->isEmpty()) parts << *part;
    return parts.join(QStringLiteral(" · "));
}

QString TrustedContact::letter() const {
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

TrustedContact TrustedContact::fromJson(const Json& map) {
    // The values fill the members by position, so this order must match the declaration in the
    // header.
    return {textOf(map, "name"), textOf(map, "relationship"), textOf(map, "email"), textOf(map, "phone")};
}

std::optional<std::optional<TrustedContact>> TrustedContact::read(const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    const Json* contact = json::find(answer, "contact");
    using Read = std::optional<std::optional<TrustedContact>>;
    // std::in_place builds an outer value that holds an empty inner one, meaning "read, no
    // contact". A plain std::nullopt would empty the outer optional and so report an unreadable
    // answer.
    if (!contact) return Read(std::in_place, std::nullopt);
    if (!contact->is_object()) return std::nullopt;
    return Read(std::in_place, fromJson(*contact));
}
