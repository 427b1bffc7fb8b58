// The clock in a pseudo-terminal that the test answers as it likes: pixel sizes no screen has, a
// window-size record of 65535x65535 pixels, a resize to 10000x10000 cells, answers that trickle in,
// come late or run on without end. Whatever it answers, the clock lives in bounded memory, a key
// ends it with 0, and the terminal's settings (`stty -g`) are as before.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/folder_files.h"
#include "tests/support/row_name.h"
#include "tests/support/scratch_folder.h"

namespace {

using test_support::PrintTo;
namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The clock's last question; its answer ends the terminal's.
constexpr std::string_view kDeviceAttributesQuestion = "\x1b[c";
// Twice what the largest picture takes (about 60 MiB), far below what a picture or cells sized by
// the terminal's claims took (a 10000x10000 terminal's cells: 350 MiB; its picture: gigabytes).
constexpr long kPeakMemoryBound_kib = 128 * 1024;

struct Terminal {
    unsigned short Rows = 24;
    unsigned short Columns = 80;
    unsigned short PixelWidth = 0;
    unsigned short PixelHeight = 0;
};

struct Row {
    const char* Name;
    Terminal Size;
    std::string Answer;
    milliseconds Delay{0};    // from the question to the answer's first byte
    milliseconds Between{0};  // from one byte of the answer to the next; 0: all at once
    std::optional<Terminal> ResizedTo;
};

struct Outcome {
    bool AliveBeforeKey = false;
    long PeakMemory_kib = -1;
    int ExitCode = -1;
    bool SettingsKept = false;
    std::size_t BytesShown = 0;
};

winsize WindowSize(const Terminal& terminal) {
    return winsize{terminal.Rows, terminal.Columns, terminal.PixelWidth, terminal.PixelHeight};
}

long PeakMemoryKib(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// The shell's one child: the clock it runs.
pid_t ChildOf(pid_t shell) {
    const std::string path =
        "/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children";
    std::ifstream children(path);
    pid_t child = -1;
    children >> child;
    return child;
}

// A pseudo-terminal running the clock from a shell line, whose output the test reads all along
// (so the clock never waits on a full terminal) and whose input it writes as scripted.
class AnsweringTerminal {
  public:
    AnsweringTerminal(const fs::path& folder, const fs::path& program, const Terminal& size) {
        winsize window = WindowSize(size);
        shell_ = forkpty(&master_, nullptr, nullptr, &window);
        if (shell_ == 0) {
            if (chdir(folder.c_str()) != 0) {
                _exit(127);
            }
            const std::string line =
                "stty -g >before; env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u "
                "COLORTERM TERM=xterm-256color LC_ALL=C.UTF-8 SDL_AUDIODRIVER=dummy "
                "ASAN_OPTIONS=verify_asan_link_order=0 '" +
                program.string() + "' MT; echo $? >rc.new; mv rc.new rc; stty -g >after";
            execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~AnsweringTerminal() {
        if (shell_ > 0) {
            kill(shell_, SIGKILL);
            const pid_t clock = ChildOf(shell_);
            if (clock > 0) {
                kill(clock, SIGKILL);
            }
            waitpid(shell_, nullptr, 0);
        }
        if (master_ >= 0) {
            close(master_);
        }
    }
    AnsweringTerminal(const AnsweringTerminal&) = delete;
    AnsweringTerminal& operator=(const AnsweringTerminal&) = delete;

    bool Started() const { return shell_ > 0; }
    pid_t Shell() const { return shell_; }

    // Reads what the clock writes for `how_long`, writing what is queued for its input as the
    // terminal takes it.
    void Run(milliseconds how_long) {
        const auto until = Clock::now() + how_long;
        while (Clock::now() < until) {
            pollfd output{master_, POLLIN, 0};
            poll(&output, 1, 5);
            std::array<char, 65536> bytes{};
            for (ssize_t count = 0; (count = read(master_, bytes.data(), bytes.size())) > 0;) {
                shown_ += static_cast<std::size_t>(count);
                tail_.append(bytes.data(), static_cast<std::size_t>(count));
                if (tail_.find(kDeviceAttributesQuestion) != std::string::npos) {
                    asked_ = true;
                }
                tail_.erase(0, tail_.size() > 8 ? tail_.size() - 8 : 0);
            }
            WriteQueued();
        }
    }

    // Runs until the clock asks its questions, or `timeout` passes.
    bool WaitForQuestions(milliseconds timeout) {
        const auto until = Clock::now() + timeout;
        while (!asked_ && Clock::now() < until) {
            Run(milliseconds(10));
        }
        return asked_;
    }

    void Type(std::string_view bytes) { queued_ += bytes; }
    bool TypedAll() const { return queued_.empty(); }
    void Resize(const Terminal& size) {
        const winsize window = WindowSize(size);
        ioctl(master_, TIOCSWINSZ, &window);
    }
    std::size_t Shown() const { return shown_; }

  private:
    void WriteQueued() {
        while (!queued_.empty()) {
            const ssize_t written = write(master_, queued_.data(), queued_.size());
            if (written <= 0) {
                return;
            }
            queued_.erase(0, static_cast<std::size_t>(written));
        }
    }

    int master_ = -1;
    pid_t shell_ = -1;
    std::string queued_;
    std::string tail_;
    bool asked_ = false;
    std::size_t shown_ = 0;
};

class ClockTerminalAnswersTest : public ::testing::TestWithParam<Row> {
  protected:
    void SetUp() override {
        const char* bin_dir = std::getenv("STN_BIN_DIR");
        ASSERT_NE(bin_dir, nullptr);
        program_ = fs::path(bin_dir) / "stnclock-vga";
        ASSERT_TRUE(fs::exists(program_)) << program_;
        std::ofstream(folder_ / "CALLSIGN.CFG") << "Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n";
    }

    Outcome Run(const Row& row) {
        Outcome outcome;
        AnsweringTerminal terminal(folder_, program_, row.Size);
        EXPECT_TRUE(terminal.Started());
        EXPECT_TRUE(terminal.WaitForQuestions(milliseconds(10000))) << "the clock asked nothing";
        terminal.Run(row.Delay);
        if (row.Between.count() == 0) {
            terminal.Type(row.Answer);
        } else {
            for (char byte : row.Answer) {
                terminal.Type(std::string(1, byte));
                terminal.Run(row.Between);
            }
        }
        // A clock that ended early takes no more: the wait has an end.
        for (int wait = 0; wait < 200 && !terminal.TypedAll(); ++wait) {
            terminal.Run(milliseconds(50));
        }
        terminal.Run(milliseconds(1500));
        if (row.ResizedTo) {
            terminal.Resize(*row.ResizedTo);
            terminal.Run(milliseconds(3000));
        }
        const pid_t clock = ChildOf(terminal.Shell());
        outcome.AliveBeforeKey = clock > 0 && !fs::exists(folder_ / "rc");
        outcome.PeakMemory_kib = clock > 0 ? PeakMemoryKib(clock) : -1;
        terminal.Type("q");
        for (int wait = 0; wait < 200 && !fs::exists(folder_ / "after"); ++wait) {
            terminal.Run(milliseconds(50));
        }
        std::ifstream(folder_ / "rc") >> outcome.ExitCode;
        const std::string before = test_support::FileBytes(folder_ / "before");
        outcome.SettingsKept =
            !before.empty() && before == test_support::FileBytes(folder_ / "after");
        outcome.BytesShown = terminal.Shown();
        return outcome;
    }

    fs::path program_;
    test_support::ScratchFolder scratch_;
    fs::path folder_ = scratch_.Path();
};

TEST_P(ClockTerminalAnswersTest, TheClockLivesInBoundedMemoryAndAKeyEndsIt) {
    const Row& row = GetParam();
    const Outcome outcome = Run(row);
    EXPECT_TRUE(outcome.AliveBeforeKey) << "the clock ended before the key";
    EXPECT_GT(outcome.PeakMemory_kib, 0);
    EXPECT_LT(outcome.PeakMemory_kib, kPeakMemoryBound_kib);
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_TRUE(outcome.SettingsKept) << "stty -g changed";
    std::cout << row.Name << ": peak " << outcome.PeakMemory_kib << " KiB, " << outcome.BytesShown
              << " bytes shown\n";
}

const std::string kSixel = "\x1b[?62;4c";
const std::string kHonest = "\x1b_Gi=31;ENOTSUPPORTED\x1b\\\x1b[4;480;800t\x1b[?62;22c";
const Terminal kUsual{24, 80, 0, 0};

std::string LongGarbage() {
    std::string garbage = "\x1b_G";
    garbage.append(200000, 'A');
    garbage += "\x1b\\\x1b[?62";
    for (int i = 0; i < 200000; ++i) {
        garbage += ";4";
    }
    return garbage + "c";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ClockTerminalAnswersTest,
    ::testing::Values(
        Row{"HugePixelSize", kUsual, "\x1b[4;99999;99999t" + kSixel, {}, {}, {}},
        Row{"LargeButBelievableCells",
            {100, 300, 0, 0},
            "\x1b[4;40000;60000t" + kSixel,
            {},
            {},
            {}},
        Row{"NegativePixelSize", kUsual, "\x1b[4;-480;-640t" + kSixel, {}, {}, {}},
        Row{"OverflowingPixelSize", kUsual, "\x1b[4;99999999999;99999999999t" + kSixel, {}, {}, {}},
        Row{"WindowSizeRecordOf65535Pixels", {24, 80, 65535, 65535}, kSixel, {}, {}, {}},
        Row{"ResizedTo10000CellsWithSixel", kUsual, kSixel, {}, {}, Terminal{10000, 10000, 0, 0}},
        Row{"ResizedTo10000CellsInCells",
            kUsual,
            "\x1b[?62c",
            {},
            {},
            Terminal{10000, 10000, 0, 0}},
        Row{"TrickledAnswer", kUsual, kHonest, {}, milliseconds(20), {}},
        Row{"LateAnswer", kUsual, kHonest, milliseconds(1000), {}, {}},
        Row{"LongGarbageAnswer", kUsual, LongGarbage(), {}, {}, {}}),
    RowName());

}  // namespace
