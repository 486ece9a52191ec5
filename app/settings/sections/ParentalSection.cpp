/*
 * Shows the parental controls page: the controls a linked parent has set on this account,
 * invitations waiting for an answer, and the linked family members, with dialogs to invite someone
 * and to adjust a teen. The account's own controls come from the settings, while the family record
 * comes from the service through a loader; refresh() joins both in one snapshot and repaints what
 * differs. Accepting, inviting, removing and saving a control do not edit the lists themselves: on
 * success they reload the record, and the rows are then synced by id.
 */
#include "SettingsSections.h"

#include "settings/blocks/SButton.h"
#include "settings/blocks/SHeader.h"
#include "settings/blocks/SRow.h"
#include "settings/blocks/SSegments.h"
#include "settings/blocks/SSubHeader.h"
#include "settings/blocks/SSwitch.h"
#include "settings/blocks/TextFields.h"
#include "settings/sections/SecurityDialogs.h"
#include "settings/sections/SecurityKit.h"
#include "state/Loader.h"
#include "state/SecurityCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/ConfirmDialog.h"
#include "ui/DialogButton.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/FormDialog.h"
#include "ui/IconButton.h"
#include "ui/KeyedRows.h"
#include "ui/MoreLine.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/RowText.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using seckit::LetterCircle;
using seckit::TextButton;

namespace {

// A text from the service cut to one row's line; none stays none.
std::optional<QString> oneLine(const std::optional<QString>& text) {
    return text ? std::optional<QString>(ui::rowText(*text)) : std::nullopt;
}

// For an invitation that was accepted by the service with the answer false; the answer true is
// announced as "Invitation emailed" instead.
const QString invitationSaved = QStringLiteral(
    "Invitation saved. They will see it under Parental controls after signing in with that email.");

// Plain text is set explicitly because a QLabel otherwise guesses and may render text that looks
// like markup. The colour is left to the caller, which has to follow the theme.
QLabel* paragraph(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new ui::PlainLabel(text, parent);
    label->setObjectName(name);
    label->setFont(ui::textFont(14));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The switch controls of a teen, in the order shown.
struct SwitchControl {
    // Serves both as the name sent to the service and as the one the value is read by, so it must
    // match the service's spelling.
    const char* key;
    const char* title;
};
// The order is relied on twice: ControlsDialog pairs its switches with these entries by index, and
// it leaves out the divider after "memory" because that is the last one.
constexpr SwitchControl switchControls[] = {{"reduce_sensitive", "Reduce sensitive content"},
                                            {"voice", "Voice"},
                                            {"image_search", "Image search"},
                                            {"memory", "Memory"}};

// Compared through a string_view, since == on two char pointers would compare addresses.
// "reduce_sensitive" has an accessor of its own; the other keys go through on().
bool switchValue(const TeenControls& controls, const char* key) {
    return std::string_view(key) == "reduce_sensitive" ? controls.reduceSensitive() : controls.on(key);
}

// `_controls`: edits a copy of one teen's controls. Each change is sent alone, and a switch moves
// only once the service's answer was merged into the copy.
class ControlsDialog : public QDialog {
public:
    // Copies what it needs from `teen`, so the reference has to be good only during construction.
    // A later reload of the family does not change the open dialog.
    ControlsDialog(AppState& state, const FamilyMember& teen, std::function<void()> saved, QWidget* parent)
        : QDialog(parent)
        , m_state(state)
        , m_memberId(teen.id)
        , m_copy(teen.controls)
        , m_saved(std::move(saved)) {
        setObjectName(QStringLiteral("controlsDialog"));
        const QString title = QStringLiteral("Controls for ") + teen.displayName();
        setWindowTitle(title);
        setModal(true);
        setFixedWidth(460);
        auto* heading = new ui::PlainLabel(title, this);
        heading->setObjectName(QStringLiteral("dialogTitle"));
        heading->setFont(ui::textFont(18, QFont::DemiBold));
        heading->setWordWrap(true);
        heading->setTextFormat(Qt::PlainText);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 22, 24, 18);
        column->setSpacing(0);
        column->addWidget(heading);
        column->addSpacing(8);
        auto* set = new TextButton(QStringLiteral("controlsQuietSet"), QStringLiteral("Set"));
        connect(set, &QPushButton::clicked, this, [this] { quietHours(); });
        m_quiet = new SRow({.title = QStringLiteral("Quiet hours"), .trailing = set, .divider = true}, this);
        m_quiet->setObjectName(QStringLiteral("controlsQuietHours"));
        column->addWidget(m_quiet);
        for (const SwitchControl& control : switchControls) {
            const std::string key = control.key;
            // Sends an object with a single entry, such as {"voice": true}, so the other controls
            // are not part of the request. The switch starts as off and gets its real value from
            // refresh() below.
            auto* toggle = new SSwitch(false, [this, key](bool next) { save(Json{{key, next}}); });
            toggle->setObjectName(QStringLiteral("controls_") + QLatin1String(control.key));
            m_switches << toggle;
            // "memory" is matched by name as the last row, the one without a line under it.
            column->addWidget(new SRow({.title = QString::fromLatin1(control.title),
                                        .trailing = toggle,
                                        .divider = std::string_view(control.key) != "memory"},
                                       this));
        }
        m_done = ui::dialogButton(QStringLiteral("controlsDone"), QStringLiteral("Done"),
                                  ui::DialogRole::primary, this);
        connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(m_done);
        column->addSpacing(12);
        column->addLayout(buttons);
        // Comes after the rows are built, as it writes to m_quiet and to each switch.
        refresh();
    }

private:
    // Shows m_copy and nothing else, so a control reads as the service last confirmed it. Without
    // quiet hours the row says "Off".
    void refresh() {
        m_quiet->setSubtitle(m_copy.quietHours().value_or(QStringLiteral("Off")));
        for (qsizetype i = 0; i < m_switches.size(); ++i)
            m_switches[i]->setValue(switchValue(m_copy, switchControls[i].key));
    }

    // `save`: a failure changes nothing and is not shown.
    void save(const Json& change) {
        // Answered to the view that opened the dialog, so the section still reloads when the dialog
        // was closed meanwhile.
        QObject* context = parentWidget() ? static_cast<QObject*>(parentWidget()) : this;
        // The context can outlive this dialog, so the callback reaches the dialog through a
        // guarded pointer and carries its own copy of `saved`; m_copy and m_saved are gone once
        // the dialog is.
        security::saveTeenControl(
            m_state, m_memberId, change, context,
            [self = QPointer<ControlsDialog>(this), saved = m_saved](ApiResult<Json> result) {
                if (!result.ok()) return;
                if (self) {
                    // Merges the service's answer and not the change that was sent, so if the
                    // service settles on another value, that is the one shown.
                    self->m_copy.merge(result.value());
                    self->refresh();
                }
                if (saved) saved();
            });
    }

    // `_quietHours`
    void quietHours() {
        auto* dialog = new FormDialog(QStringLiteral("quietDialog"), QStringLiteral("Quiet hours"),
                                      QStringLiteral("Save"), 400, this);
        QLineEdit* field =
            settings::lineField(QStringLiteral("quietField"), QStringLiteral("22:00-06:00"), 32767, dialog);
        // Without quiet hours the field already holds the sample range, so pressing "Save" at once
        // sends 22:00-06:00. Someone who only wants to look has to cancel.
        field->setText(m_copy.quietHours().value_or(QStringLiteral("22:00-06:00")));
        dialog->addField(QString(), field, QStringLiteral("Leave empty to turn off"));
        ui::openDialog(dialog, [this, field](int result) {
            if (result != QDialog::Accepted) return;
            // Trimming makes a field of blanks count as empty, which the hint offers as the way to
            // turn quiet hours off. The row changes only when the answer to save() arrives.
            save(Json{{"quiet_hours", json::toStd(field->text().trimmed())}});
        });
    }

    AppState& m_state;
    QString m_memberId;
    // The controls as last confirmed by the service. Switches and the quiet hours row are painted
    // from here, and the quiet hours field starts from it.
    TeenControls m_copy;
    std::function<void()> m_saved;
    SRow* m_quiet;
    // Entry i belongs to switchControls[i].
    QList<SSwitch*> m_switches;
    QPushButton* m_done;
};

// Only collects the input. Sending it is up to the opener, which reads answer() once the dialog
// was accepted.
class InviteDialog : public FormDialog {
public:
    explicit InviteDialog(QWidget* parent)
        : FormDialog(QStringLiteral("inviteDialog"), QStringLiteral("Add family member"),
                     QStringLiteral("Send invitation"), 420, parent) {
        addField(QStringLiteral("Name"),
                 settings::lineField(QStringLiteral("inviteName"), QString(), 32767, this));
        QLineEdit* email = settings::lineField(QStringLiteral("inviteEmail"), QString(), 32767, this);
        email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        addField(QStringLiteral("Their email"), email);
        // Starts on 0, the teen. The handler passes the chosen value to setCurrent() itself, and
        // it can use m_role because a click comes only after the assignment has finished.
        m_role = new SSegments(0, {{0, QStringLiteral("My teen")}, {1, QStringLiteral("My parent")}},
                               [this](int value) { m_role->setCurrent(value); });
        m_role->setObjectName(QStringLiteral("inviteRole"));
        addWidget(m_role);
    }

    // Finds the fields by the names given in the constructor, so a rename has to be made in both
    // places or findChild() returns null. The result is filled by position: email first, although
    // the form asks for the name first. Segment 1 gives "parent", 0 gives "teen".
    InviteAnswer answer() const {
        return {findChild<QLineEdit*>(QStringLiteral("inviteEmail"))->text().trimmed(),
                findChild<QLineEdit*>(QStringLiteral("inviteName"))->text().trimmed(),
                m_role->current() == 1 ? QStringLiteral("parent") : QStringLiteral("teen")};
    }

private:
    SSegments* m_role;
};

// The section's view state: the lock and the parent's controls from the settings, and the family
// record (none before the first successful load).
struct ParentalViewState {
    bool locked = false;
    TeenControls parental;
    std::optional<FamilyRecord> family;

    // The family is passed in because it lives in the view's loader and not in AppState. The
    // controls are read even when the settings are not locked; the box that shows them is hidden
    // then.
    static ParentalViewState read(const AppState& state, const std::optional<FamilyRecord>& family) {
        const Json section = state.section(QStringLiteral("parental"));
        return {state.settingsLocked(), TeenControls::read(&section), family};
    }
    bool operator==(const ParentalViewState&) const = default;
};

// Two sources lead to refresh(): preference changes through the base class, and the family record
// through the loader it follows.
class ParentalView : public SectionView {
public:
    explicit ParentalView(AppState& state)
        : SectionView(state, AppState::Change::preferences) {
        setObjectName(QStringLiteral("parentalSection"));
        column()->addWidget(new SHeader(QStringLiteral("Parental controls"), std::nullopt, this));
        m_paragraph =
            paragraph(QStringLiteral("parentalIntro"),
                      QStringLiteral("Parents and teens can link accounts, giving parents tools to adjust "
                                     "certain features, set limits, and add safeguards that work for "
                                     "their family."),
                      this);
        column()->addWidget(m_paragraph);
        column()->addSpacing(14);
        auto* add = new SButton(QStringLiteral("Add family member"), [this] { invite(); },
                                {.icon = QStringLiteral("add")});
        add->setObjectName(QStringLiteral("parentalAdd"));
        auto* addLine = new QHBoxLayout;
        addLine->addWidget(add);
        addLine->addStretch();
        column()->addLayout(addLine);

        // box() adds to the column when it is called, so the order of the calls is the order on
        // the page: invitations, locked controls, family.
        m_invitations = box(QStringLiteral("parentalInvitations"));
        m_invitations->layout()->addWidget(
            new SSubHeader(QStringLiteral("Invitations for you"), std::nullopt, m_invitations));
        // The sub-header already holds index 0 of this layout, hence the 1. The cast relies on
        // box() having installed a QVBoxLayout.
        m_invitationRows = KeyedRows(static_cast<QVBoxLayout*>(m_invitations->layout()), 1);
        m_moreInvitations =
            new ui::MoreLine(QStringLiteral("parentalMoreInvitations"), QStringLiteral("invitation"),
                             QStringLiteral("invitations"), m_invitations);
        m_invitations->layout()->addWidget(m_moreInvitations);
        m_locked = box(QStringLiteral("parentalLocked"));
        m_lockedRows = static_cast<QVBoxLayout*>(m_locked->layout());
        m_lockedRows->addWidget(
            new SSubHeader(QStringLiteral("Controls on this account"),
                           QStringLiteral("Set by your linked parent. Ask them to change these."), m_locked));
        // Titles, names and m_lockedValues go by the same index, and refresh() writes to the
        // labels by position. A new or moved row needs the same change there.
        const char* lockedTitles[] = {"Quiet hours", "Reduce sensitive content", "Voice", "Image search",
                                      "Memory"};
        const char* lockedNames[] = {"quiet_hours", "reduce_sensitive", "voice", "image_search", "memory"};
        for (int i = 0; i < 5; ++i) {
            auto* value = new ui::PlainLabel;
            value->setObjectName(QStringLiteral("locked_") + QLatin1String(lockedNames[i]));
            value->setFont(ui::textFont(14));
            m_lockedValues << value;
            m_lockedRows->addWidget(
                new SRow({.title = QString::fromLatin1(lockedTitles[i]), .trailing = value, .divider = i < 4},
                         m_locked));
        }
        m_family = box(QStringLiteral("parentalFamily"));
        m_family->layout()->addWidget(new SSubHeader(QStringLiteral("Your family"), std::nullopt, m_family));
        m_memberRows = KeyedRows(static_cast<QVBoxLayout*>(m_family->layout()), 1);
        m_moreMembers = new ui::MoreLine(QStringLiteral("parentalMoreMembers"), QStringLiteral("member"),
                                         QStringLiteral("members"), m_family);
        m_family->layout()->addWidget(m_moreMembers);
        column()->addStretch();
        ui::followTheme(this, [this] { restyle(); });
        restyle();
        refresh();
        // The refresh() above paints the page without a family record. Following the loader before
        // load() makes sure that the first answer finds the view attached.
        follow(m_record);
        load();
    }

protected:
    void refresh() override {
        const ParentalViewState now = ParentalViewState::read(state(), m_record->record());
        if (m_shown && *m_shown == now) return;
        // Has to be worked out before m_shown is replaced in the next line, or the comparison
        // would be with itself.
        const bool familyChanged = !m_shown || m_shown->family != now.family;
        m_shown = now;
        m_locked->setVisible(now.locked);
        m_lockedValues[0]->setText(ui::rowText(now.parental.quietHours().value_or(QStringLiteral("Off"))));
        m_lockedValues[1]->setText(now.parental.reduceSensitive() ? QStringLiteral("On")
                                                                  : QStringLiteral("Off"));
        // Labels 0 and 1 are written above, so keys[0], "voice", goes to label 2 and keys[2],
        // "memory", to label 4.
        const char* keys[] = {"voice", "image_search", "memory"};
        for (int i = 0; i < 3; ++i)
            m_lockedValues[2 + i]->setText(now.parental.on(keys[i]) ? QStringLiteral("On")
                                                                    : QStringLiteral("Off"));
        // Without a record an empty one is shown, which hides both lists. When only the lock or a
        // control has changed, the rows are left alone.
        if (familyChanged) showFamily(now.family.value_or(FamilyRecord{}));
    }

private:
    // A hidden column of the section for one group of rows.
    QWidget* box(const QString& name) {
        auto* group = new QWidget(this);
        group->setObjectName(name);
        auto* rows = new QVBoxLayout(group);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        // Hidden at first so that no heading stands alone while there is nothing below it;
        // refresh() and showFamily() decide on showing it.
        group->hide();
        column()->addWidget(group);
        return group;
    }

    // The short lists that change when a load answers, synced by id.
    void showFamily(const FamilyRecord& record) {
        // A row each for the first few dozen of either list; the rest are counted.
        QHash<QString, FamilyInvitation> invitations;
        // Keeps the order of the record, which a QHash does not.
        QStringList invitationIds;
        for (const FamilyInvitation& invitation : record.invitations.mid(0, ui::shownEntries)) {
            invitations.insert(invitation.id, invitation);
            invitationIds << invitation.id;
        }
        // Zero or negative while the list fits within ui::shownEntries, and positive only when
        // rows were left out.
        m_moreInvitations->setMore(record.invitations.size() - ui::shownEntries);
        // These functions refer to the local `invitations`, so they may run only while this call
        // lasts. The button's handler stays longer and therefore captures just the id.
        m_invitationRows.sync(
            invitationIds,
            [&](const QString& id) {
                auto* accept = new SButton(QStringLiteral("Accept"), [this, id] { acceptInvitation(id); },
                                           {.filled = true});
                accept->setObjectName(QStringLiteral("invitationAccept"));
                auto* row = new SRow({.title = ui::rowText(invitations[id].title(), 2),
                                      .subtitle = oneLine(invitations[id].fromEmail),
                                      .trailing = accept,
                                      .divider = true},
                                     m_invitations);
                row->setObjectName(QStringLiteral("invitation_") + id);
                return row;
            },
            [&](SRow* row, const QString& id) {
                // An existing row keeps its button, whose handler is tied to the same id; only the
                // texts can have changed.
                row->setTitle(ui::rowText(invitations[id].title(), 2));
                row->setSubtitle(oneLine(invitations[id].fromEmail));
            });
        m_invitations->setVisible(!record.invitations.isEmpty());

        // A member of the class, unlike the invitations, because the rows' handlers look people up
        // here long after this call. It is refilled before the sync, which reads it for new and
        // kept rows alike.
        m_members.clear();
        QStringList memberIds;
        for (const FamilyMember& member : record.members.mid(0, ui::shownEntries)) {
            m_members.insert(member.id, member);
            memberIds << member.id;
        }
        m_moreMembers->setMore(record.members.size() - ui::shownEntries);
        m_memberRows.sync(
            memberIds, [this](const QString& id) { return memberRow(id); },
            [this](SRow* row, const QString& id) { showMember(row, m_members[id]); });
        // Goes by the record's full list, as the invitations do, so an empty answer hides the
        // heading as well.
        m_family->setVisible(!record.members.isEmpty());
    }

    // Needs the id to be in m_members already. The object names given here are the ones
    // showMember() searches for.
    SRow* memberRow(const QString& id) {
        auto* trailing = new QWidget;
        auto* line = new QHBoxLayout(trailing);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(2);
        auto* controls =
            new TextButton(QStringLiteral("memberControls"), QStringLiteral("Controls"), false, trailing);
        // The member is looked up at the click, so the dialog starts from the latest loaded
        // controls and not from those at the time the row was made. this-> is needed because the
        // local button hides the method of the same name.
        connect(controls, &QPushButton::clicked, this, [this, id] { this->controls(m_members[id]); });
        line->addWidget(controls);
        auto* remove =
            new IconButton(QStringLiteral("memberRemove"), QStringLiteral("delete_outline"),
                           QStringLiteral("Remove"), trailing, [](const KeltoTokens& t) { return t.danger; });
        connect(remove, &QToolButton::clicked, this, [this, id] { this->remove(id); });
        line->addWidget(remove);
        auto* avatar = new LetterCircle(18, m_members[id].letter());
        avatar->setObjectName(QStringLiteral("memberAvatar"));
        auto* row = new SRow({.title = QString(), .leading = avatar, .trailing = trailing, .divider = true},
                             m_family);
        row->setObjectName(QStringLiteral("member_") + id);
        // The row was made with an empty title and no tap, so this call gives it its texts and its
        // behaviour.
        showMember(row, m_members[id]);
        return row;
    }

    // Only a teen's row offers controls, by its button and by a tap on the row.
    void showMember(SRow* row, const FamilyMember& member) {
        row->setTitle(ui::rowText(member.displayName(), 2));
        row->setSubtitle(ui::rowText(member.subtitle(), 2));
        // Neither search is checked for null, so the row must be one made by memberRow().
        row->findChild<LetterCircle*>(QStringLiteral("memberAvatar"))->setLetter(member.letter());
        row->findChild<TextButton*>(QStringLiteral("memberControls"))->setVisible(member.teen());
        // Stays empty for anyone who is not a teen and is still handed over, so a kept row whose
        // member is no longer a teen does not go on opening the controls.
        std::function<void()> tap;
        if (member.teen()) tap = [this, id = member.id] { controls(m_members[id]); };
        row->setTap(std::move(tap));
    }

    // A failure is swallowed and the previous record stays.
    void load() { m_record->reload(); }

    // Accept: a failure is not shown and skips the reloads.
    void acceptInvitation(const QString& id) {
        // The row is not removed here. It goes when the reloaded record no longer lists the
        // invitation.
        security::acceptFamilyInvitation(state(), id, this, [this](security::Failure failure) {
            if (!failure) load();
        });
    }

    // `_invite`
    void invite() {
        auto* dialog = new InviteDialog(this);
        ui::openDialog(dialog, [this, dialog](int result) {
            if (result != QDialog::Accepted) return;
            // Copied out while the dialog still exists; the request and its answer do not touch
            // the dialog again.
            const InviteAnswer answer = dialog->answer();
            security::inviteFamilyMember(
                state(), answer.email, answer.name, answer.role, this, [this](ApiResult<bool> sent) {
                    // A failed invitation is reported with its error and skips the reload, as
                    // nothing was added to the family.
                    if (!sent.ok()) return ui::toast(this, ui::errText(sent.error()));
                    ui::toast(this, sent.value() ? QStringLiteral("Invitation emailed") : invitationSaved);
                    load();
                });
        });
    }

    // `_controls`
    void controls(const FamilyMember& teen) {
        // Each saved change reloads the family, so opening the controls again starts from the new
        // values. The guarded pointer covers an answer that arrives after the page is gone.
        ui::openDialog(makeTeenControlsDialog(
            state(), teen,
            [self = QPointer<ParentalView>(this)] {
                if (self) self->load();
            },
            this));
    }

    // `_remove`: a failed DELETE is not shown and reloads nothing.
    void remove(const QString& id) {
        // Nothing is sent until the question is answered with yes, and the row leaves the page
        // through the reload that follows a success.
        ui::confirmDialog(
            this, QStringLiteral("Remove family member?"),
            QStringLiteral("The link and any controls are removed."),
            [this, id](bool yes) {
                if (!yes) return;
                security::removeFamilyMember(state(), id, this, [this](security::Failure failure) {
                    if (!failure) load();
                });
            },
            QStringLiteral("Remove"), true);
    }

    // Runs once from the constructor, after the locked rows are built, and again when the theme
    // changes.
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::setTextColor(m_paragraph, t.textSecondary);
        for (QLabel* value : m_lockedValues)
            ui::setTextColor(value, t.textSecondary);
    }

    // Initialised here so that it exists before the constructor's body, where refresh() already
    // asks it for a record. The function is only stored at this point and uses state() when a
    // reload runs. The view is the loader's parent and deletes it.
    Loader<FamilyRecord>* const m_record = new Loader<FamilyRecord>(
        [this](QObject* context, auto done) { security::loadFamily(state(), context, std::move(done)); },
        this);
    QLabel* m_paragraph;
    QWidget* m_invitations;
    QWidget* m_locked;
    QVBoxLayout* m_lockedRows;
    // Five labels in the order of the locked rows: quiet hours, sensitive content, voice, image
    // search, memory.
    QList<QLabel*> m_lockedValues;
    QWidget* m_family;
    KeyedRows m_invitationRows{nullptr};
    KeyedRows m_memberRows{nullptr};
    ui::MoreLine* m_moreInvitations;
    ui::MoreLine* m_moreMembers;
    // The members that have a row, by id, as of the last family record shown.
    QHash<QString, FamilyMember> m_members;
    // What the page currently shows; none before the first refresh(), which therefore paints in
    // full.
    std::optional<ParentalViewState> m_shown;
};

} // namespace

// Returns the dialog without opening it. `saved` runs after each successful change, not once at
// the end. The parent also receives the service's answers, so with a null parent a change still
// pending when the dialog is deleted has nobody left to report to.
QDialog* makeTeenControlsDialog(AppState& state, const FamilyMember& teen, std::function<void()> saved,
                                QWidget* parent) {
    return new ControlsDialog(state, teen, std::move(saved), parent);
}

// InviteDialog is local to this source, so a caller elsewhere gets a plain QDialog and has to find
// the fields by their object names.
QDialog* makeInviteDialog(QWidget* parent) {
    return new InviteDialog(parent);
}

// As with the other sections, the view is made without a parent and belongs to whoever calls the
// function.
SettingsSection parentalSection() {
    return {QStringLiteral("parental"), QStringLiteral("Parental controls"),
            QStringLiteral("family_restroom"), QStringLiteral("teen family member link quiet hours"),
            [](AppState& state) -> QWidget* { return new ParentalView(state); }};
}
