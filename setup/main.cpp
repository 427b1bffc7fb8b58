#include <cstdio>

#include "platform/console/console.h"
#include "platform/console/terminal_size.h"
#include "setup/setup_form.h"

namespace {

// The form's lowest row is 24 ("CREATING FILE.."), and its rows are 80 columns wide.
constexpr int kFormColumns = 80;
constexpr int kFormRows = 24;
// Unused by the program's other endings (0, and the runtime error numbers 2 to 162).
constexpr int kTerminalTooSmallExitCode = 1;

}  // namespace

int main() {
    if (!platform::TerminalFits(kFormColumns, kFormRows)) {
        std::fputs("stnprep needs a terminal of at least 80 columns and 24 rows.\n", stderr);
        return kTerminalTooSmallExitCode;
    }
    StartConsole();
    InitConsole();
    RunSetupForm();
    EndSetup();
    ExitProgram(0);
}
