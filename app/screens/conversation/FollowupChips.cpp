#include "screens/conversation/FollowupChips.h"

#include "screens/conversation/WrapLayout.h"
#include "state/AppState.h"

#include <QPushButton>

FollowupChips::FollowupChips(AppState& state, const QList<Followup>& followups, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("followupChips"));
    auto* layout = new WrapLayout(8, 8, this);
    for (const Followup& followup : followups) {
        auto* chip = new QPushButton(followup.label, this);
        chip->setObjectName(QStringLiteral("followupChip"));
        chip->setProperty("keltoRole", QStringLiteral("chip"));
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this,
                [&state, prompt = followup.prompt] { state.send(prompt); });
        layout->addWidget(chip);
    }
}
