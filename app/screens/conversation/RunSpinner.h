#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

// The small turning arc that marks something in progress in a run's views. It turns only while
// shown.
class RunSpinner : public QWidget {
    Q_OBJECT
public:
    RunSpinner(int diameter, qreal stroke, const QColor& color, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    qreal m_stroke;
    QColor m_color;
    QVariantAnimation m_turn;
};
