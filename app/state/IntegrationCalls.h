#pragma once

#include "api/ApiResult.h"
#include "models/IntegrationCatalogue.h"
#include "state/PrefKey.h"

#include <QString>
#include <functional>
#include <optional>

class AppState;
class QObject;

// The integrations screen's own calls. Answers go to `context` and are dropped once it is gone;
// no failure reaches the banner.
namespace integrations {

using Failure = std::optional<ApiException>;

// Slugs of the connected apps the agent may read but not act in.
inline const PrefKey<QStringList> actionsOffKey{QStringLiteral("plugins.actions_off"), {}};

// The most apps one page of the catalogue asks for.
inline constexpr int pageLimit = 120;

// One page of the catalogue for the search text (trimmed) and the category. A reply that is not
// a map gives none.
void loadCatalogue(AppState& state, const QString& search, const QString& category, QObject* context,
                   std::function<void(ApiResult<std::optional<IntegrationCatalogue>>)> done);

// Where a connection's sign-in goes on, or why there is nowhere to go: the failure's whole text.
struct ConnectLink {
    QString url;
    QString failure;
};
// Asks the service to start connecting the app. Only an http or https link is given back.
void connect(AppState& state, const QString& slug, QObject* context, std::function<void(ConnectLink)> done);
// Disconnects the app, or one account of it.
void disconnect(AppState& state, const QString& slug, const std::optional<QString>& accountId,
                QObject* context, std::function<void(Failure)> done);

// The read-only slugs, in lower case, from the preference.
QSet<QString> actionsOff(const AppState& state);
// The read-only list with the slug (in lower case) flipped, sorted: what the preference is saved as.
QStringList toggled(const QSet<QString>& actionsOff, const QString& slug);

} // namespace integrations
