/*
 * Shows one picture in a dialog whose canvas child holds the zoom and pan and handles wheel, keys
 * and mouse. Each input changes those two values, has them limited, and schedules a repaint. The
 * geometry lives in two static functions that share the same fitting step: imageRect() places the
 * picture for painting, and clampPan() bounds the offset. They must stay in agreement, or the
 * picture could be dragged off its edges.
 */
#include "PictureDialog.h"

#include "IconButton.h"
#include "Icons.h"
#include "Themed.h"
#include "theme/KeltoThemeX.h"

#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

class PictureDialog::Canvas : public QWidget {
public:
    Canvas(const QImage& image, QWidget* parent)
        : QWidget(parent)
        , m_image(image) {
        setObjectName(QStringLiteral("pictureCanvas"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::OpenHandCursor);
    }

    qreal zoom = 1.0;
    QPointF pan;

    void setZoom(qreal z) {
        zoom = qBound(minZoom, z, maxZoom);
        // The pan is limited again after each zoom, since zooming out shrinks the range it may
        // take.
        pan = clampPan(m_image.size(), size(), zoom, pan);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(imageRect(m_image.size(), size(), zoom, pan), m_image);
    }
    void wheelEvent(QWheelEvent* event) override {
        // One wheel notch is 120 units. The power keeps fine-grained wheels consistent: two half
        // notches of 60 multiply the zoom by 1.25 in total, just as one full notch does.
        const qreal steps = event->angleDelta().y() / 120.0;
        if (steps != 0) setZoom(zoom * std::pow(1.25, steps));
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Plus:
        // The equals key counts as plus, because many layouts put plus on it with Shift.
        case Qt::Key_Equal:
            return setZoom(zoom * 1.25);
        case Qt::Key_Minus:
            return setZoom(zoom / 1.25);
        case Qt::Key_0:
            pan = {};
            return setZoom(1.0);
        default:
            QWidget::keyPressEvent(event);
        }
    }
    void mouseDoubleClickEvent(QMouseEvent*) override {
        pan = {};
        // Any zoom above 1 goes back to 1, so a picture at 5× needs two double clicks to reach 2×.
        setZoom(zoom > 1.0 ? 1.0 : 2.0);
    }
    void mousePressEvent(QMouseEvent* event) override {
        m_drag = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton)) return;
        pan = clampPan(m_image.size(), size(), zoom, pan + event->position() - m_drag);
        // The reference point follows the cursor even while the pan is held at its limit, so
        // reversing the drag moves the picture at once.
        m_drag = event->position();
        update();
    }
    void mouseReleaseEvent(QMouseEvent*) override { setCursor(Qt::OpenHandCursor); }
    // A larger view leaves less of the picture outside it, so an offset that was valid before may
    // now be too big.
    void resizeEvent(QResizeEvent*) override { pan = clampPan(m_image.size(), size(), zoom, pan); }

private:
    QImage m_image;
    QPointF m_drag;
};

PictureDialog::PictureDialog(const QImage& image, QWidget* parent)
    : QDialog(parent)
    , m_canvas(new Canvas(image, this)) {
    setObjectName(QStringLiteral("pictureDialog"));
    setWindowTitle(QStringLiteral("Picture"));
    // With a parent window of 1000 × 800 the dialog opens at 850 × 680; a very small parent is
    // caught by the minimum below.
    const QSize room = parent ? parent->window()->size() * 0.85 : QSize(900, 700);
    resize(room.expandedTo(QSize(320, 240)));
    QToolButton* close = IconButton::plain(QStringLiteral("pictureClose"), QStringLiteral("Close"), this);
    ui::themedIcon(close, QStringLiteral("close"), ui::ink(&KeltoTokens::text), 22);
    close->setIconSize(QSize(22, 22));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(close, 0, Qt::AlignRight);
    layout->addWidget(m_canvas, 1);
    // The zoom keys are handled by the canvas, so it takes the focus from the start.
    m_canvas->setFocus();
}

qreal PictureDialog::zoom() const {
    return m_canvas->zoom;
}

QPointF PictureDialog::pan() const {
    return m_canvas->pan;
}

QRectF PictureDialog::imageRect(const QSizeF& image, const QSizeF& view, qreal zoom, const QPointF& pan) {
    if (image.isEmpty() || view.isEmpty()) return {};
    // A 400 × 200 picture in a 200 × 200 view fits as 200 × 100; at zoom 2 it is 400 × 200 and,
    // unpanned, starts at x = -100, y = 0.
    const QSizeF fitted = image.scaled(view, Qt::KeepAspectRatio) * zoom;
    QRectF out(QPointF(), fitted);
    out.moveCenter(QPointF(view.width() / 2, view.height() / 2) + pan);
    return out;
}

QPointF PictureDialog::clampPan(const QSizeF& image, const QSizeF& view, qreal zoom, const QPointF& pan) {
    if (image.isEmpty() || view.isEmpty()) return {};
    const QSizeF fitted = image.scaled(view, Qt::KeepAspectRatio) * zoom;
    // Half the overhang on each axis: that same picture may move 100 pixels either way
    // horizontally and not at all vertically. An axis that fits entirely gets 0 and stays centred.
    const qreal dx = qMax(0.0, (fitted.width() - view.width()) / 2);
    const qreal dy = qMax(0.0, (fitted.height() - view.height()) / 2);
    return {qBound(-dx, pan.x(), dx), qBound(-dy, pan.y(), dy)};
}

void PictureDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), KeltoThemeX::tokens().bg);
}
