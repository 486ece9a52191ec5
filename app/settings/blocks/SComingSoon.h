#pragma once

#include <QLabel>

// The small "Coming soon" badge.
class SComingSoon : public QLabel {
    Q_OBJECT
public:
    explicit SComingSoon(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
};
