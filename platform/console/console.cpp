#include "platform/console/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/control_codes.h"
#include "platform/console/console_backend.h"
#include "platform/console/key_reader.h"
#include "platform/console/program_exit.h"
#include "platform/input/key_input.h"
#include "platform/time/time_source.h"

namespace {

using namespace std::chrono_literals;
using namespace control_code;

// The attribute under the cursor at start cannot be read back from a terminal, so the console
// starts in light grey on black, the display adapter's own start-up colours.
constexpr std::uint8_t kStartupAttribute = 7;
constexpr int kMaxLineLength = 126;
// A waiting ReadKey looks up at least this often, so that a window key source that a signal
// cannot wake still lets the program end promptly.
constexpr auto kReadKeyWaitSlice = 1s;

bool retrace_wait = false;
Text previous_line;
platform::ConsoleBackend* active_backend = nullptr;

// The active backend as the console's keyboard for the one wait.
class ConsoleKeys final : public platform::ConsoleKeySource {
  public:
    void WaitForKeys(std::chrono::nanoseconds timeout) override {
        platform::ActiveBackend().WaitForKeys(timeout);
    }
    void Flush() override { platform::ActiveBackend().Show(); }
    // A signal noted while the program was busy is acted on before it sleeps: a poll since may
    // have emptied the wake-up pipe.
    void WaitBegins() override { platform::ActOnPendingSignal(); }
    void WaitEnded() override {
        platform::ActOnPendingSignal();
        if (input_end_action_ != nullptr && !platform::KeyWaiting() &&
            platform::ActiveBackend().InputEnded()) {
            input_end_action_();
        }
    }

    std::vector<int> WatchedFds() override { return platform::ActiveBackend().WatchedFds(); }

    void SetInputEndAction(void (*action)()) { input_end_action_ = action; }

  private:
    void (*input_end_action_)() = nullptr;
};

ConsoleKeys console_keys;

void WriteCodes(std::string_view codes) {
    platform::ScreenModel& screen = platform::Screen();
    platform::ConsoleBackend& backend = platform::ActiveBackend();
    for (char code : codes) {
        if (screen.Put(static_cast<std::uint8_t>(code))) {
            backend.Bell();
        }
    }
    backend.Written(codes);
    backend.Show();
}

// Standard input, output or error closed at start would otherwise be the first files the program
// opens itself (its wake-up pipe read as the keyboard, a saved file written as the screen).
void OpenClosedStandardFiles() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // Opened at the lowest free number, which is `fd` itself.
            [[maybe_unused]] const int opened =
                open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        }
    }
}

[[noreturn]] void EndOnBreak() {
    WriteCodes("^C\r\n");
    ExitProgram(255);
}

void CheckBreak() {
    if (platform::TakeBreak() && BreakCheck()) {
        EndOnBreak();
    }
}

// Output looks for a Ctrl-Break that arrived meanwhile, as the keyboard would have raised it.
void CheckBreakBeforeOutput() {
    if (BreakCheck()) {
        platform::PollForKeys();
        CheckBreak();
    }
}

std::uint8_t WaitForKey() {
    for (;;) {
        CheckBreak();
        if (platform::KeyWaiting()) {
            return platform::TakeKey();
        }
        platform::WaitForInput(kReadKeyWaitSlice);
    }
}

void EraseLast(Text& line, std::string& echo) {
    if (!line.Empty()) {
        line.Truncate(line.Length() - 1);
        echo += "\b \b";
    }
}

void RecallFrom(const Text& previous, int count, Text& line, std::string& echo) {
    for (int i = 0;
         i < count && line.Length() < previous.Length() && line.Length() < kMaxLineLength; ++i) {
        const unsigned char character = previous[line.Length()];
        line.Append(character);
        echo += static_cast<char>(character);
    }
}

bool SameSecond(const platform::LocalReading& one, const platform::LocalReading& other) {
    return one.Second == other.Second && one.Minute == other.Minute && one.Hour == other.Hour &&
           one.Day == other.Day && one.Month == other.Month && one.Year == other.Year;
}

}  // namespace

namespace platform {

ScreenModel& Screen() {
    static ScreenModel screen;
    return screen;
}

ConsoleBackend& ActiveBackend() {
    return active_backend != nullptr ? *active_backend : StreamBackend();
}

void SetActiveBackend(ConsoleBackend* backend) {
    active_backend = backend;
    SetConsoleKeySource(&console_keys);
}

void ResetConsoleState() {
    ClearKeys();
    previous_line = Text();
    SetBreakChecking(true);
    retrace_wait = false;
    Screen().SetAttribute(kStartupAttribute);
    Screen().Clear();
}

void AtInputEnd(void (*action)()) {
    console_keys.SetInputEndAction(action);
}

}  // namespace platform

void StartConsole() {
    OpenClosedStandardFiles();
    platform::InstallExitPath();
    platform::Screen().SetAttribute(kStartupAttribute);
    platform::ConsoleBackend* terminal = nullptr;
    // A program started in the background (`&`) leaves the terminal to the shell: it writes plain
    // lines, and takes no keys from it.
    if (platform::InTerminalForeground(STDOUT_FILENO)) {
        terminal = platform::OpenTerminalBackend();
    }
    platform::SetActiveBackend(terminal);
}

std::uint8_t TextAttribute() {
    return platform::Screen().Attribute();
}

void SetTextAttribute(std::uint8_t attribute) {
    platform::Screen().SetAttribute(attribute);
}

void ClearScreen() {
    platform::Screen().Clear();
    platform::ActiveBackend().Show();
}

void GotoXY(int column, int row) {
    platform::Screen().MoveTo(column, row);
    platform::ActiveBackend().Show();
}

int WhereX() {
    return platform::Screen().Column();
}

int WhereY() {
    return platform::Screen().Row();
}

void WriteText(const Text& text) {
    CheckBreakBeforeOutput();
    WriteCodes(text.View());
}

void WriteLine(const Text& text) {
    CheckBreakBeforeOutput();
    std::string codes(text.View());
    codes += "\r\n";
    WriteCodes(codes);
}

bool KeyPressed() {
    if (!platform::KeyWaiting()) {
        // A wait until just past the next whole second of the wall clock: a caller that polls and
        // then reads the clock sees every new second at once, yet sleeps in between. A wait cut
        // short (a signal, a window event) goes on for the rest, measured on the wall clock again;
        // one cut short by news ends, so the caller shows it at once.
        const platform::LocalReading started = platform::Time().Local();
        do {
            platform::WaitForInput(platform::Time().UntilNextWholeSecond() + 1ms);
        } while (!platform::KeyWaiting() && !platform::TakeNews() &&
                 SameSecond(started, platform::Time().Local()));
    }
    return platform::KeyWaiting();
}

std::uint8_t WaitingKey() {
    return platform::NextKey();
}

std::uint8_t ReadKey() {
    return WaitForKey();
}

Text ReadLine() {
    Text line;
    for (;;) {
        const std::uint8_t code = WaitForKey();
        std::string echo;
        switch (code) {
            case 0:
                WaitForKey();  // the scan code of a key without a character
                break;
            case kEnter:
                WriteCodes("\r\n");
                previous_line = line;
                return line;
            case kBackspace:
            case kCtrlS:
                EraseLast(line, echo);
                break;
            case kEscape:
            case kCtrlA:
                while (!line.Empty()) {
                    EraseLast(line, echo);
                }
                break;
            case kCtrlD:
                RecallFrom(previous_line, 1, line, echo);
                break;
            case kCtrlF:
                RecallFrom(previous_line, kMaxLineLength, line, echo);
                break;
            case kCtrlC:
                if (BreakCheck()) {
                    EndOnBreak();
                }
                break;
            default:
                if (code >= 32 && line.Length() < kMaxLineLength) {
                    line.Append(code);
                    echo += static_cast<char>(code);
                }
                break;
        }
        if (!echo.empty()) {
            WriteCodes(echo);
        }
    }
}

void SetTextMode(std::uint16_t) {
    // Every text mode shows the same 80x25 cells here; only the colours and screen reset.
    platform::Screen().SetAttribute(kStartupAttribute);
    ClearScreen();
}

std::uint16_t StartupTextMode() {
    return platform::ActiveBackend().StartupMode();
}

void SetBreakCheck(bool on) {
    platform::SetBreakChecking(on);
}

bool BreakCheck() {
    return platform::BreakChecking();
}

void SetRetraceWait(bool on) {
    retrace_wait = on;
}

bool RetraceWait() {
    return retrace_wait;
}
