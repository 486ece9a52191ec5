#pragma once

#include <QPushButton>

// A push button whose content is a layout of its own (an icon, a spinner and a label in a row).
// Its size comes from that layout: a plain push button only measures its own, empty, text, and a
// row squeezed to that size draws its parts on top of each other.
class LayoutButton : public QPushButton {
    Q_OBJECT
public:
    explicit LayoutButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
