/*
 * Appends time-stamped lines to a file named in the settings; both entry points write through
 * TraceLine, which shares one handle.
 */
#include "clock/frame_trace.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/settings/environment_settings.h"

namespace {

std::FILE* TraceFile() {
    // Runs once, on the first call, so a failed open is not retried and tracing stays off.
    static std::FILE* const file = [] {
        const std::string& name = platform::Settings().FrameTracePath;
        return name.empty() ? nullptr : std::fopen(name.c_str(), "a");
    }();
    return file;
}

void TraceLine(const char* what) {
    std::FILE* file = TraceFile();
    if (file == nullptr) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(file, "%lld.%09ld %s\n", static_cast<long long>(now.tv_sec), now.tv_nsec, what);
    // Flushed for each line, so a run that is killed keeps the lines already traced.
    std::fflush(file);
}

}  // namespace

void TraceFrame(const Text& time_text, const Text& ident_text, const Text& rig_text) {
    if (TraceFile() != nullptr) {
        Text line = time_text;
        for (const Text& shown : {ident_text, rig_text}) {
            // An empty timer text before "RIG ?" adds only " | RIG ?".
            if (!shown.Empty()) {
                line = line + " | " + shown;
            }
        }
        TraceLine(line.ToString().c_str());
    }
}

void TraceClear() {
    TraceLine("cleared");
}
