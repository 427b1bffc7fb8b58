#include <cstdio>

#include "lib/stnutil/program_info.h"
#include "lib/stnutil/runtime_error.h"
#include "platform/console/console.h"
#include "platform/console/terminal_size.h"
#include "setup/setup_form.h"

namespace {

// The form's lowest row is 24 ("CREATING FILE.."), and its rows are 80 columns wide.
constexpr int kFormColumns = 80;
constexpr int kFormRows = 24;
// Unused by the program's other endings (0, and the runtime error numbers 2 to 162).
constexpr int kTerminalTooSmallExitCode = 1;
// Reading past the end of the input, as a read past the end of a file reports it.
constexpr int kInputEndedError = 100;
constexpr ErrorPlace kInputEndedPlace{0x0012, 0x0001};

// Input that ends before the form is done can never finish it: stop as a failed read, so that a
// script feeding the form sees it fail, and nothing is written.
[[noreturn]] void StopAtInputEnd() {
    RuntimeErrorReport(kInputEndedError, kInputEndedPlace);
}

// STN_CLOCK_PROGRAMS_TEXT names every clock build, from the build's list of them.
constexpr ProgramInfo kSetupInfo{
    "stnprep",
    "Usage: stnprep\n"
    "Asks in a form for the station's callsign, licence class, a comment and the hours to UTC,\n"
    "and after the answer Y writes them to CALLSIGN.CFG in the current directory, where\n"
    "the clocks read them: " STN_CLOCK_PROGRAMS_TEXT
    ".\n"
    "It needs a terminal of at least 80 columns and 24 rows.\n"
    "Ctrl-C in a field leaves without writing.\n"
    "\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n"};

}  // namespace

// Other arguments are ignored: the form takes everything it needs from the keyboard.
int main(int argc, char** argv) {
    if (AnswerInfoRequest(argc, argv, kSetupInfo)) {
        return 0;
    }
    if (!platform::TerminalFits(kFormColumns, kFormRows)) {
        std::fputs("stnprep needs a terminal of at least 80 columns and 24 rows.\n", stderr);
        return kTerminalTooSmallExitCode;
    }
    StartConsole();
    platform::AtInputEnd(&StopAtInputEnd);
    InitConsole();
    RunSetupForm();
    EndSetup();
    ExitProgram(0);
}
