/*
 * Runs the dialog that verifies or removes a phone number. It has two stages, split by m_sent:
 * first the number with "Send code", then the code with "Verify". Sending, verifying and removing
 * go through run(), which marks the dialog busy, starts the request and hands it a finish callback
 * that stores the error or closes the dialog. Handlers change only the flags and optional texts;
 * refresh() then derives from them what is shown and enabled, so it has to follow each such
 * change. showPhoneDialog() turns the dialog result into a yes or no for the caller.
 */
#include "PhoneDialog.h"

#include "state/AppState.h"
#include "state/PhoneCalls.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/DialogButton.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* wrapped(const QString& name, const QString& text, qreal size, QWidget* parent) {
    auto* label = new ui::PlainLabel(text, parent);
    label->setObjectName(name);
    label->setFont(ui::textFont(size));
    label->setWordWrap(true);
    return label;
}

// Covers three empty cases: no phone state, a state without a number, and a number that is an
// empty string. Code that dereferences the stored number relies on this check.
bool hasNumber(const AppState& state) {
    return state.phone() && state.phone()->phone && !state.phone()->phone->isEmpty();
}

} // namespace

PhoneDialog::PhoneDialog(AppState& state, QWidget* parent)
    : QDialog(parent)
    , m_state(state) {
    setObjectName(QStringLiteral("phoneDialog"));
    setWindowTitle(QStringLiteral("Phone for WhatsApp & calls"));
    setModal(true);
    setFixedWidth(width);

    auto* heading = new ui::PlainLabel(QStringLiteral("Phone for WhatsApp & calls"), this);
    heading->setObjectName(QStringLiteral("phoneTitle"));
    heading->setFont(ui::textFont(18, QFont::DemiBold));
    heading->setWordWrap(true);
    m_intro = wrapped(QStringLiteral("phoneIntro"),
                      QStringLiteral("Chasing reminders reach you on WhatsApp and by call at this number. We "
                                     "send a 6-digit code on WhatsApp to verify it."),
                      14, this);
    m_unavailable = wrapped(
        QStringLiteral("phoneUnavailable"),
        QStringLiteral("Not available yet on this server — the number is saved for when it is."), 13, this);
    m_numberLabel = wrapped(QStringLiteral("phoneNumberLabel"), QStringLiteral("Phone number"), 13, this);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("phoneNumber"));
    m_number->setPlaceholderText(QStringLiteral("+91 98765 43210"));
    // Hints guide on-screen keyboards and filter nothing, so the field can still hold other
    // characters. sendCode() trims the text and passes on the rest as typed.
    m_number->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_number->setFont(ui::textFont(14));
    // Filled before textChanged is connected. Otherwise this would run refresh() while most of the
    // widgets it uses have not been created.
    if (hasNumber(state)) m_number->setText(*state.phone()->phone);
    m_codeLabel = wrapped(QStringLiteral("phoneCodeLabel"), QStringLiteral("Code"), 13, this);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("phoneCode"));
    m_code->setPlaceholderText(QStringLiteral("6 digits"));
    m_code->setMaxLength(codeLength);
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    // A one-time code stays readable, as the code it was copied from is.
    m_code->setFont(ui::textFont(14));
    m_noticeView = wrapped(QStringLiteral("phoneNotice"), QString(), 13, this);
    m_devView = wrapped(QStringLiteral("phoneDevCode"), QString(), 13, this);
    m_devView->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_errorView = wrapped(QStringLiteral("phoneError"), QString(), 13, this);

    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    m_remove->setObjectName(QStringLiteral("phoneRemove"));
    m_remove->setFlat(true);
    m_cancel = ui::dialogButton(QStringLiteral("phoneCancel"), QStringLiteral("Cancel"),
                                ui::DialogRole::cancel, this);
    m_send = ui::dialogButton(QStringLiteral("phoneSend"), QStringLiteral("Send code"),
                              ui::DialogRole::primary, this);
    m_verify = ui::dialogButton(QStringLiteral("phoneVerify"), QStringLiteral("Verify"),
                                ui::DialogRole::primary, this);
    // Push buttons in a QDialog are auto-default, so pressing Enter in a field could trigger
    // Remove, the first button created. This takes it out of that choice.
    m_remove->setAutoDefault(false);

    // Typing runs refresh(), so the Send and Verify buttons turn on and off with the content of
    // their fields.
    connect(m_number, &QLineEdit::textChanged, this, &PhoneDialog::refresh);
    connect(m_code, &QLineEdit::textChanged, this, &PhoneDialog::refresh);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this, &PhoneDialog::sendCode);
    connect(m_verify, &QPushButton::clicked, this, &PhoneDialog::verify);
    connect(m_remove, &QPushButton::clicked, this, &PhoneDialog::remove);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(heading);
    layout->addWidget(m_intro);
    layout->addWidget(m_unavailable);
    layout->addSpacing(4);
    layout->addWidget(m_numberLabel);
    layout->addWidget(m_number);
    layout->addWidget(m_codeLabel);
    layout->addWidget(m_code);
    layout->addWidget(m_noticeView);
    layout->addWidget(m_devView);
    layout->addWidget(m_errorView);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    buttons->addWidget(m_verify);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    ui::followTheme(this, &PhoneDialog::restyle);
    restyle();
    refresh();
    m_number->setFocus();
}

// The minutes matter only for a code that was sent: true with 10 gives "Code sent on WhatsApp ·
// valid 10 min", true without minutes drops the ending, and false ignores them.
QString PhoneDialog::sendNotice(bool sent, std::optional<qint64> minutes) {
    if (!sent) return QStringLiteral("WhatsApp is not set up on this server yet — use the dev code below");
    QString text = QStringLiteral("Code sent on WhatsApp");
    if (minutes) text += QStringLiteral(" · valid ") + QString::number(*minutes) + QStringLiteral(" min");
    return text;
}

// Accepting, rejecting and closing the window all pass through done(), so m_closed is set on each
// of these routes. It is set before the base call, so whatever that call triggers already sees the
// dialog as closed.
void PhoneDialog::done(int result) {
    m_closed = true;
    QDialog::done(result);
}

// The action must call its callback on each path, success or failure, or the dialog stays busy
// with only Cancel usable. Busy is set before the action starts, so an answer that comes back
// immediately is handled in the right order too.
void PhoneDialog::run(std::function<void(Finish)> action, int closeWith) {
    m_busy = true;
    m_error.reset();
    refresh();
    QPointer<PhoneDialog> self(this);
    action([self, closeWith](std::optional<QString> error, bool close) {
        // A dialog closed meanwhile is left alone: no error, no second closing.
        if (!self || self->m_closed) return;
        self->m_busy = false;
        self->m_error = std::move(error);
        self->refresh();
        // An error wins over a request to close: the dialog stays open to show it, and closeWith
        // is used only on success.
        if (close && !self->m_error) self->done(closeWith);
    });
}

// Does not close the dialog on either outcome, so the result code given to run() has no effect
// here. After a failure m_sent is still false, and the number can be corrected and sent again.
void PhoneDialog::sendCode() {
    const QString number = m_number->text().trimmed();
    if (m_busy || m_sent || number.isEmpty()) return;
    QPointer<PhoneDialog> self(this);
    run(
        [this, self, number](Finish finish) {
            // run() calls the outer lambda at once, while the dialog is alive. The answer may come
            // after it has been deleted, so the inner lambda reaches it only through the guarded
            // pointer.
            phone::sendCode(m_state, number, [self, finish](ApiResult<Json> result) {
                if (!result.ok()) return finish(ui::errText(result.error()), false);
                if (self && !self->m_closed) {
                    const Json& answer = result.value();
                    // The answer is stored before finish() is called, because finish() runs
                    // refresh(), which reads these members to switch to the code stage.
                    self->m_sent = true;
                    self->m_devCode = json::optAnyText(answer, "dev_code");
                    // Stays empty when the answer has no numeric value, and the notice then leaves
                    // out how long the code is valid.
                    std::optional<qint64> minutes;
                    if (const Json* value = json::find(answer, "expires_in_minutes");
                        value && value->is_number())
                        minutes = json::truncate(*value);
                    // Only an explicit boolean false counts as not sent. An answer without "sent",
                    // or with another type there, gives the "Code sent" notice.
                    const Json* sent = json::find(answer, "sent");
                    self->m_notice = sendNotice(!(sent && sent->is_boolean() && !sent->get<bool>()), minutes);
                }
                finish(std::nullopt, false);
                // Only now is the field shown and on, so the typed code lands in it.
                if (self && !self->m_closed) self->focusCode();
            });
        },
        QDialog::Rejected);
}

// Success closes the dialog as accepted, the one place that does so. Beyond being non-empty, the
// code is not checked here; the request decides whether it is right.
void PhoneDialog::verify() {
    const QString code = m_code->text().trimmed();
    if (m_busy || !m_sent || code.isEmpty()) return;
    QPointer<PhoneDialog> self(this);
    run(
        [this, self, code](Finish finish) {
            phone::verify(m_state, code, [self, finish](std::optional<ApiException> error) {
                if (!error) return finish(std::nullopt, true);
                // This has to come before focusCode(): it ends the busy state and enables the code
                // field again, and a disabled widget does not take focus.
                finish(ui::errText(*error), false);
                // A refused code is selected, so typing the right one replaces it.
                if (self && !self->m_closed) self->focusCode();
            });
        },
        QDialog::Accepted);
}

void PhoneDialog::focusCode() {
    m_code->setFocus(Qt::OtherFocusReason);
    m_code->selectAll();
}

// Closes as rejected even when it succeeds, because accepted is reserved for a verified number.
// The answer uses nothing but the finish callback, which checks for itself whether the dialog
// still exists.
void PhoneDialog::remove() {
    if (m_busy || !hasNumber(m_state)) return;
    run(
        [this](Finish finish) {
            phone::remove(m_state, [finish](std::optional<ApiException> error) {
                if (error) return finish(ui::errText(*error), false);
                finish(std::nullopt, true);
            });
        },
        QDialog::Rejected);
}

// Sets each property from the current state instead of toggling it, so extra calls do no harm.
// Cancel is left out on purpose and stays usable during a request.
void PhoneDialog::refresh() {
    const auto& phone = m_state.phone();
    // Shown only when the phone state is present and says WhatsApp is off; with no phone state the
    // note stays hidden.
    m_unavailable->setVisible(phone && !phone->whatsappEnabled);
    m_number->setReadOnly(m_sent || m_busy);
    m_number->setEnabled(!m_sent && !m_busy);
    m_codeLabel->setVisible(m_sent);
    m_code->setVisible(m_sent);
    m_code->setEnabled(!m_busy);
    m_noticeView->setVisible(m_sent && m_notice);
    m_noticeView->setText(m_notice.value_or(QString()));
    m_devView->setVisible(m_sent && m_devCode);
    m_devView->setText(QStringLiteral("Dev code: ") + m_devCode.value_or(QString()));
    m_errorView->setVisible(m_error.has_value());
    m_errorView->setText(m_error.value_or(QString()));
    // Depends on the stored number, not on the text in the field, so typing a new number does not
    // bring up Remove.
    m_remove->setVisible(hasNumber(m_state));
    m_remove->setEnabled(!m_busy);
    // Send and Verify take turns in the same button row: m_sent shows exactly one of them.
    m_send->setVisible(!m_sent);
    // Uses the same trimming as sendCode(), so a field of spaces keeps the button off rather than
    // leaving a press without effect.
    m_send->setEnabled(!m_busy && !m_number->text().trimmed().isEmpty());
    m_verify->setVisible(m_sent);
    m_verify->setEnabled(!m_busy && !m_code->text().trimmed().isEmpty());
    // The width is fixed, so this only fits the height to the labels and fields now visible.
    adjustSize();
}

void PhoneDialog::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::setTextColor(m_intro, t.textSecondary);
    ui::setTextColor(m_unavailable, t.textMuted);
    ui::setTextColor(m_numberLabel, t.textSecondary);
    ui::setTextColor(m_codeLabel, t.textSecondary);
    ui::setTextColor(m_noticeView, t.textSecondary);
    ui::setTextColor(m_devView, contrast::textTone(t, t.warning));
    ui::setTextColor(m_errorView, contrast::textTone(t, t.danger));
    ui::setTextColor(m_remove, contrast::textTone(t, t.danger));
}

// The context may be gone when the dialog ends, so it is checked before the toast. The `done`
// callback runs regardless, so what it captures must not depend on the context being alive. It
// gets false after a cancel and also after a removal.
void showPhoneDialog(QWidget* context, AppState& state, std::function<void(bool)> done) {
    auto* dialog = new PhoneDialog(state, context);
    QPointer<QWidget> caller(context);
    ui::openDialog(dialog, [caller, done = std::move(done)](int result) {
        const bool verified = result == QDialog::Accepted;
        if (verified && caller) ui::toast(caller, QStringLiteral("Phone verified"));
        if (done) done(verified);
    });
}
