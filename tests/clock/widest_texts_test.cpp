// The widest texts that the setup accepts and the clock shows, each drawn alone at its place in
// every build's table: each must stay inside its room, clear of the lines around it, and clear
// of the texts beside it. The period tables keep their points, which are the period screens;
// where one of them lets such a text collide, the collision is written down below, so that a
// change either way shows.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "clock/time_model.h"
#include "tests/clock/clock_display_fixture.h"

namespace clock_test {
namespace {

// Six characters, the most the setup keeps, with a slash.
constexpr const char* kWidestCallsign = "W1AW/P";
// The longest class word the setup gives, in its line.
constexpr const char* kWidestClassLine = "(Amateur Extra Class License)";
// 39 characters, the most the setup keeps for a comment, all of the widest letters.
constexpr const char* kWidestComment = "WMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMW";

// What the period tables let the widest texts do. Each line was found by this test; the points
// stay as the period screens had them.
const std::map<std::string, std::set<std::string>> kKnownCollisions = {
    // Triplex 9 centred 30 rows into the face reaches a row above it, so every time loses its
    // top row; the UTC time is also a column wider than the face.
    {"VGA",
     {"the comment of 39 wide letters leaves the band at left right",
      "the time 12:59 pm leaves the face at top",
      "the time 23:59 UTC leaves the face at top right"}},
    // The title's lowest row is the callsign capitals' highest (row 18), whatever the callsign.
    {"EGA",
     {"the comment of 39 wide letters leaves the band at left right",
      "the title touches the callsign W1AW/P"}},
    {"CGA", {"the comment of 39 wide letters leaves the band at left right"}},
};

struct PlacedText {
    std::string What;
    PixelSet Ink;
};

// A room and the texts that stand in it at once, each to stay inside it.
struct Scene {
    std::string RoomName;
    PixelBox Room;
    std::vector<PlacedText> Texts;
};

class WidestTextsTest : public ClockDisplayTest {
  protected:
    PlacedText Placed(const std::string& what, const TextLook& look, ScreenPoint point,
                      const Text& text, bool centred = true) {
        return {what, InkPixels(TextAlone(look, point, text, centred), WholeScreen())};
    }

    // A face text at its place, drawn without the face's clipping so that all of it shows.
    PlacedText OnFace(const std::string& what, const TextLook& look, const Text& text) {
        const ScreenRect& face = profile().Face;
        const ScreenPoint point{static_cast<std::int16_t>(face.Left + look.Point.X),
                                static_cast<std::int16_t>(face.Top + look.Point.Y)};
        return Placed(what + " " + text.ToString(), look, point, text);
    }

    // Of the texts, the one whose ink is widest in `look`.
    Text Widest(const TextLook& look, const std::vector<Text>& texts) {
        Text widest;
        int widest_ink = -1;
        for (const Text& text : texts) {
            const PixelBox ink = OnFace("", look, text).Ink.Box();
            if (ink.Right - ink.Left > widest_ink) {
                widest_ink = ink.Right - ink.Left;
                widest = text;
            }
        }
        return widest;
    }

    PixelBox WholeScreen() const {
        return {0, 0, profile().ScreenWidth - 1, profile().ScreenHeight - 1};
    }

    // Inside the outline `rect`, one pixel clear of it.
    static PixelBox ClearInside(const ScreenRect& rect) {
        return {rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
    }
};

// The face's texts the time model gives: each weekday, each month's date, and the two widest
// times, in UTC and in 12-hour form.
struct FaceTexts {
    std::vector<Text> Weekdays;
    std::vector<Text> Dates;
    Text UtcTime;
    Text TwelveHourTime;
};

FaceTexts ModelTexts() {
    FaceTexts texts;
    ClockOptions utc;
    utc.MilitaryTime = true;
    utc.ZuluTime = true;
    for (std::uint16_t day = 0; day < 7; ++day) {
        ClockReading reading{23, 59, 0, 2026, 1, 28, day};
        texts.Weekdays.push_back(BuildFaceTexts(reading, utc).WeekdayText);
    }
    for (std::uint16_t month = 1; month <= 12; ++month) {
        ClockReading reading{23, 59, 0, 2026, month, 28, 0};
        texts.Dates.push_back(BuildFaceTexts(reading, utc).DateText);
    }
    ClockReading late{23, 59, 0, 2026, 1, 28, 0};
    texts.UtcTime = BuildFaceTexts(late, utc).TimeText;
    ClockReading noon{12, 59, 0, 2026, 1, 28, 0};
    texts.TwelveHourTime = BuildFaceTexts(noon, ClockOptions{}).TimeText;
    return texts;
}

// The sides of `room` that `ink` reaches past, as " top right", or nothing.
std::string SidesLeft(const PixelBox& ink, const PixelBox& room) {
    std::string sides;
    sides += ink.Left < room.Left ? " left" : "";
    sides += ink.Top < room.Top ? " top" : "";
    sides += ink.Right > room.Right ? " right" : "";
    sides += ink.Bottom > room.Bottom ? " bottom" : "";
    return sides;
}

TEST_P(WidestTextsTest, StayInTheirPlacesOrCollideAsKnown) {
    const DisplayProfile& shown = profile();
    const FaceTexts model = ModelTexts();
    ASSERT_EQ(model.UtcTime.ToString(), "23:59 UTC");
    ASSERT_EQ(model.TwelveHourTime.ToString(), "12:59 pm");

    const PixelBox above_band{shown.Frame.Left + 2, shown.Frame.Top + 2, shown.Frame.Right - 2,
                              shown.Band.Top - 2};
    const PlacedText title = Placed("the title", shown.Title, shown.Title.Point,
                                    "AMATEUR RADIO STATION", shown.CentreTitle);
    const std::string callsign = std::string("the callsign ") + kWidestCallsign;
    const PlacedText weekday =
        OnFace("the weekday", shown.Weekday, Widest(shown.Weekday, model.Weekdays));
    const PlacedText date = OnFace("the date", shown.Date, Widest(shown.Date, model.Dates));
    const PixelBox face{shown.Face.Left, shown.Face.Top, shown.Face.Right, shown.Face.Bottom};
    const Scene scenes[] = {
        {"the space inside the frame above the band",
         above_band,
         {title, Placed(callsign, shown.Callsign, shown.Callsign.Point, kWidestCallsign),
          Placed(std::string("the class line ") + kWidestClassLine, shown.ClassLine,
                 shown.ClassLine.Point, kWidestClassLine)}},
        {"the space inside the frame above the band",
         above_band,
         {title, Placed(callsign + " without a class line", shown.Callsign,
                        shown.CallsignWithoutClass, kWidestCallsign)}},
        {"the band",
         ClearInside(shown.Band),
         {Placed("the comment of 39 wide letters", shown.Comment, shown.Comment.Point,
                 kWidestComment)}},
        {"the face", face, {OnFace("the time", shown.Time, model.UtcTime), weekday, date}},
        {"the face", face, {OnFace("the time", shown.Time, model.TwelveHourTime), weekday, date}},
    };

    std::set<std::string> collisions;
    for (const Scene& scene : scenes) {
        for (auto text = scene.Texts.begin(); text != scene.Texts.end(); ++text) {
            const PixelBox& ink = text->Ink.Box();
            ASSERT_FALSE(ink.Empty()) << text->What;
            const std::string sides = SidesLeft(ink, scene.Room);
            if (!sides.empty()) {
                collisions.insert(text->What + " leaves " + scene.RoomName + " at" + sides);
            }
            for (auto other = text + 1; other != scene.Texts.end(); ++other) {
                if (text->Ink.Touches(other->Ink)) {
                    collisions.insert(text->What + " touches " + other->What);
                }
            }
        }
    }
    const auto known = kKnownCollisions.find(shown.Name);
    const std::set<std::string> expected =
        known == kKnownCollisions.end() ? std::set<std::string>{} : known->second;
    EXPECT_EQ(collisions, expected) << "the " << shown.Name << " table";
}

INSTANTIATE_TEST_SUITE_P(Builds, WidestTextsTest, ::testing::ValuesIn(kDisplayBuilds), BuildName);

}  // namespace
}  // namespace clock_test
