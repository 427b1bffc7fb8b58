#include "platform/console/temporary_file.h"

#include <linux/limits.h>
#include <unistd.h>

#include <array>
#include <csignal>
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

}  // namespace

void HoldTemporaryFile(const char* path) {
    const std::size_t length = std::strlen(path);
    if (length >= held_path.size()) {
        return;
    }
    holding = 0;
    std::memcpy(held_path.data(), path, length + 1);
    holding = 1;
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
