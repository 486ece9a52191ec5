/*
 * Builds the pictures of the conversation: made-up threads of messages are put into one AppState
 * and drawn by a ChatView. registerChat() hands add() a name, a builder and a size for each
 * picture; the builder makes a thread, and conversation() stores it in the state, creates the view
 * and refreshes it. Since galleryState() gives every builder the same state, each call replaces
 * the messages of the one before. The selection picture goes further: it shows its view and waits
 * for the rows before it selects text.
 */
#include "Gallery.h"
#include "support/StateSetup.h"

#include "screens/conversation/ChatView.h"
#include "screens/conversation/MessageList.h"
#include "screens/conversation/TextSelection.h"
#include "state/AppState.h"
#include "support/RouterOf.h"

namespace {

// One state for every conversation picture; each entry sets the messages it shows.
AppState& galleryState() {
    // Made on the first call and held by a pointer that is never deleted, so its destructor does
    // not run during static destruction at exit.
    static AppState* state = new AppState;
    return *state;
}

// Two exchanges in one thread, one still running and one finished. The times count back from now,
// so the run is 14 seconds old whenever the thread is built.
ChatMessageList sampleThread() {
    // A run that goes on in the background: its steps and the background notice.
    const QDateTime now = QDateTime::currentDateTime();
    auto working = ChatMessage::assistant();
    working->streaming = true;
    working->inBackground = true;
    working->category = QStringLiteral("health");
    working->createdAt = now.addSecs(-14);
    StepItem search(QStringLiteral("Searching your lab results"), QStringLiteral("search_records"));
    // The steps fit the clock of the run: the search starts with it at -14 s and takes 3.2 s, so
    // it ends at -10.8 s, shortly before the read starts at -10 s. The read is given neither an
    // end nor a duration, as it is the step in progress.
    search.startedAt = now.addSecs(-14);
    search.done = true;
    search.elapsedSeconds = 3.2;
    StepItem read(QStringLiteral("Reading the March blood test"), QStringLiteral("read_file"));
    read.startedAt = now.addSecs(-10);
    working->steps << search << read;

    // A finished answer: markdown with code, a card and the follow-ups.
    auto answer = ChatMessage::assistant();
    answer->streaming = false;
    answer->category = QStringLiteral("finance");
    answer->setText(QStringLiteral(
        "You spent **412** on groceries this month, *8% less* than in May.\n\n"
        "- Supermarket: 298\n- Market stalls: 114\n\n"
        "The sum comes from your statement export:\n\n"
        "```python\ntotal = sum(row.amount for row in rows if row.category == \"groceries\")\n```"));
    answer->cards << CardData{QStringLiteral("stats"),
                              json::parse(std::string_view(
                                  R"({"title": "Groceries", "stats": [{"label": "June", "value": 412,
                                      "delta": "-8%"}, {"label": "May", "value": 448}]})")),
                              QStringLiteral("c-groceries"), true};
    answer->actionNotes << QStringLiteral("Opened the budget dashboard");
    answer->followups << Followup{QStringLiteral("Compare with last year"),
                                  QStringLiteral("Compare with last year")}
                      << Followup{QStringLiteral("Set a budget"), QStringLiteral("Set a grocery budget")};
    return {ChatMessage::user(QStringLiteral("When was my last blood test?")), working,
            ChatMessage::user(QStringLiteral("And how much did I spend on groceries?")), answer};
}

// A run as it goes: the agent thinks, a progress card moves; and the same run after it failed.
ChatMessageList runThread(bool failed) {
    // Both variants share the question, the reasoning and the card's id; `failed` picks the
    // payload of the card and decides whether the run streams on or ends with a partial answer and
    // an error.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto run = ChatMessage::assistant();
    run->category = QStringLiteral("finance");
    run->reasoning = QStringLiteral(
        "The statement has 214 rows. Group them by merchant first, then by category, and compare "
        "each category with the budget set in April.");
    run->reasoningStartedAt = now.addSecs(-9);
    const char* payload = failed ? R"({"title": "Reading your statements", "percent": 64,
        "status": "Stopped at the March statement",
        "items": [{"text": "January statement", "state": "done"},
                  {"text": "February statement", "state": "done"},
                  {"text": "March statement", "state": "failed"}]})"
                                 : R"({"title": "Reading your statements", "percent": 35,
        "status": "February statement — 88 of 214 rows",
        "items": [{"text": "January statement", "state": "done"},
                  {"text": "February statement", "state": "running"},
                  {"text": "March statement", "state": "pending"}]})";
    run->cards << CardData{QStringLiteral("progress"), json::parse(std::string_view(payload)),
                           QStringLiteral("p-statements"), false};
    if (failed) {
        run->streaming = false;
        // Only the failed run gets an end to its reasoning: from -9 s to -2 s, so 7 seconds of
        // thinking. The live run has a start alone.
        run->reasoningEndedAt = now.addSecs(-2);
        run->setText(
            QStringLiteral("January and February are in: **₹1,240** spent, mostly on rent and food."));
        run->error = QStringLiteral("The run stopped: the March statement could not be opened. Try again "
                                    "once the bank's site is back.");
    } else {
        run->streaming = true;
    }
    return {ChatMessage::user(QStringLiteral("Go through my statements for the first quarter 🧾")), run};
}

// The state is filled before the view is made and refreshed, so the view starts from this thread
// and not from that of an earlier picture. The view has no parent; whoever calls the builder takes
// it over.
QWidget* conversation(const ChatMessageList& messages, bool loaded) {
    AppState& state = galleryState();
    StateSetup::messages(state) = messages;
    StateSetup::dashboardsLoaded(state) = loaded;
    auto* view = new ChatView(state, routerOf(state));
    view->refresh();
    return view;
}

// Two answers with a question between them, selected from within the first into the second.
QWidget* selectedAcrossAnswers() {
    auto first = ChatMessage::assistant();
    first->category = QStringLiteral("travel");
    first->setText(QStringLiteral(
        "The cheapest direct flight to Goa leaves **Friday at 6:40** and costs 4,850.\n\n"
        "A later one at 14:15 costs 5,300 but lands after check-in opens, so you skip the wait."));
    auto second = ChatMessage::assistant();
    second->category = QStringLiteral("travel");
    second->setText(
        QStringLiteral("Near Calangute beach, *Sea Breeze* has rooms from 3,200 a night with breakfast.\n\n"
                       "- 4 minutes' walk to the beach\n- Free cancellation until Thursday"));
    // The cast holds because conversation() creates a ChatView in every case and only returns it
    // as a QWidget.
    auto* view = static_cast<ChatView*>(
        conversation({ChatMessage::user(QStringLiteral("Find me a flight to Goa on Friday")), first,
                      ChatMessage::user(QStringLiteral("And a hotel near the beach?")), second},
                     true));
    // The selection works on rows that are built, so the view gets its size, is shown, and is then
    // given time until all four messages have a row.
    view->resize(900, 720);
    view->show();
    gallery::settle([view] { return view->list()->builtRows() == 4; });
    // Text 0 is the first question; the first answer, still streaming, is text 1, its two
    // paragraphs joined: the selection ends 45 characters into the second.
    view->list()->selection()->select(0, 36, 1, 72 + 1 + 45);
    return view;
}

} // namespace

namespace gallery {

// The threads are made inside the lambdas, so their times are taken when a picture is built and
// not when it is registered.
void registerChat() {
    add(
        QStringLiteral("conversation/wide"), [] { return conversation(sampleThread(), true); },
        QSize(1200, 900));
    add(
        QStringLiteral("conversation/narrow"), [] { return conversation(sampleThread(), true); },
        QSize(560, 1000));
    add(
        QStringLiteral("conversation/empty"), [] { return conversation({}, true); }, QSize(900, 400));
    add(
        QStringLiteral("conversation/run-live"), [] { return conversation(runThread(false), true); },
        QSize(900, 620));
    // The same size that selectedAcrossAnswers() gives its view, so the text wraps in the picture
    // as it did when the selection was made.
    add(
        QStringLiteral("conversation/selected-across-answers"), [] { return selectedAcrossAnswers(); },
        QSize(900, 720));
    add(
        QStringLiteral("conversation/run-error"), [] { return conversation(runThread(true), true); },
        QSize(900, 720));
}

} // namespace gallery
