#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <type_traits>
#include <utility>

// The one rule for answers bound to a context object: the answer is delivered only while the
// context lives. No context (nullptr) means the answer is always delivered.
class ContextGuard {
public:
    ContextGuard() = default;
    explicit ContextGuard(QObject* context)
        : m_context(context)
        , m_bound(context != nullptr) {}

    bool alive() const { return !m_bound || m_context; }

private:
    QPointer<QObject> m_context;
    bool m_bound = false;
};

// Wraps a callback so that it runs only while its context lives (see ContextGuard). An empty
// callback is never called. The argument types are named: whileAlive<bool>(context, lambda).
template <typename... Args>
std::function<void(Args...)> whileAlive(QObject* context,
                                        std::function<void(std::type_identity_t<Args>...)> done) {
    return [guard = ContextGuard(context), done = std::move(done)](Args... args) {
        if (done && guard.alive()) done(std::move(args)...);
    };
}
