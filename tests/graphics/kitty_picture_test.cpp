// The kitty protocol's bands read back as a terminal reads them: the commands split, the payload
// decoded and inflated by zlib itself, the pixels compared with the scaled screen; and which
// images a new band deletes.

#include "platform/graphics/kitty_picture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/graph_driver.h"
#include "platform/graphics/terminal_picture.h"

namespace graphics_test {
namespace {

using platform::graphics::CellArea;
using platform::graphics::Framebuffer;
using platform::graphics::KittyBand;
using platform::graphics::KittyImages;

using platform::graphics::ScreenImage;

// Turns the output of KittyBand back into pixels and checks the bookkeeping of KittyImages.
// Commands splits the byte string into keys and payloads, FromBase64 decodes the joined payloads,
// zlib inflates the result, and ExpectBand compares it with what ScaledBand gives for the same
// rows. The band tests are skipped where zlib cannot be opened, while the KittyImages test runs
// regardless. That test feeds one object row after row, so its rows depend on their order.
struct Command {
    std::string Keys;
    std::string Payload;
};

// Each command runs from ESC _G to ESC backslash, with a semicolon between keys and payload. A
// command without a semicolon is all keys and gets an empty payload.
std::vector<Command> Commands(std::string_view bytes) {
    std::vector<Command> commands;
    for (std::size_t start = bytes.find("\x1b_G"); start != std::string_view::npos;
         start = bytes.find("\x1b_G", start + 1)) {
        const std::size_t end = bytes.find("\x1b\\", start);
        // The 3 skips ESC, the underscore and the G. For ESC _Gm=0;QUJD at the start of the string
        // the end is found at 11, so the body is the 8 characters m=0;QUJD.
        const std::string_view body = bytes.substr(start + 3, end - start - 3);
        const std::size_t semicolon = body.find(';');
        commands.push_back({std::string(body.substr(0, semicolon)),
                            semicolon == std::string_view::npos
                                ? std::string()
                                : std::string(body.substr(semicolon + 1))});
    }
    return commands;
}

// Collects six bits per digit and gives out a byte whenever eight are there, stopping at the
// padding. TQ== gives the values 19 and 16, together 1232; shifted right by the 4 spare bits this
// is 77, and the spare bits are dropped.
std::vector<std::uint8_t> FromBase64(std::string_view text) {
    const std::string_view digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (char digit : text) {
        if (digit == '=') {
            break;
        }
        // Bits already given out are not cleared: they move up and off the top of the unsigned
        // value, and the mask below picks out the current byte.
        bits = (bits << 6) | static_cast<std::uint32_t>(digits.find(digit));
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<std::uint8_t>((bits >> count) & 0xFF));
        }
    }
    return bytes;
}

class KittyPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running.
        if (!platform::graphics::KittyPicturesAvailable()) {
            GTEST_SKIP() << "zlib cannot be opened";
        }
        for (std::size_t i = 0; i < palette_.size(); ++i) {
            // Red rises with the index while green falls, so a wrong index or swapped channels
            // change the pixels: index 3 is 48, 207, 85.
            const auto level = static_cast<std::uint8_t>(i * 16);
            palette_[i] = {level, static_cast<std::uint8_t>(255 - level), 0x55};
        }
        // The mode only points at the palette, so both are members and live equally long.
        mode_.Palette = palette_.data();
        mode_.ColourCount = 16;
    }

    // The band read back: its keys, and its pixels inflated.
    void ExpectBand(const Framebuffer& pixels, const CellArea& area, int first_row, int last_row,
                    int cell_width, int cell_height) {
        const ScreenImage screen{&pixels, &mode_};
        const std::string band =
            KittyBand(screen, area, first_row, last_row, cell_width, cell_height, 7);
        const std::vector<Command> commands = Commands(band);
        ASSERT_FALSE(commands.empty());
        // The band's size comes from whole cells, with both end rows included: rows 1 to 2 of
        // cells 2 pixels high make 4 pixel rows.
        const int width = area.Columns * cell_width;
        const int height = (last_row - first_row + 1) * cell_height;
        // The first command carries all the keys, compared here as one string and so in this exact
        // order. The 7 passed to KittyBand comes back as i=7, and m is 1 only when more commands
        // follow.
        EXPECT_EQ(commands.front().Keys, "a=T,f=32,o=z,q=2,C=1,s=" + std::to_string(width) +
                                             ",v=" + std::to_string(height) +
                                             ",c=" + std::to_string(area.Columns) +
                                             ",r=" + std::to_string(last_row - first_row + 1) +
                                             ",i=7,m=" + (commands.size() > 1 ? "1" : "0"));
        std::string payload;
        for (std::size_t i = 0; i < commands.size(); ++i) {
            // The protocol allows at most 4096 base64 characters in one chunk.
            EXPECT_LE(commands[i].Payload.size(), 4096U);
            if (i > 0) {
                // Later chunks carry only m: of three commands the first two say m=1 and the last
                // m=0.
                EXPECT_EQ(commands[i].Keys, i + 1 < commands.size() ? "m=1" : "m=0");
            }
            payload += commands[i].Payload;
        }
        // The chunks are pieces of a single base64 stream, so they are joined before decoding.
        const std::vector<std::uint8_t> packed = FromBase64(payload);
        // The whole area is what gets scaled, and the band is cut from it at its first pixel row,
        // so neighbouring bands meet without a seam.
        const std::vector<std::uint8_t> wanted = platform::graphics::ScaledBand(
            screen, {width, area.Rows * cell_height}, first_row * cell_height, height);
        // One byte of room too many lets a stream that is a byte too long show up as a size
        // difference. A still longer one does not fit, and uncompress fails.
        std::vector<std::uint8_t> pixels_read(wanted.size() + 1);
        // Holds the room available before the call and the number of bytes written after it.
        uLongf size = pixels_read.size();
        ASSERT_EQ(uncompress(pixels_read.data(), &size, packed.data(), packed.size()), Z_OK);
        pixels_read.resize(size);
        EXPECT_EQ(pixels_read, wanted);
    }

    std::array<RgbColour, 16> palette_{};
    GraphMode mode_;
};

TEST_F(KittyPictureTest, ABandIsTheScaledScreensRowsInflatedByZlib) {
    Framebuffer pixels;
    pixels.Reset(8, 6);
    pixels.Plot(1, 1, 3);
    pixels.Plot(6, 4, 12);
    ExpectBand(pixels, {0, 0, 3, 4}, 1, 2, 2, 2);
    ExpectBand(pixels, {2, 5, 3, 4}, 0, 2, 3, 5);
}

// Noise does not compress: the payload comes in many chunks.
TEST_F(KittyPictureTest, ALargeBandComesInChunks) {
    Framebuffer pixels;
    pixels.Reset(640, 480);
    // The fixed seed gives the same noise in every run.
    std::mt19937 random(1);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            pixels.Plot(x, y, static_cast<std::uint8_t>(random() % 16));
        }
    }
    ExpectBand(pixels, {0, 0, 24, 80}, 3, 10, 8, 20);
}

TEST(KittyImagesTest, ABandDeletesTheBandsItCoversWhole) {
    KittyImages images;
    std::string deletions = images.DeleteAll();
    EXPECT_EQ(deletions, "\x1b_Ga=d,d=A,q=2\x1b\\");
    struct Row {
        int First, Last;
        std::uint32_t Id;
        const char* Deletions;
    };
    // A band goes only when the new one covers all its rows: 2-5 removes image 2 at 3-4 but leaves
    // image 1 at 0-9, and 4-4 covers nothing whole. The last 0-9 equals image 1 and contains
    // images 3 and 4, so those three go in order of their ids.
    const Row rows[] = {
        {0, 9, 1, ""},
        {3, 4, 2, ""},
        {2, 5, 3, "\x1b_Ga=d,d=I,q=2,i=2\x1b\\"},
        {4, 4, 4, ""},
        {0, 9, 5,
         "\x1b_Ga=d,d=I,q=2,i=1\x1b\\\x1b_Ga=d,d=I,q=2,i=3\x1b\\\x1b_Ga=d,d=I,q=2,i=4\x1b\\"},
    };
    for (const Row& row : rows) {
        deletions.clear();
        EXPECT_EQ(images.Place(row.First, row.Last, deletions), row.Id)
            << row.First << "-" << row.Last;
        EXPECT_EQ(deletions, row.Deletions) << row.First << "-" << row.Last;
    }
    // Single rows from 10 on cover neither each other nor the band left at 0-9, so nothing is
    // deleted and the images pile up. Crowded has to turn true by the time rows 10 to 19 are
    // placed, at 11 images.
    for (int row = 10; !images.Crowded(); ++row) {
        ASSERT_LT(row, 20) << "never crowded";
        images.Place(row, row, deletions);
    }
}

}  // namespace
}  // namespace graphics_test
