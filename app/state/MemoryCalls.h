#pragma once

#include "api/ApiResult.h"
#include "models/MemoryFact.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class AppState;
class QObject;

// The memory editor's calls: the agent's notes file and the facts it recalls. Answers go to
// `context` and are dropped once it is gone; no failure reaches the banner.
namespace memory {

using Failure = std::optional<ApiException>;

// The notes file. A 404 or an answer without "content" is an empty file; any other failure, and an
// answer that is not a map, fails, so a file that could not be read is never taken for an empty one.
void loadNotes(AppState& state, QObject* context, std::function<void(ApiResult<QString>)> done);
void saveNotes(AppState& state, const QString& text, QObject* context, std::function<void(Failure)> done);
// The maps of a list answer (another answer gives none).
void loadFacts(AppState& state, QObject* context, std::function<void(ApiResult<QList<MemoryFact>>)> done);
void addFact(AppState& state, const QString& text, QObject* context, std::function<void(Failure)> done);
void forgetFact(AppState& state, const QString& factId, QObject* context, std::function<void(Failure)> done);

} // namespace memory
