// Reads arbitrary answers of a rig as the clock does: a push-to-talk value, a frequency (as Hamlib
// gives it, a double, and as the state holds it, whole hertz) and a mode name, and checks what
// is kept and what the screen would show against the rules, applied here in another way.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "clock/rig_view.h"
#include "platform/rig/rig_answers.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

template <typename Number>
Number Take(const std::uint8_t*& data, std::size_t& size) {
    Number number{};
    const std::size_t taken = size < sizeof number ? size : sizeof number;
    std::memcpy(&number, data, taken);
    data += taken;
    size -= taken;
    return number;
}

void CheckPushToTalk(std::int64_t value) {
    const std::optional<bool> transmitting = platform::TransmittingOf(value);
    fuzz::Check(transmitting.has_value() == (value >= 0 && value <= 3), "a value of Hamlib's");
    fuzz::Check(!transmitting || *transmitting == (value != 0), "on for 1 to 3 only");
}

void CheckFrequency(double hertz) {
    const std::int64_t kept = platform::TunableFrequencyHz(hertz);
    const bool tunable = std::isfinite(hertz) && hertz >= 0.5 &&
                         hertz <= static_cast<double>(platform::kHighestTunableHz);
    fuzz::Check((kept != 0) == tunable, "kept when tunable only");
    fuzz::Check(kept == 0 || std::fabs(static_cast<double>(kept) - hertz) <= 0.5,
                "kept to the nearest hertz");
}

void CheckMode(std::string_view name) {
    const std::string kept = platform::ModeName(name);
    bool plausible = !name.empty() && name.size() <= platform::kLongestModeName;
    for (const char character : name) {
        plausible = plausible && character > ' ' && character <= '~';
    }
    fuzz::Check(kept == (plausible ? name : std::string_view()), "a mode's name or nothing");
}

// What the screen shows is the kept reading whole, or nothing.
void CheckView(std::int64_t hertz, std::string_view mode) {
    const RigView view = ViewRig({platform::RigLink::Transmitting, hertz, std::string(mode)});
    const bool tunable = hertz > 0 && hertz <= platform::kHighestTunableHz;
    fuzz::Check(view.Frequency.Empty() != tunable, "a frequency shown when tunable only");
    if (tunable) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%lld.%03lld MHz",
                      static_cast<long long>(hertz / 1'000'000),
                      static_cast<long long>(hertz % 1'000'000 / 1000));
        fuzz::Check(view.Frequency.ToString() == expected, "the frequency whole, in megahertz");
    }
    fuzz::Check(view.Mode.ToString() == platform::ModeName(mode), "the mode as kept");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto push_to_talk = Take<std::int64_t>(data, size);
    const auto hertz = Take<double>(data, size);
    const auto whole_hertz = Take<std::int64_t>(data, size);
    const std::string_view mode(reinterpret_cast<const char*>(data), size);
    CheckPushToTalk(push_to_talk);
    CheckFrequency(hertz);
    CheckMode(mode);
    CheckView(whole_hertz, mode);
    return 0;
}
