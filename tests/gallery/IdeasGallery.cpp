/*
 * Registers the pictures of the ideas page, all built by screen() from one fixture list and a few
 * switches. Each build sets its answers on the shared fake service before its page exists, because
 * the routes outlive a view and the entry before may have left another list there. The page then
 * gets a state of its own, and screen() waits for data and tiles before it clicks or scrolls.
 */
#include "Gallery.h"

#include "screens/ideas/IdeasScreen.h"
#include "state/AppState.h"
#include "support/FakeService.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QSize screenSize(760, 720);

// The entries grow sparser on purpose: the third has no "why", the fourth no kind, severity or
// evidence, and the fifth an unknown severity and an empty "why", so the page also has to draw
// ideas with gaps.
const char* const ideas = R"([
  {"id": "i1", "title": "Cancel two unused subscriptions", "kind": "task", "severity": "high", "category": "Money",
   "why": "You have not opened either app in 60 days; together they cost ₹9,088 a year.",
   "evidence": [{"source": "Gmail", "label": "2 renewal receipts"}, {"source": "Bank", "label": "₹759 / month"}]},
  {"id": "i2", "title": "Book the Sintra palace tickets before they sell out for Wednesday 🏰", "kind": "prompt",
   "severity": "medium", "category": "Travel", "why": "Only a few slots are left for the day you are there.",
   "evidence": [{"source": "Calendar", "label": "Lisbon trip"}, {"label": "pena-palace.pt"}]},
  {"id": "i3", "title": "Plan the 100 km running goal", "kind": "prompt", "severity": "low", "category": "Health",
   "evidence": [{"source": "Goals"}]},
  {"id": "i4", "title": "Renew the passport", "why": "It expires in 5 months; many countries ask for 6.",
   "category": "Documents and renewals coming up in the next half year"},
  {"id": "i5", "title": "Look at the electricity bill", "severity": "whatever", "why": ""}
])";

// `owner` is the view's frame, so the state lives exactly as long as the view that uses it.
AppState* stateFor(QObject* owner) {
    auto* state = new AppState(owner);
    state->api()->setBaseUrl(gallery::service().baseUrl());
    state->api()->setTokens(QStringLiteral("gallery"), QStringLiteral("gallery-refresh"));
    return state;
}

// With `many`, that many ideas (the five above over and over), scrolled to the end of the page.
QWidget* screen(bool empty, bool busy, QSize size = screenSize, int many = 0) {
    Json list = Json::parse(empty ? "[]" : ideas);
    if (many > 0) {
        const Json five = list;
        list = Json::array();
        for (int i = 0; i < many; ++i) {
            // Idea 7, for example, copies the third fixture idea (7 % 5 = 2) and becomes "i7";
            // without new ids the copies would share five.
            Json idea = five.at(size_t(i % 5));
            idea["id"] = "i" + std::to_string(i);
            list.push_back(idea);
        }
    }
    gallery::service().route("GET", QStringLiteral("/api/ideas"), FakeReply::json(list));
    // Held, so a click on the button leaves the refresh running while the picture is taken.
    gallery::service().route("POST", QStringLiteral("/api/ideas/refresh"),
                             FakeReply::json(Json::object()).held());
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    AppState* state = stateFor(frame);
    auto* page = new IdeasScreen(*state, frame);
    layout->addWidget(page);
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->resize(size);
    frame->show();
    // An empty list looks the same as one that has not arrived, so `empty` skips this wait and
    // leaves it to settleAnswers below.
    gallery::settle([state, empty] { return empty || !state->ideas().isEmpty(); });
    // The page builds its tiles a few per turn.
    gallery::settle([page, state] {
        return page->findChildren<QWidget*>(QStringLiteral("ideaTile")).size() ==
               qMin<qsizetype>(state->ideas().size(), IdeasScreen::shownTiles);
    });
    // Clicked only after the first load, and before settleAnswers, which does not wait for the
    // held refresh.
    if (busy) page->findChild<QToolButton*>(QStringLiteral("lookAgain"))->click();
    gallery::settleAnswers(*state->api());
    if (many > 0) {
        QScrollBar* bar = page->findChild<QScrollArea*>(QStringLiteral("ideasScroll"))->verticalScrollBar();
        // Last, because the maximum grows with the page until its tiles are built.
        bar->setValue(bar->maximum());
    }
    return frame;
}

} // namespace

namespace gallery {

void registerIdeas() {
    add(
        QStringLiteral("ideas/filled"), [] { return screen(false, false); }, screenSize);
    add(
        QStringLiteral("ideas/empty"), [] { return screen(true, false, QSize(760, 420)); }, QSize(760, 420));
    add(
        QStringLiteral("ideas/busy"), [] { return screen(true, true, QSize(760, 420)); }, QSize(760, 420));
    add(
        QStringLiteral("ideas/more"), [] { return screen(false, false, screenSize, 1234); }, screenSize);
    add(
        QStringLiteral("ideas/narrow"), [] { return screen(false, false, QSize(420, 720)); },
        QSize(420, 720));
}

} // namespace gallery
