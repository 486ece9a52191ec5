/*
 * Fetches a dashboard document in one of two ways, chosen by m_starting at the moment the fetch is
 * called. Loads and rewrites run in separate lanes, so starting one does not take the other's
 * place. A load that brings a stale document can lead to one automatic rewrite, after the result
 * has been handed over.
 */
#include "DashboardLoader.h"

#include "state/AppState.h"
#include "state/DashboardCalls.h"

#include <QPointer>

DashboardLoader::DashboardLoader(AppState& state, const QString& categoryId, QObject* parent)
    : Loader<DashboardDoc>(
          [this, &state, categoryId](QObject* context, Done done) {
              if (m_starting == loadLane)
                  return dashboards::load(state, categoryId, context,
                                          [this, done = std::move(done)](auto result) {
                                              // Read before the result is moved into done().
                                              const bool stale = result.ok() && result.value().stale();
                                              // The page that went on the changed notice may have
                                              // closed, taking this loader with it.
                                              const QPointer<DashboardLoader> alive(this);
                                              done(std::move(result));
                                              if (stale && alive) rewriteIfStale();
                                          });
              dashboards::rewrite(state, categoryId, context, [&state, done = std::move(done)](auto result) {
                  const bool rewritten = result.ok();
                  // From here on only `state` is used, not the loader, which may be gone once
                  // done() returns.
                  done(std::move(result));
                  if (rewritten) state.loadDashboards();
              });
          },
          parent) {}

void DashboardLoader::load() {
    // Set before reloadIn(), because the fetch reads it to choose its request.
    m_starting = loadLane;
    reloadIn(loadLane);
}

void DashboardLoader::rewrite() {
    m_userRewrite = true;
    m_starting = rewriteLane;
    reloadIn(rewriteLane);
}

bool DashboardLoader::rewriting() const {
    return m_userRewrite && pending(rewriteLane);
}

bool DashboardLoader::reloading() const {
    return pending(loadLane) && record();
}

void DashboardLoader::rewriteIfStale() {
    // Only after the answer of the latest load was taken; a rewrite never starts another.
    if (m_autoRewritten || pending(loadLane) || !record() || !record()->stale()) return;
    m_autoRewritten = true;
    // Keeps rewriting() false while the automatic rewrite runs.
    m_userRewrite = false;
    m_starting = rewriteLane;
    reloadIn(rewriteLane);
}
