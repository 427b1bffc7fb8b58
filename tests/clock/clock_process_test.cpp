// Runs the built clocks as a user would, with their output on a pipe.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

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

// A mistyped option ends the clock with one line naming it and exit code 2, before the station
// file is read or the screen touched: without a display a clock that started would end with 1.
TEST_P(ClockProcessTest, AnOptionItCannotTakeEndsItBeforeTheScreen) {
    std::ofstream(folder_ / "CALLSIGN.CFG") << "Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n";
    struct Row {
        const char* arguments;
        const char* named;  // a part of the line
    };
    const Row rows[] = {
        {"--idnet", "unknown option --idnet (see --help); did you mean --ident[=N]?"},
        {"ZT --rigg=localhost", "unknown option --rigg "},
        {"--rig-modle=1 --rig-device=/dev/null", "unknown option --rig-modle "},
        {"-h", "unknown option -h "},
        {"0730 --IDENT=99", "--IDENT=99: "},
        {"--rig-model=1", "--rig-model needs --rig-device"},
    };
    const std::string prefix = "stnclock-" + std::string(GetParam()) + ": ";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments);
        const ShellRun result =
            RunShell("cd '" + folder_.string() +
                     "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" +
                     program_.string() + "' " + row.arguments + " </dev/null 2>&1 >/dev/null");
        EXPECT_EQ(result.ExitCode, 2);
        EXPECT_EQ(result.Output.rfind(prefix, 0), 0U) << result.Output;
        EXPECT_NE(result.Output.find(row.named), std::string::npos) << result.Output;
        EXPECT_EQ(std::count(result.Output.begin(), result.Output.end(), '\n'), 1) << result.Output;
    }
    // The period's own bad arguments are passed over, as always: the clock starts.
    const ShellRun started =
        Run("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "MTX 730 zulu -1-1");
    EXPECT_EQ(started.ExitCode, 1);
    EXPECT_EQ(started.Output, "Graphics init error: Graphics hardware not detected\n");
}

// --check-options answers for the other arguments alone: no station file is needed or made, and
// nothing is shown.
TEST_P(ClockProcessTest, ChecksItsOptionsWithoutStarting) {
    const ShellRun good =
        Run("SDL_VIDEODRIVER=dummy", "--check-options ZT 0730 --ident=5 --rig=shack");
    EXPECT_EQ(good.ExitCode, 0);
    EXPECT_EQ(good.Output, "");
    EXPECT_EQ(Run("SDL_VIDEODRIVER=dummy", "--check-options --ident=0").ExitCode, 2);
    EXPECT_TRUE(test_support::FolderEntries(folder_).empty());
}

INSTANTIATE_TEST_SUITE_P(Builds, ClockProcessTest, ::testing::ValuesIn(kDisplayBuildNames),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                             return std::string(row.param);
                         });

}  // namespace

namespace {

// One option's form as a manual page's tag line writes it: the macro's words with their font
// changes dropped, joined without blanks by the macros that alternate fonts.
std::string TagText(const std::string& line) {
    const std::string macro = line.substr(0, line.find(' '));
    const bool alternating = macro.size() == 3;
    std::string text;
    bool quoted = false;
    for (std::size_t i = macro.size() + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            text += alternating ? "" : " ";
        } else if (c == '\\' && i + 1 < line.size()) {
            i += line[i + 1] == 'f' ? 2U : 1U;
            text += line[i] == '-' ? "-" : "";
        } else {
            text += c;
        }
    }
    return text;
}

// The tags of the manual page's OPTIONS section, in order.
std::vector<std::string> ManualOptions(const fs::path& page) {
    std::ifstream in(page);
    std::vector<std::string> tags;
    std::string line;
    bool in_options = false;
    bool tag_next = false;
    while (std::getline(in, line)) {
        if (line.starts_with(".SH")) {
            in_options = line == ".SH OPTIONS";
        } else if (in_options && tag_next) {
            tags.push_back(TagText(line));
        }
        tag_next = in_options && line == ".TP";
    }
    return tags;
}

// The options that --help lists, in order: each line's first word after its two blanks.
std::vector<std::string> HelpOptions(const std::string& help) {
    std::vector<std::string> options;
    std::size_t start = 0;
    for (std::size_t end = help.find('\n'); end != std::string::npos;
         start = end + 1, end = help.find('\n', start)) {
        const std::string line = help.substr(start, end - start);
        if (line.starts_with("  ") && line.size() > 2 && line[2] != ' ') {
            options.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    return options;
}

TEST(ClockManualPage, ListsTheOptionsThatHelpLists) {
    const fs::path program = fs::path(std::getenv("STN_BIN_DIR")) / "stnclock-vga";
    const ShellRun help = RunShell("exec '" + program.string() + "' --help");
    ASSERT_EQ(help.ExitCode, 0);
    const std::vector<std::string> listed = HelpOptions(help.Output);
    EXPECT_GE(listed.size(), 10U) << help.Output;
    EXPECT_EQ(ManualOptions(fs::path(std::getenv("STN_SOURCE_DIR")) / "packaging/man/stnclock.1"),
              listed);
}

}  // namespace
