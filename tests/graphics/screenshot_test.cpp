// STN_SCREENSHOT keeps the screen as a PNG in the palette's colours when the display ends.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/graphics/graph_fixture.h"

namespace graphics_test {
namespace {

struct Rgb {
    int Red = 0;
    int Green = 0;
    int Blue = 0;
    bool operator==(const Rgb&) const = default;
};

struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<Rgb> Pixels;
};

// Decodes any PNG into 8-bit RGB; an empty picture when it does not decode.
Picture ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        return {};
    }
    Picture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        picture.Pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    }
    return picture;
}

class ScreenshotTest : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        path_ = (std::filesystem::temp_directory_path() /
                 ("screenshot-test-" + std::to_string(getpid()) + ".png"))
                    .string();
        setenv("STN_SCREENSHOT", path_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("STN_SCREENSHOT");
        std::remove(path_.c_str());
        GraphicsTest::TearDown();
    }
    std::string path_;
};

TEST_F(ScreenshotTest, RestoringTheTextModeWritesTheScreenInItsColours) {
    struct Row {
        std::int16_t Driver;
        std::int16_t Mode;
        std::vector<Rgb> Colours;  // the adapters' standard colours, index by index
    };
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
            const auto x = static_cast<std::int16_t>(4 * colour);
            Rectangle(x, 0, static_cast<std::int16_t>(x + 2), 2);
        }
        SetTextStyle(1, 0, 4);
        OutTextXY(20, 20, "Hg");
        const auto screen = platform::testing::Framebuffer();
        const std::vector<std::uint8_t> indices = Snapshot();
        RestoreCrtMode();

        const Picture picture = ReadPng(path_);
        ASSERT_EQ(picture.Width, screen.Width);
        ASSERT_EQ(picture.Height, screen.Height);
        int wrong = 0;
        for (std::size_t i = 0; i < indices.size(); ++i) {
            wrong += picture.Pixels[i] == row.Colours[indices[i]] ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_FALSE(std::filesystem::exists(path_ + ".tmp"));
    }
}

TEST_F(ScreenshotTest, AnUnwritablePathLeavesNothingAndDoesNotStopTheProgram) {
    setenv("STN_SCREENSHOT", "/nonexistent-folder/shot.png", 1);
    Open(9, 2);
    RestoreCrtMode();
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-folder/shot.png"));
    InitGraph(*std::make_unique<std::int16_t>(0), *std::make_unique<std::int16_t>(0), "");
    EXPECT_EQ(GraphResult(), kGrOk);
}

}  // namespace
}  // namespace graphics_test
