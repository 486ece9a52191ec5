#pragma once

#include "base/Json.h"

// Same JSON kinds all the way down (whole, unsigned and real numbers told apart), for comparing
// the fast reader with the full parser.
inline bool sameKinds(const Json& a, const Json& b) {
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        for (auto it = b.begin(); it != b.end(); ++it)
            if (!a.contains(it.key()) || !sameKinds(a.at(it.key()), *it)) return false;
    } else if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameKinds(a[i], b[i])) return false;
    }
    return true;
}
