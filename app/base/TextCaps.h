#pragma once

#include "base/Json.h"
#include "base/JsonNode.h"

#include <QString>
#include <optional>
#include <string_view>

// How long a text of an answer can be and still mean something: a field past its cap is cut when
// it is read, so nothing later lays out, compares or copies megabytes that no one could read.
namespace caps {

// A name, title, label, address or other one-line field.
inline constexpr qsizetype line = 2000;
// A symbol or emoji drawn as an icon: a few units, some tens for a joined emoji sequence.
inline constexpr qsizetype icon = 64;
// A sentence or paragraph: a reason, a summary, an opening line, a description.
inline constexpr qsizetype paragraph = 20000;

// `text` cut to at most `cap` UTF-16 units, never inside a surrogate pair.
QString cut(QString text, qsizetype cap);
std::optional<QString> cut(std::optional<QString> text, qsizetype cap);

// UTF-8 read as text cut to `cap`: only the part the cap keeps is converted, so a text of
// megabytes costs what one at the cap does.
QString fromUtf8(std::string_view utf8, qsizetype cap);

// Cuts every text inside `value` (its keys aside) to `cap`, for a tree that is kept and read
// again and again.
void cutTexts(Json& value, qsizetype cap);
// A copy of `value` with its texts cut to `cap`: no text is copied whole first.
Json withTextsCut(const Json& value, qsizetype cap);

// The json:: readers of the same names, read cut to `cap`, for either kind of map.
std::optional<QString> optPlainText(const Json& map, std::string_view key, qsizetype cap);
std::optional<QString> textOrNone(const Json& map, std::string_view key, qsizetype cap);
std::optional<QString> optText(const Json& map, std::string_view key, qsizetype cap);
QString requiredText(const Json& map, std::string_view key, qsizetype cap);
QString text(const Json& map, std::string_view key, qsizetype cap);
std::optional<QString> optPlainText(const json::Node& map, std::string_view key, qsizetype cap);
std::optional<QString> textOrNone(const json::Node& map, std::string_view key, qsizetype cap);
std::optional<QString> optText(const json::Node& map, std::string_view key, qsizetype cap);
QString requiredText(const json::Node& map, std::string_view key, qsizetype cap);
QString text(const json::Node& map, std::string_view key, qsizetype cap);

} // namespace caps
