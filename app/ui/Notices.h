#pragma once

#include "NoticeHost.h"

#include <QString>
#include <QWidget>

namespace ui {

// Shows `text` as a floating notice, 380 wide, for 2 seconds, on the notice host above `from`;
// without one nothing happens. Returns at once.
void toast(QWidget* from, const QString& text);

} // namespace ui
