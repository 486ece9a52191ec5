#pragma once

#include <QPointer>
#include <QWidget>
#include <utility>

namespace ui {

// Wraps an answer's callback so that it runs only while `view` exists: an answer that arrives
// after the view was closed is dropped, notices included.
template <typename Fn> auto whileShown(QWidget* view, Fn fn) {
    return [guard = QPointer<QWidget>(view), fn = std::move(fn)](auto&&... args) mutable {
        if (guard) fn(std::forward<decltype(args)>(args)...);
    };
}

} // namespace ui
