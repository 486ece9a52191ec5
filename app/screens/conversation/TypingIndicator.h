#pragma once

#include <QVariantAnimation>
#include <QWidget>

// The three dots of an answer that has nothing to show yet. Each dot rises and brightens once
// per cycle, each a little after the one before it. The cycle runs only while shown.
class TypingIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int cycleMs = 1400;
    static constexpr int dotSize = 7;
    static constexpr int dotGap = 5;
    static constexpr int rowHeight = 28;

    struct Dot {
        qreal lift;    // pixels above the rest position
        qreal opacity; // 0.35 to 1
    };
    // Dot `index` (0 to 2) at the cycle's value `value` (0 to 1).
    static Dot dot(qreal value, int index);
    // The box of dot `index` at `value` inside a row `height` high.
    static QRectF dotRect(qreal value, int index, int height);

    explicit TypingIndicator(QWidget* parent = nullptr);

    bool running() const { return m_cycle.state() == QAbstractAnimation::Running; }
    qreal value() const { return m_cycle.currentValue().toReal(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation m_cycle;
};
