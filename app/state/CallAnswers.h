#pragma once

#include "api/ApiResult.h"
#include "base/Json.h"
#include "base/JsonNode.h"

#include <QList>
#include <functional>
#include <optional>

// How the per-area call files read the service's answers: one shape for every area. A call that
// only succeeds or fails answers a `Failure`; one that brings a record answers an ApiResult of it.
namespace calls {

using Failure = std::optional<ApiException>;

// The value when it is a map, else an empty map (an empty body included).
inline const Json& mapOrEmpty(const Json& value) {
    static const Json empty = Json::object();
    return value.is_object() ? value : empty;
}

// The records `read` makes of a list's maps (a Json or a json::Node); anything that is not a list
// reads as empty. A long list read in place is read in parts side by side (json::readEach).
template <typename T, typename List, typename Read> QList<T> objectsOf(const List& list, Read read) {
    if (!list.is_array()) return {};
    return json::readEach<T>(list, [&read](const auto& item) -> std::optional<T> {
        if (!item.is_object()) return std::nullopt;
        return read(item);
    });
}

// The most records of one list the state holds for the session: far past any real list, so that a
// broken or hostile answer costs the window and the memory no more than this many.
constexpr qsizetype keptRecords = 500;

// The first keptRecords records `read` makes of a list's maps (a Json or a json::Node), in order:
// `read` gives a std::optional<T>, none refusing the map. Anything that is not a list reads as
// empty; refused elements cost nothing.
template <typename T, typename List, typename Read> QList<T> firstObjects(const List& list, Read read) {
    return json::readFirst<T>(list, keptRecords, [&read](const auto& item) -> std::optional<T> {
        if (!item.is_object()) return std::nullopt;
        return read(item);
    });
}

// The generic value of a map or an answer read in place, each of its lists cut to its first
// keptRecords elements: for the records still read from the generic value, read off the window's
// thread (a getRecord reader).
template <typename Value> Json keptValue(const Value& value) {
    return json::keptJson(value, std::size_t(keptRecords));
}

// The first keptRecords records `read` makes of a list (a Json or a json::Node) that must hold only
// maps (a record for each map); none when it is no list or holds anything but maps.
template <typename T, typename List, typename Read>
std::optional<QList<T>> firstOfMaps(const List& list, Read read) {
    if (!list.is_array()) return std::nullopt;
    for (const auto& item : json::elements(list))
        if (!item.is_object()) return std::nullopt;
    return firstObjects<T>(list, [&read](const auto& map) -> std::optional<T> { return read(map); });
}

// A getRecord reader of a list answer that must hold only maps: firstOfMaps() of it, and an answer
// it refuses fails with `failure`.
template <typename T, typename Read> auto firstOfMapsOnly(Read read, QString failure) {
    return [read = std::move(read), failure = std::move(failure)](const json::Answer& answer) {
        return answer.read([&](const auto& list) -> ApiResult<QList<T>> {
            std::optional<QList<T>> records = firstOfMaps<T>(list, read);
            if (!records) return ApiException::format(failure);
            return std::move(*records);
        });
    };
}

// The records of a list's maps; anything that is not a list reads as empty.
template <typename T, typename List> QList<T> objectsOf(const List& list) {
    return objectsOf<T>(list, [](const auto& map) { return T::fromJson(map); });
}

// objectsOf() of an answer read in place (a reader for KeltoApi::getRecord).
template <typename T> QList<T> answerList(const json::Answer& answer) {
    return answer.read([](const auto& root) { return objectsOf<T>(root); });
}

// A getRecord callback that hands on the list, or an empty one when the call failed.
template <typename T>
std::function<void(ApiResult<QList<T>>)> listOrEmpty(std::function<void(QList<T>)> done) {
    return [done = std::move(done)](ApiResult<QList<T>> result) {
        if (done) done(result.ok() ? std::move(result).value() : QList<T>());
    };
}

// A callback that hands on only whether the call failed.
inline std::function<void(ApiResult<Json>)> failureOnly(std::function<void(Failure)> done) {
    return [done = std::move(done)](ApiResult<Json> result) {
        if (!done) return;
        if (result.ok()) return done(std::nullopt);
        done(result.error());
    };
}

// A successful answer that is no map becomes a failure.
inline ApiResult<Json> mapOnly(ApiResult<Json> result) {
    if (result.ok() && !result.value().is_object())
        return ApiException::format(QStringLiteral("the answer is not a map"));
    return result;
}

// The record `read` makes of the answer; an answer that is no map counts as one without keys.
template <typename T> ApiResult<T> readMap(ApiResult<Json> result, T (*read)(const Json&)) {
    if (!result.ok()) return result.error();
    return read(mapOrEmpty(result.value()));
}

// The record `read` makes of the answer; an answer that `read` refuses (gives none for) fails.
template <typename T> ApiResult<T> readRecord(ApiResult<Json> result, std::optional<T> (*read)(const Json&)) {
    if (!result.ok()) return result.error();
    std::optional<T> record = read(result.value());
    if (!record) return ApiException::format(QStringLiteral("the answer is not a map"));
    return std::move(*record);
}

} // namespace calls
