#pragma once

#include <QObject>
#include <functional>

namespace ui {

// Runs `work` on a later turn of the event loop, after the frames the window was asked for are
// painted: a page built over several turns shows its first part before it builds the next. A zero
// timer would run first, ahead of the paint, and the page would show nothing until all of it was
// built. Nothing runs once `context` is gone.
void afterFrame(QObject* context, std::function<void()> work);

} // namespace ui
