/*
 * Moves the focus to another category or topic, counting a use only when the category itself
 * changes.
 */
#include "CategoryFocus.h"

bool CategoryFocus::activate(const std::optional<QString>& id, bool force,
                             const std::optional<QString>& topic, PreferenceStore* store) {
    if (!id) return false;
    const bool same = id == activeCategory;
    if (same) {
        const bool newTopic = topic && topic != activeTopic;
        // An unchanged category passes only with a different topic, or with force and no topic,
        // which clears the old one.
        if (!newTopic && !(!topic && force)) return false;
    }
    if (!same || force) activeTopic.reset();
    if (!same) use.countUse(*id, store);
    activeCategory = id;
    if (topic) activeTopic = topic;
    ++changeCount;
    return true;
}
