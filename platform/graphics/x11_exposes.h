// Which of the X server's expose events the window's first picture already covers. Showing the
// window makes the server expose it, usually before the first picture is sent; sending the picture
// again for that expose would only show it twice. An expose the server made after the first
// picture (a window manager's frame mapped later, another window moved away) still counts.
// Kept apart from the window because Xlib's header defines names the rest of the code uses.

#pragma once

struct SDL_Window;
struct SDL_SysWMmsg;

namespace platform::graphics {

class FirstPictureExposes {
  public:
    // Asks SDL for the X server's own events when the window is on X; elsewhere every expose
    // counts.
    explicit FirstPictureExposes(SDL_Window* window);

    // Called just before a picture is sent; the first call marks where the first picture lies
    // among the requests to the server.
    void PictureSending();

    // Takes one of the server's events, ahead of the window event SDL makes of it.
    void Note(const SDL_SysWMmsg& message);

    // Whether the latest expose came before the first picture, which covers it.
    bool LatestCovered() const { return latest_covered_; }

  private:
    void* connection_ = nullptr;  // the X server's connection, or none
    unsigned long first_picture_request_ = 0;
    bool latest_covered_ = false;
};

}  // namespace platform::graphics
