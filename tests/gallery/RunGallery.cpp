/*
 * Builds the gallery's pictures of a run: the list of steps, the browser strip and the takeover
 * console. registerRunViews puts screenshot answers on the fake service, then registers named
 * builders, each with a size. The step panel is fed directly from lists made here, timed back from
 * the current moment. The strip and the console have a picture to load, so their builders wait
 * through settle before handing the widget over.
 */
#include "Gallery.h"

#include "fixtures/RunFixtures.h"
#include "models/ChatMessage.h"
#include "screens/conversation/BrowserStrip.h"
#include "screens/conversation/ExecutionSteps.h"
#include "screens/conversation/TakeoverConsole.h"
#include "support/FakeService.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// A run two minutes in with long step labels, so the folded line and the rows must cut them.
QList<StepItem> longRun(const QDateTime& now) {
    QList<StepItem> steps = fixtures::tripSteps(now);
    StepItem compare(QStringLiteral("Comparing the three cheapest hotels near Panjim by guest rating, "
                                    "distance from the beach and free cancellation"),
                     QStringLiteral("compare"),
                     QStringLiteral("Casa Azul, Palm Grove Inn, Mandovi Residency"), true);
    // This step ran from 11 to 4 seconds ago and carries 6.9 seconds as its length. The draft step
    // starts one second after it and gets no end, so it stands as the step still under way.
    compare.startedAt = now.addSecs(-11);
    compare.endedAt = now.addSecs(-4);
    compare.elapsedSeconds = 6.9;
    StepItem draft(QStringLiteral("Drafting the itinerary with flight times, hotel check-in and a day "
                                  "trip to Old Goa"),
                   QStringLiteral("draft"), {});
    draft.startedAt = now.addSecs(-3);
    // The fixture's last step makes way for these two, which leaves the open step at the end,
    // where stepsPanel closes it.
    steps.removeLast();
    steps << compare << draft;
    return steps;
}

// A run of more steps than the panel lists: the latest are shown under a count of the rest.
QList<StepItem> manySteps(const QDateTime& now) {
    QList<StepItem> steps;
    for (int i = 0; i < 64; ++i) {
        StepItem step(QStringLiteral("Reading page %1 of the supplier catalogue 📄").arg(i + 1),
                      QStringLiteral("read"), QStringLiteral("catalogue.example/p/%1").arg(i + 1), true);
        // Steps start two seconds apart and last one: the first runs from 130 to 129 seconds ago,
        // the last (i = 63) from 4 to 3 seconds ago.
        step.startedAt = now.addSecs(-130 + 2 * i);
        step.endedAt = now.addSecs(-129 + 2 * i);
        step.elapsedSeconds = 1.1;
        steps << step;
    }
    // The loop makes finished steps; the last is reopened by clearing its flag, end and length
    // together, so they agree.
    steps.last().done = false;
    steps.last().endedAt.reset();
    steps.last().elapsedSeconds.reset();
    return steps;
}

QWidget* stepsPanel(bool expanded, bool finished, bool many = false) {
    const QDateTime now = QDateTime::currentDateTime();
    QList<StepItem> steps = many ? manySteps(now) : longRun(now);
    // Fills in the three fields that mark a step as over. Both lists are non-empty, which last()
    // needs.
    if (finished) {
        steps.last().done = true;
        steps.last().endedAt = now;
        steps.last().elapsedSeconds = 3.2;
    }
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new ExecutionSteps(page);
    panel->setInputs(steps, now.addSecs(-124), 5400);
    panel->setExpanded(expanded);
    layout->addWidget(panel);
    layout->addStretch();
    return page;
}

QWidget* strip(const QList<BrowserStep>& steps, bool live, bool finished, bool failed,
               const std::optional<TakeoverRequest>& takeover, bool expanded = false) {
    auto* view = new BrowserStrip(gallery::state());
    view->setInputs(steps, live, finished, failed, takeover);
    // Waiting comes before unfolding, so the click lands on a strip that has left its loading
    // state.
    gallery::settle([view] { return view->picture() != BrowserStrip::Picture::loading; });
    if (expanded) {
        // Unfolding is the summary row's click; the strip has no setter for it.
        if (auto* row = view->findChild<QWidget*>(QStringLiteral("browserSummaryRow"))) {
            // A release, despite the variable's name: the left button is the one that changed and
            // none remains held, as Qt reports a release. sendEvent delivers it before returning,
            // so the row has had its click when the view is handed back.
            QMouseEvent press(QEvent::MouseButtonRelease, QPointF(5, 5), row->mapToGlobal(QPointF(5, 5)),
                              Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(row, &press);
        }
    }
    return view;
}

} // namespace

namespace gallery {

void registerRunViews() {
    FakeService& fake = service();
    fake.route("GET", QStringLiteral("/shots/*"),
               FakeReply::text(fixtures::pngBytes(fixtures::checkoutScreenshot()), 200, "image/png"));
    fake.route(
        "GET", QStringLiteral("/api/browser/sessions/*/screenshot"),
        FakeReply::json(
            Json{{"png_base64", fixtures::pngBytes(fixtures::checkoutScreenshot()).toBase64().toStdString()},
                 {"url", "https://shop.example/checkout/verify?step=2"},
                 {"width", 1280},
                 {"height", 800}}));
    // The builders capture this string by value, so they do not depend on this function still
    // running.
    const QString shots = fake.baseUrl() + QStringLiteral("/shots/s");

    add(
        QStringLiteral("run/steps-folded"), [] { return stepsPanel(false, false); }, QSize(560, 60));
    add(
        QStringLiteral("run/steps-unfolded"), [] { return stepsPanel(true, false); }, QSize(560, 0));
    add(
        QStringLiteral("run/steps-unfolded-done"), [] { return stepsPanel(true, true); }, QSize(560, 0));
    add(
        QStringLiteral("run/steps-unfolded-many"), [] { return stepsPanel(true, false, true); },
        QSize(560, 0));

    add(
        QStringLiteral("run/browser-live"),
        [shots] { return strip(fixtures::browserSteps(4, shots), true, false, false, std::nullopt); },
        QSize(480, 0));
    add(
        QStringLiteral("run/browser-finished-unfolded"),
        [shots] { return strip(fixtures::browserSteps(5, shots), false, true, false, std::nullopt, true); },
        QSize(480, 0));
    add(
        QStringLiteral("run/browser-failed"),
        [shots] { return strip(fixtures::browserSteps(2, shots), false, true, true, std::nullopt); },
        QSize(480, 0));
    add(
        QStringLiteral("run/browser-takeover"),
        [shots] {
            return strip(fixtures::browserSteps(11, shots), true, false, false, fixtures::takeover());
        },
        QSize(480, 0));
    add(
        QStringLiteral("run/browser-no-badge"),
        [shots] { return strip(fixtures::browserSteps(3, shots), false, false, false, std::nullopt); },
        QSize(480, 0));

    add(
        QStringLiteral("run/takeover-console"),
        [] {
            ChatMessagePtr message = ChatMessage::assistant();
            message->takeover = fixtures::takeover();
            auto* console = new TakeoverConsole(state(), message);
            console->setContentsMargins(16, 16, 16, 16);
            settle([console] {
                // isHidden() reads the picture's own state, so it can turn false while the console
                // itself is not shown; isVisible() would need its ancestors shown too. The null
                // check covers a picture that is not there yet.
                auto* picture = console->findChild<QWidget*>(QStringLiteral("takeoverPicture"));
                return picture && !picture->isHidden();
            });
            return console;
        },
        QSize(760, 0));
}

} // namespace gallery
