#pragma once

#include "api/ApiResult.h"
#include "models/LearningRecord.h"

#include <QString>
#include <functional>
#include <optional>

class AppState;
class QObject;

// The learning screen's own calls. Answers go to `context` and are dropped once it is gone; no
// failure reaches the banner. Proposal ids and skill names go into paths as one segment each.
namespace learning {

using Failure = std::optional<ApiException>;

// The learning record; any failure, or a reply that is not a map, gives an empty record.
void load(AppState& state, QObject* context, std::function<void(LearningRecord)> done);
// Starts a learning pass at once.
void run(AppState& state, QObject* context, std::function<void(ApiResult<LearningPass>)> done);
void publish(AppState& state, const QString& proposalId, const QString& instructions, QObject* context,
             std::function<void(Failure)> done);
void dismiss(AppState& state, const QString& proposalId, QObject* context, std::function<void(Failure)> done);
// The published skill's instructions.
void readSkill(AppState& state, const QString& name, QObject* context,
               std::function<void(ApiResult<QString>)> done);
void saveSkill(AppState& state, const QString& name, const QString& content, QObject* context,
               std::function<void(Failure)> done);
void removeSkill(AppState& state, const QString& name, QObject* context, std::function<void(Failure)> done);

} // namespace learning
