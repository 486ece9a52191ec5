#pragma once

#include <QKeyCombination>
#include <QString>
#include <optional>

class QKeyEvent;

// A key with the exact modifiers that must be held for it to fire. A stored "Meta" (the Command
// key) is Qt's Control modifier and a stored "Control" is Qt's Meta modifier.
struct KeyCombination {
    int key = 0;
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool command = false;

    Qt::KeyboardModifiers modifiers() const;
    // True when the event presses this key with exactly these modifiers (keypad state ignored).
    bool matches(const QKeyEvent& event) const;

    bool operator==(const KeyCombination&) const = default;
};

// "Meta+Shift+K" -> K with Command and Shift; none when the text names no usable key.
std::optional<KeyCombination> parseShortcut(const QString& text);
// "Meta+Shift+k" -> "⇧⌘K".
QString shortcutLabel(const QString& text);
// The text of a recorded key press ("Shift+Meta+K"), or none when the press is no usable
// combination.
std::optional<QString> shortcutFromEvent(const QKeyEvent& event);
