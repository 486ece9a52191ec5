/*
 * Builds the form for a new campaign and sends it to the service in up to two requests. The
 * constructor lays out the parts and adds the first step row; restyle() colours them by class and
 * object name and runs again when a row is added or the running state changes. create() sends
 * draft() and keeps the id it gets back, then addPeople() sends the "Who" text for that id.
 * m_running spans both requests, and m_createdId decides whether a further Create starts over or
 * resumes at the people, and whether closing counts as created.
 */
#include "CampaignEditor.h"

#include "state/AppState.h"
#include "state/NetworkCalls.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/DialogButton.h"
#include "ui/Dialogs.h"
#include "ui/DropBox.h"
#include "ui/FocusHandover.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/ScrollPage.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>

namespace {

// `value` is what the draft carries, `label` what the user reads.
struct Mode {
    const char* value;
    const char* label;
};
// A combo box selects the first item added to it, so the order here also sets the default:
// "copilot", the same as the fallback in draft().
constexpr std::array<Mode, 3> modes{{
    {"copilot", "Copilot \u2014 each waits for my OK"},
    {"auto", "Auto \u2014 within daily caps (linked LinkedIn)"},
    {"manual", "Manual \u2014 I send each on LinkedIn"},
}};

const QString stepsHeading =
    QStringLiteral("STEPS \u2014 briefs, not templates: each message is written for its reader");

// restyle() picks the colour by the object name, so a caption with a name it does not list gets
// the ordinary text colour.
QLabel* caption(const QString& text, QWidget* parent, const QString& name = QStringLiteral("fieldCaption")) {
    auto* label = new ui::PlainLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ui::textFont(12.5, QFont::Medium));
    return label;
}

QLineEdit* lineField(const QString& name, const QString& hint, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setFont(ui::textFont(14));
    field->setMinimumHeight(36);
    return field;
}

// A plain field of at most `lines` lines that scrolls beyond them.
QPlainTextEdit* linesField(const QString& name, const QString& hint, int lines, QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setFont(ui::textFont(14));
    // Tab would otherwise be typed into the text; in a form it has to move on to the next field.
    field->setTabChangesFocus(true);
    field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The same inset as a line edit's text, so that the form's texts share one left edge.
    field->document()->setDocumentMargin(2);
    // Measured from the field's own font, so setFont() has to come first.
    const int line = QFontMetrics(field->font()).lineSpacing();
    // The field counts its lines as fitting only with one more margin and pixel below them;
    // without those, text of exactly `lines` lines already brought up a scroll bar.
    const int margin = int(field->document()->documentMargin());
    // With a line spacing of 20 pixels, a three-line field comes to 60 + 3 * 2 + 1 + 18 = 85.
    field->setFixedHeight(lines * line + 3 * margin + 1 + 18);
    return field;
}

} // namespace

// The order of the calls matters: addStep() needs the row layout and the follow-up button that
// buildForm() makes, and it ends in restyle(), which reads that button too.
CampaignEditor::CampaignEditor(AppState& state, QWidget* parent)
    : QDialog(parent)
    , m_state(state) {
    setObjectName(QStringLiteral("campaignEditor"));
    setWindowTitle(QStringLiteral("New campaign"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    // No side margins here, so that the scrolling form reaches the dialog's edges; the title, the
    // error and the buttons each bring their own 24 pixels.
    outer->setContentsMargins(0, 20, 0, 16);
    outer->setSpacing(10);

    outer->addWidget(buildTitle());
    outer->addWidget(buildForm(), 1);
    outer->addWidget(buildError());
    outer->addLayout(buildButtons());

    // The first row holds a day, not a wait, and starts at 0; rows added by the button start with
    // a wait of 3.
    addStep(QStringLiteral("0"));
    ui::followTheme(this, &CampaignEditor::restyle);
    restyle();
    // 520 + 48 + 16 = 584. The form's content is 568 wide with a margin of 24 on each side, which
    // leaves 520 for the fields and 16 beside the content.
    setFixedWidth(contentWidth + 48 + 16);
    resize(width(), 640);
}

QLabel* CampaignEditor::buildTitle() {
    auto* title = new ui::PlainLabel(QStringLiteral("New campaign"), this);
    title->setObjectName(QStringLiteral("campaignTitle"));
    title->setFont(ui::textFont(18, QFont::DemiBold));
    title->setContentsMargins(24, 0, 24, 0);
    return title;
}

// The scrolling form: what the campaign is, its steps and how its messages go out.
QScrollArea* CampaignEditor::buildForm() {
    const ui::ScrollPage page = ui::scrollPage(QStringLiteral("campaignScroll"), this);
    QWidget* content = page.content;
    content->setFixedWidth(contentWidth + 48);
    QVBoxLayout* column = page.column;
    column->setContentsMargins(24, 4, 24, 4);
    column->setSpacing(6);

    buildAboutFields(column, content);

    buildSteps(column, content);

    buildMode(column, content);
    return page.scroll;
}

// The name, the goal and who it is for.
void CampaignEditor::buildAboutFields(QVBoxLayout* column, QWidget* content) {
    column->addWidget(caption(QStringLiteral("Name"), content));
    m_name =
        lineField(QStringLiteral("campaignName"), QStringLiteral("Reconnect with fintech founders"), content);
    column->addWidget(m_name);
    column->addSpacing(4);
    column->addWidget(caption(QStringLiteral("Goal"), content));
    m_goal = linesField(QStringLiteral("campaignGoal"),
                        QStringLiteral("What you want from these people, in your words"), 3, content);
    column->addWidget(m_goal);
    column->addSpacing(4);
    column->addWidget(caption(QStringLiteral("Who (ask in plain words)"), content));
    m_who = lineField(QStringLiteral("campaignWho"),
                      QStringLiteral("founders and VPs in fintech I talked to last year"), content);
    column->addWidget(m_who);
    column->addSpacing(12);
}

// The heading, the step rows and the button that adds a follow-up.
void CampaignEditor::buildSteps(QVBoxLayout* column, QWidget* content) {
    auto* heading = new ui::PlainLabel(stepsHeading, content);
    heading->setObjectName(QStringLiteral("stepsHeading"));
    heading->setWordWrap(true);
    QFont headingFont = ui::textFont(11.5, QFont::Bold);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    heading->setFont(headingFont);
    column->addWidget(heading);
    // Filled by addStep(). A layout of its own keeps new rows between the heading and the button,
    // however many there are.
    m_stepRows = new QVBoxLayout;
    m_stepRows->setSpacing(8);
    column->addLayout(m_stepRows);
    m_addStep = new QPushButton(QStringLiteral("Add a follow-up"), content);
    m_addStep->setObjectName(QStringLiteral("addFollowUp"));
    m_addStep->setFlat(true);
    // Push buttons in a dialog are auto-default, so Enter in a line edit could press this one and
    // add a step.
    m_addStep->setAutoDefault(false);
    m_addStep->setCursor(Qt::PointingHandCursor);
    m_addStep->setFont(ui::textFont(13.5, QFont::Medium));
    column->addWidget(m_addStep, 0, Qt::AlignLeft);
    connect(m_addStep, &QPushButton::clicked, this, [this] { addStep(QStringLiteral("3")); });
    column->addSpacing(8);
}

void CampaignEditor::buildMode(QVBoxLayout* column, QWidget* content) {
    column->addWidget(caption(QStringLiteral("How messages go out"), content));
    m_mode = new DropBox(content);
    m_mode->setObjectName(QStringLiteral("campaignMode"));
    m_mode->setAccessibleName(QStringLiteral("How messages go out"));
    m_mode->setFont(ui::textFont(14));
    m_mode->setMinimumHeight(36);
    // A line edit sets its text 2 pixels inside its padding; the choice's text starts where
    // theirs does.
    m_mode->setStyleSheet(
        QStringLiteral("QComboBox { padding-left: 14px; } QComboBox:focus { padding-left: 13px; }"));
    // The value becomes the item's data, which draft() reads back. The labels hold a dash outside
    // Latin-1, hence fromUtf8 for them.
    for (const Mode& mode : modes)
        m_mode->addItem(QString::fromUtf8(mode.label), QString::fromLatin1(mode.value));
    column->addWidget(m_mode);
}

QLabel* CampaignEditor::buildError() {
    // By the buttons, outside the scrolling form: a failed Create is seen however far down the
    // form is scrolled.
    m_error = new ui::PlainLabel(this);
    m_error->setObjectName(QStringLiteral("campaignError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setFont(ui::textFont(13));
    m_error->setContentsMargins(24, 0, 24, 0);
    // Hidden until fail() has a text for it; create() hides it again when a new attempt starts.
    m_error->hide();
    return m_error;
}

// Cancel and Create.
QHBoxLayout* CampaignEditor::buildButtons() {
    // Cancelled is 2, apart from QDialog's Rejected (0) and Accepted (1), so that
    // showCampaignEditor() can tell this button from Escape or the window's close button.
    m_cancel = ui::dialogButton(QStringLiteral("campaignCancel"), QStringLiteral("Cancel"),
                                ui::DialogRole::cancel, this);
    m_create = ui::dialogButton(QStringLiteral("campaignCreate"), QStringLiteral("Create"),
                                ui::DialogRole::primary, this);
    // Once a campaign is made, however the dialog closes, the list reloads.
    connect(m_cancel, &QPushButton::clicked, this,
            [this] { done(m_createdId.isEmpty() ? Cancelled : Accepted); });
    connect(m_create, &QPushButton::clicked, this, &CampaignEditor::create);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 0);
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    return buttons;
}

// Steps count from 0 and the first message is step 0, so the number of a follow-up is its index:
// step 2 reads "Follow-up 2 does…".
QString CampaignEditor::briefLabel(int step) {
    return step == 0 ? QStringLiteral("First message does\u2026")
                     : QStringLiteral("Follow-up ") + QString::number(step) + QStringLiteral(" does\u2026");
}

QString CampaignEditor::delayLabel(int step) {
    return step == 0 ? QStringLiteral("Day") : QStringLiteral("Wait days");
}

// Adds a row with an empty brief below the others. Its index is the number of rows so far: with
// two rows it is 2, the second follow-up. A call at five rows does nothing.
void CampaignEditor::addStep(const QString& delay) {
    if (m_steps.size() >= maxSteps) return;
    const int index = int(m_steps.size());
    // The button sits on the form's content widget; the new fields get the same parent, so that
    // they scroll with the form.
    QWidget* content = m_addStep->parentWidget();
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* briefColumn = new QVBoxLayout;
    briefColumn->setSpacing(4);
    auto* briefCaption = caption(briefLabel(index), content, QStringLiteral("stepBriefLabel"));
    auto* brief = linesField(QStringLiteral("stepBrief"), {}, 2, content);
    brief->setAccessibleName(briefLabel(index));
    briefCaption->setBuddy(brief);
    briefColumn->addWidget(briefCaption);
    briefColumn->addWidget(brief);
    auto* delayColumn = new QVBoxLayout;
    delayColumn->setSpacing(4);
    auto* delayCaption = caption(delayLabel(index), content, QStringLiteral("stepDelayLabel"));
    auto* days = new QLineEdit(delay, content);
    days->setObjectName(QStringLiteral("stepDelay"));
    days->setAccessibleName(delayLabel(index));
    // A hint to on-screen keyboards, not a check: draft() passes the text on as typed.
    days->setInputMethodHints(Qt::ImhDigitsOnly);
    days->setFont(ui::textFont(14));
    days->setFixedWidth(72);
    days->setMinimumHeight(36);
    delayCaption->setBuddy(days);
    delayColumn->addWidget(delayCaption);
    delayColumn->addWidget(days);
    delayColumn->addStretch(1);
    row->addLayout(briefColumn, 1);
    row->addLayout(delayColumn, 0);
    m_stepRows->addLayout(row);
    // draft() walks this list, so the order of appending is the order of the steps.
    m_steps.append({brief, days});
    m_addStep->setVisible(m_steps.size() < maxSteps);
    // The new captions and fields have no colours of the theme until this runs.
    restyle();
}

// Reads the fields as they stand, without trimming or checking them. "Who" is not part of the
// draft: it goes out in a request of its own.
CampaignDraft CampaignEditor::draft() const {
    CampaignDraft draft;
    draft.name = m_name->text();
    draft.goal = m_goal->toPlainText();
    const QString mode = m_mode->currentData().toString();
    draft.mode = mode.isEmpty() ? QStringLiteral("copilot") : mode;
    for (const StepFields& step : m_steps)
        draft.steps.append({step.brief->toPlainText(), step.delay->text()});
    return draft;
}

// Escape and the window's close button end up here. The Cancel button does not: it calls done()
// itself.
void CampaignEditor::reject() {
    // A campaign made by an earlier "Create" is on the service: its list must show it.
    if (!m_createdId.isEmpty()) return done(Accepted);
    QDialog::reject();
}

// Running stays on from here to the last reply: a created campaign goes straight on to
// addPeople(), and only fail() or the end of addPeople() switches it off.
void CampaignEditor::create() {
    if (m_running) return;
    setRunning(true);
    m_error->hide();
    // The campaign is on the service already, and asking again would make a second one; only its
    // people are still to be added.
    if (!m_createdId.isEmpty()) return addPeople();
    network::createCampaign(m_state, draft(), this, [this](ApiResult<QString> created) {
        if (!created.ok()) return fail(ui::stripHttpPrefix(created.error().text()));
        // Kept before the people are sent, so that a failure there leaves the id for the next
        // Create and for reject().
        m_createdId = created.value();
        addPeople();
    });
}

// "Who" is read at this point, so a retry sends the text as edited since. Blank text ends with the
// campaign created: after a failed people step, clearing the field and pressing Create just closes
// the dialog.
void CampaignEditor::addPeople() {
    const QString who = m_who->text().trimmed();
    if (who.isEmpty()) {
        setRunning(false);
        return accept();
    }
    // Here no value means success, unlike the ApiResult of the first request.
    network::addCampaignPeople(m_state, m_createdId, who, this, [this](std::optional<ApiException> failure) {
        if (failure) return fail(ui::stripHttpPrefix(failure->text()));
        setRunning(false);
        accept();
    });
}

// Ends an attempt from either request. m_createdId is left alone, since it tells the next Create
// where to resume.
void CampaignEditor::fail(const QString& text) {
    setRunning(false);
    m_error->setText(text);
    m_error->show();
}

void CampaignEditor::setRunning(bool running) {
    m_running = running;
    // While Create is off, focus waits on Cancel rather than falling to the first field.
    if (running) m_focusParked = ui::handFocus(m_create, m_cancel);
    // Focus is handed over before this line, as Qt moves it off a widget that gets disabled, and
    // handed back after it, as a disabled button cannot take it.
    m_create->setEnabled(!running);
    if (!running && m_focusParked) {
        m_focusParked = false;
        ui::handFocus(m_cancel, m_create);
    }
    restyle();
}

// Needs m_addStep, so it must not run before buildSteps(). It looks the fields up afresh on each
// call and so catches rows added since the last one.
void CampaignEditor::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::tint(this, QPalette::Window, t.bg);
    for (auto* label : findChildren<QLabel*>()) {
        const QString name = label->objectName();
        if (name == QLatin1String("campaignError"))
            ui::setTextColor(label, contrast::textTone(t, t.danger));
        else if (name == QLatin1String("stepsHeading") || name == QLatin1String("fieldCaption") ||
                 name == QLatin1String("stepBriefLabel") || name == QLatin1String("stepDelayLabel"))
            ui::setTextColor(label, name == QLatin1String("stepsHeading") ? t.textMuted : t.textSecondary);
        else
            ui::setTextColor(label, t.text);
    }
    for (auto* field : findChildren<QLineEdit*>()) {
        ui::tint(field, QPalette::Base, t.bg);
        ui::tint(field, QPalette::Text, t.text);
    }
    for (auto* field : findChildren<QPlainTextEdit*>()) {
        ui::tint(field, QPalette::Base, t.bg);
        ui::tint(field, QPalette::Text, t.text);
    }
    ui::setTextColor(m_addStep, t.accent);
    m_addStep->setIcon(ui::icon(QStringLiteral("add"), t.accent, 18));
}

CampaignEditor* showCampaignEditor(QWidget* view, AppState& state,
                                   std::function<void(std::optional<bool>)> done) {
    auto* editor = new CampaignEditor(state, view);
    ui::openDialog(editor, [done = std::move(done)](int result) {
        // Calling an empty std::function would throw.
        if (!done) return;
        if (result == QDialog::Accepted) return done(true);
        if (result == CampaignEditor::Cancelled) return done(false);
        done(std::nullopt);
    });
    return editor;
}
