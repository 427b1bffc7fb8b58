#pragma once

// The key queue behind key_input.h, as the console's readers take keys from it.

#include <cstdint>

namespace platform {

// Queues keys that have already arrived, without waiting or showing anything.
void PollForKeys();
bool KeyWaiting();
// The code TakeKey would give, left waiting; only while KeyWaiting.
std::uint8_t NextKey();
std::uint8_t TakeKey();
// True once after a Ctrl-Break that arrived while break checking was on.
bool TakeBreak();
// Forgets the waiting keys, a pending break and what clicks give, as at program start.
void ClearKeys();

// Whether a Ctrl-Break, besides giving code 3, marks a break for TakeBreak. On at start.
void SetBreakChecking(bool on);
bool BreakChecking();

}  // namespace platform
