#pragma once

#include "state/AppState.h"

#include <QApplication>

// What the view targets share: the offscreen application they run in, made on the first input and
// kept for the whole run under the target's `name`.
inline void startFuzzApplication(const char* name) {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("MORVIK_TEST_MODE", "1");
        return new QApplication(argc, argv);
    }();
    (void)app;
}

// A state whose service never answers: pictures and files stay placeholders.
inline AppState& offlineState() {
    static AppState* made = [] {
        auto* s = new AppState;
        s->api()->setBaseUrl(QStringLiteral("http://127.0.0.1:9"));
        return s;
    }();
    return *made;
}
