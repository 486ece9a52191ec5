/*
 * Sends the computer's requests through the state's api and turns the replies into records for the
 * caller's `done`. Long lists are read with getRecord, whose reader works on the raw answer;
 * single replies arrive as Json and go through mapOrEmpty before a record is built. The reply
 * handlers written out here test `done` first, so an empty one is allowed. Only loadHistory chains
 * two requests; the others send one each and keep nothing between calls.
 */
#include "ComputerCalls.h"

#include "AppState.h"
#include "CallAnswers.h"
#include "api/Endpoints.h"

#include <QUrl>
#include <algorithm>

using namespace calls;

namespace computer {

void loadHistory(AppState& state, QObject* context, std::function<void(History)> done) {
    // The second request is sent from the first one's callback, which holds this pointer instead
    // of a reference to the state.
    KeltoApi* api = state.api();
    // The lists of the computer can be long: they are read off the window's thread, where the
    // parser left them. An empty body is an empty list; anything else but a list gives no history.
    api->getRecord<std::optional<QList<Receipt>>>(
        endpoints::computerCommands(), ApiQuery{{QStringLiteral("limit"), QStringLiteral("100")}}, context,
        [](const json::Answer& answer) -> std::optional<QList<Receipt>> {
            // No value here means a wrong shape, which the callback below must tell apart from an
            // empty list: the first ends the load, the second still goes on to ask for the status.
            if (!answer.read([](const auto& root) { return root.is_array() || root.is_null(); }))
                return std::nullopt;
            return answerList<Receipt>(answer);
        },
        [api, context, done = std::move(done)](ApiResult<std::optional<QList<Receipt>>> commands) {
            if (!done) return;
            if (!commands.ok() || !commands.value()) return done(History{});
            QList<Receipt> receipts = std::move(*commands.value());
            // The reply is taken as newest first, and History promises oldest first: commands 3,
            // 2, 1 become 1, 2, 3.
            std::reverse(receipts.begin(), receipts.end());
            api->get(endpoints::computer(), context,
                     [done, receipts = std::move(receipts)](ApiResult<Json> status) {
                         if (!status.ok()) return done(History{});
                         // The lambda is not mutable, so its captured receipts are const and are
                         // copied here; QList shares its data, which keeps the copy cheap.
                         History history{receipts, std::nullopt};
                         // A status reply that is not a map leaves only the status unset and keeps
                         // the receipts, unlike a failed request, which drops both.
                         if (status.value().is_object())
                             history.status = ComputerStatus::fromJson(status.value());
                         done(std::move(history));
                     });
        });
}

void run(AppState& state, const QString& command, QObject* context,
         std::function<void(ApiResult<Receipt>)> done) {
    // The limit is only sent along in the body; no timer is started here.
    const Json body = {{"command", json::toStd(command)}, {"timeout_s", 60}};
    state.api()->post(endpoints::computerRun(), body, context,
                      [done = std::move(done)](ApiResult<Json> result) {
                          if (!done) return;
                          if (!result.ok()) return done(result.error());
                          done(Receipt::fromJson(mapOrEmpty(result.value())));
                      });
}

void listFiles(AppState& state, const QString& folder, QObject* context,
               std::function<void(QList<FileEntry>)> done) {
    state.api()->getRecord<QList<FileEntry>>(
        endpoints::computerFiles(), ApiQuery{{QStringLiteral("path"), folder}}, context,
        [](const json::Answer& answer) {
            return answer.read([](const auto& root) {
                // A null "items" reads as no list, as a missing one does.
                const auto items = json::find(root, "items");
                // Missing items count as a success with no entries, so `done` cannot tell such a
                // reply from an empty folder.
                return items ? objectsOf<FileEntry>(*items) : QList<FileEntry>{};
            });
        },
        listOrEmpty(std::move(done)));
}

void readFile(AppState& state, const QString& path, QObject* context,
              std::function<void(ApiResult<FileRecord>)> done) {
    // The path is captured by value because the caller's string may be gone when the reply comes.
    state.api()->get(endpoints::computerFile(), {{QStringLiteral("path"), path}}, context,
                     [path, done = std::move(done)](ApiResult<Json> result) {
                         if (!done) return;
                         if (!result.ok()) return done(result.error());
                         FileRecord file = FileRecord::fromJson(mapOrEmpty(result.value()));
                         // The editor saves back to the path it asked for.
                         if (file.path.isEmpty()) file.path = path;
                         done(std::move(file));
                     });
}

void writeFile(AppState& state, const QString& path, const QString& content, QObject* context,
               std::function<void(Failure)> done) {
    const Json body = {{"path", json::toStd(path)}, {"content", json::toStd(content)}};
    state.api()->put(endpoints::computerFile(), body, context, failureOnly(std::move(done)));
}

QString formComponent(const QString& value) {
    // The blank is left out of the percent-encoding so that the second step can turn it into "+".
    // A real "+" has become "%2B" by then, so the two stay distinct: "a b+c" gives "a+b%2Bc".
    return QString::fromLatin1(QUrl::toPercentEncoding(value, " ").replace(' ', '+'));
}

void deleteFile(AppState& state, const QString& path, QObject* context, std::function<void(Failure)> done) {
    // The path is written into the query by hand, so it must be encoded first: a "&" or "#" in a
    // file name would otherwise end the value early. "a&b" is sent as "a%26b".
    state.api()->del(endpoints::computerFile() + QStringLiteral("?path=") + formComponent(path), context,
                     failureOnly(std::move(done)));
}

void exportFile(AppState& state, const QString& path, const std::optional<QString>& threadId,
                QObject* context, std::function<void(ApiResult<QString>)> done) {
    // The thread_id key is sent even without a conversation, as null, instead of being left out.
    Json body = {{"path", json::toStd(path)}, {"thread_id", nullptr}};
    if (threadId) body["thread_id"] = json::toStd(*threadId);
    state.api()->post(endpoints::computerExport(), body, context,
                      [done = std::move(done)](ApiResult<Json> result) {
                          if (!done) return;
                          if (!result.ok()) return done(result.error());
                          const Json& reply = mapOrEmpty(result.value());
                          // An empty note counts as no note, so the caller is not given a blank
                          // message. Without one, the name "a.txt" gives "a.txt is attached to the
                          // chat as a download."
                          if (const auto note = json::textOrNone(reply, "note"); note && !note->isEmpty())
                              return done(*note);
                          done(json::textOrNone(reply, "name").value_or(QString()) +
                               QStringLiteral(" is attached to the chat as a download."));
                      });
}

void loadTools(AppState& state, QObject* context, std::function<void(QList<SavedTool>)> done) {
    // answerList is the reader as it stands, without loadHistory's shape test, since `done` takes
    // a plain list and has no way to report a wrong shape.
    state.api()->getRecord<QList<SavedTool>>(endpoints::computerTools(), std::nullopt, context,
                                             &answerList<SavedTool>, listOrEmpty(std::move(done)));
}

void showTool(AppState& state, const QString& name, QObject* context,
              std::function<void(ApiResult<ToolScript>)> done) {
    state.api()->get(endpoints::computerTool(name), context,
                     [done = std::move(done)](ApiResult<Json> result) {
                         if (!done) return;
                         if (!result.ok()) return done(result.error());
                         done(ToolScript::fromJson(mapOrEmpty(result.value())));
                     });
}

void runTool(AppState& state, const QString& name, const Json& args, QObject* context,
             std::function<void(ApiResult<ToolRun>)> done) {
    // The arguments are nested under "args" exactly as the caller gave them; their shape is not
    // checked here.
    state.api()->post(endpoints::computerToolRun(name), Json{{"args", args}}, context,
                      [done = std::move(done)](ApiResult<Json> result) {
                          if (!done) return;
                          if (!result.ok()) return done(result.error());
                          done(ToolRun::fromJson(mapOrEmpty(result.value())));
                      });
}

void deleteTool(AppState& state, const QString& name, QObject* context, std::function<void(Failure)> done) {
    // Uses the same address as showTool; only the verb differs.
    state.api()->del(endpoints::computerTool(name), context, failureOnly(std::move(done)));
}

} // namespace computer
