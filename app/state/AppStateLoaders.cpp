#include "AppState.h"

// The loads of the workspace, profile and preferences. Each replaces its member whole with the
// service's answer and notifies once.
// TODO(loaders): until the workspace loaders are in, each load completes at once and keeps the
// current value.

namespace {
void finish(const std::function<void()>& done) {
    if (done) done();
}
} // namespace

void AppState::loadConnectors(std::function<void()> done) {
    finish(done);
}
void AppState::loadNotifications(std::function<void()> done) {
    finish(done);
}
void AppState::loadWork(std::function<void()> done) {
    finish(done);
}
void AppState::loadDashboards(std::function<void(std::optional<ApiException>)> done) {
    if (done) done(std::nullopt);
}
void AppState::maybeFirstMailSync() {}
void AppState::loadIdeas(std::function<void()> done) {
    finish(done);
}
void AppState::loadWaitingTasks(std::function<void()> done) {
    finish(done);
}
void AppState::loadAnnouncement(std::function<void()> done) {
    finish(done);
}
