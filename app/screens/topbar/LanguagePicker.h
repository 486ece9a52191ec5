#pragma once

#include "MenuButton.h"

#include <QList>
#include <QPair>
#include <optional>

class AppState;
class ViewBinding;

// Reply languages as (code, label) pairs, in the order the service lists them.
using LanguageOptions = QList<QPair<QString, QString>>;

// The reply-language options: the profile's "languages" when the profile has that key, else the
// cached list; each map gives its "code" and its "label" (else "name", else the code); a code that
// comes again takes the later label in its first place. A map without a code is left out. Without
// a non-empty list: English, Hindi and Hinglish.
LanguageOptions optionsOf(const AppState& state);

// What the language picker reads of the state.
struct LanguagePickerState {
    LanguageOptions options;
    std::optional<QString> code; // "general.language", when the options hold it

    static LanguagePickerState read(const AppState& state);
    // The current code's label, or "Language".
    QString label() const;
    bool operator==(const LanguagePickerState&) const = default;
};

// The top bar's choice of reply language: a translate icon, the current language and a menu of
// the options. A choice is saved on the service and confirmed (or not) by a notice.
class LanguagePicker : public MenuButton {
    Q_OBJECT
public:
    explicit LanguagePicker(AppState& state, QWidget* parent = nullptr);

    void refresh();

private:
    void choose(const QString& code, const QString& label);

    AppState& m_state;
    ViewBinding* m_binding;
    std::optional<LanguagePickerState> m_shown;
};
