#pragma once

#include <functional>

class QDialog;

namespace ui {

// Opens `dialog` window-modal over its parent window, which a veil of black at 55 % darkens while
// it is open. The dialog deletes itself when it closes; `done` runs then. Escape closes it.
void openDialog(QDialog* dialog, std::function<void()> done = {});

} // namespace ui
