// The KMS display over a fake graphics device and console: where the picture lands in the
// output's buffer, what is sent when, and what is given back.

#include "platform/graphics/kms_display.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace graphics_test {
namespace {

using platform::graphics::ChooseOutput;
using platform::graphics::ConnectorFacts;
using platform::graphics::ConsoleGraphics;
using platform::graphics::DrmDevice;
using platform::graphics::Framebuffer;
using platform::graphics::KmsDisplay;
using platform::graphics::OutputChoice;
using platform::graphics::PixelRect;
using platform::graphics::ScanoutBuffer;

// Checks the choice of connector and mode, then drives a KmsDisplay over fakes that note every
// call in records the tests own. The display must be opened, then given a screen with Show, and
// only then painted. Plot changes the screen and reports the changed pixel; Flush lets the display
// scale it into the fake device's buffer and mark the area that was written. The tests read that
// buffer and the records, and change the console record to act out switching between consoles.
TEST(ChooseOutputTest, TakesTheFirstConnectedScreenOnItsPreferredMode) {
    struct Row {
        const char* Case;
        std::vector<ConnectorFacts> Connectors;
        std::optional<OutputChoice> Choice;
    };
    // The first value says whether a screen is plugged in, and each mode is its width, height and
    // whether it is preferred.
    const ConnectorFacts unplugged{false, {{1024, 768, true}}};
    const ConnectorFacts no_modes{true, {}};
    // The preferred mode is second and smaller, so neither taking the first mode nor taking the
    // largest would pass.
    const ConnectorFacts preferred_second{true, {{3840, 2160, false}, {1920, 1080, true}}};
    const ConnectorFacts none_preferred{true, {{1280, 800, false}, {640, 480, false}}};
    // The choice holds indices into the full lists, with skipped connectors counted: 2, 1 is the
    // third connector and its second mode.
    const Row rows[] = {
        {"no connectors", {}, std::nullopt},
        {"only unplugged", {unplugged}, std::nullopt},
        {"connected, no modes", {no_modes}, std::nullopt},
        {"the connected one after others",
         {unplugged, no_modes, preferred_second},
         OutputChoice{2, 1}},
        {"no preferred mode: the first", {none_preferred}, OutputChoice{0, 0}},
        {"the first connected of two", {none_preferred, preferred_second}, OutputChoice{0, 0}},
    };
    for (const Row& row : rows) {
        const std::optional<OutputChoice> choice = ChooseOutput(row.Connectors);
        // An assertion, because the lines below read both choices and need the two to agree on
        // whether there is one.
        ASSERT_EQ(choice.has_value(), row.Choice.has_value()) << row.Case;
        if (choice) {
            EXPECT_EQ(choice->Connector, row.Choice->Connector) << row.Case;
            EXPECT_EQ(choice->Mode, row.Choice->Mode) << row.Case;
        }
    }
}

// Kept outside the fake because the display owns the device and destroys it, while the counts must
// still be readable afterwards.
struct DeviceRecord {
    int Shows = 0;
    int Restores = 0;
    std::vector<PixelRect> Marked;
    bool RefuseBuffer = false;
};

// A device whose buffer is plain memory. It starts out filled with a colour that is not black, so
// a pixel the display failed to write cannot pass for a black border.
class FakeDevice final : public DrmDevice {
  public:
    FakeDevice(DeviceRecord& record, int width, int height)
        : record_(record),
          width_(width),
          height_(height),
          pixels_(static_cast<std::size_t>((width + kSlack) * height), kStale) {}

    // The buffer points into pixels_, which keeps its size for the fake's whole life, so the
    // pointer stays good. The last value is the row length in pixels, 1920 + 64 = 1984 on the
    // test's output.
    std::optional<ScanoutBuffer> MakeBuffer(std::string& refusal) override {
        if (record_.RefuseBuffer) {
            refusal = "no buffer";
            return std::nullopt;
        }
        return ScanoutBuffer{pixels_.data(), width_, height_, width_ + kSlack};
    }
    bool ShowBuffer() override {
        ++record_.Shows;
        return true;
    }
    void MarkChanged(const PixelRect& area) override { record_.Marked.push_back(area); }
    void RestoreOutput() override { ++record_.Restores; }
    void LetGo() override {}
    void TakeAgain() override {}

    // Steps by the padded row length, as the display must: 240, 540 is at 540 * 1984 + 240 =
    // 1071600. Code that used the bare width would write to other places and fail the checks.
    std::uint32_t At(int x, int y) const {
        const std::size_t pitch = static_cast<std::size_t>(width_) + std::size_t{kSlack};
        return pixels_[static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x)];
    }

    // Rows longer than the picture, as devices pad them.
    static constexpr int kSlack = 64;
    static constexpr std::uint32_t kStale = 0x123456;

  private:
    DeviceRecord& record_;
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

// Shown and Returned are set by the tests to play a console switch, and the counters are filled by
// the fake.
struct ConsoleRecord {
    bool Shown = true;
    bool Returned = false;
    bool RefuseTake = false;
    int Takes = 0;
    int GiveBacks = 0;
};

class FakeConsole final : public ConsoleGraphics {
  public:
    explicit FakeConsole(ConsoleRecord& record) : record_(record) {}
    bool Take(DrmDevice&) override {
        // Counts the attempt even when it is refused.
        ++record_.Takes;
        return !record_.RefuseTake;
    }
    void GiveBack() override { ++record_.GiveBacks; }
    bool Shown() override { return record_.Shown; }
    // Reports a return once and clears it, so one return leads to one full repaint and not to one
    // on every flush.
    bool TakeReturn() override { return std::exchange(record_.Returned, false); }

  private:
    ConsoleRecord& record_;
};

// Paint requires a canvas, but the picture is checked in the device's buffer, so empty answers are
// enough.
class NoCanvas final : public platform::TerminalCanvas {
  public:
    platform::TerminalFacts Facts() const override { return {}; }
    std::string CursorTo(int, int) const override { return {}; }
    std::string Colours(platform::TerminalRgb, platform::TerminalRgb) const override { return {}; }
};

// Sixteen colours that differ in every channel; colour 0 black.
std::array<RgbColour, 16> DistinctColours() {
    std::array<RgbColour, 16> palette{};
    // Starts at 1 to leave colour 0 at its zeroed black. Index 5 becomes red 80, green 250, blue
    // 5.
    for (std::size_t i = 1; i < palette.size(); ++i) {
        palette[i].Red = static_cast<std::uint8_t>(i * 16);
        palette[i].Green = static_cast<std::uint8_t>(255 - i);
        palette[i].Blue = static_cast<std::uint8_t>(i);
    }
    return palette;
}

// Must stand before kVga, which is initialised with a pointer to this array.
const std::array<RgbColour, 16> kPalette = DistinctColours();
const GraphMode kVga{9, 2, 640, 480, kPalette.data(), 16};

// The buffer's pixel format, with red in the high byte and blue in the low one: colour 5 is
// 0x50FA05.
std::uint32_t Xrgb(std::uint8_t index) {
    const RgbColour& colour = kPalette[index];
    return (std::uint32_t{colour.Red} << 16) | (std::uint32_t{colour.Green} << 8) | colour.Blue;
}

// A 640x480 screen on a 1920x1080 output: the 4:3 picture is 1440x1080, 240 pixels in.
class KmsDisplayTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;

    KmsDisplayTest() {
        screen_.Reset(640, 480);
        auto device = std::make_unique<FakeDevice>(device_record_, kWidth, kHeight);
        // Taken before the move, because the display owns the device from then on. The pointer is
        // good only as long as display_ lives.
        device_ = device.get();
        display_ = std::make_unique<KmsDisplay>(std::move(device),
                                                std::make_unique<FakeConsole>(console_record_));
    }

    void OpenAndShow() {
        std::string refusal;
        ASSERT_TRUE(display_->Open(refusal)) << refusal;
        ASSERT_TRUE(display_->Show({&screen_, &kVga}));
    }

    void Flush() { display_->Paint(canvas_, false); }

    // Writing to the framebuffer does not tell the display anything, so the changed pixel is
    // reported as well, as a rectangle whose corners are both that pixel.
    void Plot(int x, int y, std::uint8_t colour) {
        screen_.Plot(x, y, colour);
        display_->Invalidate({x, y, x, y});
    }

    Framebuffer screen_;
    // The records are declared before display_ and so are destroyed after it, since its fakes hold
    // references to them.
    DeviceRecord device_record_;
    ConsoleRecord console_record_;
    FakeDevice* device_ = nullptr;
    std::unique_ptr<KmsDisplay> display_;
    NoCanvas canvas_;
};

TEST_F(KmsDisplayTest, FirstFlushShowsTheWholePictureLetterboxedWithEveryEdgeLine) {
    OpenAndShow();
    // Drawn without Invalidate, because the first flush sends the whole picture anyway. The
    // columns drawn next overwrite the corners, so the checks look at the middle of each edge.
    for (int x = 0; x < 640; ++x) {
        screen_.Plot(x, 0, 1);
        screen_.Plot(x, 479, 2);
    }
    for (int y = 0; y < 480; ++y) {
        screen_.Plot(0, y, 3);
        screen_.Plot(639, y, 4);
    }
    EXPECT_EQ(device_record_.Shows, 0) << "nothing reaches the screen before the first flush";
    Flush();
    EXPECT_EQ(device_record_.Shows, 1);
    ASSERT_EQ(device_record_.Marked.size(), 1U);
    EXPECT_EQ(device_record_.Marked[0], (PixelRect{0, 0, kWidth - 1, kHeight - 1}));
    // The one-pixel lines at the screen's edges stand on the picture's edges.
    EXPECT_EQ(device_->At(960, 0), Xrgb(1));
    // The scale is 1080 / 480 = 2.25. Output row 1079 falls at 479.5 on the screen, which is its
    // last row, 479.
    EXPECT_EQ(device_->At(960, kHeight - 1), Xrgb(2));
    EXPECT_EQ(device_->At(240, 540), Xrgb(3));
    EXPECT_EQ(device_->At(240 + 1440 - 1, 540), Xrgb(4));
    // Black beside the picture and inside it, where the screen is black.
    EXPECT_EQ(device_->At(0, 540), 0U);
    // Columns 239 and 1680 are the first ones outside the picture on either side. Zero there means
    // the border was painted over the stale fill.
    EXPECT_EQ(device_->At(239, 540), 0U);
    EXPECT_EQ(device_->At(1680, 540), 0U);
    EXPECT_EQ(device_->At(kWidth - 1, 0), 0U);
    EXPECT_EQ(device_->At(960, 540), 0U);
}

TEST_F(KmsDisplayTest, AChangedPixelIsSentAloneAndNothingWhenNothingChanged) {
    OpenAndShow();
    Flush();
    Plot(320, 240, 5);
    Flush();
    ASSERT_EQ(device_record_.Marked.size(), 2U);
    const PixelRect marked = device_record_.Marked[1];
    // At a scale of 2.25 a screen pixel covers two or three output pixels each way. Both corners
    // of the marked area must hold the new colour, so the area is no larger than the pixel itself.
    EXPECT_LE(marked.Width(), 3);
    EXPECT_LE(marked.Height(), 3);
    EXPECT_EQ(device_->At(marked.Left, marked.Top), Xrgb(5));
    EXPECT_EQ(device_->At(marked.Right, marked.Bottom), Xrgb(5));
    // Screen pixel 320, 240 starts at 240 + 720 = 960 across and 540 down.
    EXPECT_TRUE(marked.Contains(240 + 320 * 1440 / 640, 240 * 1080 / 480));
    Flush();
    EXPECT_EQ(device_record_.Marked.size(), 2U) << "a flush with no change sent something";
    EXPECT_EQ(device_record_.Shows, 1) << "the buffer goes on the output once";
}

TEST_F(KmsDisplayTest, AnotherConsoleOnTheScreenGetsNothingAndTheReturnShowsAllAgain) {
    OpenAndShow();
    Flush();
    console_record_.Shown = false;
    // This change must not be lost although its flush sends nothing: it stays in screen_ until the
    // return repaints everything. Pixel 10 starts at 22.5 on the scaled picture, so its first full
    // output pixel is 240 + 23 = 263 across and 23 down.
    Plot(10, 10, 6);
    Flush();
    EXPECT_EQ(device_record_.Marked.size(), 1U) << "drawn while another console showed";
    console_record_.Shown = true;
    // Being shown again is not enough for a full repaint. The reported return is what makes the
    // display put its buffer back on the output.
    console_record_.Returned = true;
    Flush();
    EXPECT_EQ(device_record_.Shows, 2) << "the buffer is put on the output again";
    ASSERT_EQ(device_record_.Marked.size(), 2U);
    EXPECT_EQ(device_record_.Marked[1], (PixelRect{0, 0, kWidth - 1, kHeight - 1}));
    // The first output pixel whose top-left corner lies on screen pixel 10, 10.
    EXPECT_EQ(device_->At(240 + (10 * 1440 + 639) / 640, (10 * 1080 + 479) / 480), Xrgb(6));
}

TEST_F(KmsDisplayTest, CloseGivesTheOutputAndTheConsoleBackOnce) {
    OpenAndShow();
    Flush();
    display_->Close();
    display_->Close();
    // Destroying the display must not give anything back a second time, so the counts are read
    // after two calls of Close and the destructor.
    display_.reset();
    EXPECT_EQ(device_record_.Restores, 1);
    EXPECT_EQ(console_record_.GiveBacks, 1);
}

// The output now belongs to the other console, so its mode is left alone, but this console still
// has to leave graphics mode.
TEST_F(KmsDisplayTest, ClosedWhileAnotherConsoleShowsLeavesTheOutputToIt) {
    OpenAndShow();
    Flush();
    console_record_.Shown = false;
    display_->Close();
    EXPECT_EQ(device_record_.Restores, 0);
    EXPECT_EQ(console_record_.GiveBacks, 1);
}

TEST_F(KmsDisplayTest, RefusalsSayWhyAndLeaveNothingTaken) {
    struct Row {
        const char* Case;
        bool RefuseBuffer;
        bool RefuseTake;
        const char* Reason;
    };
    // The first reason is the device's own text passed on, and the second is supplied by the
    // display.
    const Row rows[] = {
        {"no buffer", true, false, "no buffer"},
        {"console refuses graphics mode", false, true,
         "the console cannot be put in graphics mode"},
    };
    for (const Row& row : rows) {
        // Each row uses its own records and display instead of the fixture's, so no count carries
        // over.
        DeviceRecord device_record{0, 0, {}, row.RefuseBuffer};
        ConsoleRecord console_record;
        console_record.RefuseTake = row.RefuseTake;
        {
            // The inner block destroys the display before the counts are read, so they also cover
            // its destructor: after a refused Open there is nothing to restore, not even where the
            // console was asked and said no.
            KmsDisplay display(std::make_unique<FakeDevice>(device_record, kWidth, kHeight),
                               std::make_unique<FakeConsole>(console_record));
            std::string refusal;
            EXPECT_FALSE(display.Open(refusal)) << row.Case;
            EXPECT_EQ(refusal, row.Reason) << row.Case;
        }
        EXPECT_EQ(console_record.GiveBacks, 0) << row.Case;
        EXPECT_EQ(device_record.Restores, 0) << row.Case;
        EXPECT_EQ(device_record.Shows, 0) << row.Case;
    }
}

}  // namespace
}  // namespace graphics_test
