// Runs the built clocks as a user would, with their output on a pipe.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/folder_files.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

using test_support::RunShell;
using test_support::ShellRun;

class ClockProcessTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        const char* bin_dir = std::getenv("STN_BIN_DIR");
        ASSERT_NE(bin_dir, nullptr);
        program_ = fs::path(bin_dir) / (std::string("stnclock-") + GetParam());
        ASSERT_TRUE(fs::exists(program_)) << program_;
    }

    ShellRun Run(const std::string& environment, const std::string& arguments) {
        return RunShell("cd '" + folder_.string() + "' && env " + environment + " '" +
                        program_.string() + "' " + arguments + " </dev/null 2>/dev/null");
    }

    fs::path program_;
    test_support::ScratchFolder scratch_;
    fs::path folder_ = scratch_.Path();
};

TEST_P(ClockProcessTest, WithoutStationFileAsksForTheSetupProgram) {
    const ShellRun result = Run("SDL_VIDEODRIVER=dummy", "MT ZT 0730");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Output, "\n\n\n\nNEED TO EXECUTE STNPREP FIRST TO CREATE DATA FILE\n\n\n\n\n");
}

TEST_P(ClockProcessTest, WithoutDisplayReportsNoGraphicsHardware) {
    std::ofstream(folder_ / "CALLSIGN.CFG") << "Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n";
    const ShellRun result = Run("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "");
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Output, "Graphics init error: Graphics hardware not detected\n");
}

INSTANTIATE_TEST_SUITE_P(Builds, ClockProcessTest, ::testing::Values("vga", "ega", "cga"),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                             return std::string(row.param);
                         });

}  // namespace
