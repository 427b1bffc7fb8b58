#pragma once

// The program's one way out, and the signals that lead to it. Only this folder sees it.

#include <termios.h>

#include <cstdint>
#include <string_view>

namespace platform {

// Makes every end of the program (return from main, ExitProgram, SIGTERM, SIGHUP, SIGINT, SIGPIPE)
// run the exit hooks and give the terminal back, and a stop (SIGTSTP) give it back until SIGCONT.
// Installed once, before a terminal is taken over.
void InstallExitPath();

// A file descriptor that becomes readable when a signal needs the program's attention; -1 before
// InstallExitPath.
int WakeFd();
// What, besides a signal that ends the program, woke a wait.
struct WakeCauses {
    bool Resized = false;    // the terminal changed size
    bool Continued = false;  // the program was stopped (Ctrl-Z, SIGTSTP) and goes on
};
// Empties the wake pipe.
WakeCauses DrainWakeFd();
// Whether WakeWaitForInput was called since the last look.
bool TakeNews();
// How often WakeWaitForInput has been called.
std::uint64_t NewsCount();

// Stops the program's whole job as the terminal's suspend key would, with the terminal given back
// until SIGCONT.
void SuspendProgramGroup();

// Ends the program through the ordinary exit path when a signal that ends it has arrived; called
// as each wait begins and ends. A signal makes the wait fd readable, so a wait that has begun
// ends at once.
void ActOnPendingSignal();

// What a signal handler restores by itself when the program ends or stops: the terminal's
// settings on `tty_fd`, and `reset_sequence` written to standard output (attributes, cursor). The
// sequence may be replaced at any time. `taken_over` are the settings SIGCONT puts back.
void SetSignalGiveBack(int tty_fd, const termios& original, const termios& taken_over);
void SetSignalResetSequence(std::string_view reset_sequence);
// The program takes the terminal's screen over (SetSignalGiveBack does so too, for its keyboard).
void HoldTerminal();
// Whether the program holds the terminal now (not while stopped, nor after a stop when it was
// continued in the background).
bool TerminalHeld();
// Takes the terminal over again when the program was stopped and is now in its foreground, in
// case that happened without a SIGCONT that could act on it; true when it did.
bool RetakeTerminal();
// The program gave the terminal back itself, at its end.
void ReleaseTerminal();

}  // namespace platform
