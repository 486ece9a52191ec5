#pragma once

#include "base/Json.h"

#include <QString>
#include <optional>

class AppState;

// Texts of file references shown by the card bodies. A null value counts as missing.

// The size of a file in B, KB or MB for a number; the text form of anything else.
QString fileSizeText(const Json& value);

// The absolute link of a file reference: an address that begins with "http" as it is (when it
// is a web address), a service path under the service's base address. None for an empty
// reference or one that would leave the service's scheme, host or port.
std::optional<QString> resolveFileUrl(const AppState& state, const Json& value);
