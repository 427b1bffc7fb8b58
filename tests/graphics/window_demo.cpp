// Opens graphics as the clock does, shows a text, and ends on a key: the program that the
// window process test drives.

#include <cstdint>

#include "platform/console/console.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_test_seam.h"
#include "platform/settings/environment_settings.h"

namespace {

void OpenOrEnd(std::int16_t driver, std::int16_t mode) {
    InitGraph(driver, mode, "");
    if (GraphResult() != kGrOk) {
        WriteText("Graphics init error: ");
        WriteLine(GraphErrorMsg(driver));
        ExitProgram(1);
    }
}

}  // namespace

int main() {
    platform::ReadEnvironmentSettings();
    StartConsole();
    platform::testing::RegisterEverything();
    OpenOrEnd(0, 0);
    OpenOrEnd(9, 2);
    SetTextJustify(1, 1);
    SetTextStyle(1, 0, 10);
    SetColor(11);
    OutTextXY(320, 200, "W1AW");
    SetColor(6);
    Rectangle(0, 0, 639, 479);
    while (!KeyPressed()) {
    }
    if (ReadKey() == 0) {
        ReadKey();
    }
    RestoreCrtMode();
    ExitProgram(0);
}
