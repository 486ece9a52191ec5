/*
 * Shows the reply language on a button and offers the others in its menu. Changes of the state
 * call refresh(), which reads the options and the stored code into a LanguagePickerState and, if
 * that differs from the one shown, sets the label and rebuilds the choices. A click ends in
 * choose(), which hands the code to the state and posts a notice with the result; label and tick
 * are left to refresh().
 */
#include "LanguagePicker.h"

#include "state/AppState.h"
#include "ui/NoticeHost.h"
#include "ui/ViewBinding.h"
#include "ui/WhileShown.h"

#include <QAction>

// A "languages" value in the profile wins even when it is empty or no array: the built-in three
// then apply, not the cached list.
LanguageOptions optionsOf(const AppState& state) {
    const Json* list = nullptr;
    if (state.me() && state.me()->languages)
        list = &*state.me()->languages;
    else if (state.languages())
        list = &*state.languages();
    if (!list || !list->is_array() || list->empty()) {
        return {{QStringLiteral("en"), QStringLiteral("English")},
                {QStringLiteral("hi"), QStringLiteral("हिन्दी")},
                {QStringLiteral("hinglish"), QStringLiteral("Hinglish")}};
    }
    LanguageOptions out;
    for (const Json& entry : *list) {
        if (!entry.is_object()) continue;
        // Without a code there is nothing the service could be asked to answer in.
        const Json* code = json::find(entry, "code");
        if (!code) continue;
        const Json* label = json::find(entry, "label");
        if (!label) label = json::find(entry, "name");
        if (!label) label = code;
        const QString key = json::anyText(*code);
        const QString text = json::anyText(*label);
        // Looks for an earlier entry with this code, to relabel it in place: en/English, hi/Hindi,
        // en/British gives en/British, hi/Hindi.
        const auto same = std::find_if(out.begin(), out.end(), [&](const auto& o) { return o.first == key; });
        if (same != out.end())
            same->second = text;
        else
            out.append({key, text});
    }
    return out;
}

LanguagePickerState LanguagePickerState::read(const AppState& state) {
    LanguagePickerState out;
    out.options = optionsOf(state);
    // A stored code that is not among the options leaves the code empty, so no choice is ticked.
    if (const auto code = state.prefs().find(prefs::language)) {
        for (const auto& option : out.options)
            if (option.first == *code) out.code = code;
    }
    return out;
}

QString LanguagePickerState::label() const {
    for (const auto& [value, text] : options)
        if (code == value) return text;
    return QStringLiteral("Language");
}

LanguagePicker::LanguagePicker(AppState& state, QWidget* parent)
    : MenuButton(
          QStringLiteral("languagePicker"), true, [](const KeltoTokens& t) { return t.text; }, parent)
    , m_state(state)
    , m_binding(new ViewBinding(this, [this] { refresh(); })) {
    setToolTip(QStringLiteral("Reply language"));
    setAccessibleName(QStringLiteral("Reply language"));
    setMark(
        QStringLiteral("translate"), [](const KeltoTokens& t) { return t.textSecondary; }, 18);
    // The stored code and the list of options sit in different parts of the state, so preferences
    // alone would not be enough to follow.
    m_binding->followChanges(&state, &AppState::changed,
                             AppState::Change::preferences | AppState::Change::profile |
                                 AppState::Change::session);
    refresh();
}

void LanguagePicker::refresh() {
    LanguagePickerState next = LanguagePickerState::read(m_state);
    if (m_shown == next) return;
    setLabel(next.label());
    clearChoices();
    for (const auto& [code, label] : next.options) {
        QAction* choice = addChoice(label, next.code == code);
        connect(choice, &QAction::triggered, this,
                [this, code = code, label = label] { choose(code, label); });
    }
    // Moved last, because the label and the choices above are still read from it.
    m_shown = std::move(next);
}

// The callback holds its own copy of the label: a refresh() before the answer may delete the
// action whose handler passed it in.
void LanguagePicker::choose(const QString& code, const QString& label) {
    m_state.setPref(
        prefs::language, code, ui::whileShown(this, [this, label](bool saved) {
            // Looked up when the answer comes; without a host the result goes unannounced.
            NoticeHost* host = NoticeHost::find(this);
            if (!host) return;
            host->post({saved ? QStringLiteral("Replies will be in ") + label + QStringLiteral(" from now on")
                              : QStringLiteral("Could not save the language"),
                        300, 2000});
        }));
}
