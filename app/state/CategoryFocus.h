#pragma once

#include "state/CategoryUse.h"

#include <QString>
#include <optional>

class PreferenceStore;

// The category the conversation focuses, its topic, and the use counts behind pinning.
// Only activate() changes the focus; nothing clears it.
class CategoryFocus {
public:
    std::optional<QString> activeCategory;
    std::optional<QString> activeTopic;
    // Raised by one on every accepted activation.
    qint64 changeCount = 0;
    CategoryUse use;

    // Activates a category. Returns true when the activation was accepted (the caller notifies).
    // A first activation of an id counts one use and writes the counts through `store`.
    bool activate(const std::optional<QString>& id, bool force = false,
                  const std::optional<QString>& topic = std::nullopt, PreferenceStore* store = nullptr);
};
