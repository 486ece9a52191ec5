#pragma once

#include "models/Followup.h"

#include <QList>
#include <QWidget>

class AppState;

// The suggested follow-ups of the last answer as chips in a wrapping line; a chip sends its
// prompt as the next message.
class FollowupChips : public QWidget {
    Q_OBJECT
public:
    FollowupChips(AppState& state, const QList<Followup>& followups, QWidget* parent = nullptr);
};
