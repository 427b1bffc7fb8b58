// Runs the station file's save with a preloaded library that makes one of its file-system calls
// fail, or kills it just before a call, and checks what the save leaves: the old file whole or
// the new file whole, never a mix and never no file, no temporary file, and the right error line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/folder_files.h"
#include "tests/support/program_run.h"
#include "tests/support/row_name.h"
#include "tests/support/scratch_folder.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

const char* const kStationFile = "CALLSIGN.CFG";
const char* const kOldBytes = "K0OLD\r\nNovice\r\nOld comment\r\n1\r\n";
const char* const kNewBytes = "Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n";

class SaveFaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* bin_dir = std::getenv("STN_BIN_DIR");
        ASSERT_NE(bin_dir, nullptr) << "STN_BIN_DIR names the folder of the built programs";
        tool_ = std::string(bin_dir) + "/save_station_tool";
        shim_ = std::string(bin_dir) + "/fault_shim.so";
        std::filesystem::create_directory(folder_);
    }

    void StartWithOldFile() const {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directory(folder_);
        test_support::WriteFileBytes(folder_ / kStationFile, kOldBytes);
    }

    // Runs the save of the new texts in the station folder with the shim set by `settings`; the
    // shim reports on the standard error.
    test_support::ProgramRun RunSave(
        const std::vector<std::pair<const char*, std::string>>& settings) const {
        test_support::ProgramSetup setup;
        setup.Arguments = {tool_, "Q1ABC", "General", "Portable station", "-5"};
        setup.Folder = folder_;
        setup.Preload = shim_;
        for (const auto& [name, value] : settings) {
            setup.Added.emplace_back(name, value);
        }
        return test_support::RunProgram(setup);
    }

    std::string StationBytes() const { return test_support::FileBytes(folder_ / kStationFile); }
    std::vector<std::string> FolderEntries() const { return test_support::FolderEntries(folder_); }

    std::string tool_;
    std::string shim_;
    test_support::ScratchFolder scratch_;
    std::filesystem::path folder_ = scratch_ / "station";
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

            const test_support::ProgramRun run =
                RunSave({{"STN_FAULT_CALL", point.Call},
                         {"STN_FAULT_NTH", std::to_string(point.Nth)},
                         {"STN_FAULT_ACTION", point.Action},
                         {"STN_FAULT_ERRNO", error.Name}});

            ASSERT_THAT(run.Errors, HasSubstr("fault shim: injected into"))
                << "the save no longer makes this call";
            if (point.Reports) {
                EXPECT_EQ(run.ExitCode, error.ErrorNumber);
                EXPECT_THAT(run.Output,
                            MatchesRegex("Runtime error " + std::to_string(error.ErrorNumber) +
                                         " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r?\n"));
            } else {
                EXPECT_EQ(run.ExitCode, 0);
                EXPECT_EQ(run.Output, "");
            }
            EXPECT_EQ(StationBytes(), point.Leaves == Left::OldFile ? kOldBytes : kNewBytes);
            EXPECT_THAT(FolderEntries(), ElementsAre(kStationFile));
        }
    }
}

// A signal may interrupt a write to a slow device; the save writes the rest.
TEST_F(SaveFaultTest, AnInterruptedWriteIsMadeAgain) {
    StartWithOldFile();

    const test_support::ProgramRun run = RunSave(
        {{"STN_FAULT_CALL", "write"}, {"STN_FAULT_NTH", "1"}, {"STN_FAULT_ERRNO", "EINTR"}});

    ASSERT_THAT(run.Errors, HasSubstr("fault shim: injected into"));
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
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

using test_support::PrintTo;

class SaveEndingTest : public SaveFaultTest, public ::testing::WithParamInterface<Ending> {};

// Ends the save just before each of its calls in turn, until a run gets through them all. Only
// SIGKILL may leave the temporary file behind. A signal the tool catches is acted on once the save
// is done, so it always leaves the new file; one it does not catch ends it where it stands.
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

        const test_support::ProgramRun run =
            RunSave({{"STN_FAULT_CALL", "any"},
                     {"STN_FAULT_NTH", std::to_string(call)},
                     {"STN_FAULT_ACTION", killed ? "kill" : "signal"},
                     {"STN_FAULT_SIGNAL", std::to_string(ending.Signal)}});

        const std::string bytes = StationBytes();
        ASSERT_TRUE(bytes == kOldBytes || bytes == kNewBytes) << "left: " << bytes;
        EXPECT_FALSE(saw_new && bytes == kOldBytes) << "the old file came back after the new one";
        saw_old = saw_old || bytes == kOldBytes;
        saw_new = saw_new || bytes == kNewBytes;
        const bool ended = run.Signal != 0 || run.ExitCode == 128 + ending.Signal;
        if (ended) {
            EXPECT_EQ(run.Signal, ending.Caught ? 0 : ending.Signal);
            if (ending.Caught) {
                EXPECT_EQ(bytes, kNewBytes) << "a caught signal cut the save short";
            }
            if (!killed) {
                EXPECT_THAT(FolderEntries(), ElementsAre(kStationFile));
            }
            continue;
        }
        EXPECT_EQ(run.ExitCode, 0) << run.Output;
        EXPECT_EQ(bytes, kNewBytes);
        EXPECT_THAT(FolderEntries(), ElementsAre(kStationFile));
        break;
    }
    EXPECT_LT(call, kMostCalls) << "the save was ended at every call";
    EXPECT_TRUE(saw_old || ending.Caught) << "no ending came before the new file was in place";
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
