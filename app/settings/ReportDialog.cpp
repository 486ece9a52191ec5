/*
 * Builds a modal form that collects a category, a text and a diagnostics choice and posts them as
 * one report. The constructor lays out the widgets and applies colours and error state once; after
 * that refresh() runs on a failed answer and restyle() on a theme change. Pressing Send packs the
 * fields into a JSON body and hands it over with a callback, which either stores the error text
 * and redraws or accepts the dialog. That accepted result is what showReportBug() turns into the
 * thank-you notice.
 */
#include "ReportDialog.h"

#include "settings/blocks/TextFields.h"
#include "state/AppState.h"
#include "state/SupportCalls.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/DialogButton.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/SegmentedControl.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace {

// Indexed by m_category, so the order has to match the values 0, 1 and 2 given to the segments:
// picking "Idea" gives 1 and so "idea".
const char* const categories[] = {"bug", "idea", "other"};

} // namespace

ReportDialog::ReportDialog(AppState& state, QWidget* window, QWidget* parent)
    : QDialog(parent)
    , m_state(state)
    , m_window(window) {
    setObjectName(QStringLiteral("reportDialog"));
    setWindowTitle(QStringLiteral("Report a bug"));
    setModal(true);
    setFixedWidth(width);

    auto* heading = new ui::PlainLabel(QStringLiteral("Report a bug"), this);
    heading->setObjectName(QStringLiteral("reportTitle"));
    heading->setFont(ui::textFont(18, QFont::DemiBold));
    m_segments = new SegmentedControl(
        {{0, QStringLiteral("Bug")}, {1, QStringLiteral("Idea")}, {2, QStringLiteral("Other")}}, 0, this);
    m_segments->setObjectName(QStringLiteral("reportCategory"));
    m_text = settings::multiLineField(
        QStringLiteral("reportText"),
        QStringLiteral("What happened, what you expected, and the steps to see it again"), maxText, 4, 8,
        this);
    m_diagnostics = new QCheckBox(QStringLiteral("Include diagnostics"), this);
    m_diagnostics->setObjectName(QStringLiteral("reportDiagnostics"));
    m_diagnostics->setFont(ui::textFont(14));
    m_diagnostics->setChecked(true);
    m_diagnosticsNote =
        new ui::PlainLabel(QStringLiteral("Current chat id, API URL, screen size and browser."), this);
    m_diagnosticsNote->setObjectName(QStringLiteral("reportDiagnosticsNote"));
    m_diagnosticsNote->setFont(ui::textFont(12.5));
    m_diagnosticsNote->setWordWrap(true);
    m_errorView = new ui::PlainLabel(this);
    m_errorView->setObjectName(QStringLiteral("reportError"));
    m_errorView->setTextFormat(Qt::PlainText);
    m_errorView->setFont(ui::textFont(13));
    m_errorView->setWordWrap(true);
    m_cancel = ui::dialogButton(QStringLiteral("reportCancel"), QStringLiteral("Cancel"),
                                ui::DialogRole::cancel, this);
    m_send =
        ui::dialogButton(QStringLiteral("reportSend"), QStringLiteral("Send"), ui::DialogRole::primary, this);

    connect(m_segments, &SegmentedControl::picked, this, [this](int value) {
        m_category = value;
        m_segments->setCurrent(value);
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this, &ReportDialog::send);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(heading);
    layout->addWidget(m_segments, 0, Qt::AlignLeft);
    layout->addWidget(m_text);
    layout->addWidget(m_diagnostics);
    auto* note = new QHBoxLayout;
    // The note lines up with the box's label, wherever the style puts the label.
    m_diagnostics->ensurePolished();
    // initFrom() takes over the widget's general state but not its label, so the text is set by
    // hand before the style is asked for the rectangle.
    QStyleOptionButton box;
    box.initFrom(m_diagnostics);
    box.text = m_diagnostics->text();
    note->setContentsMargins(
        m_diagnostics->style()->subElementRect(QStyle::SE_CheckBoxContents, &box, m_diagnostics).left(), 0, 0,
        0);
    note->addWidget(m_diagnosticsNote);
    layout->addLayout(note);
    layout->addWidget(m_errorView);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    ui::followTheme(this, &ReportDialog::restyle);
    restyle();
    // Hides the still empty error label, so that it takes no room in the first layout.
    refresh();
    m_text->setFocus();
}

QString ReportDialog::category() const {
    return QString::fromLatin1(categories[m_category]);
}

void ReportDialog::send() {
    std::optional<QSize> window;
    // Unticked, the size stays unset. Ticked, it is the window's, or the dialog's own if that
    // window has been destroyed and the QPointer is null.
    if (m_diagnostics->isChecked()) window = m_window ? m_window->size() : size();
    const Json body = support::reportBody(m_state, category(), m_text->toPlainText(), window);
    // The answer comes through a callback that may outlive the dialog, so it holds a guarded
    // pointer and checks it before touching a member.
    QPointer<ReportDialog> self(this);
    support::sendReport(m_state, body, this, [self](support::Failure failure) {
        if (!self) return;
        if (failure) {
            self->m_error = ui::errText(*failure);
            return self->refresh();
        }
        self->accept();
    });
}

// Shows the error label only while there is an error; as the width is fixed, adjustSize() lets the
// height follow the message.
void ReportDialog::refresh() {
    m_errorView->setVisible(m_error.has_value());
    m_errorView->setText(m_error.value_or(QString()));
    adjustSize();
}

void ReportDialog::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::setTextColor(m_diagnosticsNote, t.textMuted);
    ui::setTextColor(m_errorView, contrast::textTone(t, t.danger));
}

// `context` must not be null, as its window is read at once, but it may be destroyed before the
// dialog closes; hence the QPointer.
void showReportBug(QWidget* context, AppState& state, std::function<void()> done) {
    QPointer<QWidget> caller(context);
    auto* dialog = new ReportDialog(state, context->window(), context);
    ui::openDialog(dialog, [caller, done = std::move(done)](int result) {
        // Accepted comes only from a report that went through; Cancel rejects, so it shows no
        // notice. `done` runs either way.
        if (result == QDialog::Accepted && caller && caller->isVisible())
            ui::toast(caller, QStringLiteral("Thanks. We read every report."));
        if (done) done();
    });
}
