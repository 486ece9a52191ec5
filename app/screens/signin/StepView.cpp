/*
 * Supplies the shared blocks, the style and the refresh path of the sign-in steps. A step's
 * constructor adds its blocks from top to bottom, since the add methods append to one column, and
 * then calls refresh() itself. Later calls come from the flow's changed signal and from theme
 * changes. refresh() updates the error line and the main button first and ends in the step's own
 * refreshStep().
 */
#include "StepView.h"

#include "state/AppState.h"
#include "state/AuthFlow.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/MorvikLockup.h"
#include "ui/PlainLabel.h"
#include "ui/ThemeFollow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#ifndef MORVIK_TERMS_URL
#define MORVIK_TERMS_URL ""
#endif
#ifndef MORVIK_PRIVACY_URL
#define MORVIK_PRIVACY_URL ""
#endif

namespace {

QString rgba(const QColor& color, double opacity = 1.0) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF() * opacity);
}

} // namespace

StepView::StepView(AuthFlow* flow, QWidget* parent)
    : QWidget(parent)
    , m_flow(flow)
    , m_column(new QVBoxLayout(this)) {
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    applyStyle();
    ui::followTheme(this, [this] {
        applyStyle();
        // A text's links take the theme's link colour when the text is set: set again, they take
        // the new one.
        for (QLabel* label : findChildren<QLabel*>()) {
            // Labels without a link get their colours from the style sheet and need no new text.
            if (label->textFormat() != Qt::RichText || !label->text().contains(QLatin1String("<a ")))
                continue;
            // The text is copied before clear() empties the label. Clearing is needed because
            // QLabel ignores a text equal to the one it holds.
            const QString text = label->text();
            label->clear();
            label->setText(text);
        }
        // Steps also draw theme colours in refreshStep(), such as the password eye's icon, so it
        // has to run again.
        refresh();
    });
    // refresh() is not called here: during this constructor a virtual call would not reach the
    // derived step's refreshStep(), and its widgets do not exist yet.
    connect(flow, &AuthFlow::changed, this, &StepView::refresh);
}

void StepView::refresh() {
    // Both blocks are optional; a step that adds no error line or main button leaves the pointer
    // null.
    if (m_error) {
        const auto& text = m_flow->errorText();
        m_error->setVisible(text.has_value());
        m_error->setText(text.value_or(QString()));
    }
    if (m_primary) {
        const bool busy = m_flow->busy();
        // With an empty busy label the usual label stays while busy.
        m_primary->setText(busy && !m_busyLabel.isEmpty() ? m_busyLabel : m_primaryLabel);
        // A missing `enabled` counts as yes, and it is not asked while the flow is busy or when
        // the button has no action.
        m_primary->setEnabled(m_primaryHasAction && !busy && (!m_primaryEnabled || m_primaryEnabled()));
    }
    refreshStep();
}

QLabel* StepView::addHead(const QString& title, const QString& subtitle) {
    auto* lockup = new MorvikLockup(60, this);
    m_column->addWidget(lockup, 0, Qt::AlignHCenter);
    auto* titleLabel = new ui::PlainLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    m_column->addWidget(titleLabel);
    auto* subtitleLabel = new ui::PlainLabel(this);
    subtitleLabel->setObjectName(QStringLiteral("subtitle"));
    subtitleLabel->setTextFormat(Qt::RichText);
    // The label is rich text, so a "<" in the subtitle would be read as markup if it were not
    // escaped. A step that wants a link sets the text again on the returned label, as ProfileStep
    // does.
    subtitleLabel->setText(escaped(subtitle));
    subtitleLabel->setAlignment(Qt::AlignCenter);
    subtitleLabel->setWordWrap(true);
    m_column->addWidget(subtitleLabel);
    m_column->addSpacing(8);
    return subtitleLabel;
}

QLabel* StepView::addError() {
    m_error = new ui::PlainLabel(this);
    m_error->setObjectName(QStringLiteral("errorLabel"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    // Stays hidden until refresh() finds an error text in the flow.
    m_error->hide();
    m_column->addWidget(m_error);
    return m_error;
}

// Keeps the labels and the condition for refresh(), which works out the button's text and state
// from them. Call it once per step: a second call would replace what is kept, and the first button
// would no longer be updated.
QPushButton* StepView::addPrimary(const QString& label, const QString& busyLabel,
                                  std::function<void()> action, std::function<bool()> enabled) {
    m_primary = new QPushButton(label, this);
    m_primary->setObjectName(QStringLiteral("primaryButton"));
    // The style sheet's 27px corner radius is half this height, which rounds the ends fully;
    // change the two together.
    m_primary->setFixedHeight(54);
    m_primary->setCursor(Qt::PointingHandCursor);
    m_primaryLabel = label;
    m_busyLabel = busyLabel;
    // Noted before the action is moved into the connection below, after which it can no longer be
    // tested.
    m_primaryHasAction = static_cast<bool>(action);
    m_primaryEnabled = std::move(enabled);
    if (action) connect(m_primary, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    m_column->addWidget(m_primary);
    return m_primary;
}

// refresh() does not touch these buttons; a step that must disable one while busy keeps the
// returned pointer. The action is called unchecked, so it must not be empty.
QPushButton* StepView::addTextButton(const QString& objectName, const QString& label,
                                     std::function<void()> action) {
    auto* button = new QPushButton(label, this);
    button->setObjectName(objectName);
    // The style goes by this property, which leaves the object name free to differ from button to
    // button.
    button->setProperty("textButton", true);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    m_column->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

QLabel* StepView::addTerms(const QString& lead) {
    auto* terms = new ui::PlainLabel(this);
    terms->setObjectName(QStringLiteral("terms"));
    terms->setProperty("muted", true);
    terms->setTextFormat(Qt::RichText);
    // The lead is escaped on its own, as link() escapes its parts itself and its tags must
    // survive.
    terms->setText(escaped(lead) + QStringLiteral(" ") +
                   link(QStringLiteral(MORVIK_TERMS_URL), QStringLiteral("Terms"), 12.5, true) +
                   QStringLiteral(" and ") +
                   link(QStringLiteral(MORVIK_PRIVACY_URL), QStringLiteral("Privacy Policy"), 12.5, true) +
                   QStringLiteral("."));
    terms->setAlignment(Qt::AlignCenter);
    terms->setWordWrap(true);
    // Opened through the state, which opens only web addresses.
    connect(terms, &QLabel::linkActivated, this,
            [this](const QString& url) { m_flow->state()->openUrl(url); });
    m_column->addWidget(terms);
    return terms;
}

// The field is not yet in the column: the caller places it, so two can share a row.
QLineEdit* StepView::makeField(const QString& objectName, const QString& hint) {
    auto* field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setProperty("signInField", true);
    field->setPlaceholderText(hint);
    field->setMinimumHeight(54);
    return field;
}

// Address and label are escaped, since a quote in the address would end the href attribute early.
// A px of 12.5 with semibold gives "font-size: 12.5px; font-weight: 600".
QString StepView::link(const QString& href, const QString& label, double px, bool semibold) {
    // No colour of its own: links take the theme's link colour.
    return QStringLiteral("<a href=\"%1\" style=\"text-decoration: none; font-size: %2px; "
                          "font-weight: %3\">%4</a>")
        .arg(escaped(href))
        .arg(px)
        .arg(semibold ? 600 : 400)
        .arg(escaped(label));
}

QString StepView::escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// The rules find their widgets by the object names and properties set elsewhere in the steps, so a
// rename there must be repeated here. One arg() call fills the markers by position, so the order
// of the colours matters: %7 is the disabled button's fill and %10 its text.
void StepView::applyStyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    setStyleSheet(QStringLiteral(
                      "QLabel#title { color: %1; font-size: 26px; font-weight: 700; }"
                      "QLabel#subtitle { color: %2; font-size: 15px; }"
                      "QLabel#errorLabel { color: %3; font-size: 13.5px; }"
                      "QLabel#notice { color: %4; font-size: 13px; }"
                      "QLabel[muted=\"true\"] { color: %5; font-size: 12.5px; }"
                      "QLabel#inviteMessage { font-size: 12.5px; color: %3; }"
                      "QLabel#inviteMessage[valid=\"true\"] { color: %4; }"
                      "QPushButton#primaryButton { background: %6; color: %9; border: none; "
                      "border-radius: 27px; font-size: 16px; font-weight: 600; }"
                      "QPushButton#primaryButton:disabled { background: %7; color: %10; }"
                      "QPushButton[textButton=\"true\"] { background: transparent; border: none; color: %6; "
                      "font-size: 12.5px; font-weight: 600; padding: 4px; }"
                      "QPushButton[textButton=\"true\"]:disabled { color: %5; }"
                      "QLineEdit[signInField=\"true\"], QComboBox { background: %8; color: %1; border: none; "
                      "border-radius: 18px; padding: 0 16px; min-height: 54px; font-size: 15px; }"
                      "QLineEdit[signInField=\"true\"]:focus, QComboBox:focus { border: 1.5px solid %6; }"
                      "QComboBox::drop-down { border: none; width: 24px; }")
                      .arg(rgba(t.text), rgba(t.textSecondary), rgba(t.danger), rgba(t.success),
                           rgba(t.textMuted), rgba(t.accent), rgba(t.accent, 0.35), rgba(t.surfaceAlt),
                           rgba(onAccent(t)),
                           // The pale fill of a disabled button needs its own ink to stay readable.
                           rgba(contrast::inkOn(KeltoTokens::blendOver(t.accent, 0.35, t.bg)))));
}
