// The statuses and messages the kernel's calls leave behind, and which modes open.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/graphics/display.h"
#include "platform/graphics/graph_driver.h"
#include "platform/graphics/stroke_font.h"
#include "tests/graphics/graph_fixture.h"
#include "tests/support/scratch_folder.h"

namespace graphics_test {
namespace {

using platform::graphics::DetectDisplay;
using platform::graphics::DisplayKind;
using platform::graphics::TerminalPlace;

// Checks what the graphics calls leave in the shared status, which driver and mode pairs open, and
// what display is chosen for a given environment. Registered drivers and fonts, the open mode, the
// last status and the file name quoted in messages outlive a single call, so the tables reset
// graphics before each row that opens or registers something. GraphResult hands over the status
// and clears it, so a test that needs the code twice keeps it in a variable. InitGraph takes the
// driver and mode by reference and writes back the detected pair or the failure code.
// DetectDisplay gets its facts as arguments, so its table needs no graphics at all.
TEST(GraphErrorMsgTest, GivesEachCodesText) {
    struct Row {
        std::int16_t Code;
        const char* Message;
    };
    // Codes with no text of their own, such as -15, -99 and the positive 1, fall back to the
    // general wording with the number in brackets, while -11 itself has no number.
    const Row rows[] = {
        {0, "No error"},
        {-1, "Graphics not installed"},
        {-2, "Graphics hardware not detected"},
        {-3, "Device driver file not found ()"},
        {-4, "Invalid device driver file ()"},
        {-5, "Not enough memory to load driver"},
        {-6, "Out of memory in scan fill"},
        {-7, "Out of memory in flood fill"},
        {-8, "Font file not found ()"},
        {-9, "Not enough memory to load font"},
        {-10, "Invalid graphics mode for selected driver"},
        {-11, "Graphics error"},
        {-12, "Graphics I/O error"},
        {-13, "Invalid font file ()"},
        {-14, "Invalid font number"},
        {-15, "Graphics error (-15)"},
        {-18, "Invalid version"},
        {-99, "Graphics error (-99)"},
        {1, "Graphics error (1)"},
    };
    // Some messages quote a file name left by an earlier failure. This test has no fixture to
    // reset for it, so it clears the state itself to get the empty brackets in the table.
    platform::testing::ResetGraphics();
    for (const Row& row : rows) {
        EXPECT_EQ(GraphErrorMsg(row.Code).ToString(), row.Message) << "code " << row.Code;
    }
}

class StatusTest : public GraphicsTest {};

TEST_F(StatusTest, CallsLeaveTheirStatus) {
    // These two are static so that the captureless lambdas in the table can name them.
    static const GraphDriver kBrokenDriver{};
    static const StrokeFont kBrokenFont{};
    struct Row {
        const char* Name;
        std::function<void()> Calls;
        std::int16_t Status;
        const char* Message;
    };
    // The viewport rows probe the limits of a 640x480 screen: 639 is the last column, so a right
    // edge of 640 is refused, and a left edge of 100 with a right edge of 99 is inverted. The last
    // two rows are calls that succeed, which shows that fonts, unlike drivers, may be registered
    // while graphics is open.
    const Row rows[] = {
        {"bad horizontal justification", [] { SetTextJustify(3, 0); }, -11, "Graphics error"},
        {"bad vertical justification", [] { SetTextJustify(0, -1); }, -11, "Graphics error"},
        {"inverted viewport", [] { SetViewPort(100, 10, 99, 20, true); }, -11, "Graphics error"},
        {"viewport past the right edge", [] { SetViewPort(0, 0, 640, 479, true); }, -11,
         "Graphics error"},
        {"viewport above the top", [] { SetViewPort(0, -1, 10, 10, true); }, -11, "Graphics error"},
        {"driver registered while open", [] { RegisterDriver(CgaDriver); }, -11, "Graphics error"},
        {"font number 5, never registered", [] { SetTextStyle(5, 0, 4); }, -14,
         "Invalid font number"},
        {"bad text direction", [] { SetTextStyle(1, 2, 4); }, -11, "Graphics error"},
        {"bad font data", [] { RegisterFont(kBrokenFont); }, -13, "Invalid font file ()"},
        {"whole-screen viewport", [] { SetViewPort(0, 0, 639, 479, false); }, 0, "No error"},
        {"font registered while open", [] { RegisterFont(TriplexFont); }, 0, "No error"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Closing first keeps one row's viewport, fonts and status out of the next row.
        platform::testing::ResetGraphics();
        Open(9, 2);
        row.Calls();
        // Read once and kept, because this read clears the status that both the code and the
        // message are checked against.
        const std::int16_t status = GraphResult();
        EXPECT_EQ(status, row.Status);
        EXPECT_EQ(GraphErrorMsg(status).ToString(), row.Message);
        EXPECT_EQ(GraphResult(), kGrOk) << "reading the status resets it";
    }
    // The broken driver cannot be a row of the table: there graphics is open, and registering a
    // driver would give -11 before its contents mattered. Closed graphics lets the -4 come
    // through, both as the return value and as the status.
    platform::testing::ResetGraphics();
    EXPECT_EQ(RegisterDriver(kBrokenDriver), kGrInvalidDriver);
    EXPECT_EQ(GraphErrorMsg(GraphResult()).ToString(), "Invalid device driver file ()");
}

// The number that RegisterDriver returns goes straight into InitGraph. Detection would turn the
// mode into 2, as the pair 0, 0 does in OpensEachServedPairAtItsSize, so a mode that comes back
// unchanged shows that the number itself chose the driver.
TEST_F(StatusTest, RegisteringADriverGivesTheNumberThatOpensIt) {
    struct Row {
        const char* Name;
        const GraphDriver& Driver;
        std::int16_t Mode;
    };
    const Row rows[] = {
        {"CGA", CgaDriver, 1}, {"EGA/VGA", EgaVgaDriver, 1}, {"Herc", HercDriver, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // This closes the pair the previous row opened, since a driver registered while graphics
        // is open is refused, and it leaves the new row's driver as the only one registered.
        platform::testing::ResetGraphics();
        std::int16_t driver = RegisterDriver(row.Driver);
        std::int16_t mode = row.Mode;
        // Only this driver is registered, and there is no driver file to fall back on.
        InitGraph(driver, mode, "");
        EXPECT_EQ(GraphResult(), kGrOk);
        EXPECT_EQ(mode, row.Mode) << "opened by its number, not detected";
    }
}

// Nothing here opens graphics: fonts can be registered beforehand, and the returned number is what
// SetTextStyle takes as its font.
TEST_F(StatusTest, RegistrationGivesEachFontItsNumber) {
    EXPECT_EQ(RegisterFont(TriplexFont), 1);
    EXPECT_EQ(RegisterFont(SmallFont), 2);
    EXPECT_EQ(RegisterFont(SansSerifFont), 3);
    EXPECT_EQ(GraphResult(), kGrOk);
}

// Registering drivers and fonts does not open graphics. The status is read after each call, so the
// second read can only report what SetViewPort did.
TEST_F(StatusTest, DrawingWithoutGraphicsIsRefused) {
    platform::testing::RegisterEverything();
    OutTextXY(10, 10, "X");
    EXPECT_EQ(GraphResult(), kGrNoInitGraph);
    SetViewPort(0, 0, 10, 10, true);
    EXPECT_EQ(GraphResult(), kGrNoInitGraph);
}

TEST_F(StatusTest, OpensEachServedPairAtItsSize) {
    struct Row {
        std::int16_t Driver;
        std::int16_t Mode;
        std::int16_t Status;
        int Width;
        int Height;
    };
    // Driver 0 asks for detection, which gives 9, 2. A served driver with a mode it lacks gives
    // -10, while the driver numbers 2 and -1 give -2. The sizes in the failing rows are fillers
    // that are not compared.
    const Row rows[] = {
        {0, 0, 0, 640, 480}, {9, 2, 0, 640, 480}, {3, 1, 0, 640, 350}, {1, 1, 0, 320, 200},
        {7, 0, 0, 720, 348}, {9, 3, -10, 0, 0},   {1, 5, -10, 0, 0},   {7, 1, -10, 0, 0},
        {2, 0, -2, 0, 0},    {-1, 0, -2, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "pair " << row.Driver << ", " << row.Mode);
        platform::testing::ResetGraphics();
        platform::testing::RegisterEverything();
        // Copies, because InitGraph writes to both and the row must keep what was asked for.
        std::int16_t driver = row.Driver;
        std::int16_t mode = row.Mode;
        InitGraph(driver, mode, "");
        EXPECT_EQ(GraphResult(), row.Status);
        if (row.Status != kGrOk) {
            EXPECT_EQ(driver, row.Status) << "a failure is written into the driver";
            continue;
        }
        // A detected pair is written back over the zeros, and a pair that was named comes back as
        // it was.
        EXPECT_EQ(driver, row.Driver == 0 ? 9 : row.Driver);
        EXPECT_EQ(mode, row.Driver == 0 ? 2 : row.Mode);
        EXPECT_EQ(platform::testing::Framebuffer().Width, row.Width);
        EXPECT_EQ(platform::testing::Framebuffer().Height, row.Height);
    }
}

// Registers no driver, so InitGraph has to look for a driver file in the folder it is given.
class DriverFileTest : public GraphicsTest {
  protected:
    // Asks for detection and returns the code that InitGraph writes into the driver. The status is
    // used up by the check inside, so callers ask for the message by its constant and not through
    // GraphResult.
    std::int16_t Detect(const std::string& path) {
        std::int16_t driver = 0;
        std::int16_t mode = 0;
        InitGraph(driver, mode, Text(path));
        EXPECT_EQ(GraphResult(), driver) << "the status is written into the driver";
        return driver;
    }
    test_support::ScratchFolder scratch_;
    // Built from scratch_, so it must stay declared after it.
    std::string folder_ = scratch_.Path().string();
};

// The same code gives empty brackets before the failed opening and the name of the sought file
// after it. Detection looks for egavga.drv.
TEST_F(DriverFileTest, AMissingDriverFileIsNamed) {
    EXPECT_EQ(GraphErrorMsg(-3).ToString(), "Device driver file not found ()");
    EXPECT_EQ(Detect(folder_), kGrFileNotFound);
    EXPECT_EQ(GraphErrorMsg(kGrFileNotFound).ToString(),
              "Device driver file not found (egavga.drv)");
}

TEST_F(DriverFileTest, APresentDriverFileIsRefusedNotLoaded) {
    // The temporary stream is closed at the end of this statement, so the contents are on disk
    // before InitGraph looks for them.
    std::ofstream(folder_ + "/egavga.drv") << "not a driver";
    // The file is found with or without a slash at the end of the path, and the message gives only
    // its name, without the folder.
    for (const std::string& path : {folder_, folder_ + "/"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Detect(path), kGrInvalidDriver);
        EXPECT_EQ(GraphErrorMsg(kGrInvalidDriver).ToString(),
                  "Invalid device driver file (egavga.drv)");
    }
}

TEST_F(DriverFileTest, AnEmptyPathSeeksInTheCurrentFolder) {
    const auto previous = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is put back right after the call,
    // before another test can run.
    std::filesystem::current_path(folder_);
    std::ofstream("cga.drv") << "not a driver";
    // Driver 1 is named outright, so the file sought is cga.drv and not the egavga.drv of
    // detection.
    std::int16_t driver = 1;
    std::int16_t mode = 1;
    InitGraph(driver, mode, "");
    std::filesystem::current_path(previous);
    EXPECT_EQ(driver, kGrInvalidDriver);
    EXPECT_EQ(GraphErrorMsg(GraphResult()).ToString(), "Invalid device driver file (cga.drv)");
}

// An opening made while graphics is already open records the open pair as the mode to go back to.
// The first opening detects 9, 2, the second opens 3, 1, and restoring therefore reports graphics
// mode 9, 2. Graphics still counts as closed afterwards, so drawing is refused.
TEST_F(StatusTest, TheSecondOpeningRecordsTheFirstsMode) {
    platform::testing::RegisterEverything();
    std::int16_t driver = 0;
    std::int16_t mode = 0;
    InitGraph(driver, mode, "");
    std::int16_t profile_driver = 3;
    std::int16_t profile_mode = 1;
    InitGraph(profile_driver, profile_mode, "");
    ASSERT_EQ(GraphResult(), kGrOk);
    RestoreCrtMode();
    const auto restored = platform::testing::LastRestoredMode();
    EXPECT_TRUE(restored.Graphics);
    EXPECT_EQ(restored.Driver, 9);
    EXPECT_EQ(restored.Mode, 2);
    OutTextXY(0, 0, "X");
    EXPECT_EQ(GraphResult(), kGrNoInitGraph) << "graphics is closed";

    // The variables still hold the detected 9 and 2. Graphics is closed this time, so the mode
    // recorded for the restore is text.
    InitGraph(driver, mode, "");
    RestoreCrtMode();
    EXPECT_FALSE(platform::testing::LastRestoredMode().Graphics) << "opened from text mode";
}

// Mode 7 is refused with -10 and left in its variable. The first screen must survive that: a
// rectangle out to 639, 479 draws without an error and the framebuffer is still 480 rows high.
TEST_F(StatusTest, ARefusedSecondOpeningLeavesTheFirstOpen) {
    Open(0, 0);
    std::int16_t driver = 9;
    std::int16_t mode = 7;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), -10);
    EXPECT_EQ(mode, 7);
    Rectangle(0, 0, 639, 479);
    EXPECT_EQ(GraphResult(), kGrOk);
    EXPECT_EQ(platform::testing::Framebuffer().Height, 480);
}

TEST(DetectDisplayTest, FindsADisplayOnlyWhereOneIs) {
    struct Row {
        const char* VideoDriver;
        const char* X11;
        const char* Wayland;
        const char* Choice;  // STN_DISPLAY
        bool TerminalUsable;
        DisplayKind Kind;
        // Defaults to Elsewhere, so only the virtual console rows need to name a place.
        TerminalPlace Place = TerminalPlace::Elsewhere;
    };
    // An explicit choice has no fallback: asking for the terminal when it is unusable gives None
    // even with an X11 display present, and asking for a window without a window system gives None
    // even with a usable terminal. The video driver dummy beats a present display, and x11 without
    // one gives None.
    const Row rows[] = {
        {"", "", "", "", false, DisplayKind::None},
        {"", "", "", "", true, DisplayKind::Terminal},
        {"", ":0", "", "", true, DisplayKind::Window},
        {"", "", "wayland-0", "", true, DisplayKind::Window},
        {"dummy", ":0", "", "", true, DisplayKind::Headless},
        {"offscreen", "", "", "", false, DisplayKind::Headless},
        {"kmsdrm", "", "", "", true, DisplayKind::Window},
        {"x11", "", "", "", true, DisplayKind::None},
        {"", ":0", "", "terminal", true, DisplayKind::Terminal},
        {"", ":0", "", "terminal", false, DisplayKind::None},
        {"", "", "", "window", true, DisplayKind::None},
        {"", ":0", "", "window", true, DisplayKind::Window},
        // On a virtual console with no window system the console's screen itself, unless
        // something else is asked for; STN_DISPLAY=kms insists on it anywhere.
        {"", "", "", "", true, DisplayKind::Kms, TerminalPlace::VirtualConsole},
        {"", "", "", "terminal", true, DisplayKind::Terminal, TerminalPlace::VirtualConsole},
        {"", ":0", "", "", true, DisplayKind::Window, TerminalPlace::VirtualConsole},
        {"kmsdrm", "", "", "", true, DisplayKind::Window, TerminalPlace::VirtualConsole},
        {"dummy", "", "", "", true, DisplayKind::Headless, TerminalPlace::VirtualConsole},
        {"", "", "", "window", true, DisplayKind::None, TerminalPlace::VirtualConsole},
        {"", "", "", "kms", true, DisplayKind::Kms},
        {"", ":0", "", "kms", false, DisplayKind::Kms},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DetectDisplay({row.VideoDriver, row.X11, row.Wayland, row.Choice},
                                row.TerminalUsable, row.Place),
                  row.Kind)
            << "SDL_VIDEODRIVER=" << row.VideoDriver << " DISPLAY=" << row.X11
            << " WAYLAND_DISPLAY=" << row.Wayland << " STN_DISPLAY=" << row.Choice
            << " terminal usable: " << row.TerminalUsable
            << " virtual console: " << (row.Place == TerminalPlace::VirtualConsole);
    }
}

}  // namespace
}  // namespace graphics_test
