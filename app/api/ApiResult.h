#pragma once

#include "api/ApiException.h"

#include <utility>
#include <variant>

// The outcome of an asynchronous service call: a value or an ApiException.
//
//     api->get("/api/threads", this, [this](ApiResult<Json> r) {
//         if (!r) return showError(r.error().text());
//         use(r.value());
//     });
template <typename T> class ApiResult {
public:
    ApiResult(T value)
        : m_state(std::in_place_index<0>, std::move(value)) {}
    ApiResult(ApiException error)
        : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T& value() const& { return std::get<0>(m_state); }
    T& value() & { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T valueOr(T fallback) const { return ok() ? std::get<0>(m_state) : std::move(fallback); }

    // Only when !ok().
    const ApiException& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, ApiException> m_state;
};
