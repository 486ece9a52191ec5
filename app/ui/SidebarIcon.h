#pragma once

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QWidget>

// The sidebar glyph: a rounded panel outline with a divider near its left side, stroked in one
// colour on a square.
class SidebarIcon : public QWidget {
    Q_OBJECT
public:
    // Where the strokes go on a square of side `side`.
    struct Glyph {
        QRectF frame;
        qreal radius = 0;
        QLineF divider;
        qreal stroke = 0;
        bool operator==(const Glyph&) const = default;
    };
    static Glyph glyph(qreal side);

    explicit SidebarIcon(int size = 20, const QColor& color = Qt::black, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    // Repaints only when the colour differs.
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};
