#include "AppState.h"

#include "api/Endpoints.h"

// What views that keep a service answer themselves ask of it: addresses joined to the service's
// base, and requests whose answers go to the view (or, for a saved password, to the state).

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

void AppState::fetchIntegrations(const ApiQuery& query, QObject* context, KeltoApi::JsonCallback done) {
    m_api->get(endpoints::integrations(), query, context, std::move(done));
}

void AppState::fetchDashboard(const QString& categoryId, QObject* context, KeltoApi::JsonCallback done) {
    m_api->get(endpoints::dashboard(categoryId), context, std::move(done));
}

void AppState::rewriteDashboard(const QString& categoryId, QObject* context, KeltoApi::JsonCallback done) {
    m_api->post(endpoints::dashboardRefresh(categoryId), Json::object(), context, std::move(done));
}

void AppState::saveSourcePassword(const QString& source, const QString& password, const QString& followUp,
                                  KeltoApi::JsonCallback done) {
    Json body = Json::object();
    body["password"] = json::toStd(password);
    m_api->put(endpoints::bankingSourcePassword(source), body, this,
               [this, followUp, done = std::move(done)](ApiResult<Json> result) {
                   const bool saved = result.ok();
                   if (done) done(std::move(result));
                   if (saved && !live()) send(followUp);
               });
}
