#include "Notices.h"

namespace ui {

void toast(QWidget* from, const QString& text) {
    if (NoticeHost* host = NoticeHost::find(from)) host->post({text});
}

} // namespace ui
