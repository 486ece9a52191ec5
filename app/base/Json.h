#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string_view>

// Reading the service's loose JSON. Every record builder goes through these helpers so that the
// same rules hold everywhere: a missing or null key takes the caller's default, a present value of
// the wrong JSON kind is a type failure (never silently coerced), and key order is kept.
using Json = nlohmann::ordered_json;

namespace json {

// A present value of the wrong JSON kind, or a missing required key.
class TypeError : public std::runtime_error {
public:
    explicit TypeError(const std::string& what)
        : std::runtime_error(what) {}
};

// Lists and maps nested deeper than this are refused while reading, before anything recursive
// (copies, comparisons, record builders) can see them.
inline constexpr int kMaxDepth = 256;

// Text nested deeper than kMaxDepth.
class TooDeep : public std::runtime_error {
public:
    TooDeep()
        : std::runtime_error("JSON nested too deep") {}
};

// Parses UTF-8 JSON text; throws Json::parse_error on malformed text, TooDeep past kMaxDepth.
Json parse(std::string_view utf8);
Json parse(const QByteArray& utf8);
// Parses, giving a discarded value (is_discarded()) instead of throwing.
Json tryParse(std::string_view utf8);
// Bytes past the end of a text that tryParse may read (never write) when told they are there.
inline constexpr size_t kReadAhead = 64;
// tryParse of a text followed by at least kReadAhead readable bytes of the same buffer: it is read
// where it stands instead of being copied first.
Json tryParseInPlace(std::string_view utf8);
// True when no list or map in the text opens more than `limit` levels deep (texts skipped).
bool nestedWithin(std::string_view utf8, int limit);
// Strict UTF-8: no overlong forms, surrogates or code points above U+10FFFF.
bool validUtf8(std::string_view bytes);

QString toQString(const std::string& utf8);
std::string toStd(const QString& text);
// Compact JSON text of a value.
QString dump(const Json& value);

// True when the key is missing or null (or `map` is not an object).
bool absent(const Json& map, std::string_view key);
// The value under key, or nullptr when missing or null.
const Json* find(const Json& map, std::string_view key);

QString requiredText(const Json& map, std::string_view key);
std::optional<QString> optText(const Json& map, std::string_view key);
QString text(const Json& map, std::string_view key, const QString& fallback = {});

// The text form of any JSON value: a text as it is, whole numbers without a fraction
// (7 is "7"), other numbers in their shortest form (2.5 is "2.5"), booleans as true/false,
// maps and lists as compact JSON, null as "null".
QString anyText(const Json& value);
// Any value as text; none when missing or null.
std::optional<QString> optAnyText(const Json& map, std::string_view key);
// A plain value (not a map or a list) as text, as ids that may come as numbers are read; none
// when missing or null.
std::optional<QString> optPlainText(const Json& map, std::string_view key);
QString requiredAnyText(const Json& map, std::string_view key);
// A text value; none for anything else (missing, null, another kind). Never a failure.
std::optional<QString> textOrNone(const Json& map, std::string_view key);
// The text form in which views show a value: texts unchanged, whole numbers without decimals,
// reals in their shortest exact form with a decimal point (3.0), true/false, lists as "[a, b]",
// maps as "{k: v}". Null gives the empty text (inside a list or map it reads "null").
QString valueText(const Json& value);
// valueText of the value under key; none when missing or null.
std::optional<QString> optValueText(const Json& map, std::string_view key);

// Only the JSON boolean true counts as true; anything else (the text "true" included) is false.
bool onlyTrue(const Json& map, std::string_view key);
bool onlyTrue(const Json& value);
std::optional<bool> optBool(const Json& map, std::string_view key);
bool boolean(const Json& map, std::string_view key, bool fallback);

// Any JSON number; whole numbers made by truncation toward zero.
std::optional<double> optNumber(const Json& map, std::string_view key);
double number(const Json& map, std::string_view key, double fallback);
std::optional<qint64> optInteger(const Json& map, std::string_view key);
qint64 integer(const Json& map, std::string_view key, qint64 fallback);
qint64 truncate(const Json& number);

// Object or list under key; nullptr when missing or null; a type failure for another kind.
const Json* optObject(const Json& map, std::string_view key);
const Json* optArray(const Json& map, std::string_view key);
// Every element must be an object.
std::vector<const Json*> objectList(const Json& map, std::string_view key);
// Every element must be a text.
QStringList textList(const Json& map, std::string_view key);
// Reads a key that is not kept: missing, null or of the given kind.
void readNotKept(const Json& map, std::string_view key, Json::value_t kind);

// ISO 8601 date or date-time. A zone designator (Z or an offset) gives a UTC time, none gives
// local time. Unreadable text gives none.
std::optional<QDateTime> parseIsoDate(const QString& text);
// The date-time under key (its text form); none when missing, null or unreadable.
std::optional<QDateTime> optDate(const Json& map, std::string_view key);
// The date-time of a text value; none for anything else or unreadable text. Never a failure.
std::optional<QDateTime> dateOrNone(const Json& map, std::string_view key);

// Empties a map whose values are all plain (no lists or maps) in one pass, so freeing it costs no
// more than its values; the JSON type's own destructor first moves every value of a map onto a
// separate stack, which takes an allocation of its own. Other values are left as they are.
void clearFlat(Json& value) noexcept;

// Conversions to and from Qt's variant types, for values that cross into views or platform calls.
QVariant toVariant(const Json& value);
Json fromVariant(const QVariant& value);

} // namespace json
