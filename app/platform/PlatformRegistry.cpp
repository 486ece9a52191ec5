/*
 * Keeps the services as a list of name and QPointer pairs, searched from the front; add() leaves
 * one entry per name.
 */
#include "PlatformRegistry.h"

PlatformRegistry& PlatformRegistry::instance() {
    static PlatformRegistry registry;
    return registry;
}

void PlatformRegistry::add(const QString& name, QObject* service) {
    for (auto& entry : m_services) {
        if (entry.first == name) {
            // Replaced in place, so the name keeps its position in names().
            entry.second = service;
            return;
        }
    }
    m_services.append({name, service});
}

void PlatformRegistry::remove(const QString& name) {
    m_services.removeIf([&](const auto& entry) { return entry.first == name; });
}

void PlatformRegistry::clear() {
    m_services.clear();
}

QObject* PlatformRegistry::find(const QString& name) const {
    for (const auto& entry : m_services) {
        // The QPointer turns null when the service is destroyed: the name stays listed, but the
        // lookup gives nullptr.
        if (entry.first == name) return entry.second.data();
    }
    return nullptr;
}

QStringList PlatformRegistry::names() const {
    QStringList out;
    for (const auto& entry : m_services)
        out << entry.first;
    return out;
}
