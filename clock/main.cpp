/*
 * Gives the clock its help text and its entry point. main first offers the command line to the
 * information request, and an answered request ends the process before the clock starts. Otherwise
 * control goes to the clock's run with the display profile that the build chose by macro, so one
 * source serves several display types.
 */
#include "clock/station_clock.h"
#include "lib/stnutil/program_info.h"

namespace {

// Adjacent string literals join at compile time, so STN_PROGRAM_NAME must expand to a string
// literal, not to a pointer or variable. The ports 4532 and 12345 are typed out here and don't
// follow kDefaultRigctldPort and kDefaultFlrigPort: a change there needs one here.
constexpr ProgramInfo kClockInfo{
    STN_PROGRAM_NAME,
    "Usage: " STN_PROGRAM_NAME
    " [MT | ZT] [HHMM] [--ident[=N]]\n"
    "       [--rig=HOST[:PORT] | --flrig[=HOST[:PORT]] |\n"
    "        --rig-model=N --rig-device=PATH [--rig-speed=BAUD]]\n"
    "Shows the station's callsign, licence class and comment from CALLSIGN.CFG in the current\n"
    "directory, and the time; any key ends the display. stnprep writes the file.\n"
    "\n"
    "  MT         24-hour local time (the default is 12-hour local time)\n"
    "  ZT         24-hour UTC: local time plus the file's hours to UTC\n"
    "  HHMM       play the Morse message at this hour and minute (UTC with ZT)\n"
    "  --ident    the identification timer, every 10 minutes: Space or a click on the window\n"
    "             starts the count (again after each identification), Backspace or a right\n"
    "             click stops it; when it runs out the screen shows ID NOW and the callsign\n"
    "             sounds in Morse, again every period until the count is started again\n"
    "  --ident=N  the same, every N minutes, N from 1 to 60\n"
    "  --rig=HOST[:PORT]\n"
    "             show ON THE AIR, the frequency and the mode while the rig that rigctld serves\n"
    "             there (port 4532 when none is given) transmits, and RIG ? while it does not\n"
    "             answer; with --ident, its transmissions also start the count, and as many\n"
    "             quiet minutes end it\n"
    "  --flrig[=HOST[:PORT]]\n"
    "             the same for the rig that flrig serves there (this machine and port 12345\n"
    "             when not given)\n"
    "  --rig-model=N --rig-device=PATH [--rig-speed=BAUD]\n"
    "             the same for a rig of Hamlib's model N (rigctl -l) on its control port\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n"
    "Arguments may come in any order and letter case (the rig's values as typed); any other\n"
    "is ignored.\n"};

}  // namespace

// Each build compiles this file with STN_BUILD_PROFILE naming its own profile table and
// STN_PROGRAM_NAME the program's installed name.
int main(int argc, char** argv) {
    // This must come before the clock's run, which clears the screen and ends the program if the
    // station file is missing.
    if (AnswerInfoRequest(argc, argv, kClockInfo)) {
        return 0;
    }
    RunStationClock(argc, argv, kClockInfo.Name, STN_BUILD_PROFILE);
}
