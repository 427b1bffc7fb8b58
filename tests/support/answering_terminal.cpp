/*
 * Runs a shell on a pseudo-terminal and plays the terminal for it on the caller's thread. Nothing
 * moves in the background: output is read and typed bytes are written only inside Run, which
 * WaitForQuestions repeats in slices of 10 ms. Type merely queues bytes, so a test types, calls
 * Run and then looks at TypedAll or Recorded. Once a question has been seen asked_ stays true, and
 * later waits return at once.
 */
#include "tests/support/answering_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>

namespace test_support {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The console's last question; the terminal's answers end with its answer.
constexpr std::string_view kDeviceAttributesQuestion = "\x1b[c";

winsize WindowSize(const PseudoTerminalSize& size) {
    return winsize{size.Rows, size.Columns, size.PixelWidth, size.PixelHeight};
}

}  // namespace

AnsweringTerminal::AnsweringTerminal(const std::filesystem::path& folder,
                                     const std::string& shell_line,
                                     const PseudoTerminalSize& size) {
    winsize window = WindowSize(size);
    shell_ = forkpty(&master_, nullptr, nullptr, &window);
    if (shell_ == 0) {
        if (chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        execl("/bin/sh", "sh", "-c", shell_line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (master_ >= 0) {
        // Without O_NONBLOCK the read loop in Run would hang as soon as the output is drained, and
        // WriteTyped would hang on a full terminal.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
}

AnsweringTerminal::~AnsweringTerminal() {
    if (shell_ > 0) {
        // Looked up while the shell still lives: once it is dead, the program is no longer listed
        // as its child.
        const pid_t program = Program();
        if (program > 0) {
            kill(program, SIGKILL);
        }
        kill(shell_, SIGKILL);
        waitpid(shell_, nullptr, 0);
    }
    if (master_ >= 0) {
        close(master_);
    }
}

pid_t AnsweringTerminal::Program() const {
    const std::string shell = std::to_string(shell_);
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    // Stays -1 when the list is missing or empty; with several children the first one listed is
    // taken.
    pid_t child = -1;
    children >> child;
    return child;
}

void AnsweringTerminal::Run(milliseconds how_long) {
    const auto until = Clock::now() + how_long;
    do {
        pollfd output{master_, POLLIN, 0};
        poll(&output, 1, 5);
        std::array<char, 65536> bytes{};
        for (ssize_t count = 0; (count = read(master_, bytes.data(), bytes.size())) > 0;) {
            const std::string_view arrived(bytes.data(), static_cast<std::size_t>(count));
            if (recording_) {
                recorded_ += arrived;
            }
            tail_ += arrived;
            asked_ = asked_ || tail_.find(kDeviceAttributesQuestion) != std::string::npos;
            // The last 8 bytes are kept so that a question split between two reads is still found:
            // ESC [ at the end of one read joins the c that starts the next.
            tail_.erase(0, tail_.size() > 8 ? tail_.size() - 8 : 0);
        }
        WriteTyped();
    } while (Clock::now() < until);
}

bool AnsweringTerminal::WaitForQuestions(milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    while (!asked_ && Clock::now() < until) {
        Run(milliseconds(10));
    }
    return asked_;
}

void AnsweringTerminal::Resize(const PseudoTerminalSize& size) {
    const winsize window = WindowSize(size);
    ioctl(master_, TIOCSWINSZ, &window);
}

void AnsweringTerminal::Record() {
    recording_ = true;
    recorded_.clear();
}

void AnsweringTerminal::WriteTyped() {
    while (!typed_.empty()) {
        const ssize_t written = write(master_, typed_.data(), typed_.size());
        // The terminal takes no more for now; the rest stays queued for the next pass of Run.
        if (written <= 0) {
            return;
        }
        typed_.erase(0, static_cast<std::size_t>(written));
    }
}

long PeakMemoryKib(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            // Skips the 6 characters of "VmHWM:"; strtol passes over the blanks and stops at the
            // unit.
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

}  // namespace test_support
