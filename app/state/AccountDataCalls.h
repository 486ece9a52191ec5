#pragma once

#include "api/ApiResult.h"
#include "base/Json.h"
#include "models/AccountFigures.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class AppState;
class QObject;

// The account area's own data: figures fetched each time they are shown, the shared links and
// archived chats, the operations on all chats, the export and the stored files. Answers go to
// `context` and are dropped once it is gone; no failure reaches the banner. An answer of the wrong
// form (not a map; not a list of maps) fails like a service error.
namespace accountdata {

using Failure = std::optional<ApiException>;

void loadAnalytics(AppState& state, int days, QObject* context,
                   std::function<void(ApiResult<AnalyticsFigures>)> done);
void loadUsage(AppState& state, QObject* context, std::function<void(ApiResult<UsageFigures>)> done);
void loadStorage(AppState& state, QObject* context, std::function<void(ApiResult<StorageFigures>)> done);
void loadSharedLinks(AppState& state, QObject* context,
                     std::function<void(ApiResult<QList<SharedLink>>)> done);
void deleteSharedLink(AppState& state, const QString& token, QObject* context,
                      std::function<void(Failure)> done);
void loadArchivedChats(AppState& state, QObject* context,
                       std::function<void(ApiResult<QList<ArchivedChat>>)> done);
// Brings the chat back, then reloads the thread list (also when `context` is gone); a failure
// skips the reload.
void unarchiveChat(AppState& state, const QString& threadId, QObject* context,
                   std::function<void(Failure)> done);
void deleteChatForever(AppState& state, const QString& threadId, QObject* context,
                       std::function<void(Failure)> done);
// Archives, or deletes for good, every chat; then reloads the thread list and starts an empty
// conversation (whether or not `context` lives), and hands `done` the count the service names
// ("0" when it names none). A failure changes nothing.
void archiveAllChats(AppState& state, QObject* context, std::function<void(ApiResult<QString>)> done);
void deleteAllChats(AppState& state, QObject* context, std::function<void(ApiResult<QString>)> done);
// Fetches everything the account holds and offers it in the save dialog as indented JSON, named
// after the clock's local date; `done` follows the hand-over. A failure (an answer over the
// client's size cap included) offers nothing.
void exportData(AppState& state, QObject* context, std::function<void(Failure)> done);
// The export's text: two blanks per level, text kept as it is (only what JSON requires is
// escaped), any JSON value.
QString exportText(const Json& answer);
// "quenfold-export-YYYY-MM-DD.json" of the date `now` has in its own zone.
QString exportFileName(const QDateTime& now);
void deleteStoredFile(AppState& state, const QString& fileId, QObject* context,
                      std::function<void(Failure)> done);

} // namespace accountdata
