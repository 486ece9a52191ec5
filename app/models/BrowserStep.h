#pragma once

#include <QString>
#include <optional>

// One step of the agent's browser.
struct BrowserStep {
    qint64 step = 0;
    std::optional<QString> url;
    QString summary;
    std::optional<QString> screenshotUrl;
};
