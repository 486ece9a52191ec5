#pragma once

#include <QDialog>
#include <QString>

class GrowingTextEdit;
class QPushButton;

// The question that one approval decision asks before it is sent: a title, an optional label, a
// multi-line field that grows to `maxLines` lines, "Cancel" and a filled action. Only the action
// answers yes; Cancel, Escape or closing the window answers no.
// Children: "approvalDialogTitle", "approvalDialogLabel", "approvalDialogField",
// "approvalDialogCancel", "approvalDialogAction".
class ApprovalDialog : public QDialog {
    Q_OBJECT
public:
    struct Shape {
        QString title;
        QString label; // none when empty
        QString text;  // what the field holds at first
        QString action;
        int minLines = 1;
        int maxLines = 3;
        int fieldWidth = 0; // 0: the dialog's own width
        bool monospace = false;
    };

    ApprovalDialog(const Shape& shape, QWidget* parent);

    QString text() const;

private:
    GrowingTextEdit* m_field;
};
