#pragma once

#include <QString>
#include <optional>

// The category a tool belongs to, by the first matching tool-name prefix (case-sensitive).
std::optional<QString> toolCategory(const QString& tool);
