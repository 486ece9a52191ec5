/*
 * Builds a modal dialog for editing a chat's title, with a live count of its length. The
 * constructor wires the buttons and Enter to QDialog's accept or reject, so the caller runs the
 * dialog, checks the result and then reads text(). Edits go through recount(), which keeps the
 * counter in step with the field.
 */
#include "RenameDialog.h"

#include "DialogButton.h"
#include "Fonts.h"
#include "TextColor.h"
#include "theme/KeltoThemeX.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RenameDialog::RenameDialog(const QString& title, QWidget* parent)
    : QDialog(parent)
    , m_field(new QLineEdit(title, this))
    , m_counter(new QLabel(this)) {
    setObjectName(QStringLiteral("renameDialog"));
    setWindowTitle(QStringLiteral("Rename chat"));
    setModal(true);
    const KeltoTokens& t = KeltoThemeX::tokens();

    auto* heading = new QLabel(QStringLiteral("Rename chat"), this);
    heading->setFont(ui::textFont(18, QFont::DemiBold));
    m_field->setObjectName(QStringLiteral("renameField"));
    m_field->setPlaceholderText(QStringLiteral("Chat name"));
    // Cuts a title that is already longer: one of 130 characters keeps its first 120.
    m_field->setMaxLength(maxLength);
    m_field->setFont(ui::textFont(14));
    m_counter->setObjectName(QStringLiteral("renameCounter"));
    m_counter->setFont(ui::textFont(12));
    ui::setTextColor(m_counter, t.textMuted);
    connect(m_field, &QLineEdit::textChanged, this, &RenameDialog::recount);
    connect(m_field, &QLineEdit::returnPressed, this, &QDialog::accept);

    auto* cancel = ui::dialogButton(QStringLiteral("renameCancel"), QStringLiteral("Cancel"),
                                    ui::DialogRole::cancel, this);
    auto* save =
        ui::dialogButton(QStringLiteral("renameSave"), QStringLiteral("Save"), ui::DialogRole::primary, this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(0);
    layout->addWidget(heading);
    layout->addSpacing(14);
    layout->addWidget(m_field);
    layout->addSpacing(4);
    layout->addWidget(m_counter, 0, Qt::AlignRight);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addSpacing(16);
    layout->addLayout(buttons);
    setMinimumWidth(400);
    // The title was set before textChanged was connected, so the first count is made here.
    recount();
    m_field->selectAll();
    m_field->setFocus();
}

// Returns the field as it stands, untrimmed and possibly empty, also after a reject, so it counts
// only once the dialog was accepted.
QString RenameDialog::text() const {
    return m_field->text();
}

void RenameDialog::recount() {
    // Both numbers are in QString's UTF-16 units, so an emoji made of a surrogate pair counts as
    // two.
    m_counter->setText(QStringLiteral("%1/%2").arg(m_field->text().size()).arg(maxLength));
}
