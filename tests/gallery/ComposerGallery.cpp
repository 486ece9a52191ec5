/*
 * Builds the pictures of the message composer and of the user's own bubbles, each over an AppState
 * made for that picture alone. For the composer, composer() takes a callback that fills the state,
 * then the typed text, then a second callback that acts on the finished widget, and refreshes the
 * view last. For bubbles, bubble() puts one message into a state, optionally opens its edit box,
 * and wraps the view in the margins of a conversation row. Pictures that depend on events, such as
 * the microphone or the edit box, run the event loop through settle() before they return.
 */
#include "Gallery.h"

#include "models/SendingStatus.h"
#include "platform/PlatformRegistry.h"
#include "screens/conversation/Composer.h"
#include "screens/conversation/UserBubble.h"
#include "state/AppState.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/StateSetup.h"
#include "ui/GrowingTextEdit.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace gallery {

namespace {

// Shared by the registered sizes and by bubble(), which measures the edit box before the picture
// is taken; the two have to agree or the lines would wrap differently.
constexpr int composerWidth = 780;

// Each entry has a state of its own, so one entry's queue or uploads never show in another.
AppState& freshState() {
    // Owned by the application object, so the state outlives the builder that asked for it and the
    // reference kept by the view stays valid.
    auto* made = new AppState(qApp);
    made->api()->setBaseUrl(QStringLiteral("https://api.example"));
    return *made;
}

// An assistant message that is still streaming. Put last in a thread, it stands for a run in
// progress, the situation in which further messages are queued.
ChatMessagePtr liveAnswer() {
    auto answer = ChatMessage::assistant();
    answer->streaming = true;
    return answer;
}

// Goes through the same JSON parsing as an attachment from the service. The size is in bytes, and
// the url is made from the name: "budget.xlsx" gives "/files/budget.xlsx".
Attachment attachment(const char* id, const char* name, const char* kind, int size) {
    return Attachment::fromJson(Json{
        {"id", id}, {"name", name}, {"kind", kind}, {"size", size}, {"url", std::string("/files/") + name}});
}

// The order matters: the state is filled before the Composer is built on it, the text is typed
// before `then` runs, so that keys and clicks meet a filled field, and refresh() comes last to
// take in what both callbacks changed. An empty `typed` leaves the field untouched, and an empty
// `then` is skipped, since calling an empty std::function would throw.
QWidget* composer(const std::function<void(AppState&)>& setUp, const QString& typed = {},
                  const std::function<void(Composer&)>& then = {}) {
    AppState& state = freshState();
    setUp(state);
    auto* view = new Composer(state);
    if (!typed.isEmpty()) view->field()->setText(typed);
    if (then) then(*view);
    view->refresh();
    return view;
}

// Three of the four names start with "/re" and one does not, so typing "/re" tells a filtered menu
// from a full one. "/read" has an empty description, to show an entry without its second line of
// text.
QList<SlashCommand> galleryCommands() {
    return {
        {QStringLiteral("/remind"), QStringLiteral("Set a reminder"),
         QStringLiteral("When, and what to remind you of"), QStringLiteral("/remind ")},
        {QStringLiteral("/research"), QStringLiteral("Research a topic"),
         QStringLiteral("Reads several sources and writes a short report with links"),
         QStringLiteral("/research")},
        {QStringLiteral("/read"), QStringLiteral("Read a page aloud"), QString(), QStringLiteral("/read")},
        {QStringLiteral("/brief"), QStringLiteral("Morning reading list"),
         QStringLiteral("News, calendar and mail"), QStringLiteral("/brief")},
    };
}

// The composer with the slash menu open for `typed`, the highlight moved `down` entries.
QWidget* slashComposer(const QString& typed, int down) {
    return composer([](AppState& s) { StateSetup::commandsCache(s) = galleryCommands(); }, typed,
                    [down](Composer& view) {
                        for (int i = 0; i < down; ++i) {
                            // sendEvent() delivers at once and does not take ownership, so the
                            // event can live on the stack. A new one is made for each press,
                            // because a handled event keeps its accepted flag.
                            QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                            QCoreApplication::sendEvent(view.field(), &key);
                        }
                    });
}

// The composer listening, with words heard so far after the typed text.
QWidget* listeningComposer() {
    // One recognizer for the whole process, registered again on each call. Being static, it can be
    // used in the lambda below without a capture.
    static auto* recognizer = new FakeSpeechRecognizer(qApp);
    PlatformRegistry::instance().add(QString::fromLatin1(PlatformNames::speechRecognition), recognizer);
    return composer([](AppState&) {}, QStringLiteral("Book a table"),
                    [](Composer& view) {
                        view.findChild<QToolButton*>(QStringLiteral("microphoneButton"))->click();
                        // The recognizer outlives a single picture, so its count may not start at
                        // zero. The wait therefore compares with the count read here and ends at
                        // the next listen call; a result pushed earlier would come before anyone
                        // listens.
                        const int listened = recognizer->listenCalls;
                        settle([&] { return recognizer->listenCalls > listened; });
                        // The false marks the words as not final, so they are still shown as being
                        // heard.
                        recognizer->pushResult({QStringLiteral("for four at eight tonight")}, false);
                    });
}

// Left and right margin of a row. With the width of 780 it leaves 780 - 2 * 16 = 748 for the
// bubble.
constexpr int bubbleSide = 16;

// The state and the view are given the same message object, so the bubble shows a message that is
// also in the thread. With `edit`, the view is laid out and settled on its own first and only then
// moved into the row.
QWidget* bubble(const ChatMessagePtr& message, bool edit) {
    AppState& state = freshState();
    StateSetup::messages(state) = {message};
    auto* view = new UserBubble(state);
    view->setMessage(message);
    if (edit) {
        // The pointer is made to enter the bubble before the edit button is clicked, as it would
        // in use. The button is looked up by its object name and must exist by then, as the result
        // is used without a check.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(view, &enter);
        view->findChild<QToolButton*>(QStringLiteral("editMessage"))->click();
        // The edit field measures its lines at its real width, over a few turns of the loop.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        // 748 wide, exactly what the margins of the row leave, so the heights measured now still
        // fit once the view sits in the row.
        view->resize(composerWidth - 2 * bubbleSide, view->heightForWidth(composerWidth - 2 * bubbleSide));
        view->show();
        // The condition is never true, so this runs the event loop for the full limit of 100.
        settle([] { return false; }, 100);
    }
    // The sides the conversation keeps around its rows.
    auto* row = new QWidget;
    // Adding the view to the layout makes `row` its parent, so the caller has one widget to keep
    // and delete.
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(bubbleSide, 8, bubbleSide, 8);
    layout->addWidget(view);
    return row;
}

} // namespace

void registerComposer() {
    add(
        QStringLiteral("composer/empty"), [] { return composer([](AppState&) {}); }, QSize(composerWidth, 0));
    add(
        QStringLiteral("composer/with-text"),
        [] {
            return composer([](AppState&) {},
                            QStringLiteral("Compare the two insurance offers and tell me which one covers "
                                           "water damage.\nKeep it short."));
        },
        QSize(composerWidth, 0));
    // A run is streaming while two messages wait and two files are attached. The second queued
    // text is too long for its line on purpose, to show how it is cut.
    add(
        QStringLiteral("composer/queue-and-attachments"),
        [] {
            return composer(
                [](AppState& s) {
                    StateSetup::messages(s) = {ChatMessage::user(QStringLiteral("Summarise my statements")),
                                               liveAnswer()};
                    StateSetup::sendQueue(s) = {
                        QStringLiteral("Then draft a reply to the bank"),
                        QStringLiteral("And remind me on Friday to check the transfer went through, "
                                       "with a long text that has to be cut at the end of the line")};
                    StateSetup::pendingAttachments(s) = {
                        attachment("f1", "statement-march.pdf", "pdf", 482133),
                        attachment("f2", "budget.xlsx", "sheet", 20480)};
                },
                QStringLiteral("Also check"));
        },
        QSize(composerWidth, 0));
    // A paused queue, an upload under way and two background runs at once. The runs have their own
    // ids, r1 and r2, but share t1.
    add(
        QStringLiteral("composer/queue-paused-uploading"),
        [] {
            return composer([](AppState& s) {
                StateSetup::sendQueue(s) = {QStringLiteral("Book the table for four"),
                                            QStringLiteral("Send the invite")};
                StateSetup::queuePaused(s) = true;
                StateSetup::pendingAttachments(s) = {attachment("f3", "receipt.jpg", "image", 1843200)};
                StateSetup::uploading(s) = true;
                StateSetup::backgroundRuns(s).append(
                    {QStringLiteral("r1"), {ChatMessage::assistant(), QStringLiteral("t1")}});
                StateSetup::backgroundRuns(s).append(
                    {QStringLiteral("r2"), {ChatMessage::assistant(), QStringLiteral("t1")}});
            });
        },
        QSize(composerWidth, 0));
    // The slash word stands at the end of other text here, not at the start of the field, and one
    // press of Down moves the highlight off its first position.
    add(
        QStringLiteral("composer/slash-menu"),
        [] { return slashComposer(QStringLiteral("Every Monday /re"), 1); }, QSize(composerWidth, 0));
    // None of the gallery's commands begins with "/weather", so this is the menu with nothing to
    // offer.
    add(
        QStringLiteral("composer/slash-no-match"),
        [] { return slashComposer(QStringLiteral("/weather"), 0); }, QSize(composerWidth, 0));
    add(
        QStringLiteral("composer/listening"), [] { return listeningComposer(); }, QSize(composerWidth, 0));
    add(
        QStringLiteral("composer/bubble-chips-edited"),
        [] {
            auto message = ChatMessage::user(QStringLiteral("Here are my March statements — what changed "
                                                            "against February?"));
            message->attachments = {attachment("f1", "statement-march.pdf", "pdf", 482133),
                                    attachment("f2", "statement-february.pdf", "pdf", 455001),
                                    attachment("f4", "notes.txt", "text", 812)};
            message->edited = true;
            return bubble(message, false);
        },
        QSize(composerWidth, 0));
    add(
        QStringLiteral("composer/bubble-short"),
        [] { return bubble(ChatMessage::user(QStringLiteral("Thanks!")), false); }, QSize(composerWidth, 0));
    // Only the status differs from a plain bubble; it is set before the view sees the message.
    add(
        QStringLiteral("composer/bubble-sending"),
        [] {
            auto message = ChatMessage::user(QStringLiteral("Plan my week around the dentist on Tuesday"));
            message->status = sendingStatus;
            return bubble(message, false);
        },
        QSize(composerWidth, 0));
    add(
        QStringLiteral("composer/bubble-edit-box"),
        [] {
            return bubble(
                ChatMessage::user(QStringLiteral("Plan a weekend in Lisbon\nwith two museum visits")), true);
        },
        QSize(composerWidth, 0));
}

} // namespace gallery
