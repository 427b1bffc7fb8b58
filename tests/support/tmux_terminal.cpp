/*
 * Drives a private tmux server by running the tmux command line once for each operation. Every run
 * names the same socket, which ties it to the server that the constructor starts and the
 * destructor ends. Typed text and the pane's command are quoted for the shell on their way.
 */
#include "tests/support/tmux_terminal.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <system_error>

#include "tests/support/folder_files.h"

namespace test_support {
namespace {

constexpr const char* kSession = "test";

std::string NewSocketName() {
    // The process id keeps concurrent test programs apart, the counter the terminals within one.
    static std::atomic<int> made{0};
    return "stn-test-" + std::to_string(getpid()) + "-" + std::to_string(made++);
}

}  // namespace

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char character : text) {
        // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped one
        // and reopens them: it's becomes 'it'\''s'.
        quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
    }
    return quoted + "'";
}

bool HaveTmux() {
    return std::system("tmux -V > /dev/null 2>&1") == 0;
}

TmuxTerminal::TmuxTerminal(int columns, int rows, const std::string& command,
                           const std::filesystem::path& folder)
    : socket_(NewSocketName()) {
    const std::string start_folder = folder.empty() ? "" : " -c " + ShellQuote(folder.string());
    Tmux(std::string("new-session -d -s ") + kSession + " -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + start_folder + " " + ShellQuote(command));
}

TmuxTerminal::~TmuxTerminal() {
    Tmux("kill-server");
    // The server leaves its socket behind, where tmux puts it.
    const char* folder = std::getenv("TMUX_TMPDIR");
    // Taking the error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove(
        std::filesystem::path(folder != nullptr && *folder != '\0' ? folder : "/tmp") /
            ("tmux-" + std::to_string(getuid())) / socket_,
        ignored);
}

std::string TmuxTerminal::Tmux(const std::string& arguments) const {
    // The empty configuration keeps the user's own tmux settings out, and error messages come back
    // as part of the output.
    return RunShell("tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>&1").Output;
}

void TmuxTerminal::Type(const std::string& text) const {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\r', start);
        const std::string piece = text.substr(start, end - start);
        if (!piece.empty()) {
            // With -l a piece such as Up is typed as letters, not pressed as a key, and -- lets a
            // piece begin with a dash.
            Tmux(std::string("send-keys -t ") + kSession + " -l -- " + ShellQuote(piece));
        }
        if (end == std::string::npos) {
            break;
        }
        SendKeys("Enter");
        start = end + 1;
    }
}

void TmuxTerminal::SendKeys(const std::string& names) const {
    Tmux(std::string("send-keys -t ") + kSession + " " + names);
}

std::string TmuxTerminal::Screen() const {
    return Tmux(std::string("capture-pane -p -t ") + kSession);
}

std::string TmuxTerminal::ColouredScreen() const {
    return Tmux(std::string("capture-pane -p -e -N -t ") + kSession);
}

}  // namespace test_support
