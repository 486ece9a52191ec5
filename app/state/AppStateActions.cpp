#include "AppStatePrivate.h"

#include "services/BrowserServices.h"
#include "services/ClientActions.h"

#include "platform/Clipboard.h"
#include "platform/PlatformRegistry.h"

// The client actions of a run and the small operations they use.

void AppState::Private::runClientAction(const ChatMessagePtr& message, const ClientAction& action,
                                        std::optional<qsizetype> noteIndex) {
    m_clientActions->run(action, [this, message, noteIndex](const std::optional<QString>& note) {
        // The result belongs to the note this action left, whichever note is last by now.
        if (!note || !noteIndex || *noteIndex >= message->actionNotes.size()) return;
        message->actionNotes[*noteIndex] = *note;
        q->notifyMessage(message, MessagePart::actions);
    });
}

void AppState::navigate(const QString& to, const std::optional<QString>& id) {
    if (to == QLatin1String("dashboards")) newThread();
    Q_EMIT navRequests(NavRequest{to, id});
}

void AppState::showToast(const QString& text) {
    Q_EMIT toasts(AppToast{text});
}

void AppState::scrollTo(const QString& target) {
    Q_EMIT scrollCommands(target);
}

void AppState::copyText(const QString& text, std::function<void(bool)> done) {
    auto* clipboard =
        PlatformRegistry::instance().get<Clipboard>(QString::fromLatin1(PlatformNames::clipboard));
    const bool copied = clipboard && clipboard->setText(text);
    if (done) done(copied);
}

void AppState::downloadText(const QString& fileName, const QString& text, const QString& mime,
                            std::function<void(bool)> done) {
    d->m_services->downloadText(fileName, text, mime, this,
                                [done = std::move(done)](BrowserServices::SaveOutcome outcome) {
                                    if (done) done(outcome == BrowserServices::SaveOutcome::Saved);
                                });
}

void AppState::highlightCategory(const QString& id) {
    // An action without an id names no category; counting a use of "" would only litter the
    // stored use counts.
    if (id.isEmpty()) return;
    setActiveCategory(id, std::nullopt, true);
}
