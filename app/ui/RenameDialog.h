#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

// "Rename chat": one field filled with the current title, at most 120 characters with a counter.
// Save or Enter accepts with the field's text; Cancel, Escape or closing gives nothing.
// Children: "renameField", "renameCounter", "renameCancel", "renameSave".
class RenameDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int maxLength = 120;

    RenameDialog(const QString& title, QWidget* parent);

    QString text() const;

private:
    void recount();

    QLineEdit* m_field;
    QLabel* m_counter;
};
