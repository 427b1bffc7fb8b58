// The built clock against rigs that answer what no rig should, and against a rig it cannot reach:
// what it shows (read back from its frame trace), what it says, and that it still ends as it
// should, by a key or by SIGPIPE.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/flrig_peer.h"
#include "tests/support/program_run.h"
#include "tests/support/rig_peers.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether the process has ended and waits to be reaped.
bool Ended(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string fields;
    std::getline(stat, fields);
    const std::size_t name_end = fields.rfind(')');
    return name_end == std::string::npos || fields.substr(name_end + 2, 1) == "Z";
}

class ClockRigAnswersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* bin_dir = std::getenv("STN_BIN_DIR");
        const char* source_dir = std::getenv("STN_SOURCE_DIR");
        ASSERT_TRUE(bin_dir != nullptr && source_dir != nullptr);
        program_ = fs::path(bin_dir) / "stnclock-vga";
        fs::copy_file(fs::path(source_dir) / "docs/example/CALLSIGN.CFG",
                      scratch_ / "CALLSIGN.CFG");
        ASSERT_EQ(mkfifo((scratch_ / "keys").c_str(), 0600), 0);
        // Held open for writing, so the clock's open of its input does not wait for a writer.
        keys_ = test_support::Fd(open((scratch_ / "keys").c_str(), O_RDWR | O_CLOEXEC));
    }

    void Start(std::vector<std::string> rig_arguments) {
        test_support::ProgramSetup setup;
        setup.Arguments = {program_.string(), "MT"};
        setup.Arguments.insert(setup.Arguments.end(), rig_arguments.begin(), rig_arguments.end());
        setup.Folder = scratch_.Path();
        setup.Input = scratch_ / "keys";
        setup.Added = {{"SDL_VIDEODRIVER", "dummy"},
                       {"STN_TRACE_FRAMES", (scratch_ / "trace").string()},
                       // Only the slow unwinder sees through Hamlib to the calls that
                       // tests/leak_suppressions.txt names.
                       {"ASAN_OPTIONS", "fast_unwind_on_malloc=0"}};
        clock_.emplace(setup);
    }

    std::vector<std::string> TraceLines() const {
        std::ifstream file(scratch_ / "trace");
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Waits until the newest frame's rig text (after the time) matches `pattern`.
    bool WaitForRigText(const std::string& pattern) {
        const std::regex wanted(" [0-9]{2}:[0-9]{2}" + pattern + "$");
        return test_support::WaitUntil([&] {
            const std::vector<std::string> lines = TraceLines();
            return !lines.empty() && std::regex_search(lines.back(), wanted);
        });
    }

    test_support::ProgramRun EndByKey() {
        EXPECT_EQ(write(keys_.Get(), "q", 1), 1);
        return test_support::FinishProgram(*clock_);
    }

    test_support::ScratchFolder scratch_;
    fs::path program_;
    test_support::Fd keys_;
    std::optional<test_support::StartedProgram> clock_;
};

TEST_F(ClockRigAnswersTest, OddAnswersShowNoTransmissionAndNoCutNumber) {
    const test_support::Rigctld rigctld(test_support::FreeLoopbackPort());
    test_support::RigctldLookalike rig(rigctld.Port());
    rig.Answer('t', "-1\n");
    Start({"--rig=127.0.0.1:" + std::to_string(rig.Port())});
    struct Step {
        char Command;
        std::string Reply;
        const char* Shown;  // the frame's rig text, as a regular expression
    };
    const Step steps[] = {
        {'t', "-1\n", " \\| RIG \\?"},
        {'t', "99999999999\n", " \\| RIG \\?"},
        {'t', "1\n", " \\| ON THE AIR 145\\.000 MHz FM"},
        {'f', "123456789012345\n", " \\| ON THE AIR FM"},
        {'f', "nan\n", " \\| ON THE AIR FM"},
        {'m', std::string(5000, 'U') + "\n2400\n", " \\| ON THE AIR"},
        {'t', "-1\n", " \\| RIG \\?"},
    };
    for (const Step& step : steps) {
        rig.Answer(step.Command, step.Reply);
        EXPECT_TRUE(WaitForRigText(step.Shown))
            << step.Command << " " << step.Reply.substr(0, 20) << ": "
            << (TraceLines().empty() ? "" : TraceLines().back());
        // From the frame that shows the answer on: frames drawn before the rig was read again may
        // still show the step before.
        const std::size_t shown_from = std::max<std::size_t>(TraceLines().size(), 1) - 1;
        if (step.Command == 't' && step.Reply != "1\n") {
            // Long enough for many readings: none of them may key the mark.
            std::this_thread::sleep_for(1500ms);
            const std::vector<std::string> lines = TraceLines();
            for (std::size_t line = shown_from; line < lines.size(); ++line) {
                EXPECT_EQ(lines[line].find("ON THE AIR"), std::string::npos) << lines[line];
            }
        }
    }
    const test_support::ProgramRun run = EndByKey();
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(run.Errors, "");
}

// flrig as the rig: the same screen and the same line as with rigctld.
TEST_F(ClockRigAnswersTest, FlrigsTransmissionsShowOnTheAirAndItsSilenceRigUnknown) {
    test_support::FlrigLookalike flrig;
    const std::string address = "127.0.0.1:" + std::to_string(flrig.Port());
    Start({"--flrig=" + address});
    flrig.SetTransmitting(true);
    EXPECT_TRUE(WaitForRigText(" \\| ON THE AIR 14\\.074 MHz USB"));
    flrig.SetTransmitting(false);
    EXPECT_TRUE(WaitForRigText(""));
    flrig.SetAnswering(false);
    EXPECT_TRUE(WaitForRigText(" \\| RIG \\?"));
    flrig.SetAnswering(true);
    EXPECT_TRUE(WaitForRigText(""));
    const test_support::ProgramRun run = EndByKey();
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Errors, "Rig: no answer from flrig at " + address + "; retrying\n");
}

TEST_F(ClockRigAnswersTest, SigpipeWithARigOpenEndsTheClockWith141) {
    const test_support::Rigctld rigctld(test_support::FreeLoopbackPort());
    rigctld.Command({"T", "1"});
    Start({"--rig=127.0.0.1:" + std::to_string(rigctld.Port())});
    ASSERT_TRUE(WaitForRigText(" \\| ON THE AIR 145\\.000 MHz FM")) << "the rig is open";
    kill(clock_->Process(), SIGPIPE);
    // Killed after a while if the signal is not taken, so the test ends either way.
    const bool ended = test_support::WaitUntil([&] { return Ended(clock_->Process()); }, 10s);
    const test_support::ProgramRun run = test_support::FinishProgram(*clock_, ended ? 0 : SIGKILL);
    EXPECT_TRUE(ended) << "SIGPIPE did not end the clock";
    EXPECT_EQ(run.ExitCode, 128 + SIGPIPE) << run.Errors;
    rigctld.Command({"T", "0"});
}

TEST_F(ClockRigAnswersTest, ADeviceThatCannotBeOpenedIsNamedWithTheReasonOnce) {
    struct Row {
        const char* Name;
        fs::path Device;
        const char* Reason;
    };
    fs::create_directory(scratch_ / "folder");
    const Row rows[] = {{"missing", scratch_ / "ttyUSB9", "No such file or directory"},
                        {"folder", scratch_ / "folder", "Is a directory"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Hamlib's FT-817, a rig on a serial line.
        Start({"--rig-model=1020", "--rig-device=" + row.Device.string()});
        ASSERT_TRUE(WaitForRigText(" \\| RIG \\?"));
        // Several tries, each of which might have said so again.
        std::this_thread::sleep_for(3s);
        const test_support::ProgramRun run = EndByKey();
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Errors,
                  "Rig: cannot open " + row.Device.string() + ": " + row.Reason + "; retrying\n");
        fs::remove(scratch_ / "trace");
    }
}

}  // namespace
