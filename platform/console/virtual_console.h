#pragma once

// The machine's own virtual consoles (tty1, tty2, ...), as against a terminal window, a
// multiplexer's pane or a remote login, and a console lent to a picture drawn on the graphics
// device itself.

namespace platform {

// Whether `fd` is one of this machine's virtual consoles.
bool IsVirtualConsole(int fd);

// Puts the virtual console on `fd` in graphics mode, so that the kernel draws nothing on it, and
// takes its switching over: when the user switches to another console `release` runs and the
// console then lets go; when the user comes back, `acquire` runs. Both run in a signal handler
// and may make async-signal-safe calls only. Every end of the program, a signal's too, gives the
// console back in text mode. False, with the console as it was, when it cannot be done.
bool TakeConsoleGraphics(int fd, void (*release)(), void (*acquire)());
// Text mode and the kernel's switching again.
void GiveConsoleGraphicsBack();
// Whether the console taken is the one on the screen now.
bool ConsoleGraphicsShown();
// Whether the user came back to the console since the last look: its picture is to be shown
// again.
bool TakeConsoleReturn();

// For the exit path's signal handlers: text mode while the program is ended or stopped, graphics
// mode again when it is continued.
void RestoreTextConsoleFromSignal();
void RetakeConsoleGraphicsFromSignal();

}  // namespace platform
