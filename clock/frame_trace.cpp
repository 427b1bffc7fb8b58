/*
 * Appends a time-stamped line for each shown frame or clear to the file named in the environment.
 * Both entry points share one lazily opened handle and write nothing while it is null.
 */
#include "clock/frame_trace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

std::FILE* TraceFile() {
    // Runs on first use only; a failed open is remembered too, so tracing then stays off.
    static std::FILE* const file = [] {
        const char* name = std::getenv("STN_TRACE_FRAMES");
        return name != nullptr && *name != '\0' ? std::fopen(name, "a") : nullptr;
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
    std::fflush(file);
}

}  // namespace

void TraceFrame(const Text& time_text, const Text& ident_text, const Text& rig_text) {
    if (TraceFile() != nullptr) {
        Text line = time_text;
        for (const Text& shown : {ident_text, rig_text}) {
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
