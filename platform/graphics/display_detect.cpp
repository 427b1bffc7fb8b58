#include <cstdlib>

#include "platform/graphics/display.h"
#include "platform/settings/environment_settings.h"

namespace platform::graphics {

std::string_view EnvironmentSetting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

DisplayEnvironment ProcessDisplayEnvironment() {
    return {EnvironmentSetting("SDL_VIDEODRIVER"), EnvironmentSetting("DISPLAY"),
            EnvironmentSetting("WAYLAND_DISPLAY"), Settings().DisplayChoice};
}

DisplayKind DetectDisplay(const DisplayEnvironment& environment, bool terminal_usable,
                          TerminalPlace place) {
    if (environment.Choice == "kms") {
        return DisplayKind::Kms;
    }
    if (environment.Choice == "terminal") {
        return terminal_usable ? DisplayKind::Terminal : DisplayKind::None;
    }
    if (environment.VideoDriver == "dummy" || environment.VideoDriver == "offscreen") {
        return DisplayKind::Headless;
    }
    // A console without a desktop is used only when asked for by name: taking over the screen of
    // whoever sits at the machine is not something to do on a guess.
    if (environment.VideoDriver == "kmsdrm") {
        return DisplayKind::Window;
    }
    if (!environment.X11Display.empty() || !environment.WaylandDisplay.empty()) {
        return DisplayKind::Window;
    }
    // Without a window system the terminal shows the screen, unless the window was insisted on
    // or a video driver of SDL's was chosen by name.
    if (environment.Choice == "window" || !environment.VideoDriver.empty() || !terminal_usable) {
        return DisplayKind::None;
    }
    // The console's own screen shows the picture itself; a terminal anywhere else its cells.
    return place == TerminalPlace::VirtualConsole ? DisplayKind::Kms : DisplayKind::Terminal;
}

}  // namespace platform::graphics
