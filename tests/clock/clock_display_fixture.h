#pragma once

// Opens a profile's graphics headless, as the clock does, on the test console and a fake clock,
// and measures what was drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "clock/display_profile.h"
#include "clock/graphics_startup.h"
#include "platform/console/console_test_seam.h"
#include "platform/graphics/graph_test_seam.h"
#include "platform/time/time_source.h"
#include "tests/graphics/framebuffer_measure.h"

namespace clock_test {

using graphics_test::AnyInk;
using graphics_test::InkOf;
using graphics_test::PixelBox;
using graphics_test::Snapshot;

inline std::uint8_t ShownColour(const DisplayProfile& profile, std::uint16_t colour) {
    // The 16-colour modes use the low four bits; the 4-colour mode draws above 3 as 3.
    if (profile.GraphDriver == 1) {
        return static_cast<std::uint8_t>(std::min<std::uint16_t>(colour, 3));
    }
    return static_cast<std::uint8_t>(colour & 0x0F);
}

class ClockDisplayTest : public ::testing::TestWithParam<const DisplayProfile*> {
  protected:
    void SetUp() override {
        platform::testing::UseTestConsole(clock_);
        platform::testing::UseHeadlessGraphics();
        platform::testing::ResetGraphics();
        StartGraphics(profile());
    }
    void TearDown() override {
        platform::testing::ResetGraphics();
        platform::testing::StopTestConsole();
    }

    const DisplayProfile& profile() const { return *GetParam(); }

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
};

inline std::string ProfileName(const ::testing::TestParamInfo<const DisplayProfile*>& row) {
    return row.param->Name;
}

}  // namespace clock_test
