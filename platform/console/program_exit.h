#pragma once

// The program's one way out, and the signals that lead to it. Only this folder sees it.

#include <termios.h>

#include <string_view>

namespace platform {

// Makes every end of the program (return from main, ExitProgram, SIGTERM, SIGHUP, SIGINT) run the
// exit hooks and give the terminal back. Installed once, before a terminal is taken over.
void InstallExitPath();

// A file descriptor that becomes readable when a signal needs the program's attention; -1 before
// InstallExitPath.
int WakeFd();
// Empties the wake pipe; returns true when a resize of the terminal was among the causes.
bool DrainWakeFd();

// Marks the time the program sleeps waiting for input: a signal then wakes the wait and the
// program ends through the ordinary exit path, outside the handler.
class WaitingForInput {
  public:
    WaitingForInput();
    ~WaitingForInput();
    WaitingForInput(const WaitingForInput&) = delete;
    WaitingForInput& operator=(const WaitingForInput&) = delete;
};
// Ends the program when a signal arrived during the last wait.
void ActOnPendingSignal();

// What a signal handler restores by itself when the program is not waiting: the terminal's
// settings on `tty_fd`, and `reset_sequence` written to standard output (attributes, cursor). The
// sequence may be replaced at any time.
void SetSignalGiveBack(int tty_fd, const termios& original);
void SetSignalResetSequence(std::string_view reset_sequence);

}  // namespace platform
