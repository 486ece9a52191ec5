#pragma once

#include <QString>

// A short floating notice.
struct AppToast {
    QString text;
};
