/*
 * Opens a dialog without blocking, over a veil that darkens its window. The veil is laid before
 * the dialog opens and stays until it finishes, when it is removed and the caller's callback runs.
 */
#include "OpenDialog.h"

#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace {

// Darkens the window behind a dialog and follows its size.
class Veil : public QWidget {
public:
    explicit Veil(QWidget* window)
        : QWidget(window) {
        setObjectName(QStringLiteral("veil"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(window->rect());
        window->installEventFilter(this);
        show();
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        // The window must still handle the event itself.
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, qRound(0.55 * 255)));
    }
};

} // namespace

namespace ui {

void openDialog(QDialog* dialog, std::function<void()> done) {
    QWidget* window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QPointer<QWidget> veil = window ? new Veil(window) : nullptr;
    // The dialog deletes itself on closing, so it must be created with new.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, dialog, [veil, done = std::move(done)] {
        // The window may already have deleted its child veil; the QPointer is then null and the
        // delete does nothing.
        delete veil.data();
        if (done) done();
    });
    dialog->open();
}

} // namespace ui
