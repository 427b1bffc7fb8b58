#pragma once

// Xlib's calls, found in the library once it is opened: by the window, when it shows on an X
// server, in the process that SDL's own X11 video also opens it in.

#include <X11/Xlib.h>

namespace platform {

struct X11Calls {
    decltype(&XSetErrorHandler) SetErrorHandler = nullptr;
};

// Opens Xlib at the first call (the same library SDL's X11 video opens) and says whether it is
// there. Every later call answers the same.
bool OpenX11();

// The calls of the Xlib that OpenX11 opened; only for code that runs after it succeeded.
const X11Calls& X11();

}  // namespace platform
