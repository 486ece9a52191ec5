#pragma once

#include "screens/Router.h"
#include "state/AppState.h"

#include <QObject>

// The router of a test's state, made on first use and kept as long as the state: for views built
// alone that ask an opener what to show.
inline Opener& routerOf(AppState& state) {
    struct Holder : QObject {
        Holder(AppState& state)
            : QObject(&state)
            , router(state) {
            setObjectName(QStringLiteral("testRouter"));
        }
        Router router;
    };
    QObject* found = state.findChild<QObject*>(QStringLiteral("testRouter"), Qt::FindDirectChildrenOnly);
    return static_cast<Holder*>(found ? found : new Holder(state))->router;
}
