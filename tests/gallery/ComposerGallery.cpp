#include "Gallery.h"

#include "screens/conversation/Composer.h"
#include "screens/conversation/UserBubble.h"
#include "state/AppState.h"
#include "ui/GrowingTextEdit.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPushButton>
#include <QToolButton>

namespace gallery {

namespace {

constexpr int composerWidth = 780;

// Each entry has a state of its own, so one entry's queue or uploads never show in another.
AppState& freshState() {
    auto* made = new AppState(qApp);
    made->api->setBaseUrl(QStringLiteral("https://api.example"));
    return *made;
}

ChatMessagePtr liveAnswer() {
    auto answer = ChatMessage::assistant();
    answer->streaming = true;
    return answer;
}

Json attachment(const char* id, const char* name, const char* kind, int size) {
    return Json{
        {"id", id}, {"name", name}, {"kind", kind}, {"size", size}, {"url", std::string("/files/") + name}};
}

QWidget* composer(const std::function<void(AppState&)>& setUp, const QString& typed = {}) {
    AppState& state = freshState();
    setUp(state);
    auto* view = new Composer(state);
    if (!typed.isEmpty()) view->field()->setText(typed);
    view->refresh();
    return view;
}

QWidget* bubble(const ChatMessagePtr& message, bool edit) {
    AppState& state = freshState();
    state.messages = {message};
    auto* view = new UserBubble(state);
    view->setMessage(message);
    if (edit) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(view, &enter);
        view->findChild<QToolButton*>(QStringLiteral("editMessage"))->click();
        // The edit field measures its lines at its real width, over a few turns of the loop.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(composerWidth, view->heightForWidth(composerWidth));
        view->show();
        settle([] { return false; }, 100);
    }
    return view;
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
    add(
        QStringLiteral("composer/queue-and-attachments"),
        [] {
            return composer(
                [](AppState& s) {
                    s.messages = {ChatMessage::user(QStringLiteral("Summarise my statements")), liveAnswer()};
                    s.sendQueue = {
                        QStringLiteral("Then draft a reply to the bank"),
                        QStringLiteral("And remind me on Friday to check the transfer went through, "
                                       "with a long text that has to be cut at the end of the line")};
                    s.pendingAttachments = {attachment("f1", "statement-march.pdf", "pdf", 482133),
                                            attachment("f2", "budget.xlsx", "sheet", 20480)};
                },
                QStringLiteral("Also check"));
        },
        QSize(composerWidth, 0));
    add(
        QStringLiteral("composer/queue-paused-uploading"),
        [] {
            return composer([](AppState& s) {
                s.sendQueue = {QStringLiteral("Book the table for four"), QStringLiteral("Send the invite")};
                s.queuePaused = true;
                s.pendingAttachments = {attachment("f3", "receipt.jpg", "image", 1843200)};
                s.uploading = true;
                s.backgroundRuns.append(
                    {QStringLiteral("r1"), {ChatMessage::assistant(), QStringLiteral("t1")}});
                s.backgroundRuns.append(
                    {QStringLiteral("r2"), {ChatMessage::assistant(), QStringLiteral("t1")}});
            });
        },
        QSize(composerWidth, 0));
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
    add(
        QStringLiteral("composer/bubble-edit-box"),
        [] {
            return bubble(
                ChatMessage::user(QStringLiteral("Plan a weekend in Lisbon\nwith two museum visits")), true);
        },
        QSize(composerWidth, 0));
}

} // namespace gallery
