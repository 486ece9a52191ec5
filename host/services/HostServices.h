#pragma once

class QObject;

// Creates the Linux implementations of the platform services and registers them, in order.
void registerHostServices(QObject* owner);
