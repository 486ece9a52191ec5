/*
 * Builds its chips once, in the constructor, from the list given; an empty list leaves an empty
 * widget.
 */
#include "screens/conversation/FollowupChips.h"

#include "state/AppState.h"
#include "ui/Chip.h"
#include "ui/WrapLayout.h"

FollowupChips::FollowupChips(AppState& state, const QList<Followup>& followups, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("followupChips"));
    auto* layout = new WrapLayout(8, 8, this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const Followup& followup : followups) {
        auto* chip = new Chip(followup.label, {}, this);
        chip->setObjectName(QStringLiteral("followupChip"));
        // The prompt is copied since the list may be gone by the click; the state is held by
        // reference and must outlive the chips.
        connect(chip, &Chip::clicked, this, [&state, prompt = followup.prompt] { state.send(prompt); });
        layout->addWidget(chip);
    }
}
