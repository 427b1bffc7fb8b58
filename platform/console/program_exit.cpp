#include "platform/console/program_exit.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/console/console.h"
#include "platform/console/console_backend.h"
#include "platform/console/error_lines.h"
#include "platform/console/temporary_file.h"
#include "platform/console/virtual_console.h"
#include "platform/input/key_input.h"

namespace platform {
namespace {

constexpr std::size_t kMaxExitHooks = 16;
std::array<void (*)(), kMaxExitHooks> exit_hooks{};
std::size_t exit_hook_count = 0;
constexpr std::size_t kMaxLastWords = 4;
std::array<void (*)(), kMaxLastWords> last_words{};
std::size_t last_word_count = 0;
bool exit_path_taken = false;

int wake_pipe[2] = {-1, -1};
// The signal that asked the program to end, acted on at its next wait; written by handlers that
// may run on any thread.
std::atomic<int> pending_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "used by signal handlers");
// Set once the exit path has run its hooks and given the terminal back: a signal then has nothing
// left to wait for.
std::atomic<bool> exit_path_done{false};
// How long a noted signal waits for the program to reach its next wait. A pass of the clock takes
// milliseconds; only a program blocked outside (on a server that does not answer, a terminal that
// takes no output) runs into it, and is then ended as it stands.
constexpr time_t kEndDeadlineSeconds = 1;
timer_t end_deadline{};
bool have_end_deadline = false;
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
    WriteHeldErrorLines();
    for (std::size_t i = 0; i < last_word_count; ++i) {
        last_words[i]();
    }
    exit_path_done = true;
    // A signal that came while the program was ending still gives the signal's exit code.
    const int signal_number = pending_signal;
    if (signal_number != 0) {
        std::fflush(nullptr);
        _exit(128 + signal_number);
    }
}

void WakeUp() {
    const char byte = 1;
    // A full pipe already holds a wake-up, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &byte, 1);
}

// Only async-signal-safe calls from here on.
void GiveBackFromSignal() {
    RestoreTextConsoleFromSignal();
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

// Ends the program from a handler, without the exit hooks: only what must not be left behind.
[[noreturn]] void EndFromSignal(int signal_number) {
    RemoveTemporaryFile();
    GiveBackFromSignal();
    _exit(128 + signal_number);
}

// The signal is only noted: the program ends through its exit path at its next wait, which the
// wake-up pipe makes return at once, so the hooks (the screenshot among them) always run. Writing
// a picture or a terminal's screen from a handler is not safe.
void OnEndSignal(int signal_number) {
    const int saved_errno = errno;
    if (exit_path_done) {
        EndFromSignal(signal_number);
    }
    int none = 0;
    if (pending_signal.compare_exchange_strong(none, signal_number)) {
        if (!have_end_deadline) {
            EndFromSignal(signal_number);
        }
        itimerspec deadline{};
        deadline.it_value.tv_sec = kEndDeadlineSeconds;
        timer_settime(end_deadline, 0, &deadline, nullptr);
    }
    WakeUp();
    errno = saved_errno;
}

// The program did not reach a wait in time after a signal: it ends as it stands.
void OnEndDeadline(int) {
    const int signal_number = pending_signal;
    if (signal_number != 0) {
        EndFromSignal(signal_number);
    }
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

// A timer of the program's own, on a signal nothing else uses, so that the deadline neither
// disturbs nor is disturbed by SIGALRM.
void CreateEndDeadline() {
    const int deadline_signal = SIGRTMIN;
    struct sigaction action {};
    action.sa_handler = OnEndDeadline;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(deadline_signal, &action, nullptr) != 0) {
        return;
    }
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = deadline_signal;
    have_end_deadline = timer_create(CLOCK_MONOTONIC, &event, &end_deadline) == 0;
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

void SuspendProgramGroup() {
    GiveBackFromSignal();
    // With the default action in force, this process stops within the same kill as the rest of
    // its job. Stopping in the handler instead would leave a moment in which the shell already
    // sees the job stopped: a quick `fg` then continues a job whose program stops only after it.
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &stop, &ours);
    kill(0, SIGTSTP);  // stops here until SIGCONT
    sigaction(SIGTSTP, &ours, nullptr);
}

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
    CreateEndDeadline();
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

void ActOnPendingSignal() {
    const int signal_number = pending_signal;
    // Once the program is ending, its exit path gives the signal's code when it is done.
    if (signal_number != 0 && !exit_path_taken) {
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
    RetakeConsoleGraphicsFromSignal();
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

void AfterTerminalGivenBack(void (*hook)()) {
    if (last_word_count < kMaxLastWords) {
        last_words[last_word_count] = hook;
        ++last_word_count;
    }
}

}  // namespace platform

void ExitProgram(int exit_code) {
    platform::RunExitPath();
    std::exit(exit_code);
}
