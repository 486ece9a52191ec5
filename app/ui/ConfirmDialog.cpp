/*
 * Builds a modal question with a cancel and an action button and reports the answer through a
 * callback. If a word has to be typed, each change of the field runs recheck(), which enables the
 * action only on a match. ui::confirmDialog() creates the dialog, passes it to openDialog() and
 * turns its result into yes or no.
 */
#include "ConfirmDialog.h"

#include "DialogButton.h"
#include "Dialogs.h"
#include "Fonts.h"
#include "LabelText.h"
#include "Themed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ConfirmDialog::ConfirmDialog(QWidget* parent, const QString& title, const QString& message,
                             const QString& action, bool danger, const QString& typeToConfirm)
    : QDialog(parent)
    , m_word(typeToConfirm)
    , m_action(ui::dialogButton(QStringLiteral("confirmAction"), ui::literalLabel(action),
                                danger ? ui::DialogRole::danger : ui::DialogRole::primary, this)) {
    setObjectName(QStringLiteral("confirmDialog"));
    setWindowTitle(title);
    setModal(true);

    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("confirmTitle"));
    // Plain text keeps characters such as < in a caller's title from being read as markup; the
    // message below gets the same treatment.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(ui::textFont(18, QFont::DemiBold));
    titleLabel->setWordWrap(true);
    auto* messageLabel = new QLabel(message, this);
    messageLabel->setObjectName(QStringLiteral("confirmMessage"));
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setFont(ui::textFont(14));
    messageLabel->setWordWrap(true);
    ui::themedTextColor(messageLabel, ui::ink(&KeltoTokens::textSecondary));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(0);
    layout->addWidget(titleLabel);
    layout->addSpacing(8);
    layout->addWidget(messageLabel);
    // Without a word no field is made and m_field stays null, which is why its later uses test it
    // first.
    if (!m_word.isEmpty()) {
        m_field = new QLineEdit(this);
        m_field->setObjectName(QStringLiteral("confirmField"));
        m_field->setPlaceholderText(QStringLiteral("Type ") + m_word + QStringLiteral(" to confirm"));
        layout->addSpacing(14);
        layout->addWidget(m_field);
        connect(m_field, &QLineEdit::textChanged, this, &ConfirmDialog::recheck);
    }

    auto* cancel = ui::dialogButton(QStringLiteral("confirmCancel"), QStringLiteral("Cancel"),
                                    ui::DialogRole::cancel, this);
    // A dangerous action is not made the default here, so that Enter is not tied to it on purpose.
    if (!danger) m_action->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_action, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_action);
    layout->addSpacing(20);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    // textChanged comes only with an edit, so the first state is set by hand: disabled when a word
    // is required, enabled otherwise.
    recheck();
    if (m_field) m_field->setFocus();
}

bool ConfirmDialog::wordMatches(const QString& typed, const QString& word) {
    // Spaces around the typed text are dropped but case counts: for the word "DELETE", " DELETE "
    // matches and "delete" does not. The word itself is not trimmed, so it must come without outer
    // spaces.
    return word.isEmpty() || typed.trimmed() == word;
}

void ConfirmDialog::recheck() {
    m_action->setEnabled(wordMatches(m_field ? m_field->text() : QString(), m_word));
}

namespace ui {

ConfirmDialog* confirmDialog(QWidget* parent, const QString& title, const QString& message,
                             std::function<void(bool yes)> done, const QString& action, bool danger,
                             const QString& typeToConfirm) {
    auto* dialog = new ConfirmDialog(parent, title, message, action, danger, typeToConfirm);
    // The callback is moved into the lambda because it has to outlive this call.
    openDialog(dialog, [done = std::move(done)](int result) {
        // Every result other than Accepted, such as Cancel or Escape, is reported as false. The
        // test allows an empty callback, since calling an empty std::function throws.
        if (done) done(result == QDialog::Accepted);
    });
    return dialog;
}

} // namespace ui
