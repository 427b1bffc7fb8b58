#include "platform/console/program_exit.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/console/console.h"
#include "platform/console/console_backend.h"
#include "platform/console/temporary_file.h"
#include "platform/input/key_input.h"

namespace platform {
namespace {

constexpr std::size_t kMaxExitHooks = 16;
std::array<void (*)(), kMaxExitHooks> exit_hooks{};
std::size_t exit_hook_count = 0;
bool exit_path_taken = false;

int wake_pipe[2] = {-1, -1};
volatile std::sig_atomic_t waiting_depth = 0;
volatile std::sig_atomic_t pending_signal = 0;
volatile std::sig_atomic_t resize_pending = 0;
volatile std::sig_atomic_t continue_pending = 0;
// Counted by other threads, so an atomic rather than a signal's flag; looked at on the program's.
std::atomic<std::uint64_t> news_given{0};
std::uint64_t news_taken = 0;

// Filled before any signal handler can need it; the reset sequence is double-buffered so that a
// handler never reads a half-written one.
int give_back_fd = -1;
termios give_back_settings{};
termios take_over_settings{};
// Set once both settings above are filled.
volatile std::sig_atomic_t have_terminal_settings = 0;
// Whether the program took the terminal over (until it gives it back at its end), and whether it
// holds it now: not between a stop and a SIGCONT in the foreground.
volatile std::sig_atomic_t terminal_taken = 0;
volatile std::sig_atomic_t terminal_held = 0;
constexpr std::size_t kMaxResetSequence = 256;
std::array<std::array<char, kMaxResetSequence>, 2> reset_sequences{};
std::array<std::size_t, 2> reset_sequence_lengths{};
volatile std::sig_atomic_t current_reset_sequence = 0;

void RunExitPath() {
    if (exit_path_taken) {
        return;
    }
    exit_path_taken = true;
    RemoveTemporaryFile();
    while (exit_hook_count > 0) {
        --exit_hook_count;
        exit_hooks[exit_hook_count]();
    }
    FlushOutput();
    ActiveBackend().GiveBack();
}

void WakeUp() {
    const char byte = 1;
    // A full pipe already holds a wake-up, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &byte, 1);
}

// Only async-signal-safe calls from here on.
void GiveBackFromSignal() {
    if (terminal_held == 0) {
        return;  // given back already, when the program was stopped
    }
    const auto index = static_cast<std::size_t>(current_reset_sequence);
    if (reset_sequence_lengths[index] > 0) {
        [[maybe_unused]] const ssize_t written =
            write(STDOUT_FILENO, reset_sequences[index].data(), reset_sequence_lengths[index]);
    }
    if (have_terminal_settings != 0) {
        tcsetattr(give_back_fd, TCSANOW, &give_back_settings);
    }
    terminal_held = 0;
}

void OnEndSignal(int signal_number) {
    const int saved_errno = errno;
    if (waiting_depth > 0 && !exit_path_taken) {
        pending_signal = signal_number;
        WakeUp();
        errno = saved_errno;
        return;
    }
    // The program is busy and cannot be asked to end: clean up and give the terminal back here.
    RemoveTemporaryFile();
    GiveBackFromSignal();
    _exit(128 + signal_number);
}

void OnResize(int) {
    const int saved_errno = errno;
    resize_pending = 1;
    WakeUp();
    errno = saved_errno;
}

// Stops the program as the terminal's suspend key would, with the terminal given back meanwhile;
// SIGCONT (OnContinue) takes it over again.
void OnStopSignal(int signal_number) {
    const int saved_errno = errno;
    GiveBackFromSignal();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    sigaction(signal_number, &stop, &ours);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal_number);  // stops here until SIGCONT
    sigprocmask(SIG_BLOCK, &just_this, nullptr);
    sigaction(signal_number, &ours, nullptr);
    errno = saved_errno;
}

void OnContinue(int) {
    const int saved_errno = errno;
    RetakeTerminal();
    continue_pending = 1;
    WakeUp();
    errno = saved_errno;
}

void Catch(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    // A signal ignored when the program started (nohup's SIGHUP) stays ignored.
    if (sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
        return;
    }
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
}

}  // namespace

void InstallExitPath() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wake_pipe[0] = -1;
        wake_pipe[1] = -1;
    }
    std::atexit(RunExitPath);
    Catch(SIGTERM, OnEndSignal);
    Catch(SIGHUP, OnEndSignal);
    Catch(SIGINT, OnEndSignal);
    // A reader that went away (`| head`) ends the program too, with the terminal given back.
    Catch(SIGPIPE, OnEndSignal);
    Catch(SIGWINCH, OnResize);
    Catch(SIGTSTP, OnStopSignal);
    Catch(SIGCONT, OnContinue);
    // A file size limit fails the write, which the save reports as its own error.
    std::signal(SIGXFSZ, SIG_IGN);
}

int WakeFd() {
    return wake_pipe[0];
}

WakeCauses DrainWakeFd() {
    if (wake_pipe[0] >= 0) {
        std::array<char, 64> bytes{};
        while (read(wake_pipe[0], bytes.data(), bytes.size()) > 0) {
        }
    }
    const WakeCauses causes{resize_pending != 0, continue_pending != 0};
    resize_pending = 0;
    continue_pending = 0;
    return causes;
}

void WakeWaitForInput() {
    news_given.fetch_add(1);
    // The pipe is made once and never closed, so another thread may write to it at any time.
    WakeUp();
}

bool TakeNews() {
    const std::uint64_t given = news_given.load();
    return std::exchange(news_taken, given) != given;
}

std::uint64_t NewsCount() {
    return news_given.load();
}

WaitingForInput::WaitingForInput() {
    waiting_depth = waiting_depth + 1;
}

WaitingForInput::~WaitingForInput() {
    waiting_depth = waiting_depth - 1;
}

void ActOnPendingSignal() {
    const int signal_number = pending_signal;
    if (signal_number != 0) {
        ExitProgram(128 + signal_number);
    }
}

void SetSignalGiveBack(int tty_fd, const termios& original, const termios& taken_over) {
    give_back_fd = tty_fd;
    give_back_settings = original;
    take_over_settings = taken_over;
    have_terminal_settings = 1;
    HoldTerminal();
}

void HoldTerminal() {
    terminal_taken = 1;
    terminal_held = 1;
}

bool TerminalHeld() {
    return terminal_held != 0;
}

// Only a program in the terminal's foreground may set its modes; one continued in the background
// takes it over when it is brought forward. Called from the SIGCONT handler too.
bool RetakeTerminal() {
    const int tty_fd = have_terminal_settings != 0 ? give_back_fd : STDOUT_FILENO;
    if (terminal_taken == 0 || terminal_held != 0 || tcgetpgrp(tty_fd) != getpgrp()) {
        return false;
    }
    if (have_terminal_settings != 0) {
        tcsetattr(tty_fd, TCSANOW, &take_over_settings);
    }
    terminal_held = 1;
    return true;
}

void ReleaseTerminal() {
    terminal_held = 0;
    terminal_taken = 0;
}

void SetSignalResetSequence(std::string_view reset_sequence) {
    const auto next = static_cast<std::size_t>(1 - current_reset_sequence);
    const std::size_t length =
        reset_sequence.size() < kMaxResetSequence ? reset_sequence.size() : kMaxResetSequence;
    std::memcpy(reset_sequences[next].data(), reset_sequence.data(), length);
    reset_sequence_lengths[next] = length;
    current_reset_sequence = static_cast<std::sig_atomic_t>(next);
}

void AtProgramExit(void (*hook)()) {
    if (exit_hook_count < kMaxExitHooks) {
        exit_hooks[exit_hook_count] = hook;
        ++exit_hook_count;
    }
}

}  // namespace platform

void ExitProgram(int exit_code) {
    platform::RunExitPath();
    std::exit(exit_code);
}
