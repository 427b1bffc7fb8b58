#pragma once

// What a rig's answers may mean. A rig, or the program in front of it, is a party the clock does
// not control: whatever it answers is read as untrusted, and what makes no sense is left out
// rather than shown as something else.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The highest frequency shown: 300 GHz, the top of the radio spectrum (the amateur allocations
// end at 250 GHz). A rig that claims more, or a frequency that is no number, is answering
// nonsense.
inline constexpr std::int64_t kHighestTunableHz = 300'000'000'000;
// The longest mode name shown. Hamlib's longest take seven characters ("ECSSUSB", "NXDN-VN"),
// the names rig programs give their rigs' modes eight ("DATA-USB").
inline constexpr std::size_t kLongestModeName = 8;

// Whether the rig transmits, by Hamlib's push-to-talk values: off, on, on through the
// microphone, on for data. Any other value is no reading at all.
std::optional<bool> TransmittingOf(std::int64_t push_to_talk);

// Whether a frequency is one a receiver can tune: above 0, at most kHighestTunableHz.
bool FrequencyTunable(std::int64_t hertz);

// The frequency in whole hertz when it is tunable, else 0 (unknown).
std::int64_t TunableFrequencyHz(double hertz);

// The name when it can be one of a mode: 1 to kLongestModeName printable characters, none of
// them a blank. Otherwise empty (unknown).
std::string ModeName(std::string_view name);

}  // namespace platform
