/*
 * Turns the service's announcement into an update, or into none when there is nothing to act on.
 */
#include "AppUpdate.h"

std::optional<AppUpdate> AppUpdate::fromJson(const Json& value) {
    if (!value.is_object() || !json::onlyTrue(value, "update")) return std::nullopt;
    // Looked up before "build" is read, so an announcement without an address gives none instead
    // of throwing over a mistyped build.
    const Json* url = json::find(value, "url");
    if (!url) return std::nullopt;
    AppUpdate u;
    u.version = json::optAnyText(value, "version").value_or(QString());
    u.build = json::optInteger(value, "build").value_or(0);
    u.url = json::anyText(*url);
    u.notes = json::optAnyText(value, "notes").value_or(QString());
    u.required = json::onlyTrue(value, "required");
    return u;
}
