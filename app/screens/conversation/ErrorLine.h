#pragma once

#include <QLabel>

// The error a run ended with, under its answer.
class ErrorLine : public QLabel {
    Q_OBJECT
public:
    explicit ErrorLine(const QString& error, QWidget* parent = nullptr);

private:
    void restyle();
};
