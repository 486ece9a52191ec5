#pragma once

#include "base/Json.h"

#include <QString>

// One slash command of the composer.
struct SlashCommand {
    QString command;
    QString label;
    QString hint;
    // The text sent for the command; the command itself when the service gives none.
    QString prompt;

    bool operator==(const SlashCommand&) const = default;
    static SlashCommand fromJson(const Json& map);
};
