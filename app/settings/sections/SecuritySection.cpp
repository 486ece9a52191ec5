/*
 * Builds the page for password, authenticator app and sessions, together with the dialogs declared
 * in SecurityDialogs.h. SecurityView reads the profile from AppState and the sessions from its own
 * Loader, and refresh() puts both on screen. Actions go through dialogs to security:: calls; the
 * page changes when the profile or the session list does, not when a dialog closes. The sessions
 * dialog stays tied to the page while open: signing a device out asks the page to reload, and
 * refresh() hands the new list back through setSessions().
 */
#include "SettingsSections.h"

#include "settings/blocks/SButton.h"
#include "settings/blocks/SComingSoon.h"
#include "settings/blocks/SEmpty.h"
#include "settings/blocks/SHeader.h"
#include "settings/blocks/SRow.h"
#include "settings/blocks/SSubHeader.h"
#include "settings/blocks/SSwitch.h"
#include "settings/blocks/SettingsTexts.h"
#include "settings/blocks/TextFields.h"
#include "settings/sections/SecurityDialogs.h"
#include "settings/sections/SecurityKit.h"
#include "state/Loader.h"
#include "state/SecurityCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/DialogButton.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/FormDialog.h"
#include "ui/Icons.h"
#include "ui/KeyedRows.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/ScrollPage.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/WhileShown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

using seckit::TextButton;
using seckit::ValueChevron;

namespace {

QString deviceIcon(const QString& device) {
    return phoneDevice(device) ? QStringLiteral("smartphone") : QStringLiteral("laptop");
}

// `_sessionsDialog`: the section's session list, synced whenever the section hands it a new one.
class SessionsDialog : public QDialog {
public:
    static constexpr int contentWidth = 560;
    static constexpr int listHeight = 380;

    // Rows are not made here directly but by setSessions(), which serves later lists as well.
    // `reload` may be empty.
    SessionsDialog(AppState& state, const QList<SessionInfo>& sessions, std::function<void()> reload,
                   QWidget* parent)
        : QDialog(parent)
        , m_state(state)
        , m_reload(std::move(reload)) {
        setObjectName(QStringLiteral("sessionsDialog"));
        setWindowTitle(QStringLiteral("Active sessions"));
        setModal(true);
        auto* heading = new ui::PlainLabel(QStringLiteral("Active sessions"), this);
        heading->setObjectName(QStringLiteral("dialogTitle"));
        heading->setFont(ui::textFont(18, QFont::DemiBold));
        m_empty = new SEmpty(QStringLiteral("No other sessions"), this);
        m_empty->setObjectName(QStringLiteral("sessionsEmpty"));
        m_empty->setFixedWidth(contentWidth);
        const ui::ScrollPage list = ui::scrollPage(QStringLiteral("sessionsScroll"), this);
        m_scroll = list.scroll;
        list.column->setContentsMargins(0, 0, 8, 0);
        list.column->setSpacing(0);
        m_sessionRows = KeyedRows(list.column);
        m_scroll->setFixedWidth(contentWidth);
        auto* logOutAll =
            new TextButton(QStringLiteral("sessionsLogOutAll"), QStringLiteral("Log out all"), true, this);
        m_done = ui::dialogButton(QStringLiteral("sessionsDone"), QStringLiteral("Done"),
                                  ui::DialogRole::primary, this);
        connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
        connect(logOutAll, &QPushButton::clicked, this, [this] { logOutEverywhere(); });

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 22, 24, 18);
        column->setSpacing(12);
        // Ties the dialog's size to its layout, so it grows and shrinks by itself when
        // setSessions() changes the list's height.
        column->setSizeConstraint(QLayout::SetFixedSize);
        column->addWidget(heading);
        column->addWidget(m_empty);
        column->addWidget(m_scroll);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(logOutAll);
        buttons->addWidget(m_done);
        column->addLayout(buttons);
        ui::followTheme(this, [this] { restyle(); });
        // Needs m_empty, m_scroll and m_sessionRows, hence its place after all of them are set up.
        setSessions(sessions);
        restyle();
    }

    // Brings the rows in line with a new list. Of entries with the same id the first is kept;
    // `ids` keeps the order of the list, which the hash alone would lose.
    void setSessions(const QList<SessionInfo>& sessions) {
        QHash<QString, SessionInfo> byId;
        QStringList ids;
        for (const SessionInfo& session : sessions) {
            if (byId.contains(session.id)) continue;
            byId.insert(session.id, session);
            ids << session.id;
        }
        // A new id gets a row from row(), a known one has its texts renewed by show(), so an open
        // dialog keeps its rows across a reload.
        m_sessionRows.sync(
            ids, [&](const QString& id) { return row(byId[id]); },
            [&](SRow* line, const QString& id) { show(line, byId[id]); });
        m_empty->setVisible(ids.isEmpty());
        m_scroll->setVisible(!ids.isEmpty());
        // As tall as the rows, up to the list's height.
        int height = 0;
        for (const QString& id : m_sessionRows.keys())
            height += m_sessionRows.row(id)->sizeHint().height();
        // Three rows of 70 give 210; eight give 560, held at 380, and the rest is reached by
        // scrolling. The lower bound of 1 keeps the height above zero when there are no rows.
        m_scroll->setFixedHeight(std::min(listHeight, std::max(height, 1)));
        // Rows made or updated above carry just the name of their icon; this call turns the names
        // into pixmaps.
        restyle();
    }

private:
    // Builds the row of one session. The icon label must have its object name and be part of the
    // row before show() runs, because show() finds it by that name.
    SRow* row(const SessionInfo& session) {
        auto* icon = new ui::PlainLabel;
        icon->setObjectName(QStringLiteral("sessionIcon"));
        icon->setFixedSize(22, 22);
        auto* signOut = new TextButton(QStringLiteral("sessionSignOut"), QStringLiteral("Sign out"));
        auto* line = new SRow({.title = QString(), .leading = icon, .trailing = signOut, .divider = true});
        line->setObjectName(QStringLiteral("sessionRow"));
        show(line, session);
        // The id is copied into the handler, as `session` is a reference into a hash that lives
        // only during setSessions().
        connect(signOut, &QPushButton::clicked, this, [this, id = session.id] {
            security::endSession(m_state, id, this, [this](security::Failure failure) {
                if (failure) return ui::toast(this, ui::errText(*failure));
                // The row stays until the reloaded list arrives without it: m_reload leads to the
                // page's loader, its refresh() and then setSessions(). Calling an empty
                // std::function would throw, hence the test.
                if (m_reload) m_reload();
            });
        });
        return line;
    }

    // Used for new rows and for known ones. It stores the icon's name as a property instead of a
    // pixmap, so restyle() can paint the icon again for another theme without knowing the session.
    static void show(SRow* line, const SessionInfo& session) {
        QString subtitle = QStringLiteral("Last active ") + settings::agoText(session.lastUsedAt);
        if (session.ip) subtitle += QStringLiteral(" · ") + *session.ip;
        line->setTitle(deviceLabel(session.device));
        line->setSubtitle(subtitle);
        line->findChild<QLabel*>(QStringLiteral("sessionIcon"))
            ->setProperty("icon", deviceIcon(session.device));
    }

    // Closes the dialog only after the service agreed; on failure it stays open with the message
    // shown.
    void logOutEverywhere() {
        security::endAllSessions(m_state, this, [this](security::Failure failure) {
            if (failure) return ui::toast(this, ui::errText(*failure));
            accept();
        });
    }

    // Goes by object name and property, so it covers all the rows present at the time. It has to
    // run after rows are made and after each theme change.
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        for (QLabel* icon : findChildren<QLabel*>(QStringLiteral("sessionIcon")))
            icon->setPixmap(
                ui::iconPixmap(icon->property("icon").toString(), t.textSecondary, 22, devicePixelRatioF()));
    }

    AppState& m_state;
    std::function<void()> m_reload;
    SEmpty* m_empty;
    QScrollArea* m_scroll;
    KeyedRows m_sessionRows{nullptr};
    QPushButton* m_done;
};

// The profile facts the section shows, with the number of sessions.
struct SecurityViewState {
    bool hasPassword = false;
    bool totp = false;
    std::optional<QString> email;
    qsizetype sessions = 0;

    // The count is passed in because the sessions belong to the view's loader. With no profile the
    // defaults stand: no password, authenticator off, no address.
    static SecurityViewState read(const AppState& state, qsizetype sessions) {
        SecurityViewState out;
        if (const auto& me = state.me()) {
            out.hasPassword = me->hasPassword;
            out.totp = me->totpEnabled;
            out.email = me->email;
        }
        out.sessions = sessions;
        return out;
    }
    bool operator==(const SecurityViewState&) const = default;
};

// Lays out its rows once in the constructor, in the order of the add() calls, and from then on
// changes just their texts, values and visibility.
class SecurityView : public SectionView {
public:
    explicit SecurityView(AppState& state)
        : SectionView(state, AppState::Change::profile) {
        setObjectName(QStringLiteral("securitySection"));
        column()->addWidget(new SHeader(QStringLiteral("Security and login"), std::nullopt, this));

        m_passwordChevron = new ValueChevron(QStringLiteral("Add"));
        m_passwordChevron->setObjectName(QStringLiteral("securityPasswordChevron"));
        connect(m_passwordChevron, &QAbstractButton::clicked, this, [this] { password(); });
        m_password =
            add(QStringLiteral("securityPassword"),
                {.title = QStringLiteral("Password"), .trailing = m_passwordChevron, .divider = true});
        auto* remove = new SButton(QStringLiteral("Remove"), [this] { removePassword(); });
        remove->setObjectName(QStringLiteral("securityRemovePasswordButton"));
        m_remove = add(QStringLiteral("securityRemovePassword"),
                       {.title = QStringLiteral("Remove password"),
                        .subtitle = QStringLiteral("Go back to email codes only."),
                        .trailing = remove,
                        .divider = true});
        add(QStringLiteral("securityPasskeys"),
            {.title = QStringLiteral("Security keys & passkeys"),
             .subtitle = QStringLiteral("Use hardware security keys or passkeys to sign in. These "
                                        "phishing-resistant methods provide stronger protection than "
                                        "passwords."),
             .trailing = new SComingSoon,
             .divider = true});
        column()->addWidget(
            new SSubHeader(QStringLiteral("Multi-factor authentication (MFA)"), std::nullopt, this));
        // Both directions go through a dialog that asks for a code. The account's state reaches
        // the switch through refresh(), which reads it from the profile.
        m_totpSwitch = new SSwitch(false, [this](bool next) {
            if (next)
                enableTotp();
            else
                disableTotp();
        });
        m_totpSwitch->setObjectName(QStringLiteral("securityTotpSwitch"));
        m_totp =
            add(QStringLiteral("securityTotp"),
                {.title = QStringLiteral("Authenticator app"), .trailing = m_totpSwitch, .divider = true});
        add(QStringLiteral("securityText"),
            {.title = QStringLiteral("Text message"),
             .subtitle = QStringLiteral(
                 "Get 6-digit verification codes by SMS or WhatsApp based on your country code."),
             .trailing = new SComingSoon,
             .divider = true});
        column()->addWidget(new SSubHeader(QStringLiteral("Sessions"), std::nullopt, this));
        m_sessionsChevron = new ValueChevron(QStringLiteral("0"));
        m_sessionsChevron->setObjectName(QStringLiteral("securitySessionsChevron"));
        connect(m_sessionsChevron, &QAbstractButton::clicked, this, [this] { sessionsDialog(); });
        add(QStringLiteral("securitySessions"),
            {.title = QStringLiteral("Active sessions"),
             .subtitle =
                 QStringLiteral("View all devices that have accessed your account. You can review active "
                                "sessions, remove trusted devices, or use Log out all to end all "
                                "sessions."),
             .trailing = m_sessionsChevron,
             .divider = true});
        column()->addWidget(new SSubHeader(QStringLiteral("Login connections"), std::nullopt, this));
        m_emailCheck = new ui::PlainLabel;
        m_emailCheck->setObjectName(QStringLiteral("securityEmailCheck"));
        m_emailCheck->setFixedSize(20, 20);
        m_email = add(QStringLiteral("securityEmailCode"),
                      {.title = QStringLiteral("Email code"), .trailing = m_emailCheck, .divider = true});
        // Holds the check mark and "Not set" side by side; refresh() shows one and hides the
        // other.
        auto* passwordState = new QWidget;
        auto* stateLine = new QHBoxLayout(passwordState);
        stateLine->setContentsMargins(0, 0, 0, 0);
        m_passwordCheck = new ui::PlainLabel(passwordState);
        m_passwordCheck->setObjectName(QStringLiteral("securityPasswordCheck"));
        m_passwordCheck->setFixedSize(20, 20);
        m_notSet = new ui::PlainLabel(QStringLiteral("Not set"), passwordState);
        m_notSet->setObjectName(QStringLiteral("securityPasswordNotSet"));
        m_notSet->setFont(ui::textFont(14));
        stateLine->addWidget(m_passwordCheck);
        stateLine->addWidget(m_notSet);
        add(QStringLiteral("securityPasswordMethod"),
            {.title = QStringLiteral("Password"), .trailing = passwordState, .divider = true});
        add(QStringLiteral("securityGoogle"),
            {.title = QStringLiteral("Google"), .trailing = new SComingSoon, .divider = false});
        column()->addStretch();

        ui::followTheme(this, [this] { restyle(); });
        restyle();
        // Fills the rows at once from what AppState holds. The sessions are not loaded yet, so
        // their count reads 0 until the loader, followed before it is started, brings a record.
        refresh();
        follow(m_sessions);
        m_sessions->reload();
    }

protected:
    void refresh() override {
        // A failed load keeps the list and shows nothing.
        if (m_sessions->record() && m_shownSessions != m_sessions->record()) {
            // Handled before the early return, because SecurityViewState holds just the number. If
            // one session ended and another began, the count stays at 3, say, yet the open dialog
            // needs the new list.
            m_shownSessions = m_sessions->record();
            if (m_sessionsDialog) setSessions(m_sessionsDialog, *m_shownSessions);
        }
        const SecurityViewState now = SecurityViewState::read(state(), sessions().size());
        // m_shown is empty the first time, so the first call fills the rows in any case; after
        // that, equal facts leave them alone.
        if (m_shown && *m_shown == now) return;
        m_shown = now;
        m_password->setSubtitle(now.hasPassword
                                    ? std::optional<QString>(QStringLiteral(
                                          "Set. You can sign in with email + password or a code."))
                                    : std::nullopt);
        // The value's width depends on its text, so the layout is told to ask for the size again;
        // "Change" is wider than "Add".
        m_passwordChevron->setText(now.hasPassword ? QStringLiteral("Change") : QStringLiteral("Add"));
        m_passwordChevron->updateGeometry();
        m_remove->setVisible(now.hasPassword);
        m_totpSwitch->setValue(now.totp);
        m_totp->setSubtitle(now.totp
                                ? QStringLiteral("On. Every sign-in asks for a 6-digit code from your app.")
                                : QStringLiteral("Use one-time codes from an authenticator app."));
        m_sessionsChevron->setText(QString::number(now.sessions));
        m_sessionsChevron->updateGeometry();
        m_email->setSubtitle(now.email.value_or(QStringLiteral("Your email")));
        m_passwordCheck->setVisible(now.hasPassword);
        m_notSet->setVisible(!now.hasPassword);
    }

private:
    // Takes the parts by value and moves them on, names the row and appends it to the page, so the
    // order of calls is the order on screen.
    SRow* add(const QString& name, SRow::Parts parts) {
        auto* row = new SRow(std::move(parts), this);
        row->setObjectName(name);
        column()->addWidget(row);
        return row;
    }

    bool hasPassword() const { return state().me() && state().me()->hasPassword; }

    // Before the first successful load there is no record; callers then get an empty list, shown
    // as 0 sessions.
    QList<SessionInfo> sessions() const { return m_sessions->record().value_or(QList<SessionInfo>()); }

    // `_sessionsDialog`
    void sessionsDialog() {
        // The dialog starts with the list at hand, not a fresh one. Its reload callback runs the
        // page's loader, so the count on the page and the rows in the dialog come from the same
        // record.
        QDialog* dialog = makeSessionsDialog(
            state(), sessions(), [this] { m_sessions->reload(); }, this);
        m_sessionsDialog = dialog;
        ui::openDialog(dialog);
    }

    // `_password`
    void password() { ui::openDialog(makePasswordDialog(state(), hasPassword(), this)); }

    // `_removePassword`
    void removePassword() {
        auto* dialog =
            new FormDialog(QStringLiteral("removePasswordDialog"), QStringLiteral("Remove password?"),
                           QStringLiteral("Remove"), 400, this);
        QLineEdit* field = seckit::hiddenField(QStringLiteral("removePasswordField"), dialog);
        dialog->addField(QStringLiteral("Current password"), field);
        ui::openDialog(dialog, [this, field](int result) {
            if (result != QDialog::Accepted) return;
            // Sent as typed, without trimming, since blanks may belong to a password. On success
            // the row disappears through refresh() when the profile says so.
            security::removePassword(state(), field->text(), this, [this](security::Failure failure) {
                if (failure) ui::toast(this, ui::errText(*failure));
            });
        });
    }

    // `_enableTotp`, first step: the key, then the setup dialog.
    void enableTotp() {
        // The key comes from the service, so the dialog is opened only when the call brought one;
        // a failure shows a message and no dialog.
        security::startTotpSetup(state(), this, [this](ApiResult<TotpSetup> result) {
            if (!result.ok()) return ui::toast(this, ui::errText(result.error()));
            ui::openDialog(makeTotpSetupDialog(state(), result.value(), this));
        });
    }

    // `_disableTotp`
    void disableTotp() {
        auto* dialog =
            new FormDialog(QStringLiteral("totpOffDialog"), QStringLiteral("Turn off authenticator app?"),
                           QStringLiteral("Turn off"), 400, this);
        QLineEdit* field = settings::lineField(QStringLiteral("totpOffCode"), QString(), 6, dialog);
        // A hint to the input method, such as an on-screen keyboard; it doesn't check what is
        // typed.
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        dialog->addField(QStringLiteral("Current 6-digit code"), field);
        dialog->requireText(field);
        ui::openDialog(dialog, [this, field](int result) {
            if (result != QDialog::Accepted) return;
            security::disableTotp(state(), field->text().trimmed(), this, [this](security::Failure failure) {
                if (failure) ui::toast(this, ui::errText(*failure));
            });
        });
    }

    // One pixmap serves both check marks. It has the success colour painted in, so it is made
    // again for each theme.
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        const QPixmap check =
            ui::iconPixmap(QStringLiteral("check_circle"), t.success, 20, devicePixelRatioF());
        m_emailCheck->setPixmap(check);
        m_passwordCheck->setPixmap(check);
        ui::setTextColor(m_notSet, t.textMuted);
    }

    // Initialised before the constructor body runs, which follows and reloads it. The lambda uses
    // state() at the time of a load.
    Loader<QList<SessionInfo>>* const m_sessions = new Loader<QList<SessionInfo>>(
        [this](QObject* context, auto done) { security::loadSessions(state(), context, std::move(done)); },
        this);
    std::optional<QList<SessionInfo>> m_shownSessions;
    // A QPointer, because it turns null by itself when the dialog is deleted; a list that arrives
    // later then finds nothing to update.
    QPointer<QDialog> m_sessionsDialog;
    SRow* m_password;
    ValueChevron* m_passwordChevron;
    SRow* m_remove;
    SRow* m_totp;
    SSwitch* m_totpSwitch;
    ValueChevron* m_sessionsChevron;
    SRow* m_email;
    QLabel* m_emailCheck;
    QLabel* m_passwordCheck;
    QLabel* m_notSet;
    std::optional<SecurityViewState> m_shown;
};

// The password dialog: a mismatch is caught here and never sent; a failure shows in place and the
// typed texts stay.
class PasswordDialog : public FormDialog {
public:
    // Does the work itself on actionPressed and accepts after success, while the page's plain
    // FormDialogs leave their fields to a callback that runs once they close.
    PasswordDialog(AppState& state, bool hasPassword, QWidget* parent)
        : FormDialog(QStringLiteral("passwordDialog"),
                     hasPassword ? QStringLiteral("Change password") : QStringLiteral("Add a password"),
                     QStringLiteral("Save"), 400, parent, false)
        , m_state(state) {
        // m_current stays null for an account without a password, and save() takes that as the
        // sign to send none.
        if (hasPassword) {
            m_current = seckit::hiddenField(QStringLiteral("passwordCurrent"), this);
            addField(QStringLiteral("Current password"), m_current);
        }
        m_new = seckit::hiddenField(QStringLiteral("passwordNew"), this);
        addField(QStringLiteral("New password"), m_new,
                 QStringLiteral("At least 8 characters, letters plus numbers or symbols"));
        m_repeat = seckit::hiddenField(QStringLiteral("passwordRepeat"), this);
        addField(QStringLiteral("Repeat new password"), m_repeat);
        connect(this, &FormDialog::actionPressed, this, [this] { save(); });
    }

private:
    void save() {
        // Compared as typed: a trailing blank is part of a password.
        if (m_new->text() != m_repeat->text()) return setError(QStringLiteral("The two passwords differ"));
        // nullopt means the account had no password; a field left empty goes as an empty string,
        // so the two cases differ in the call.
        const std::optional<QString> current =
            m_current ? std::optional<QString>(m_current->text()) : std::nullopt;
        security::setPassword(m_state, m_new->text(), current, this, [this](security::Failure failure) {
            if (failure) return setError(ui::errText(*failure));
            accept();
        });
    }

    AppState& m_state;
    QLineEdit* m_current = nullptr;
    QLineEdit* m_new;
    QLineEdit* m_repeat;
};

// The second step of turning the authenticator app on.
class TotpSetupDialog : public FormDialog {
public:
    // Needs `setup` just while it is built: the key and the link are copied into the handlers
    // below, because the result they come from ends with the callback in enableTotp().
    TotpSetupDialog(AppState& state, const TotpSetup& setup, QWidget* parent)
        : FormDialog(QStringLiteral("totpDialog"), QStringLiteral("Set up your authenticator app"),
                     QStringLiteral("Turn on"), 440, parent, false)
        , m_state(state) {
        addText(QStringLiteral("totpStepOne"),
                QStringLiteral("1. Open Google Authenticator, Authy, 1Password or any TOTP app and add an "
                               "account with this key:"),
                13.5);
        // Shown in groups of four so that a long key wraps instead of being cut off; "Copy key"
        // copies the key as sent.
        QStringList groups;
        // A key of 10 characters gives groups of 4, 4 and 2, as mid() stops at the end of the
        // text; an empty key gives none.
        for (qsizetype at = 0; at < setup.secret.size(); at += 4)
            groups << setup.secret.mid(at, 4);
        auto* secret = new ui::PlainLabel(groups.join(QLatin1Char(' ')));
        secret->setObjectName(QStringLiteral("totpSecret"));
        QFont mono = ui::monoFont(18);
        mono.setWeight(QFont::DemiBold);
        mono.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        secret->setFont(mono);
        secret->setWordWrap(true);
        secret->setTextFormat(Qt::PlainText);
        // Lets the key be selected by hand as well; such a selection includes the blanks between
        // the groups, which "Copy key" leaves out.
        secret->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        addWidget(secret);
        auto* copies = new QWidget;
        auto* line = new QHBoxLayout(copies);
        line->setContentsMargins(0, 0, 0, 0);
        auto* copyKey = new TextButton(QStringLiteral("totpCopyKey"), QStringLiteral("Copy key"), false,
                                       copies, QStringLiteral("content_copy"));
        auto* copyLink = new TextButton(QStringLiteral("totpCopyLink"), QStringLiteral("Copy setup link"),
                                        false, copies, QStringLiteral("qr_code"));
        line->addWidget(copyKey);
        line->addWidget(copyLink);
        line->addStretch();
        addWidget(copies);
        connect(copyKey, &QPushButton::clicked, this, [this, key = setup.secret] {
            m_state.copyText(
                key, ui::whileShown(this, [this](bool) { ui::toast(this, QStringLiteral("Key copied")); }));
        });
        connect(copyLink, &QPushButton::clicked, this, [this, link = setup.otpauthUri] {
            m_state.copyText(link, ui::whileShown(this, [this](bool) {
                                 ui::toast(this, QStringLiteral("otpauth link copied"));
                             }));
        });
        addText(QStringLiteral("totpStepTwo"), QStringLiteral("2. Enter the 6-digit code the app shows now:"),
                13.5);
        m_code = settings::lineField(QStringLiteral("totpCode"), QStringLiteral("123456"), 6, this);
        QFont big = ui::textFont(22);
        big.setLetterSpacing(QFont::AbsoluteSpacing, 6);
        m_code->setFont(big);
        m_code->setMinimumHeight(44);
        m_code->setInputMethodHints(Qt::ImhDigitsOnly);
        addField(QString(), m_code);
        requireText(m_code);
        connect(this, &FormDialog::actionPressed, this, [this] { turnOn(); });
    }

private:
    // Accepts only on success. A refused code is to be entered again, since time-based codes soon
    // expire; the dialog and its key stay, so the account need not be added to the app anew.
    void turnOn() {
        security::enableTotp(m_state, m_code->text().trimmed(), this, [this](security::Failure failure) {
            if (!failure) return accept();
            setError(ui::errText(*failure));
            retype(m_code);
        });
    }

    AppState& m_state;
    QLineEdit* m_code;
};

} // namespace

// The class is local to this file, so callers get a plain QDialog and come back through
// setSessions() below for updates.
QDialog* makeSessionsDialog(AppState& state, const QList<SessionInfo>& sessions, std::function<void()> reload,
                            QWidget* parent) {
    return new SessionsDialog(state, sessions, std::move(reload), parent);
}

void setSessions(QDialog* sessionsDialog, const QList<SessionInfo>& sessions) {
    // A null pointer or some other dialog makes the cast give null, and the call does nothing.
    if (auto* dialog = dynamic_cast<SessionsDialog*>(sessionsDialog)) dialog->setSessions(sessions);
}

// `hasPassword` decides the title and whether the current password is asked for; it is read when
// the dialog is made and not followed afterwards.
QDialog* makePasswordDialog(AppState& state, bool hasPassword, QWidget* parent) {
    return new PasswordDialog(state, hasPassword, parent);
}

QDialog* makeTotpSetupDialog(AppState& state, const TotpSetup& setup, QWidget* parent) {
    return new TotpSetupDialog(state, setup, parent);
}

SettingsSection securitySection() {
    // The session list is loaded when the factory builds the view, not when the section is listed.
    return {QStringLiteral("security"), QStringLiteral("Security and login"), QStringLiteral("lock_outline"),
            QStringLiteral("password passkeys mfa authenticator two factor sessions devices log out"),
            [](AppState& state) -> QWidget* { return new SecurityView(state); }};
}
