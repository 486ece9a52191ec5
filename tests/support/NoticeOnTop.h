#pragma once

#include "ui/NoticeHost.h"

#include <QString>

// The notice the user sees: the one shown in the top-most window over `mainHost`'s window that
// hosts notices (an open dialog, the settings window), else in the main window.
inline QString noticeOnTop(NoticeHost* mainHost) {
    NoticeHost* host = NoticeHost::find(mainHost);
    return host ? host->shownText() : QString();
}
