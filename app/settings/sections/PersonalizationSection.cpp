/*
 * Builds the settings page where a user shapes how Morvik AI answers, and describes it as a
 * settings section. Dropdowns and switches are each built around one preference, while the four
 * text fields belong to the view and are written together when Save is pressed. The constructor
 * lays out the column from top to bottom, then sets the colours and runs a first refresh. Stored
 * text is copied into the fields once. After that, typing marks the view dirty and arms Save, and
 * a successful answer disarms it again.
 */
#include "SettingsSections.h"

#include "settings/SettingsPages.h"
#include "settings/SettingsWindow.h"
#include "settings/blocks/PrefControls.h"
#include "settings/blocks/SButton.h"
#include "settings/blocks/SHeader.h"
#include "settings/blocks/SRow.h"
#include "settings/blocks/SSubHeader.h"
#include "settings/blocks/TextFields.h"
#include "settings/sections/MemoryEditor.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

SDropdown::Options styleOptions() {
    return {{QStringLiteral("default"), QStringLiteral("Default")},
            {QStringLiteral("professional"), QStringLiteral("Professional")},
            {QStringLiteral("friendly"), QStringLiteral("Friendly")},
            {QStringLiteral("candid"), QStringLiteral("Candid")},
            {QStringLiteral("quirky"), QStringLiteral("Quirky")},
            {QStringLiteral("efficient"), QStringLiteral("Efficient")},
            {QStringLiteral("nerdy"), QStringLiteral("Nerdy")},
            {QStringLiteral("cynical"), QStringLiteral("Cynical")}};
}

// One list serves four dropdowns, so a change here reaches warmth, enthusiasm, headers and lists,
// and emoji alike.
SDropdown::Options levelOptions() {
    return {{QStringLiteral("default"), QStringLiteral("Default")},
            {QStringLiteral("less"), QStringLiteral("Less")},
            {QStringLiteral("more"), QStringLiteral("More")}};
}

class PersonalizationView : public SectionView {
public:
    explicit PersonalizationView(AppState& state)
        : SectionView(state, AppState::Change::preferences) {
        setObjectName(QStringLiteral("personalizationSection"));
        column()->addWidget(new SHeader(QStringLiteral("Personalization"), std::nullopt, this));
        row(QStringLiteral("personalizationStyle"), QStringLiteral("Base style and tone"),
            QStringLiteral("Set the style and tone of how Morvik AI responds to you. This doesn't impact "
                           "Morvik AI's capabilities."),
            settings::prefDropdown(state, prefs::style, styleOptions()), false);
        column()->addWidget(new SSubHeader(
            QStringLiteral("Characteristics"),
            QStringLiteral("Choose additional customizations on top of your base style and tone."), this));
        level(QStringLiteral("personalizationWarmth"), QStringLiteral("Warmth"), prefs::warmth);
        level(QStringLiteral("personalizationEnthusiasm"), QStringLiteral("Enthusiasm"), prefs::enthusiasm);
        level(QStringLiteral("personalizationHeadersLists"), QStringLiteral("Headers and Lists"),
              prefs::headersLists);
        level(QStringLiteral("personalizationEmoji"), QStringLiteral("Emoji"), prefs::emoji);
        row(QStringLiteral("personalizationFastAnswers"), QStringLiteral("Fast answers"),
            QStringLiteral(
                "Morvik AI can sometimes use its general knowledge to give fast, in-depth answers. "
                "These aren't personalized and don't use your memory."),
            settings::prefSwitch(state, prefs::fastAnswers), true);

        column()->addWidget(new SSubHeader(QStringLiteral("Custom instructions"), std::nullopt, this));
        m_instructions = settings::multiLineField(
            QStringLiteral("personalizationInstructions"),
            QStringLiteral("Additional behavior, style, and tone preferences"), 3000, 2, 6, this);
        column()->addWidget(m_instructions);
        column()->addSpacing(12);
        m_nickname = settings::lineField(QStringLiteral("personalizationNickname"),
                                         QStringLiteral("Nickname"), 60, this);
        labelled(QStringLiteral("What should Morvik AI call you?"), m_nickname);
        m_occupation = settings::lineField(QStringLiteral("personalizationOccupation"),
                                           QStringLiteral("Founder, student, nurse…"), 120, this);
        labelled(QStringLiteral("What do you do?"), m_occupation);
        m_about = settings::multiLineField(QStringLiteral("personalizationAbout"),
                                           QStringLiteral("Interests, values, family, how you like answers"),
                                           3000, 2, 5, this);
        labelled(QStringLiteral("Anything else Morvik AI should know about you?"), m_about);
        // QLineEdit emits textEdited for user input but not for setText(), so filling these two
        // fields from the state does not count as an edit.
        for (QLineEdit* field : {m_nickname, m_occupation})
            connect(field, &QLineEdit::textEdited, this, [this] { edited(); });
        // QPlainTextEdit has no signal for user edits alone. textChanged also fires on
        // setPlainText(), which is why refresh() raises m_filling around its own writes.
        for (QPlainTextEdit* field : {m_instructions, m_about})
            connect(field, &QPlainTextEdit::textChanged, this, [this] { edited(); });
        column()->addSpacing(12);
        // The button starts without a press handler; edited() installs one. The fields above are
        // already connected to edited(), which uses m_save, so no field text may change before
        // this line.
        m_save = new SButton(QStringLiteral("Save"), {}, {.filled = true}, this);
        m_save->setObjectName(QStringLiteral("personalizationSave"));
        column()->addWidget(m_save, 0, Qt::AlignLeft);

        column()->addWidget(new SSubHeader(QStringLiteral("Memory"), std::nullopt, this));
        row(QStringLiteral("personalizationMemory"), QStringLiteral("Reference saved memories"),
            QStringLiteral("Let Morvik AI save and use memories when responding."),
            settings::prefSwitch(state, prefs::memory), true);
        row(QStringLiteral("personalizationChatHistory"), QStringLiteral("Reference chat history"),
            QStringLiteral("Let Morvik AI reference recent conversations when responding."),
            settings::prefSwitch(state, prefs::chatHistory), true);
        // Inside the constructor the plain name `state` means the parameter, which the lambda does
        // not capture. Writing this->state() reaches the accessor instead, when the button is
        // pressed.
        auto* manage =
            new SButton(QStringLiteral("Manage"), [this] { showMemoryEditor(this, this->state()); });
        row(QStringLiteral("personalizationManage"), QStringLiteral("Manage memories"),
            QStringLiteral("The notes file the agent keeps, and the facts it recalls by meaning."), manage,
            true);
        // Built directly rather than through row(), because the whole row is tappable and has no
        // trailing widget. The object name therefore goes on the row itself.
        auto* skills = new SRow(
            {.title = QStringLiteral("Learned skills"),
             .subtitle = QStringLiteral("Work that repeats becomes a proposed skill you review and "
                                        "publish. Nothing changes without your OK."),
             .tap =
                 [this] { pushOverSettings(this, settingsPage(this->state(), SettingsPage::LearnedSkills)); },
             .divider = false},
            this);
        skills->setObjectName(QStringLiteral("personalizationSkills"));
        column()->addWidget(skills);
        m_locked = new ui::PlainLabel(
            QStringLiteral("Some options are locked by your linked parent account."), this);
        m_locked->setObjectName(QStringLiteral("personalizationLocked"));
        m_locked->setFont(ui::textFont(13));
        m_locked->setWordWrap(true);
        column()->addWidget(m_locked);

        // These calls stay at the end: restyle() reads m_locked and the collected labels, and
        // refresh() writes to the text fields, so the widgets must exist first.
        ui::followTheme(this, [this] { restyle(); });
        restyle();
        // During construction this resolves to this class's refresh(). If settings are already
        // loaded the fields fill at once; if not, filling waits for a later call.
        refresh();
    }

    // True from the first edit until a save succeeds. It covers only the text fields; the
    // dropdowns and switches do not touch it.
    bool dirty() const { return m_dirty; }

protected:
    void refresh() override {
        // Kept above the early return, so the notice still follows the lock state after the fields
        // have been filled.
        m_locked->setVisible(state().settingsLocked());
        // Filled once, from the first settings that hold anything: later answers never overwrite
        // what the user has typed since.
        if (m_filled || state().settings().empty()) return;
        m_filled = true;
        // Without this flag the two setPlainText() calls would reach edited(), and a freshly
        // opened page would count as dirty with Save armed.
        m_filling = true;
        m_instructions->setPlainText(state().pref(prefs::customInstructions));
        m_nickname->setText(state().pref(prefs::nickname));
        m_occupation->setText(state().pref(prefs::occupation));
        m_about->setPlainText(state().pref(prefs::about));
        m_filling = false;
    }

private:
    // The object name goes on the trailing control, not on the row, so a lookup such as
    // "personalizationMemory" finds the switch itself.
    void row(const QString& name, const QString& title, const std::optional<QString>& subtitle,
             QWidget* trailing, bool divider) {
        trailing->setObjectName(name);
        column()->addWidget(
            new SRow({.title = title, .subtitle = subtitle, .trailing = trailing, .divider = divider}, this));
    }

    void level(const QString& name, const QString& title, const PrefKey<QString>& key) {
        row(name, title, std::nullopt, settings::prefDropdown(state(), key, levelOptions()), true);
    }

    // Puts a caption above a field and keeps the caption in m_labels. A label that skips this list
    // would not be recoloured by restyle().
    void labelled(const QString& text, QWidget* field) {
        auto* label = new ui::PlainLabel(text, this);
        label->setFont(ui::textFont(13));
        label->setWordWrap(true);
        m_labels << label;
        column()->addWidget(label);
        column()->addSpacing(6);
        column()->addWidget(field);
        column()->addSpacing(12);
    }

    // Only the first change does any work. Typing "abc" in the nickname calls this three times:
    // the first call sets m_dirty and installs the handler, and the other two return at once.
    void edited() {
        if (m_filling || m_dirty) return;
        m_dirty = true;
        m_save->setPress([this] { save(); });
    }

    // Sends all four texts as one value under a single preference, including those the user left
    // unchanged. An emptied field is sent as an empty string.
    void save() {
        const Json texts{{"custom_instructions", json::toStd(m_instructions->toPlainText())},
                         {"nickname", json::toStd(m_nickname->text())},
                         {"occupation", json::toStd(m_occupation->text())},
                         {"about", json::toStd(m_about->toPlainText())}};
        // The answer can arrive after the view is gone, so the callback holds a guarded pointer
        // and checks it before touching a member.
        QPointer<PersonalizationView> self(this);
        state().setPref(prefs::personalization, texts, [self](bool saved) {
            // A failed save leaves m_dirty set and the handler in place, so the typed text stays
            // and Save can be pressed again.
            if (!self || !saved) return;
            self->m_dirty = false;
            self->m_save->setPress({});
            ui::toast(self, QStringLiteral("Saved. Applies from your next message."));
        });
    }

    // Colours are read from the current theme tokens on each call and nothing is cached, so it can
    // run as often as the theme changes.
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::setTextColor(m_locked, contrast::textTone(t, t.warning));
        for (QLabel* label : m_labels)
            ui::setTextColor(label, t.textSecondary);
    }

    QPlainTextEdit* m_instructions;
    QLineEdit* m_nickname;
    QLineEdit* m_occupation;
    QPlainTextEdit* m_about;
    SButton* m_save;
    QLabel* m_locked;
    QList<QLabel*> m_labels;
    // Set by the first refresh() that finds settings and not cleared again, so the fields are
    // loaded once in the life of the view.
    bool m_filled = false;
    // True only while refresh() writes the stored texts into the fields.
    bool m_filling = false;
    // Also tells whether m_save has its handler: the two are changed together in edited() and in
    // the save callback.
    bool m_dirty = false;
};

} // namespace

// The last member is a factory: it captures nothing, and each call creates a new view with its own
// fields and flags.
SettingsSection personalizationSection() {
    return {
        QStringLiteral("personalization"), QStringLiteral("Personalization"), QStringLiteral("tune"),
        QStringLiteral("style tone warmth enthusiasm headers lists emoji fast answers custom instructions "
                       "memory nickname occupation"),
        [](AppState& state) -> QWidget* { return new PersonalizationView(state); }};
}
