#pragma once

#include "api/ApiResult.h"
#include "models/FamilyRecord.h"
#include "models/SecurityRecords.h"
#include "models/TrustedContact.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class AppState;
class QObject;

// The calls of the security, parental-controls and trusted-contact sections. Answers go to
// `context` and are dropped once it is gone; no failure reaches the banner. A follow-up reload
// (the profile, the settings) or signing out belongs to the state and runs whether or not `context`
// lives; `done` follows it. Typed passwords and codes go only into the request body.
namespace security {

using Failure = std::optional<ApiException>;

// The account's sessions in the service's order; an answer that is not a list of maps fails.
void loadSessions(AppState& state, QObject* context, std::function<void(ApiResult<QList<SessionInfo>>)> done);
void endSession(AppState& state, const QString& sessionId, QObject* context,
                std::function<void(Failure)> done);
// Ends every session; after a success `done` runs first and then this device signs out without
// asking the service again. A failure leaves the user signed in.
void endAllSessions(AppState& state, QObject* context, std::function<void(Failure)> done);
// Sets a new password ("current_password" only when one is given), then reloads the profile.
void setPassword(AppState& state, const QString& newPassword, const std::optional<QString>& currentPassword,
                 QObject* context, std::function<void(Failure)> done);
// DELETE with the current password in its body, then the profile.
void removePassword(AppState& state, const QString& currentPassword, QObject* context,
                    std::function<void(Failure)> done);
// Starts setting up an authenticator app: its key and setup link.
void startTotpSetup(AppState& state, QObject* context, std::function<void(ApiResult<TotpSetup>)> done);
// Confirms, or turns off, the authenticator app with a code; then the profile.
void enableTotp(AppState& state, const QString& code, QObject* context, std::function<void(Failure)> done);
void disableTotp(AppState& state, const QString& code, QObject* context, std::function<void(Failure)> done);

// The family record; an answer that is not a map fails.
void loadFamily(AppState& state, QObject* context, std::function<void(ApiResult<FamilyRecord>)> done);
// `done` gets whether the invitation was e-mailed.
void inviteFamilyMember(AppState& state, const QString& email, const QString& name, const QString& role,
                        QObject* context, std::function<void(ApiResult<bool>)> done);
// Accepts an invitation, then reloads the settings (the lock and the parent's controls).
void acceptFamilyInvitation(AppState& state, const QString& invitationId, QObject* context,
                            std::function<void(Failure)> done);
// Sends one changed control of a teen; `done` gets the answer's "controls" (an empty map when it
// names none).
void saveTeenControl(AppState& state, const QString& memberId, const Json& change, QObject* context,
                     std::function<void(ApiResult<Json>)> done);
void removeFamilyMember(AppState& state, const QString& memberId, QObject* context,
                        std::function<void(Failure)> done);

// The contact, none when none is set; an answer that cannot be read fails, so it is never taken
// for "no contact".
void loadTrustedContact(AppState& state, QObject* context,
                        std::function<void(ApiResult<std::optional<TrustedContact>>)> done);
// Stores the contact: the texts trimmed, an empty e-mail or phone sent as null.
void saveTrustedContact(AppState& state, const TrustedContact& contact, bool over18, QObject* context,
                        std::function<void(Failure)> done);
void removeTrustedContact(AppState& state, QObject* context, std::function<void(Failure)> done);
// The body saveTrustedContact sends, keys in the service's order.
Json trustedContactBody(const TrustedContact& contact, bool over18);

} // namespace security
