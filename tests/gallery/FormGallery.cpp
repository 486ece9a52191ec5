/*
 * Registers gallery entries for form cards, a plan list and scheduled-work cards, built from JSON
 * written in place. The form entries share one form definition and differ by what is put into
 * `formMemory()` under their id before the card is built. That memory outlives a single entry, so
 * each form entry has an id of its own; a shared id would let one entry's answers show up in
 * another.
 */
#include "Gallery.h"

#include "screens/cards/CardView.h"
#include "screens/cards/FormAnswer.h"
#include "screens/cards/ScheduledCard.h"
#include "screens/cards/TodoList.h"
#include "state/AppState.h"

#include <QDate>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

Json parsed(const char* text) {
    return json::parse(std::string_view(text));
}

// A form of every field kind under `id`.
CardData tripForm(const char* id) {
    // Only `city`, `from` and `room` are required, which matters to the entry that submits too
    // early. The first field names no type, and the options mix label and value objects with a
    // bare text. The id is added afterwards, and goes into both the payload and the card data so
    // that the two agree.
    Json payload =
        parsed(R"({"title": "Trip details", "description": "A few details so I can book the right stay.",
        "submit_label": "Find stays", "fields": [
        {"name": "city", "label": "City", "required": true, "placeholder": "Where to?"},
        {"name": "notes", "label": "Anything else", "type": "textarea", "placeholder": "Sea view, late check-in…"},
        {"name": "budget", "label": "Budget per night", "type": "number", "placeholder": "In rupees"},
        {"name": "veg", "label": "Vegetarian breakfast", "type": "toggle"},
        {"name": "from", "label": "Check-in", "type": "date", "required": true, "placeholder": "Pick a day"},
        {"name": "room", "label": "Room", "type": "select", "required": true, "placeholder": "Choose one",
         "options": [{"label": "Double room with a view of the sea, a balcony facing west and breakfast on the terrace", "value": "sea"},
                     {"label": "Twin room", "value": "twin"}, "Suite"]}]})");
    payload["id"] = id;
    return CardData{QStringLiteral("form"), payload, QString::fromLatin1(id), true};
}

void remember(const char* id, bool submitted) {
    // Indexing creates the answer if the id is new, and the reference writes straight into the
    // shared memory. Values keep the type of their field: the budget is text, the toggle a
    // boolean, the day a `QDate`. The room holds the option's value "sea", not its long label.
    FormAnswer& answer = formMemory()[QString::fromLatin1(id)];
    answer.values = QVariantMap{{"city", " Goa"}, {"notes", "Sea view\nLate check-in"}, {"budget", "4500"},
                                {"veg", true},    {"from", QDate(2026, 1, 9)},          {"room", "sea"}};
    answer.submitted = submitted;
}

QWidget* card(const CardData& data) {
    return new CardView(gallery::state(), data);
}

QWidget* column(const std::vector<QWidget*>& views) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Adding a view to the layout makes `box` its parent, so deleting the box deletes the views
    // too.
    for (QWidget* view : views)
        layout->addWidget(view);
    return box;
}

} // namespace

namespace gallery {

void registerFormCards() {
    const QSize width(560, 0);
    add(
        QStringLiteral("cards/form-every-kind"),
        [] {
            remember("gallery-form-filled", false);
            return card(tripForm("gallery-form-filled"));
        },
        width);
    add(
        QStringLiteral("cards/form-errors"),
        [] {
            // Leaves the three required fields unanswered and puts words in the number field, then
            // presses the button so the card is caught after a failed attempt. The click runs its
            // handlers before it returns. The button is found by object name, so renaming it in
            // the card breaks this entry.
            FormAnswer& answer = formMemory()[QStringLiteral("gallery-form-errors")];
            answer.values = QVariantMap{{"budget", "about 4k"}};
            QWidget* view = card(tripForm("gallery-form-errors"));
            view->findChild<QPushButton*>(QStringLiteral("formSubmit"))->click();
            return view;
        },
        width);
    add(
        QStringLiteral("cards/form-answered"),
        [] {
            remember("gallery-form-answered", true);
            return card(tripForm("gallery-form-answered"));
        },
        width);
    add(
        QStringLiteral("cards/plan-list"),
        [] {
            // The four items come in three shapes: `content` with a status, `title` with a status,
            // and a bare text.
            return new TodoList({
                TodoItem::fromJson(
                    parsed(R"({"content": "Find flights to Goa under ₹6,000", "status": "completed"})")),
                TodoItem::fromJson(
                    parsed(R"({"content": "Compare three stays near the beach", "status": "in_progress"})")),
                TodoItem::fromJson(parsed(R"({"title": "Book the best one", "status": "pending"})")),
                TodoItem::fromJson(parsed(R"("Send the plan to Asha")")),
            });
        },
        width);
    add(
        QStringLiteral("cards/scheduled"),
        [] {
            // In the first four, the details sit under a key that repeats the `type`. The last has
            // a different type and no details.
            return column({
                new ScheduledCard(WorkItem::fromJson(parsed(R"({"type": "reminder", "action": "created",
                    "reminder": {"title": "Call the hotel", "at": "2026-01-08T18:00:00+05:30"}})"))),
                new ScheduledCard(WorkItem::fromJson(parsed(R"({"type": "watch", "action": "created",
                    "watch": {"target": "Goa flight fares", "condition": "price below 5000"}})"))),
                new ScheduledCard(WorkItem::fromJson(parsed(R"({"type": "goal", "action": "created",
                    "goal": {"title": "Run 5k before the trip", "cadence": "weekly"}})"))),
                new ScheduledCard(WorkItem::fromJson(parsed(R"({"type": "task", "action": "started",
                    "task": {"title": "Renew passport", "status": "running"}})"))),
                new ScheduledCard(WorkItem::fromJson(parsed(R"({"type": "habit", "action": "created"})"))),
            });
        },
        width);
}

} // namespace gallery
