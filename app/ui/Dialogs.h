#pragma once

#include <QColor>
#include <functional>

class QDialog;

namespace ui {

// The veil that darkens a window behind what is raised over it (a dialog, the narrow layout's
// drawer): black at 55 % opacity, whatever the theme, so the page still shows through.
QColor veilColor();

// Opens `dialog` (a child of the view that opens it) window-modal over the one veil of its
// window, deletes it when it closes and then hands its result to `done`. `done` runs only while
// the dialog's parent lives; nothing waits in a nested event loop.
void openDialog(QDialog* dialog, std::function<void(int result)> done = {});

} // namespace ui
