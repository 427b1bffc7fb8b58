#include "platform/graphics/x11_exposes.h"

#include "platform/libraries/sdl_calls.h"

namespace platform::graphics {
namespace {

::Display* XConnection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (Sdl().GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return info.info.x11.display;
}

}  // namespace

FirstPictureExposes::FirstPictureExposes(SDL_Window* window) : connection_(XConnection(window)) {
    if (connection_ != nullptr) {
        Sdl().EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
}

void FirstPictureExposes::PictureSending() {
    if (connection_ != nullptr && first_picture_request_ == 0) {
        // Xlib's macro reads the connection's own count: no call into Xlib.
        first_picture_request_ = NextRequest(static_cast<::Display*>(connection_));
    }
}

// An event's serial is the last of this connection's requests the server had handled when it
// made the event.
void FirstPictureExposes::Note(const SDL_SysWMmsg& message) {
    if (message.subsystem == SDL_SYSWM_X11 && message.msg.x11.event.type == Expose) {
        latest_covered_ = first_picture_request_ != 0 &&
                          message.msg.x11.event.xexpose.serial < first_picture_request_;
    }
}

}  // namespace platform::graphics
