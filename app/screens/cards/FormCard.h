#pragma once

#include "FormAnswer.h"
#include "base/Json.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class AppState;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The body of a "form" card: its fields, checked on submit and sent as one plain message. What the
// user types reaches the form's entry in formMemory with each keystroke, so a form drawn again
// shows it; once sent, every drawing of the form shows the answers instead of the fields.
//
// Children: "formDescription"; per field a "formField" (property "fieldName") holding its
// "formLabel", its "formInput" (line edit, text edit, switch, date box or drop-down) and its
// "formError"; "formSubmit". The answered view: label and value rows ("kv") and "formAnswered".
class FormCard : public QWidget {
    Q_OBJECT
public:
    // Hands the message over and reports through `done` whether that went without failure.
    using Send = std::function<void(const QString& text, std::function<void(bool sent)> done)>;

    FormCard(const Json& payload, bool interactive, Send onSend, const std::optional<QString>& id,
             QWidget* parent = nullptr);

    // Sends through AppState::send, which reports its own failures and queues while a run is live:
    // either way the form counts as sent.
    static Send sendVia(AppState& state);

    bool sending() const { return m_sending; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Control {
        FormField field;
        QWidget* input = nullptr;
        QLabel* error = nullptr;
    };

    void remember();
    void build();
    void buildForm();
    void buildAnswered();
    QWidget* fieldView(const FormField& field);
    QWidget* boxed(const FormField& field, QWidget* input);
    void showDate(const Control& control);
    void pickDate(const Control& control);
    QString failure(const Control& control) const;
    bool validate();
    void submit();
    void setSending(bool sending);
    bool enabled() const { return m_interactive && !m_sending; }

    Json m_payload;
    bool m_interactive;
    Send m_onSend;
    FormAnswer& m_mem;
    std::vector<FormField> m_fields;
    std::vector<Control> m_controls;
    bool m_sending = false;
    QVBoxLayout* m_layout;
    QPushButton* m_submit = nullptr;
};
