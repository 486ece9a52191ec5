#pragma once

#include <QString>

// A prompt to connect an outside app.
struct ConnectCard {
    // Connector id; the view also matches it without the "composio:" prefix.
    QString app;
    QString url;
    QString reason;
};
