#include "platform/graphics/graph.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/graphics/display.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/graph_driver.h"
#include "platform/graphics/graph_test_seam.h"
#include "platform/graphics/screenshot.h"
#include "platform/graphics/stroke_font.h"
#include "platform/graphics/stroke_fonts.h"
#include "platform/graphics/stroke_text.h"

namespace platform::graphics {
namespace {

constexpr std::int16_t kDetect = 0;
constexpr std::int16_t kDetectedDriver = 9;  // any usable display counts as a VGA adapter
constexpr std::int16_t kDetectedMode = 2;
constexpr int kHighestFontNumber = 10;
constexpr int kLargestSize = 10;

struct Viewport {
    PixelRect Area;
    bool Clip = true;
};

// Everything the kernel knows, program-wide as the programs' own records are.
struct Kernel {
    std::vector<const GraphDriver*> Drivers;
    std::array<const StrokeFont*, kHighestFontNumber + 1> Fonts{};
    std::int16_t Status = kGrOk;
    Text DriverFileName;
    Text FontFileName;

    bool Open = false;
    const GraphMode* Mode = nullptr;
    Framebuffer Screen;
    Viewport View;
    std::uint16_t Colour = 0;
    TextStyle Style{&BuiltinFont, 1};
    TextJustification Justification;

    platform::testing::RecordedDisplayMode Recorded;
    platform::testing::RecordedDisplayMode Restored;
    bool HeadlessOnly = false;
    bool ExitHookSet = false;
    std::unique_ptr<Display> Window;
};

// Never destroyed, so that the exit hook still finds it after static destructors have run.
Kernel& State() {
    static Kernel& kernel = *new Kernel;
    return kernel;
}

std::int16_t Fail(std::int16_t status) {
    State().Status = status;
    return status;
}

void ScreenChanged() {
    Kernel& kernel = State();
    if (kernel.Window && kernel.Screen.TakeChanged()) {
        kernel.Window->Invalidate();
    }
}

bool IsRegistered(const GraphDriver& driver) {
    const auto& drivers = State().Drivers;
    return std::find(drivers.begin(), drivers.end(), &driver) != drivers.end();
}

// No loadable driver format exists, so a driver file found under the path can only be refused;
// it is looked at, never opened.
std::int16_t SeekDriverFile(const GraphDriver& driver, const Text& path) {
    Kernel& kernel = State();
    kernel.DriverFileName = Text(driver.FileName);
    std::string file = path.ToString();
    if (!file.empty() && file.back() != '/') {
        file += '/';
    }
    file += driver.FileName;
    struct stat status {};
    if (stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        return kGrInvalidDriver;
    }
    return kGrFileNotFound;
}

std::uint8_t DrawingColour() {
    const Kernel& kernel = State();
    const int colours = kernel.Mode->ColourCount;
    if (colours == 16) {
        return static_cast<std::uint8_t>(kernel.Colour & 0x0F);
    }
    return static_cast<std::uint8_t>(std::min<int>(kernel.Colour, colours - 1));
}

// Where drawing may reach: the viewport with clipping on, else the whole screen.
PixelRect DrawingClip() {
    const Kernel& kernel = State();
    return kernel.View.Clip ? kernel.View.Area : kernel.Screen.Bounds();
}

bool RequireGraphics() {
    if (!State().Open) {
        Fail(kGrNoInitGraph);
        return false;
    }
    return true;
}

void OpenMode(const GraphMode& mode) {
    Kernel& kernel = State();
    kernel.Open = true;
    kernel.Mode = &mode;
    kernel.Screen.Reset(mode.Width, mode.Height);
    kernel.View = {kernel.Screen.Bounds(), true};
    kernel.Colour = static_cast<std::uint16_t>(mode.ColourCount - 1);
    kernel.Style = {&BuiltinFont, 1};
    kernel.Justification = {0, 2};
}

void CloseGraphics() {
    Kernel& kernel = State();
    kernel.Open = false;
    kernel.Window.reset();
}

// With STN_SCREENSHOT=/path/file.png set, the screen is kept as a picture when the display ends.
void TakeScreenshot() {
    const char* path = std::getenv("STN_SCREENSHOT");
    const Kernel& kernel = State();
    if (path == nullptr || *path == '\0') {
        return;
    }
    if (!SaveScreenshot(path, {&kernel.Screen, kernel.Mode})) {
        std::fprintf(stderr, "Cannot write the screenshot %s\n", path);
    }
}

// However the program ends while graphics is open, the picture is kept. The window is left for
// the process's end to close: the program may be ending because the desktop went away, and then
// closing it would wait forever on a display that is no longer there.
void EndGraphicsAtExit() {
    Kernel& kernel = State();
    if (kernel.Open) {
        TakeScreenshot();
        kernel.Open = false;
    }
}

std::int16_t OpenGraphics(std::int16_t driver_number, std::int16_t mode_number, const Text& path) {
    Kernel& kernel = State();
    const DisplayKind display =
        kernel.HeadlessOnly ? DisplayKind::Headless : DetectDisplay(ProcessDisplayEnvironment());
    if (display == DisplayKind::None) {
        return kGrNotDetected;
    }
    const GraphDriver* driver = DriverFor(driver_number);
    if (driver == nullptr) {
        return kGrNotDetected;
    }
    if (!IsRegistered(*driver)) {
        return SeekDriverFile(*driver, path);
    }
    const GraphMode* mode = FindMode(*driver, driver_number, mode_number);
    if (mode == nullptr) {
        return kGrInvalidMode;
    }
    if (display == DisplayKind::Window && !kernel.Window) {
        kernel.Window = OpenWindow();
        if (!kernel.Window) {
            return kGrNotDetected;
        }
    }
    if (!kernel.ExitHookSet) {
        platform::AtProgramExit(&EndGraphicsAtExit);
        kernel.ExitHookSet = true;
    }
    OpenMode(*mode);
    if (kernel.Window && !kernel.Window->Show({&kernel.Screen, kernel.Mode})) {
        CloseGraphics();
        return kGrNotDetected;
    }
    return kGrOk;
}

}  // namespace
}  // namespace platform::graphics

using namespace platform::graphics;

std::int16_t RegisterDriver(const GraphDriver& driver) {
    Kernel& kernel = State();
    if (kernel.Open) {
        return Fail(kGrError);
    }
    if (driver.Signature != kGraphDriverSignature || driver.Modes == nullptr ||
        driver.ModeCount < 1) {
        return Fail(kGrInvalidDriver);
    }
    if (!IsRegistered(driver)) {
        kernel.Drivers.push_back(&driver);
    }
    return driver.Number;
}

std::int16_t RegisterFont(const StrokeFont& font) {
    if (font.Signature != kStrokeFontSignature || font.Number < 1 ||
        font.Number > kHighestFontNumber || font.GlyphSet == nullptr ||
        font.GlyphSet->GlyphCount != kGlyphCount) {
        return Fail(kGrInvalidFont);
    }
    State().Fonts[static_cast<std::size_t>(font.Number)] = &font;
    return font.Number;
}

void InitGraph(std::int16_t& driver, std::int16_t& mode, const Text& path) {
    Kernel& kernel = State();
    kernel.Recorded = {};
    if (kernel.Open) {
        kernel.Recorded = {true, kernel.Mode->DriverNumber, kernel.Mode->ModeNumber};
    }
    std::int16_t driver_number = driver;
    std::int16_t mode_number = mode;
    if (driver_number == kDetect) {
        driver_number = kDetectedDriver;
        mode_number = kDetectedMode;
    }
    const std::int16_t status = OpenGraphics(driver_number, mode_number, path);
    kernel.Status = status;
    if (status != kGrOk) {
        driver = status;
        return;
    }
    driver = driver_number;
    mode = mode_number;
}

std::int16_t GraphResult() {
    Kernel& kernel = State();
    const std::int16_t status = kernel.Status;
    kernel.Status = kGrOk;
    return status;
}

Text GraphErrorMsg(std::int16_t error_code) {
    const Kernel& kernel = State();
    switch (error_code) {
        case kGrOk:
            return "No error";
        case kGrNoInitGraph:
            return "Graphics not installed";
        case kGrNotDetected:
            return "Graphics hardware not detected";
        case kGrFileNotFound:
            return "Device driver file not found (" + kernel.DriverFileName + ")";
        case kGrInvalidDriver:
            return "Invalid device driver file (" + kernel.DriverFileName + ")";
        case kGrNoLoadMem:
            return "Not enough memory to load driver";
        case kGrNoScanMem:
            return "Out of memory in scan fill";
        case kGrNoFloodMem:
            return "Out of memory in flood fill";
        case kGrFontNotFound:
            return "Font file not found (" + kernel.FontFileName + ")";
        case kGrNoFontMem:
            return "Not enough memory to load font";
        case kGrInvalidMode:
            return "Invalid graphics mode for selected driver";
        case kGrError:
            return "Graphics error";
        case kGrIOError:
            return "Graphics I/O error";
        case kGrInvalidFont:
            return "Invalid font file (" + kernel.FontFileName + ")";
        case kGrInvalidFontNum:
            return "Invalid font number";
        case kGrInvalidVersion:
            return "Invalid version";
        default:
            return "Graphics error (" + IntegerToText(error_code) + ")";
    }
}

void SetViewPort(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, bool clip) {
    if (!RequireGraphics()) {
        return;
    }
    Kernel& kernel = State();
    const PixelRect screen = kernel.Screen.Bounds();
    if (x1 < 0 || y1 < 0 || x2 > screen.Right || y2 > screen.Bottom || x1 > x2 || y1 > y2) {
        Fail(kGrError);
        return;
    }
    kernel.View = {{x1, y1, x2, y2}, clip};
}

void ClearViewPort() {
    if (!RequireGraphics()) {
        return;
    }
    Kernel& kernel = State();
    kernel.Screen.Fill(kernel.View.Area, 0);
    ScreenChanged();
}

void SetTextStyle(std::int16_t font, std::int16_t direction, std::int16_t size) {
    Kernel& kernel = State();
    if (direction != kHorizontalText) {
        // Only horizontal text is drawn.
        Fail(kGrError);
        return;
    }
    const StrokeFont* chosen = nullptr;
    if (font == 0) {
        chosen = &BuiltinFont;
    } else if (font > 0 && font <= kHighestFontNumber) {
        chosen = kernel.Fonts[static_cast<std::size_t>(font)];
    }
    if (chosen == nullptr) {
        Fail(kGrInvalidFontNum);
        kernel.Style = {&BuiltinFont, 1};
        return;
    }
    kernel.Style = {chosen, std::clamp<int>(size, 1, kLargestSize)};
}

void SetTextJustify(std::int16_t horizontal, std::int16_t vertical) {
    if (horizontal < kLeftText || horizontal > kRightText || vertical < kBottomText ||
        vertical > kTopText) {
        Fail(kGrError);
        return;
    }
    State().Justification = {horizontal, vertical};
}

void SetColor(std::uint16_t color) {
    State().Colour = color;
}

void OutTextXY(std::int16_t x, std::int16_t y, const Text& text) {
    if (!RequireGraphics()) {
        return;
    }
    Kernel& kernel = State();
    DrawText(kernel.Screen, DrawingClip(), kernel.Style, kernel.Justification,
             kernel.View.Area.Left + x, kernel.View.Area.Top + y, text, DrawingColour());
    ScreenChanged();
}

void Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    if (!RequireGraphics()) {
        return;
    }
    Kernel& kernel = State();
    const int left = kernel.View.Area.Left + std::min(x1, x2);
    const int right = kernel.View.Area.Left + std::max(x1, x2);
    const int top = kernel.View.Area.Top + std::min(y1, y2);
    const int bottom = kernel.View.Area.Top + std::max(y1, y2);
    const PixelRect clip = DrawingClip();
    const std::uint8_t colour = DrawingColour();
    DrawLine(kernel.Screen, clip, left, top, right, top, colour);
    DrawLine(kernel.Screen, clip, left, bottom, right, bottom, colour);
    DrawLine(kernel.Screen, clip, left, top, left, bottom, colour);
    DrawLine(kernel.Screen, clip, right, top, right, bottom, colour);
    ScreenChanged();
}

void RestoreCrtMode() {
    Kernel& kernel = State();
    if (!kernel.Open) {
        return;
    }
    kernel.Restored = kernel.Recorded;
    TakeScreenshot();
    CloseGraphics();
}

namespace platform::testing {

void UseHeadlessGraphics() {
    State().HeadlessOnly = true;
}

void ResetGraphics() {
    Kernel& kernel = State();
    const bool headless_only = kernel.HeadlessOnly;
    const bool exit_hook_set = kernel.ExitHookSet;
    kernel.Window.reset();
    kernel = Kernel{};
    kernel.HeadlessOnly = headless_only;
    kernel.ExitHookSet = exit_hook_set;
}

FramebufferView Framebuffer() {
    const auto& screen = State().Screen;
    return {screen.Width(), screen.Height(), screen.Pixels()};
}

RecordedDisplayMode LastRestoredMode() {
    return State().Restored;
}

void RegisterEverything() {
    RegisterDriver(CgaDriver);
    RegisterDriver(EgaVgaDriver);
    RegisterDriver(HercDriver);
    RegisterFont(TriplexFont);
    RegisterFont(SansSerifFont);
    RegisterFont(SmallFont);
}

}  // namespace platform::testing
