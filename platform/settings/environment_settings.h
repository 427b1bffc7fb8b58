#pragma once

// The clock's own settings in the process environment, read once when the program starts into
// one record that the rest of the program asks. The libraries' settings (DISPLAY,
// SDL_VIDEODRIVER, TERM) are theirs and are not kept here.

#include <string>

namespace platform {

struct EnvironmentSettings {
    std::string DisplayChoice;   // STN_DISPLAY: "window" or "terminal"; empty when not set
    bool FullScreen = false;     // STN_FULLSCREEN=1: the whole screen rather than a window
    std::string ScreenshotPath;  // STN_SCREENSHOT: a PNG of the screen when the display ends
    std::string FrameTracePath;  // STN_TRACE_FRAMES: a line appended there for each frame
};

// Reads the settings from the process environment; a program does so once, at its start.
void ReadEnvironmentSettings();

// The settings last read; all empty before the first read.
const EnvironmentSettings& Settings();

}  // namespace platform
