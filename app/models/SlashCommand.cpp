/*
 * Reads one slash command from a JSON map.
 */
#include "SlashCommand.h"

SlashCommand SlashCommand::fromJson(const Json& map) {
    SlashCommand c;
    c.command = json::text(map, "command");
    c.label = json::text(map, "label");
    c.hint = json::text(map, "hint");
    // The command must be read before this, being the fallback.
    c.prompt = json::optText(map, "prompt").value_or(c.command);
    json::readNotKept(map, "skill", Json::value_t::string);
    return c;
}
