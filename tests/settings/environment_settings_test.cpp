// The clock's settings are taken from the environment when they are read, at start, and kept:
// a change to the environment afterwards changes nothing.

#include "platform/settings/environment_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using platform::ReadEnvironmentSettings;
using platform::Settings;

TEST(EnvironmentSettings, AreReadOnceAndKept) {
    setenv("STN_DISPLAY", "terminal", 1);
    setenv("STN_FULLSCREEN", "1", 1);
    setenv("STN_SCREENSHOT", "/tmp/shot.png", 1);
    unsetenv("STN_TRACE_FRAMES");
    ReadEnvironmentSettings();
    setenv("STN_DISPLAY", "window", 1);
    unsetenv("STN_FULLSCREEN");
    EXPECT_EQ(Settings().DisplayChoice, "terminal");
    EXPECT_TRUE(Settings().FullScreen);
    EXPECT_EQ(Settings().ScreenshotPath, "/tmp/shot.png");
    EXPECT_EQ(Settings().FrameTracePath, "");
}

// Only "1" asks for the whole screen.
TEST(EnvironmentSettings, FullScreenIsOnlyOne) {
    for (const char* value : {"0", "yes", "", "11"}) {
        setenv("STN_FULLSCREEN", value, 1);
        ReadEnvironmentSettings();
        EXPECT_FALSE(Settings().FullScreen) << value;
    }
    unsetenv("STN_FULLSCREEN");
}

}  // namespace
