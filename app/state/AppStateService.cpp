/*
 * Resolves addresses against the API's base URL, and sends a follow-up chat message once a
 * source's password has been stored.
 */
#include "AppState.h"

#include "api/Endpoints.h"

// Addresses joined to the service's base, and a saved password whose answer goes to the state.

std::optional<QUrl> AppState::serviceUrl(const QUrl& base, const QString& address) {
    const QUrl url = KeltoApi::resolve(base, address);
    if (url.isEmpty()) return std::nullopt;
    return url;
}

std::optional<QUrl> AppState::serviceUrl(const QString& address) const {
    return serviceUrl(QUrl(m_api->baseUrl()), address);
}

QString AppState::mapPictureService() const {
    return m_api->baseUrl() + endpoints::mapStatic();
}

void AppState::saveSourcePassword(const QString& source, const QString& password, const QString& followUp,
                                  KeltoApi::JsonCallback done) {
    Json body = Json::object();
    body["password"] = json::toStd(password);
    m_api->put(endpoints::bankingSourcePassword(source), body, this,
               [this, followUp, done = std::move(done)](ApiResult<Json> result) {
                   // Read before the callback, because the result is moved into it.
                   const bool saved = result.ok();
                   if (done) done(std::move(result));
                   // Checked after the callback, which may itself have started a run; while one is
                   // live the follow-up is dropped, whereas send() would queue it.
                   if (saved && !live()) send(followUp);
               });
}
