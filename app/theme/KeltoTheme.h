#pragma once

#include "KeltoTokens.h"

#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

// One complete theme for one brightness: the tokens, the widget palette and font made from them,
// and the style sheet for the shapes a palette cannot express.
struct KeltoTheme {
    Brightness brightness = Brightness::Light;
    KeltoTokens tokens;
    QPalette palette;
    QFont font;
    QString styleSheet;
};

// Font families in order of preference; the first installed one is used.
QStringList keltoFontFamilies();

// The accent colour of `name` for `brightness`; an unknown or empty name gives "default".
QColor accentColor(const QString& name, Brightness brightness);

KeltoTheme buildTheme(Brightness brightness, const QString& accentName, bool highContrast);
