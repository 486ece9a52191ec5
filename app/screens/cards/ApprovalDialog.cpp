/*
 * Builds the question's widgets from a Shape, entirely in the constructor. The action button
 * accepts and the cancel button rejects, so the answer is QDialog's ordinary result. text() reads
 * the field directly and therefore needs the dialog to be still alive.
 */
#include "ApprovalDialog.h"

#include "ui/DialogButton.h"
#include "ui/GrowingTextEdit.h"

#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The field is created before the other widgets, which puts it first in the tab order, ahead of
// Cancel and the action; its place on screen comes from the layout.
ApprovalDialog::ApprovalDialog(const Shape& shape, QWidget* parent)
    : QDialog(parent)
    , m_field(new GrowingTextEdit(this, GrowingTextEdit::Look::Framed)) {
    setObjectName(QStringLiteral("approvalDialog"));
    setWindowTitle(shape.title);
    const KeltoTokens& t = KeltoThemeX::tokens();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(0);
    auto* title = new ui::PlainLabel(shape.title, this);
    title->setObjectName(QStringLiteral("approvalDialogTitle"));
    // The title can contain an action's name, which must not be read as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setFont(ui::textFont(18, QFont::DemiBold));
    title->setWordWrap(true);
    ui::setTextColor(title, t.text);
    layout->addWidget(title);
    layout->addSpacing(14);
    if (!shape.label.isEmpty()) {
        auto* label = new ui::PlainLabel(shape.label, this);
        label->setObjectName(QStringLiteral("approvalDialogLabel"));
        label->setTextFormat(Qt::PlainText);
        label->setFont(ui::textFont(12.5));
        label->setWordWrap(true);
        ui::setTextColor(label, t.textSecondary);
        label->setBuddy(m_field);
        layout->addWidget(label);
        layout->addSpacing(6);
    }

    m_field->setObjectName(QStringLiteral("approvalDialogField"));
    m_field->setLineRange(shape.minLines, shape.maxLines);
    m_field->setFont(shape.monospace ? ui::monoFont(13) : ui::textFont(14));
    // Zero leaves the width to the layout. A field of 520 with margins of 24 on both sides needs a
    // dialog 568 wide, above the minimum of 420.
    if (shape.fieldWidth > 0) m_field->setFixedWidth(shape.fieldWidth);
    m_field->setPlainText(shape.text);
    layout->addWidget(m_field);

    auto* cancel = ui::dialogButton(QStringLiteral("approvalDialogCancel"), QStringLiteral("Cancel"),
                                    ui::DialogRole::cancel, this);
    auto* action =
        ui::dialogButton(QStringLiteral("approvalDialogAction"), shape.action, ui::DialogRole::primary, this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(action, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(action);
    layout->addSpacing(20);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    // Sizes settle before the window exists, not when it is shown.
    layout->activate();
    // Qt remembers the focus of a window not yet shown, so typing can start as soon as it opens.
    m_field->setFocus();
}

// Returns the text exactly as typed; trimming or parsing is left to the caller.
QString ApprovalDialog::text() const {
    return m_field->toPlainText();
}
