/*
 * Drives sign-in and sign-up as a sequence of steps: identify leads to a password or a code, a new
 * user continues to the profile, and an account with a second factor goes to mfa. Submits go
 * through run, which lets one proceed at a time and hands it a finish callback; each path of an
 * action has to call it, or the flow stays busy. Replies fill the fields that later steps send
 * back, such as the identifier and the signup token. The invite check and the resend countdown run
 * beside this on their own timers.
 */
#include "AuthFlow.h"

#include "api/Endpoints.h"
#include "base/Clock.h"
#include "state/AppState.h"

#include <QDate>
#include <QPointer>
#include <QTimer>

const QString AuthFlow::genericError =
    QStringLiteral("Something went wrong. Check your connection and try again.");

AuthFlow::AuthFlow(AppState* state, const QString& productName, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_productName(productName)
    , m_inviteTimer(new QTimer(this))
    , m_resendTimer(new QTimer(this)) {
    // Fires once per start, whereas the resend timer repeats until its count reaches zero.
    m_inviteTimer->setSingleShot(true);
    connect(m_inviteTimer, &QTimer::timeout, this, [this] { sendInviteCheck(m_pendingInvite); });
    connect(m_resendTimer, &QTimer::timeout, this, [this] {
        m_resendIn = qMax(0, m_resendIn - 1);
        if (m_resendIn == 0) m_resendTimer->stop();
        Q_EMIT changed();
    });
}

AuthFlow::~AuthFlow() = default;

void AuthFlow::start() {
    // A repeated start does not ask for the methods again.
    if (m_started) return;
    m_started = true;
    m_state->api()->authMethods(this, [this](ApiResult<Json> result) {
        // A failed probe leaves the flow offering e-mail only.
        if (!result.ok()) return;
        const bool offered = json::onlyTrue(result.value(), "whatsapp");
        if (offered == m_whatsAppOffered) return;
        m_whatsAppOffered = offered;
        Q_EMIT changed();
    });
    if (!m_inviteText.isEmpty()) checkInvite();
}

bool AuthFlow::resendRunning() const {
    return m_resendTimer->isActive();
}
bool AuthFlow::inviteCheckPending() const {
    return m_inviteTimer->isActive();
}

void AuthFlow::setIdentifierText(const QString& text) {
    m_identifierText = text;
}

void AuthFlow::setPasswordText(const QString& text) {
    m_passwordText = text;
}

void AuthFlow::setCodeText(const QString& text) {
    if (text == m_codeText) return;
    m_codeText = text;
    Q_EMIT changed();
}

void AuthFlow::setFirstName(const QString& text) {
    if (text == m_firstName) return;
    m_firstName = text;
    Q_EMIT changed();
}

void AuthFlow::setLastName(const QString& text) {
    m_lastName = text;
}

void AuthFlow::setInviteText(const QString& text) {
    // Setting the same text again must not restart the delay of a check already scheduled.
    if (text == m_inviteText) return;
    m_inviteText = text;
    checkInvite();
}

void AuthFlow::setDay(int day) {
    m_day = day;
    Q_EMIT changed();
}

void AuthFlow::setMonth(int month) {
    m_month = month;
    Q_EMIT changed();
}

void AuthFlow::setYear(int year) {
    m_year = year;
    Q_EMIT changed();
}

int AuthFlow::dayCount() const {
    return dayCount(m_month, m_year);
}

// Without a valid month 31 days are offered. Without a year the leap year 2000 stands in, so
// February offers 29; with 2023 it offers 28.
int AuthFlow::dayCount(std::optional<int> month, std::optional<int> year) {
    if (!month || *month < 1 || *month > 12) return 31;
    return QDate(year.value_or(2000), *month, 1).daysInMonth();
}

// The chosen day is left in m_day even when the month is too short for it. Day 31 counts as unset
// in February and counts again once March is chosen.
std::optional<int> AuthFlow::effectiveDay() const {
    if (!m_day || *m_day < 1 || *m_day > dayCount()) return std::nullopt;
    return m_day;
}

// Newest first, from 13 to 100 years back: in 2030 that is 2017 down to 1930, 88 entries.
QList<int> AuthFlow::yearsOffered() {
    const int now = Clock::now().date().year();
    QList<int> years;
    for (int year = now - 13; year >= now - 100; --year)
        years.append(year);
    return years;
}

// Empty until all three parts are set and the day fits the month. Parts are padded with zeros, so
// 5 March 2001 gives "2001-03-05".
std::optional<QString> AuthFlow::dateOfBirth() const {
    const std::optional<int> day = effectiveDay();
    if (!day || !m_month || !m_year) return std::nullopt;
    return QStringLiteral("%1-%2-%3")
        .arg(*m_year, 4, 10, QLatin1Char('0'))
        .arg(*m_month, 2, 10, QLatin1Char('0'))
        .arg(*day, 2, 10, QLatin1Char('0'));
}

// The last name is optional.
bool AuthFlow::canSignup() const {
    return !m_firstName.trimmed().isEmpty() && dateOfBirth().has_value();
}

void AuthFlow::toggleShowPassword() {
    m_showPassword = !m_showPassword;
    Q_EMIT changed();
}

// Emits nothing itself: callers signal the change, either through finish or directly as restart
// does.
void AuthFlow::go(Step step) {
    // The password is kept only while its step is shown.
    if (m_step == Step::password && step != Step::password) m_passwordText.clear();
    m_step = step;
    m_errorText.reset();
}

void AuthFlow::run(std::function<void(Finish)> action) {
    // A second submit while one runs would race two transitions (and could create two accounts).
    if (m_busy) return;
    m_busy = true;
    m_errorText.reset();
    Q_EMIT changed();
    // Replies may come after the flow is destroyed, so finish holds it weakly and then does
    // nothing.
    QPointer<AuthFlow> self(this);
    action([self](Failure failure) {
        if (!self) return;
        // An HTTP error shows the detail from the service, any other failure the general message.
        if (failure) self->m_errorText = failure->isHttp() ? failure->detail() : genericError;
        self->m_busy = false;
        Q_EMIT self->changed();
    });
}

// Calls finish itself on an error or a reply that is not an object. Otherwise onReply runs and
// takes over the duty to call finish.
void AuthFlow::post(const QString& path, const Json& body, const Finish& finish,
                    std::function<void(const Json&)> onReply) {
    m_state->api()->post(path, body, this, [finish, onReply = std::move(onReply)](ApiResult<Json> result) {
        if (!result.ok()) return finish(result.error());
        if (!result.value().is_object())
            return finish(ApiException::format(QStringLiteral("The answer is not a map.")));
        onReply(result.value());
    });
}

void AuthFlow::continueSignIn() {
    run([this](Finish finish) {
        const Json body = {{"identifier", json::toStd(m_identifierText.trimmed())}};
        post(endpoints::authStart(), body, finish, [this, finish](const Json& reply) {
            // The identifier from the reply, not the typed text, is what login, sendCode and
            // verify send later.
            m_identifier = json::optAnyText(reply, "identifier").value_or(QString());
            m_masked = json::optAnyText(reply, "masked").value_or(m_identifier);
            // Any other method, or none at all, leads to the code step.
            if (json::optAnyText(reply, "method") == QStringLiteral("password")) {
                m_passwordText.clear();
                go(Step::password);
            } else {
                codeSent(reply);
                m_codeForLogin = false;
                go(Step::code);
            }
            finish(std::nullopt);
        });
    });
}

void AuthFlow::login() {
    run([this](Finish finish) {
        const Json body = {{"identifier", json::toStd(m_identifier)},
                           {"password", json::toStd(m_passwordText)}};
        post(endpoints::authLogin(), body, finish,
             [this, finish](const Json& reply) { signedIn(reply, finish); });
    });
}

void AuthFlow::sendCode(bool forLogin) {
    run([this, forLogin](Finish finish) {
        const Json body = {{"identifier", json::toStd(m_identifier)}};
        post(endpoints::authCode(), body, finish, [this, forLogin, finish](const Json& reply) {
            codeSent(reply);
            m_codeForLogin = forLogin;
            m_notice = QStringLiteral("We sent a new code.");
            // Coming from the password step, this also clears the typed password.
            go(Step::code);
            finish(std::nullopt);
        });
    });
}

// Shared by the first code and repeats. m_identifier must be set before, since it stands in for a
// missing masked form.
void AuthFlow::codeSent(const Json& reply) {
    m_masked = json::optAnyText(reply, "masked").value_or(m_identifier);
    m_channel = json::optAnyText(reply, "channel").value_or(QStringLiteral("email"));
    m_codeText.clear();
    startResendTimer();
}

void AuthFlow::startResendTimer() {
    m_resendTimer->stop();
    // Counted in ticks: the first leaves 29, the thirtieth reaches 0 and stops the timer.
    m_resendIn = 30;
    m_resendTimer->start(durations.resendTick);
}

void AuthFlow::stopResendTimer() {
    m_resendTimer->stop();
    m_resendIn = 0;
}

void AuthFlow::verify() {
    run([this](Finish finish) {
        const Json body = {{"identifier", json::toStd(m_identifier)},
                           {"code", json::toStd(m_codeText.trimmed())}};
        post(endpoints::authVerify(), body, finish, [this, finish](const Json& reply) {
            // Without an explicit true the account exists already and the reply is a sign-in. A
            // new user gets a token instead, which profileBody sends along.
            if (!json::onlyTrue(reply, "new")) return signedIn(reply, finish);
            m_signupToken = json::optAnyText(reply, "signup_token").value_or(QString());
            m_gate = json::optAnyText(reply, "gate").value_or(QStringLiteral("open"));
            go(Step::profile);
            finish(std::nullopt);
        });
    });
}

void AuthFlow::signedIn(const Json& reply, const Finish& finish) {
    // Only an identifier with "@" is handed on as an e-mail address.
    const std::optional<QString> email =
        m_identifier.contains(QLatin1Char('@')) ? std::optional<QString>(m_identifier) : std::nullopt;
    QPointer<AuthFlow> self(this);
    m_state->adoptAuthResponse(reply, email, [self, finish](ApiResult<bool> adopted) {
        if (!adopted.ok()) return finish(adopted.error());
        // A false value means a second factor is still due. The code field is emptied because mfa
        // reads its code from the same field.
        if (!adopted.value() && self) {
            self->m_codeText.clear();
            self->go(Step::mfa);
        }
        finish(std::nullopt);
    });
}

void AuthFlow::mfa() {
    run([this](Finish finish) {
        QPointer<AuthFlow> self(this);
        m_state->mfaLogin(m_codeText.trimmed(), [self, finish](ApiResult<bool> result) {
            if (!result.ok()) return finish(result.error());
            finish(std::nullopt);
            // Without a pending second factor; set after finish, which clears the error line.
            if (!result.value() && self) {
                self->m_errorText = QStringLiteral("That code isn't right.");
                // finish has already emitted its signal, so the error line set after it needs
                // another.
                Q_EMIT self->changed();
            }
        });
    });
}

// Waits for a pause in typing: each edit restarts the delay, so a code typed quickly is sent once,
// in its last form. An empty field also cancels a check still waiting.
void AuthFlow::checkInvite() {
    m_inviteTimer->stop();
    const QString code = m_inviteText.trimmed();
    if (code.isEmpty()) {
        m_inviteMessage.reset();
        m_inviteValid = false;
        Q_EMIT changed();
        return;
    }
    m_pendingInvite = code;
    m_inviteTimer->start(durations.inviteDelay);
}

void AuthFlow::sendInviteCheck(const QString& code) {
    const Json body = {{"code", json::toStd(code)}};
    // Sent outside run, so a check neither blocks a submit nor shows its failure in the error
    // line.
    m_state->api()->post(endpoints::authInviteCode(), body, this, [this, code](ApiResult<Json> result) {
        // A failed check, or one for a code no longer typed, changes nothing.
        if (!result.ok() || m_inviteText.trimmed() != code) return;
        m_inviteValid = json::onlyTrue(result.value(), "valid");
        // A missing message becomes empty text, not nullopt, which is the value for an empty
        // invite field.
        m_inviteMessage = json::optAnyText(result.value(), "message").value_or(QString());
        Q_EMIT changed();
    });
}

Json AuthFlow::profileBody() const {
    Json body = Json::object();
    body["signup_token"] = json::toStd(m_signupToken);
    body["first_name"] = json::toStd(m_firstName.trimmed());
    body["last_name"] = json::toStd(m_lastName.trimmed());
    // Left out while the date is incomplete; joinWaitlist uses this body without checking
    // canSignup.
    if (const std::optional<QString> dob = dateOfBirth()) body["dob"] = json::toStd(*dob);
    return body;
}

void AuthFlow::signup() {
    if (!canSignup()) return;
    run([this](Finish finish) {
        Json body = profileBody();
        const QString invite = m_inviteText.trimmed();
        if (!invite.isEmpty()) body["invite_code"] = json::toStd(invite);
        post(endpoints::authSignup(), body, finish, [this, finish](const Json& reply) {
            const Json* created = json::find(reply, "created");
            // Only an explicit false means that no account was created. A reply where "created" is
            // missing or not a boolean is handled as a sign-in.
            if (!created || !(created->is_boolean() && !created->get<bool>())) return signedIn(reply, finish);
            m_gate = json::optAnyText(reply, "gate").value_or(QString());
            // Any gate other than "waitlist", including a missing one, ends at the closed step.
            go(m_gate == QLatin1String("waitlist") ? Step::waitlist : Step::closed);
            finish(std::nullopt);
        });
    });
}

void AuthFlow::joinWaitlist() {
    run([this](Finish finish) {
        // Calls the API directly because post would reject a reply that is not an object; here
        // success alone is enough.
        m_state->api()->post(endpoints::authWaitlist(), profileBody(), this,
                             [this, finish](ApiResult<Json> result) {
                                 if (!result.ok()) return finish(result.error());
                                 go(Step::joined);
                                 finish(std::nullopt);
                             });
    });
}

// Clears the secrets and the countdown but keeps the typed identifier and the profile fields, so
// the user need not enter them again.
void AuthFlow::restart() {
    stopResendTimer();
    m_passwordText.clear();
    m_codeText.clear();
    go(Step::identify);
    Q_EMIT changed();
}

void AuthFlow::backToProfile() {
    go(Step::profile);
    Q_EMIT changed();
}
