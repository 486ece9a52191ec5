#pragma once

#include "base/Json.h"

#include <QString>
#include <QStringList>
#include <limits>
#include <optional>

// How a preference of type T is read from the settings map and written into a fragment. A stored
// value of another JSON kind reads as none, so the key's default shows instead of a guess.
template <typename T> struct PrefValue;

template <> struct PrefValue<bool> {
    static std::optional<bool> read(const Json& v) {
        if (!v.is_boolean()) return std::nullopt;
        return v.get<bool>();
    }
    static Json write(bool v) { return Json(v); }
};

template <> struct PrefValue<QString> {
    static std::optional<QString> read(const Json& v) {
        if (!v.is_string()) return std::nullopt;
        return json::toQString(v.get_ref<const std::string&>());
    }
    static Json write(const QString& v) { return Json(json::toStd(v)); }
};

// Whole numbers: a real number is truncated toward zero, as the service's other counts are read.
template <> struct PrefValue<int> {
    static std::optional<int> read(const Json& v) {
        if (!v.is_number()) return std::nullopt;
        const qint64 whole = json::truncate(v);
        if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(whole);
    }
    static Json write(int v) { return Json(v); }
};

template <> struct PrefValue<double> {
    static std::optional<double> read(const Json& v) {
        if (!v.is_number()) return std::nullopt;
        return v.get<double>();
    }
    static Json write(double v) { return Json(v); }
};

// A list of texts; elements of another kind are left out.
template <> struct PrefValue<QStringList> {
    static std::optional<QStringList> read(const Json& v) {
        if (!v.is_array()) return std::nullopt;
        QStringList out;
        for (const Json& e : v)
            if (e.is_string()) out << json::toQString(e.get_ref<const std::string&>());
        return out;
    }
    static Json write(const QStringList& v) {
        Json out = Json::array();
        for (const QString& s : v)
            out.push_back(json::toStd(s));
        return out;
    }
};

// A value kept as the service sent it (a map of per-item overrides, for example).
template <> struct PrefValue<Json> {
    static std::optional<Json> read(const Json& v) { return v; }
    static Json write(const Json& v) { return v; }
};

// One account preference: where it sits in the settings map ("section.key", deeper keys joined
// with dots as well) and what it reads as when the map lacks it or holds another kind of value.
template <typename T> struct PrefKey {
    QString path;
    T fallback;

    // The value in a settings map, or none when it is missing, null or of another kind.
    std::optional<T> find(const Json& settings) const {
        const Json* node = &settings;
        for (const QString& part : path.split(QLatin1Char('.'))) {
            if (!node->is_object()) return std::nullopt;
            const auto it = node->find(json::toStd(part));
            if (it == node->end()) return std::nullopt;
            node = &*it;
        }
        if (node->is_null()) return std::nullopt;
        return PrefValue<T>::read(*node);
    }
    T read(const Json& settings) const { return find(settings).value_or(fallback); }

    // The fragment that sets this key alone: {"section": {"key": value}}.
    Json fragment(const T& value) const {
        Json out = PrefValue<T>::write(value);
        const QStringList parts = path.split(QLatin1Char('.'));
        for (auto it = parts.crbegin(); it != parts.crend(); ++it)
            out = Json{{json::toStd(*it), std::move(out)}};
        return out;
    }
};
