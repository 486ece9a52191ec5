#include "ShareCalls.h"

#include "AppState.h"

namespace sharing {

void shareThread(AppState& state, const Thread& thread, std::function<void(std::optional<QString>)> done) {
    KeltoApi* api = state.api();
    api->shareThread(thread.id, &state, state.guarded<Json>([api, done](std::optional<Json> answer) {
        if (!done) return;
        if (!answer) return done(std::nullopt);
        if (const Json* url = json::find(*answer, "url"); url && url->is_string()) {
            const QString link = json::anyText(*url);
            if (!link.isEmpty()) return done(link);
        }
        // A bare token becomes a link on the service's own address; without one there is nothing
        // to share.
        const Json* token = json::find(*answer, "token");
        const QString shareToken = token ? json::anyText(*token) : QString();
        if (shareToken.isEmpty()) return done(std::nullopt);
        const QUrl link = api->url(QStringLiteral("/"), ApiQuery{{QStringLiteral("share"), shareToken}});
        done(link.toString(QUrl::FullyEncoded));
    }));
}

} // namespace sharing
