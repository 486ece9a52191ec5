#include "screens/conversation/ErrorLine.h"

#include "screens/conversation/ConversationStyle.h"
#include "theme/KeltoThemeX.h"

ErrorLine::ErrorLine(const QString& error, QWidget* parent)
    : QLabel(error, parent) {
    setObjectName(QStringLiteral("errorLine"));
    // The service's text is shown as it is, never as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(conversation_style::text(13));
    conversation_style::setTextColor(this, KeltoThemeX::tokens().danger);
}
