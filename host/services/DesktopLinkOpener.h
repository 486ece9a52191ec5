#pragma once

#include "platform/LinkOpener.h"

// Hands an address to the desktop's default application.
class DesktopLinkOpener : public LinkOpener {
    Q_OBJECT
public:
    using LinkOpener::LinkOpener;

    bool open(const QString& url) override;
};
