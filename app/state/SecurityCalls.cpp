/*
 * Carries out the account's security, family and trusted-contact requests and turns the answers
 * into records or a plain failure. Changes to the password or the authenticator go through
 * thenProfile, so the profile is fresh before `done` runs. Calls that need a follow-up on the
 * state are bound to the state and guard `context` with a QPointer; the others are bound to
 * `context` directly and need no guard. Long answers are read by getRecord with a reader that
 * captures nothing. An answer that cannot be read becomes an error, so it does not look like an
 * empty result.
 */
#include "SecurityCalls.h"

#include "AppState.h"

#include "CallAnswers.h"
#include "api/Endpoints.h"

#include <QPointer>

using namespace calls;

namespace security {

namespace {

ApiException unreadable() {
    return ApiException::format(QStringLiteral("The answer could not be read."));
}

// After a change of the sign-in methods: the profile (bound to the state), then `done` while
// `context` lives. A failure skips the reload.
KeltoApi::JsonCallback thenProfile(AppState* state, QObject* context, std::function<void(Failure)> done) {
    // `context` may be destroyed during the request or during the reload, so it is tested again in
    // the inner callback. The state is a raw pointer and stays valid because the request is bound
    // to that same state.
    return [state, context = QPointer<QObject>(context), done = std::move(done)](ApiResult<Json> result) {
        if (!result.ok()) {
            if (context && done) done(result.error());
            return;
        }
        state->loadMe([context, done] {
            if (context && done) done(std::nullopt);
        });
    };
}

std::string text(const QString& value) {
    return json::toStd(value);
}

} // namespace

// The reader runs on another thread, so it must stay free of captures and must not touch `state`
// or `context`. Only `done` deals with the caller's objects.
void loadSessions(AppState& state, QObject* context,
                  std::function<void(ApiResult<QList<SessionInfo>>)> done) {
    // Read off the window's thread, where the parser left it: a list of sessions can be long.
    state.api()->getRecord<QList<SessionInfo>>(
        endpoints::meSessions(), std::nullopt, context,
        firstOfMapsOnly<SessionInfo>([](const auto& map) { return SessionInfo::fromJson(keptValue(map)); },
                                     QStringLiteral("The answer could not be read.")),
        std::move(done));
}

void endSession(AppState& state, const QString& sessionId, QObject* context,
                std::function<void(Failure)> done) {
    // Nothing is reloaded here: a caller showing the list has to drop the ended session itself or
    // call loadSessions again.
    state.api()->del(endpoints::meSession(sessionId), context, failureOnly(std::move(done)));
}

void endAllSessions(AppState& state, QObject* context, std::function<void(Failure)> done) {
    state.api()->del(
        endpoints::meSessions(), &state,
        [&state, context = QPointer<QObject>(context), done = std::move(done)](ApiResult<Json> result) {
            if (!result.ok()) {
                if (context && done) done(result.error());
                return;
            }
            // Only `done` depends on `context`. The sign-out below stands outside this test, so
            // the device does not keep a session the service has ended when the dialog was closed
            // meanwhile.
            if (context && done) done(std::nullopt);
            // The service has ended this session too: asking it again would only fail.
            state.logout(false);
        });
}

void setPassword(AppState& state, const QString& newPassword, const std::optional<QString>& currentPassword,
                 QObject* context, std::function<void(Failure)> done) {
    Json body{{"new_password", text(newPassword)}};
    // The key is left out altogether when no current password is given, which differs from sending
    // an empty text: an optional holding "" is still sent as "".
    if (currentPassword) body["current_password"] = text(*currentPassword);
    state.api()->post(endpoints::mePassword(), body, &state, thenProfile(&state, context, std::move(done)));
}

void removePassword(AppState& state, const QString& currentPassword, QObject* context,
                    std::function<void(Failure)> done) {
    state.api()->deleteWithBody(endpoints::mePassword(), Json{{"current_password", text(currentPassword)}},
                                &state, thenProfile(&state, context, std::move(done)));
}

void startTotpSetup(AppState& state, QObject* context, std::function<void(ApiResult<TotpSetup>)> done) {
    state.api()->post(endpoints::meTotpSetup(), context, [done = std::move(done)](ApiResult<Json> result) {
        if (!done) return;
        if (!result.ok()) return done(result.error());
        // A successful answer can still lack a usable setup. It is then reported as an error, so
        // `done` never gets a half-filled TotpSetup.
        std::optional<TotpSetup> setup = TotpSetup::read(result.value());
        if (!setup) return done(unreadable());
        done(std::move(*setup));
    });
}

void enableTotp(AppState& state, const QString& code, QObject* context, std::function<void(Failure)> done) {
    state.api()->post(endpoints::meTotpEnable(), Json{{"code", text(code)}}, &state,
                      thenProfile(&state, context, std::move(done)));
}

void disableTotp(AppState& state, const QString& code, QObject* context, std::function<void(Failure)> done) {
    state.api()->deleteWithBody(endpoints::meTotp(), Json{{"code", text(code)}}, &state,
                                thenProfile(&state, context, std::move(done)));
}

void loadFamily(AppState& state, QObject* context, std::function<void(ApiResult<FamilyRecord>)> done) {
    // Read off the window's thread; the lists in the answer are kept to their first records.
    state.api()->getRecord<FamilyRecord>(
        endpoints::meFamily(), std::nullopt, context,
        [](const json::Answer& answer) -> ApiResult<FamilyRecord> {
            // The generic lambda lets the same reading code accept whichever form of the parsed
            // root the answer holds; keptValue adapts it for FamilyRecord.
            std::optional<FamilyRecord> record =
                answer.read([](const auto& root) { return FamilyRecord::read(keptValue(root)); });
            if (!record) return unreadable();
            return std::move(*record);
        },
        std::move(done));
}

void inviteFamilyMember(AppState& state, const QString& email, const QString& name, const QString& role,
                        QObject* context, std::function<void(ApiResult<bool>)> done) {
    state.api()->post(endpoints::meFamily(),
                      Json{{"email", text(email)}, {"name", text(name)}, {"role", text(role)}}, context,
                      [done = std::move(done)](ApiResult<Json> result) {
                          if (!done) return;
                          if (!result.ok()) return done(result.error());
                          // False means that the invitation was made but the answer did not
                          // confirm an e-mail; a refused invitation arrives as an error instead.
                          // The map test comes first, so an answer of another kind also gives
                          // false.
                          done(result.value().is_object() && json::onlyTrue(result.value(), "emailed"));
                      });
}

void acceptFamilyInvitation(AppState& state, const QString& invitationId, QObject* context,
                            std::function<void(Failure)> done) {
    state.api()->post(
        endpoints::meFamilyAccept(invitationId), &state,
        [&state, context = QPointer<QObject>(context), done = std::move(done)](ApiResult<Json> result) {
            if (!result.ok()) {
                if (context && done) done(result.error());
                return;
            }
            // Joining a family can change the lock and the parent's controls, which are part of
            // the settings, so these are reloaded and not the profile. Bound to the state, the
            // reload starts even when `context` is gone.
            state.loadPrefs([context, done] {
                if (context && done) done(std::nullopt);
            });
        });
}

void saveTeenControl(AppState& state, const QString& memberId, const Json& change, QObject* context,
                     std::function<void(ApiResult<Json>)> done) {
    state.api()->patch(endpoints::meFamilyMember(memberId), change, context,
                       [done = std::move(done)](ApiResult<Json> result) {
                           if (!done) return;
                           if (!result.ok()) return done(result.error());
                           const Json* controls =
                               result.value().is_object() ? json::find(result.value(), "controls") : nullptr;
                           // An answer without a "controls" map is still a success, since the
                           // change was accepted. A caller must therefore not take the empty map
                           // to mean that the controls were cleared.
                           done(controls && controls->is_object() ? *controls : Json::object());
                       });
}

void removeFamilyMember(AppState& state, const QString& memberId, QObject* context,
                        std::function<void(Failure)> done) {
    state.api()->del(endpoints::meFamilyMember(memberId), context, failureOnly(std::move(done)));
}

void loadTrustedContact(AppState& state, QObject* context,
                        std::function<void(ApiResult<std::optional<TrustedContact>>)> done) {
    state.api()->get(endpoints::meTrustedContact(), context,
                     [done = std::move(done)](ApiResult<Json> result) {
                         if (!done) return;
                         if (!result.ok()) return done(result.error());
                         // Two optionals are nested here. The outer one is empty when the answer
                         // could not be read, which becomes an error; the inner one is empty when
                         // no contact is set, which is passed on as a success.
                         auto contact = TrustedContact::read(result.value());
                         if (!contact) return done(unreadable());
                         done(std::move(*contact));
                     });
}

Json trustedContactBody(const TrustedContact& contact, bool over18) {
    // Blank texts become null: "  " is sent as null and " a@b " as "a@b". Name and relationship do
    // not go through this, so a blank name is sent as an empty text.
    const auto orNull = [](const QString& value) -> Json {
        const QString trimmed = value.trimmed();
        return trimmed.isEmpty() ? Json() : Json(json::toStd(trimmed));
    };
    Json body = Json::object();
    body["name"] = text(contact.name.trimmed());
    body["relationship"] = text(contact.relationship.trimmed());
    body["email"] = orNull(contact.email);
    body["phone"] = orNull(contact.phone);
    body["over_18"] = over18;
    return body;
}

// `over18` is a separate argument because the body takes it from the caller and not from the
// contact record.
void saveTrustedContact(AppState& state, const TrustedContact& contact, bool over18, QObject* context,
                        std::function<void(Failure)> done) {
    state.api()->put(endpoints::meTrustedContact(), trustedContactBody(contact, over18), context,
                     failureOnly(std::move(done)));
}

void removeTrustedContact(AppState& state, QObject* context, std::function<void(Failure)> done) {
    state.api()->del(endpoints::meTrustedContact(), context, failureOnly(std::move(done)));
}

} // namespace security
