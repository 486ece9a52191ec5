#pragma once

#include <QString>

// An update announced by the service.
struct AppUpdate {
    QString version;
    QString build;
    QString url;
    QString notes;
    bool required = false;
};
