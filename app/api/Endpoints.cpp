/*
 * Builds request paths as plain strings: nothing here sends, validates or remembers anything.
 * Fixed routes are made by api(), routes with one id by under(), and routes with a thread and a
 * run by underRun(), so the "/api/" prefix and the escaping of ids are each written once. The
 * results go to KeltoApi, which puts its base address in front, refuses a path with an empty or
 * dot segment, and looks at authPrefix() to decide whether a 401 may lead to a token refresh. A
 * few paths carry their own query, which survives only when the request is given no separate
 * query.
 */
#include "api/Endpoints.h"

#include "api/KeltoApi.h"

namespace endpoints {

namespace {

// `rest` is pasted in unescaped, so it may hold its own slashes but must not hold an id. It is
// read as Latin-1, one character per byte, which is why the literals stay ASCII.
QString api(const char* rest) {
    return QStringLiteral("/api/") + QLatin1String(rest);
}

// "/api/<head>/<id>" followed by `tail`.
QString under(const char* head, const QString& id, const char* tail = "") {
    // Only `id` is escaped; `head` and `tail` go in as written, so a head may span several
    // segments and a tail may open with "/" or "?". For example thread("a/b") gives
    // "/api/threads/a%2Fb", still one segment for the id.
    return api(head) + QLatin1Char('/') + KeltoApi::segment(id) + QLatin1String(tail);
}

// Uses the tail of under() to reach "/runs/" and then adds the second id, escaped separately:
// run("t1", "r2") gives "/api/threads/t1/runs/r2".
QString underRun(const QString& threadId, const QString& runId, const char* tail = "") {
    return under("threads", threadId, "/runs/") + KeltoApi::segment(runId) + QLatin1String(tail);
}

} // namespace

// The closing slash matters: KeltoApi::jsonCall compares with startsWith, and without it a route
// such as "/api/authors" would count as a sign-in route too. "/api/auth/login" matches, so a 401
// there is handed to the caller instead of starting a refresh.
QString authPrefix() {
    return api("auth/");
}
QString authMethods() {
    return api("auth/methods");
}
QString authMfa() {
    return api("auth/mfa");
}
QString authStart() {
    return api("auth/start");
}
QString authLogin() {
    return api("auth/login");
}
QString authCode() {
    return api("auth/code");
}
QString authVerify() {
    return api("auth/verify");
}
QString authInviteCode() {
    return api("auth/invite-code");
}
QString authSignup() {
    return api("auth/signup");
}
QString authWaitlist() {
    return api("auth/waitlist");
}
// KeltoApi::postRefresh posts here directly through its network manager, outside the retry logic
// that waits for this very request.
QString authRefresh() {
    return api("auth/refresh");
}
QString authLogout() {
    return api("auth/logout");
}

QString threads() {
    return api("threads");
}
QString thread(const QString& threadId) {
    return under("threads", threadId);
}
QString threadHistory(const QString& threadId) {
    return under("threads", threadId, "/history");
}
QString threadExport(const QString& threadId) {
    return under("threads", threadId, "/export.md");
}
QString threadShare(const QString& threadId) {
    return under("threads", threadId, "/share");
}
QString threadFiles(const QString& threadId) {
    return under("threads", threadId, "/files");
}
QString threadRuns(const QString& threadId) {
    return under("threads", threadId, "/runs");
}
// "stream" stands where run() puts a run id, so this is the same path as run(threadId, "stream").
QString runStream(const QString& threadId) {
    return under("threads", threadId, "/runs/stream");
}
QString run(const QString& threadId, const QString& runId) {
    return underRun(threadId, runId);
}
// The tail ends inside the query, so the number lands as the value of `after`: runEvents("t1",
// "r2", 5) ends in "/runs/r2/events?after=5". Digits and a sign need no escaping.
QString runEvents(const QString& threadId, const QString& runId, qint64 after) {
    return underRun(threadId, runId, "/events?after=") + QString::number(after);
}
QString runResume(const QString& threadId, const QString& runId) {
    return underRun(threadId, runId, "/resume");
}
QString runFeedback(const QString& threadId, const QString& runId) {
    return underRun(threadId, runId, "/feedback");
}
QString runCancel(const QString& threadId, const QString& runId) {
    return underRun(threadId, runId, "/cancel");
}
QString commands() {
    return api("commands");
}

// The slash inside "browser/sessions" stays a separator because heads are not escaped; only the
// session id is.
QString browserScreenshot(const QString& sessionId) {
    return under("browser/sessions", sessionId, "/screenshot");
}
QString browserInput(const QString& sessionId) {
    return under("browser/sessions", sessionId, "/input");
}

QString settings() {
    return api("settings");
}
QString me() {
    return api("me");
}
QString meProfile() {
    return api("me/profile");
}
QString mePhone() {
    return api("me/phone");
}
QString mePhoneVerify() {
    return api("me/phone/verify");
}
QString meMcp() {
    return api("me/mcp");
}
QString meMcpServer(const QString& serverId) {
    return under("me/mcp", serverId);
}
QString meZapier() {
    return api("me/zapier");
}
QString memoryFile(const QString& name) {
    return under("memory/files", name);
}
QString memories() {
    return api("memories");
}
QString memory(const QString& factId) {
    return under("memories", factId);
}
QString billingPlans() {
    return api("me/billing/plans");
}
QString billingCheckout() {
    return api("me/billing/checkout");
}
QString meAnnouncements() {
    return api("me/announcements");
}
// The number is written as given, so meAnalytics(30) ends in "analytics?days=30". Sending this
// path with a separate ApiQuery would drop the `days` part, since KeltoApi::url then replaces the
// path's query.
QString meAnalytics(int days) {
    return api("me/analytics?days=") + QString::number(days);
}
QString meUsage() {
    return api("me/usage");
}
QString meStorage() {
    return api("me/storage");
}
QString meExport() {
    return api("me/export");
}
QString meShares() {
    return api("me/shares");
}
// The token is escaped like an id, so a "+", "/" or "=" in it cannot change the route.
QString meShare(const QString& token) {
    return under("me/shares", token);
}
QString file(const QString& fileId) {
    return under("files", fileId);
}
// Shares its form with thread(): the fixed word "archived" takes the place of the thread id.
QString threadsArchived() {
    return api("threads/archived");
}
QString threadUnarchive(const QString& threadId) {
    return under("threads", threadId, "/unarchive");
}
// The same route as thread(); only the query tells the two apart. It has to be sent without a
// separate ApiQuery, as KeltoApi::del does, or the query is lost and the request becomes that of
// thread().
QString threadForever(const QString& threadId) {
    return under("threads", threadId, "?permanent=true");
}
QString threadsArchiveAll() {
    return api("threads/archive-all");
}
QString threadsDeleteAll() {
    return api("threads/delete-all");
}
QString mapReverse() {
    return api("map/reverse");
}
QString mapStatic() {
    return api("map/static");
}

QString connectors() {
    return api("connectors");
}
QString connector(const QString& connectorId) {
    return under("connectors", connectorId);
}
QString connectorConnect(const QString& connectorId) {
    return under("connectors", connectorId, "/connect");
}
QString integrations() {
    return api("integrations");
}
QString integration(const QString& slug) {
    return under("integrations", slug);
}
QString integrationStatus(const QString& slug) {
    return under("integrations", slug, "/status");
}
QString integrationConnect(const QString& slug) {
    return under("integrations", slug, "/connect");
}
QString bankingSourcePassword(const QString& sourceId) {
    return under("banking/sources", sourceId, "/password");
}

QString notifications() {
    return api("notifications");
}
QString notificationsRead() {
    return api("notifications/read");
}
// api("") yields just "/api/", to which the kind is added as an escaped segment: workList("tasks")
// equals tasks(). An empty kind leaves "/api/", which KeltoApi::sendablePath refuses because its
// last segment is empty.
QString workList(const QString& kind) {
    return api("") + KeltoApi::segment(kind);
}
// Both parts are escaped, so workItem("goals", "7") gives "/api/goals/7". For the kind "reminders"
// the result equals reminder(id).
QString workItem(const QString& kind, const QString& id) {
    return workList(kind) + QLatin1Char('/') + KeltoApi::segment(id);
}
QString taskRetry(const QString& taskId) {
    return under("tasks", taskId, "/retry");
}
QString reminder(const QString& id) {
    return under("reminders", id);
}
QString reminderSnooze(const QString& id) {
    return under("reminders", id, "/snooze");
}
QString reminderAck(const QString& id) {
    return under("reminders", id, "/ack");
}
QString taskAnswer(const QString& taskId) {
    return under("tasks", taskId, "/answer");
}
QString dashboards() {
    return api("dashboards");
}
QString dashboard(const QString& categoryId) {
    return under("dashboards", categoryId);
}
QString dashboardRefresh(const QString& categoryId) {
    return under("dashboards", categoryId, "/refresh");
}
QString ideas() {
    return api("ideas");
}
QString ideaAccept(const QString& id) {
    return under("ideas", id, "/accept");
}
QString ideaDismiss(const QString& id) {
    return under("ideas", id, "/dismiss");
}
QString ideasRefresh() {
    return api("ideas/refresh");
}
QString activity() {
    return api("activity");
}
QString grants() {
    return api("grants");
}
QString grant(const QString& id) {
    return under("grants", id);
}
// A fixed word in the place where grant() puts an id, so the path equals grant("revoke-all").
QString grantsRevokeAll() {
    return api("grants/revoke-all");
}
QString tasks() {
    return api("tasks");
}
QString mailStatus() {
    return api("mail/status");
}
QString mailSync() {
    return api("mail/sync");
}
QString networkOverview() {
    return api("network/overview");
}
QString networkLinkedIn() {
    return api("network/linkedin");
}
QString networkLinkedInLink() {
    return api("network/linkedin/link");
}
QString networkLinkedInConfirm() {
    return api("network/linkedin/confirm");
}
QString networkSync() {
    return api("network/sync");
}
QString networkImport() {
    return api("network/import");
}
QString networkPrefs() {
    return api("network/prefs");
}
QString networkToday() {
    return api("network/today");
}
QString networkContacts() {
    return api("network/contacts");
}
QString networkContact(const QString& id) {
    return under("network/contacts", id);
}
QString networkTrips() {
    return api("network/trips");
}
QString networkCampaigns() {
    return api("network/campaigns");
}
QString networkCampaignPeople(const QString& campaignId) {
    return under("network/campaigns", campaignId, "/people");
}
QString networkCampaign(const QString& campaignId) {
    return under("network/campaigns", campaignId);
}
QString networkCampaignPreview(const QString& campaignId) {
    return under("network/campaigns", campaignId, "/preview");
}
QString networkCampaignLaunch(const QString& campaignId) {
    return under("network/campaigns", campaignId, "/launch");
}
QString networkCampaignStatus(const QString& campaignId) {
    return under("network/campaigns", campaignId, "/status");
}
QString networkReview() {
    return api("network/review");
}
QString networkReviewItem(const QString& enrollmentId) {
    return under("network/review", enrollmentId);
}

// Lies outside authPrefix(), so a 401 here is treated by KeltoApi::jsonCall as on an ordinary
// route.
QString appUpdate() {
    return api("public/app-update");
}

QString computer() {
    return api("computer");
}
QString computerCommands() {
    return api("computer/commands");
}
QString computerRun() {
    return api("computer/run");
}
QString computerFiles() {
    return api("computer/files");
}
QString computerFile() {
    return api("computer/file");
}
QString computerExport() {
    return api("computer/export");
}
QString computerTools() {
    return api("computer/tools");
}
QString computerTool(const QString& name) {
    return under("computer/tools", name);
}
// Tool names are free text as far as the path is concerned: "my tool" becomes
// "/api/computer/tools/my%20tool/run".
QString computerToolRun(const QString& name) {
    return under("computer/tools", name, "/run");
}

// Security, family links and the trusted contact.
QString meSessions() {
    return api("me/sessions");
}
QString meSession(const QString& sessionId) {
    return under("me/sessions", sessionId);
}
QString mePassword() {
    return api("me/password");
}
QString meTotp() {
    return api("me/mfa/totp");
}
QString meTotpSetup() {
    return api("me/mfa/totp/setup");
}
QString meTotpEnable() {
    return api("me/mfa/totp/enable");
}
QString meFamily() {
    return api("me/family");
}
QString meFamilyMember(const QString& memberId) {
    return under("me/family", memberId);
}
QString meFamilyAccept(const QString& invitationId) {
    return under("me/family", invitationId, "/accept");
}
QString meTrustedContact() {
    return api("me/trusted-contact");
}
QString meAvatar() {
    return api("me/avatar");
}
QString meEmailChange() {
    return api("me/email/change");
}
QString meEmailVerify() {
    return api("me/email/verify");
}
QString meKeys() {
    return api("me/keys");
}
QString meKey(const QString& provider) {
    return under("me/keys", provider);
}
QString help(const QString& slug) {
    return under("help", slug);
}
QString feedback() {
    return api("feedback");
}
QString learning() {
    return api("learning");
}
QString learningRun() {
    return api("learning/run");
}
// Proposals and skills live under separate heads, so a proposal id and a skill name that happen to
// be equal still give different paths.
QString learningPublish(const QString& proposalId) {
    return under("learning/proposals", proposalId, "/publish");
}
QString learningDismiss(const QString& proposalId) {
    return under("learning/proposals", proposalId, "/dismiss");
}
QString learningSkill(const QString& name) {
    return under("learning/skills", name);
}

} // namespace endpoints
