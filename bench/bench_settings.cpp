// Settings figures: opening the dialog to its first paint, and switching through every section.
#include "AllocatorTuning.h"
#include "base/LocalZone.h"
#include "settings/SettingsDialog.h"
#include "settings/sections/SettingsSections.h"
#include "state/AppState.h"
#include "support/FakeService.h"
#include "support/StateSetup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {

double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    localzone::pin(); // as the program does
    qputenv("MORVIK_TEST_MODE", "1");
    QApplication app(argc, argv);
    // The loads at opening go to a local fake service that answers nothing interesting.
    FakeService service;
    if (!service.listen()) return 1;
    service.routeFallback("GET", QStringLiteral("/api/*"), FakeReply::json(Json::object()));
    AppState state;
    state.api()->setBaseUrl(service.baseUrl());
    state.api()->setTokens(QStringLiteral("a"), QStringLiteral("r"));
    StateSetup::settings(state) = Json{{"general", {{"appearance", "light"}}}};

    // The first dialog of the process also loads fonts and icons; the second shows what opening
    // costs every time.
    for (const char* which : {"first", "second"}) {
        QElapsedTimer open;
        open.start();
        SettingsDialog dialog(state, QStringLiteral("general"), false);
        dialog.resize(952, 652);
        dialog.show();
        dialog.grab();
        std::printf("open settings to first paint (%s in the process): %.1f ms\n", which, ms(open));
    }

    SettingsDialog dialog(state, QStringLiteral("general"), false);
    dialog.resize(952, 652);
    dialog.show();
    dialog.grab();
    for (int round = 0; round < 2; ++round) {
        double slowest = 0;
        double total = 0;
        QString slowestId;
        for (const SettingsSection& section : settingsSections()) {
            auto* entry = dialog.findChild<QAbstractButton*>(QStringLiteral("nav_") + section.id);
            QElapsedTimer t;
            t.start();
            entry->click();
            dialog.grab();
            const double took = ms(t);
            total += took;
            if (took > slowest) {
                slowest = took;
                slowestId = section.id;
            }
        }
        std::printf("switch through %lld sections (round %d): slowest %.1f ms (%s), mean %.1f ms\n",
                    static_cast<long long>(settingsSections().size()), round + 1, slowest,
                    qPrintable(slowestId), total / double(settingsSections().size()));
    }
    return 0;
}
