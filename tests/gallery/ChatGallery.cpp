#include "Gallery.h"

#include "screens/conversation/ChatView.h"
#include "state/AppState.h"

namespace {

// One state for every conversation picture; each entry sets the messages it shows.
AppState& galleryState() {
    static AppState* state = new AppState;
    return *state;
}

ChatMessageList sampleThread() {
    auto first = ChatMessage::assistant();
    first->streaming = false;
    first->category = QStringLiteral("health");
    first->setText(
        QStringLiteral("Your last blood test is from March. Cholesterol was slightly above the range; "
                       "everything else was normal."));
    auto second = ChatMessage::assistant();
    second->streaming = false;
    second->category = QStringLiteral("finance");
    second->setText(QStringLiteral("You spent 412 on groceries this month, 8% less than in May."));
    second->actionNotes << QStringLiteral("Opened the budget dashboard");
    second->followups << Followup{QStringLiteral("Compare with last year"),
                                  QStringLiteral("Compare with last year")};
    return {ChatMessage::user(QStringLiteral("When was my last blood test?")), first,
            ChatMessage::user(QStringLiteral("And how much did I spend on groceries?")), second};
}

QWidget* conversation(const ChatMessageList& messages, bool loaded) {
    AppState& state = galleryState();
    state.messages = messages;
    state.dashboardsLoaded = loaded;
    auto* view = new ChatView(state);
    view->refresh();
    return view;
}

} // namespace

namespace gallery {

void registerChat() {
    add(
        QStringLiteral("conversation/wide"), [] { return conversation(sampleThread(), true); },
        QSize(1200, 640));
    add(
        QStringLiteral("conversation/narrow"), [] { return conversation(sampleThread(), true); },
        QSize(560, 720));
    add(
        QStringLiteral("conversation/empty"), [] { return conversation({}, true); }, QSize(900, 400));
}

} // namespace gallery
