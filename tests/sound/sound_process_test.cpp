// Runs the tune driver with SDL's disk audio driver and listens to the sound it wrote.

#include <gtest/gtest.h>

#include <string>

#include "tests/sound/sound_capture.h"
#include "tests/support/program_run.h"

namespace {

using test_support::ProgramRun;
using test_support::RunProgram;

using SoundProcessTest = sound_capture::CaptureTest;

TEST_F(SoundProcessTest, TunePlaysWithExactLengthsAndDecodesAsTheMessage) {
    const ProgramRun run =
        RunProgram(InTestFolder({(bin_dir_ / "sound_tune_driver").string()}, DiskAudio()));
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    sound_capture::ExpectTheAlarmTune(sound_measure::ReadSamples(SoundFile()));
    EXPECT_EQ(sound_capture::DecodedMorse(SoundFile()), "IT IS TIME NOW. <SK>");
}

class NoDeviceTest : public SoundProcessTest, public ::testing::WithParamInterface<const char*> {};

// Without a working device the program goes on silently and the tune still takes its time.
TEST_P(NoDeviceTest, TuneIsSilentAndKeepsItsTime) {
    const ProgramRun run = RunProgram(InTestFolder({(bin_dir_ / "sound_tune_driver").string()},
                                                   {{"SDL_AUDIODRIVER", GetParam()}}));
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, "");
    EXPECT_GE(run.Took.count(), 20.825);
}

INSTANTIATE_TEST_SUITE_P(AudioDrivers, NoDeviceTest, ::testing::Values("nosuchdriver", "dummy"),
                         [](const auto& row) { return std::string(row.param); });

}  // namespace
