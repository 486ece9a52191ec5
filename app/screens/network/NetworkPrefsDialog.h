#pragma once

#include <QDialog>

class QLineEdit;
class QVBoxLayout;

// "Booking link & signature": two empty fields (the booking page, the name to sign messages
// with), Cancel and Save. The current values are not shown.
// Children: "meetingLink", "myName", "prefsCancel", "prefsSave".
class NetworkPrefsDialog : public QDialog {
    Q_OBJECT
public:
    explicit NetworkPrefsDialog(QWidget* parent = nullptr);

    QString meetingLink() const;
    QString myName() const;

private:
    QLineEdit* field(const QString& name, const QString& label, const QString& hint, QVBoxLayout* layout);

    QLineEdit* m_link;
    QLineEdit* m_name;
};
