/*
 * Hands a category choice to m_focus, and notifies listeners only when activate returns true.
 */
#include "AppStatePrivate.h"

void AppState::setActiveCategory(const std::optional<QString>& id, const std::optional<QString>& topic,
                                 bool force) {
    if (d->m_focus.activate(id, force, topic, d->m_prefs)) notify(Change::categories);
}
