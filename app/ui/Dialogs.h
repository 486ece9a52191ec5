#pragma once

#include <functional>

class QDialog;

namespace ui {

// Opens `dialog` (a child of the view that opens it) window-modal over the one veil of its
// window, deletes it when it closes and then hands its result to `done`. `done` runs only while
// the dialog's parent lives; nothing waits in a nested event loop.
void openDialog(QDialog* dialog, std::function<void(int result)> done = {});

} // namespace ui
