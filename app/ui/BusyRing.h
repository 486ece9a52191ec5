#pragma once

#include "theme/KeltoTokens.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// A spinning ring that says "working". It turns only while shown. The arc takes the accent
// colour, the muted text colour, or white over a filled button; by default its stroke is a tenth
// of the size, at least 2.
class BusyRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int turnMs = 1000;
    enum class Tone { Accent, Muted, OnFill };

    explicit BusyRing(int size = 20, QWidget* parent = nullptr);
    BusyRing(int size, qreal stroke, Tone tone, QWidget* parent = nullptr);

    Tone tone() const { return m_tone; }
    qreal stroke() const;

    // The arc's theme colour follows theme switches.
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
    qreal m_stroke = 0;
    Tone m_tone = Tone::Accent;
};
