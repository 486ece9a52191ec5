#pragma once

#include "models/FamilyRecord.h"
#include "models/SecurityRecords.h"
#include "models/TrustedContact.h"

#include <QList>
#include <functional>
#include <optional>

class AppState;
class QDialog;
class QWidget;

// The dialogs of the security, parental-controls and trusted-contact sections, made but not yet
// open (ui::openDialog opens them).

// "Active sessions": one row per session with "Sign out" ("sessionRow", "sessionIcon",
// "sessionSignOut"), "No other sessions" ("sessionsEmpty"), "Log out all" and "Done". A session
// ended runs `reload`; the section hands the reloaded list back through setSessions().
QDialog* makeSessionsDialog(AppState& state, const QList<SessionInfo>& sessions, std::function<void()> reload,
                            QWidget* parent);
void setSessions(QDialog* sessionsDialog, const QList<SessionInfo>& sessions);
// "Change password" or "Add a password" ("passwordDialog"); closes itself once the service took
// the password and the profile was reloaded.
QDialog* makePasswordDialog(AppState& state, bool hasPassword, QWidget* parent);
// "Set up your authenticator app" ("totpDialog") for a key the service handed out.
QDialog* makeTotpSetupDialog(AppState& state, const TotpSetup& setup, QWidget* parent);

// "Controls for <name>" ("controlsDialog") over a copy of one teen's controls; each change is sent
// at once and `saved` runs after the service took it.
QDialog* makeTeenControlsDialog(AppState& state, const FamilyMember& teen, std::function<void()> saved,
                                QWidget* parent);
// "Add family member" ("inviteDialog").
QDialog* makeInviteDialog(QWidget* parent);
// "Add trusted contact" or "Edit trusted contact" ("trustedDialog"), filled from `contact`.
QDialog* makeTrustedContactDialog(const std::optional<TrustedContact>& contact, QWidget* parent);

// What the invite and contact dialogs hold when they close with a yes.
struct InviteAnswer {
    QString email; // trimmed
    QString name;  // trimmed
    QString role;  // "teen" or "parent"
};
struct ContactAnswer {
    TrustedContact contact; // as typed
    bool over18 = true;
};
