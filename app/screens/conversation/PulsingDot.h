#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A round dot of 7 pixels whose opacity swings between 0.25 and 1 while it is on screen.
class PulsingDot : public QWidget {
    Q_OBJECT
public:
    static constexpr int size = 7;
    static constexpr int swingMs = 1100;

    explicit PulsingDot(QWidget* parent = nullptr);

    // Opacity at a point of one loop: 0 to 1 is the way up, 1 to 2 the way down.
    static qreal opacityAt(qreal phase);

    void setColor(const QColor& color);
    bool pulsing() const;
    qreal opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    qreal m_opacity = 1.0;
    // Made when the dot appears and released when it leaves the screen.
    QVariantAnimation* m_pulse = nullptr;
};
