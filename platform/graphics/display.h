#pragma once

// Where the kernel's screen is shown: a window on the desktop, or nowhere (headless: the
// screen lives only in memory, for tests and screenshots).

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

class Display {
  public:
    virtual ~Display() = default;
    // Whether there is anywhere to show a screen at all.
    virtual bool Available() = 0;
    // Shows `screen` from now on, at its mode's size; false when that cannot be done.
    virtual bool Show(const ScreenImage& screen) = 0;
    // The pixels in `changed` took other colours since the screen was last shown.
    virtual void Invalidate(const PixelRect& changed) = 0;
    // Graphics is closed: the screen is shown no more.
    virtual void Close() = 0;
};

enum class DisplayKind { None, Window, Headless };

// The settings that say what display the process has; empty when not set.
struct DisplayEnvironment {
    std::string_view VideoDriver;     // SDL_VIDEODRIVER
    std::string_view X11Display;      // DISPLAY
    std::string_view WaylandDisplay;  // WAYLAND_DISPLAY
};

// One setting of the process's environment; empty when not set.
std::string_view EnvironmentSetting(const char* name);

DisplayEnvironment ProcessDisplayEnvironment();
DisplayKind DetectDisplay(const DisplayEnvironment& environment);

// A window to show the screen in; nullptr when the desktop refuses one, with SDL's reason in
// `refusal`. The window is the key source while it exists and closes when destroyed.
std::unique_ptr<Display> OpenWindow(std::string& refusal);

// The process's own display, as its environment says: a window opened at the first Show and
// closed at Close, memory only when headless, or none.
Display& ProcessDisplay();

}  // namespace platform::graphics
