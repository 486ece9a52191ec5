#pragma once

#include "SpecialistFull.h"

// Stands in for a three-dimensional avatar: the specialist's portrait at a fixed height.
class Avatar3D : public SpecialistFull {
    Q_OBJECT
public:
    static constexpr int height = 180;
    explicit Avatar3D(const std::optional<QString>& category, QWidget* parent = nullptr);
};
