#pragma once

#include "KeltoTheme.h"

#include <QObject>

// The theme in force for the whole application. Views read their colours here when they paint
// and repaint on changed(); apply() hands the palette, font and style sheet to every widget.
class KeltoThemeX : public QObject {
    Q_OBJECT
public:
    static KeltoThemeX* instance();

    // The tokens of the theme in force. Before any theme is applied: light, default accent.
    static const KeltoTokens& tokens();
    static const KeltoTheme& current();
    static Brightness brightness() { return current().brightness; }

    // Makes `theme` the one in force. Nothing happens when it equals the current one.
    static void apply(const KeltoTheme& theme);

Q_SIGNALS:
    void changed();

private:
    KeltoThemeX();
    KeltoTheme m_theme;
    bool m_applied = false;
};
