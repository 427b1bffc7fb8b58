#pragma once

// Where the kernel's screen is shown: a window on the desktop, or nowhere (headless: the
// screen lives only in memory, for tests and screenshots).

#include <memory>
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
    // Shows `screen` from now on, at its mode's size; false when that cannot be done.
    virtual bool Show(const ScreenImage& screen) = 0;
    // The screen's pixels have changed since it was last shown.
    virtual void Invalidate() = 0;
};

enum class DisplayKind { None, Window, Headless };

// The settings that say what display the process has; empty when not set.
struct DisplayEnvironment {
    std::string_view VideoDriver;     // SDL_VIDEODRIVER
    std::string_view X11Display;      // DISPLAY
    std::string_view WaylandDisplay;  // WAYLAND_DISPLAY
};

DisplayEnvironment ProcessDisplayEnvironment();
DisplayKind DetectDisplay(const DisplayEnvironment& environment);

// A window to show the screen in; nullptr when the desktop refuses one. The window is the key
// source while it exists and closes when destroyed.
std::unique_ptr<Display> OpenWindow();

}  // namespace platform::graphics
