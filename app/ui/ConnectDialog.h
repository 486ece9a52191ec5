#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// A dialog of the connect flow: a title, a plain body text, optionally one hidden single-line
// field, and a row of buttons that each answer a value. A button without a value, Escape or
// closing the window answers nothing. Enter in the field presses the first filled button.
// Children: "connectDialogTitle", "connectDialogBody", "connectDialogField", and the buttons
// under the names their callers give.
class ConnectDialog : public QDialog {
    Q_OBJECT
public:
    enum class Look { plain, tonal, filled };

    ConnectDialog(QWidget* parent, const QString& title, const QString& body);

    // The hidden field under the body, with `label` above it.
    void addField(const QString& label);
    void addAction(const QString& name, const QString& label, const std::optional<QString>& value, Look look);

    std::optional<QString> answer() const { return m_answer; }
    QString fieldText() const;

private:
    QVBoxLayout* m_column;
    QLineEdit* m_field = nullptr;
    QPushButton* m_default = nullptr;
    std::optional<QString> m_answer;
};
