#pragma once

#include <QString>

// The status of a user message on its way: shown at once, marked as being sent, while the
// conversation it goes to is still being made or the service has not yet taken it.
inline const QString sendingStatus = QStringLiteral("sending");
