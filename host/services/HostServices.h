#pragma once

class QObject;

// Creates the Linux implementations of the platform services and registers them, in order.
void registerHostServices(QObject* owner);
// Registers the desktop's clipboard, which App reaches through the registry like the others.
void registerClipboard(QObject* owner);
