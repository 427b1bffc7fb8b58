/*
 * Copies the program's environment variables into one record that Settings hands out by reference,
 * so a later read changes what earlier callers see.
 */
#include "platform/settings/environment_settings.h"

#include <cstdlib>

namespace platform {
namespace {

EnvironmentSettings settings;

std::string Setting(const char* name) {
    // Null when unset, which a std::string cannot be made from.
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

void ReadEnvironmentSettings() {
    settings = EnvironmentSettings{Setting("STN_DISPLAY"), Setting("STN_FULLSCREEN") == "1",
                                   Setting("STN_SCREENSHOT"), Setting("STN_TRACE_FRAMES")};
}

const EnvironmentSettings& Settings() {
    return settings;
}

}  // namespace platform
