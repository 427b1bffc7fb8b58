#include "platform/graphics/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace platform::graphics {
namespace {

XErrorHandler handler_before = nullptr;

// SDL ends a window's wait by sending the window an event on a second connection to the server,
// also for an event that ended the wait already. When that event (a key) closes the window on the
// first connection, a busy server may take the destruction first and answer the wake-up with
// BadWindow, which Xlib's default handler would turn into the end of the program.
int OnXError(Display* display, XErrorEvent* error) {
    if (error->request_code == X_SendEvent && error->error_code == BadWindow) {
        return 0;
    }
    return handler_before != nullptr ? handler_before(display, error) : 0;
}

}  // namespace

void IgnoreWakeUpsOfGoneWindows() {
    static const bool installed = [] {
        handler_before = XSetErrorHandler(OnXError);
        return true;
    }();
    static_cast<void>(installed);
}

}  // namespace platform::graphics
