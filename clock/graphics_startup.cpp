#include "clock/graphics_startup.h"

#include <array>

#include "clock/clock_state.h"
#include "platform/console/console.h"
#include "platform/graphics/graph.h"

namespace {

constexpr int kStartupFailure = 1;
constexpr std::int16_t kDetect = 0;

struct Registration {
    const char* Name = "";
    std::int16_t (*Register)() = nullptr;
};

// Every build registers all three drivers and all three fonts, so detection can open any display
// one of them serves; only Triplex and Small are drawn with.
const std::array<Registration, 6> kRegistrations = {{
    {"CGA", [] { return RegisterDriver(CgaDriver); }},
    {"EGA/VGA", [] { return RegisterDriver(EgaVgaDriver); }},
    {"Herc", [] { return RegisterDriver(HercDriver); }},
    {"Triplex", [] { return RegisterFont(TriplexFont); }},
    {"SansSerif", [] { return RegisterFont(SansSerifFont); }},
    {"Small", [] { return RegisterFont(SmallFont); }},
}};

// The detection pair and the profile pair; the kernel writes into both.
std::int16_t detection_driver = 0;
std::int16_t detection_mode = 0;
std::int16_t profile_driver = 0;
std::int16_t profile_mode = 0;

[[noreturn]] void EndOnInitError(std::int16_t failed_driver) {
    WriteText("Graphics init error: ");
    WriteLine(GraphErrorMsg(failed_driver));
    ExitProgram(kStartupFailure);
}

}  // namespace

void StartGraphics(const DisplayProfile& profile) {
    SavedTextMode = StartupTextMode();
    for (const Registration& registration : kRegistrations) {
        if (registration.Register() < 0) {
            AbortGraphics(registration.Name);
        }
    }

    detection_driver = kDetect;
    InitGraph(detection_driver, detection_mode, "");
    if (GraphResult() != kGrOk) {
        EndOnInitError(detection_driver);
    }

    // Graphics stays open between the two openings.
    profile_driver = profile.GraphDriver;
    profile_mode = profile.GraphMode;
    InitGraph(profile_driver, profile_mode, "");
    if (GraphResult() != kGrOk) {
        EndOnInitError(profile_driver);
    }
}

void AbortGraphics(const Text& name) {
    WriteText(name);
    WriteText(": ");
    WriteLine(GraphErrorMsg(GraphResult()));
    ExitProgram(kStartupFailure);
}
