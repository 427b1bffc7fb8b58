#pragma once

// Where the kernel's screen is shown: a window on the desktop, the terminal the program runs in,
// or nowhere (headless: the screen lives only in memory, for tests and screenshots).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/framebuffer.h"
#include "platform/graphics/graph_driver.h"

namespace platform::graphics {

struct ScreenImage {
    const Framebuffer* Pixels = nullptr;
    const GraphMode* Mode = nullptr;  // its palette colours the pixels
};

// A text the kernel stroked, for a display that shows small texts in characters of its own.
struct DrawnText {
    std::string_view Characters;
    PixelRect Box;  // across its advance, down from the capitals' top to the baseline
    PixelRect Ink;  // the pixels its strokes reached
    std::uint8_t Colour = 0;
};

class Display {
  public:
    virtual ~Display() = default;
    // Whether there is anywhere to show a screen at all.
    virtual bool Available() = 0;
    // Shows `screen` from now on, at its mode's size; false when that cannot be done.
    virtual bool Show(const ScreenImage& screen) = 0;
    // The pixels in `changed` took other colours since the screen was last shown.
    virtual void Invalidate(const PixelRect& changed) = 0;
    // A text was stroked into the screen (after its pixels were invalidated).
    virtual void TextDrawn(const DrawnText&) {}
    // `area` was filled with the background: the texts in it are gone.
    virtual void AreaCleared(const PixelRect&) {}
    // Graphics is closed: the screen is shown no more.
    virtual void Close() = 0;
};

enum class DisplayKind { None, Window, Terminal, Headless, Kms };

// Where the program's terminal is: one of this machine's own virtual consoles, or elsewhere (a
// terminal window, a multiplexer, a remote login).
enum class TerminalPlace { Elsewhere, VirtualConsole };

// The settings that say what display the process has; empty when not set.
struct DisplayEnvironment {
    std::string_view VideoDriver;     // SDL_VIDEODRIVER
    std::string_view X11Display;      // DISPLAY
    std::string_view WaylandDisplay;  // WAYLAND_DISPLAY
    std::string_view Choice;          // STN_DISPLAY: "window", "terminal" or "kms"
};

// One setting of the process's environment; empty when not set.
std::string_view EnvironmentSetting(const char* name);

DisplayEnvironment ProcessDisplayEnvironment();
// `terminal_usable`: standard output is a terminal that can show the screen (TerminalDisplayRefusal
// is empty). `place`: where standard output's terminal is.
DisplayKind DetectDisplay(const DisplayEnvironment& environment, bool terminal_usable,
                          TerminalPlace place);

// A window to show the screen in; nullptr when the desktop refuses one, with SDL's reason in
// `refusal`. The window is the key source while it exists and closes when destroyed.
std::unique_ptr<Display> OpenWindow(std::string& refusal);

// The screen drawn in the terminal the console lends; nullptr when it lends none.
std::unique_ptr<Display> OpenTerminalDisplay();
// Why the console has no terminal that can show the screen ("the terminal is 79x24; the clock
// needs 80x24"); empty when it has one large enough.
std::string TerminalDisplayRefusal();

// The process's own display, as its environment says: a window opened at the first Show and
// closed at Close, memory only when headless, or none.
Display& ProcessDisplay();

}  // namespace platform::graphics
