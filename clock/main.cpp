#include <cstdio>
#include <string>

#include "clock/clock_options.h"
#include "clock/station_clock.h"
#include "lib/stnutil/program_info.h"
#include "platform/settings/environment_settings.h"

// Each build compiles this file with STN_BUILD_PROFILE naming its own profile table and
// STN_PROGRAM_NAME the program's installed name.
int main(int argc, char** argv) {
    platform::ReadEnvironmentSettings();
    SetCommandLine(argc, argv);
    // Before anything is shown: a mistyped option must not start a clock that ignores it.
    if (const std::string problem = CommandLineProblem(); !problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", STN_PROGRAM_NAME, problem.c_str());
        return kBadOptionExitCode;
    }
    switch (FindProgramRequest()) {
        case ProgramRequest::Help:
            std::fputs(ClockUsage(STN_PROGRAM_NAME).c_str(), stdout);
            return 0;
        case ProgramRequest::Version:
            WriteVersion(STN_PROGRAM_NAME);
            return 0;
        case ProgramRequest::CheckOptions:
            return 0;
        case ProgramRequest::None:
            break;
    }
    RunStationClock(STN_BUILD_PROFILE);
}
