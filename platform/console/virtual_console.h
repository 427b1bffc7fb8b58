#pragma once

// The machine's own virtual consoles (tty1, tty2, ...), as against a terminal window, a
// multiplexer's pane or a remote login.

namespace platform {

// Whether `fd` is one of this machine's virtual consoles.
bool IsVirtualConsole(int fd);

}  // namespace platform
