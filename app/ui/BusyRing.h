#pragma once

#include "theme/KeltoTokens.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// A spinning ring that says "working". It turns only while shown.
class BusyRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int turnMs = 1000;

    explicit BusyRing(int size = 20, QWidget* parent = nullptr);

    // The theme colour of the arc (the accent unless set); it follows theme switches.
    using Tone = QColor KeltoTokens::*;
    void setTone(Tone tone);
    QColor color() const;

    // The arc drawn `elapsedMs` after the start: start angle and span in degrees (Qt's counter-
    // clockwise convention), the span breathing between 60 and 300.
    static QPair<qreal, qreal> arcAt(qint64 elapsedMs);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_frame;
    QElapsedTimer m_clock;
    Tone m_tone = &KeltoTokens::accent;
};
