/*
 * Reads the phone record from a JSON map, each flag passing through json::onlyTrue.
 */
#include "PhoneInfo.h"

#include "base/TextCaps.h"

PhoneInfo PhoneInfo::fromJson(const Json& map) {
    PhoneInfo p;
    p.phone = caps::optText(map, "phone", caps::line);
    p.verified = json::onlyTrue(map, "verified");
    p.whatsappEnabled = json::onlyTrue(map, "whatsapp_enabled");
    return p;
}
