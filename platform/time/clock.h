#pragma once

// The clock and calendar services the programs call.

#include <cstdint>

void GetTime(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
             std::uint16_t& hundredths);
void GetDate(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day,
             std::uint16_t& day_of_week);
// Whole seconds since 1970 on the system clock, in UTC, for counting that a change of summer
// time must not move.
std::int64_t GetUtcSecond();
