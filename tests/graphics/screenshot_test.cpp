// STN_SCREENSHOT keeps the screen as a PNG in the palette's colours when the display ends.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/settings/environment_settings.h"
#include "tests/graphics/graph_fixture.h"
#include "tests/support/png_picture.h"
#include "tests/support/scratch_folder.h"

namespace graphics_test {
namespace {

using test_support::Picture;
using test_support::ReadPng;
using test_support::Rgb;

// Points STN_SCREENSHOT at a file in a scratch folder and checks the picture that RestoreCrtMode
// writes there. The variable takes effect through ReadEnvironmentSettings, so it is read again
// after being set and after being removed, which keeps later tests from writing pictures. One test
// compares the PNG with the colour indices taken just before the restore, and the other makes the
// write fail.
class ScreenshotTest : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        path_ = (folder_ / "shot.png").string();
        setenv("STN_SCREENSHOT", path_.c_str(), 1);
        platform::ReadEnvironmentSettings();
    }
    void TearDown() override {
        unsetenv("STN_SCREENSHOT");
        platform::ReadEnvironmentSettings();
        GraphicsTest::TearDown();
    }
    test_support::ScratchFolder folder_;
    std::string path_;
};

TEST_F(ScreenshotTest, RestoringTheTextModeWritesTheScreenInItsColours) {
    struct Row {
        std::int16_t Driver;
        std::int16_t Mode;
        std::vector<Rgb> Colours;  // the adapters' standard colours, index by index
    };
    // Four colours are enough for the pair 1, 1, and a pixel's index picks its entry directly.
    const Row rows[] = {
        {9,
         2,
         {{0, 0, 0},
          {0, 0, 0xAA},
          {0, 0xAA, 0},
          {0, 0xAA, 0xAA},
          {0xAA, 0, 0},
          {0xAA, 0, 0xAA},
          {0xAA, 0x55, 0},
          {0xAA, 0xAA, 0xAA},
          {0x55, 0x55, 0x55},
          {0x55, 0x55, 0xFF},
          {0x55, 0xFF, 0x55},
          {0x55, 0xFF, 0xFF},
          {0xFF, 0x55, 0x55},
          {0xFF, 0x55, 0xFF},
          {0xFF, 0xFF, 0x55},
          {0xFF, 0xFF, 0xFF}}},
        {1, 1, {{0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "pair " << row.Driver << "," << row.Mode);
        platform::testing::ResetGraphics();
        Open(row.Driver, row.Mode);
        for (std::size_t colour = 0; colour < row.Colours.size(); ++colour) {
            SetColor(static_cast<std::uint16_t>(colour));
            // Every colour gets its own 3x3 outline with a free column after it. Colour 15 ends at
            // column 62, and the rows end at 2, well above the text at 20.
            const auto x = static_cast<std::int16_t>(4 * colour);
            Rectangle(x, 0, static_cast<std::int16_t>(x + 2), 2);
        }
        SetTextStyle(1, 0, 4);
        OutTextXY(20, 20, "Hg");
        // The size and the indices are taken while graphics is open, since RestoreCrtMode closes
        // it.
        const auto screen = platform::testing::Framebuffer();
        const std::vector<std::uint8_t> indices = Snapshot();
        RestoreCrtMode();

        const Picture picture = ReadPng(path_);
        ASSERT_EQ(picture.Width, screen.Width);
        ASSERT_EQ(picture.Height, screen.Height);
        // Wrong pixels are counted so that a bad picture gives one failure and not up to 307200.
        int wrong = 0;
        for (std::size_t i = 0; i < indices.size(); ++i) {
            wrong += picture.Pixels[i] == row.Colours[indices[i]] ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_FALSE(std::filesystem::exists(path_ + ".tmp"));
    }
}

TEST_F(ScreenshotTest, AFailedWriteLeavesNothingAndDoesNotStopTheProgram) {
    // The picture is written beside its place and then moved there; a folder in that place
    // makes the move fail after the write succeeded.
    std::filesystem::create_directory(path_);
    Open(9, 2);
    RestoreCrtMode();
    // The empty braces make the end iterator, so this counts the folder's entries. A leftover
    // temporary file would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 1)
        << "only the folder in the picture's place is left";
    EXPECT_TRUE(std::filesystem::is_empty(path_));
    // The arguments must be variables that InitGraph can write to. These last until the end of the
    // statement, and the detected pair is not needed.
    InitGraph(*std::make_unique<std::int16_t>(0), *std::make_unique<std::int16_t>(0), "");
    EXPECT_EQ(GraphResult(), kGrOk);
}

}  // namespace
}  // namespace graphics_test
