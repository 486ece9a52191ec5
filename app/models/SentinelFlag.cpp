/*
 * Reads the three texts of a flag independently, so a missing one leaves the others intact.
 */
#include "SentinelFlag.h"

SentinelFlag SentinelFlag::fromJson(const Json& map) {
    SentinelFlag flag;
    flag.pattern = json::optValueText(map, "pattern").value_or(QString());
    flag.tool = json::optValueText(map, "tool").value_or(QString());
    flag.snippet = json::optValueText(map, "snippet").value_or(QString());
    return flag;
}
