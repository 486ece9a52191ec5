#pragma once

#include "ui/CardFrame.h"

// A framed box around one child: 16 of space inside, the page colour, a one-pixel border and
// corners of 16.
class SCard : public CardFrame {
    Q_OBJECT
public:
    static constexpr int inner = 16;

    explicit SCard(QWidget* child, QWidget* parent = nullptr);
};
