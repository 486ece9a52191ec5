/*
 * Translates between shortcut texts such as "Meta+Shift+K", key codes with modifier flags, and
 * symbol labels. parseShortcut builds a KeyCombination from a text, and its matches method
 * compares that with a key press; shortcutFromKey goes the other way and writes the text of a
 * press. Both directions read the table namedKeys, so a named key written by one is understood by
 * the other. shortcutLabel works on the pieces of the text alone and never looks up a key code.
 */
#include "KeyCombination.h"

#include <QStringList>
#include <array>
#include <utility>

namespace {

// These spellings are compared case-sensitively, so "shift" is not taken for a modifier.
constexpr auto kControl = QLatin1String("Control");
constexpr auto kAlt = QLatin1String("Alt");
constexpr auto kShift = QLatin1String("Shift");
constexpr auto kMeta = QLatin1String("Meta");

struct NamedKey {
    const char16_t* token;
    int key;
};

// Searched by token in keyFor and by code in tokenOfKey, so tokens and codes must both stay
// unique. The array size has to follow the list: a larger number would add entries with a null
// token and key 0.
const std::array<NamedKey, 21> namedKeys{{
    {u"Enter", Qt::Key_Return},
    {u"Escape", Qt::Key_Escape},
    {u"Space", Qt::Key_Space},
    {u"Tab", Qt::Key_Tab},
    {u"Backspace", Qt::Key_Backspace},
    {u"Delete", Qt::Key_Delete},
    {u"ArrowUp", Qt::Key_Up},
    {u"ArrowDown", Qt::Key_Down},
    {u"ArrowLeft", Qt::Key_Left},
    {u"ArrowRight", Qt::Key_Right},
    {u"/", Qt::Key_Slash},
    {u",", Qt::Key_Comma},
    {u".", Qt::Key_Period},
    {u";", Qt::Key_Semicolon},
    {u"'", Qt::Key_Apostrophe},
    {u"[", Qt::Key_BracketLeft},
    {u"]", Qt::Key_BracketRight},
    {u"\\", Qt::Key_Backslash},
    {u"-", Qt::Key_Minus},
    {u"=", Qt::Key_Equal},
    {u"`", Qt::Key_QuoteLeft},
}};

// Blanks around a piece and empty pieces are dropped, so "Meta + K" and "Meta++K" both give Meta
// and K.
QStringList split(const QString& text) {
    QStringList pieces;
    for (const QString& piece : text.split(QLatin1Char('+'))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) pieces << trimmed;
    }
    return pieces;
}

bool isModifierToken(const QString& piece) {
    return piece == kControl || piece == kAlt || piece == kShift || piece == kMeta;
}

// Tries the table first, then a single letter or digit. Table tokens need their exact spelling,
// while a letter may have either case.
std::optional<int> keyFor(const QString& token) {
    for (const auto& named : namedKeys)
        if (token == QString::fromUtf16(named.token)) return named.key;
    if (token.size() != 1) return std::nullopt;
    const QChar c = token.at(0).toUpper();
    // Qt numbers its letter keys in sequence, so "c" becomes C and gives Key_A + 2. Digits work
    // the same way.
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) return Qt::Key_A + (c.unicode() - 'A');
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return Qt::Key_0 + (c.unicode() - '0');
    return std::nullopt;
}

// The reverse of keyFor for table entries only; letters and digits give none and are left to
// shortcutFromKey.
std::optional<QString> tokenOfKey(int key) {
    // Enter on the keypad and Return are the same key to the user.
    if (key == Qt::Key_Enter) key = Qt::Key_Return;
    for (const auto& named : namedKeys)
        if (named.key == key) return QString::fromUtf16(named.token);
    return std::nullopt;
}

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

} // namespace

// Command with Shift gives ControlModifier and ShiftModifier, which is how Qt reports those two
// keys on macOS by default.
Qt::KeyboardModifiers KeyCombination::modifiers() const {
    Qt::KeyboardModifiers out;
    if (control) out |= Qt::MetaModifier;
    if (shift) out |= Qt::ShiftModifier;
    if (alt) out |= Qt::AltModifier;
    if (command) out |= Qt::ControlModifier;
    return out;
}

bool KeyCombination::matches(int pressed, Qt::KeyboardModifiers held) const {
    constexpr Qt::KeyboardModifiers counted =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Folds variants onto the codes the table holds, since parsed combinations never carry
    // Key_Enter or Key_Backtab. Shift stays in the held flags, so "Shift+Tab" still matches.
    if (pressed == Qt::Key_Enter) pressed = Qt::Key_Return;
    // Shift+Tab arrives as Backtab.
    if (pressed == Qt::Key_Backtab) pressed = Qt::Key_Tab;
    // Equality rather than a subset test: with Command+K stored, Command+Shift+K does not fire.
    return pressed == key && (held & counted) == modifiers();
}

std::optional<KeyCombination> parseShortcut(const QString& text) {
    KeyCombination combination;
    std::optional<int> key;
    // Modifiers may come in any order. The last piece that is no modifier decides the key, and an
    // unknown one there makes the whole text fail.
    for (const QString& piece : split(text)) {
        if (piece == kMeta)
            combination.command = true;
        else if (piece == kControl)
            combination.control = true;
        else if (piece == kShift)
            combination.shift = true;
        else if (piece == kAlt)
            combination.alt = true;
        else
            key = keyFor(piece);
    }
    if (!key) return std::nullopt;
    combination.key = *key;
    return combination;
}

QString shortcutLabel(const QString& text) {
    // The order of this array fixes the order of the symbols: "Meta+Shift+K" and "Shift+Meta+K"
    // get the same label.
    static const std::array<std::pair<QLatin1String, QString>, 4> modifierSymbols{{
        {kControl, QStringLiteral("^")},
        {kAlt, QStringLiteral("\u2325")},
        {kShift, QStringLiteral("\u21E7")},
        {kMeta, QStringLiteral("\u2318")},
    }};
    static const std::array<std::pair<QLatin1String, QString>, 5> keySymbols{{
        {QLatin1String("Enter"), QStringLiteral("\u23CE")},
        {QLatin1String("Escape"), QStringLiteral("\u238B")},
        {QLatin1String("Backspace"), QStringLiteral("\u232B")},
        {QLatin1String("Space"), QStringLiteral("\u2423")},
        {QLatin1String("Tab"), QStringLiteral("\u21E5")},
    }};
    const QStringList pieces = split(text);
    QString out;
    for (const auto& [token, symbol] : modifierSymbols)
        if (pieces.contains(token)) out += symbol;
    for (const QString& piece : pieces) {
        if (isModifierToken(piece)) continue;
        QString shown = piece.toUpper();
        for (const auto& [token, symbol] : keySymbols)
            if (piece == token) shown = symbol;
        out += shown;
    }
    return out;
}

std::optional<QString> shortcutFromKey(int pressed, Qt::KeyboardModifiers held, const QString& text) {
    // A modifier pressed by itself is no shortcut yet; it counts through the held flags once
    // another key follows.
    if (isModifierKey(pressed)) return std::nullopt;
    QStringList tokens;
    // Undoes the swap made in modifiers(). The fixed order gives one combination the same text
    // however its keys were pressed.
    if (held & Qt::MetaModifier) tokens << kControl;
    if (held & Qt::AltModifier) tokens << kAlt;
    if (held & Qt::ShiftModifier) tokens << kShift;
    if (held & Qt::ControlModifier) tokens << kMeta;
    const int key = pressed == Qt::Key_Backtab ? int(Qt::Key_Tab) : pressed;
    std::optional<QString> name = tokenOfKey(key);
    // The table goes before the typed text because Space types a printable blank, which would
    // otherwise become the name.
    if (!name) {
        const QString label = text;
        // A held Control turns letters into control characters; the key code still names them.
        if (label.size() == 1 && label.at(0).isPrint())
            name = label.toUpper();
        else if (key >= Qt::Key_A && key <= Qt::Key_Z)
            name = QString(QChar(key));
        else if (key >= Qt::Key_0 && key <= Qt::Key_9)
            name = QString(QChar(key));
    }
    if (!name) return std::nullopt;
    // A bare key is refused, so K alone gives none while Shift+K passes; Enter and Escape may
    // stand alone.
    if (tokens.isEmpty() && *name != QLatin1String("Enter") && *name != QLatin1String("Escape"))
        return std::nullopt;
    tokens << *name;
    return tokens.join(QLatin1Char('+'));
}
