#pragma once

// A pseudo-terminal whose far side is the test's own: it runs a shell line in a folder, reads all
// that the program writes (so it never waits on a full terminal), notes when the console asks
// what the terminal shows, and writes the test's answers and keys as the terminal takes them.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

struct PseudoTerminalSize {
    unsigned short Rows = 24;
    unsigned short Columns = 80;
    unsigned short PixelWidth = 0;
    unsigned short PixelHeight = 0;
};

class AnsweringTerminal {
  public:
    AnsweringTerminal(const std::filesystem::path& folder, const std::string& shell_line,
                      const PseudoTerminalSize& size);
    // Whatever still runs on it is killed.
    ~AnsweringTerminal();
    AnsweringTerminal(const AnsweringTerminal&) = delete;
    AnsweringTerminal& operator=(const AnsweringTerminal&) = delete;

    bool Started() const { return shell_ > 0; }
    // The program the shell runs, or -1 when there is none (any more).
    pid_t Program() const;

    // Reads what the program writes for `how_long`, writing what is typed as the terminal takes
    // it.
    void Run(std::chrono::milliseconds how_long);
    // Runs until the console has asked what the terminal shows, or `timeout` passes.
    bool WaitForQuestions(std::chrono::milliseconds timeout);

    void Type(std::string_view bytes) { typed_ += bytes; }
    bool TypedAll() const { return typed_.empty(); }
    // A resize, as a terminal window's: the program gets SIGWINCH.
    void Resize(const PseudoTerminalSize& size);
    // Counts from here on what the program writes, and keeps it.
    void Record();
    const std::string& Recorded() const { return recorded_; }

  private:
    void WriteTyped();

    int master_ = -1;
    pid_t shell_ = -1;
    std::string typed_;
    std::string tail_;
    bool asked_ = false;
    bool recording_ = false;
    std::string recorded_;
};

// The peak resident memory of `process` (VmHWM) in KiB; -1 when it cannot be read.
long PeakMemoryKib(pid_t process);

}  // namespace test_support
