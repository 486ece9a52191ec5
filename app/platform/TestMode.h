#pragma once

#include <QByteArray>
#include <QtGlobal>

// Test mode (the environment variable MORVIK_TEST_MODE set, and not "0") switches off the
// update check, the notification poll, the client tag and the embedded web view.
inline bool testModeOn() {
    const QByteArray value = qgetenv("MORVIK_TEST_MODE");
    return !value.isEmpty() && value != "0";
}
