#pragma once

#include <QString>
#include <optional>

// A navigation target for the shell, with an optional id (a tab, a section, a category).
struct NavRequest {
    QString target;
    std::optional<QString> id;
};
