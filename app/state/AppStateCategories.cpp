#include "AppState.h"

void AppState::setActiveCategory(const std::optional<QString>& id, const std::optional<QString>& topic,
                                 bool force) {
    if (m_focus.activate(id, force, topic, m_prefs)) notify(Change::categories);
}
