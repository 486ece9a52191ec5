#pragma once

#include <QAbstractButton>
#include <QRectF>

// An on/off switch. Without a change handler a view disables it: it then shows its value and
// ignores clicks. toggled(bool) carries the new value.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize trackSize{40, 24};
    static constexpr int thumbInset = 3;

    explicit Switch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return trackSize; }
    // Where the thumb sits on a track.
    static QRectF thumbRect(const QRectF& track, bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
};
