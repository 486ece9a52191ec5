#pragma once

#include "Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Reading a long answer's records where the parser left them, without first building the generic
// value of the whole answer (an allocation for every text, list and map). A Node is one value of
// that tree: it reads exactly as the generic value of the same text would (a repeated key gives
// its last value, whole numbers from zero up are unsigned), and the helpers below take the same
// rules as their namesakes for Json. A record reader written once over either kind of map reads
// both alike.
//
// A Node, and the Answer that holds it, is valid only while the callback that was handed it runs:
// the next answer read reuses the tree.
namespace json {

class Node {
public:
    Json::value_t type() const;
    const char* type_name() const { return Json(type()).type_name(); }
    bool is_object() const { return type() == Json::value_t::object; }
    bool is_array() const { return type() == Json::value_t::array; }
    bool is_structured() const { return is_object() || is_array(); }
    bool is_string() const { return type() == Json::value_t::string; }
    bool is_boolean() const { return type() == Json::value_t::boolean; }
    bool is_null() const { return type() == Json::value_t::null; }
    bool is_number() const;

    // The UTF-8 bytes of a text; empty for anything else.
    std::string_view string() const;
    // Elements of a list, or the number of keys of a map (a repeated key counted once); 0 else.
    std::size_t size() const;
    // The value under key (the last of a repeated key); none when this is no map or the key is
    // missing. A null value is returned as it is.
    std::optional<Node> at(std::string_view key) const;
    // The elements of a list, in order; empty for anything else.
    std::vector<Node> items() const;
    // The keys of a map and their values, in their first order, each key once with its last value.
    std::vector<std::pair<std::string_view, Node>> fields() const;
    // The generic value of this one (its whole subtree): for the rare reads that need it.
    Json toJson() const;
    // The generic value of a plain value (not a list or map); null for a list or map.
    Json scalar() const;
    // A plain value as the generic value's get<T>() gives it.
    template <typename T> T get() const { return scalar().get<T>(); }

private:
    friend class NodeAccess;
    // simdjson's element, kept opaque so its header stays in one file.
    alignas(std::size_t) std::array<std::byte, 2 * sizeof(std::size_t)> m_element{};
};

// The root of an answer as the callback sees it: read in place when the fast reader took the text,
// else the generic value of it (a text the fast reader declines: numbers past 64 bits or out of
// range).
class Answer {
public:
    explicit Answer(const Json& value)
        : m_json(&value) {}
    explicit Answer(Node root)
        : m_node(root) {}

    bool inPlace() const { return m_node.has_value(); }
    // Calls `read` with the root, a Node or a Json, and gives what it gives.
    template <typename Read> decltype(auto) read(Read&& reader) const {
        return m_node ? std::forward<Read>(reader)(*m_node) : std::forward<Read>(reader)(*m_json);
    }

private:
    const Json* m_json = nullptr;
    std::optional<Node> m_node;
};

// Reads UTF-8 JSON text and hands its root to `use`: false, and nothing called, when the text is
// not JSON (as tryParse discards it). `readAhead` as for tryParseInPlace. `use` must not read
// other JSON while it runs.
bool readAnswer(std::string_view utf8, bool readAhead, const std::function<void(const Answer&)>& use);

// The helpers of Json.h for nodes, with their rules.
std::optional<Node> find(const Node& map, std::string_view key);
bool absent(const Node& map, std::string_view key);
QString requiredText(const Node& map, std::string_view key);
std::optional<QString> optText(const Node& map, std::string_view key);
QString text(const Node& map, std::string_view key, const QString& fallback = {});
QString anyText(const Node& value);
std::optional<QString> optAnyText(const Node& map, std::string_view key);
std::optional<QString> optPlainText(const Node& map, std::string_view key);
QString requiredAnyText(const Node& map, std::string_view key);
std::optional<QString> textOrNone(const Node& map, std::string_view key);
QString valueText(const Node& value);
std::optional<QString> optValueText(const Node& map, std::string_view key);
bool onlyTrue(const Node& map, std::string_view key);
bool onlyTrue(const Node& value);
std::optional<bool> optBool(const Node& map, std::string_view key);
bool boolean(const Node& map, std::string_view key, bool fallback);
std::optional<double> optNumber(const Node& map, std::string_view key);
double number(const Node& map, std::string_view key, double fallback);
std::optional<qint64> optInteger(const Node& map, std::string_view key);
qint64 integer(const Node& map, std::string_view key, qint64 fallback);
qint64 truncate(const Node& number);
std::optional<Node> optObject(const Node& map, std::string_view key);
std::optional<Node> optArray(const Node& map, std::string_view key);
std::vector<Node> objectList(const Node& map, std::string_view key);
QStringList textList(const Node& map, std::string_view key);
void readNotKept(const Node& map, std::string_view key, Json::value_t kind);
std::optional<QDateTime> optDate(const Node& map, std::string_view key);
std::optional<QDateTime> dateOrNone(const Node& map, std::string_view key);

// A run of a list's elements, walked in order where the parser left them: walking it copies no
// element out, so a long list costs nothing per element before each is read.
class Items {
public:
    class Iterator {
    public:
        Node operator*() const;
        Iterator& operator++();
        bool operator==(const Iterator& other) const;
        bool operator!=(const Iterator& other) const { return !(*this == other); }

    private:
        friend class NodeAccess;
        // simdjson's place on its tape, kept opaque like Node's element.
        alignas(std::size_t) std::array<std::byte, 2 * sizeof(std::size_t)> m_at{};
    };

    Iterator begin() const { return m_begin; }
    Iterator end() const { return m_end; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    friend class NodeAccess;
    Iterator m_begin;
    Iterator m_end;
    std::size_t m_size = 0;
};

// The elements of a list, in order; none for anything else.
Items itemsOf(const Node& list);
// The elements of a list in at most `parts` runs of about equal length, in order; none for
// anything else.
std::vector<Items> splitItems(const Node& list, std::size_t parts);

// The elements of a list of either kind, for reading loops written once: the list itself for Json.
inline const Json& elements(const Json& list) {
    return list;
}
inline Items elements(const Node& list) {
    return itemsOf(list);
}
// From now on this thread's parser keeps the room its longest text took, instead of giving back
// what a long text took: for a thread that reads long answers one after another and, when it has
// none left to read, ends with its room.
void keepParserRoom();

// How many parts a list of `count` elements read in place is read in, side by side: one for a short
// list, at most one per core for a long one.
std::size_t partsToRead(std::size_t count);

// The records `read` makes of the elements of a list (a Json or a Node), in order: `read` gives a
// std::optional<T>, and none leaves the element out. Only records made take room: an element left
// out costs nothing, however many there are. A long list read in place is read in parts side by
// side, so `read` must be safe to run on several threads at once; the exception of any part
// reaches the caller.
template <typename T, typename Read> QList<T> readEach(const Json& list, Read read) {
    QList<T> out;
    if (!list.is_array()) return out;
    for (const Json& item : list)
        if (std::optional<T> record = read(item)) out.append(std::move(*record));
    return out;
}
template <typename T, typename Read> QList<T> readEach(const Node& list, Read read) {
    const auto readRun = [&read](const Items& run) {
        QList<T> out;
        for (const Node& item : run)
            if (std::optional<T> record = read(item)) out.append(std::move(*record));
        return out;
    };
    const std::vector<Items> runs = splitItems(list, partsToRead(list.size()));
    if (runs.empty()) return {};
    if (runs.size() == 1) return readRun(runs.front());
    std::vector<std::future<QList<T>>> later;
    for (std::size_t i = 1; i < runs.size(); ++i)
        later.push_back(std::async(std::launch::async, readRun, runs[i]));
    QList<T> first = readRun(runs.front());
    std::vector<QList<T>> rest;
    rest.reserve(later.size());
    // Every part is waited for before any exception leaves, as the parts read `read` by reference.
    std::exception_ptr failure;
    for (std::future<QList<T>>& part : later) {
        try {
            rest.push_back(part.get());
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
    qsizetype total = first.size();
    for (const QList<T>& part : rest)
        total += part.size();
    if (total == first.size()) return first;
    // The parts are joined into room made once for the records kept.
    QList<T> out;
    out.reserve(total);
    for (T& record : first)
        out.append(std::move(record));
    first = QList<T>();
    for (QList<T>& part : rest) {
        for (T& record : part)
            out.append(std::move(record));
        part = QList<T>();
    }
    return out;
}

// The first `keep` records `read` makes of a list's elements (a Json or a Node), in order: for a
// list of which a client never needs more than a first stretch. Elements left out cost no room, and
// none past the last record kept is read.
template <typename T, typename List, typename Read>
QList<T> readFirst(const List& list, qsizetype keep, Read read) {
    QList<T> out;
    if (!list.is_array()) return out;
    for (const auto& item : elements(list)) {
        if (out.size() >= keep) break;
        if (std::optional<T> record = read(item)) out.append(std::move(*record));
    }
    return out;
}

// The generic value of a value (a Json or a Node) with each of its lists, however deep, cut to its
// first `keep` elements: for records read from the generic value, so that a long list in an answer
// costs no more than its first stretch. A Node's elements past the cut are never read.
Json keptJson(const Node& value, std::size_t keep);
Json keptJson(const Json& value, std::size_t keep);

// A text value as QString (a Json text or a Node's).
QString textOf(const Node& value);
inline QString textOf(const Json& value) {
    return toQString(value.get_ref<const std::string&>());
}

} // namespace json
