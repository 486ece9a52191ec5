#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class AppState;
class QLabel;
class QLineEdit;
class QPushButton;

// "Phone for WhatsApp & calls": enter a number, have a six-digit code sent on WhatsApp and verify
// it, or remove the stored number. One action runs at a time; while it runs everything but
// "Cancel" is disabled. Once a code is sent the number is fixed for this opening. An action that
// ends after the dialog closed changes the phone on the service and in the state, and nothing here.
// Accepted exactly when a number was verified.
// Children: "phoneNumber", "phoneCode", "phoneNotice", "phoneDevCode", "phoneError",
// "phoneUnavailable", "phoneRemove", "phoneCancel", "phoneSend", "phoneVerify".
class PhoneDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int width = 400;
    static constexpr int codeLength = 6;

    PhoneDialog(AppState& state, QWidget* parent);

    bool codeSent() const { return m_sent; }
    bool busy() const { return m_busy; }
    // The notice after a send, from its answer.
    static QString sendNotice(bool sent, std::optional<qint64> minutes);

    void done(int result) override;

private:
    using Finish = std::function<void(std::optional<QString> error, bool close)>;
    void run(std::function<void(Finish)> action, int closeWith);
    void sendCode();
    void verify();
    void remove();
    // Focuses the code field with its text selected.
    void focusCode();
    void refresh();
    void restyle();

    AppState& m_state;
    bool m_sent = false;
    bool m_busy = false;
    bool m_closed = false;
    std::optional<QString> m_devCode;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
    QLabel* m_intro;
    QLabel* m_unavailable;
    QLabel* m_numberLabel;
    QLineEdit* m_number;
    QLabel* m_codeLabel;
    QLineEdit* m_code;
    QLabel* m_noticeView;
    QLabel* m_devView;
    QLabel* m_errorView;
    QPushButton* m_remove;
    QPushButton* m_cancel;
    QPushButton* m_send;
    QPushButton* m_verify;
};

// Opens the phone dialog over `context`. When it closes with a verified number while `context`
// lives, the notice "Phone verified" shows; `done` gets whether a number was verified.
void showPhoneDialog(QWidget* context, AppState& state, std::function<void(bool verified)> done = {});
