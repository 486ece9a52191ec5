#include "KeltoTheme.h"

#include <array>
#include <utility>

namespace {

struct AccentEntry {
    const char* name;
    QRgb light;
    QRgb dark;
};

constexpr std::array<AccentEntry, 7> accents{{
    {"default", 0x6D28D9, 0xA78BFA},
    {"blue", 0x2563EB, 0x60A5FA},
    {"green", 0x059669, 0x34D399},
    {"orange", 0xEA580C, 0xFB923C},
    {"pink", 0xDB2777, 0xF472B6},
    {"red", 0xDC2626, 0xF87171},
    {"teal", 0x0D9488, 0x2DD4BF},
}};

QPalette paletteFor(const KeltoTokens& t) {
    QPalette p;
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
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Link, t.accent);
        p.setColor(group, QPalette::LinkVisited, t.accent);
        p.setColor(group, QPalette::PlaceholderText, t.textMuted);
        p.setColor(group, QPalette::BrightText, Qt::white);
    }
    both(QPalette::WindowText, t.text);
    both(QPalette::Text, t.text);
    both(QPalette::ButtonText, t.text);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, t.textMuted);
    }
    return p;
}

QString styleSheetFor(const KeltoTokens& t) {
    // Property selectors let views ask for a card or a chip without colours of their own.
    QString css = QStringLiteral(R"(
QDialog { background: @bg; }
QFrame[frameShape="4"], QFrame[frameShape="5"] { color: @border; }
QFrame[keltoRole="card"] { background: @bg; border: 1px solid @border; border-radius: 14px; }
QMenu { background: @bg; color: @text; border: 1px solid @border; }
QMenu::item:selected { background: @accentSoft; color: @text; }
QToolTip { background: @surfaceAlt; color: @text; border: 1px solid @border; }
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QComboBox {
    background: @bg; color: @text; border: 1px solid @border; border-radius: 12px; padding: 8px 12px;
    selection-background-color: @accent; selection-color: white; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QComboBox:focus {
    border: 2px solid @accent; padding: 7px 11px; }
[keltoRole="chip"] { background: @bg; color: @text; border: 1px solid @border; border-radius: 14px;
    font-size: 13px; padding: 4px 12px; }
)");
    const std::pair<const char*, QColor> names[] = {
        {"@surfaceAlt", t.surfaceAlt},
        {"@accentSoft", t.accentSoft},
        {"@border", t.border},
        {"@accent", t.accent},
        {"@text", t.text},
        {"@bg", t.bg},
    };
    for (const auto& [name, color] : names) {
        css.replace(QLatin1String(name), color.name(QColor::HexRgb));
    }
    return css;
}

} // namespace

QStringList keltoFontFamilies() {
    return {QStringLiteral("Inter"), QStringLiteral("SF Pro Text"), QStringLiteral("Segoe UI"),
            QStringLiteral("Roboto"), QStringLiteral("Helvetica Neue"), QStringLiteral("Arial"),
            // Emoji in names, tiles and answers come in colour rather than as empty boxes.
            QStringLiteral("Noto Color Emoji"), QStringLiteral("sans-serif")};
}

QColor accentColor(const QString& name, Brightness brightness) {
    const AccentEntry* found = &accents.front();
    for (const auto& entry : accents) {
        if (name == QLatin1String(entry.name)) found = &entry;
    }
    return QColor(brightness == Brightness::Dark ? found->dark : found->light);
}

KeltoTheme buildTheme(Brightness brightness, const QString& accentName, bool highContrast) {
    KeltoTheme theme;
    theme.brightness = brightness;
    theme.tokens = KeltoTokens::base(brightness)
                       .withAccent(accentColor(accentName, brightness), brightness, highContrast);
    theme.palette = paletteFor(theme.tokens);
    theme.font.setFamilies(keltoFontFamilies());
    theme.styleSheet = styleSheetFor(theme.tokens);
    return theme;
}
