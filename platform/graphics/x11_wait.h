// The window's sleep on X. SDL's own wait ends itself by sending the window an event on a second
// connection to the X server, also when what ended the wait came from the server itself (a key
// pressed in the window). The window is destroyed on the first connection; the server may take
// that send after the destruction, and Xlib's answer to the BadWindow error it reports, read as
// SDL's video closes, is to end the program with exit code 1 after a key that ended it with 0.
// So on X the window sleeps in poll on its own connection and on the console's files (standard
// input, the signals' wake-up pipe), and SDL never sends itself that event.
// Kept apart from the window because Xlib's header defines names the rest of the code uses.

#pragma once

#include <chrono>
#include <vector>

struct SDL_Window;

namespace platform::graphics {

class XConnectionWait {
  public:
    // Serves nothing (OnX is false) for a window that is not on X.
    explicit XConnectionWait(SDL_Window* window);

    bool OnX() const { return connection_fd_ >= 0; }

    // Sleeps until the connection or one of `also` has something to read, or `timeout` passes;
    // reads nothing. Call it only once SDL has taken every event already read (SDL_PollEvent
    // until none), which also sends what was drawn.
    void Sleep(std::chrono::milliseconds timeout, const std::vector<int>& also) const;

  private:
    int connection_fd_ = -1;
};

}  // namespace platform::graphics
