/*
 * Builds the network screen's requests and turns each JSON answer into a record, a flag or an
 * error for `done`. Short answers arrive as Json and are checked in the callback, while long ones
 * go through getRecord, whose reader makes the record before `done` gets it. Blank optional
 * filters and settings are left out of a request instead of being sent empty. The functions share
 * no data of their own and load nothing again after a change, so the caller decides what to
 * refresh.
 */
#include "NetworkCalls.h"

#include "AppState.h"
#include "CallAnswers.h"
#include "api/Endpoints.h"

using namespace calls;

// The network screen's calls: answered to the screen itself and never to the banner.

namespace network {

void loadOverview(AppState& state, QObject* context, std::function<void(NetworkOverview)> done) {
    state.api()->get(endpoints::networkOverview(), context, [done = std::move(done)](ApiResult<Json> result) {
        // `done` takes a bare overview, so the caller cannot tell a failed request from an account
        // without contacts. The value is passed on without a map check here, which leaves other
        // shapes of answer to NetworkOverview::fromJson.
        if (done) done(result.ok() ? NetworkOverview::fromJson(result.value()) : NetworkOverview{});
    });
}

void startLink(AppState& state, QObject* context, std::function<void(ApiResult<QString>)> done) {
    state.api()->post(
        endpoints::networkLinkedInLink(), Json::object(), context,
        [done = std::move(done)](ApiResult<Json> result) {
            if (!done) return;
            if (!result.ok()) return done(result.error());
            // An answer that is no map is swapped for an empty object, so that the lookup by key
            // always has a map to work on: `[]` ends as the empty text, just as `{}` does. Only a
            // failed request becomes an error, so a caller has to test for an empty address as
            // well.
            done(json::textOrNone(result.value().is_object() ? result.value() : Json::object(), "url")
                     .value_or(QString()));
        });
}

void confirmLink(AppState& state, QObject* context, std::function<void(ApiResult<LinkConfirmation>)> done) {
    state.api()->post(endpoints::networkLinkedInConfirm(), context,
                      [done = std::move(done)](ApiResult<Json> result) {
                          if (done) done(readMap(std::move(result), &LinkConfirmation::fromJson));
                      });
}

void unlink(AppState& state, QObject* context, std::function<void(bool)> done) {
    state.api()->del(endpoints::networkLinkedIn(), context, [done = std::move(done)](ApiResult<Json> result) {
        // The reason of a failure is dropped: false says only that the service did not confirm the
        // change.
        if (done) done(result.ok());
    });
}

void sync(AppState& state, QObject* context, std::function<void(ApiResult<NetworkCounts>)> done) {
    state.api()->post(endpoints::networkSync(), context, [done = std::move(done)](ApiResult<Json> result) {
        // importExport gives the same record type but reads its answer with ofImport, so a change
        // to how counts are read may have to be made in both readers.
        if (done) done(readMap(std::move(result), &NetworkCounts::ofSync));
    });
}

std::optional<QString> importType(const QString& fileName) {
    // Lowering the name first lets "Export.ZIP" match ".zip". Only the end counts, so
    // "people.csv.zip" is a zip and "people.csv.txt" gives none. The content of the file plays no
    // part.
    const QString name = fileName.toLower();
    if (name.endsWith(QLatin1String(".zip"))) return QStringLiteral("application/zip");
    if (name.endsWith(QLatin1String(".csv"))) return QStringLiteral("text/csv");
    return std::nullopt;
}

void importExport(AppState& state, const QString& fileName, const QByteArray& bytes, QObject* context,
                  std::function<void(ApiResult<NetworkCounts>)> done) {
    const std::optional<QString> type = importType(fileName);
    if (!type) {
        // This answer comes before importExport returns and without going through `context`,
        // unlike the answer of an upload. A caller must have its own state ready, such as a busy
        // mark, before it makes the call.
        if (done) done(ApiException::format(QStringLiteral("not an export file")));
        return;
    }
    // `type` can be read here without a test, since the branch above returned when it was empty.
    state.api()->uploadTo(endpoints::networkImport(), fileName, bytes, *type, context,
                          [done = std::move(done)](ApiResult<Json> result) {
                              if (done) done(readMap(std::move(result), &NetworkCounts::ofImport));
                          });
}

void savePrefs(AppState& state, const QString& meetingLink, const QString& myName, QObject* context,
               std::function<void(std::optional<ApiException>)> done) {
    // Starting from an object keeps the body a map even when both values are blank. A blank value
    // is left out, so this call does not ask the service to clear a saved one: a link of "  " and
    // a name of " Ana " send only "my_name" with "Ana".
    Json body = Json::object();
    if (!meetingLink.trimmed().isEmpty()) body["meeting_link"] = json::toStd(meetingLink.trimmed());
    if (!myName.trimmed().isEmpty()) body["my_name"] = json::toStd(myName.trimmed());
    state.api()->put(endpoints::networkPrefs(), body, context,
                     [done = std::move(done)](ApiResult<Json> result) {
                         if (!done) return;
                         if (result.ok()) return done(std::nullopt);
                         done(result.error());
                     });
}

namespace {

// The record `read` makes of a long answer, read off the window's thread where the parser left it;
// an answer that is no map fails.
template <typename T, typename Read>
void getMap(AppState& state, const QString& path, const std::optional<ApiQuery>& query, QObject* context,
            std::function<void(ApiResult<T>)> done, Read read) {
    state.api()->getRecord<T>(
        path, query, context,
        [read](const json::Answer& answer) -> ApiResult<T> {
            // The root's type is known only inside this generic callback, so the map test has to
            // happen here, before `read` looks up any key. What `read` returns is converted to the
            // optional: it may give a T, or an optional of its own whose empty value ends in the
            // same failure as an answer of the wrong shape.
            std::optional<T> record = answer.read([&read](const auto& root) -> std::optional<T> {
                if (!root.is_object()) return std::nullopt;
                return read(root);
            });
            if (!record) return ApiException::format(QStringLiteral("the answer is not a map"));
            return std::move(*record);
        },
        std::move(done));
}

} // namespace

void loadToday(AppState& state, bool refresh, const QString& goal, QObject* context,
               std::function<void(ApiResult<TodayPicks>)> done) {
    // Each parameter is sent only when it says something: a refresh with the goal " hiring " gives
    // refresh=true and goal=hiring, while no refresh and a blank goal leave the query empty. There
    // is no refresh=false.
    ApiQuery query;
    if (refresh) query.append({QStringLiteral("refresh"), QStringLiteral("true")});
    if (!goal.trimmed().isEmpty()) query.append({QStringLiteral("goal"), goal.trimmed()});
    getMap<TodayPicks>(state, endpoints::networkToday(), query, context, std::move(done),
                       [](const auto& reply) { return TodayPicks::read(reply); });
}

void searchContacts(AppState& state, const ContactQuery& query, QObject* context,
                    std::function<void(ContactSearch)> done) {
    // Only the limit goes with every search. The text " anna " with a reply owed and no seniority
    // gives q=anna, reply_owed=true and limit=100; a query with nothing set asks for contacts
    // without a filter.
    ApiQuery params;
    if (!query.text.trimmed().isEmpty()) params.append({QStringLiteral("q"), query.text.trimmed()});
    if (query.seniority) params.append({QStringLiteral("seniority"), *query.seniority});
    if (query.replyOwed) params.append({QStringLiteral("reply_owed"), QStringLiteral("true")});
    params.append({QStringLiteral("limit"), QStringLiteral("100")});
    // Read off the window's thread; the contacts are kept to their first records.
    getMap<ContactSearch>(
        state, endpoints::networkContacts(), params, context,
        [done = std::move(done)](ApiResult<ContactSearch> result) {
            if (!done) return;
            if (!result.ok()) {
                // `done` takes no ApiResult, so the failure travels inside the record, be it a
                // failed request or an answer getMap refused. A caller has to look at `error`
                // before it takes an empty search for one without matches.
                ContactSearch failed;
                failed.error = result.error().text();
                return done(failed);
            }
            done(std::move(result).value());
        },
        [](const auto& reply) { return ContactSearch::fromJson(keptValue(reply)); });
}

void loadPerson(AppState& state, const QString& id, QObject* context,
                std::function<void(ApiResult<PersonRecord>)> done) {
    state.api()->get(endpoints::networkContact(id), context,
                     [done = std::move(done)](ApiResult<Json> result) {
                         if (!done) return;
                         // The map check comes first so that the single test below stops both a
                         // failed request and an answer of another shape before fromJson reads it.
                         result = mapOnly(std::move(result));
                         if (!result.ok()) return done(result.error());
                         done(PersonRecord::fromJson(result.value()));
                     });
}

void setOptedOut(AppState& state, const QString& id, bool optedOut, QObject* context,
                 std::function<void(bool)> done) {
    // The body holds just this one field, so the request names nothing else of the contact to
    // change.
    state.api()->patch(endpoints::networkContact(id), Json{{"opted_out", optedOut}}, context,
                       [done = std::move(done)](ApiResult<Json> result) {
                           if (done) done(result.ok());
                       });
}

void loadTrips(AppState& state, const QString& destination, QObject* context,
               std::function<void(ApiResult<TripsReply>)> done) {
    ApiQuery query;
    if (!destination.trimmed().isEmpty())
        query.append({QStringLiteral("destination"), destination.trimmed()});
    // Trips can be many.
    getMap<TripsReply>(state, endpoints::networkTrips(), query, context, std::move(done),
                       [](const auto& root) { return TripsReply::fromJson(root); });
}

void loadCampaigns(AppState& state, QObject* context,
                   std::function<void(ApiResult<CampaignSummaries>)> done) {
    // The list can be long: it is read off the window's thread, where the parser left it, and only
    // its first campaigns become records.
    const QString failure = QStringLiteral("the answer is not a list of campaigns");
    state.api()->getRecord<CampaignSummaries>(
        endpoints::networkCampaigns(), std::nullopt, context,
        [failure](const json::Answer& answer) -> ApiResult<CampaignSummaries> {
            return answer.read([&failure](const auto& list) -> ApiResult<CampaignSummaries> {
                // An empty optional means the answer had the wrong shape and becomes the failure
                // below. An empty list is a different case: it succeeds with no campaigns and
                // nothing more to count.
                std::optional<QList<CampaignSummary>> first = firstOfMaps<CampaignSummary>(
                    list, [](const auto& map) { return CampaignSummary::fromJson(map); });
                if (!first) return ApiException::format(failure);
                CampaignSummaries out{std::move(*first), 0};
                // Counted from the full list after the kept records were moved into `out`: 120
                // entries of which 50 were kept leave 70. The size is cast to a signed type first,
                // so that both sides of the subtraction are signed.
                out.more = qsizetype(list.size()) - out.campaigns.size();
                return out;
            });
        },
        std::move(done));
}

void createCampaign(AppState& state, const CampaignDraft& draft, QObject* context,
                    std::function<void(ApiResult<QString>)> done) {
    state.api()->post(endpoints::networkCampaigns(), draft.body(), context,
                      [done = std::move(done)](ApiResult<Json> result) {
                          if (!done) return;
                          if (!result.ok()) return done(result.error());
                          // An answer that is no map, one without an id and one with an empty id
                          // all end as the same empty text, so the one test below covers them and
                          // `done` never gets an empty id as a success. That failure follows a
                          // request the service accepted, so it does not prove that no campaign
                          // was created.
                          const QString id =
                              result.value().is_object()
                                  ? json::optPlainText(result.value(), "id").value_or(QString())
                                  : QString();
                          if (id.isEmpty())
                              return done(ApiException::format(
                                  QStringLiteral("the service did not name the new campaign")));
                          done(id);
                      });
}

// Sends the same request as addToCampaign but drops the answer's content, for callers that need
// only success or failure. A change to the path or the body belongs in both.
void addCampaignPeople(AppState& state, const QString& campaignId, const QString& question, QObject* context,
                       std::function<void(std::optional<ApiException>)> done) {
    state.api()->post(endpoints::networkCampaignPeople(campaignId), Json{{"question", json::toStd(question)}},
                      context, [done = std::move(done)](ApiResult<Json> result) {
                          if (!done) return;
                          if (result.ok()) return done(std::nullopt);
                          done(result.error());
                      });
}

void loadCampaign(AppState& state, const QString& campaignId, QObject* context,
                  std::function<void(ApiResult<Campaign>)> done) {
    // A campaign can hold many people.
    getMap<Campaign>(state, endpoints::networkCampaign(campaignId), std::nullopt, context, std::move(done),
                     [](const auto& root) { return Campaign::fromJson(root); });
}

void previewCampaign(AppState& state, const QString& campaignId, QObject* context,
                     std::function<void(ApiResult<QList<CampaignPreview>>)> done) {
    state.api()->post(endpoints::networkCampaignPreview(campaignId), context,
                      [done = std::move(done)](ApiResult<Json> result) {
                          if (!done) return;
                          result = mapOnly(std::move(result));
                          if (!result.ok()) return done(result.error());
                          // The reader gets the whole map, not a list inside it, so finding the
                          // previews is left to listOf.
                          done(CampaignPreview::listOf(result.value()));
                      });
}

void addToCampaign(AppState& state, const QString& campaignId, const QString& question, QObject* context,
                   std::function<void(ApiResult<AddedPeople>)> done) {
    state.api()->post(endpoints::networkCampaignPeople(campaignId), Json{{"question", json::toStd(question)}},
                      context, [done = std::move(done)](ApiResult<Json> result) {
                          if (done) done(readMap(std::move(result), &AddedPeople::fromJson));
                      });
}

void moveCampaign(AppState& state, const QString& campaignId, CampaignMove move, QObject* context,
                  std::function<void(ApiResult<std::optional<QString>>)> done) {
    // One handler serves both requests below and is moved into just one of them, since the launch
    // branch returns. A success without a note gives a result that is ok and holds no text, so
    // callers test the result first and the note second.
    auto answer = [done = std::move(done)](ApiResult<Json> result) {
        if (!done) return;
        if (!result.ok()) return done(result.error());
        done(result.value().is_object() ? json::optValueText(result.value(), "note") : std::nullopt);
    };
    // Launching has an endpoint of its own and sends no body; pausing and cancelling share the
    // status endpoint and differ only in the "action" they send.
    if (move == CampaignMove::launch)
        return state.api()->post(endpoints::networkCampaignLaunch(campaignId), context, std::move(answer));
    // Whatever is neither launch nor pause is sent as "cancel". A new CampaignMove needs its own
    // branch before this line, or it would cancel the campaign.
    const char* action = move == CampaignMove::pause ? "pause" : "cancel";
    state.api()->post(endpoints::networkCampaignStatus(campaignId), Json{{"action", action}}, context,
                      std::move(answer));
}

void loadReview(AppState& state, QObject* context, std::function<void(ApiResult<ReviewQueue>)> done) {
    // The queue can be long: it is read off the window's thread, where the parser left it.
    state.api()->getRecord<ReviewQueue>(
        endpoints::networkReview(), std::nullopt, context,
        [](const json::Answer& answer) -> ApiResult<ReviewQueue> {
            // getMap does not fit here because it refuses a root that is not a map, and this
            // answer is a list. ReviewQueue::read judges the shape itself and gives an empty
            // optional for a wrong one, which becomes the failure below.
            std::optional<ReviewQueue> queue =
                answer.read([](const auto& root) { return ReviewQueue::read(root); });
            if (!queue) return ApiException::format(QStringLiteral("the answer is not a list of messages"));
            return std::move(*queue);
        },
        std::move(done));
}

void decideReview(AppState& state, const QString& enrollmentId, const ReviewDecision& decision,
                  QObject* context, std::function<void(ApiResult<DecisionReply>)> done) {
    // The body is built from `decision` before this function returns and the callback captures
    // only `done`, so the caller's decision need not outlive the call.
    state.api()->post(endpoints::networkReviewItem(enrollmentId), decision.body(), context,
                      [done = std::move(done)](ApiResult<Json> result) {
                          if (done) done(readMap(std::move(result), &DecisionReply::fromJson));
                      });
}

} // namespace network
