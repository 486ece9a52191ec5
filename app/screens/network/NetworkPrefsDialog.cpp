/*
 * Collects two texts and leaves saving them to the caller. The buttons only close the dialog as
 * accepted or rejected, so the caller has to check the result and then read both getters while the
 * dialog still exists. The constructor builds the column from top to bottom, with field() adding
 * each caption and its input.
 */
#include "NetworkPrefsDialog.h"

#include "theme/KeltoThemeX.h"
#include "ui/DialogButton.h"
#include "ui/Fonts.h"
#include "ui/PlainLabel.h"
#include "ui/Themed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NetworkPrefsDialog::NetworkPrefsDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("networkPrefsDialog"));
    setWindowTitle(QStringLiteral("Booking link & signature"));
    setModal(true);
    auto* heading = new ui::PlainLabel(QStringLiteral("Booking link & signature"), this);
    heading->setFont(ui::textFont(18, QFont::DemiBold));
    ui::themedTextColor(heading, ui::ink(&KeltoTokens::text));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(6);
    layout->addWidget(heading);
    layout->addSpacing(10);
    // field() appends to the layout at once, so the order of these calls is the order on screen.
    m_link = field(QStringLiteral("meetingLink"), QStringLiteral("Booking link (Calendly or similar)"),
                   QStringLiteral("https://calendly.com/your-name/30min"), layout);
    layout->addSpacing(8);
    m_name = field(QStringLiteral("myName"), QStringLiteral("Sign messages as"), {}, layout);
    auto* cancel = ui::dialogButton(QStringLiteral("prefsCancel"), QStringLiteral("Cancel"),
                                    ui::DialogRole::cancel, this);
    auto* save =
        ui::dialogButton(QStringLiteral("prefsSave"), QStringLiteral("Save"), ui::DialogRole::primary, this);
    // Closing with Escape ends in reject() as well, so it counts as Cancel.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The stretch takes the spare width and pushes both buttons to the trailing edge.
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addSpacing(14);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

// Returned as typed, neither trimmed nor checked. As the field starts blank, an empty text is what
// an untouched field gives.
QString NetworkPrefsDialog::meetingLink() const {
    return m_link->text();
}

QString NetworkPrefsDialog::myName() const {
    return m_name->text();
}

// The dialog owns both widgets; the returned pointer is kept just for reading the text later.
QLineEdit* NetworkPrefsDialog::field(const QString& name, const QString& label, const QString& hint,
                                     QVBoxLayout* layout) {
    auto* caption = new ui::PlainLabel(label, this);
    caption->setFont(ui::textFont(12.5, QFont::Medium));
    ui::themedTextColor(caption, ui::ink(&KeltoTokens::textSecondary));
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setFont(ui::textFont(14));
    edit->setMinimumHeight(36);
    // Ties the caption to its input, which also gives assistive tools a name for the field.
    caption->setBuddy(edit);
    layout->addWidget(caption);
    layout->addWidget(edit);
    return edit;
}
