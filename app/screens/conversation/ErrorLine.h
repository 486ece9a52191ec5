#pragma once

#include "ui/PlainLabel.h"

// The error a run ended with, under its answer.
class ErrorLine : public ui::PlainLabel {
    Q_OBJECT
public:
    explicit ErrorLine(const QString& error, QWidget* parent = nullptr);

private:
    void restyle();
};
