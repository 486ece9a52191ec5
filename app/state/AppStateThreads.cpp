#include "AppState.h"

// Thread and run operations.
// TODO(threads): the thread list, history, edits, decisions, feedback and attachments.

void AppState::loadThreads(std::function<void()> done) {
    if (done) done();
}

void AppState::newThread() {}
