// SIGTERM at any moment of the clock's loop, inside a pass as much as inside a wait, ends the clock
// with 143 and leaves the screenshot STN_SCREENSHOT asks for.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "tests/support/png_picture.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 100;
constexpr unsigned kSeed = 20260105;
// The banner's rows, above the face: the same on every screen the example station shows.
constexpr int kBannerRows = 230;

bool BannerMatches(const test_support::Picture& shot, const test_support::Picture& reference) {
    const std::ptrdiff_t banner_pixels = static_cast<std::ptrdiff_t>(kBannerRows) * reference.Width;
    return shot.Width == reference.Width && shot.Height == reference.Height &&
           std::equal(reference.Pixels.begin(), reference.Pixels.begin() + banner_pixels,
                      shot.Pixels.begin());
}

// The wall clock runs a thousand times faster (libfaketime, which shortens the waits alike), so
// the clock makes a pass for every millisecond or so and spends much of its time busy drawing.
TEST(ClockSigtermTest, AtAnyMomentLeavesTheScreenshotAndEndsWith143) {
    const std::string source = std::getenv("STN_SOURCE_DIR");
    const std::string bin = std::getenv("STN_BIN_DIR");
    const test_support::Picture reference =
        test_support::ReadPng(source + "/docs/screenshots/stnclock-vga.png");
    ASSERT_EQ(reference.Height, 480);
    test_support::ScratchFolder folder;
    fs::copy_file(source + "/docs/example/CALLSIGN.CFG", folder / "CALLSIGN.CFG");
    const fs::path shot = folder / "shot.png";
    const fs::path trace = folder / "frames.txt";

    std::cout << "SIGTERM moments drawn from seed " << kSeed << "\n";
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> delay_us(0, 10000);
    int lost = 0;
    for (int run = 0; run < kRuns && lost < 3; ++run) {
        fs::remove(shot);
        fs::remove(trace);
        const auto delay = std::chrono::microseconds(delay_us(random));
        SCOPED_TRACE("run " + std::to_string(run) + ", SIGTERM " + std::to_string(delay.count()) +
                     " us after the first face");
        test_support::ProgramSetup setup;
        setup.Arguments = {bin + "/stnclock-vga"};
        setup.Folder = folder.Path();
        setup.Added = {{"SDL_VIDEODRIVER", "dummy"},
                       {"STN_SCREENSHOT", shot.string()},
                       {"STN_TRACE_FRAMES", trace.string()},
                       {"FAKETIME", "@2026-01-05 09:05:10 x1000"},
                       {"NO_FAKE_STAT", "1"}};
        setup.Preload = test_support::FakedClockPreload(STN_FAKETIME_LIBRARY);
        test_support::StartedProgram clock(setup);
        // The first face is shown: graphics is open and the loop runs.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(fs::exists(trace) && fs::file_size(trace) > 0) &&
               std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(delay);
        const test_support::ProgramRun ended = test_support::FinishProgram(clock, SIGTERM);
        EXPECT_EQ(ended.ExitCode, 128 + SIGTERM) << ended.Errors;
        const bool kept = BannerMatches(test_support::ReadPng(shot.string()), reference);
        EXPECT_TRUE(kept) << "no whole picture of the screen at " << shot;
        EXPECT_FALSE(fs::exists(shot.string() + ".tmp"));
        lost += kept ? 0 : 1;
    }
}

}  // namespace
