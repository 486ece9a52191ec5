#pragma once

#include "NoticeHost.h"

#include <QString>
#include <QWidget>

namespace ui {

// Shows `text` as a floating notice, 380 wide, for 2 seconds, on the notice host above `from`;
// without one nothing happens. Returns at once.
void toast(QWidget* from, const QString& text);
// The notice of a page about its own action: 380 wide for 4 seconds unless the page says otherwise.
void pageNotice(QWidget* from, const QString& text, int width = 380, int durationMs = 4000);

} // namespace ui
