#include "platform/console/temporary_file.h"

#include <fcntl.h>
#include <linux/limits.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

std::array<char, PATH_MAX> held_path{};
volatile std::sig_atomic_t holding = 0;

// The signals whose default action ends the program; SIGKILL cannot be caught.
constexpr std::array kEndingSignals{SIGHUP,  SIGINT,  SIGQUIT, SIGILL,   SIGTRAP,   SIGABRT,
                                    SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV,  SIGUSR2,   SIGPIPE,
                                    SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ,  SIGVTALRM, SIGPROF,
                                    SIGIO,   SIGPWR,  SIGSYS,  SIGSTKFLT};
std::array<bool, kEndingSignals.size()> caught_here{};

void OnEndingSignal(int signal_number) {
    RemoveTemporaryFile();
    // The default action, once this handler returns: the program ends as it would have.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// Catches the ending signals that would otherwise end the program without a word.
void CatchEndingSignals() {
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        struct sigaction current {};
        caught_here[i] = false;
        if (sigaction(kEndingSignals[i], nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO) != 0) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        caught_here[i] = sigaction(kEndingSignals[i], &action, nullptr) == 0;
    }
}

}  // namespace

int CreateTemporaryFile(char* name_template) {
    const std::size_t length = std::strlen(name_template);
    if (length >= held_path.size()) {
        errno = ENAMETOOLONG;
        return -1;
    }
    // No signal may come between the file's creation and its being held.
    sigset_t ending{};
    sigemptyset(&ending);
    for (const int signal_number : kEndingSignals) {
        sigaddset(&ending, signal_number);
    }
    sigset_t previous{};
    sigprocmask(SIG_BLOCK, &ending, &previous);
    CatchEndingSignals();
    const int fd = mkostemp(name_template, O_CLOEXEC);
    const int create_error = errno;
    if (fd >= 0) {
        std::memcpy(held_path.data(), name_template, length + 1);
        holding = 1;
    } else {
        ReleaseTemporaryFile();
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = create_error;
    return fd;
}

void ReleaseTemporaryFile() {
    holding = 0;
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        if (caught_here[i]) {
            std::signal(kEndingSignals[i], SIG_DFL);
            caught_here[i] = false;
        }
    }
}

void RemoveTemporaryFile() {
    if (holding != 0) {
        holding = 0;
        unlink(held_path.data());
    }
}

}  // namespace platform
