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

// Why the desktop refused the latest window; empty once one opened. Never destroyed: it is said
// at the program's end.
std::string& WindowRefusal() {
    static std::string& refusal = *new std::string;
    return refusal;
}

// Said once the terminal is given back, so that it stands under the line that reported the
// failure on the screen.
void SayWindowRefusal() {
    if (!WindowRefusal().empty()) {
        std::fprintf(stderr, "Cannot open a window: %s\n", WindowRefusal().c_str());
    }
}

void NoteWindowRefusal(const std::string& refusal) {
    static const bool said_at_exit = [] {
        platform::AfterTerminalGivenBack(SayWindowRefusal);
        return true;
    }();
    static_cast<void>(said_at_exit);
    WindowRefusal() = refusal;
}

std::unique_ptr<Display> OpenNotedWindow() {
    std::string refusal;
    std::unique_ptr<Display> window = OpenWindow(refusal);
    NoteWindowRefusal(window ? std::string() : refusal);
    return window;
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
        case DisplayKind::Window:
            return OpenNotedWindow();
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
        const TerminalPlace place = platform::IsVirtualConsole(STDOUT_FILENO)
                                        ? TerminalPlace::VirtualConsole
                                        : TerminalPlace::Elsewhere;
        kind_ = DetectDisplay(ProcessDisplayEnvironment(), TerminalDisplayUsable(), place);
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
