/*
 * Sets TZ and has tzset load it, leaving a TZ already set alone.
 */
#include "LocalZone.h"

#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace localzone {

void pin() {
    if (std::getenv("TZ") || ::access("/etc/localtime", R_OK) != 0) return;
    ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
}

} // namespace localzone
