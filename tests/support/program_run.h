#pragma once

// Runs a built program the way a test, a benchmark or the soak needs it: in a folder, with
// settings added to the environment, and with the child set-ups the cases need (another user, a
// file size limit, a preloaded library). Its input is /dev/null, or a file the test names (a named
// pipe, to type keys into it); what it writes is collected.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

using Environment = std::vector<std::pair<std::string, std::string>>;

struct ProgramSetup {
    std::vector<std::string> Arguments;  // the program first; looked up on PATH without a slash
    std::filesystem::path Folder;        // where it runs; empty for the caller's own folder
    std::filesystem::path Input;         // its standard input; empty for /dev/null
    Environment Added;
    // Preloaded ahead of the sanitizers' runtime, which a sanitized program is told to accept.
    std::string Preload;
    // Writes past this many bytes fail as on a full disk (SIGXFSZ is ignored).
    std::optional<rlim_t> FileSizeLimit;
    bool AsNobody = false;  // needs root
    bool ErrorsIntoOutput = false;
};

struct ProgramRun {
    int ExitCode = -1;  // -1 when it did not exit by itself
    int Signal = 0;     // the signal that ended it, if one did
    std::string Output;
    std::string Errors;  // with ErrorsIntoOutput, in Output instead
    std::chrono::duration<double> Took{0};
};

// A program started in the background, owned: its end is waited for with FinishProgram.
class StartedProgram {
  public:
    explicit StartedProgram(const ProgramSetup& setup);
    // A program not yet finished, as when a failed assertion ends the test early, is killed and
    // reaped, so that it cannot outlive the test that started it.
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    pid_t Process() const { return process_; }

    // What it has written so far, as a daemon's log for a failure's message.
    std::string OutputSoFar() const;

  private:
    friend ProgramRun FinishProgram(StartedProgram& started, int signal);

    pid_t process_ = -1;
    std::chrono::steady_clock::time_point started_;
    // Pipes rather than files, which a file size limit would cut short; read as the program
    // writes, so it never waits on a full pipe. The reader adds to them while a test may look.
    mutable std::mutex collected_;
    std::string output_;
    std::string errors_;
    std::thread reader_;
};

// Sends `signal` (none for 0) and waits for the program's end.
ProgramRun FinishProgram(StartedProgram& started, int signal = 0);

// Starts the program and waits for its end.
ProgramRun RunProgram(const ProgramSetup& setup);

// The Preload of a program on libfaketime's faked clock: `faketime_library`, behind the library
// beside the programs (STN_BIN_DIR) that keeps it from leaving its shared memory in /dev/shm.
std::string FakedClockPreload(const std::string& faketime_library);

}  // namespace test_support
