/*
 * Builds the account page of the settings, with the profile rows, account deletion, the user's own
 * model keys, and the account's id and age. refresh() reduces the app state to a small comparable
 * record and touches the widgets only when that record differs from the one shown last. Taps lead
 * to dialogs or a confirmation, whose outcome goes to the profile calls. A failed call shows its
 * text as a toast or inside the email dialog. After a successful key or email change the page sets
 * nothing itself: the rows follow the profile in the state at the next refresh().
 */
#include "SettingsSections.h"

#include "settings/ProfileDialog.h"
#include "settings/blocks/SButton.h"
#include "settings/blocks/SHeader.h"
#include "settings/blocks/SRow.h"
#include "settings/blocks/SSubHeader.h"
#include "settings/blocks/SettingsTexts.h"
#include "settings/blocks/TextFields.h"
#include "state/ProfileCalls.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/ConfirmDialog.h"
#include "ui/DialogButton.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/KeyedRows.h"
#include "ui/Navigator.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/WrapLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order here is the order of the add buttons. The ids are compared with the provider ids in
// the profile, so they must be spelled the same way, lower case included.
const QStringList offeredProviders = {QStringLiteral("openai"), QStringLiteral("anthropic"),
                                      QStringLiteral("google")};

// `_provider`
QString provider(const QString& id) {
    if (id == QLatin1String("openai")) return QStringLiteral("OpenAI");
    if (id == QLatin1String("anthropic")) return QStringLiteral("Anthropic");
    if (id == QLatin1String("google")) return QStringLiteral("Google");
    // An id without a name here is shown as it is, so a key for "acme" still gets a readable row,
    // "acme key added".
    return id;
}

// `chevron`: the value in the text colour, then a chevron in the muted colour; only this part
// answers a tap.
class Chevron : public QPushButton {
public:
    Chevron(const QString& name, std::function<void()> tap, QWidget* parent = nullptr)
        : QPushButton(parent) {
        setObjectName(name);
        setFlat(true);
        // In a dialog a push button is auto-default unless told otherwise, and Enter could then
        // press this row by accident.
        setAutoDefault(false);
        setCursor(Qt::PointingHandCursor);
        setFont(ui::textFont(14));
        // The chevron follows the value.
        setLayoutDirection(Qt::RightToLeft);
        setIconSize(QSize(18, 18));
        connect(this, &QPushButton::clicked, this, std::move(tap));
        // The registered call serves later theme changes; the direct one below it gives the button
        // its first colours.
        ui::followTheme(this, [this] { restyle(); });
        restyle();
    }

private:
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::setTextColor(this, t.text);
        // The icon is drawn in a fixed colour, so a new theme needs a new icon and not just a new
        // text colour.
        setIcon(ui::icon(QStringLiteral("chevron_right"), t.textMuted, 18));
    }
};

// What the section shows of the profile.
struct AccountViewState {
    std::optional<QString> displayName;
    std::optional<QString> username;
    std::optional<QString> email;
    QStringList keys;
    QString id;
    QString memberSince;

    // Turns the profile into exactly what the rows show, so that comparing two results tells
    // whether anything visible changed.
    static AccountViewState read(const AppState& state) {
        // Stands in while the state has no profile: the fields then read as absent and the rows
        // get their placeholders. It is static so that the reference below stays valid.
        static const Profile none;
        const Profile& me = state.me() ? *state.me() : none;
        AccountViewState out;
        // An empty display name counts as none, so the row offers "Add" and not a blank value.
        if (me.displayName && !me.displayName->isEmpty()) out.displayName = me.displayName;
        out.username = me.username;
        out.email = me.email;
        out.keys = me.byokProviders;
        out.id = me.id.value_or(QString());
        // The finished text is kept rather than the date, so the comparison in refresh() also
        // notices when only the wording of the age has changed.
        out.memberSince =
            me.createdAt ? settings::agoText(me.createdAt->toString(Qt::ISODateWithMs)) : QString();
        return out;
    }
    // The defaulted comparison covers each field, so a field added to this struct takes part in
    // the check in refresh() without more code.
    bool operator==(const AccountViewState&) const = default;
};

QLabel* dialogLabel(const QString& name, const QString& text, qreal size, QWidget* parent) {
    auto* label = new ui::PlainLabel(text, parent);
    label->setObjectName(name);
    // Texts from the service, such as errors, pass through here; plain format shows markup in them
    // as typed characters.
    label->setTextFormat(Qt::PlainText);
    label->setFont(ui::textFont(size));
    // The dialogs have a fixed width, so a long text has to grow downwards.
    label->setWordWrap(true);
    return label;
}

// "Change email": the new address, then the code sent to it. The address is fixed once a code
// was sent. No busy state: every press sends.
class ChangeEmailDialog : public QDialog {
public:
    // Builds the widgets of both steps at once; refresh() then decides which of them are visible.
    // The dialog keeps a reference to the state, which must outlive it.
    ChangeEmailDialog(AppState& state, QWidget* parent)
        : QDialog(parent)
        , m_state(state) {
        setObjectName(QStringLiteral("emailDialog"));
        setWindowTitle(QStringLiteral("Change email"));
        setModal(true);
        setFixedWidth(400);
        auto* heading = dialogLabel(QStringLiteral("emailTitle"), QStringLiteral("Change email"), 18, this);
        heading->setFont(ui::textFont(18, QFont::DemiBold));
        m_emailLabel = dialogLabel(QStringLiteral("emailLabel"), QStringLiteral("New email"), 13, this);
        // 32767 is also the default length limit of a QLineEdit, so the address gets no tighter
        // limit of its own.
        m_email = settings::lineField(QStringLiteral("emailNew"), QString(), 32767, this);
        m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        m_codeLabel = dialogLabel(QStringLiteral("emailCodeLabel"),
                                  QStringLiteral("Code we sent to the new address"), 13, this);
        // Six characters, the length of the code that the notice announces.
        m_code = settings::lineField(QStringLiteral("emailCode"), QString(), 6, this);
        m_notice = dialogLabel(QStringLiteral("emailNotice"), QString(), 12.5, this);
        m_error = dialogLabel(QStringLiteral("emailError"), QString(), 13, this);
        auto* cancel = ui::dialogButton(QStringLiteral("emailCancel"), QStringLiteral("Cancel"),
                                        ui::DialogRole::cancel, this);
        m_action = ui::dialogButton(QStringLiteral("emailAction"), QStringLiteral("Send code"),
                                    ui::DialogRole::primary, this);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(m_action, &QPushButton::clicked, this, [this] { act(); });

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 22, 24, 20);
        layout->setSpacing(8);
        layout->addWidget(heading);
        layout->addSpacing(6);
        layout->addWidget(m_emailLabel);
        layout->addWidget(m_email);
        layout->addWidget(m_codeLabel);
        layout->addWidget(m_code);
        layout->addWidget(m_notice);
        layout->addWidget(m_error);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel);
        buttons->addWidget(m_action);
        layout->addSpacing(10);
        layout->addLayout(buttons);
        ui::followTheme(this, [this] { restyle(); });
        restyle();
        // Must come after all widgets exist: it hides the code field, the notice and the error,
        // which have nothing to show yet.
        refresh();
        m_email->setFocus();
    }

private:
    // One button serves both steps, and m_sent picks which: the first press asks for a code, and
    // after a successful answer a press verifies the typed code.
    void act() {
        const QString email = m_email->text().trimmed();
        // Becomes null when the dialog is destroyed. Both answers arrive later and test it before
        // touching any member.
        QPointer<ChangeEmailDialog> self(this);
        if (!m_sent) {
            profile::requestEmailChange(
                m_state, email, this, [self](ApiResult<std::optional<QString>> result) {
                    if (!self) return;
                    // m_sent stays false here, so the address remains editable and the next press
                    // asks for a code again.
                    if (!result.ok()) return self->fail(ui::errText(result.error()));
                    self->m_sent = true;
                    // Removes the error of an earlier failed attempt, which would otherwise stay
                    // beside the new notice.
                    self->m_errorText.reset();
                    // An answer that carries a code shows it directly; one without a code sends
                    // the user to the inbox.
                    self->m_noticeText = result.value()
                                             ? QStringLiteral("Dev mode: code ") + *result.value()
                                             : QStringLiteral("Check the new inbox for a 6-digit code.");
                    // Comes before the focus change, because the code field is hidden until this
                    // call and a hidden field can't take the focus.
                    self->refresh();
                    self->m_code->setFocus();
                });
            return;
        }
        profile::verifyEmailChange(m_state, email, m_code->text().trimmed(), this,
                                   [self](profile::Failure failure) {
                                       if (!self) return;
                                       // The dialog stays in the second step after a failure, so
                                       // another code can be tried without asking for a new one.
                                       if (failure) return self->fail(ui::errText(*failure));
                                       self->accept();
                                   });
    }
    void fail(const QString& text) {
        m_errorText = text;
        refresh();
    }
    // Derives the whole look from m_sent and the two optional texts. Whoever changes one of them
    // must call this afterwards; calling it again without a change is harmless.
    void refresh() {
        m_email->setReadOnly(m_sent);
        m_email->setEnabled(!m_sent);
        m_codeLabel->setVisible(m_sent);
        m_code->setVisible(m_sent);
        m_notice->setVisible(m_noticeText.has_value());
        m_notice->setText(m_noticeText.value_or(QString()));
        m_error->setVisible(m_errorText.has_value());
        m_error->setText(m_errorText.value_or(QString()));
        m_action->setText(m_sent ? QStringLiteral("Verify") : QStringLiteral("Send code"));
        // Hidden widgets take no room in the layout, so the height is fitted anew after each
        // change. The width stays at 400.
        adjustSize();
    }
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::setTextColor(m_emailLabel, t.textSecondary);
        ui::setTextColor(m_codeLabel, t.textSecondary);
        ui::setTextColor(m_notice, t.textMuted);
        ui::setTextColor(m_error, contrast::textTone(t, t.danger));
    }

    AppState& m_state;
    // Goes from false to true once and never back: another address needs a new dialog.
    bool m_sent = false;
    std::optional<QString> m_noticeText;
    std::optional<QString> m_errorText;
    QLabel* m_emailLabel;
    QLineEdit* m_email;
    QLabel* m_codeLabel;
    QLineEdit* m_code;
    QLabel* m_notice;
    QLabel* m_error;
    QPushButton* m_action;
};

// "Add <Provider> key": one masked field; "Save" closes with it.
class KeyDialog : public QDialog {
public:
    // The dialog sends nothing itself. It only collects the key, and the caller reads it through
    // key() after the dialog has closed.
    KeyDialog(const QString& providerId, QWidget* parent)
        : QDialog(parent) {
        const QString title = QStringLiteral("Add ") + provider(providerId) + QStringLiteral(" key");
        setObjectName(QStringLiteral("keyDialog"));
        setWindowTitle(title);
        setModal(true);
        setFixedWidth(400);
        auto* heading = dialogLabel(QStringLiteral("keyTitle"), title, 18, this);
        heading->setFont(ui::textFont(18, QFont::DemiBold));
        m_label = dialogLabel(QStringLiteral("keyLabel"), QStringLiteral("API key"), 13, this);
        m_field = settings::secretField(QStringLiteral("keyField"), QString(), this);
        auto* cancel = ui::dialogButton(QStringLiteral("keyCancel"), QStringLiteral("Cancel"),
                                        ui::DialogRole::cancel, this);
        m_save = ui::dialogButton(QStringLiteral("keySave"), QStringLiteral("Save"), ui::DialogRole::primary,
                                  this);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
        // Enter in the field gives the same result as "Save". An empty field is accepted too;
        // addKey() is what drops it.
        connect(m_field, &QLineEdit::returnPressed, this, &QDialog::accept);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 22, 24, 20);
        layout->setSpacing(8);
        layout->addWidget(heading);
        layout->addSpacing(6);
        layout->addWidget(m_label);
        layout->addWidget(m_field);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel);
        buttons->addWidget(m_save);
        layout->addSpacing(10);
        layout->addLayout(buttons);
        ui::followTheme(this, [this] { restyle(); });
        restyle();
        m_field->setFocus();
    }
    // Spaces around a pasted key are cut off, so a field holding only spaces counts as empty.
    QString key() const { return m_field->text().trimmed(); }

private:
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::setTextColor(m_label, t.textSecondary);
    }
    QLabel* m_label;
    QLineEdit* m_field;
    QPushButton* m_save;
};

// `AccountSection`
class AccountSection : public SectionView {
public:
    explicit AccountSection(AppState& state)
        : SectionView(state, AppState::Change::profile) {
        setObjectName(QStringLiteral("accountSection"));
        column()->addWidget(new SHeader(QStringLiteral("Account"), std::nullopt, this));
        // Name and username open the same editor. `this->state()` is spelled out because the
        // constructor's parameter hides the method of that name.
        auto profile = [this] { showEditProfile(this, this->state()); };
        m_name = new Chevron(QStringLiteral("accountName"), profile);
        column()->addWidget(row(QStringLiteral("accountNameRow"), QStringLiteral("Name"), m_name));
        m_username = new Chevron(QStringLiteral("accountUsername"), profile);
        column()->addWidget(
            row(QStringLiteral("accountUsernameRow"), QStringLiteral("Username"), m_username));
        m_email = new Chevron(QStringLiteral("accountEmail"), [this] { changeEmail(); });
        column()->addWidget(row(QStringLiteral("accountEmailRow"), QStringLiteral("Email"), m_email));
        auto* remove = new SButton(QStringLiteral("Delete"), [this] { deleteAccount(); }, {.danger = true});
        remove->setObjectName(QStringLiteral("accountDelete"));
        column()->addWidget(
            row(QStringLiteral("accountDeleteRow"), QStringLiteral("Delete account"), remove));
        column()->addSpacing(12);
        column()->addWidget(
            new SSubHeader(QStringLiteral("Model keys"),
                           QStringLiteral("Bring your own OpenAI, Anthropic or Google key: your "
                                          "bill, your privacy terms, no Morvik AI turn limit."),
                           this));
        m_keys = new QWidget(this);
        m_keys->setObjectName(QStringLiteral("accountKeys"));
        m_keyRows = new QVBoxLayout(m_keys);
        m_keyRows->setContentsMargins(0, 0, 0, 0);
        m_keyRows->setSpacing(0);
        // The member starts without a layout and gets its real one here. This must happen before
        // refresh(), which fills the list through showKeys().
        m_keyList = KeyedRows(m_keyRows);
        column()->addWidget(m_keys);
        m_adds = new QWidget(this);
        m_adds->setObjectName(QStringLiteral("accountKeyAdds"));
        m_addLine = new WrapLayout(8, 8, m_adds);
        m_addLine->setContentsMargins(0, 8, 0, 8);
        // The add buttons are made once and afterwards only shown or hidden.
        for (const QString& id : offeredProviders) {
            auto* add = new SButton(
                QStringLiteral("Add ") + provider(id) + QStringLiteral(" key"), [this, id] { addKey(id); },
                {}, m_adds);
            add->setObjectName(QStringLiteral("keyAdd_") + id);
            // showKeys() reads this property to match the button with the ids in the profile.
            add->setProperty("provider", id);
            m_addLine->addWidget(add);
            m_addButtons << add;
        }
        column()->addWidget(m_adds);
        column()->addSpacing(12);
        column()->addWidget(new SSubHeader(QStringLiteral("About"), std::nullopt, this));
        m_id = new ui::PlainLabel;
        m_id->setObjectName(QStringLiteral("accountId"));
        m_id->setTextFormat(Qt::PlainText);
        m_id->setFont(ui::textFont(13));
        // Lets the user select the id and copy it.
        m_id->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        column()->addWidget(row(QStringLiteral("accountIdRow"), QStringLiteral("Account id"), m_id));
        m_since = new ui::PlainLabel;
        m_since->setObjectName(QStringLiteral("accountSince"));
        m_since->setTextFormat(Qt::PlainText);
        m_since->setFont(ui::textFont(14));
        column()->addWidget(
            row(QStringLiteral("accountSinceRow"), QStringLiteral("Member since"), m_since, false));
        ui::followTheme(this, [this] { restyle(); });
        // Both calls need the finished widgets. No key rows exist at this point, so restyle()
        // finds no key icons; refresh() adds the rows and colours their icons.
        restyle();
        refresh();
    }

protected:
    void refresh() override {
        const AccountViewState now = AccountViewState::read(state());
        // A profile change that alters nothing on this page ends here, so the widgets and their
        // rows are left alone.
        if (m_shown && *m_shown == now) return;
        // Has to be worked out before m_shown is overwritten, or old and new keys would always be
        // equal. The first run counts as changed, so the add buttons are set up even when there
        // are no keys.
        const bool keysChanged = !m_shown || m_shown->keys != now.keys;
        m_shown = now;
        m_name->setText(now.displayName.value_or(QStringLiteral("Add")));
        // A username "ana" is shown as "@ana"; without one the row invites the user to add it.
        m_username->setText(now.username ? QStringLiteral("@") + *now.username : QStringLiteral("Add"));
        m_email->setText(now.email.value_or(QStringLiteral("—")));
        m_id->setText(now.id);
        m_since->setText(now.memberSince);
        if (keysChanged) showKeys(now.keys);
    }

private:
    SRow* row(const QString& name, const QString& title, QWidget* trailing, bool divider = true) {
        auto* out = new SRow({.title = title, .trailing = trailing, .divider = divider}, this);
        out->setObjectName(name);
        return out;
    }

    // Brings the key rows and the add buttons in line with the provider ids that have a key.
    void showKeys(const QStringList& keys) {
        // Rows are keyed by provider id. A row's title and button depend on nothing but that id,
        // so a row that is kept can't become outdated.
        m_keyList.sync(keys, [this](const QString& id) {
            auto* icon = new ui::PlainLabel;
            // restyleKeyIcons() finds the icons by this name. The label has no picture until that
            // method runs.
            icon->setObjectName(QStringLiteral("keyIcon"));
            auto* removeKey = new SButton(QStringLiteral("Remove"), [this, id] { removeModelKey(id); });
            removeKey->setObjectName(QStringLiteral("keyRemove_") + id);
            auto* keyRow = new SRow({.title = provider(id) + QStringLiteral(" key added"),
                                     .leading = icon,
                                     .trailing = removeKey,
                                     .divider = true},
                                    m_keys);
            keyRow->setObjectName(QStringLiteral("keyRow_") + id);
            return keyRow;
        });
        bool anyAdd = false;
        for (SButton* add : std::as_const(m_addButtons)) {
            // A provider is offered only while it has no key: with keys = {"openai"} that button
            // hides and the other two stay.
            const bool offered = !keys.contains(add->property("provider").toString());
            add->setVisible(offered);
            anyAdd = anyAdd || offered;
        }
        // With a key for each offered provider the whole strip goes, together with its margins of
        // 8 above and below.
        m_adds->setVisible(anyAdd);
        // Comes last because rows made above still lack their picture.
        restyleKeyIcons();
    }

    void restyleKeyIcons() {
        // Drawn once for the screen's pixel density and shared by the rows found below.
        const QPixmap key = ui::iconPixmap(QStringLiteral("vpn_key"), KeltoThemeX::tokens().textSecondary, 20,
                                           devicePixelRatioF());
        for (QLabel* icon : m_keys->findChildren<QLabel*>(QStringLiteral("keyIcon")))
            icon->setPixmap(key);
    }

    // `_addKey`
    void addKey(const QString& id) {
        auto* dialog = new KeyDialog(id, this);
        ui::openDialog(dialog, [this, dialog, id](int result) {
            // Read inside the callback, while the dialog can still be asked for its text.
            const QString key = dialog->key();
            // Cancelling, or saving an empty field, ends here without a request.
            if (result != QDialog::Accepted || key.isEmpty()) return;
            // Only failure is handled here. The new row appears, and the add button goes, when the
            // profile lists the provider and refresh() runs.
            profile::addModelKey(state(), id, key, this, [this](profile::Failure failure) {
                if (failure) ui::toast(this, ui::errText(*failure));
            });
        });
    }

    void removeModelKey(const QString& id) {
        // The qualified name matters: without it the call would find this method and not the
        // profile function of the same name.
        profile::removeModelKey(state(), id, this, [this](profile::Failure failure) {
            if (failure) ui::toast(this, ui::errText(*failure));
        });
    }

    // `_changeEmail`
    void changeEmail() { ui::openDialog(new ChangeEmailDialog(state(), this)); }

    void deleteAccount() {
        ui::confirmDialog(
            this, QStringLiteral("Delete your account?"),
            QStringLiteral(
                "Conversations, memory, files, tasks, connections and keys are removed. This cannot be "
                "undone."),
            [this](bool yes) {
                if (!yes) return;
                profile::deleteAccount(state(), this, [this](profile::Failure failure) {
                    // On failure the page stays as it is and the user can try again.
                    if (failure) return ui::toast(this, ui::errText(*failure));
                    // Everything above the window's first page goes, the settings included, so
                    // the sign-in page shows.
                    QWidget* root = this;
                    // Climbs to the widget without a parent, the top of the window this page sits
                    // in, which is where the navigation back starts.
                    while (root->parentWidget())
                        root = root->parentWidget();
                    Navigator::popToFirst(root);
                });
            },
            QStringLiteral("Delete"), true, QStringLiteral("DELETE"));
    }

    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::setTextColor(m_id, t.textMuted);
        ui::setTextColor(m_since, t.textSecondary);
        // The key icons are pictures in a fixed colour and have to be drawn again for the new
        // theme.
        restyleKeyIcons();
    }

    Chevron* m_name;
    Chevron* m_username;
    Chevron* m_email;
    QWidget* m_keys;
    QVBoxLayout* m_keyRows;
    KeyedRows m_keyList{nullptr};
    QWidget* m_adds;
    WrapLayout* m_addLine;
    QList<SButton*> m_addButtons;
    QLabel* m_id;
    QLabel* m_since;
    // What the widgets show now. It is empty until the first refresh(), which therefore always
    // fills every row.
    std::optional<AccountViewState> m_shown;
};

} // namespace

// Describes the page for the settings; the widget itself is built only when the function at the
// end is called with the state.
SettingsSection accountSection() {
    return {QStringLiteral("account"), QStringLiteral("Account"), QStringLiteral("person_outline"),
            QStringLiteral("name username email delete account keys model byok"),
            [](AppState& state) -> QWidget* { return new AccountSection(state); }};
}
