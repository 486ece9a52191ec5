#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// A yes/no question, optionally guarded by a word the user must type (trimmed, case-sensitive).
// Only the action button answers yes; Cancel, Escape or closing the window answers no.
// Children: "confirmTitle", "confirmMessage", "confirmField", "confirmCancel", "confirmAction".
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(QWidget* parent, const QString& title, const QString& message,
                  const QString& action = QStringLiteral("Delete"), bool danger = true,
                  const QString& typeToConfirm = {});

    // Whether the action may be taken with `typed` in the field.
    static bool wordMatches(const QString& typed, const QString& word);

private:
    void recheck();

    QString m_word;
    QLineEdit* m_field = nullptr;
    QPushButton* m_action;
};

namespace ui {

// Asks the question over the window (openDialog) and hands `done` true only when the action
// button closed the dialog. `done` runs only while `parent` lives. Returns the open dialog.
ConfirmDialog* confirmDialog(QWidget* parent, const QString& title, const QString& message,
                             std::function<void(bool yes)> done,
                             const QString& action = QStringLiteral("Delete"), bool danger = true,
                             const QString& typeToConfirm = {});

} // namespace ui
