// Runs the built clocks as a user would, with their output on a pipe.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "clock/display_builds.h"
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

    // Standard error goes to `errors` (a file name in the folder).
    ShellRun Run(const std::string& environment, const std::string& arguments,
                 const std::string& errors = "/dev/null") {
        return RunShell("cd '" + folder_.string() + "' && env " + environment + " '" +
                        program_.string() + "' " + arguments + " </dev/null 2>" + errors);
    }

    std::string Errors() const {
        return test_support::FileBytesIfThere(folder_ / "errors").value_or("");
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

// Only a plain file is read: a pipe would block the clock and a device would feed it without end,
// so either would leave it hanging before the display. A time limit turns a hang into a failure.
TEST_P(ClockProcessTest, AStationFileThatIsNoPlainFileIsRefusedAtOnce) {
    struct Row {
        const char* name;
        const char* make;  // shell commands run in the folder
        const char* output;
        int exit_code;
    };
    const Row rows[] = {
        {"named pipe", "mkfifo CALLSIGN.CFG", "Runtime error 005 at 0010:0001.\n", 5},
        {"link to a device without end", "ln -s /dev/zero CALLSIGN.CFG",
         "Runtime error 005 at 0010:0001.\n", 5},
        {"dangling link", "ln -s nowhere.txt CALLSIGN.CFG",
         "\n\n\n\nNEED TO EXECUTE STNPREP FIRST TO CREATE DATA FILE\n\n\n\n\n", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(folder_ / "CALLSIGN.CFG");
        ASSERT_EQ(RunShell("cd '" + folder_.string() + "' && " + row.make).ExitCode, 0);
        const ShellRun result = Run("SDL_VIDEODRIVER=dummy timeout 20", "");
        EXPECT_EQ(result.ExitCode, row.exit_code);
        EXPECT_EQ(result.Output, row.output);
    }
}

// A station file that is there but cannot be read gets the period's message, and the system's
// reason on standard error; a file that is simply not there gets the message alone.
TEST_P(ClockProcessTest, AStationFileThatCannotBeReadIsSaidWhy) {
    struct Row {
        const char* name;
        const char* make;  // shell commands run in the folder
        const char* errors;
    };
    const Row rows[] = {
        {"no file", "true", ""},
        {"dangling link", "ln -s nowhere.txt CALLSIGN.CFG", ""},
        {"folder", "mkdir CALLSIGN.CFG", "CALLSIGN.CFG: Is a directory\n"},
        {"unreadable file",
         "printf 'Q1ABC\\r\\n' >CALLSIGN.CFG && chmod 000 CALLSIGN.CFG && ! cat CALLSIGN.CFG",
         "CALLSIGN.CFG: Permission denied\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunShell("cd '" + folder_.string() + "' && rm -rf CALLSIGN.CFG errors");
        if (RunShell("cd '" + folder_.string() + "' && (" + row.make + ") 2>/dev/null").ExitCode !=
            0) {
            // The superuser reads a file of mode 000.
            std::cout << "[ SKIPPED ] " << row.name << ": this user reads it all the same\n";
            continue;
        }
        const ShellRun result = Run("SDL_VIDEODRIVER=dummy LC_ALL=C", "ZT", "errors");
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_EQ(result.Output,
                  "\n\n\n\nNEED TO EXECUTE STNPREP FIRST TO CREATE DATA FILE\n\n\n\n\n");
        EXPECT_EQ(Errors(), row.errors);
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, ClockProcessTest, ::testing::ValuesIn(kDisplayBuildNames),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                             return std::string(row.param);
                         });

}  // namespace
