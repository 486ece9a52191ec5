#pragma once

#include "api/ApiException.h"
#include "base/Json.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class AppState;
class QTimer;

// The sign-in and sign-up conversation: identifies the user, signs in with a password or a
// one-time code (optionally followed by a second factor), creates a new account and follows the
// service's sign-up gate. It ends by handing a session answer to the application state; the root
// view then drops the sign-in page together with this flow, and any answer or timer arriving
// after that is dropped with it.
//
// Views read the getters, re-read them on changed(), write the six inputs through their setters
// and start the actions.
class AuthFlow : public QObject {
    Q_OBJECT
public:
    enum class Step { identify, password, code, mfa, profile, waitlist, joined, closed };

    // Shown for a failure that is not the service's own refusal.
    static const QString genericError;

    // Timer lengths in milliseconds; tests shorten them before start().
    struct Durations {
        int resendTick = 1000;
        int inviteDelay = 400;
    };

    AuthFlow(AppState* state, const QString& productName, QObject* parent = nullptr);
    ~AuthFlow() override;

    Durations durations;

    // Asks the service which sign-in methods it offers and checks an invite code already typed.
    // Runs once, when the flow is first shown.
    void start();

    AppState* state() const { return m_state; }
    const QString& productName() const { return m_productName; }
    Step step() const { return m_step; }
    bool busy() const { return m_busy; }
    const std::optional<QString>& errorText() const { return m_errorText; }
    const QString& identifier() const { return m_identifier; }
    const QString& masked() const { return m_masked; }
    const QString& channel() const { return m_channel; }
    bool codeForLogin() const { return m_codeForLogin; }
    const std::optional<QString>& notice() const { return m_notice; }
    bool whatsAppOffered() const { return m_whatsAppOffered; }
    bool showPassword() const { return m_showPassword; }
    const QString& gate() const { return m_gate; }
    const std::optional<QString>& inviteMessage() const { return m_inviteMessage; }
    bool inviteValid() const { return m_inviteValid; }
    int resendIn() const { return m_resendIn; }
    bool resendRunning() const;
    bool inviteCheckPending() const;

    // The six inputs; `code` serves both code steps.
    const QString& identifierText() const { return m_identifierText; }
    const QString& passwordText() const { return m_passwordText; }
    const QString& codeText() const { return m_codeText; }
    const QString& firstName() const { return m_firstName; }
    const QString& lastName() const { return m_lastName; }
    const QString& inviteText() const { return m_inviteText; }
    void setIdentifierText(const QString& text);
    void setPasswordText(const QString& text);
    void setCodeText(const QString& text);
    void setFirstName(const QString& text);
    void setLastName(const QString& text);
    // Every change schedules an invite-code check.
    void setInviteText(const QString& text);

    // The date of birth as picked; month 1 to 12.
    std::optional<int> day() const { return m_day; }
    std::optional<int> month() const { return m_month; }
    std::optional<int> year() const { return m_year; }
    void setDay(int day);
    void setMonth(int month);
    void setYear(int year);
    // Days offered: the chosen month's length in the chosen year; a month without a year counts
    // in a leap year; 31 without a month.
    int dayCount() const;
    static int dayCount(std::optional<int> month, std::optional<int> year);
    // The picked day, or none when it lies beyond the day count.
    std::optional<int> effectiveDay() const;
    // Years offered, newest first: from this year minus 13 down to this year minus 100.
    static QList<int> yearsOffered();
    // "1990-07-04", or none while the date is incomplete.
    std::optional<QString> dateOfBirth() const;
    // The profile step may be confirmed: a first name and a complete date.
    bool canSignup() const;

    void toggleShowPassword();

    // The actions. Those that send a request are refused while another one runs.
    void continueSignIn();
    void login();
    void sendCode(bool forLogin);
    void verify();
    void mfa();
    void signup();
    void joinWaitlist();
    void restart();
    // The waiting-list step's "Have an invite code?".
    void backToProfile();

Q_SIGNALS:
    void changed();

private:
    using Finish = std::function<void(std::optional<ApiException>)>;
    using Failure = std::optional<ApiException>;

    void go(Step step);
    void run(std::function<void(Finish)> action);
    void codeSent(const Json& reply);
    void startResendTimer();
    void stopResendTimer();
    void signedIn(const Json& reply, const Finish& finish);
    void checkInvite();
    void sendInviteCheck(const QString& code);
    // The sign-up and waiting-list body: token, names and, when complete, the date of birth.
    Json profileBody() const;
    // Posts a JSON body; a service failure reaches `finish` as it is, an answer that is not a
    // map as a format failure.
    void post(const QString& path, const Json& body, const Finish& finish,
              std::function<void(const Json&)> onReply);

    AppState* m_state;
    QString m_productName;
    Step m_step = Step::identify;
    bool m_busy = false;
    bool m_started = false;
    std::optional<QString> m_errorText;
    QString m_identifier;
    QString m_masked;
    QString m_channel = QStringLiteral("email");
    bool m_codeForLogin = false;
    std::optional<QString> m_notice;
    bool m_whatsAppOffered = false;
    bool m_showPassword = false;
    QString m_gate = QStringLiteral("open");
    QString m_signupToken;
    std::optional<int> m_day;
    std::optional<int> m_month;
    std::optional<int> m_year;
    std::optional<QString> m_inviteMessage;
    bool m_inviteValid = false;
    QTimer* m_inviteTimer;
    QString m_pendingInvite;
    QTimer* m_resendTimer;
    int m_resendIn = 0;
    QString m_identifierText;
    QString m_passwordText;
    QString m_codeText;
    QString m_firstName;
    QString m_lastName;
    QString m_inviteText;
};
