#include "Dialogs.h"

#include "NoticeHost.h"
#include "Veil.h"

#include <QDialog>
#include <QLayout>
#include <QPointer>

namespace ui {

QColor veilColor() {
    return QColor(0, 0, 0, qRound(0.55 * 255));
}

void openDialog(QDialog* dialog, std::function<void(int result)> done) {
    QWidget* opener = dialog->parentWidget();
    QPointer<QWidget> veil = opener ? new Veil(opener->window()) : nullptr;
    if (veil) {
        veil->show();
        veil->raise();
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Notices raised while it is on top show over it, where they are seen.
    NoticeHost::allowIn(dialog);
    // The veil goes with the dialog however it ends, its opener's removal included.
    QObject::connect(dialog, &QObject::destroyed, [veil] { delete veil.data(); });
    QObject::connect(dialog, &QDialog::finished, opener ? static_cast<QObject*>(opener) : dialog,
                     [veil, done = std::move(done)](int result) {
                         delete veil.data();
                         if (done) done(result);
                     });
    // Grown to what its layout asks before it opens, so it is centred with the size it shows with
    // (a dialog of fixed width counts as sized, and would open at its first, shorter height).
    if (QLayout* layout = dialog->layout()) {
        layout->activate();
        const int wanted = layout->hasHeightForWidth() ? layout->totalHeightForWidth(dialog->width())
                                                       : layout->totalSizeHint().height();
        if (dialog->height() < wanted) dialog->resize(dialog->width(), wanted);
    }
    dialog->open();
}

} // namespace ui
