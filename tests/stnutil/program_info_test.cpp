// Every installed program answers --help and --version on its standard output with exit code 0
// before doing anything else, and any other argument keeps its old meaning.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "clock/display_builds.h"
#include "tests/support/folder_files.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

using test_support::RunShell;
using test_support::ShellRun;

struct Request {
    const char* Arguments;
    const char* FirstLine;  // "%s" stands for the program's name
};

class ProgramInfoTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        const char* bin_dir = std::getenv("STN_BIN_DIR");
        ASSERT_NE(bin_dir, nullptr);
        program_ = fs::path(bin_dir) / GetParam();
        ASSERT_TRUE(fs::exists(program_)) << program_;
    }

    // Runs the program in an empty folder with no display and no terminal; its input is one
    // Ctrl-C, which leaves the setup's form at once.
    ShellRun Run(const std::string& arguments) {
        return RunShell(
            "cd '" + folder_.string() +
            "' && printf '\\003' | env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" +
            program_.string() + "' " + arguments + " 2>/dev/null");
    }

    fs::path program_;
    test_support::ScratchFolder scratch_;
    fs::path folder_ = scratch_.Path();
};

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

std::string WithName(std::string pattern, const std::string& name) {
    return pattern.replace(pattern.find("%s"), 2, name);
}

TEST_P(ProgramInfoTest, AnswersHelpAndVersionWhereverTheyStand) {
    const std::string name = GetParam();
    const std::string usage =
        name == "stnprep" ? "Usage: %s" : "Usage: %s [MT | ZT] [HHMM] [OPTION]...";
    const Request requests[] = {
        {"--help", usage.c_str()},
        {"--version", "%s " STN_VERSION},
        {"ZT --version 0730", "%s " STN_VERSION},
        {"MT --help --version", usage.c_str()},
    };
    for (const Request& request : requests) {
        const ShellRun result = Run(request.Arguments);
        EXPECT_EQ(result.ExitCode, 0) << request.Arguments;
        EXPECT_EQ(FirstLine(result.Output), WithName(request.FirstLine, name)) << request.Arguments;
        EXPECT_TRUE(test_support::FolderEntries(folder_).empty()) << request.Arguments;
    }
}

// Near misses are no requests. The setup starts its form (and leaves it on the Ctrl-C). The clock
// takes an argument without a leading "-" by the period's rule, and goes on as without arguments
// to find no station file; it answers its options in any letter case, and refuses the others
// with exit code 2 (the clock's own tests look at the message).
TEST_P(ProgramInfoTest, NearMissesAreNoRequests) {
    const std::string name = GetParam();
    struct Row {
        const char* arguments;
        int clock_exit_code;
        const char* clock_output;
    };
    const Row rows[] = {
        {"help", 0, "NEED TO EXECUTE STNPREP FIRST"},
        {"--HELP", 0, "Usage: "},
        {"-h", 2, ""},
        {"--versions", 2, ""},
    };
    for (const Row& row : rows) {
        const ShellRun result = Run(row.arguments);
        if (name == "stnprep") {
            EXPECT_EQ(result.ExitCode, 0) << row.arguments;
            EXPECT_NE(result.Output.find("CALLSIGN DATA SETUP"), std::string::npos)
                << row.arguments;
        } else {
            EXPECT_EQ(result.ExitCode, row.clock_exit_code) << row.arguments;
            EXPECT_NE(result.Output.find(row.clock_output), std::string::npos) << row.arguments;
        }
    }
}

// The setup's help names the programs that read what it writes: every clock build.
TEST(SetupHelpTest, NamesEveryClockBuild) {
    const char* bin_dir = std::getenv("STN_BIN_DIR");
    ASSERT_NE(bin_dir, nullptr);
    const ShellRun result =
        RunShell("exec '" + (fs::path(bin_dir) / "stnprep").string() + "' --help");
    ASSERT_EQ(result.ExitCode, 0);
    for (const char* build : kDisplayBuildNames) {
        EXPECT_NE(result.Output.find(std::string("stnclock-") + build), std::string::npos)
            << build << " is not in:\n"
            << result.Output;
    }
}

// Every clock build and the setup.
std::vector<std::string> InstalledPrograms() {
    std::vector<std::string> programs;
    programs.reserve(kDisplayBuildNames.size() + 1);
    for (const char* build : kDisplayBuildNames) {
        programs.push_back(std::string("stnclock-") + build);
    }
    programs.emplace_back("stnprep");
    return programs;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramInfoTest, ::testing::ValuesIn(InstalledPrograms()),
                         [](const ::testing::TestParamInfo<std::string>& row) {
                             std::string name = row.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
