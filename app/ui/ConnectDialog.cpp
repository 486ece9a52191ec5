/*
 * Builds a modal question as one column: title, body, a gap and, last, a row of buttons. Callers
 * extend it with addField and addAction, which find their place by counting back from the column's
 * end, so the gap and the button row must stay its last two items. A click stores the button's
 * value and closes the dialog, after which answer() and fieldText() give the outcome.
 */
#include "ConnectDialog.h"

#include "DialogButton.h"
#include "Fonts.h"
#include "LabelText.h"
#include "ThemeFollow.h"
#include "Themed.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* plainLabel(const QString& text, qreal size, QFont::Weight weight, ui::Tone ink, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Names, notes and descriptions come from the service: never read them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(ui::textFont(size, weight));
    ui::themedTextColor(label, std::move(ink));
    return label;
}

// The 18px radius is half the 36px minimum height, which gives full half-circle ends at that
// height. The focus ring in FocusMarks.cpp reads the radius out of this sheet, so keep it written
// as border-radius in px.
void tonalButton(QPushButton* button, const KeltoTokens& t) {
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 18px; padding: 0 18px;"
                                         " min-height: 36px; font-weight: 500; background: %1; color: %2; }")
                              .arg(t.accentSoft.name(), contrast::readableOn(t.accent, t.accentSoft).name()));
}

} // namespace

ConnectDialog::ConnectDialog(QWidget* parent, const QString& title, const QString& body)
    : QDialog(parent)
    , m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("connectDialog"));
    setWindowTitle(title);
    setModal(true);
    auto* heading = plainLabel(title, 18, QFont::DemiBold, ui::ink(&KeltoTokens::text), this);
    heading->setObjectName(QStringLiteral("connectDialogTitle"));
    auto* text = plainLabel(body, 14, QFont::Normal, ui::ink(&KeltoTokens::textSecondary), this);
    text->setObjectName(QStringLiteral("connectDialogBody"));
    text->setVisible(!body.isEmpty());
    m_column->setContentsMargins(24, 22, 24, 20);
    m_column->setSpacing(0);
    m_column->addWidget(heading);
    m_column->addSpacing(8);
    m_column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    m_column->addSpacing(20);
    m_column->addLayout(buttons);
    setMinimumWidth(420);
}

void ConnectDialog::addField(const QString& label) {
    auto* caption = plainLabel(label, 12.5, QFont::Medium, ui::ink(&KeltoTokens::textSecondary), this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("connectDialogField"));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setAccessibleName(label);
    m_field->setFont(ui::textFont(14));
    caption->setBuddy(m_field);
    // Above the spacing that leads to the buttons.
    const int at = m_column->count() - 2;
    // With the constructor's five items `at` is 3, the index of the 20px gap; the four inserts
    // land at 3 to 6 and push the gap to 7 and the button row to 8.
    m_column->insertSpacing(at, 14);
    m_column->insertWidget(at + 1, caption);
    m_column->insertSpacing(at + 2, 4);
    m_column->insertWidget(at + 3, m_field);
    // m_default is looked up at the key press, so actions may be added after the field; with no
    // filled button this does nothing.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_default) m_default->click();
    });
    m_field->setFocus();
}

void ConnectDialog::addAction(const QString& name, const QString& label, const std::optional<QString>& value,
                              Look look) {
    QPushButton* button =
        ui::dialogButton(name, ui::literalLabel(label),
                         look == Look::filled ? ui::DialogRole::primary : ui::DialogRole::cancel, this);
    if (look == Look::tonal) {
        // Over the quiet look, after it on every theme change.
        const auto tonal = [button] { tonalButton(button, KeltoThemeX::tokens()); };
        ui::followTheme(button, tonal);
        tonal();
    }
    if (look == Look::filled && !m_default) m_default = button;
    connect(button, &QPushButton::clicked, this, [this, value] {
        // Set before accept() or reject(), whose signals may lead straight to code that reads
        // answer(). An empty string still counts as a value and accepts.
        m_answer = value;
        if (value)
            accept();
        else
            reject();
    });
    static_cast<QHBoxLayout*>(m_column->itemAt(m_column->count() - 1)->layout())->addWidget(button);
}

QString ConnectDialog::fieldText() const {
    return m_field ? m_field->text() : QString();
}
