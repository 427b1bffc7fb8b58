#include "platform/console/error_lines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/console/console.h"

namespace platform {
namespace {

// Beyond these the program's end says nothing more: a rig that comes and goes all day says the
// same few lines.
constexpr std::size_t kMostHeldLines = 16;

struct HeldErrorLines {
    std::mutex Mutex;
    bool Holding = false;
    std::vector<std::string> Lines;
};

// Never destroyed: other threads may still write while the program ends.
HeldErrorLines& Held() {
    static auto* held = new HeldErrorLines;
    return *held;
}

bool StandardErrorIsTheTerminal() {
    struct stat output {};
    struct stat error {};
    return fstat(STDOUT_FILENO, &output) == 0 && fstat(STDERR_FILENO, &error) == 0 &&
           S_ISCHR(output.st_mode) && S_ISCHR(error.st_mode) && output.st_rdev == error.st_rdev;
}

void WriteOut(std::string line) {
    line += '\n';
    // One write, so the line never mixes with another's; a failure has nowhere to be told.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace

void WriteErrorLine(std::string_view line) {
    HeldErrorLines& held = Held();
    const std::lock_guard lock(held.Mutex);
    if (!held.Holding) {
        WriteOut(std::string(line));
        return;
    }
    if (held.Lines.size() < kMostHeldLines &&
        std::find(held.Lines.begin(), held.Lines.end(), line) == held.Lines.end()) {
        held.Lines.emplace_back(line);
    }
}

void HoldErrorLines() {
    HeldErrorLines& held = Held();
    const std::lock_guard lock(held.Mutex);
    held.Holding = held.Holding || StandardErrorIsTheTerminal();
}

void WriteHeldErrorLines() {
    HeldErrorLines& held = Held();
    const std::lock_guard lock(held.Mutex);
    for (std::string& line : held.Lines) {
        WriteOut(std::move(line));
    }
    held.Lines.clear();
    held.Holding = false;
}

}  // namespace platform
