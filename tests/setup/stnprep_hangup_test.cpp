// stnprep on a terminal that goes away (its window closed, the line dropped) while SIGHUP is
// ignored, so that only the end of its input can tell it: a pseudo-terminal of the test's own,
// whose other side the test closes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;

// Reads what the program writes until `text` has come, or nothing more comes for a while.
bool ReadUntil(int terminal, const std::string& text) {
    std::string shown;
    pollfd readable{terminal, POLLIN, 0};
    while (shown.find(text) == std::string::npos && poll(&readable, 1, 20'000) == 1) {
        std::array<char, 4096> bytes{};
        const ssize_t count = read(terminal, bytes.data(), bytes.size());
        if (count <= 0) {
            return false;
        }
        shown.append(bytes.data(), static_cast<std::size_t>(count));
    }
    return shown.find(text) != std::string::npos;
}

TEST(StnprepHangUp, ATerminalThatHangsUpEndsTheInputAndNoFileIsWritten) {
    const char* bin_dir = std::getenv("STN_BIN_DIR");
    ASSERT_NE(bin_dir, nullptr) << "STN_BIN_DIR names the folder of the built programs";
    const std::string program = std::string(bin_dir) + "/stnprep";
    test_support::ScratchFolder folder;
    const std::string folder_name = folder.Path().string();

    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string line_name = ptsname(terminal);
    // Made before the fork: between fork and exec only async-signal-safe calls.
    std::vector<std::string> settings = {"TERM=xterm"};
    for (char** setting = environ; *setting != nullptr; ++setting) {
        if (std::string_view(*setting).substr(0, 5) != "TERM=") {
            settings.emplace_back(*setting);
        }
    }
    std::vector<char*> environment;
    environment.reserve(settings.size() + 1);
    for (std::string& setting : settings) {
        environment.push_back(setting.data());
    }
    environment.push_back(nullptr);
    char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A session of its own, whose controlling terminal is the line, as a login gives one.
        setsid();
        const int line = open(line_name.c_str(), O_RDWR);
        if (line < 0 || dup2(line, STDIN_FILENO) < 0 || dup2(line, STDOUT_FILENO) < 0 ||
            dup2(line, STDERR_FILENO) < 0 || chdir(folder_name.c_str()) != 0) {
            _exit(127);
        }
        if (line > STDERR_FILENO) {
            close(line);
        }
        signal(SIGHUP, SIG_IGN);
        execve(program.c_str(), arguments, environment.data());
        _exit(127);
    }

    const bool asked = ReadUntil(terminal, "CALLSIGN");
    // The line hangs up while the program is held outside its wait for keys (as when busy
    // drawing or saving), so that the wait it comes back to must see the end for itself.
    int status = 0;
    ASSERT_EQ(kill(child, SIGSTOP), 0);
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    close(terminal);
    ASSERT_EQ(kill(child, SIGCONT), 0);
    const bool ended =
        test_support::WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }

    EXPECT_TRUE(asked) << "stnprep did not ask for the callsign";
    ASSERT_TRUE(ended) << "stnprep waits on for keys from a terminal that has hung up";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 100) << "not the runtime error for input that has ended";
    EXPECT_FALSE(fs::exists(folder / "CALLSIGN.CFG"));
}

}  // namespace
