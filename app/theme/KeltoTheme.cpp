/*
 * Turns a brightness, an accent name and a contrast flag into a theme of colour tokens, palette,
 * font families and style sheet. buildTheme runs the steps: accentColor picks the accent, the
 * tokens are derived from it, and paletteFor and styleSheetFor both read those finished tokens, so
 * palette and sheet agree. The palette supplies what the sheet leaves open, such as the text of
 * plain push buttons. No state is kept between calls, so a changed setting needs a newly built
 * theme.
 */
#include "KeltoTheme.h"

#include "Contrast.h"

#include <array>
#include <utility>

namespace {

// One accent in two shades, picked by brightness. The values carry no alpha; QColor ignores the
// alpha of a QRgb and makes the colour opaque.
struct AccentEntry {
    const char* name;
    QRgb light;
    QRgb dark;
};

// accentColor falls back to the first entry, so "default" has to stay in front. The size must
// match the list: a larger one would add an entry with a null name and black for both shades.
constexpr std::array<AccentEntry, 7> accents{{
    {"default", 0x6D28D9, 0xA78BFA},
    {"blue", 0x2563EB, 0x60A5FA},
    {"green", 0x059669, 0x34D399},
    {"orange", 0xEA580C, 0xFB923C},
    {"pink", 0xDB2777, 0xF472B6},
    {"red", 0xDC2626, 0xF87171},
    {"teal", 0x0D9488, 0x2DD4BF},
}};

// Backgrounds, borders and accents are the same in the three colour groups, so a selection keeps
// its accent when the window loses focus. Only the text roles differ between enabled and disabled.
QPalette paletteFor(const KeltoTokens& t) {
    QPalette p;
    // Leaves the Disabled group out, since the roles set through it get a muted colour there.
    const auto both = [&p](QPalette::ColorRole role, const QColor& color) {
        p.setColor(QPalette::Active, role, color);
        p.setColor(QPalette::Inactive, role, color);
    };
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, t.bg);
        p.setColor(group, QPalette::Base, t.bg);
        p.setColor(group, QPalette::AlternateBase, t.surfaceAlt);
        p.setColor(group, QPalette::Button, t.surfaceAlt);
        p.setColor(group, QPalette::ToolTipBase, t.surfaceAlt);
        p.setColor(group, QPalette::ToolTipText, t.text);
        p.setColor(group, QPalette::Light, t.bg);
        p.setColor(group, QPalette::Midlight, t.surfaceAlt);
        p.setColor(group, QPalette::Mid, t.border);
        p.setColor(group, QPalette::Dark, t.border);
        p.setColor(group, QPalette::Shadow, t.border);
        p.setColor(group, QPalette::Highlight, t.accent);
        // This ink is worked out from the accent that Highlight uses; changing one without the
        // other could make selected text unreadable.
        p.setColor(group, QPalette::HighlightedText, onAccent(t));
        p.setColor(group, QPalette::Link, t.accent);
        p.setColor(group, QPalette::LinkVisited, t.accent);
        p.setColor(group, QPalette::PlaceholderText, t.textMuted);
        p.setColor(group, QPalette::BrightText, Qt::white);
    }
    both(QPalette::WindowText, t.text);
    both(QPalette::Text, t.text);
    both(QPalette::ButtonText, t.text);
    // The loop over the groups skips these three roles, so this completes them. A role left unset
    // in a group would take its colour from the application's default palette.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, t.textMuted);
    }
    return p;
}

// The sheet is written with @ placeholders that are then replaced as plain text; one without a
// replacement would stay in the sheet and spoil its rule. Several sizes belong together. A field
// has 1px border and 8px padding, focused 2px and 7px, so its text stays 9px from the edge; the
// combo box's right side keeps 31px the same way (1 + 30, 2 + 29). A radio button measures 18px
// unchecked (14 + 2 * 2) and checked (8 + 2 * 5), and its 9px radius makes that a circle.
QString styleSheetFor(const KeltoTokens& t, Brightness brightness) {
    // Property selectors let views ask for a card, a chip or a primary button without colours of
    // their own. Push buttons leave their text colour to the palette, so views that tint a
    // button's label keep doing so.
    QString css = QStringLiteral(R"(
QDialog { background: @bg; }
QFrame[frameShape="4"], QFrame[frameShape="5"] { color: @border; }
QFrame[keltoRole="card"] { background: @bg; border: 1px solid @border; border-radius: 14px; }
QMenu { background: @bg; color: @text; border: 1px solid @border; border-radius: 14px; padding: 6px; }
QMenu::item { background: transparent; padding: 7px 24px 7px 12px; border-radius: 6px; }
QMenu::item:selected { background: @accentSoft; color: @text; }
QMenu::item:disabled { color: @textMuted; }
QMenu::separator { height: 1px; background: @border; margin: 5px 8px; }
QToolTip { background: @surfaceAlt; color: @text; border: 1px solid @border; }
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QComboBox {
    background: @bg; color: @text; border: 1px solid @border; border-radius: 12px; padding: 8px 12px;
    selection-background-color: @accent; selection-color: @onAccent; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QComboBox:focus {
    border: 2px solid @accent; padding: 7px 11px; }
QLineEdit[invalid="true"], QPlainTextEdit[invalid="true"], QComboBox[invalid="true"] {
    border: 1px solid @danger; }
QLineEdit[invalid="true"]:focus, QPlainTextEdit[invalid="true"]:focus, QComboBox[invalid="true"]:focus {
    border: 2px solid @danger; }
QComboBox { padding-right: 30px; }
QComboBox:focus { padding-right: 29px; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 28px;
    border: none; background: transparent; }
QComboBox QAbstractItemView { background: @bg; color: @text; border: 1px solid @border;
    selection-background-color: @accentSoft; selection-color: @text; outline: none; padding: 4px; }
QPushButton { background: @bg; border: 1px solid @border; border-radius: 10px; padding: 7px 16px; }
QPushButton:hover { background: @surfaceAlt; }
QPushButton:pressed { background: @border; }
QPushButton:disabled { color: @textMuted; background: @bg; }
QPushButton:flat { background: transparent; border: none; padding: 7px 10px; }
QPushButton:flat:hover { background: @surfaceAlt; }
QPushButton:flat:pressed { background: @border; }
QPushButton[keltoRole="primary"] { background: @accent; color: @onAccent; border: none; }
QPushButton[keltoRole="primary"]:hover { background: @accentHover; }
QPushButton[keltoRole="primary"]:disabled { background: @accentSoft; color: @textMuted; }
QPushButton[keltoRole="cancel"] { background: transparent; border: none; border-radius: 18px; padding: 0 16px;
    min-height: 36px; font-weight: 500; color: @textSecondary; }
QPushButton[keltoRole="cancel"]:hover { background: @surfaceAlt; }
QPushButton[keltoRole="cancel"]:pressed { background: @border; }
QPushButton[keltoRole="cancel"]:disabled { color: @textMuted; }
QHeaderView { background: @bg; border: none; }
/* A cell's text sits a few pixels inside its padding; the header's left padding matches it. */
QHeaderView::section { background: @surfaceAlt; color: @textSecondary; border: none;
    border-bottom: 1px solid @border; padding: 6px 10px 6px 13px; font-weight: 600; }
QTableView, QTableWidget { background: @bg; color: @text; gridline-color: @border; border: none;
    selection-background-color: @accentSoft; selection-color: @text; }
QTableView::item { padding: 4px 10px; border: none; }
QTableCornerButton::section { background: @surfaceAlt; border: none; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; border: none; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; border: none; }
QScrollBar::handle:vertical { background: @thumb; min-height: 32px; border-radius: 3px; margin: 2px 2px; }
QScrollBar::handle:horizontal { background: @thumb; min-width: 32px; border-radius: 3px; margin: 2px 2px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background: @thumbHover; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: transparent; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
/* Progress bars: the flat rounded track of the painted bars, in both brightnesses. */
QProgressBar { background: @surfaceAlt; border: none; border-radius: 3px; }
QProgressBar::chunk { background: @accent; border-radius: 3px; }
QTabWidget::pane { border: none; }
QTabWidget QTabBar::tab { background: transparent; color: @textSecondary; border: none;
    border-bottom: 2px solid transparent; padding: 8px 14px; font-weight: 600; }
QTabWidget QTabBar::tab:hover { color: @text; }
QTabWidget QTabBar::tab:selected { color: @accent; border-bottom: 2px solid @accent; }
QRadioButton { spacing: 8px; }
QRadioButton::indicator { width: 14px; height: 14px; border: 2px solid @textMuted; border-radius: 9px;
    background: @bg; }
QRadioButton::indicator:checked { width: 8px; height: 8px; border: 5px solid @accent; }
QRadioButton::indicator:disabled { border-color: @border; }
QCheckBox { spacing: 8px; }
QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid @textMuted; border-radius: 4px;
    background: @bg; }
QCheckBox::indicator:focus { border-color: @accent; }
QCheckBox::indicator:checked { background: @accent; border-color: @accent; image: url(@tick); }
QCheckBox::indicator:disabled { border-color: @border; }
QCheckBox::indicator:checked:disabled { background: @border; }
[keltoRole="chip"] { background: @bg; color: @text; border: 1px solid @border; border-radius: 14px;
    font-size: 13px; padding: 4px 12px; }
)");
    // Needed only for the mixed shades below, which the tokens do not hold.
    const bool dark = brightness == Brightness::Dark;
    // Longer names first: "@accentSoft" must not be read as "@accent" followed by "Soft".
    // The tick is drawn in the ink that reads on the accent.
    css.replace(QLatin1String("@tick"), onAccent(t) == QColor(Qt::white)
                                            ? QLatin1String(":/morvik/assets/tick-white.svg")
                                            : QLatin1String(":/morvik/assets/tick-dark.svg"));
    // Order matters in three families: thumb, accent and text. Were "@thumb" replaced first,
    // "@thumbHover" would turn into a colour followed by "Hover". A new name that begins with an
    // existing one goes above it. The hovered accent keeps 88 % of the accent and takes the rest
    // from white on dark themes, from black on light ones.
    const std::pair<const char*, QColor> names[] = {
        {"@thumbHover", KeltoTokens::blendOver(t.textMuted, dark ? 0.9 : 0.85, t.bg)},
        {"@thumb", KeltoTokens::blendOver(t.textMuted, dark ? 0.6 : 0.5, t.bg)},
        {"@accentHover",
         KeltoTokens::blendOver(t.accent, 0.88, dark ? QColor(Qt::white) : QColor(Qt::black))},
        {"@textSecondary", t.textSecondary},
        {"@textMuted", t.textMuted},
        {"@surfaceAlt", t.surfaceAlt},
        {"@accentSoft", t.accentSoft},
        {"@onAccent", onAccent(t)},
        {"@border", t.border},
        {"@danger", t.danger},
        {"@accent", t.accent},
        {"@text", t.text},
        {"@bg", t.bg},
    };
    for (const auto& [name, color] : names) {
        // HexRgb writes #rrggbb and drops any alpha, so a translucent shade has to be blended over
        // its surface first, as the thumb colours are.
        css.replace(QLatin1String(name), color.name(QColor::HexRgb));
    }
    return css;
}

} // namespace

// Qt takes a glyph from the first family that has it, so the order is a ranking. The emoji font
// has digits of its own and would draw them if it stood ahead of the text fonts.
QStringList keltoFontFamilies() {
    return {QStringLiteral("Inter"), QStringLiteral("SF Pro Text"), QStringLiteral("Segoe UI"),
            QStringLiteral("Roboto"), QStringLiteral("Helvetica Neue"), QStringLiteral("Arial"),
            // Emoji in names, tiles and answers come in colour rather than as empty boxes.
            QStringLiteral("Noto Color Emoji"),
            // Chinese, Japanese and Korean text, after the emoji so that its symbols stay in colour.
            QStringLiteral("Noto Sans CJK SC"), QStringLiteral("sans-serif")};
}

// An unknown or empty name gives the default accent, not an error. The comparison is
// case-sensitive: on a dark theme "teal" gives 0x2DD4BF, but "Teal" gives the default 0xA78BFA.
QColor accentColor(const QString& name, Brightness brightness) {
    const AccentEntry* found = &accents.front();
    for (const auto& entry : accents) {
        // The loop runs on after a match, which is harmless while the names are distinct; of two
        // equal names the later would win.
        if (name == QLatin1String(entry.name)) found = &entry;
    }
    return QColor(brightness == Brightness::Dark ? found->dark : found->light);
}

KeltoTheme buildTheme(Brightness brightness, const QString& accentName, bool highContrast) {
    KeltoTheme theme;
    theme.brightness = brightness;
    // Base tokens, accent shade and accent derivation must share one brightness. The contrast flag
    // ends here: palette and sheet feel it only through the tokens, which therefore have to be
    // finished first.
    theme.tokens = KeltoTokens::base(brightness)
                       .withAccent(accentColor(accentName, brightness), brightness, highContrast);
    theme.palette = paletteFor(theme.tokens);
    // Only the families are set; size and weight stay as the theme's font starts out.
    theme.font.setFamilies(keltoFontFamilies());
    theme.styleSheet = styleSheetFor(theme.tokens, brightness);
    return theme;
}
