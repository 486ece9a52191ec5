#include "HostServices.h"

#include "platform/PlatformRegistry.h"

void registerHostServices(QObject* owner) {
    Q_UNUSED(owner);
}
