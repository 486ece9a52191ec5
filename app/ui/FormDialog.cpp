/*
 * Lays out a modal dialog whose middle is filled in by its caller: the constructor sets the
 * heading, an empty content column, a hidden error line and the two buttons, and the add methods
 * append to that column in call order. Labels meant for the secondary colour are gathered in one
 * list, which restyle() recolours on a theme change and after a field or text is added.
 */
#include "FormDialog.h"

#include "DialogButton.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FormDialog::FormDialog(const QString& name, const QString& title, const QString& action, int width,
                       QWidget* parent, bool actionAccepts)
    : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(width);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setFont(ui::textFont(18, QFont::DemiBold));
    heading->setWordWrap(true);
    heading->setTextFormat(Qt::PlainText);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(8);
    column->addWidget(heading);
    column->addSpacing(6);
    // A layout of its own between the heading and the error line, so that content added at a later
    // time still lands above the error and the buttons.
    m_content = new QVBoxLayout;
    m_content->setSpacing(6);
    column->addLayout(m_content);
    m_error = new QLabel(this);
    m_error->setObjectName(name + QStringLiteral("Error"));
    m_error->setFont(ui::textFont(13));
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_error->hide();
    column->addWidget(m_error);
    auto* cancel = ui::dialogButton(name + QStringLiteral("Cancel"), QStringLiteral("Cancel"),
                                    ui::DialogRole::cancel, this);
    m_action = ui::dialogButton(name + QStringLiteral("Action"), action, ui::DialogRole::primary, this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // With actionAccepts false a click only emits actionPressed(): the dialog stays open until the
    // caller ends it.
    if (actionAccepts)
        connect(m_action, &QPushButton::clicked, this, &QDialog::accept);
    else
        connect(m_action, &QPushButton::clicked, this, &FormDialog::actionPressed);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_action);
    column->addSpacing(12);
    column->addLayout(buttons);
    ui::followTheme(this, [this] { restyle(); });
    restyle();
}

void FormDialog::addField(const QString& label, QLineEdit* field, const QString& note) {
    if (!label.isEmpty()) {
        auto* text = new QLabel(label, this);
        text->setFont(ui::textFont(13));
        text->setTextFormat(Qt::PlainText);
        m_secondary << text;
        m_content->addWidget(text);
    }
    field->setParent(this);
    m_content->addWidget(field);
    // Enter goes through click(), which does nothing on a disabled button, so an action switched
    // off by requireText() does not answer to this route either.
    connect(field, &QLineEdit::returnPressed, m_action, &QPushButton::click);
    if (!note.isEmpty()) {
        auto* line = new QLabel(note, this);
        line->setFont(ui::textFont(12.5));
        line->setWordWrap(true);
        line->setTextFormat(Qt::PlainText);
        m_secondary << line;
        m_content->addWidget(line);
    }
    m_content->addSpacing(6);
    if (!m_focused) {
        m_focused = true;
        field->setFocus();
    }
    restyle();
}

QLabel* FormDialog::addText(const QString& name, const QString& text, qreal size) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setFont(ui::textFont(size));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    m_secondary << label;
    m_content->addWidget(label);
    restyle();
    return label;
}

void FormDialog::addWidget(QWidget* widget) {
    widget->setParent(this);
    m_content->addWidget(widget);
}

// An empty string still shows the line, blank; only the lack of a value hides it. The width is
// fixed, so adjustSize() fits just the height to the message.
void FormDialog::setError(const std::optional<QString>& error) {
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    adjustSize();
}

void FormDialog::requireText(QLineEdit* field) {
    const auto update = [this, field] { m_action->setEnabled(!field->text().trimmed().isEmpty()); };
    connect(field, &QLineEdit::textChanged, this, update);
    // textChanged comes only with a change, so the starting state is set here: a field that is
    // empty or holds two blanks begins with the action off.
    update();
}

void FormDialog::retype(QLineEdit* field) {
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

// m_secondary holds plain pointers: a label returned by addText() must not be deleted while the
// dialog can still be restyled.
void FormDialog::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    for (QLabel* label : m_secondary)
        ui::setTextColor(label, t.textSecondary);
    ui::setTextColor(m_error, contrast::textTone(t, t.danger));
}
