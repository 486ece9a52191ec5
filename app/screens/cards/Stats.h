#pragma once

#include "base/Json.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

// The row of figure tiles ("label", "value", "delta", "hint"), wrapping 10 pixels apart.
class Stats : public QWidget {
    Q_OBJECT
public:
    explicit Stats(const std::vector<Json>& figures, QWidget* parent = nullptr);

    // A delta that begins with "-" is a fall, anything else a rise.
    static QColor deltaColor(const QString& delta);
};
