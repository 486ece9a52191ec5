/*
 * Shows one campaign and carries out the changes made to it. The loader holds the campaign;
 * present() draws the page from it together with m_busy and m_previews, and runs on loader changes
 * and on every busy switch. Launch, Pause, Cancel and Add people go through run(), which switches
 * busy on, sends the request, says the outcome and, after a success, reloads before it switches
 * busy off. A preview needs no reload, so it skips run() and only fills m_previews. The actions
 * return early while m_busy is set, which keeps them to one at a time.
 */
#include "CampaignScreen.h"

#include "EnrollmentList.h"
#include "state/AppState.h"
#include "state/NetworkCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/ConfirmDialog.h"
#include "ui/DialogButton.h"
#include "ui/Dialogs.h"
#include "ui/FocusHandover.h"
#include "ui/Fonts.h"
#include "ui/MoreLine.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/RoundedPanel.h"
#include "ui/RowText.h"
#include "ui/ScrollPage.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"
#include "ui/WrapLayout.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>

namespace {

// Stands in the title until a campaign is loaded, and after that whenever its name is missing or
// empty.
const QString titleFallback = QStringLiteral("Campaign");
const QString noPeopleText = QStringLiteral("No people in this campaign yet.");
// Takes the place of a previewed message that has no text at all; an empty text is shown as it is.
const QString noText = QStringLiteral("(the writer is not available right now)");
// The most lines of a step's brief and of a previewed message the page can mean to show: texts
// from the service are cut there before they are laid out.
constexpr int briefLines = 6;
constexpr int messageLines = 40;

// The format is fixed to plain text because these labels carry texts from the service: under Qt's
// automatic format, a brief that looks like HTML would be rendered as markup.
QLabel* plainLabel(const QString& name, qreal size, QFont::Weight weight, QWidget* parent) {
    auto* label = new ui::PlainLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(ui::textFont(size, weight));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QPushButton* actionButton(const QString& name, const QString& text, QWidget* parent) {
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    made->setCursor(Qt::PointingHandCursor);
    made->setAutoDefault(false);
    made->setFont(ui::textFont(14, QFont::Medium));
    made->setMinimumHeight(36);
    return made;
}

// A text button in the danger colour.
void dangerText(QPushButton* button, const KeltoTokens& t) {
    // A style sheet's colour holds in every state, so without the second rule a disabled button
    // would keep the danger colour.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0 14px; min-height: 36px; "
                                         "background: transparent; color: %1; }"
                                         "QPushButton:disabled { color: %2; }")
                              .arg(t.danger.name(), t.textMuted.name()));
}

// One step: its number in a small round badge, the brief, and when it goes out.
class StepRow : public QWidget {
public:
    explicit StepRow(QWidget* parent)
        : QWidget(parent) {
        // CampaignScreen::restyle() finds the rows by this name and casts them to StepRow without
        // a check, so no other widget under m_steps may carry it.
        setObjectName(QStringLiteral("campaignStep"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(12);
        m_badge = new ui::PlainLabel(this);
        m_badge->setObjectName(QStringLiteral("stepBadge"));
        m_badge->setAlignment(Qt::AlignCenter);
        // The corner radius of 13 in restyle() is half this size, which makes the badge a circle;
        // change the two together.
        m_badge->setFixedSize(26, 26);
        m_badge->setFont(ui::textFont(12, QFont::DemiBold));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        m_brief = plainLabel(QStringLiteral("stepBrief"), 14, QFont::Medium, this);
        m_when = plainLabel(QStringLiteral("stepWhen"), 12.5, QFont::Normal, this);
        texts->addWidget(m_brief);
        texts->addWidget(m_when);
        row->addWidget(m_badge, 0, Qt::AlignTop);
        row->addLayout(texts, 1);
        // Rows are made when a campaign arrives, after the page's own restyle() in the
        // constructor, so each one colours itself.
        restyle();
    }
    // `index` counts from 0 and the badge from 1: the step at index 0 shows "1". Each text is set
    // anew, so a row can be filled again with another step.
    void set(int index, const CampaignStep& step) {
        m_badge->setText(QString::number(index + 1));
        m_brief->setText(ui::rowText(step.brief, briefLines));
        m_when->setText(step.when(index));
    }
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        m_badge->setStyleSheet(QStringLiteral("QLabel { border-radius: 13px; background: %1; color: %2; }")
                                   .arg(t.accentSoft.name(), t.accent.name()));
        ui::setTextColor(m_brief, t.text);
        ui::setTextColor(m_when, t.textMuted);
    }

private:
    QLabel* m_badge;
    QLabel* m_brief;
    QLabel* m_when;
};

// One previewed message: who it is for, the text, the writer's note.
class PreviewCard : public RoundedPanel {
public:
    explicit PreviewCard(QWidget* parent)
        : RoundedPanel(12, parent) {
        // Like the step rows, the cards are found by this name and cast without a check in
        // CampaignScreen::restyle().
        setObjectName(QStringLiteral("previewCard"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(6);
        m_to = plainLabel(QStringLiteral("previewTo"), 13, QFont::DemiBold, this);
        m_text = plainLabel(QStringLiteral("previewText"), 14, QFont::Normal, this);
        column->addWidget(m_to);
        column->addWidget(m_text);
        restyle();
    }
    void set(const CampaignPreview& preview) {
        m_to->setText(QStringLiteral("To ") + ui::rowText(preview.to, 2));
        m_text->setText(ui::rowText(preview.text.value_or(noText), messageLines));
        // The note's label is made with the first note and coloured at once, as the constructor's
        // restyle() ran without it. It then stays with the card: when the card is filled again
        // from a preview without a note, the label is only hidden.
        if (preview.note && !m_note) {
            m_note = plainLabel(QStringLiteral("previewNote"), 12, QFont::Normal, this);
            layout()->addWidget(m_note);
            restyle();
        }
        if (!m_note) return;
        m_note->setText(ui::rowText(preview.note.value_or(QString()), 4));
        m_note->setVisible(preview.note.has_value());
    }
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        setFill(t.surfaceAlt);
        ui::setTextColor(m_to, t.textSecondary);
        ui::setTextColor(m_text, t.text);
        if (m_note) ui::setTextColor(m_note, t.textMuted);
    }

private:
    QLabel* m_to;
    QLabel* m_text;
    QLabel* m_note = nullptr;
};

// "Add people": one question in plain words.
class AddPeopleDialog : public QDialog {
public:
    explicit AddPeopleDialog(QWidget* parent)
        : QDialog(parent) {
        setObjectName(QStringLiteral("addPeopleDialog"));
        setWindowTitle(QStringLiteral("Add people"));
        setModal(true);
        const KeltoTokens& t = KeltoThemeX::tokens();
        auto* heading = new ui::PlainLabel(QStringLiteral("Add people"), this);
        heading->setFont(ui::textFont(18, QFont::DemiBold));
        ui::setTextColor(heading, t.text);
        m_field = new QLineEdit(this);
        m_field->setObjectName(QStringLiteral("addPeopleQuestion"));
        m_field->setPlaceholderText(QStringLiteral("directors in fintech in Mumbai"));
        m_field->setFont(ui::textFont(14));
        m_field->setMinimumHeight(36);
        auto* cancel = ui::dialogButton(QStringLiteral("addPeopleCancel"), QStringLiteral("Cancel"),
                                        ui::DialogRole::cancel, this);
        auto* add = ui::dialogButton(QStringLiteral("addPeopleAdd"), QStringLiteral("Add"),
                                     ui::DialogRole::primary, this);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(add, &QPushButton::clicked, this, &QDialog::accept);
        // Enter in the field does the same as Add. Neither looks at the text:
        // CampaignScreen::addPeople() drops an empty question.
        connect(m_field, &QLineEdit::returnPressed, this, &QDialog::accept);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 22, 24, 20);
        layout->setSpacing(14);
        layout->addWidget(heading);
        layout->addWidget(m_field);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addStretch();
        buttons->addWidget(cancel);
        buttons->addWidget(add);
        layout->addLayout(buttons);
        setMinimumWidth(420);
        m_field->setFocus();
    }
    // Trimmed, so that a question of nothing but spaces counts as empty for the caller.
    QString question() const { return m_field->text().trimmed(); }

private:
    QLineEdit* m_field;
};

} // namespace

// Puts three panes into one body: the busy ring, the failure with "Try again", and the content.
// Each has a stretch of 1, so the one that present() leaves visible fills the page.
CampaignScreen::CampaignScreen(AppState& state, const QString& id, QWidget* parent)
    : PageFrame(titleFallback, parent)
    , m_state(state)
    , m_id(id)
    , m_loader(new Loader<Campaign>(
          [this](QObject* context, Loader<Campaign>::Done done) {
              // The first load, "Try again" and the reload after a change all fetch the campaign
              // through this one function.
              network::loadCampaign(m_state, m_id, context, std::move(done));
          },
          this)) {
    setObjectName(QStringLiteral("campaignScreen"));

    m_ring = new QWidget(this);
    m_ring->setObjectName(QStringLiteral("campaignBusy"));
    auto* ringBox = new QVBoxLayout(m_ring);
    ringBox->addWidget(new BusyRing(28, 3, BusyRing::Tone::Accent, m_ring), 0, Qt::AlignCenter);
    body()->addWidget(m_ring, 1);

    m_failed = new QWidget(this);
    m_failed->setObjectName(QStringLiteral("campaignFailed"));
    auto* failedColumn = new QVBoxLayout(m_failed);
    failedColumn->setContentsMargins(32, 32, 32, 32);
    failedColumn->setSpacing(14);
    failedColumn->addStretch();
    m_error = plainLabel(QStringLiteral("campaignError"), 14, QFont::Normal, m_failed);
    m_error->setAlignment(Qt::AlignCenter);
    m_retry = actionButton(QStringLiteral("campaignRetry"), QStringLiteral("Try again"), m_failed);
    failedColumn->addWidget(m_error);
    failedColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    failedColumn->addStretch();
    body()->addWidget(m_failed, 1);
    connect(m_retry, &QPushButton::clicked, this, &CampaignScreen::load);

    const ui::ScrollPage page = ui::scrollPage(QStringLiteral("campaignContent"), this);
    m_scroll = page.scroll;
    QWidget* content = page.content;
    QVBoxLayout* column = page.column;
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    m_goal = plainLabel(QStringLiteral("campaignGoal"), 15, QFont::Normal, content);
    m_figures = plainLabel(QStringLiteral("campaignFigures"), 12.5, QFont::Normal, content);
    column->addWidget(m_goal);
    column->addWidget(m_figures);

    m_steps = new QWidget(content);
    auto* stepRows = new QVBoxLayout(m_steps);
    stepRows->setContentsMargins(0, 4, 0, 4);
    stepRows->setSpacing(2);
    m_stepRows = std::make_unique<KeyedRows>(stepRows);
    m_moreSteps = new ui::MoreLine(QStringLiteral("campaignMoreSteps"), QStringLiteral("step"),
                                   QStringLiteral("steps"), m_steps);
    stepRows->addWidget(m_moreSteps);
    column->addWidget(m_steps);

    m_buttons = new QWidget(content);
    auto* wrap = new WrapLayout(8, 8, m_buttons);
    wrap->setContentsMargins(0, 4, 0, 4);
    m_preview =
        actionButton(QStringLiteral("previewMessages"), QStringLiteral("Preview messages"), m_buttons);
    m_add = actionButton(QStringLiteral("addPeople"), QStringLiteral("Add people"), m_buttons);
    m_launch = actionButton(QStringLiteral("launchCampaign"), QStringLiteral("Launch"), m_buttons);
    m_pause = actionButton(QStringLiteral("pauseCampaign"), QStringLiteral("Pause"), m_buttons);
    m_cancel = actionButton(QStringLiteral("cancelCampaign"), QStringLiteral("Cancel campaign"), m_buttons);
    for (QPushButton* button : {m_preview, m_add, m_launch, m_pause, m_cancel})
        wrap->addWidget(button);
    column->addWidget(m_buttons);
    connect(m_preview, &QPushButton::clicked, this, &CampaignScreen::preview);
    connect(m_add, &QPushButton::clicked, this, &CampaignScreen::addPeople);
    connect(m_launch, &QPushButton::clicked, this, &CampaignScreen::launch);
    // Pause and Cancel campaign act at once; only Launch asks for a confirmation first.
    connect(m_pause, &QPushButton::clicked, this,
            [this] { steer(network::CampaignMove::pause, QStringLiteral("Paused.")); });
    connect(m_cancel, &QPushButton::clicked, this,
            [this] { steer(network::CampaignMove::cancel, QStringLiteral("Cancelled.")); });

    m_previewBox = new QWidget(content);
    m_previewBox->setObjectName(QStringLiteral("campaignPreviews"));
    auto* previewRows = new QVBoxLayout(m_previewBox);
    previewRows->setContentsMargins(0, 8, 0, 0);
    previewRows->setSpacing(8);
    m_previewHeading = plainLabel(QStringLiteral("previewHeading"), 11.5, QFont::Bold, m_previewBox);
    m_previewHeading->setText(QStringLiteral("PREVIEW \u2014 nothing saved or sent"));
    previewRows->addWidget(m_previewHeading);
    m_previewRows = std::make_unique<KeyedRows>(previewRows, 1);
    m_morePreviews = new ui::MoreLine(QStringLiteral("campaignMorePreviews"), QStringLiteral("message"),
                                      QStringLiteral("messages"), m_previewBox);
    previewRows->addWidget(m_morePreviews);
    column->addWidget(m_previewBox);

    m_peopleHeading = plainLabel(QStringLiteral("peopleHeading"), 11.5, QFont::Bold, content);
    m_peopleHeading->setText(QStringLiteral("PEOPLE"));
    column->addSpacing(6);
    column->addWidget(m_peopleHeading);
    // Under the heading, so that a campaign nobody is in yet does not read as a list that failed.
    m_noPeople = plainLabel(QStringLiteral("noPeople"), 13, QFont::Normal, content);
    m_noPeople->setText(noPeopleText);
    column->addWidget(m_noPeople);
    // The model is a child of the page, not of the view. present() reaches it through
    // enrollmentModel() to hand over the people.
    m_people = new EnrollmentListView(new EnrollmentListModel(this), content);
    // The rows run to the page's edges, like the other contact lists.
    column->addWidget(m_people);
    m_morePeople = new ui::MoreLine(QStringLiteral("campaignMorePeople"), QStringLiteral("person"),
                                    QStringLiteral("people"), content);
    column->addWidget(m_morePeople);
    column->addStretch(1);
    body()->addWidget(m_scroll, 1);

    ui::followTheme(this, &CampaignScreen::restyle);
    restyle();
    // Connected after the last widget is made, because present() touches nearly all of them, and
    // before load(), so that no change of the first load is missed.
    connect(m_loader, &LoaderBase::changed, this, &CampaignScreen::present);
    load();
}

void CampaignScreen::load() {
    m_loader->reload();
}

// The course that all changes share. `request` starts the change and has to call the Noted it is
// given, on failure too: busy is switched off only in there, and until then the action buttons
// stay disabled. It does not look at m_busy itself; its callers do.
void CampaignScreen::run(std::function<void(Noted)> request, const QString& success) {
    setBusy(true);
    request([this, success](ApiResult<std::optional<QString>> result) {
        // After a failure the page keeps the campaign it shows, and no reload is made.
        if (!result.ok()) {
            say(ui::stripHttpPrefix(result.error().text()));
            return setBusy(false);
        }
        // A note in the reply goes first; `success`, such as "Paused.", is said when the reply has
        // none.
        say(result.value().value_or(success));
        // The campaign after the change, through the loader so that no older reload still on its
        // way can put the campaign before the change back; a failed reload keeps the one shown
        // and says why.
        m_loader->reloadThen([this] {
            if (m_loader->status().failed()) say(ui::stripHttpPrefix(m_loader->status().error));
            // Only after the reload, so that the buttons come back along with the status they
            // depend on. Any earlier, Pause would be on again for a campaign that has just been
            // paused.
            setBusy(false);
        });
    });
}

void CampaignScreen::preview() {
    if (m_busy) return;
    setBusy(true);
    network::previewCampaign(m_state, m_id, this, [this](ApiResult<QList<CampaignPreview>> result) {
        // A failed preview keeps the last one and says nothing.
        if (result.ok()) m_previews = std::move(result).value();
        // This also brings the new messages onto the page, as setBusy() ends in present().
        setBusy(false);
    });
}

// m_busy is checked twice: before the dialog opens, and again when its answer arrives, since it
// may have changed in between.
void CampaignScreen::addPeople() {
    if (m_busy) return;
    auto* dialog = new AddPeopleDialog(this);
    // The QPointer turns null if the dialog is destroyed before the answer is handled; the
    // question can only be read from a dialog that still exists.
    ui::openDialog(dialog, [this, dialog = QPointer<AddPeopleDialog>(dialog)](int result) {
        if (result != QDialog::Accepted || !dialog) return;
        const QString question = dialog->question();
        if (question.isEmpty() || m_busy) return;
        run(
            [this, question](Noted done) {
                // Fits this reply to what run() expects: an error is passed through, and the note
                // on the added people becomes the text that run() says.
                network::addToCampaign(m_state, m_id, question, this,
                                       [done = std::move(done)](ApiResult<AddedPeople> added) {
                                           if (!added.ok()) return done(added.error());
                                           done(std::optional<QString>(added.value().note()));
                                       });
            },
            QString());
    });
}

// Serves Launch and Resume alike: for a paused campaign the same button only reads differently,
// and the same move is sent. campaign() is tested before it is used, as there is none until the
// first load succeeds.
void CampaignScreen::launch() {
    if (m_busy || !campaign() || !campaign()->launchable()) return;
    // Title and text describe the campaign as it is when the dialog opens. The answer comes later,
    // hence the second look at m_busy.
    ui::confirmDialog(
        this, campaign()->launchTitle(), campaign()->launchText(),
        [this](bool yes) {
            if (!yes || m_busy) return;
            steer(network::CampaignMove::launch, QStringLiteral("Launched."));
        },
        QStringLiteral("Launch"), false)
        ->setObjectName(QStringLiteral("launchDialog"));
}

// run() would start regardless, so without this check a second move could go out while the first
// is still on its way.
void CampaignScreen::steer(network::CampaignMove move, const QString& success) {
    if (m_busy) return;
    run([this, move](Noted done) { network::moveCampaign(m_state, m_id, move, this, std::move(done)); },
        success);
}

// The page has no other switch for its buttons: present() works out from m_busy which of them are
// on.
void CampaignScreen::setBusy(bool busy) {
    m_busy = busy;
    present();
}

void CampaignScreen::say(const QString& text) {
    ui::pageNotice(this, text);
}

// Can run at any time and repeatedly, as it works from the current state alone. What follows the
// early return relies on a campaign being there, including presentSteps(), which reads campaign()
// without a check.
void CampaignScreen::present() {
    const std::optional<Campaign>& campaign = m_loader->record();
    const LoadStatus& loadStatus = m_loader->status();
    setTitle(campaign && campaign->name && !campaign->name->isEmpty() ? *campaign->name : titleFallback);
    // Exactly one of the three panes shows. Without a campaign it is the ring, or the failure once
    // loading has failed; with one it is the content, even if a later reload fails.
    m_ring->setVisible(!campaign && !loadStatus.failed());
    m_failed->setVisible(!campaign && loadStatus.failed());
    m_error->setText(ui::stripHttpPrefix(loadStatus.error));
    m_scroll->setVisible(campaign.has_value());
    if (!campaign) return;
    const Campaign& c = *campaign;
    m_goal->setText(ui::rowText(c.goal, briefLines));
    m_goal->setVisible(!c.goal.isEmpty());
    m_figures->setText(ui::keptPieces(c.figures()));
    presentSteps();

    const QString& status = c.status;
    // Only these three statuses have buttons. A draft or paused campaign shows Launch, Preview,
    // Add and Cancel, an active one Pause and Cancel; with any other status the whole row goes.
    const bool draft = status == QLatin1String("draft");
    const bool paused = status == QLatin1String("paused");
    const bool active = status == QLatin1String("active");
    // `visible` follows the status alone and `enabled` also m_busy, so a running request turns the
    // buttons off without moving them. Launch can thus be visible but off, when the campaign is
    // not launchable.
    struct Shown {
        QPushButton* button;
        bool visible;
        bool enabled;
    };
    // In the order focus goes back to them: Launch and Pause take each other's place.
    const std::array<Shown, 5> buttons{{
        {m_launch, draft || paused, !m_busy && c.launchable()},
        {m_pause, active, !m_busy},
        {m_preview, draft || paused, !m_busy},
        {m_add, draft || paused, !m_busy},
        {m_cancel, draft || paused || active, !m_busy},
    }};
    // Has to cover every status that shows a button in the table above; a button for a further
    // status would otherwise sit in a hidden row.
    const bool anyShown = draft || paused || active;
    // A pressed button that turns off or goes away hands focus to its row (or, when the row goes
    // too, to the back button) before Qt passes it down to the people list and the page scrolls.
    QWidget* parking = anyShown ? m_buttons : findChild<QWidget*>(QStringLiteral("pageBack"));
    for (const Shown& shown : buttons)
        if (!shown.visible || !shown.enabled) ui::handFocus(shown.button, parking);
    // The row may itself hold the focus, parked there while the request ran. After "Cancel
    // campaign", focus goes from the button to the row while busy, and from the row to the back
    // button if the new status has no buttons.
    if (!anyShown) ui::handFocus(m_buttons, parking);
    m_launch->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Launch"));
    for (const Shown& shown : buttons) {
        shown.button->setVisible(shown.visible);
        shown.button->setEnabled(shown.enabled);
    }
    m_buttons->setVisible(anyShown);
    // Once a button is on again, focus parked on the row goes to it.
    if (m_buttons->isVisibleTo(this) && m_buttons->window()->focusWidget() == m_buttons) {
        // The first usable button in the table's order gets it. After a launch, the status is
        // active: Launch is hidden and passed over, and Pause, next in the table, takes the focus.
        for (const Shown& shown : buttons)
            if (shown.visible && shown.enabled && ui::handFocus(m_buttons, shown.button)) break;
    }

    presentPreviews();
    m_people->enrollmentModel()->setEnrollments(c.enrollments);
    m_morePeople->setMore(c.enrollmentsNotKept);
    // Goes by the campaign's count and not by the list, which can hold fewer people than the
    // campaign has.
    m_noPeople->setVisible(c.enrollmentCount == 0);
}

void CampaignScreen::presentSteps() {
    const QList<CampaignStep>& steps = campaign()->steps;
    // present() also runs on each busy switch, mostly with the same steps. Returning here leaves
    // the rows alone, along with any text the user has selected in them.
    if (steps == m_shownSteps && m_stepRows->keys().size() == qMin(steps.size(), ui::shownEntries)) return;
    // Stored before the rows are filled, because the filling function below reads each step from
    // m_shownSteps.
    m_shownSteps = steps;
    // A campaign has a handful of steps: past the first few dozen they are counted instead.
    m_stepRows->syncFill(
        KeyedRows::indexKeys(qMin(m_shownSteps.size(), ui::shownEntries)),
        [this](const QString&) { return new StepRow(m_steps); },
        [this](StepRow* row, const QString& key) { row->set(key.toInt(), m_shownSteps.at(key.toInt())); });
    // Zero or negative when the rows already hold all the steps.
    m_moreSteps->setMore(m_shownSteps.size() - ui::shownEntries);
    m_steps->setVisible(!m_shownSteps.isEmpty());
}

void CampaignScreen::presentPreviews() {
    // No value means that no preview has succeeded yet, and the box stays hidden. A preview that
    // came back without messages has a value, an empty list, and shows the box with its heading.
    m_previewBox->setVisible(m_previews.has_value());
    if (m_previews == m_shownPreviews) return;
    m_shownPreviews = m_previews;
    // The filling function below holds this local list by reference, so it must not be kept beyond
    // this call.
    const QList<CampaignPreview> previews = m_previews.value_or(QList<CampaignPreview>());
    m_morePreviews->setMore(previews.size() - ui::shownEntries);
    m_previewRows->syncFill(
        KeyedRows::indexKeys(qMin(previews.size(), ui::shownEntries)),
        [this](const QString&) { return new PreviewCard(m_previewBox); },
        [&](PreviewCard* card, const QString& key) { card->set(previews.at(key.toInt())); });
}

// Needs all of the page's fixed widgets, so the constructor calls it only once they are made. At
// that point there are no step rows or preview cards yet, and the two loops at the end find
// nothing.
void CampaignScreen::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::tint(m_scroll, QPalette::Window, t.bg);
    ui::tint(m_scroll->widget(), QPalette::Window, t.bg);
    ui::setTextColor(m_goal, t.text);
    ui::setTextColor(m_figures, t.textMuted);
    ui::setTextColor(m_error, t.textSecondary);
    ui::setTextColor(m_previewHeading, t.textMuted);
    ui::setTextColor(m_peopleHeading, t.textMuted);
    ui::setTextColor(m_noPeople, t.textMuted);
    ui::fillButton(m_retry, t.accent, t.bg, QStringLiteral("refresh"));
    ui::outlineButton(m_preview, t.accent, t.border, QStringLiteral("visibility"));
    ui::outlineButton(m_add, t.accent, t.border, QStringLiteral("person_add"));
    ui::outlineButton(m_pause, t.accent, t.border, QStringLiteral("pause"));
    ui::fillButton(m_launch, t.accent, t.bg, QStringLiteral("rocket_launch"));
    dangerText(m_cancel, t);
    // For the rows already there; those made later take their colours in their own constructor.
    for (auto* row : m_steps->findChildren<QWidget*>(QStringLiteral("campaignStep")))
        static_cast<StepRow*>(row)->restyle();
    for (auto* card : m_previewBox->findChildren<QWidget*>(QStringLiteral("previewCard")))
        static_cast<PreviewCard*>(card)->restyle();
}
