#pragma once

#include "api/ApiResult.h"
#include "models/ComputerRecords.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class AppState;
class QObject;

// The computer screen's own calls. Answers go to `context` and are dropped once it is gone; no
// failure reaches the banner and nothing of the state changes.
namespace computer {

using Failure = std::optional<ApiException>;

// The recent commands (oldest first) and the computer's status.
struct History {
    QList<Receipt> receipts;
    std::optional<ComputerStatus> status;
};

// The last 100 commands, then the status. Any failure, or a command list that is not a list,
// gives no receipts and no status.
void loadHistory(AppState& state, QObject* context, std::function<void(History)> done);
// Runs one command with the service's 60-second limit.
void run(AppState& state, const QString& command, QObject* context,
         std::function<void(ApiResult<Receipt>)> done);

// The entries of a folder ("" is the root) in the service's order; any failure gives none.
void listFiles(AppState& state, const QString& folder, QObject* context,
               std::function<void(QList<FileEntry>)> done);
void readFile(AppState& state, const QString& path, QObject* context,
              std::function<void(ApiResult<FileRecord>)> done);
void writeFile(AppState& state, const QString& path, const QString& content, QObject* context,
               std::function<void(Failure)> done);
void deleteFile(AppState& state, const QString& path, QObject* context, std::function<void(Failure)> done);
// Attaches the file to the conversation (none when no conversation is open); `done` gets the
// text to show: the service's note, or the attached name followed by the success words.
void exportFile(AppState& state, const QString& path, const std::optional<QString>& threadId,
                QObject* context, std::function<void(ApiResult<QString>)> done);
// A query value form-encoded: a blank is "+", everything but letters, digits and "-._~" is
// percent-encoded.
QString formComponent(const QString& value);

// The saved tools in the service's order; any failure gives none.
void loadTools(AppState& state, QObject* context, std::function<void(QList<SavedTool>)> done);
void showTool(AppState& state, const QString& name, QObject* context,
              std::function<void(ApiResult<ToolScript>)> done);
void runTool(AppState& state, const QString& name, const Json& args, QObject* context,
             std::function<void(ApiResult<ToolRun>)> done);
void deleteTool(AppState& state, const QString& name, QObject* context, std::function<void(Failure)> done);

} // namespace computer
