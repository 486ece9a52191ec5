/*
 * Loads the demo's scripted routes, rewrites their JSON bodies and returns the list as JSON text.
 * The public builders differ only in the function they hand to rewriteRoutes(), which applies it
 * to one body at a time. spreadText() and lengthenLists() walk that body recursively and build a
 * new value, leaving their input unchanged.
 */
#include "HostileRoutes.h"

#include <QFile>
#include <algorithm>
#include <cctype>

namespace hostile {

namespace {

// A heuristic: a blank or an ASCII capital marks a text, so "Sort my inbox" counts while
// "connected" and "2026-03-14" do not. The empty check must come first because front() needs a
// character.
bool readsAsText(const std::string& value) {
    if (value.empty() || std::isdigit(static_cast<unsigned char>(value.front()))) return false;
    if (value.rfind("http", 0) == 0 || value.front() == '/') return false;
    return std::any_of(value.begin(), value.end(), [](char c) { return c == ' ' || std::isupper(uchar(c)); });
}

} // namespace

QByteArray rewriteRoutes(const std::function<Json(const Json&)>& rewrite) {
    QFile file(qEnvironmentVariable("MORVIK_SOURCE_DIR") +
               QStringLiteral("/tests/fakeservice/demo-routes.json"));
    if (!file.open(QIODevice::ReadOnly)) return "[]";
    Json out = Json::array();
    for (Json route : json::parse(file.readAll())) {
        if (route.contains("generated") || route.contains("pieces")) continue;
        // A string body is sent as it is rather than as JSON, so it keeps its original content.
        if (route.contains("body") && !route["body"].is_string()) route["body"] = rewrite(route["body"]);
        out.push_back(route);
    }
    return QByteArray::fromStdString(out.dump());
}

Json spreadText(const Json& value, const QString& text, Spread spread) {
    if (value.is_string())
        return spread == Spread::everyString || readsAsText(value.get<std::string>())
                   ? Json(text.toStdString())
                   : value;
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& entry : value)
            out.push_back(spreadText(entry, text, spread));
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = spreadText(it.value(), text, spread);
        return out;
    }
    return value;
}

Json lengthenLists(const Json& value, qsizetype count) {
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = lengthenLists(it.value(), count);
        return out;
    }
    // An empty list stays empty: there is nothing to repeat, and the modulo below would divide by
    // zero.
    if (!value.is_array() || value.empty()) return value;
    Json out = Json::array();
    // A count smaller than the given list cuts it short.
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype given = qsizetype(value.size());
        Json entry = i == 0 ? lengthenLists(value[0], count) : value[size_t(i % given)];
        // Two entries with ids a and b and a count of 5 give a, b, a-2, b-3, a-4.
        if (i >= given && entry.is_object() && entry.contains("id") && entry["id"].is_string())
            entry["id"] = entry["id"].get<std::string>() + "-" + std::to_string(i);
        out.push_back(std::move(entry));
    }
    return out;
}

QByteArray demoRoutes() {
    return rewriteRoutes([](const Json& body) { return body; });
}

QByteArray routesWithTexts(const QString& text, Spread spread) {
    return rewriteRoutes([&](const Json& body) { return spreadText(body, text, spread); });
}

QByteArray routesWithLists(qsizetype count) {
    return rewriteRoutes([count](const Json& body) { return lengthenLists(body, count); });
}

} // namespace hostile
