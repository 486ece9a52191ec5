/*
 * Joins service addresses onto the client's base address. Joined URLs pass through resolve, whose
 * empty result becomes none; the map address is a plain string join.
 */
#include "ServiceAddress.h"

#include "AppState.h"
#include "api/Endpoints.h"

namespace service {

std::optional<QUrl> url(const QUrl& base, const QString& address) {
    const QUrl joined = KeltoApi::resolve(base, address);
    if (joined.isEmpty()) return std::nullopt;
    return joined;
}

std::optional<QUrl> url(const AppState& state, const QString& address) {
    return url(QUrl(state.api()->baseUrl()), address);
}

QString mapPictures(const AppState& state) {
    return state.api()->baseUrl() + endpoints::mapStatic();
}

} // namespace service
