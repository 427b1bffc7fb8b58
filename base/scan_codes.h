#pragma once

// PC scan codes of the keys without a character: what follows the 0 of an extended key.

#include <cstdint>

namespace scan_code {

// The key code that comes before the scan code.
inline constexpr std::uint8_t kExtendedPrefix = 0;

inline constexpr std::uint8_t kCtrlAt = 3;
inline constexpr std::uint8_t kBackTab = 15;
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kCentre = 76;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;

}  // namespace scan_code
