#include "clock/station_clock.h"

#include <memory>
#include <string>

#include "base/scan_codes.h"
#include "clock/clock_face.h"
#include "clock/clock_loop.h"
#include "clock/clock_options.h"
#include "clock/clock_state.h"
#include "clock/graphics_startup.h"
#include "clock/rig_view.h"
#include "lib/stnutil/station_file.h"
#include "lib/stnutil/text_routines.h"
#include "platform/console/console.h"
#include "platform/graphics/graph.h"
#include "platform/sound/speaker.h"

namespace {

constexpr int kMessageMargin = 4;

void WriteMissingFileMessage() {
    for (int i = 0; i < kMessageMargin; ++i) {
        WriteLine("");
    }
    WriteLine("NEED TO EXECUTE STNPREP FIRST TO CREATE DATA FILE");
    for (int i = 0; i < kMessageMargin; ++i) {
        WriteLine("");
    }
}

// A file that is there but cannot be read gets the period's message too; the system's reason
// tells the user what to mend.
void SayWhyTheStationFileIsUnread() {
    const std::string problem = StationFileProblem();
    if (!problem.empty()) {
        platform::WriteErrorLine(std::string(kStationFileName) + ": " + problem);
    }
}

}  // namespace

void RunStationClock(const DisplayProfile& profile) {
    Profile = &profile;
    StartConsole();
    platform::SayUnheardTunesTo(platform::WriteErrorLine);
    ClearScreen();
    Station.HoursToUTC = 0;
    if (!FileExists(kStationFileName)) {
        WriteMissingFileMessage();
        SayWhyTheStationFileIsUnread();
        ExitProgram(0);
    }
    LoadStationFile(Station);
    ReadClockOptions();
    StartGraphics(*Profile);
    DrawBanner(*Profile, Station);
    ClockLoopContext context = LoopContextFor(Options);
    std::unique_ptr<platform::RigMonitor> rig = WatchRig(Options.Rig);
    if (rig) {
        context.LatestRig = [&rig] { return rig->Latest(); };
    }
    RunClockLoop(context);
    rig.reset();
    EndClockDisplay();
    ExitProgram(0);
}

void EndClockDisplay() {
    // After Ctrl-Break this read writes "^C" and ends the program with exit code 255; the
    // platform's exit path then closes the window and gives the terminal back.
    BoundedText<1> end_key(ReadKey());
    if (end_key[0] == scan_code::kExtendedPrefix) {
        // Left unread, the second code would pass for a separate key at the next read.
        end_key = BoundedText<1>(ReadKey());
    }
    RestoreCrtMode();
    SetTextMode(SavedTextMode);
    SetColors(7, 0, 0);
    ClearScreen();
}
