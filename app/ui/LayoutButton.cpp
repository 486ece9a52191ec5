/*
 * Takes both size hints from the button's own layout if it has one, otherwise from QPushButton.
 */
#include "LayoutButton.h"

#include <QLayout>

LayoutButton::LayoutButton(QWidget* parent)
    : QPushButton(parent) {}

QSize LayoutButton::sizeHint() const {
    return layout() ? layout()->sizeHint() : QPushButton::sizeHint();
}

QSize LayoutButton::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint();
}
