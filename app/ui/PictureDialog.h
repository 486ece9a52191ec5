#pragma once

#include <QDialog>
#include <QImage>

// A picture shown large, zoomed with the wheel or the + and - keys (1× to 8×, 0 resets, a double
// click toggles 2×) and panned by dragging. The canvas is named "pictureCanvas".
class PictureDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr qreal minZoom = 1.0;
    static constexpr qreal maxZoom = 8.0;

    explicit PictureDialog(const QImage& image, QWidget* parent = nullptr);

    qreal zoom() const;
    QPointF pan() const;

    // Where the picture lands in a view: fitted, scaled by `zoom`, centred, moved by `pan`.
    static QRectF imageRect(const QSizeF& image, const QSizeF& view, qreal zoom, const QPointF& pan);
    // `pan` limited so that a zoomed picture cannot be dragged past its edges; none at 1×.
    static QPointF clampPan(const QSizeF& image, const QSizeF& view, qreal zoom, const QPointF& pan);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Canvas;
    Canvas* m_canvas;
};
