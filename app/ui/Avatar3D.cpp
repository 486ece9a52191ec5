/*
 * Passes the fixed height of 180 on to the portrait class.
 */
#include "Avatar3D.h"

Avatar3D::Avatar3D(const std::optional<QString>& category, QWidget* parent)
    : SpecialistFull(category, height, parent) {
    setObjectName(QStringLiteral("avatar3d"));
}
