#include "AppState.h"

#include "api/Endpoints.h"

#include <QPointer>

// The activity screen's log and permissions and the ideas page's recomputation: calls of the
// screens themselves, answered to them and never to the banner.

namespace {

template <typename Record> QList<Record> mapsOf(const ApiResult<Json>& result) {
    QList<Record> out;
    if (!result.ok() || !result.value().is_array()) return out;
    out.reserve(qsizetype(result.value().size()));
    for (const Json& item : result.value())
        if (item.is_object()) out.append(Record::fromJson(item));
    return out;
}

KeltoApi::JsonCallback always(std::function<void()> done) {
    return [done = std::move(done)](ApiResult<Json>) {
        if (done) done();
    };
}

} // namespace

void AppState::loadActivity(QObject* context, std::function<void(QList<AuditEntry>)> done) {
    m_api->get(endpoints::activity(), {{QStringLiteral("limit"), QStringLiteral("200")}}, context,
               [done = std::move(done)](ApiResult<Json> result) {
                   if (done) done(mapsOf<AuditEntry>(result));
               });
}

void AppState::loadGrants(QObject* context, std::function<void(QList<Grant>)> done) {
    m_api->get(endpoints::grants(), context, [done = std::move(done)](ApiResult<Json> result) {
        if (done) done(mapsOf<Grant>(result));
    });
}

void AppState::revokeGrant(const QString& id, QObject* context, std::function<void()> done) {
    m_api->del(endpoints::grant(id), context, always(std::move(done)));
}

void AppState::revokeAllGrants(QObject* context, std::function<void()> done) {
    m_api->post(endpoints::grantsRevokeAll(), context, always(std::move(done)));
}

void AppState::refreshIdeas(QObject* context, std::function<void()> done) {
    // The reload belongs to the state: it runs even when the page has closed meanwhile.
    m_api->post(endpoints::ideasRefresh(), this,
                [this, context = QPointer<QObject>(context), done = std::move(done)](ApiResult<Json>) {
                    loadIdeas([context, done] {
                        if (context && done) done();
                    });
                });
}
