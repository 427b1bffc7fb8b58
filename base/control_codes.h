#pragma once

// The control codes the console's screen, keyboard and line input share, by the names the
// keyboard gives them.

#include <cstdint>

namespace control_code {

inline constexpr std::uint8_t kCtrlA = 1;
inline constexpr std::uint8_t kCtrlC = 3;
inline constexpr std::uint8_t kCtrlD = 4;
inline constexpr std::uint8_t kCtrlF = 6;
inline constexpr std::uint8_t kBell = 7;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kLineFeed = 10;
inline constexpr std::uint8_t kCarriageReturn = 13;
inline constexpr std::uint8_t kEnter = kCarriageReturn;
inline constexpr std::uint8_t kCtrlS = 19;
inline constexpr std::uint8_t kCtrlZ = 26;  // the end of a text file
inline constexpr std::uint8_t kEscape = 27;
inline constexpr std::uint8_t kCtrlBackslash = 28;
inline constexpr std::uint8_t kDelete = 127;

}  // namespace control_code
