#pragma once

#include <QColor>
#include <QWidget>

// A box with rounded corners: a fill and an optional border. The view that owns it sets the
// colours (again on a theme change) and lays out its children.
class RoundedPanel : public QWidget {
    Q_OBJECT
public:
    explicit RoundedPanel(qreal radius = 12, QWidget* parent = nullptr);

    void setFill(const QColor& fill);
    // A width of 0 draws no border.
    void setBorder(const QColor& color, qreal width = 1);

    QColor fill() const { return m_fill; }
    QColor borderColor() const { return m_border; }
    qreal borderWidth() const { return m_borderWidth; }
    qreal radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QColor m_fill;
    QColor m_border;
    qreal m_borderWidth = 0;
};
