// The clock in a pseudo-terminal that the test answers as it likes: pixel sizes no screen has, a
// window-size record of 65535x65535 pixels, a resize to 10000x10000 cells, answers that trickle in,
// come late, stall or run on without end. Whatever it answers, the clock lives in bounded memory, a
// key ends it with 0, and the terminal's settings (`stty -g`) are as before.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "tests/support/answering_terminal.h"
#include "tests/support/folder_files.h"
#include "tests/support/program_run.h"
#include "tests/support/row_name.h"
#include "tests/support/scratch_folder.h"

namespace {

using test_support::AnsweringTerminal;
using test_support::PrintTo;
using Terminal = test_support::PseudoTerminalSize;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Twice what the largest picture takes (about 60 MiB), far below what a picture or cells sized by
// the terminal's claims took (a 10000x10000 terminal's cells: 350 MiB; its picture: gigabytes).
constexpr long kPeakMemoryBound_kib = 128L * 1024;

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
};

// The clock on the pseudo-terminal, its exit code and the terminal's settings before and after
// written into the folder.
std::string ClockLine(const fs::path& program, const std::string& settings = {}) {
    return "stty -g >before; env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u COLORTERM "
           "TERM=xterm-256color LC_ALL=C.UTF-8 SDL_AUDIODRIVER=dummy "
           "ASAN_OPTIONS=verify_asan_link_order=0 " +
           settings + " '" + program.string() +
           "' MT; echo $? >rc.new; mv rc.new rc; stty -g >after";
}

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
        AnsweringTerminal terminal(folder_, ClockLine(program_), row.Size);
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
        const pid_t clock = terminal.Program();
        outcome.AliveBeforeKey = clock > 0 && !fs::exists(folder_ / "rc");
        outcome.PeakMemory_kib = clock > 0 ? test_support::PeakMemoryKib(clock) : -1;
        terminal.Type("q");
        // Generous: under the sanitizers on a busy machine the largest picture takes seconds.
        for (int wait = 0; wait < 600 && !fs::exists(folder_ / "after"); ++wait) {
            terminal.Run(milliseconds(50));
        }
        std::ifstream(folder_ / "rc") >> outcome.ExitCode;
        const std::string before = test_support::FileBytes(folder_ / "before");
        outcome.SettingsKept =
            !before.empty() && before == test_support::FileBytes(folder_ / "after");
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
    std::cout << row.Name << ": peak " << outcome.PeakMemory_kib << " KiB\n";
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
        // Begun and never ended: the key after it still counts.
        Row{"StalledAnswer", kUsual, "\x1b[?62c\x1b_Gi=31;", {}, {}, {}},
        Row{"LongGarbageAnswer", kUsual, LongGarbage(), {}, {}, {}}),
    RowName());

}  // namespace

namespace {

// What the clock sends in a 100x30 terminal that shows pictures, over the seconds measured (a
// minute change among them), after the first whole picture.
class ClockPictureBytesTest : public ClockTerminalAnswersTest {
  protected:
    std::string PicturesOver(const std::string& answer, milliseconds measured) {
        const std::string faked = "LD_PRELOAD='" +
                                  test_support::FakedClockPreload(STN_FAKETIME_LIBRARY) +
                                  "' FAKETIME='@2026-03-14 12:00:55' DONT_FAKE_MONOTONIC=1 "
                                  "NO_FAKE_STAT=1 TZ=UTC";
        AnsweringTerminal terminal(folder_, ClockLine(program_, faked), {30, 100, 0, 0});
        EXPECT_TRUE(terminal.WaitForQuestions(milliseconds(10000))) << "the clock asked nothing";
        terminal.Type(answer);
        terminal.Run(milliseconds(2000));
        terminal.Record();
        terminal.Run(measured);
        terminal.Type("q");
        for (int wait = 0; wait < 200 && !fs::exists(folder_ / "after"); ++wait) {
            terminal.Run(milliseconds(50));
        }
        fs::remove(folder_ / "rc");
        fs::remove(folder_ / "after");
        return terminal.Recorded();
    }
};

std::size_t Count(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// Each change (the minute's among them) is sent as its band alone in either protocol: the kitty
// picture comes to a few times the sixel picture's bytes at most, not the whole picture at every
// change (hundreds of times).
TEST_F(ClockPictureBytesTest, TheKittyPictureSendsOnlyWhatChangedAsTheSixelPictureDoes) {
    const std::string sixel = PicturesOver("\x1b[4;570;1000t\x1b[?62;4c", milliseconds(10000));
    const std::string kitty =
        PicturesOver("\x1b_Gi=31;OK\x1b\\\x1b[4;570;1000t\x1b[?62c", milliseconds(10000));
    std::cout << "over 10 s with a minute change: sixel " << sixel.size() << " bytes, kitty "
              << kitty.size() << " bytes\n";
    EXPECT_GE(Count(sixel, "\x1bP"), 1U) << "no sixel band";
    EXPECT_GE(Count(kitty, "\x1b_Ga=T"), 1U) << "no kitty band";
    EXPECT_LT(kitty.size(), 8 * sixel.size());
}

}  // namespace
