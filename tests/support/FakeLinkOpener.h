#pragma once

#include <QStringList>

#include "platform/LinkOpener.h"

// Records the addresses it was asked to open.
class FakeLinkOpener : public LinkOpener {
    Q_OBJECT
public:
    using LinkOpener::LinkOpener;

    QStringList opened;

    bool open(const QString& url) override {
        opened << url;
        return true;
    }
};
