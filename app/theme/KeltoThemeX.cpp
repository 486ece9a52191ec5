/*
 * Keeps one process-wide theme, which starts out light with the default accent. apply() stores the
 * new theme, hands it to the application and only then emits changed(), so slots already read the
 * new tokens.
 */
#include "KeltoThemeX.h"

#include <QApplication>

KeltoThemeX::KeltoThemeX()
    : m_theme(buildTheme(Brightness::Light, QStringLiteral("default"), false)) {}

KeltoThemeX* KeltoThemeX::instance() {
    static KeltoThemeX* themeX = new KeltoThemeX; // lives as long as the process
    return themeX;
}

const KeltoTokens& KeltoThemeX::tokens() {
    return instance()->m_theme.tokens;
}

const KeltoTheme& KeltoThemeX::current() {
    return instance()->m_theme;
}

void KeltoThemeX::apply(const KeltoTheme& theme) {
    auto* self = instance();
    // m_applied lets the first call through even when it equals the starting theme, which the
    // application has not been given.
    const bool same = self->m_applied && self->m_theme.brightness == theme.brightness &&
                      self->m_theme.tokens == theme.tokens && self->m_theme.font == theme.font;
    if (same) return;
    self->m_theme = theme;
    self->m_applied = true;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setPalette(theme.palette);
        QApplication::setFont(theme.font);
        app->setStyleSheet(theme.styleSheet);
    }
    Q_EMIT self->changed();
}
