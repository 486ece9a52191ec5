#include "PhoneInfo.h"

PhoneInfo PhoneInfo::fromJson(const Json& map) {
    PhoneInfo p;
    p.phone = json::optText(map, "phone");
    p.verified = json::onlyTrue(map, "verified");
    p.whatsappEnabled = json::onlyTrue(map, "whatsapp_enabled");
    return p;
}
