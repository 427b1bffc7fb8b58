// Runs the built clock with the identification timer (--ident=1, Space typed at its start)
// through a private PulseAudio into a null sink, on a faked wall clock that the test moves to a
// few seconds before each due moment. The reminder recorded from the sink's monitor is DE and the
// station's callsign, every element at its length and pitch, and reads so to a Morse decoder; a
// stream is open while it sounds, and none of the clock's is left between two reminders.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "tests/sound/sound_capture.h"
#include "tests/sound/sound_server.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using sound_server::PrivateSoundServer;
using sound_server::ServerKind;
using test_support::Environment;

constexpr int kEndedBySigterm = 128 + SIGTERM;
// Every element within a millisecond of its length.
constexpr std::int64_t kTolerance = sound_measure::kSamplesPerMs;
// 22 December 2026, 07:20:00 UTC: the clock starts then, and its timer with it.
constexpr std::time_t kStart = 1'797'924'000;

class IdentReminderTest : public sound_capture::CaptureTest {
  protected:
    void SetUp() override {
        CaptureTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        sound_capture::PrepareClockFolder(dir_, STN_FAKETIME_LIBRARY);
        ASSERT_FALSE(HasFatalFailure());
        server_.emplace(ServerKind::PulseAudio, dir_);
        ASSERT_TRUE(server_->Start()) << "install pulseaudio and pulseaudio-utils";
        std::ofstream(dir_ / "keys") << ' ';
    }
    void TearDown() override {
        server_.reset();
        CaptureTest::TearDown();
    }

    // From now on the faked clock reads `seconds` after the start.
    void SetWallClock(std::time_t seconds) const {
        const long long offset =
            static_cast<long long>(kStart + seconds) - static_cast<long long>(std::time(nullptr));
        std::ofstream(dir_ / "faketime.txt") << (offset >= 0 ? "+" : "") << offset << "\n";
    }

    test_support::ProgramSetup Clock() const {
        Environment environment = server_->ClientEnvironment();
        environment.insert(environment.end(),
                           {{"TZ", "UTC"},
                            {"SDL_VIDEODRIVER", "dummy"},
                            {"FAKETIME_TIMESTAMP_FILE", (dir_ / "faketime.txt").string()},
                            {"FAKETIME_NO_CACHE", "1"},
                            // The speaker's waits and SDL's audio pacing run on the real clock.
                            {"DONT_FAKE_MONOTONIC", "1"},
                            sound_capture::NoFakedFileTimes()});
        test_support::ProgramSetup setup = InTestFolder(
            {(bin_dir_ / "stnclock-vga").string(), "--ident=1"}, std::move(environment));
        setup.Preload = test_support::FakedClockPreload(STN_FAKETIME_LIBRARY);
        setup.Input = dir_ / "keys";
        return setup;
    }

    // The reminder of the minute that ends `due` seconds after the start, recorded from three
    // seconds before it to past its stream's close.
    void ExpectOneReminder(std::time_t due, const fs::path& recording) {
        server_->StartRecording(recording);
        SetWallClock(due - 3);
        std::this_thread::sleep_for(3s + 3s);
        EXPECT_EQ(server_->SinkInputs().size(), 1U) << "the reminder's stream";
        // DE Q1ABC is about 11 s, its closing pause 2 s, the stream's close 3 s after the last
        // tone, and a margin.
        std::this_thread::sleep_for(8s + 3s + 3s);
        EXPECT_EQ(server_->SinkInputs(), std::vector<std::string>{})
            << "a stream is held after the reminder";
        server_->StopRecording();
        const auto expected = sound_measure::StretchesOf(
            sound_measure::ExpectedMorseElements({{"D", "E"}, {"Q", "1", "A", "B", "C"}}));
        sound_capture::ExpectTheMorse(sound_measure::ReadSamples(recording), expected, kTolerance);
        EXPECT_EQ(sound_capture::DecodedMorse(recording), "DE Q1ABC");
    }

    std::optional<PrivateSoundServer> server_;
};

TEST_F(IdentReminderTest, EachPeriodSendsTheCallsignAndNoStreamStaysBetween) {
    SetWallClock(0);
    test_support::StartedProgram clock(Clock());
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(server_->SinkInputs(), std::vector<std::string>{}) << "a stream before any sound";
    // The timer started in second 0 or 1 of the run, so each minute's moment is a second later
    // at most: the recordings begin three seconds before the earlier one.
    ExpectOneReminder(60, dir_ / "first.raw");
    ExpectOneReminder(120, dir_ / "second.raw");
    const test_support::ProgramRun run = test_support::FinishProgram(clock, SIGTERM);
    EXPECT_EQ(run.ExitCode, kEndedBySigterm) << run.Output;
}

}  // namespace
