// Runs the station file's save with a preloaded library that makes one of its file-system calls
// fail, or kills it just before a call, and checks what the save leaves: the old file whole or
// the new file whole, never a mix and never no file, no temporary file, and the right error line.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/row_name.h"
#include "tests/stnutil/folder_files.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

const char* const kStationFile = "CALLSIGN.CFG";
const char* const kOldBytes = "K0OLD\r\nNovice\r\nOld comment\r\n1\r\n";
const char* const kNewBytes = "Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n";

struct ToolRun {
    int end_signal = 0;  // the signal that ended the tool, 0 when it exited
    int exit_code = -1;
    std::string output;
    std::string shim_log;
};

class SaveFaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* bin_dir = std::getenv("STN_BIN_DIR");
        ASSERT_NE(bin_dir, nullptr) << "STN_BIN_DIR names the folder of the built programs";
        tool_ = std::string(bin_dir) + "/save_station_tool";
        shim_ = std::string(bin_dir) + "/fault_shim.so";
        char pattern[] = "/tmp/stn-save-fault-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch_ = pattern;
        folder_ = scratch_ / "station";
        std::filesystem::create_directory(folder_);
    }
    void TearDown() override {
        if (!scratch_.empty()) {
            std::filesystem::remove_all(scratch_);
        }
    }

    void StartWithOldFile() const {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directory(folder_);
        stnutil_testing::WriteFileBytes(folder_ / kStationFile, kOldBytes);
    }

    // Runs the save of the new texts in the station folder with the shim set by `settings`.
    ToolRun RunSave(const std::vector<std::pair<const char*, std::string>>& settings) const {
        const std::filesystem::path log = scratch_ / "shim.log";
        int output_pipe[2] = {-1, -1};
        if (pipe(output_pipe) != 0) {
            return {};
        }
        const pid_t child = fork();
        if (child == 0) {
            const int log_fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(output_pipe[1], STDOUT_FILENO);
            dup2(log_fd, STDERR_FILENO);
            close(output_pipe[0]);
            close(output_pipe[1]);
            if (chdir(folder_.c_str()) != 0) {
                _exit(120);
            }
            for (const auto& [name, value] : settings) {
                setenv(name, value.c_str(), 1);
            }
            // A sanitizer build wants its runtime first among the libraries; the shim only
            // passes calls on, so it may come before.
            const char* asan_options = std::getenv("ASAN_OPTIONS");
            const std::string options = std::string(asan_options != nullptr ? asan_options : "") +
                                        ":verify_asan_link_order=0";
            setenv("ASAN_OPTIONS", options.c_str(), 1);
            setenv("LD_PRELOAD", shim_.c_str(), 1);
            execl(tool_.c_str(), tool_.c_str(), "Q1ABC", "General", "Portable station", "-5",
                  static_cast<char*>(nullptr));
            _exit(122);
        }
        close(output_pipe[1]);
        ToolRun run;
        run.output = stnutil_testing::ReadToEnd(output_pipe[0]);
        close(output_pipe[0]);
        int status = 0;
        waitpid(child, &status, 0);
        run.end_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.shim_log = stnutil_testing::FileBytes(log);
        return run;
    }

    std::string StationBytes() const { return stnutil_testing::FileBytes(folder_ / kStationFile); }
    std::vector<std::string> FolderEntries() const {
        return stnutil_testing::FolderEntries(folder_);
    }

    std::string tool_;
    std::string shim_;
    std::filesystem::path scratch_;
    std::filesystem::path folder_;
};

enum class Left { OldFile, NewFile };

struct FaultPoint {
    const char* Name;
    const char* Call;
    int Nth;
    const char* Action;
    Left Leaves;
    bool Reports;  // whether the save stops with the runtime error line
};

// The save's calls in order: create the temporary file, write it, flush it, close it, rename it
// over the old one, then open, flush and close the folder so that the rename is on disk.
const FaultPoint kFaultPoints[] = {
    {"creating the new file", "open", 1, "fail", Left::OldFile, true},
    {"writing the new file", "write", 1, "fail", Left::OldFile, true},
    {"writing only part of the new file", "write", 1, "short", Left::OldFile, true},
    {"flushing the new file", "fsync", 1, "fail", Left::OldFile, true},
    {"closing the new file", "close", 1, "fail", Left::OldFile, true},
    {"putting the new file in place", "rename", 1, "fail", Left::OldFile, true},
    {"opening the folder to flush it", "open", 2, "fail", Left::NewFile, false},
    {"flushing the folder", "fsync", 2, "fail", Left::NewFile, true},
    {"closing the folder", "close", 2, "fail", Left::NewFile, false},
};

struct FaultError {
    const char* Name;
    int ErrorNumber;
};

const FaultError kFaultErrors[] = {{"ENOSPC", 101}, {"EIO", 162}, {"EROFS", 150}};

TEST_F(SaveFaultTest, EachFailedCallLeavesOneWholeFileAndReportsItsError) {
    for (const FaultPoint& point : kFaultPoints) {
        for (const FaultError& error : kFaultErrors) {
            SCOPED_TRACE(std::string(point.Name) + " failing with " + error.Name);
            StartWithOldFile();

            const ToolRun run = RunSave({{"STN_FAULT_CALL", point.Call},
                                         {"STN_FAULT_NTH", std::to_string(point.Nth)},
                                         {"STN_FAULT_ACTION", point.Action},
                                         {"STN_FAULT_ERRNO", error.Name}});

            ASSERT_THAT(run.shim_log, HasSubstr("fault shim: injected into"))
                << "the save no longer makes this call";
            if (point.Reports) {
                EXPECT_EQ(run.exit_code, error.ErrorNumber);
                EXPECT_THAT(run.output,
                            MatchesRegex("Runtime error " + std::to_string(error.ErrorNumber) +
                                         " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r?\n"));
            } else {
                EXPECT_EQ(run.exit_code, 0);
                EXPECT_EQ(run.output, "");
            }
            EXPECT_EQ(StationBytes(), point.Leaves == Left::OldFile ? kOldBytes : kNewBytes);
            EXPECT_THAT(FolderEntries(), ElementsAre(kStationFile));
        }
    }
}

// A signal may interrupt a write to a slow device; the save writes the rest.
TEST_F(SaveFaultTest, AnInterruptedWriteIsMadeAgain) {
    StartWithOldFile();

    const ToolRun run = RunSave(
        {{"STN_FAULT_CALL", "write"}, {"STN_FAULT_NTH", "1"}, {"STN_FAULT_ERRNO", "EINTR"}});

    ASSERT_THAT(run.shim_log, HasSubstr("fault shim: injected into"));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(StationBytes(), kNewBytes);
    EXPECT_THAT(FolderEntries(), ElementsAre(kStationFile));
}

struct Ending {
    const char* Name;
    int Signal;
    // Whether the tool ends through its own exit path, with exit code 128 plus the signal,
    // rather than by the signal's default action.
    bool Caught;
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.Name;
}

class SaveEndingTest : public SaveFaultTest, public ::testing::WithParamInterface<Ending> {};

// Ends the save just before each of its calls in turn, until a run gets through them all. Only
// SIGKILL may leave the temporary file behind.
TEST_P(SaveEndingTest, AnEndingAtAnyCallLeavesTheOldOrTheNewFileWhole) {
    const Ending& ending = GetParam();
    const bool killed = ending.Signal == SIGKILL;
    constexpr int kMostCalls = 64;
    bool saw_old = false;
    bool saw_new = false;
    int call = 1;
    for (; call <= kMostCalls; ++call) {
        SCOPED_TRACE("ended before call " + std::to_string(call));
        StartWithOldFile();

        const ToolRun run = RunSave({{"STN_FAULT_CALL", "any"},
                                     {"STN_FAULT_NTH", std::to_string(call)},
                                     {"STN_FAULT_ACTION", killed ? "kill" : "signal"},
                                     {"STN_FAULT_SIGNAL", std::to_string(ending.Signal)}});

        const std::string bytes = StationBytes();
        ASSERT_TRUE(bytes == kOldBytes || bytes == kNewBytes) << "left: " << bytes;
        EXPECT_FALSE(saw_new && bytes == kOldBytes) << "the old file came back after the new one";
        saw_old = saw_old || bytes == kOldBytes;
        saw_new = saw_new || bytes == kNewBytes;
        const bool ended = run.end_signal != 0 || run.exit_code == 128 + ending.Signal;
        if (ended) {
            EXPECT_EQ(run.end_signal, ending.Caught ? 0 : ending.Signal);
            if (!killed) {
                EXPECT_THAT(FolderEntries(), ElementsAre(kStationFile));
            }
            continue;
        }
        EXPECT_EQ(run.exit_code, 0) << run.output;
        EXPECT_EQ(bytes, kNewBytes);
        EXPECT_THAT(FolderEntries(), ElementsAre(kStationFile));
        break;
    }
    EXPECT_LT(call, kMostCalls) << "the save was ended at every call";
    EXPECT_TRUE(saw_old) << "no ending came before the new file was in place";
    EXPECT_TRUE(saw_new);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SaveEndingTest,
    ::testing::Values(Ending{"Kill", SIGKILL, false}, Ending{"Terminate", SIGTERM, true},
                      Ending{"HangUp", SIGHUP, true}, Ending{"Interrupt", SIGINT, true},
                      Ending{"Quit", SIGQUIT, false}, Ending{"User1", SIGUSR1, false},
                      Ending{"Alarm", SIGALRM, false}),
    RowName());

}  // namespace
