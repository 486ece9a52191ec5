#pragma once

#include <QKeyCombination>
#include <QString>
#include <optional>

// A key with the exact modifiers that must be held for it to fire. A stored "Meta" (the Command
// key) is Qt's Control modifier and a stored "Control" is Qt's Meta modifier.
struct KeyCombination {
    int key = 0;
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool command = false;

    Qt::KeyboardModifiers modifiers() const;
    // True when `pressed` with `held` is this key with exactly these modifiers (keypad state ignored).
    bool matches(int pressed, Qt::KeyboardModifiers held) const;
    // The same for a key event (a QKeyEvent), read without this parser depending on the GUI.
    template <typename KeyEvent> bool matches(const KeyEvent& event) const {
        return matches(event.key(), event.modifiers());
    }

    bool operator==(const KeyCombination&) const = default;
};

// "Meta+Shift+K" -> K with Command and Shift; none when the text names no usable key.
std::optional<KeyCombination> parseShortcut(const QString& text);
// "Meta+Shift+k" -> "⇧⌘K".
QString shortcutLabel(const QString& text);
// The text of a recorded key press ("Shift+Meta+K") of `key` with `held` typing `text`, or none
// when the press is no usable combination.
std::optional<QString> shortcutFromKey(int key, Qt::KeyboardModifiers held, const QString& text);
// The same for a key event (a QKeyEvent).
template <typename KeyEvent> std::optional<QString> shortcutFromEvent(const KeyEvent& event) {
    return shortcutFromKey(event.key(), event.modifiers(), event.text());
}
