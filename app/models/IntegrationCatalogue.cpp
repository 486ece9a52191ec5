/*
 * Turns a catalogue reply into a page of apps with their accounts, and names auth schemes for
 * display. The page reader hands each map in "items" to the app reader, which builds the account
 * list in turn. Both fetch values through valueAt, which stands in a null for whatever is absent,
 * so the code after it tests only the kind of a value.
 */
#include "IntegrationCatalogue.h"

#include "base/TextCaps.h"

#include <utility>

namespace {

// Returns a reference into the map, or to one shared null when the map is no object or lacks the
// key. The reference is good only while the map lives.
const Json& valueAt(const Json& map, const char* key) {
    static const Json none;
    if (!map.is_object()) return none;
    const auto it = map.find(key);
    return it == map.end() ? none : *it;
}

QString textAt(const Json& map, const char* key, qsizetype cap = caps::line) {
    const Json& v = valueAt(map, key);
    return v.is_string() ? caps::fromUtf8(v.get_ref<const std::string&>(), cap) : QString();
}

// The texts of a list; other elements and another kind give nothing.
QStringList textsAt(const Json& map, const char* key) {
    QStringList out;
    const Json& v = valueAt(map, key);
    if (!v.is_array()) return out;
    for (const Json& item : v)
        if (item.is_string()) out << caps::fromUtf8(item.get_ref<const std::string&>(), caps::line);
    return out;
}

// An id may come as a number; a map or a list is no id.
QString plainText(const Json& v) {
    // Null is ruled out first so that a missing id stays empty. Numbers and booleans go through
    // anyText, and only texts take the cap.
    if (v.is_null() || v.is_object() || v.is_array()) return {};
    return v.is_string() ? caps::fromUtf8(v.get_ref<const std::string&>(), caps::line) : json::anyText(v);
}

} // namespace

IntegrationApp IntegrationApp::fromJson(const Json& map) {
    IntegrationApp app;
    app.slug = plainText(valueAt(map, "slug"));
    app.name = textAt(map, "name");
    app.description = textAt(map, "description", caps::paragraph);
    app.logo = textAt(map, "logo");
    app.auth = textsAt(map, "auth");
    if (const Json& tools = valueAt(map, "tools_count"); tools.is_number())
        app.toolsCount = json::truncate(tools);
    app.connected = json::onlyTrue(valueAt(map, "connected"));
    const Json& accounts = valueAt(map, "accounts");
    if (accounts.is_array()) {
        for (const Json& account : accounts) {
            if (!account.is_object()) continue;
            app.accounts.append({plainText(valueAt(account, "id")), textAt(account, "label")});
        }
        // Counts the accounts kept, not the raw elements: a list of two maps and a number gives 2,
        // and an empty list gives 0. Without a list the declared default stands.
        app.accountCount = int(app.accounts.size());
    }
    return app;
}

IntegrationCatalogue IntegrationCatalogue::fromJson(const Json& map) {
    IntegrationCatalogue page;
    const Json& enabled = valueAt(map, "enabled");
    // Only an explicit false switches the page off; a missing value, null or 0 leaves it enabled.
    page.enabled = !(enabled.is_boolean() && !enabled.get<bool>());
    const Json& items = valueAt(map, "items");
    if (items.is_array()) {
        page.items.reserve(qsizetype(items.size()));
        for (const Json& item : items)
            if (item.is_object()) page.items.append(IntegrationApp::fromJson(item));
    }
    const Json& total = valueAt(map, "total");
    // Must come after the items are read, since their number is the fallback: three elements of
    // which one is a text give 2.
    page.total = total.is_number() ? json::truncate(total) : page.items.size();
    page.categories = textsAt(map, "categories");
    const QStringList connected = textsAt(map, "connected");
    // The set drops repeated slugs and makes the order of the reply irrelevant.
    page.connected = QSet<QString>(connected.begin(), connected.end());
    return page;
}

QString authLabel(const QString& scheme) {
    static const QList<std::pair<QLatin1String, QLatin1String>> labels = {
        {QLatin1String("oauth2"), QLatin1String("OAuth2")},
        {QLatin1String("oauth1"), QLatin1String("OAuth1")},
        {QLatin1String("api_key"), QLatin1String("API Key")},
        {QLatin1String("bearer_token"), QLatin1String("Token")},
        {QLatin1String("basic"), QLatin1String("Basic")},
        {QLatin1String("no_auth"), QLatin1String("No auth")},
    };
    // The comparison is case-sensitive, so "OAUTH2" finds no entry and comes back unchanged.
    for (const auto& [name, label] : labels)
        if (scheme == name) return label;
    return scheme;
}
