#pragma once

// What the console's shared code asks of the way the screen is shown and keys are read: a real
// terminal, a plain stream, or the test script. Only this folder sees it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/console/screen_model.h"
#include "platform/console/terminal_canvas.h"
#include "platform/input/key_queue.h"

namespace platform {

class ConsoleBackend {
  public:
    virtual ~ConsoleBackend() = default;
    // `codes` were just written into the model, which already shows their effect.
    virtual void Written(std::string_view codes) = 0;
    virtual void Bell() = 0;
    // Shows what changed in the model since the last call.
    virtual void Show() = 0;
    // Waits at most `timeout` for input and queues every key that has arrived.
    virtual void WaitForKeys(std::chrono::nanoseconds timeout) = 0;
    // Gives the terminal back in its normal mode at the program's end; the screen stays.
    virtual void GiveBack() = 0;
    // The text mode found at start.
    virtual std::uint16_t StartupMode() const = 0;
    // Standard input has ended: no key comes from this backend any more.
    virtual bool InputEnded() const { return false; }
    // What becomes readable when keys or a signal's wake-up arrive, for a watch from another
    // thread while a window's wait sleeps.
    virtual std::vector<int> WatchedFds() { return {}; }
    // The terminal this backend drives, as it would lend it; none for a stream or the test
    // script.
    virtual std::optional<TerminalFacts> Lendable() const { return std::nullopt; }
    // Lends the terminal to `painter` (nullptr takes it back); false when there is none to lend.
    virtual bool Lend(TerminalPainter*) { return false; }
};

// The model every backend shows.
ScreenModel& Screen();
ConsoleBackend& ActiveBackend();
// nullptr goes back to the plain stream.
void SetActiveBackend(ConsoleBackend* backend);

// Puts the console as at program start: cleared screen in the start-up attribute, no keys, no
// previous line, break checking on, retrace waiting off.
void ResetConsoleState();

// The backends, made once each.
ConsoleBackend& StreamBackend();
// nullptr when standard output is no terminal that can be driven.
ConsoleBackend* OpenTerminalBackend();

}  // namespace platform
