#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QDialog;

// The veil over a window behind what is raised over it: it covers the window and follows its
// size. Over an opened dialog (a window of its own) it only darkens and lets clicks through; a
// dialog it holds (a sheet, a console) stands inside it, placed from the veil's size, and a click
// beside that dialog rejects it. Shown and raised by its user.
class Veil : public QWidget {
public:
    // `shade` gives the colour at every paint; none is ui::veilColor().
    explicit Veil(QWidget* window, std::function<QColor()> shade = {});

    // Takes `dialog` as its child, placed at `place(veil size)` whenever the size changes.
    void hold(QDialog* dialog, std::function<QRect(const QSize& veil)> place);
    // Puts the held dialog where it belongs now.
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<QColor()> m_shade;
    QPointer<QDialog> m_dialog;
    std::function<QRect(const QSize&)> m_place;
};
