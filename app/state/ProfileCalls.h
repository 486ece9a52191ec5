#pragma once

#include "api/ApiResult.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class AppState;
class QObject;

// The calls of the profile dialog and the account section: the name, the picture, the e-mail
// address, the model keys and the account itself. Answers go to `context` and are dropped once it
// is gone; no failure reaches the banner. A change that succeeded reloads the profile before
// `done` (the reload belongs to the state and ends even when `context` is gone); a failure skips
// the reload.
namespace profile {

using Failure = std::optional<ApiException>;

// PATCH the display name and the username, sent as given.
void save(AppState& state, const QString& displayName, const QString& username, QObject* context,
          std::function<void(Failure)> done);
void uploadAvatar(AppState& state, const QString& fileName, const QByteArray& bytes,
                  const QString& contentType, QObject* context, std::function<void(Failure)> done);
void removeAvatar(AppState& state, QObject* context, std::function<void(Failure)> done);
// The path of one picture chosen in the open dialog; empty when none was chosen.
void pickImage(AppState& state, QObject* context, std::function<void(QString path)> done);
// Asks for a code at the new address; `done` gets the service's development code, if any.
void requestEmailChange(AppState& state, const QString& email, QObject* context,
                        std::function<void(ApiResult<std::optional<QString>>)> done);
void verifyEmailChange(AppState& state, const QString& email, const QString& code, QObject* context,
                       std::function<void(Failure)> done);
void addModelKey(AppState& state, const QString& provider, const QString& key, QObject* context,
                 std::function<void(Failure)> done);
void removeModelKey(AppState& state, const QString& provider, QObject* context,
                    std::function<void(Failure)> done);
// Deletes the account, then signs out (ending the session on the service) before `done`; a
// refused deletion keeps the session.
void deleteAccount(AppState& state, QObject* context, std::function<void(Failure)> done);

} // namespace profile
