#include "screens/conversation/BackgroundNotice.h"

#include "screens/conversation/ConversationStyle.h"
#include "screens/conversation/RunSpinner.h"
#include "theme/KeltoThemeX.h"

#include <QHBoxLayout>
#include <QLabel>

BackgroundNotice::BackgroundNotice(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("backgroundNotice"));
    const KeltoTokens& t = KeltoThemeX::tokens();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new RunSpinner(12, 1.5, t.accent, this));
    auto* text = new QLabel(
        QStringLiteral("Working in the background — keep chatting, you will be notified when it is done"),
        this);
    text->setObjectName(QStringLiteral("backgroundText"));
    text->setWordWrap(true);
    text->setFont(conversation_style::text(12.5));
    conversation_style::setTextColor(text, t.textSecondary);
    row->addWidget(text, 1);
}
