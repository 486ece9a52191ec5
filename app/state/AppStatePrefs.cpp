#include "AppState.h"

#include "services/Speech.h"

// Preferences, profile and device settings.
// TODO(prefs): the service-held settings, profile, phone, location and updates.

std::optional<Json> AppState::pref(const QString& path) const {
    const Json* node = &settings;
    for (const QString& part : path.split(QLatin1Char('.'))) {
        node = json::find(*node, json::toStd(part));
        if (!node) return std::nullopt;
    }
    return *node;
}

QString AppState::resolvedAppearance() const {
    return QStringLiteral("light");
}

bool AppState::autoRead() const {
    return false;
}

void AppState::readAloud(const QString& text, std::function<void()> done) {
    Q_UNUSED(text);
    if (done) done();
}

int AppState::unread() const {
    int count = 0;
    for (const auto& n : notifications)
        count += n.readAt ? 0 : 1;
    return count;
}

void AppState::loadMe(std::function<void()> done) {
    if (done) done();
}
void AppState::loadPrefs(std::function<void()> done) {
    if (done) done();
}
void AppState::loadPhone(bool force, std::function<void()> done) {
    Q_UNUSED(force);
    if (done) done();
}
void AppState::checkForUpdate(std::function<void()> done) {
    if (done) done();
}
