/*
 * Draws into an indexed-colour screen held in memory and tells the display which part of it
 * changed. InitGraph goes through OpenGraphics, which checks display, driver and mode before
 * OpenMode resets the drawing state and the display is shown the screen. The drawing calls need
 * graphics to be open, shift their coordinates by the viewport's corner and finish by reporting
 * the changed pixels. Failures are not thrown but kept in one status that GraphResult reads and
 * clears. RestoreCrtMode or, at program exit, EndAtExit ends the session and saves a screenshot if
 * one is wanted.
 */
#include "platform/graphics/graph_kernel.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/graphics/graph.h"
#include "platform/graphics/screenshot.h"
#include "platform/settings/environment_settings.h"

namespace platform::graphics {
namespace {

constexpr std::int16_t kDetect = 0;
constexpr std::int16_t kDetectedDriver = 9;  // any usable display counts as a VGA adapter
constexpr std::int16_t kDetectedMode = 2;
constexpr int kLargestSize = 10;

}  // namespace

// Returns the status as well, so a caller can record and return it in one statement. A later
// failure replaces an earlier one that was not read.
std::int16_t GraphicsKernel::Fail(std::int16_t status) {
    status_ = status;
    return status;
}

bool GraphicsKernel::RequireGraphics() {
    if (!open_) {
        Fail(kGrNoInitGraph);
        return false;
    }
    return true;
}

// Only the rectangle that changed goes to the display: the window converts and sends no more.
void GraphicsKernel::ScreenChanged() {
    // TakeChanged also empties the record, so a change is reported once. Drawing the same pixels
    // again leaves it empty, and the display is not told.
    const PixelRect changed = screen_.TakeChanged();
    if (!changed.Empty()) {
        display_.Invalidate(changed);
    }
}

bool GraphicsKernel::IsRegistered(const GraphDriver& driver) const {
    // Compares addresses, not contents: a copy of a registered driver counts as another driver.
    // The list only points to the drivers, so they have to outlive the kernel.
    return std::find(drivers_.begin(), drivers_.end(), &driver) != drivers_.end();
}

// No loadable driver format exists, so a driver file found under the path can only be refused;
// it is looked at, never opened.
std::int16_t GraphicsKernel::SeekDriverFile(const GraphDriver& driver, const Text& path) {
    // Kept before the search, because GraphErrorMsg names the file for both results below.
    driver_file_name_ = Text(driver.FileName);
    std::string file = path.ToString();
    // An empty path gets no slash, which would turn it into the root directory; the bare file name
    // is then sought in the current directory. The path "drivers" becomes "drivers/" plus the
    // name.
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

// Needs an open mode, which the drawing calls check first. With 16 colours the number wraps, so 17
// draws as 1; with other counts it stops at the last colour, so 7 in a two-colour mode draws as 1.
std::uint8_t GraphicsKernel::DrawingColour() const {
    const int colours = mode_->ColourCount;
    if (colours == 16) {
        return static_cast<std::uint8_t>(colour_ & 0x0F);
    }
    return static_cast<std::uint8_t>(std::min<int>(colour_, colours - 1));
}

// Where drawing may reach: the viewport with clipping on, else the whole screen.
PixelRect GraphicsKernel::DrawingClip() const {
    return view_.Clip ? view_.Area : screen_.Bounds();
}

// Puts viewport, colour, text style and justification back to their defaults, so settings made
// before InitGraph are lost. Registered drivers and fonts stay.
void GraphicsKernel::OpenMode(const GraphMode& mode) {
    open_ = true;
    mode_ = &mode;
    screen_.Reset(mode.Width, mode.Height);
    // The display is given the whole new screen at Show.
    screen_.TakeChanged();
    view_ = {screen_.Bounds(), true};
    colour_ = static_cast<std::uint16_t>(mode.ColourCount - 1);
    style_ = {&BuiltinFont, 1};
    justification_ = TextJustification{};
}

// With STN_SCREENSHOT=/path/file.png set, the screen is kept as a picture when the display ends.
void GraphicsKernel::TakeScreenshot() const {
    const std::string& path = Settings().ScreenshotPath;
    if (path.empty()) {
        return;
    }
    if (!SaveScreenshot(path, {&screen_, mode_})) {
        std::fprintf(stderr, "Cannot write the screenshot %s\n", path.c_str());
    }
}

// Clearing open_ makes a second call do nothing, and after RestoreCrtMode no second picture is
// taken. The display is not closed here.
void GraphicsKernel::EndAtExit() {
    if (open_) {
        TakeScreenshot();
        open_ = false;
    }
}

// The order of the checks decides which error is reported. Until OpenMode runs, a failure leaves a
// screen that is already open as it was.
std::int16_t GraphicsKernel::OpenGraphics(std::int16_t driver_number, std::int16_t mode_number,
                                          const Text& path) {
    if (!display_.Available()) {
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
    // Comes before Show, which is handed pointers to the screen and the mode and needs both filled
    // in. If Show fails, graphics is closed, even if it was open before this call.
    OpenMode(*mode);
    if (!display_.Show({&screen_, mode_})) {
        open_ = false;
        display_.Close();
        return kGrNotDetected;
    }
    return kGrOk;
}

std::int16_t GraphicsKernel::RegisterDriver(const GraphDriver& driver) {
    if (open_) {
        return Fail(kGrError);
    }
    if (driver.Signature != kGraphDriverSignature || driver.Modes == nullptr ||
        driver.ModeCount < 1) {
        return Fail(kGrInvalidDriver);
    }
    // Registering a driver twice is no error: it gives the same number again and adds nothing.
    if (!IsRegistered(driver)) {
        drivers_.push_back(&driver);
    }
    return driver.Number;
}

std::int16_t GraphicsKernel::RegisterFont(const StrokeFont& font) {
    // The range check keeps the index into fonts_ valid. Numbers start at 1 because SetTextStyle
    // takes 0 as the built-in font.
    if (font.Signature != kStrokeFontSignature || font.Number < 1 ||
        font.Number > kHighestFontNumber || font.GlyphSet == nullptr ||
        font.GlyphSet->GlyphCount != kGlyphCount) {
        return Fail(kGrInvalidFont);
    }
    // A second font with the same number replaces the first, but a text style already set keeps
    // pointing to the old one until SetTextStyle is called again.
    fonts_[static_cast<std::size_t>(font.Number)] = &font;
    return font.Number;
}

void GraphicsKernel::InitGraph(std::int16_t& driver, std::int16_t& mode, const Text& path) {
    // Notes the mode that was open before this call, or none, for RestoreCrtMode to pick up.
    recorded_ = {};
    if (open_) {
        recorded_ = {true, mode_->DriverNumber, mode_->ModeNumber};
    }
    std::int16_t driver_number = driver;
    std::int16_t mode_number = mode;
    // Detection ignores the caller's mode: driver 0 with whatever mode becomes driver 9, mode 2.
    if (driver_number == kDetect) {
        driver_number = kDetectedDriver;
        mode_number = kDetectedMode;
    }
    const std::int16_t status = OpenGraphics(driver_number, mode_number, path);
    // Set on success too, so a failure left over from before is cleared.
    status_ = status;
    if (status != kGrOk) {
        // The caller learns of the failure through `driver`, while `mode` keeps its value.
        driver = status;
        return;
    }
    driver = driver_number;
    mode = mode_number;
}

std::int16_t GraphicsKernel::GraphResult() {
    const std::int16_t status = status_;
    // Reading clears the status, so a second call in a row gives kGrOk; a caller that needs the
    // value twice has to store it.
    status_ = kGrOk;
    return status;
}

// The driver's file name comes from the last search in SeekDriverFile, whatever error code is
// passed in.
Text GraphicsKernel::GraphErrorMsg(std::int16_t error_code) const {
    switch (error_code) {
        case kGrOk:
            return "No error";
        case kGrNoInitGraph:
            return "Graphics not installed";
        case kGrNotDetected:
            return "Graphics hardware not detected";
        case kGrFileNotFound:
            return "Device driver file not found (" + driver_file_name_ + ")";
        case kGrInvalidDriver:
            return "Invalid device driver file (" + driver_file_name_ + ")";
        case kGrNoLoadMem:
            return "Not enough memory to load driver";
        case kGrNoScanMem:
            return "Out of memory in scan fill";
        case kGrNoFloodMem:
            return "Out of memory in flood fill";
        case kGrFontNotFound:
            return "Font file not found (" + font_file_name_ + ")";
        case kGrNoFontMem:
            return "Not enough memory to load font";
        case kGrInvalidMode:
            return "Invalid graphics mode for selected driver";
        case kGrError:
            return "Graphics error";
        case kGrIOError:
            return "Graphics I/O error";
        case kGrInvalidFont:
            return "Invalid font file (" + font_file_name_ + ")";
        case kGrInvalidFontNum:
            return "Invalid font number";
        case kGrInvalidVersion:
            return "Invalid version";
        default:
            return "Graphics error (" + IntegerToText(error_code) + ")";
    }
}

void GraphicsKernel::SetViewPort(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                                 bool clip) {
    if (!RequireGraphics()) {
        return;
    }
    const PixelRect screen = screen_.Bounds();
    // Both corners belong to the viewport, so on a screen 640 wide x2 may be 639 at most, and x1
    // equal to x2 gives a single column. A refused call leaves the old viewport in force.
    if (x1 < 0 || y1 < 0 || x2 > screen.Right || y2 > screen.Bottom || x1 > x2 || y1 > y2) {
        Fail(kGrError);
        return;
    }
    view_ = {{x1, y1, x2, y2}, clip};
}

void GraphicsKernel::ClearViewPort() {
    if (!RequireGraphics()) {
        return;
    }
    // Fills the whole viewport, also when clipping is off.
    screen_.Fill(view_.Area, 0);
    ScreenChanged();
    // Sent even if no pixel changed, because a display may keep its own list of the texts in the
    // area.
    display_.AreaCleared(view_.Area);
}

void GraphicsKernel::SetTextStyle(std::int16_t font, std::int16_t direction, std::int16_t size) {
    // A wrong direction leaves the style alone, whereas an unknown or unregistered font below
    // falls back to the built-in one at size 1.
    if (direction != kHorizontalText) {
        // Only horizontal text is drawn.
        Fail(kGrError);
        return;
    }
    const StrokeFont* chosen = nullptr;
    if (font == 0) {
        chosen = &BuiltinFont;
    } else if (font > 0 && font <= kHighestFontNumber) {
        chosen = fonts_[static_cast<std::size_t>(font)];
    }
    if (chosen == nullptr) {
        Fail(kGrInvalidFontNum);
        style_ = {&BuiltinFont, 1};
        return;
    }
    // Sizes out of range are no error: 0 becomes 1 and 12 becomes 10.
    style_ = {chosen, std::clamp<int>(size, 1, kLargestSize)};
}

void GraphicsKernel::SetTextJustify(std::int16_t horizontal, std::int16_t vertical) {
    if (horizontal < kLeftText || horizontal > kRightText || vertical < kBottomText ||
        vertical > kTopText) {
        Fail(kGrError);
        return;
    }
    justification_ = {horizontal, vertical};
}

void GraphicsKernel::SetColor(std::uint16_t color) {
    // Stored as given; DrawingColour fits it to the mode's colours when something is drawn.
    colour_ = color;
}

void GraphicsKernel::OutTextXY(std::int16_t x, std::int16_t y, const Text& text) {
    if (!RequireGraphics()) {
        return;
    }
    const std::uint8_t colour = DrawingColour();
    // The position counts from the viewport's corner, with or without clipping: x = 10 in a
    // viewport that starts at 100 is drawn at 110.
    const TextExtent drawn = DrawText(screen_, DrawingClip(), style_, justification_,
                                      view_.Area.Left + x, view_.Area.Top + y, text, colour);
    ScreenChanged();
    // The characters are only a view of the caller's text, so a display that wants them later has
    // to copy them.
    display_.TextDrawn({text.View(), drawn.Box, drawn.Ink, colour});
}

void GraphicsKernel::Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    if (!RequireGraphics()) {
        return;
    }
    // Opposite corners may come in either order: x1 = 30 and x2 = 10 give left 10 and right 30.
    const int left = view_.Area.Left + std::min(x1, x2);
    const int right = view_.Area.Left + std::max(x1, x2);
    const int top = view_.Area.Top + std::min(y1, y2);
    const int bottom = view_.Area.Top + std::max(y1, y2);
    const PixelRect clip = DrawingClip();
    const std::uint8_t colour = DrawingColour();
    // Each side is clipped by itself, so a rectangle reaching past the clip loses the outer parts
    // and is not squeezed to fit.
    DrawLine(screen_, clip, left, top, right, top, colour);
    DrawLine(screen_, clip, left, bottom, right, bottom, colour);
    DrawLine(screen_, clip, left, top, left, bottom, colour);
    DrawLine(screen_, clip, right, top, right, bottom, colour);
    ScreenChanged();
}

// Does nothing when graphics is already closed and sets no error. The picture is saved before the
// display closes.
void GraphicsKernel::RestoreCrtMode() {
    if (!open_) {
        return;
    }
    restored_ = recorded_;
    TakeScreenshot();
    open_ = false;
    display_.Close();
}

}  // namespace platform::graphics
