#include "screens/conversation/ErrorLine.h"

#include "screens/conversation/ConversationFonts.h"
#include "theme/KeltoThemeX.h"

ErrorLine::ErrorLine(const QString& error, QWidget* parent)
    : QLabel(error, parent) {
    setObjectName(QStringLiteral("errorLine"));
    // The service's text is shown as it is, never as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(conversation_fonts::text(13));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, KeltoThemeX::tokens().danger);
    setPalette(p);
}
