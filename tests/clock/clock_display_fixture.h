#pragma once

// Opens a profile's graphics headless, as the clock does, on the test console and a fake clock,
// and measures what was drawn.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "clock/clock_face.h"
#include "clock/clock_loop.h"
#include "clock/clock_state.h"
#include "clock/display_profile.h"
#include "clock/graphics_startup.h"
#include "platform/console/console_test_seam.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_test_seam.h"
#include "platform/sound/testing/speaker_scope.h"
#include "platform/time/time_source.h"
#include "tests/graphics/framebuffer_measure.h"

// A build shows as its name in the tests' names and messages.
inline void PrintTo(const DisplayBuild& build, std::ostream* out) {
    *out << build.Name;
}

namespace clock_test {

using graphics_test::AnyInk;
using graphics_test::ChangedPixels;
using graphics_test::InkOf;
using graphics_test::InkPixels;
using graphics_test::PixelBox;
using graphics_test::PixelSet;
using graphics_test::Snapshot;

// Runs for every build in the list, each under its own name.
class ClockDisplayTest : public ::testing::TestWithParam<DisplayBuild> {
  protected:
    void SetUp() override {
        platform::testing::UseTestConsole(clock_);
        platform::testing::UseHeadlessGraphics();
        Reopen();
        LearnShownColours();
        Reopen();
    }
    void TearDown() override {
        platform::testing::ResetGraphics();
        platform::testing::StopTestConsole();
    }

    const DisplayProfile& profile() const { return *GetParam().Profile; }

    // A blank screen in the profile's mode, as the clock's start-up leaves it.
    void Reopen() {
        platform::testing::ResetGraphics();
        StartGraphics(profile());
    }

    // The screen with the banner of `station` alone.
    std::vector<std::uint8_t> BannerOf(const StationRecord& station) {
        Reopen();
        DrawBanner(profile(), station);
        return Snapshot();
    }

    // The screen with one text alone, drawn as `look` says at `point`, centred on it or (as the
    // start-up leaves the justification) with its top left corner there.
    std::vector<std::uint8_t> TextAlone(const TextLook& look, ScreenPoint point, const Text& text,
                                        bool centred = true) {
        Reopen();
        if (centred) {
            SetTextJustify(1, 1);
        }
        SetTextStyle(look.Font, 0, look.Size);
        SetColor(look.Colour);
        OutTextXY(point.X, point.Y, text);
        return Snapshot();
    }

    // The pixel value the profile's mode shows a colour number as, as the kernel draws it.
    std::uint8_t ShownColour(std::uint16_t colour) const { return shown_colours_.at(colour); }

    // The pixels of `area` in the current screen that are not black and not `colour`.
    int InkNotIn(std::uint16_t colour, const PixelBox& area) const {
        const auto screen = platform::testing::Framebuffer();
        int others = 0;
        for (int y = area.Top; y <= area.Bottom; ++y) {
            for (int x = area.Left; x <= area.Right; ++x) {
                const std::uint8_t pixel = screen.At(x, y);
                others += pixel != 0 && pixel != ShownColour(colour) ? 1 : 0;
            }
        }
        return others;
    }

    // Above the band, inside the frame: the title, callsign and class line.
    PixelBox AboveBand() const { return {1, 1, profile().ScreenWidth - 2, profile().Band.Top - 1}; }
    PixelBox BandInterior() const {
        const ScreenRect& band = profile().Band;
        return {band.Left + 1, band.Top + 1, band.Right - 1, band.Bottom - 1};
    }
    PixelBox FaceArea() const {
        const ScreenRect& face = profile().Face;
        return {face.Left, face.Top, face.Right, face.Bottom};
    }

    platform::FakeTimeSource clock_{platform::LocalReading{}};

  private:
    // Asks the kernel, by drawing one pixel in each colour number the profiles use, so the
    // tests need not know how a mode folds colour numbers into its pixel values.
    void LearnShownColours() {
        for (std::size_t colour = 0; colour < shown_colours_.size(); ++colour) {
            SetColor(static_cast<std::uint16_t>(colour));
            Rectangle(0, 0, 0, 0);
            shown_colours_[colour] = platform::testing::Framebuffer().At(0, 0);
        }
    }

    std::array<std::uint8_t, 32> shown_colours_{};
};

// The clock loop's world on the test console and a fake clock that starts at `start`: the VGA
// build's banner drawn, the station Q1ABC, 24-hour mode, no alarm, and a speaker that records.
class ClockLoopFixture : public ::testing::Test {
  protected:
    explicit ClockLoopFixture(platform::LocalReading start) : clock_(start) {}

    void SetUp() override {
        platform::testing::UseTestConsole(clock_);
        platform::testing::UseHeadlessGraphics();
        platform::testing::ResetGraphics();
        speaker_.emplace();
        Station = StationRecord{};
        Station.Callsign = "Q1ABC";
        Options = ClockOptions{};
        Options.MilitaryTime = true;
        AlarmDue = false;
        Profile = &VgaProfile;
        StartGraphics(*Profile);
        DrawBanner(*Profile, Station);
    }
    void TearDown() override {
        platform::testing::ResetGraphics();
        platform::testing::StopTestConsole();
    }

    // Runs the clock loop with the options' timer and, when given, a rig.
    void RunLoop(std::function<platform::RigState()> latest_rig = {}) {
        ClockLoopContext context = LoopContextFor(Options);
        context.LatestRig = std::move(latest_rig);
        RunClockLoop(context);
    }

    platform::FakeTimeSource clock_;
    // Made once the test's clock is in place, so that it times the speaker.
    std::optional<platform::testing::SpeakerScope> speaker_;
};

inline std::string BuildName(const ::testing::TestParamInfo<DisplayBuild>& row) {
    return row.param.Name;
}

}  // namespace clock_test
