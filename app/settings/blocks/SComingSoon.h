/*
 * A label with fixed text that paints its own rounded background behind it.
 */
#pragma once

#include "ui/PlainLabel.h"

// The small "Coming soon" badge.
class SComingSoon : public ui::PlainLabel {
    Q_OBJECT
public:
    explicit SComingSoon(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
};
