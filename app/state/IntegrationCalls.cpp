/*
 * Fetches the catalogue, the sign-in link and the outcome of a disconnection for one screen, and
 * works out the list of read-only apps. Failures travel inside the value given to `done`.
 * actionsOff and toggled belong together: the first builds the set from the preference, the second
 * flips one slug in it and returns the list to save. Neither writes the preference itself.
 */
#include "IntegrationCalls.h"

#include "AppState.h"
#include "api/Endpoints.h"

#include <QUrl>
#include <algorithm>

namespace integrations {

void loadCatalogue(AppState& state, const QString& search, const QString& category, QObject* context,
                   std::function<void(ApiResult<std::optional<IntegrationCatalogue>>)> done) {
    const ApiQuery query{{QStringLiteral("q"), search.trimmed()},
                         {QStringLiteral("category"), category},
                         {QStringLiteral("limit"), QString::number(pageLimit)}};
    state.api()->get(
        endpoints::integrations(), query, context, [done = std::move(done)](ApiResult<Json> result) {
            if (!done) return;
            if (!result.ok()) return done(result.error());
            // There are three outcomes: a failure, a success without a catalogue, and a success
            // with one. Callers must test both layers.
            if (!result.value().is_object()) return done(std::optional<IntegrationCatalogue>());
            done(std::optional<IntegrationCatalogue>(IntegrationCatalogue::fromJson(result.value())));
        });
}

void connect(AppState& state, const QString& slug, QObject* context, std::function<void(ConnectLink)> done) {
    state.api()->post(
        endpoints::integrationConnect(slug), context, [done = std::move(done)](ApiResult<Json> result) {
            if (!done) return;
            // Each way out sets one field of ConnectLink and leaves the other empty; the first is
            // the url, the second the failure.
            if (!result.ok()) return done({QString(), result.error().text()});
            const Json* link = json::find(result.value(), "redirect_url");
            if (!link || !link->is_string())
                return done({QString(), QStringLiteral("Exception: No connection link returned")});
            const QString url = json::toQString(link->get<std::string>());
            // Anything but a web page would run whatever the desktop opens for it.
            const QUrl parsed(url, QUrl::StrictMode);
            const QString scheme = parsed.scheme().toLower();
            // The scheme alone is not enough: an "https" link without a host is refused, as is a
            // "file" or "mailto" link. StrictMode above makes a malformed address invalid instead
            // of repairing it.
            if (!parsed.isValid() || parsed.host().isEmpty() ||
                (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
                return done(
                    {QString(), QStringLiteral("Exception: The connection link is not a web address")});
            // The caller gets the service's text, not the parsed form.
            done({url, QString()});
        });
}

void disconnect(AppState& state, const QString& slug, const std::optional<QString>& accountId,
                QObject* context, std::function<void(Failure)> done) {
    QString path = endpoints::integration(slug);
    if (accountId)
        path += QLatin1Char('?') +
                QString::fromLatin1(KeltoApi::encodeQuery({{QStringLiteral("account_id"), *accountId}}));
    state.api()->del(path, context, [done = std::move(done)](ApiResult<Json> result) {
        if (!done) return;
        if (result.ok()) return done(std::nullopt);
        done(result.error());
    });
}

QSet<QString> actionsOff(const AppState& state) {
    QSet<QString> out;
    for (const QString& slug : state.pref(actionsOffKey))
        out.insert(slug.toLower());
    return out;
}

QStringList toggled(const QSet<QString>& actionsOff, const QString& slug) {
    QSet<QString> next = actionsOff;
    const QString key = slug.toLower();
    // remove tells whether the slug was there, so one call covers both directions: "B" turns {a,
    // c} into a, b, c, and "A" turns it into c. The set must already be in lower case, as
    // actionsOff gives it, or the slug is not found.
    if (!next.remove(key)) next.insert(key);
    QStringList list(next.begin(), next.end());
    // A QSet has no fixed order; sorting makes equal sets give equal lists.
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace integrations
