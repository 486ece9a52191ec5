#pragma once

#include "api/ApiResult.h"
#include "models/Campaign.h"
#include "models/CampaignSummary.h"
#include "models/ContactSearch.h"
#include "models/NetworkOverview.h"
#include "models/NetworkResults.h"
#include "models/PersonRecord.h"
#include "models/ReviewItem.h"
#include "models/TodayPick.h"
#include "models/TripsReply.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class AppState;
class QObject;

// The network screen's own calls. Answers go to `context` and are dropped once it is gone; no
// failure reaches the banner and nothing of the state changes.
namespace network {

// The overview; any failure (an answer that is no map included) gives one without contacts.
void loadOverview(AppState& state, QObject* context, std::function<void(NetworkOverview)> done);
// The address where the user signs in to LinkedIn; empty when the service names none.
void startLink(AppState& state, QObject* context, std::function<void(ApiResult<QString>)> done);
void confirmLink(AppState& state, QObject* context, std::function<void(ApiResult<LinkConfirmation>)> done);
// True when the service unlinked the account.
void unlink(AppState& state, QObject* context, std::function<void(bool)> done);
void sync(AppState& state, QObject* context, std::function<void(ApiResult<NetworkCounts>)> done);
// The content type an export file is sent with, by the end of its name in any case: ".zip" or
// ".csv"; none for any other file.
std::optional<QString> importType(const QString& fileName);
// Uploads an export file under its own name; a name importType refuses is not sent.
void importExport(AppState& state, const QString& fileName, const QByteArray& bytes, QObject* context,
                  std::function<void(ApiResult<NetworkCounts>)> done);
// Saves the booking link and the signature, each only when not blank; none on success.
void savePrefs(AppState& state, const QString& meetingLink, const QString& myName, QObject* context,
               std::function<void(std::optional<ApiException>)> done);
// Today's picks, picked anew when `refresh`, steered by the goal when it is not blank. An answer
// that is no map fails.
void loadToday(AppState& state, bool refresh, const QString& goal, QObject* context,
               std::function<void(ApiResult<TodayPicks>)> done);
// At most 100 matching contacts; a failure gives a search that holds only its text.
void searchContacts(AppState& state, const ContactQuery& query, QObject* context,
                    std::function<void(ContactSearch)> done);
// The whole record of one contact. An answer that is no map fails.
void loadPerson(AppState& state, const QString& id, QObject* context,
                std::function<void(ApiResult<PersonRecord>)> done);
// Marks a contact as one that no campaign may message, or clears the mark; true when the
// service took it.
void setOptedOut(AppState& state, const QString& id, bool optedOut, QObject* context,
                 std::function<void(bool)> done);
// The contacts at a destination, or at the user's own trips when `destination` is blank. An
// answer that is no map fails.
void loadTrips(AppState& state, const QString& destination, QObject* context,
               std::function<void(ApiResult<TripsReply>)> done);
// The user's first campaigns (calls::keptRecords of them), the rest counted. An answer that is not
// a list of maps fails.
void loadCampaigns(AppState& state, QObject* context, std::function<void(ApiResult<CampaignSummaries>)> done);
// Creates a campaign and gives its id; an answer that names none fails.
void createCampaign(AppState& state, const CampaignDraft& draft, QObject* context,
                    std::function<void(ApiResult<QString>)> done);
// Adds to a campaign the people that a question in plain words describes; none on success.
void addCampaignPeople(AppState& state, const QString& campaignId, const QString& question, QObject* context,
                       std::function<void(std::optional<ApiException>)> done);

// One campaign with its steps and people. An answer that is no map fails.
void loadCampaign(AppState& state, const QString& campaignId, QObject* context,
                  std::function<void(ApiResult<Campaign>)> done);
// The messages the writer would send now; nothing is saved or sent. An answer that is no map fails.
void previewCampaign(AppState& state, const QString& campaignId, QObject* context,
                     std::function<void(ApiResult<QList<CampaignPreview>>)> done);
// Adds the people a question describes and says how many came in and how many were skipped.
void addToCampaign(AppState& state, const QString& campaignId, const QString& question, QObject* context,
                   std::function<void(ApiResult<AddedPeople>)> done);
// What the campaign page can do to a campaign's course; launching also resumes a paused one.
enum class CampaignMove { launch, pause, cancel };
// Gives the service's note, when its answer is a map holding one.
void moveCampaign(AppState& state, const QString& campaignId, CampaignMove move, QObject* context,
                  std::function<void(ApiResult<std::optional<QString>>)> done);
// The written messages waiting for the user. An answer that is not a list of maps fails; items
// without an enrollment id or a draft are left out; past the first ones they are only counted.
void loadReview(AppState& state, QObject* context, std::function<void(ApiResult<ReviewQueue>)> done);
// Sends a decision on one waiting message.
void decideReview(AppState& state, const QString& enrollmentId, const ReviewDecision& decision,
                  QObject* context, std::function<void(ApiResult<DecisionReply>)> done);

} // namespace network
