/*
 * Turns the profile answer into a Profile in one pass. Each key is looked up on its own, so a
 * missing one leaves its field unset or at its default while the others still load.
 */
#include "Profile.h"

#include "base/TextCaps.h"

Profile Profile::fromJson(const Json& map) {
    Profile out;
    // An answer that is no map gives a profile with nothing filled in.
    if (!map.is_object()) return out;
    out.id = json::optPlainText(map, "id");
    out.username = caps::optPlainText(map, "username", caps::line);
    out.email = caps::optPlainText(map, "email", caps::line);
    out.displayName = caps::textOrNone(map, "display_name", caps::line);
    out.avatar = json::textOrNone(map, "avatar");
    out.createdAt = json::dateOrNone(map, "created_at");
    out.tier = caps::textOrNone(map, "tier", caps::line);
    if (const Json* plan = json::find(map, "plan"); plan && plan->is_object())
        out.plan = Plan{json::optPlainText(*plan, "id"), caps::textOrNone(*plan, "name", caps::line),
                        caps::textOrNone(*plan, "tagline", caps::paragraph)};
    if (const Json* providers = json::find(map, "byok_providers"); providers && providers->is_array()) {
        // Entries that are not strings are skipped, so this list can be shorter than the one sent.
        for (const Json& provider : *providers)
            if (provider.is_string())
                out.byokProviders << caps::fromUtf8(provider.get_ref<const std::string&>(), caps::line);
    }
    out.hasPassword = json::onlyTrue(map, "has_password");
    out.totpEnabled = json::onlyTrue(map, "totp_enabled");
    out.zapierConnected = json::onlyTrue(map, "zapier_connected");
    if (const Json* hidden = json::find(map, "features_hidden"); hidden && hidden->is_array()) {
        // Unlike the providers above, no element is skipped: a list of a text and a number gives
        // two entries.
        for (const Json& feature : *hidden)
            out.featuresHidden << caps::cut(json::anyText(feature), caps::line);
    }
    if (const Json* languages = json::find(map, "languages"); languages && languages->is_array())
        out.languages = *languages;
    // Works on the copy stored just above; the caller's map stays as sent.
    if (out.languages) caps::cutTexts(*out.languages, caps::line);
    out.tz = caps::optPlainText(map, "tz", caps::line);
    return out;
}
