#pragma once

#include <QString>

// The request paths of the service, in one place. Every id, slug or name goes in through
// KeltoApi::segment, so it stays one path segment; a path holding an empty, "." or ".." segment is
// refused by the client without being sent.
namespace endpoints {

// Sign-in and session. Everything below authPrefix() is never retried after a token refresh.
QString authPrefix();
QString authMethods();
QString authMfa();
QString authStart();
QString authLogin();
QString authCode();
QString authVerify();
QString authInviteCode();
QString authSignup();
QString authWaitlist();
QString authRefresh();
QString authLogout();

// Threads and runs.
QString threads();
QString thread(const QString& threadId);
QString threadHistory(const QString& threadId);
QString threadExport(const QString& threadId);
QString threadShare(const QString& threadId);
QString threadFiles(const QString& threadId);
QString threadRuns(const QString& threadId);
QString runStream(const QString& threadId);
QString run(const QString& threadId, const QString& runId);
QString runEvents(const QString& threadId, const QString& runId, qint64 after);
QString runResume(const QString& threadId, const QString& runId);
QString runFeedback(const QString& threadId, const QString& runId);
QString runCancel(const QString& threadId, const QString& runId);
QString commands();

// Remote browser sessions.
QString browserScreenshot(const QString& sessionId);
QString browserInput(const QString& sessionId);

// Profile, settings and device.
QString settings();
QString me();
QString meProfile();
QString mePhone();
QString mePhoneVerify();
// The user's own tool servers and the automation account's token.
QString meMcp();
QString meMcpServer(const QString& serverId);
QString meZapier();
// The agent's memory: its notes files and the facts it recalls.
QString memoryFile(const QString& name);
QString memories();
QString memory(const QString& factId);
QString billingPlans();
QString billingCheckout();
QString meAnnouncements();
// The account's own figures and data: analytics of the last `days`, usage, storage, the export,
// shared links and stored files.
QString meAnalytics(int days);
QString meUsage();
QString meStorage();
QString meExport();
QString meShares();
QString meShare(const QString& token);
QString file(const QString& fileId);
// Archived threads, and the operations on all threads at once.
QString threadsArchived();
QString threadUnarchive(const QString& threadId);
// The thread removed for good, archived or not.
QString threadForever(const QString& threadId);
QString threadsArchiveAll();
QString threadsDeleteAll();
QString mapReverse();
QString mapStatic();

// Connectors and integrations.
QString connectors();
QString connector(const QString& connectorId);
QString connectorConnect(const QString& connectorId);
QString integrations();
QString integration(const QString& slug);
QString integrationStatus(const QString& slug);
QString integrationConnect(const QString& slug);
QString bankingSourcePassword(const QString& sourceId);

// Workspace.
QString notifications();
QString notificationsRead();
// One of the work lists: "tasks", "goals", "watches" or "reminders".
QString workList(const QString& kind);
// One item of a work list: "/api/<kind>/<id>".
QString workItem(const QString& kind, const QString& id);
QString taskRetry(const QString& taskId);
QString reminder(const QString& id);
QString reminderSnooze(const QString& id);
QString reminderAck(const QString& id);
QString taskAnswer(const QString& taskId);
QString dashboards();
QString dashboard(const QString& categoryId);
QString dashboardRefresh(const QString& categoryId);
QString ideas();
QString ideaAccept(const QString& id);
QString ideaDismiss(const QString& id);
QString ideasRefresh();
QString activity();
QString grants();
QString grant(const QString& id);
QString grantsRevokeAll();
QString tasks();
QString mailStatus();
QString mailSync();

// Professional network.
QString networkOverview();
QString networkLinkedIn();
QString networkLinkedInLink();
QString networkLinkedInConfirm();
QString networkSync();
QString networkImport();
QString networkPrefs();
QString networkToday();
QString networkContacts();
QString networkContact(const QString& id);
QString networkTrips();
QString networkCampaigns();
QString networkCampaignPeople(const QString& campaignId);
QString networkCampaign(const QString& campaignId);
QString networkCampaignPreview(const QString& campaignId);
QString networkCampaignLaunch(const QString& campaignId);
QString networkCampaignStatus(const QString& campaignId);
QString networkReview();
QString networkReviewItem(const QString& enrollmentId);

// The agent's computer: its terminal, workspace files and saved tools.
QString computer();
QString computerCommands();
QString computerRun();
QString computerFiles();
QString computerFile();
QString computerExport();
QString computerTools();
QString computerTool(const QString& name);
QString computerToolRun(const QString& name);

// Learned skills: the record, a learning pass, proposals and published skills.
QString learning();
QString learningRun();
QString learningPublish(const QString& proposalId);
QString learningDismiss(const QString& proposalId);
QString learningSkill(const QString& name);

// Updates.
QString appUpdate();

// Security, family links and the trusted contact.
QString meSessions();
QString meSession(const QString& sessionId);
QString mePassword();
QString meTotp();
QString meTotpSetup();
QString meTotpEnable();
QString meFamily();
QString meFamilyMember(const QString& memberId);
QString meFamilyAccept(const QString& invitationId);
QString meTrustedContact();
// The profile's picture, e-mail change and model keys; help pages and problem reports.
QString meAvatar();
QString meEmailChange();
QString meEmailVerify();
QString meKeys();
QString meKey(const QString& provider);
QString help(const QString& slug);
QString feedback();

} // namespace endpoints
