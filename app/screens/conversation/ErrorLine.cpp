#include "screens/conversation/ErrorLine.h"

#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

ErrorLine::ErrorLine(const QString& error, QWidget* parent)
    : ui::PlainLabel(error, parent) {
    setObjectName(QStringLiteral("errorLine"));
    // The service's text is shown as it is, never as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(ui::textFont(13));
    restyle();
    ui::followTheme(this, &ErrorLine::restyle);
}

void ErrorLine::restyle() {
    ui::setTextColor(this, KeltoThemeX::tokens().danger);
}
