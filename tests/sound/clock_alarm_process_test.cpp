// Runs the built clock headless on a faked wall clock a few seconds before a minute change, with
// SDL's disk audio driver, and listens to what it played: the tune once in the alarm minute, and
// nothing when the alarm is set for another time.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/sound/sound_capture.h"
#include "tests/support/folder_files.h"
#include "tests/support/program_run.h"
#include "tests/support/row_name.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::ProgramRun;

// The clock starts three seconds before 07:30, local time being UTC.
constexpr const char* kFakeStart = "@2026-12-22 07:29:57";
// The alarm minute's tune (20.8 s) and a few seconds more, in which a second tune would start.
constexpr auto kAlarmRun = 27s;
// Well past the minute change, where a wrongly matched alarm would already be sounding.
constexpr auto kOtherTimeRun = 11s;
constexpr int kEndedBySigterm = 128 + SIGTERM;

class ClockAlarmTest : public sound_capture::CaptureTest {
  protected:
    void SetUp() override {
        CaptureTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        sound_capture::PrepareClockFolder(dir_, STN_FAKETIME_LIBRARY);
    }

    // The clock with `alarm` on its command line, ended by SIGTERM after `run_for`.
    ProgramRun RunClock(const std::string& alarm, std::chrono::seconds run_for) const {
        test_support::Environment environment = DiskAudio();
        environment.push_back({"FAKETIME", kFakeStart});
        test_support::StartedProgram clock(
            FakedTimeClock(alarm, std::move(environment), STN_FAKETIME_LIBRARY));
        std::this_thread::sleep_for(run_for);
        return test_support::FinishProgram(clock, SIGTERM);
    }
};

TEST_F(ClockAlarmTest, AlarmMinutePlaysTheTuneOnceWithExactLengths) {
    const ProgramRun run = RunClock("0730", kAlarmRun);
    ASSERT_EQ(run.ExitCode, kEndedBySigterm) << run.Output;
    const std::vector<float> samples = sound_measure::ReadSamples(SoundFile());
    sound_capture::ExpectTheAlarmTune(samples);
    EXPECT_EQ(sound_capture::DecodedMorse(SoundFile()), "IT IS TIME NOW. <SK>");

    // The clock went on for a while after the tune, so a second tune in the same minute would
    // have been heard above.
    const auto last_tone =
        std::find_if(samples.rbegin(), samples.rend(), [](float sample) { return sample != 0.0F; });
    const auto silence_after = std::distance(samples.rbegin(), last_tone);
    EXPECT_GE(silence_after, 1000 * sound_measure::kSamplesPerMs);
}

struct OtherTime {
    const char* Name;
    const char* Alarm;
};

void PrintTo(const OtherTime& row, std::ostream* out) {
    *out << row.Alarm;
}

class ClockOtherAlarmTest : public ClockAlarmTest,
                            public ::testing::WithParamInterface<OtherTime> {};

// The clock passes 07:30 with the alarm set for a time that matches only in its hour or only in
// its minute.
TEST_P(ClockOtherAlarmTest, StaysSilent) {
    const ProgramRun run = RunClock(GetParam().Alarm, kOtherTimeRun);
    ASSERT_EQ(run.ExitCode, kEndedBySigterm) << run.Output;
    const std::vector<float> samples = sound_measure::ReadSamples(SoundFile());
    EXPECT_TRUE(
        std::all_of(samples.begin(), samples.end(), [](float sample) { return sample == 0.0F; }))
        << "sound in " << SoundFile();
}

INSTANTIATE_TEST_SUITE_P(Alarms, ClockOtherAlarmTest,
                         ::testing::Values(OtherTime{"SameHourOtherMinute", "0745"},
                                           OtherTime{"OtherHourSameMinute", "0830"}),
                         RowName());

struct Soundless {
    const char* Name;
    const char* AudioDriver;
};

void PrintTo(const Soundless& row, std::ostream* out) {
    *out << row.Name;
}

class ClockWithoutSoundTest : public ClockAlarmTest,
                              public ::testing::WithParamInterface<Soundless> {};

// A machine without a sound server or a card plays the alarm in silence: the clock says so once,
// with the sound library's reason, and goes on.
TEST_P(ClockWithoutSoundTest, SaysOnceThatTheAlarmCannotBeHeard) {
    const fs::path empty_config = dir_ / "empty.conf";
    test_support::WriteFileBytes(empty_config, "");
    test_support::StartedProgram clock(
        FakedTimeClock("0730",
                       {{"FAKETIME", kFakeStart},
                        {"SDL_AUDIODRIVER", GetParam().AudioDriver},
                        // A sound server nowhere, and an ALSA that knows no card.
                        {"PULSE_SERVER", "unix:" + (dir_ / "no-server").string()},
                        {"XDG_RUNTIME_DIR", dir_.string()},
                        {"ALSA_CONFIG_PATH", empty_config.string()}},
                       STN_FAKETIME_LIBRARY));
    std::this_thread::sleep_for(kOtherTimeRun);
    const ProgramRun run = test_support::FinishProgram(clock, SIGTERM);
    EXPECT_EQ(run.ExitCode, kEndedBySigterm);
    EXPECT_THAT(run.Output, ::testing::MatchesRegex("Cannot play the tune: [^\n]+\n"));
}

INSTANTIATE_TEST_SUITE_P(Machines, ClockWithoutSoundTest,
                         ::testing::Values(Soundless{"NoSoundServer", "pulseaudio"},
                                           Soundless{"NoSoundCard", "alsa"}),
                         RowName());

}  // namespace
