#include "clock/clock_loop.h"

#include "clock/alarm.h"
#include "clock/clock_face.h"
#include "clock/clock_state.h"
#include "clock/frame_trace.h"
#include "platform/console/console.h"
#include "platform/input/key_input.h"
#include "platform/sound/speaker.h"
#include "platform/time/clock.h"

namespace {

constexpr std::uint16_t kLastSecond = 59;
// Late in second 59, so the next minute is drawn on a cleared face.
constexpr std::uint16_t kClearDelayMs = 900;

// `shown`: what the face shows since its last clear, empty texts for a clear face.
bool ShowsOtherTexts(const ClockFaceTexts& shown, const ClockFaceTexts& texts) {
    return !shown.TimeText.Empty() && shown != texts;
}

}  // namespace

void RunClockLoop() {
    ClockFaceTexts shown;
    // The first pass comes before any wait, so the banner and the first face are shown together
    // as the first picture. After it, KeyPressed sleeps until just past the next whole second
    // when no key waits, so each pass reads a new second and the loop costs no CPU in between.
    do {
        std::uint16_t hundredths = 0;
        GetTime(Reading.Hour, Reading.Minute, Reading.Second, hundredths);
        GetDate(Reading.Year, Reading.Month, Reading.Day, Reading.DayOfWeek);
        const ClockFaceTexts texts = ConvertReading(Reading, Options, Station.HoursToUTC, AlarmDue);
        // A step of the wall clock, a stop or a suspend can skip the clear of second 59; new texts
        // drawn over old ones would be unreadable.
        if (ShowsOtherTexts(shown, texts)) {
            ClearClockFace();
            TraceClear();
        }
        DrawClockFace(*Profile, texts.TimeText, texts.WeekdayText, texts.DateText);
        shown = texts;
        // Shown now rather than at the next wait, so a new minute appears at once and the face
        // shows the alarm minute while the tune plays.
        platform::FlushOutput();
        TraceFrame(texts.TimeText);
        if (AlarmDue) {
            PlayAlarmTune();
            AlarmDue = false;
        }
        if (Reading.Second == kLastSecond) {
            Delay(kClearDelayMs);
            ClearClockFace();
            TraceClear();
            shown = ClockFaceTexts{};
        }
    } while (!KeyPressed());
}
