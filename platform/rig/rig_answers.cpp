/*
 * Filters what both rig ports read before it reaches the published state: a push-to-talk number,
 * frequency or mode that makes no sense becomes nullopt, 0 or an empty string.
 */
#include "platform/rig/rig_answers.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::optional<bool> TransmittingOf(std::int64_t push_to_talk) {
    constexpr std::int64_t kOff = 0;
    constexpr std::int64_t kOnForData = 3;
    // 4 or -1 gives nullopt, which the ports turn into RigLink::Unknown.
    if (push_to_talk < kOff || push_to_talk > kOnForData) {
        return std::nullopt;
    }
    return push_to_talk != kOff;
}

bool FrequencyTunable(std::int64_t hertz) {
    return hertz > 0 && hertz <= kHighestTunableHz;
}

std::int64_t TunableFrequencyHz(double hertz) {
    // Compared before the conversion, which is undefined for a value no integer holds.
    if (!(hertz >= 0.5 && hertz <= static_cast<double>(kHighestTunableHz))) {
        // NaN lands here too, since it fails both comparisons; 0.4 would round to 0, while 0.5
        // rounds to 1.
        return 0;
    }
    return std::llround(hertz);
}

std::string ModeName(std::string_view name) {
    const bool plausible = !name.empty() && name.size() <= kLongestModeName &&
                           std::all_of(name.begin(), name.end(), [](char character) {
                               // Bytes 33 to 126 pass; a single other one empties the whole name.
                               return static_cast<unsigned char>(character) > ' ' &&
                                      static_cast<unsigned char>(character) < 127;
                           });
    return plausible ? std::string(name) : std::string();
}

}  // namespace platform
