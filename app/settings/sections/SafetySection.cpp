/*
 * Builds the safety page: a single switch for reducing sensitive content. SafetyViewState::read()
 * merges the user's own preference with a lock set by a linked parent, and refresh() turns the
 * result into the switch's value, its handler and the row's text. A flip writes the preference.
 */
#include "SettingsSections.h"

#include "settings/blocks/SHeader.h"
#include "settings/blocks/SRow.h"
#include "settings/blocks/SSwitch.h"

#include <QVBoxLayout>

namespace {

struct SafetyViewState {
    // A linked parent turned the safeguards on and the account is under its control.
    bool lockedByParent = false;
    bool value = false;

    static SafetyViewState read(const AppState& state) {
        SafetyViewState out;
        // find() gives an optional, so a parent preference that was never set compares unequal to
        // true and locks nothing.
        out.lockedByParent =
            state.settingsLocked() && state.prefs().find(prefs::parentReduceSensitive) == true;
        // The lock wins: with the parent's setting on and the user's own off, the switch still
        // shows on.
        out.value = out.lockedByParent || state.pref(prefs::reduceSensitive);
        return out;
    }
    bool operator==(const SafetyViewState&) const = default;
};

class SafetyView : public SectionView {
public:
    explicit SafetyView(AppState& state)
        : SectionView(state, AppState::Change::preferences) {
        setObjectName(QStringLiteral("safetySection"));
        column()->addWidget(new SHeader(QStringLiteral("Safety"), std::nullopt, this));
        m_switch = new SSwitch(false, {});
        m_switch->setObjectName(QStringLiteral("safetyReduceSensitive"));
        m_row = new SRow(
            {.title = QStringLiteral("Reduce sensitive content"), .trailing = m_switch, .divider = false},
            this);
        column()->addWidget(m_row);
        refresh();
    }

protected:
    void refresh() override {
        const SafetyViewState now = SafetyViewState::read(state());
        if (m_shown && *m_shown == now) return;
        m_shown = now;
        m_switch->setValue(now.value);
        if (now.lockedByParent) {
            // An empty handler keeps a flip from writing the user's own preference while the
            // parent's setting rules. The code below the branch puts it back once the lock ends.
            m_switch->setChange({});
            m_row->setSubtitle(QStringLiteral("Turned on by your linked parent account."));
            return;
        }
        m_switch->setChange([this](bool next) { state().setPref(prefs::reduceSensitive, next); });
        m_row->setSubtitle(
            QStringLiteral("Add extra safeguards around sensitive topics and limit certain types of "
                           "content in Morvik."));
    }

private:
    SSwitch* m_switch;
    SRow* m_row;
    std::optional<SafetyViewState> m_shown;
};

} // namespace

SettingsSection safetySection() {
    return {QStringLiteral("safety"), QStringLiteral("Safety"), QStringLiteral("shield"),
            QStringLiteral("sensitive content safeguards"),
            [](AppState& state) -> QWidget* { return new SafetyView(state); }};
}
