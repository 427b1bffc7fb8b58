// The display the process's environment gives it: a window, the terminal, memory only, or none.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/console/console.h"
#include "platform/console/virtual_console.h"
#include "platform/graphics/display.h"
#include "platform/graphics/kms_display.h"

namespace platform::graphics {
namespace {

// Why the desktop refused the latest window, and why the terminal could not show the screen; each
// empty when nothing was refused. Never destroyed: they are said at the program's end.
struct DisplayRefusals {
    std::string Window;
    std::string Terminal;
};

DisplayRefusals& Refusals() {
    static DisplayRefusals& refusals = *new DisplayRefusals;
    return refusals;
}

// Said once the terminal is given back, so that they stand under the line that reported the
// failure on the screen.
void SayRefusals() {
    if (!Refusals().Window.empty()) {
        std::fprintf(stderr, "Cannot open a window: %s\n", Refusals().Window.c_str());
    }
    if (!Refusals().Terminal.empty()) {
        std::fprintf(stderr, "Cannot draw in the terminal: %s\n", Refusals().Terminal.c_str());
    }
}

void NoteRefusal(std::string DisplayRefusals::*display, const std::string& refusal) {
    static const bool said_at_exit = [] {
        platform::AfterTerminalGivenBack(SayRefusals);
        return true;
    }();
    static_cast<void>(said_at_exit);
    Refusals().*display = refusal;
}

std::unique_ptr<Display> OpenNotedWindow() {
    std::string refusal;
    std::unique_ptr<Display> window = OpenWindow(refusal);
    NoteRefusal(&DisplayRefusals::Window, window ? std::string() : refusal);
    return window;
}

TerminalPlace StandardOutputPlace() {
    return platform::IsVirtualConsole(STDOUT_FILENO) ? TerminalPlace::VirtualConsole
                                                     : TerminalPlace::Elsewhere;
}

// Whether the terminal (or the console's screen) would show the screen in `environment` were it
// large enough and able: then why it cannot is worth telling.
bool TerminalWouldServe(const DisplayEnvironment& environment) {
    const DisplayKind kind = DetectDisplay(environment, true, StandardOutputPlace());
    return kind == DisplayKind::Terminal || kind == DisplayKind::Kms;
}

// A window system that is named but refuses the window (a stale forwarding over SSH) leaves the
// terminal, where the environment would have used it had no window system been named. The
// window's refusal alone is said when the terminal cannot stand in: the user asked for a window.
std::unique_ptr<Display> OpenTerminalInstead() {
    DisplayEnvironment without_window_system = ProcessDisplayEnvironment();
    without_window_system.X11Display = {};
    without_window_system.WaylandDisplay = {};
    if (!TerminalWouldServe(without_window_system) || !TerminalDisplayRefusal().empty()) {
        return nullptr;
    }
    return OpenTerminalDisplay();
}

// Why the picture is not on the console's screen itself, once the terminal is given back.
std::string& KmsRefusal() {
    static std::string& refusal = *new std::string;
    return refusal;
}

void SayKmsRefusal() {
    std::fprintf(stderr, "Cannot show the picture on the console's screen: %s\n",
                 KmsRefusal().c_str());
}

// The console's screen itself, else the terminal's characters, with the reason on standard
// error: at once where that is not the terminal (the journal of a boot unit), else at the end,
// where it stands below what the program left.
std::unique_ptr<Display> OpenKmsOrTerminal() {
    std::string refusal;
    std::unique_ptr<Display> display = OpenKmsDisplay(refusal);
    if (display) {
        return display;
    }
    KmsRefusal() = refusal;
    if (isatty(STDERR_FILENO) == 1) {
        static const bool said_at_exit = [] {
            platform::AfterTerminalGivenBack(SayKmsRefusal);
            return true;
        }();
        static_cast<void>(said_at_exit);
    } else {
        SayKmsRefusal();
    }
    return OpenTerminalDisplay();
}

std::unique_ptr<Display> OpenDisplayOf(DisplayKind kind) {
    switch (kind) {
        case DisplayKind::Window: {
            std::unique_ptr<Display> window = OpenNotedWindow();
            return window ? std::move(window) : OpenTerminalInstead();
        }
        case DisplayKind::Terminal:
            return OpenTerminalDisplay();
        case DisplayKind::Kms:
            return OpenKmsOrTerminal();
        case DisplayKind::None:
        case DisplayKind::Headless:
            break;
    }
    return nullptr;
}

class EnvironmentDisplay final : public Display {
  public:
    bool Available() override {
        const DisplayEnvironment environment = ProcessDisplayEnvironment();
        const std::string terminal_refusal = TerminalDisplayRefusal();
        kind_ = DetectDisplay(environment, terminal_refusal.empty(), StandardOutputPlace());
        if (kind_ == DisplayKind::None && TerminalWouldServe(environment)) {
            NoteRefusal(&DisplayRefusals::Terminal, terminal_refusal);
        }
        return kind_ != DisplayKind::None;
    }

    // One window (or terminal) serves every mode opened until graphics is closed, so the
    // detecting opening and the profile's opening show a single picture.
    bool Show(const ScreenImage& screen) override {
        if (kind_ == DisplayKind::None || kind_ == DisplayKind::Headless) {
            return kind_ == DisplayKind::Headless;
        }
        if (!shown_) {
            shown_ = OpenDisplayOf(kind_);
        }
        return shown_ && shown_->Show(screen);
    }

    void Invalidate(const PixelRect& changed) override {
        if (shown_) {
            shown_->Invalidate(changed);
        }
    }

    void TextDrawn(const DrawnText& text) override {
        if (shown_) {
            shown_->TextDrawn(text);
        }
    }

    void AreaCleared(const PixelRect& area) override {
        if (shown_) {
            shown_->AreaCleared(area);
        }
    }

    void Close() override {
        if (shown_) {
            shown_->Close();
        }
        shown_.reset();
    }

  private:
    DisplayKind kind_ = DisplayKind::None;
    std::unique_ptr<Display> shown_;
};

}  // namespace

Display& ProcessDisplay() {
    // Never destroyed: the program's exit path may still show its screen after static
    // destructors have run.
    static Display& display = *new EnvironmentDisplay;
    return display;
}

}  // namespace platform::graphics
