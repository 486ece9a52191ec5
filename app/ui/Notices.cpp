/*
 * Wraps plain text in a Notice for the host that find() picks; without a host the text is dropped.
 */
#include "Notices.h"

namespace ui {

void toast(QWidget* from, const QString& text) {
    if (NoticeHost* host = NoticeHost::find(from)) host->post({text});
}

void pageNotice(QWidget* from, const QString& text, int width, int durationMs) {
    if (NoticeHost* host = NoticeHost::find(from)) host->post({text, width, durationMs});
}

} // namespace ui
