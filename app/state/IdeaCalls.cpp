#include "IdeaCalls.h"

#include "AppState.h"
#include "api/Endpoints.h"

#include <QPointer>

namespace ideas {

void refresh(AppState& state, QObject* context, std::function<void()> done) {
    state.api()->post(
        endpoints::ideasRefresh(), &state,
        [&state, context = QPointer<QObject>(context), done = std::move(done)](ApiResult<Json>) {
            state.loadIdeas([context, done] {
                if (context && done) done();
            });
        });
}

} // namespace ideas
