#pragma once

// The one key queue that the terminal, the graphics window and the test script all feed, and the
// one place where a program waits for input.

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/input/key_decoding.h"

namespace platform {

// Somewhere keystrokes come from while the program waits.
class KeySource {
  public:
    virtual ~KeySource() = default;
    // Waits at most `timeout` for input (zero only polls), then moves every keystroke that has
    // arrived into the key queue.
    virtual void WaitForKeys(std::chrono::nanoseconds timeout) = 0;
    // Shows whatever was drawn since the last call.
    virtual void Flush() = 0;
};

// The console's own keyboard (a terminal, a stream or the test script). It is told when each wait
// begins and ends, whichever source sleeps, so that a signal noted while the program was busy or
// asleep ends it through its exit path there.
class ConsoleKeySource : public KeySource {
  public:
    virtual void WaitBegins() = 0;
    // May end the program.
    virtual void WaitEnded() = 0;
    // The files that become readable when the console has keys, or a signal wants attention;
    // watched while a window's wait sleeps. Empty when there is nothing to watch.
    virtual std::vector<int> WatchedFds() = 0;
};

// A graphics window's keys: its wait sleeps on the window system.
class WindowKeySource : public KeySource {
  public:
    // Ends a sleeping WaitForKeys early. Called from another thread.
    virtual void Wake() = 0;
    // Whether the window's next WaitForKeys also ends as soon as one of `fds` can be read,
    // leaving it unread; when it cannot, a helper thread watches them and calls Wake.
    virtual bool WatchAlso(const std::vector<int>& /*fds*/) { return false; }
};

// Keystrokes as the programs read them.
void PushKey(std::uint8_t code);
void PushExtendedKey(std::uint8_t scan_code);  // 0, then the scan code
void PushBreak();                              // Ctrl-Break: code 3, and the break flag
void QueueDecodedKey(DecodedKey key);

// A button pressed on a graphics window; a touch of a touch screen comes as the primary button.
enum class PointerButton { Primary, Secondary };
// A press gives the key its button was given by SetClickKeys, or nothing: a program that has not
// asked for clicks is not ended by the click that only brings its window to the front.
void PushClick(PointerButton button);
void SetClickKeys(std::uint8_t primary_key, std::uint8_t secondary_key);

// The console registers its keyboard; nullptr leaves waits with nothing but the timeout.
void SetConsoleKeySource(ConsoleKeySource* source);
// While a graphics window is open its wait is the one that sleeps, and keys come from both it and
// the console; nullptr leaves the console alone again.
void SetWindowKeySource(WindowKeySource* source);

// Shows what was drawn, then sleeps on the OS until input arrives or `timeout` passes; keys that
// arrive are queued, not consumed. With a fake time source the fake time moves on instead.
void WaitForInput(std::chrono::nanoseconds timeout);

// Shows whatever was drawn or written since the last flush.
void FlushOutput();

}  // namespace platform
