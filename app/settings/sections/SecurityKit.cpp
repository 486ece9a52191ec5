#include "SecurityKit.h"

#include "settings/blocks/TextFields.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace seckit {

FieldDialog::FieldDialog(const QString& name, const QString& title, const QString& action, int width,
                         QWidget* parent, bool actionAccepts)
    : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(width);
    auto* heading = new ui::PlainLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setFont(ui::textFont(18, QFont::DemiBold));
    heading->setWordWrap(true);
    heading->setTextFormat(Qt::PlainText);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(8);
    column->addWidget(heading);
    column->addSpacing(6);
    m_content = new QVBoxLayout;
    m_content->setSpacing(6);
    column->addLayout(m_content);
    m_error = new ui::PlainLabel(this);
    m_error->setObjectName(name + QStringLiteral("Error"));
    m_error->setFont(ui::textFont(13));
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_error->hide();
    column->addWidget(m_error);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(name + QStringLiteral("Cancel"));
    cancel->setAutoDefault(false);
    ui::cancelButton(cancel);
    m_action = new QPushButton(action, this);
    m_action->setObjectName(name + QStringLiteral("Action"));
    m_action->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (actionAccepts)
        connect(m_action, &QPushButton::clicked, this, &QDialog::accept);
    else
        connect(m_action, &QPushButton::clicked, this, &FieldDialog::actionPressed);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_action);
    column->addSpacing(12);
    column->addLayout(buttons);
    ui::followTheme(this, [this] { restyle(); });
    restyle();
}

void FieldDialog::addField(const QString& label, QLineEdit* field, const QString& note) {
    if (!label.isEmpty()) {
        auto* text = new ui::PlainLabel(label, this);
        text->setFont(ui::textFont(13));
        text->setTextFormat(Qt::PlainText);
        m_secondary << text;
        m_content->addWidget(text);
    }
    field->setParent(this);
    m_content->addWidget(field);
    connect(field, &QLineEdit::returnPressed, m_action, &QPushButton::click);
    if (!note.isEmpty()) {
        auto* line = new ui::PlainLabel(note, this);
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

QLabel* FieldDialog::addText(const QString& name, const QString& text, qreal size) {
    auto* label = new ui::PlainLabel(text, this);
    label->setObjectName(name);
    label->setFont(ui::textFont(size));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    m_secondary << label;
    m_content->addWidget(label);
    restyle();
    return label;
}

void FieldDialog::addWidget(QWidget* widget) {
    widget->setParent(this);
    m_content->addWidget(widget);
}

void FieldDialog::setError(const std::optional<QString>& error) {
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    adjustSize();
}

void FieldDialog::requireText(QLineEdit* field) {
    const auto update = [this, field] { m_action->setEnabled(!field->text().trimmed().isEmpty()); };
    connect(field, &QLineEdit::textChanged, this, update);
    update();
}

void FieldDialog::retype(QLineEdit* field) {
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

void FieldDialog::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    for (QLabel* label : m_secondary)
        ui::setTextColor(label, t.textSecondary);
    ui::setTextColor(m_error, contrast::textTone(t, t.danger));
    ui::fillButton(m_action, t.accent, t.bg);
}

QLineEdit* hiddenField(const QString& name, QWidget* parent) {
    return settings::secretField(name, QString(), parent);
}

// --- LetterCircle -----------------------------------------------------------------------------

LetterCircle::LetterCircle(int radius, const QString& letter, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_letter(letter) {
    setFixedSize(2 * radius, 2 * radius);
    setAccessibleName(letter);
    ui::followTheme(this);
}

void LetterCircle::setLetter(const QString& letter) {
    m_letter = letter;
    setAccessibleName(letter);
    update();
}

void LetterCircle::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(t.surfaceAlt);
    p.drawEllipse(rect());
    p.setPen(t.text);
    p.setFont(ui::textFont(m_radius * 0.8, QFont::DemiBold));
    p.drawText(rect(), Qt::AlignCenter, m_letter);
}

// --- ValueChevron -----------------------------------------------------------------------------

ValueChevron::ValueChevron(const QString& value, QWidget* parent)
    : QAbstractButton(parent) {
    setText(value);
    setFont(ui::textFont(15));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(value);
    ui::followTheme(this);
}

QSize ValueChevron::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 4 + 20 + 4, std::max(fm.height(), 20) + 8};
}

void ValueChevron::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    const int chevronLeft = width() - 20 - 2;
    p.setPen(t.text);
    p.drawText(QRect(0, 0, chevronLeft - 4, height()), Qt::AlignRight | Qt::AlignVCenter, text());
    p.drawPixmap(chevronLeft, (height() - 20) / 2,
                 ui::iconPixmap(QStringLiteral("chevron_right"), t.textMuted, 20, devicePixelRatioF()));
}

// --- TextButton -------------------------------------------------------------------------------

TextButton::TextButton(const QString& name, const QString& label, bool danger, QWidget* parent,
                       const QString& icon)
    : QPushButton(label, parent)
    , m_danger(danger)
    , m_icon(icon) {
    setObjectName(name);
    setFlat(true);
    setAutoDefault(false);
    setFont(ui::textFont(14, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    ui::followTheme(this, [this] { restyle(); });
    restyle();
}

void TextButton::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    const QColor ink = m_danger ? t.danger : t.text;
    ui::setTextColor(this, ink);
    if (!m_icon.isEmpty()) setIcon(ui::icon(m_icon, ink, 18));
}

} // namespace seckit
