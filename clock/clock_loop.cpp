#include "clock/clock_loop.h"

#include "base/control_codes.h"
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
// The identification timer's keys; with the timer, clicks on the window give them too.
constexpr std::uint8_t kStartKey = ' ';
constexpr std::uint8_t kStopKey = control_code::kBackspace;

// What the screen shows since the face's latest clear: empty texts for a clear face, and an empty
// timer text for an empty timer area.
struct ShownTexts {
    ClockFaceTexts Face;
    Text Ident;
};

bool ShowsOtherTexts(const ClockFaceTexts& shown, const ClockFaceTexts& texts) {
    return !shown.TimeText.Empty() && shown != texts;
}

// Draws the timer's area when what the timer shows at `now` is not what the area shows, and says
// whether it did. An idle timer on a clear area draws nothing at all, so the screen stays the
// plain clock's.
bool ShowIdentTimer(ShownTexts& shown, std::int64_t now) {
    const IdentView view = ViewIdentTimer(Identification, now);
    const Text text = IdentText(view);
    if (text == shown.Ident) {
        return false;
    }
    DrawIdentTimer(*Profile, view);
    shown.Ident = text;
    return true;
}

// Shown now rather than at the next wait, so a new minute or count appears at once and the face
// shows the alarm minute while a tune plays.
void ShowFrame(const ShownTexts& shown) {
    platform::FlushOutput();
    TraceFrame(shown.Face.TimeText, shown.Ident);
}

void ClearFace(ShownTexts& shown) {
    ClearClockFace();
    TraceClear();
    // The timer's area lies in the face.
    shown = ShownTexts{};
}

ClockReading ReadLocalTime() {
    ClockReading reading;
    std::uint16_t hundredths = 0;
    GetTime(reading.Hour, reading.Minute, reading.Second, hundredths);
    GetDate(reading.Year, reading.Month, reading.Day, reading.DayOfWeek);
    return reading;
}

// The alarm first, then the timer's reminder when it is due, also when it fell due while the
// alarm played or falls due within the pause that must follow the tune; and the alarm after the
// reminder when its minute began while the reminder played (the pass began at `pass_reading`).
void PlayDueMessages(const ClockReading& pass_reading, ShownTexts& shown) {
    const bool alarm_played = AlarmDue;
    if (AlarmDue) {
        PlayAlarmTune();
        AlarmDue = false;
    }
    const std::int64_t reminder_at =
        GetUtcSecond() + (alarm_played ? kPauseBetweenMessagesSeconds : 0);
    if (!TakeIdentReminder(Identification, reminder_at)) {
        return;
    }
    if (ShowIdentTimer(shown, reminder_at)) {
        ShowFrame(shown);
    }
    if (alarm_played) {
        PauseBetweenMessages();
    }
    // It ends with the pause, so an alarm after it stands apart.
    PlayIdentReminder(Station.Callsign);
    if (AlarmMinuteBegan(pass_reading, ReadLocalTime(), Options, Station.HoursToUTC)) {
        PlayAlarmTune();
    }
}

bool IsTimerKey(std::uint8_t code) {
    return Options.IdentMinutes != 0 && (code == kStartKey || code == kStopKey);
}

// Sleeps until a key waits or the next whole second. The timer's keys are taken and acted on at
// once; true when another key waits: it ends the display, and is left for EndClockDisplay.
bool DisplayEndKeyWaits(ShownTexts& shown) {
    while (KeyPressed()) {
        if (!IsTimerKey(WaitingKey())) {
            return true;
        }
        const std::uint8_t key = ReadKey();
        const std::int64_t now = GetUtcSecond();
        if (key == kStartKey) {
            StartIdentTimer(Identification, now);
        } else {
            StopIdentTimer(Identification);
        }
        ShowIdentTimer(shown, now);
        ShowFrame(shown);
    }
    return false;
}

}  // namespace

void RunClockLoop() {
    Identification = MakeIdentTimer(Options.IdentMinutes);
    if (Options.IdentMinutes != 0) {
        platform::SetClickKeys(kStartKey, kStopKey);
    }
    ShownTexts shown;
    // The first pass comes before any wait, so the banner and the first face are shown together
    // as the first picture. After it, KeyPressed sleeps until just past the next whole second
    // when no key waits, so each pass reads a new second and the loop costs no CPU in between.
    do {
        Reading = ReadLocalTime();
        const ClockReading local_reading = Reading;
        const ClockFaceTexts texts = ConvertReading(Reading, Options, Station.HoursToUTC, AlarmDue);
        // A step of the wall clock, a stop or a suspend can skip the clear of second 59; new texts
        // drawn over old ones would be unreadable.
        if (ShowsOtherTexts(shown.Face, texts)) {
            ClearFace(shown);
        }
        DrawClockFace(*Profile, texts.TimeText, texts.WeekdayText, texts.DateText);
        shown.Face = texts;
        ShowIdentTimer(shown, GetUtcSecond());
        ShowFrame(shown);
        PlayDueMessages(local_reading, shown);
        if (Reading.Second == kLastSecond) {
            Delay(kClearDelayMs);
            ClearFace(shown);
            ShowIdentTimer(shown, GetUtcSecond());
        }
    } while (!DisplayEndKeyWaits(shown));
}
