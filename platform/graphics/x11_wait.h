// The window's sleep on X. SDL's own wait ends itself by sending the window an event on a second
// connection to the X server, also when what ended the wait came from the server itself (a key
// pressed in the window). The window is destroyed on the first connection; the server may take
// that send after the destruction, and Xlib's answer to the BadWindow error it reports, read as
// SDL's video closes, is to end the program with exit code 1 after a key that ended it with 0.
// So on X the window sleeps on its own connection and on a pipe that other threads write to wake
// it, and SDL never sends itself that event.
// Kept apart from the window because Xlib's header defines names the rest of the code uses.

#pragma once

#include <chrono>

struct SDL_Window;

namespace platform::graphics {

class XConnectionWait {
  public:
    // Serves nothing (OnX is false) for a window that is not on X, or without a pipe.
    explicit XConnectionWait(SDL_Window* window);
    XConnectionWait(const XConnectionWait&) = delete;
    XConnectionWait& operator=(const XConnectionWait&) = delete;
    ~XConnectionWait();

    bool OnX() const { return connection_fd_ >= 0; }

    // Sleeps until the connection has something to read, Wake is called or `timeout` passes.
    // Call it only once SDL has taken every event already read (SDL_PollEvent until none), which
    // also sends what was drawn.
    void Sleep(std::chrono::milliseconds timeout);

    // Ends a Sleep, or the next one. From any thread.
    void Wake();

  private:
    int connection_fd_ = -1;
    int wake_read_fd_ = -1;
    int wake_write_fd_ = -1;
};

}  // namespace platform::graphics
