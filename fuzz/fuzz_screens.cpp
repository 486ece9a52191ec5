// Every screen, settings section and dialog opened against a service that answers each of its
// loads with the same arbitrary bytes, then laid out and painted: the first byte picks the view
// and the status of the answers, the rest is their body. Whatever the answers say, nothing may
// crash, and a view settles within the run's per-input time limit.
#include "FuzzApp.h"
#include "support/EveryScreen.h"
#include "support/FakeService.h"
#include "ui/Navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <cstdint>

namespace {

struct Rig {
    FakeService service;
    AppState* state = nullptr;
    QList<std::pair<QString, ScreenOpener>> screens = everyScreen();
    QByteArray body;
    int status = 200;
    int answered = 0;

    Rig() {
        // Every path answers with the input, whatever the method and however many segments.
        service.setStrict(false);
        for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
            QString pattern;
            for (int depth = 1; depth <= 8; ++depth) {
                pattern += QStringLiteral("/*");
                service.respond(method, pattern, [this](const FakeRequest&) {
                    return FakeReply::text(body, status, "application/json");
                });
            }
        }
        QObject::connect(&service, &FakeService::replyFinished, [this] { ++answered; });
        service.listen();
        state = new AppState;
        state->api()->setBaseUrl(service.baseUrl());
        state->api()->setTokens(QStringLiteral("a1"), QStringLiteral("r1"));
    }

    // Runs the loop until every request is answered and none came for a few turns, or a bound.
    void settle() {
        QElapsedTimer clock;
        clock.start();
        for (int quiet = 0; quiet < 3 && clock.elapsed() < 3000;) {
            const qsizetype asked = service.requests().size();
            QTest::qWait(5);
            quiet = service.requests().size() == asked && answered >= asked ? quiet + 1 : 0;
        }
        service.clearLog();
        answered = 0;
    }
};

Rig& rig() {
    static Rig* made = new Rig;
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    startFuzzApplication("fuzz_screens");
    if (size < 1) return 0;
    Rig& r = rig();
    const auto count = std::size_t(r.screens.size());
    static const int statuses[] = {200, 200, 404, 500};
    r.status = statuses[data[0] / count % 4];
    r.body = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const QSet<QWidget*> before(QApplication::topLevelWidgets().cbegin(),
                                QApplication::topLevelWidgets().cend());
    {
        QWidget window;
        window.setAttribute(Qt::WA_DontShowOnScreen);
        auto* layout = new QVBoxLayout(&window);
        auto* stack = new QStackedWidget(&window);
        stack->setObjectName(QLatin1String(Navigator::stackName));
        layout->addWidget(stack);
        auto* home = new QWidget(stack);
        stack->addWidget(home);
        window.resize(1100, 800);
        window.show();
        r.screens.at(qsizetype(data[0] % count)).second(home, *r.state);
        r.settle();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) (void)top->grab();
        // Windows the view opened of its own (a dialog without a parent) go with it.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!before.contains(top) && top != &window && !top->parent()) top->deleteLater();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
