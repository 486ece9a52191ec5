/*
 * Reads the family links of an account and words them for display. FamilyRecord::read goes through
 * the lists of members and invitations and leaves each map in them to its own fromJson. A member's
 * controls stay a JSON map that the getters query at each call, so a merged change shows at once
 * and keys without a getter are kept.
 */
#include "FamilyRecord.h"

namespace {

QString textOf(const Json& map, std::string_view key) {
    return json::optValueText(map, key).value_or(QString());
}

} // namespace

std::optional<QString> TeenControls::quietHours() const {
    return json::optValueText(map, "quiet_hours");
}

bool TeenControls::reduceSensitive() const {
    return json::onlyTrue(map, "reduce_sensitive");
}

// Only the JSON value false turns a control off. A missing key, null or the text "false" leaves it
// on, the reverse of reduceSensitive(), which needs an explicit true.
bool TeenControls::on(std::string_view key) const {
    const Json* value = json::find(map, key);
    return !(value && value->is_boolean() && !value->get<bool>());
}

void TeenControls::merge(const Json& controls) {
    if (!controls.is_object()) return;
    // Values are replaced whole, nested maps included, and keys absent from `controls` keep their
    // old value. A null is stored as well, which is how {"quiet_hours": null} switches the quiet
    // hours off.
    for (auto it = controls.begin(); it != controls.end(); ++it)
        map[it.key()] = it.value();
}

// Takes a pointer so that the result of json::find can be passed on directly, null when the key is
// missing. The map is copied, so the controls do not depend on the answer they came from.
TeenControls TeenControls::read(const Json* value) {
    TeenControls c;
    if (value && value->is_object()) c.map = *value;
    return c;
}

QString FamilyMember::displayName() const {
    if (!name.isEmpty()) return name;
    if (!email.isEmpty()) return email;
    return QStringLiteral("—");
}

QString FamilyMember::letter() const {
    // The e-mail stands in for an empty name, so the letter matches what displayName() shows,
    // except when both are empty.
    const QString shown = !name.isEmpty() ? name : email;
    return shown.isEmpty() ? QStringLiteral("?") : shown.left(1).toUpper();
}

QString FamilyMember::subtitle() const {
    const QString state =
        status == QLatin1String("linked") ? QStringLiteral("linked") : QStringLiteral("invited, waiting");
    return email + QStringLiteral(" · ") + role + QStringLiteral(" · ") + state;
}

FamilyMember FamilyMember::fromJson(const Json& map) {
    FamilyMember m;
    m.id = textOf(map, "id");
    m.name = textOf(map, "name");
    m.email = textOf(map, "email");
    m.role = textOf(map, "role");
    m.status = textOf(map, "status");
    m.controls = TeenControls::read(json::find(map, "controls"));
    return m;
}

QString FamilyInvitation::title() const {
    // The e-mail is used only when no name was sent at all.
    const QString sender = fromName.value_or(fromEmail.value_or(QString()));
    // `role` is the user's side of the link, so the sender gets the opposite one: a user invited
    // as "teen" reads that the sender wants to be the parent.
    return sender + QStringLiteral(" wants to link as your ") +
           (role == QLatin1String("teen") ? QStringLiteral("parent") : QStringLiteral("teen"));
}

FamilyInvitation FamilyInvitation::fromJson(const Json& map) {
    FamilyInvitation i;
    i.id = textOf(map, "id");
    i.fromName = json::optValueText(map, "from_name");
    i.fromEmail = json::optValueText(map, "from_email");
    i.role = textOf(map, "role");
    return i;
}

// None means the answer was unusable, while a map without either list gives an empty record, so
// callers can tell a failure from an account without links.
std::optional<FamilyRecord> FamilyRecord::read(const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    FamilyRecord r;
    if (const Json* members = json::find(answer, "members"); members && members->is_array())
        for (const Json& item : *members)
            if (item.is_object()) r.members.append(FamilyMember::fromJson(item));
    if (const Json* invitations = json::find(answer, "invitations"); invitations && invitations->is_array())
        for (const Json& item : *invitations)
            if (item.is_object()) r.invitations.append(FamilyInvitation::fromJson(item));
    return r;
}
