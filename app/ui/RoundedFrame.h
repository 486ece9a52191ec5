#pragma once

#include <QWidget>

// Gives a frameless window rounded corners that clip its content: an overlay over all its children
// that clears what lies outside the corners of the translucent window and draws the one-pixel
// border on the edge (where translucent windows are not blended, the window is cut to the rounded
// shape instead). It follows the window's size and lets every click through.
class RoundedFrame : public QWidget {
    Q_OBJECT
public:
    RoundedFrame(QWidget* window, qreal radius);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    bool m_cut;
};
