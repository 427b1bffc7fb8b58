// The identification timer on every build's screen and through the clock loop on the test clock:
// where its text stands, what each pass draws, which keys it takes, and the Morse it queues.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "clock/clock_face.h"
#include "clock/clock_loop.h"
#include "clock/clock_state.h"
#include "platform/console/console.h"
#include "platform/input/key_input.h"
#include "platform/sound/testing/speaker_scope.h"
#include "tests/clock/clock_display_fixture.h"
#include "tests/support/row_name.h"
#include "tests/support/sound_measure.h"

namespace clock_test {
namespace {

using namespace std::chrono_literals;
using platform::testing::SpeakerCall;
using platform::testing::SpeakerCallKind;
using test_support::PrintTo;

PixelBox AreaOf(const ScreenRect& rect) {
    return {rect.Left, rect.Top, rect.Right, rect.Bottom};
}

bool Inside(const PixelBox& inner, const PixelBox& outer) {
    return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top &&
           inner.Bottom <= outer.Bottom;
}

// ---- Where the timer's text stands, for every build ----

class IdentPlaceTest : public ClockDisplayTest {
  protected:
    // The face's texts are centred on their points, as the banner leaves the justification.
    void SetUp() override {
        ClockDisplayTest::SetUp();
        SetTextJustify(kCentreText, kCentreText);
    }
};

// Every time, weekday and date the face can show in the widest forms of each mode: none of them
// puts a pixel into the timer's area, which is cleared on every new count.
TEST_P(IdentPlaceTest, TheAreaHoldsNoPixelOfAnyFaceText) {
    const PixelBox area = AreaOf(profile().IdentArea);
    EXPECT_TRUE(Inside(area, FaceArea()));
    const char* const times[] = {"12:59 pm",  "10:00 pm",  "1:00 pm", "12:00 am",
                                 "23:59 UTC", "00:00 UTC", "23:59"};
    const char* const weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};
    const char* const dates[] = {"September 30, 2026", "December 31, 1999", "May 7, 1991"};
    for (const char* time : times) {
        for (const char* weekday : weekdays) {
            for (const char* date : dates) {
                DrawClockFace(profile(), time, weekday, date);
                ASSERT_TRUE(AnyInk(area).Empty()) << time << ", " << weekday << ", " << date;
                ClearClockFace();
            }
        }
    }
}

struct IdentLook {
    const char* Name;
    IdentView View;
    bool Due;
};

// The widest count (60 minutes) and the due text lie wholly inside the area, centred on the point,
// in their colours, and at least as tall as the weekday, which the face means to be read too.
TEST_P(IdentPlaceTest, WidestTextsFitTheirAreaInTheirColours) {
    const PixelBox area = AreaOf(profile().IdentArea);
    const PixelBox within_edges{area.Left + 1, area.Top + 1, area.Right - 1, area.Bottom - 1};
    const IdentLook looks[] = {{"counting", {IdentState::Counting, 3600}, false},
                               {"due", {IdentState::Due, 0}, true}};
    DrawClockFace(profile(), "", "MONDAY", "");
    const PixelBox weekday = AnyInk();
    ClearClockFace();
    for (const IdentLook& look : looks) {
        DrawIdentTimer(profile(), look.View);
        const std::uint8_t colour =
            ShownColour(look.Due ? profile().IdentDueColour : profile().Ident.Colour);
        const PixelBox ink = AnyInk();
        EXPECT_TRUE(Inside(ink, within_edges)) << look.Name << ": cut at the area's edge";
        EXPECT_EQ(InkOf(colour, area).Left, ink.Left) << look.Name;
        EXPECT_EQ(InkOf(colour, area).Bottom, ink.Bottom) << look.Name;
        EXPECT_NEAR(ink.CentreX(), area.Left + profile().Ident.Point.X, 4.0) << look.Name;
        EXPECT_NEAR(ink.CentreY(), area.Top + profile().Ident.Point.Y, 1.0) << look.Name;
        EXPECT_GE(ink.Bottom - ink.Top, weekday.Bottom - weekday.Top) << look.Name;
        // Idle again: the area is blank, and so is everything else.
        DrawIdentTimer(profile(), {});
        EXPECT_TRUE(AnyInk().Empty()) << look.Name;
    }
}

// A new count changes no pixel outside the timer's area: a pass sends only that rectangle.
TEST_P(IdentPlaceTest, ANewCountChangesOnlyTheArea) {
    DrawClockFace(profile(), "12:59 pm", "Wednesday", "September 30, 2026");
    DrawIdentTimer(profile(), {IdentState::Counting, 600});
    const auto before = Snapshot();
    DrawClockFace(profile(), "12:59 pm", "Wednesday", "September 30, 2026");
    DrawIdentTimer(profile(), {IdentState::Counting, 599});
    const auto after = Snapshot();
    const auto screen = platform::testing::Framebuffer();
    const PixelBox area = AreaOf(profile().IdentArea);
    int changed = 0;
    for (int y = 0; y < screen.Height; ++y) {
        for (int x = 0; x < screen.Width; ++x) {
            if (before[screen.Index(x, y)] != after[screen.Index(x, y)]) {
                ++changed;
                ASSERT_TRUE(Inside({x, y, x, y}, area)) << "pixel " << x << ", " << y;
            }
        }
    }
    EXPECT_GT(changed, 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, IdentPlaceTest, ::testing::ValuesIn(kDisplayBuilds), BuildName);

// ---- The timer through the clock loop, on the test clock ----

// The standard Morse chart the other way: sign to character.
const std::map<std::string, std::string>& SignChart() {
    static const std::map<std::string, std::string> signs = [] {
        std::map<std::string, std::string> by_sign;
        for (const auto& [character, sign] : sound_measure::MorseChart()) {
            by_sign[sign] = character;
        }
        return by_sign;
    }();
    return signs;
}

// What the speaker was told, read as Morse at the clock's timing (dot 75 ms, dash 300 ms; 100 ms
// inside a character, 600 ms after one, 2000 ms after a word). Other waits (the face's clear in
// second 59) end a character. Tones at another pitch or of another length read as "?".
std::string HeardMorse(const std::vector<SpeakerCall>& calls) {
    std::string heard;
    std::string sign;
    const auto end_character = [&] {
        if (!sign.empty()) {
            const auto found = SignChart().find(sign);
            heard += found == SignChart().end() ? "?" : found->second;
            sign.clear();
        }
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const SpeakerCall& call = calls[i];
        if (call.Kind == SpeakerCallKind::Sound) {
            const bool timed = i + 1 < calls.size() && calls[i + 1].Kind == SpeakerCallKind::Delay;
            const std::uint16_t length = timed ? calls[i + 1].Value : 0;
            sign += call.Value != 1700 ? "?" : length == 75 ? "." : length == 300 ? "-" : "?";
            i += timed ? 1 : 0;
        } else if (call.Kind == SpeakerCallKind::Delay && call.Value != 100) {
            end_character();
            if (call.Value == 2000 && !heard.empty() && heard.back() != ' ') {
                heard += ' ';
            }
        }
    }
    end_character();
    while (!heard.empty() && heard.back() == ' ') {
        heard.pop_back();
    }
    return heard;
}

// Whether the speaker's last tone was stopped, so that nothing sounds on once the loop returns.
bool SilentAtTheEnd(const std::vector<SpeakerCall>& calls) {
    const auto last_change =
        std::find_if(calls.rbegin(), calls.rend(), [](const SpeakerCall& call) {
            return call.Kind != SpeakerCallKind::Delay &&
                   call.Kind != SpeakerCallKind::WaitUntilHeard;
        });
    return last_change == calls.rend() || last_change->Kind == SpeakerCallKind::NoSound;
}

// Tuesday 7 May 1991, 12:00:00.50.
constexpr platform::LocalReading kStart{1991, 5, 7, 2, 12, 0, 0, 50};

struct TimedKeys {
    std::chrono::milliseconds At;  // from the start
    const char* Codes;
};

struct LoopCase {
    const char* Name;
    std::int16_t IdentMinutes;
    std::int16_t AlarmHour;  // kNoAlarm for none
    std::int16_t AlarmMinute;
    std::vector<TimedKeys> Keys;  // the last key is left waiting for EndClockDisplay
    const char* Time;             // what the face shows at the end
    IdentView Shows;              // what the timer shows at the end
    const char* Heard;            // the Morse the speaker was given
};

class IdentLoopTest : public ClockLoopFixture, public ::testing::WithParamInterface<LoopCase> {
  protected:
    IdentLoopTest() : ClockLoopFixture(kStart) {}

    // The banner, the face's texts of 7 May 1991 and the timer as `view` shows it.
    std::vector<std::uint8_t> ScreenShowing(const Text& time, const IdentView& view) {
        platform::testing::ResetGraphics();
        StartGraphics(*Profile);
        DrawBanner(*Profile, Station);
        DrawClockFace(*Profile, time, "Tuesday", "May 7, 1991");
        if (view.State != IdentState::Idle) {
            DrawIdentTimer(*Profile, view);
        }
        return Snapshot();
    }
};

TEST_P(IdentLoopTest, DrawsAndSoundsWhatTheTimerSays) {
    const LoopCase& row = GetParam();
    Options.IdentMinutes = row.IdentMinutes;
    Options.AlarmHour = row.AlarmHour;
    Options.AlarmMinute = row.AlarmMinute;
    for (const TimedKeys& keys : row.Keys) {
        platform::testing::QueueKeysAfter(keys.At, keys.Codes);
    }
    RunLoop();
    const std::string last_keys = row.Keys.back().Codes;
    EXPECT_EQ(ReadKey(), static_cast<std::uint8_t>(last_keys.back())) << "the key that ended it";
    EXPECT_EQ(HeardMorse(speaker_->Calls()), row.Heard);
    EXPECT_TRUE(SilentAtTheEnd(speaker_->Calls()));
    const auto shown = Snapshot();
    EXPECT_EQ(shown, ScreenShowing(row.Time, row.Shows))
        << "expected the face at " << row.Time << " and the timer showing \""
        << IdentText(row.Shows).ToString() << "\"";
}

constexpr IdentView kIdle{};
constexpr IdentView kDue{IdentState::Due, 0};
constexpr IdentView Left(std::int64_t seconds) {
    return {IdentState::Counting, seconds};
}
constexpr const char* kAlarm = "IT IS TIME NOW. <SK>";

INSTANTIATE_TEST_SUITE_P(
    Table, IdentLoopTest,
    ::testing::Values(
        // With the option but not started, nothing of the timer is drawn at all.
        LoopCase{"IdleDrawsNothing", 10, kNoAlarm, kNoAlarm, {{3s, "x"}}, "12:00", kIdle, ""},
        LoopCase{"SpaceStartsTheCountEachSecond",
                 10,
                 kNoAlarm,
                 kNoAlarm,
                 {{200ms, " "}, {5200ms, "x"}},
                 "12:00",
                 Left(595),
                 ""},
        LoopCase{"BackspaceStopsIt",
                 10,
                 kNoAlarm,
                 kNoAlarm,
                 {{200ms, " "}, {2200ms, "\b"}, {4200ms, "x"}},
                 "12:00",
                 kIdle,
                 ""},
        LoopCase{"RunsOutShowsIdNowAndSendsTheCallsign",
                 1,
                 kNoAlarm,
                 kNoAlarm,
                 {{200ms, " "}, {75200ms, "x"}},
                 "12:01",
                 kDue,
                 "DE Q1ABC"},
        LoopCase{"UnansweredSendsItAgainEachPeriod",
                 1,
                 kNoAlarm,
                 kNoAlarm,
                 {{200ms, " "}, {135200ms, "x"}},
                 "12:02",
                 kDue,
                 "DE Q1ABC DE Q1ABC"},
        LoopCase{"RestartedBeforeItRunsOut",
                 1,
                 kNoAlarm,
                 kNoAlarm,
                 {{200ms, " "}, {30200ms, " "}, {75200ms, "x"}},
                 "12:01",
                 Left(15),
                 ""},
        LoopCase{"RestartedWhileDue",
                 1,
                 kNoAlarm,
                 kNoAlarm,
                 {{200ms, " "}, {80200ms, " "}, {85200ms, "x"}},
                 "12:01",
                 Left(55),
                 "DE Q1ABC"},
        // Any other key ends the clock as without the timer, and is left for EndClockDisplay.
        LoopCase{"AnotherKeyEnds",
                 10,
                 kNoAlarm,
                 kNoAlarm,
                 {{200ms, " "}, {2200ms, "q"}},
                 "12:00",
                 Left(598),
                 ""},
        LoopCase{
            "WithoutTheOptionSpaceEnds", 0, kNoAlarm, kNoAlarm, {{2s, " "}}, "12:00", kIdle, ""},
        // The alarm's minute and the timer's moment together: the alarm, then the reminder.
        LoopCase{"DueWithTheAlarm",
                 1,
                 12,
                 1,
                 {{200ms, " "}, {110200ms, "x"}},
                 "12:01",
                 kDue,
                 "IT IS TIME NOW. <SK> DE Q1ABC"},
        LoopCase{"DueWhileTheAlarmPlays",
                 1,
                 12,
                 1,
                 {{10200ms, " "}, {100200ms, "x"}},
                 "12:01",
                 kDue,
                 "IT IS TIME NOW. <SK> DE Q1ABC"},
        // The reminder runs into the alarm's minute past its seconds 0 and 1: the alarm follows.
        LoopCase{"ReminderRunsIntoTheAlarmMinute",
                 1,
                 12,
                 2,
                 {{55200ms, " "}, {160200ms, "x"}},
                 "12:02",
                 kDue,
                 "DE Q1ABC IT IS TIME NOW. <SK>"},
        // The reminder sounds from 12:01:00 to 12:01:13; Space in the word space after DE
        // starts the count again at once, and the reminder plays on.
        LoopCase{"KeysAreTakenWhileTheReminderSounds",
                 1,
                 kNoAlarm,
                 kNoAlarm,
                 {{200ms, " "}, {62200ms, " "}, {80200ms, "x"}},
                 "12:01",
                 Left(42),
                 "DE Q1ABC"},
        // A reminder from 12:01:55 on: the face goes on into 12:02 while it sounds, and the key
        // that ends the clock ends the reminder after the A.
        LoopCase{"TheFaceGoesOnAndAKeyEndsTheReminder",
                 1,
                 kNoAlarm,
                 kNoAlarm,
                 {{55200ms, " "}, {122500ms, "x"}},
                 "12:02",
                 kDue,
                 "DE Q1A"}),
    RowName());

// Ctrl-Break is left waiting like any key that ends the clock, for EndClockDisplay, whose read of
// it ends the program with exit code 255 as without the timer.
TEST_F(IdentLoopTest, CtrlBreakEndsTheLoopAsWithoutTheTimer) {
    Options.IdentMinutes = 10;
    platform::testing::QueueBreak();
    RunLoop();
    ASSERT_TRUE(KeyPressed());
    EXPECT_EQ(WaitingKey(), 3);
}

TEST_F(IdentLoopTest, ClicksGiveTheTimerKeysOnlyWithTheTimer) {
    platform::testing::QueueKeysAfter(1s, "x");
    RunLoop();
    ReadKey();
    platform::PushClick(platform::PointerButton::Primary);
    EXPECT_FALSE(KeyPressed()) << "a click without the timer";

    Options.IdentMinutes = 10;
    platform::testing::QueueKeysAfter(1s, "x");
    RunLoop();
    ReadKey();
    platform::PushClick(platform::PointerButton::Primary);
    platform::PushClick(platform::PointerButton::Secondary);
    EXPECT_EQ(ReadKey(), ' ');
    EXPECT_EQ(ReadKey(), '\b');
}

}  // namespace
}  // namespace clock_test
