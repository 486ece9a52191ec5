/*
 * Gives the loader a load in two steps: the work lists first, then the notifications. The lists
 * are handed on only after both, and only if the context object still exists.
 */
#include "WorkLoader.h"

#include "state/AppState.h"
#include "state/WorkCalls.h"

#include <QPointer>

WorkLoader::WorkLoader(AppState& state, QObject* parent)
    : Loader<WorkLists>(
          [&state](QObject* context, Done done) {
              work::loadLists(
                  state, context,
                  [&state, context = QPointer<QObject>(context), done = std::move(done)](WorkLists lists) {
                      state.loadNotifications([context, done, lists = std::move(lists)] {
                          if (context) done(lists);
                      });
                  });
          },
          parent) {}

const WorkLists& WorkLoader::lists() const {
    // Lets a reference be returned before there is a record.
    static const WorkLists none;
    return record() ? *record() : none;
}
