// The rig on every build's screen: where its mark and its frequency and mode stand, what they look
// like, what each state of the rig shows; and the rig options on the clock's command line.

#include <gtest/gtest.h>

#include <string>

#include "clock/clock_face.h"
#include "clock/clock_options.h"
#include "clock/clock_state.h"
#include "clock/rig_view.h"
#include "tests/clock/clock_display_fixture.h"
#include "tests/support/row_name.h"

namespace clock_test {
namespace {

using platform::RigLink;
using platform::RigState;
using test_support::PrintTo;

PixelBox AreaOf(const ScreenRect& rect) {
    return {rect.Left, rect.Top, rect.Right, rect.Bottom};
}

bool Overlap(const PixelBox& one, const PixelBox& other) {
    return one.Left <= other.Right && other.Left <= one.Right && one.Top <= other.Bottom &&
           other.Top <= one.Bottom;
}

// The widest texts the rig's areas can show: the longest frequencies shown, in each digit, and
// the longest mode names, in the widest characters.
std::vector<RigView> WidestOnAir() {
    std::vector<RigView> views;
    const char* const modes[] = {"WWWWWWWW", "MMMMMMMM", "mmmmmmmm", "@@@@@@@@", "%%%%%%%%"};
    for (std::int64_t digit = 0; digit <= 9; ++digit) {
        const std::int64_t hertz = 200'000'000'000 + digit * 11'111'111'111;
        views.push_back(ViewRig({RigLink::Transmitting, hertz,
                                 modes[static_cast<std::size_t>(digit) % std::size(modes)]}));
    }
    return views;
}

class RigPlaceTest : public ClockDisplayTest {
  protected:
    void SetUp() override {
        ClockDisplayTest::SetUp();
        SetTextJustify(kCentreText, kCentreText);
    }
    std::vector<PixelBox> RigAreas() const {
        return {AreaOf(profile().RigMarkArea), AreaOf(profile().TuningArea)};
    }
};

// Below the band (which the banner's texts stay above or in), inside the frame, apart from each
// other and from the timer's area, and holding no pixel of any time, weekday or date the face can
// show in its widest forms.
TEST_P(RigPlaceTest, TheAreasHoldNoPixelOfAnyOtherText) {
    const PixelBox inside_frame{1, profile().Band.Bottom + 1, profile().ScreenWidth - 2,
                                profile().ScreenHeight - 2};
    for (const PixelBox& area : RigAreas()) {
        EXPECT_TRUE(area.Left >= inside_frame.Left && area.Right <= inside_frame.Right &&
                    area.Top >= inside_frame.Top && area.Bottom <= inside_frame.Bottom);
        EXPECT_FALSE(Overlap(area, AreaOf(profile().IdentArea)));
    }
    EXPECT_FALSE(Overlap(RigAreas()[0], RigAreas()[1]));
    const char* const times[] = {"12:59 pm", "10:00 pm", "23:59 UTC", "00:00 UTC", "23:59"};
    const char* const weekdays[] = {"Wednesday", "Thursday", "Saturday"};
    const char* const dates[] = {"September 30, 2026", "December 31, 1999", "May 7, 1991"};
    for (const char* time : times) {
        for (const char* weekday : weekdays) {
            for (const char* date : dates) {
                DrawClockFace(profile(), time, weekday, date);
                for (const PixelBox& area : RigAreas()) {
                    ASSERT_TRUE(AnyInk(area).Empty()) << time << ", " << weekday << ", " << date;
                }
                ClearClockFace();
            }
        }
    }
}

// The widest texts lie wholly inside their areas, the mark in its colours and at least as tall as
// the weekday; a receiving rig leaves the screen blank, also after the mark.
TEST_P(RigPlaceTest, WidestTextsFitTheirAreasInTheirColours) {
    DrawClockFace(profile(), "", "MONDAY", "");
    const PixelBox weekday = AnyInk();
    ClearClockFace();
    const PixelBox mark_area = AreaOf(profile().RigMarkArea);
    const PixelBox tuning_area = AreaOf(profile().TuningArea);
    const PixelBox mark_inside{mark_area.Left + 1, mark_area.Top + 1, mark_area.Right - 1,
                               mark_area.Bottom - 1};
    struct Look {
        RigView View;
        std::uint16_t Colour;
    };
    std::vector<Look> looks{{{RigMark::Unknown, "", ""}, profile().RigMark.Colour}};
    for (const RigView& view : WidestOnAir()) {
        looks.push_back({view, profile().OnAirColour});
    }
    for (const Look& look : looks) {
        const std::string what = RigViewText(look.View).ToString();
        DrawRigView(profile(), look.View);
        const PixelBox mark = AnyInk(mark_area);
        EXPECT_FALSE(mark.Empty()) << what;
        EXPECT_TRUE(mark.Left > mark_inside.Left && mark.Right < mark_inside.Right &&
                    mark.Top > mark_inside.Top && mark.Bottom < mark_inside.Bottom)
            << what << ": cut at the area's edge";
        EXPECT_EQ(InkOf(ShownColour(look.Colour), mark_area).Left, mark.Left) << what;
        if (look.View.Mark == RigMark::OnTheAir) {
            EXPECT_GE(mark.Bottom - mark.Top, weekday.Bottom - weekday.Top) << what;
            const PixelBox tuning = AnyInk(tuning_area);
            EXPECT_TRUE(tuning.Left > tuning_area.Left && tuning.Right < tuning_area.Right &&
                        tuning.Top > tuning_area.Top && tuning.Bottom < tuning_area.Bottom)
                << what << ": the frequency or mode cut at the area's edge";
        } else {
            EXPECT_TRUE(AnyInk(tuning_area).Empty()) << what;
        }
        DrawRigView(profile(), {});
        EXPECT_TRUE(AnyInk().Empty()) << "receiving after " << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, RigPlaceTest, ::testing::ValuesIn(kDisplayBuilds), BuildName);

// ---- What each state of the rig shows ----

struct ViewCase {
    const char* Name;
    RigState State;
    const char* Shown;  // RigViewText
};

class RigViewTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(RigViewTest, ShowsTheMarkWithFrequencyAndModeOnlyWhileTransmitting) {
    EXPECT_EQ(RigViewText(ViewRig(GetParam().State)).ToString(), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RigViewTest,
    ::testing::Values(
        ViewCase{"Receiving", {RigLink::Receiving, 14074000, "USB"}, ""},
        ViewCase{"Unknown", {RigLink::Unknown, 0, ""}, "RIG ?"},
        ViewCase{"OnTwentyMetres",
                 {RigLink::Transmitting, 14074000, "USB"},
                 "ON THE AIR 14.074 MHz USB"},
        ViewCase{"KilohertzWithLeadingZeros",
                 {RigLink::Transmitting, 7005900, "CW"},
                 "ON THE AIR 7.005 MHz CW"},
        ViewCase{"WholeMegahertz",
                 {RigLink::Transmitting, 145000000, "FM"},
                 "ON THE AIR 145.000 MHz FM"},
        ViewCase{"FrequencyAndModeUnknown", {RigLink::Transmitting, 0, ""}, "ON THE AIR"},
        ViewCase{"HighestFrequencyShown",
                 {RigLink::Transmitting, 300'000'000'000, "USB"},
                 "ON THE AIR 300000.000 MHz USB"},
        // Numbers and names that cut to their areas would show something else.
        ViewCase{"NoReceiverTunesIt",
                 {RigLink::Transmitting, 123'456'789'012'345, "USB"},
                 "ON THE AIR USB"},
        ViewCase{"NegativeFrequency", {RigLink::Transmitting, -7'074'000, "LSB"}, "ON THE AIR LSB"},
        ViewCase{"ModeOfThousandsOfCharacters",
                 {RigLink::Transmitting, 7'074'000, std::string(5000, 'U')},
                 "ON THE AIR 7.074 MHz"},
        ViewCase{"ModeWithControlCharacters",
                 {RigLink::Transmitting, 7'074'000, "U\x1b[2J"},
                 "ON THE AIR 7.074 MHz"}),
    RowName());

// ---- The rig options among the clock's others ----

struct RigCommandCase {
    const char* Name;
    const char* CommandLine;
    const char* Problem;  // a part of the message; "" for none
    const char* Device;   // what the options hold then
    const char* Address;
};

class RigCommandLineTest : public ::testing::TestWithParam<RigCommandCase> {};

TEST_P(RigCommandLineTest, ReadsTheRigAsTypedBesideThePeriodOptions) {
    const RigCommandCase& row = GetParam();
    SetCommandLine(row.CommandLine);
    const std::string problem = CommandLineProblem();
    if (*row.Problem == '\0') {
        EXPECT_EQ(problem, "");
    } else {
        EXPECT_NE(problem.find(row.Problem), std::string::npos) << problem;
        return;
    }
    ReadClockOptions();
    EXPECT_EQ(Options.Rig.Device, row.Device);
    EXPECT_EQ(Options.Rig.RigctldAddress, row.Address);
    // The period options around them keep their meaning.
    EXPECT_TRUE(Options.MilitaryTime);
    EXPECT_EQ(Options.AlarmHour, 7);
    EXPECT_EQ(Options.IdentMinutes, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RigCommandLineTest,
    ::testing::Values(
        RigCommandCase{"Rigctld", "MT --rig=Shack.Local 0730 --ident=5", "", "",
                       "Shack.Local:4532"},
        RigCommandCase{"ADeviceKeepsItsCase",
                       "--RIG-MODEL=1 mt --rig-device=/dev/serial/by-id/usb-Rig_CAT-if00 "
                       "--rig-speed=38400 0730 --ident=5",
                       "", "/dev/serial/by-id/usb-Rig_CAT-if00", ""},
        RigCommandCase{"RefusedValue", "MT --rig=host:0", "the port is a number", "", ""},
        RigCommandCase{"TwoWays", "--rig=host --rig-model=1 --rig-device=/dev/ttyUSB0", "two ways",
                       "", ""},
        RigCommandCase{"ModelHamlibDoesNotKnow", "--rig-model=999999 --rig-device=/dev/ttyUSB0",
                       "Hamlib knows no such rig model", "", ""}),
    RowName());

}  // namespace
}  // namespace clock_test
