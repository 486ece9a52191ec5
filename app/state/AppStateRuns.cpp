#include "AppState.h"

// The road of a sent message: the queue, the followed run and background runs.
// TODO(runs): sending, following, background runs and client actions.

void AppState::send(const QString& text) {
    Q_UNUSED(text);
}

void AppState::attachRun(RunStream* stream, const ChatMessagePtr& message, bool backgroundAtOnce,
                         bool reconnecting, const std::optional<QString>& threadId) {
    Q_UNUSED(stream);
    Q_UNUSED(message);
    Q_UNUSED(backgroundAtOnce);
    Q_UNUSED(reconnecting);
    Q_UNUSED(threadId);
}

void AppState::letGo() {}
