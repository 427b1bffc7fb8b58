#include "clock/clock_loop.h"

#include <algorithm>
#include <chrono>

#include "base/control_codes.h"
#include "clock/clock_face.h"
#include "clock/clock_state.h"
#include "clock/communication.h"
#include "clock/frame_trace.h"
#include "clock/rig_view.h"
#include "platform/console/console.h"
#include "platform/input/key_input.h"
#include "platform/input/key_queue.h"
#include "platform/sound/speaker.h"
#include "platform/time/clock.h"
#include "platform/time/time_source.h"

namespace {

constexpr std::uint16_t kLastSecond = 59;
// Late in second 59, so the next minute is drawn on a cleared face.
constexpr std::uint16_t kClearDelayMs = 900;
constexpr std::chrono::milliseconds kClearDelay{kClearDelayMs};
// The identification timer's keys; with the timer, clicks on the window give them too.
constexpr std::uint8_t kStartKey = ' ';
constexpr std::uint8_t kStopKey = control_code::kBackspace;
// A wait for the next second ends this far past it, so that the clock then reads the new second.
constexpr std::chrono::milliseconds kPastTheSecond{1};

// What the screen shows since the face's latest clear: empty texts for a clear face, an empty
// timer text for an empty timer area, and the rig's areas as last drawn.
struct ShownTexts {
    ClockFaceTexts Face;
    Text Ident;
    RigView Rig;
};

// One run of the loop: its context and what the screen shows.
struct Loop {
    ClockLoopContext& Context;
    ShownTexts Shown;

    bool HasRig() const { return static_cast<bool>(Context.LatestRig); }
};

bool ShowsOtherTexts(const ClockFaceTexts& shown, const ClockFaceTexts& texts) {
    return !shown.TimeText.Empty() && shown != texts;
}

// Draws the timer's area when what the timer shows at `now` is not what the area shows, and says
// whether it did. An idle timer on a clear area draws nothing at all, so the screen stays the
// plain clock's.
bool ShowIdentTimer(Loop& loop, std::int64_t now) {
    const IdentView view = ViewIdentTimer(loop.Context.Identification, now);
    const Text text = IdentText(view);
    if (text == loop.Shown.Ident) {
        return false;
    }
    DrawIdentTimer(*Profile, view);
    loop.Shown.Ident = text;
    return true;
}

// Shown now rather than at the next wait, so a new minute or count appears at once and the face
// shows the alarm minute while a tune plays.
void ShowFrame(const ShownTexts& shown) {
    platform::FlushOutput();
    TraceFrame(shown.Face.TimeText, shown.Ident, RigViewText(shown.Rig));
}

void ClearFace(ShownTexts& shown) {
    const RigView rig = shown.Rig;
    ClearClockFace();
    TraceClear();
    // The timer's area lies in the face; the rig's areas may reach into it, so what they showed
    // is drawn again whole.
    shown = ShownTexts{};
    if (rig != RigView{}) {
        DrawRigView(*Profile, rig);
    }
    shown.Rig = rig;
}

// The identification timer's phase, for the rules that follow the rig.
CountPhase PhaseAt(const IdentTimer& timer, std::int64_t now) {
    switch (ViewIdentTimer(timer, now).State) {
        case IdentState::Idle:
            break;
        case IdentState::Counting:
            return CountPhase::Counting;
        case IdentState::Due:
            return CountPhase::Due;
    }
    return CountPhase::Idle;
}

// Lets the rig's transmissions start and stop the identification count. The rules count on the
// timer's own clock, whole seconds of the system clock. An unknown state is no event: the rules
// go on from the last state the rig told.
void FollowRig(ClockLoopContext& context, const platform::RigState& state, std::int64_t now) {
    if (Options.IdentMinutes == 0) {
        return;
    }
    Communication& transmissions = context.Transmissions;
    IdentTimer& identification = context.Identification;
    TransmitEvent event{TransmitEventKind::TimePasses,
                        platform::MonotonicTime(std::chrono::seconds(now))};
    const bool transmitting = state.Link == platform::RigLink::Transmitting;
    if (state.Link != platform::RigLink::Unknown && transmitting != transmissions.Transmitting) {
        event.Kind = transmitting ? TransmitEventKind::TransmitOn : TransmitEventKind::TransmitOff;
    }
    switch (FollowTransmissions(transmissions, event, std::chrono::minutes(Options.IdentMinutes),
                                PhaseAt(identification, now))) {
        case CountDecision::None:
            break;
        case CountDecision::StartCount:
            StartIdentTimer(identification, now);
            break;
        case CountDecision::GoIdle:
            StopIdentTimer(identification);
            break;
    }
}

// Looks at the rig, lets the timer follow it, and draws the rig's areas and the timer's when what
// they show changed; says whether it drew.
bool ShowRig(Loop& loop) {
    if (!loop.HasRig()) {
        return false;
    }
    const platform::RigState state = loop.Context.LatestRig();
    const std::int64_t now = GetUtcSecond();
    FollowRig(loop.Context, state, now);
    const RigView view = ViewRig(state);
    const bool rig_changed = view != loop.Shown.Rig;
    if (rig_changed) {
        DrawRigView(*Profile, view);
        loop.Shown.Rig = view;
    }
    const bool timer_changed = ShowIdentTimer(loop, now);
    return rig_changed || timer_changed;
}

void ShowRigNews(Loop& loop) {
    if (ShowRig(loop)) {
        ShowFrame(loop.Shown);
    }
}

// Waits for input at most `timeout`; while the reminder sounds, only until its next step, which
// is then handed over.
void WaitKeepingReminder(Loop& loop, std::chrono::nanoseconds timeout) {
    SoundingReminder& reminder = loop.Context.Reminder;
    if (ReminderSounding(reminder)) {
        const std::chrono::nanoseconds until_step =
            reminder.NextLook - platform::Time().Monotonic();
        timeout = std::clamp(until_step, std::chrono::nanoseconds::zero(), timeout);
    }
    platform::WaitForInput(timeout);
    KeepReminderSounding(reminder);
}

// The wait late in second 59 before the clear; with a rig, news of it is shown meanwhile.
void WaitBeforeClear(Loop& loop) {
    if (!loop.HasRig() && !ReminderSounding(loop.Context.Reminder)) {
        Delay(kClearDelayMs);
        return;
    }
    const platform::MonotonicTime clear_at = platform::Time().Monotonic() + kClearDelay;
    for (platform::MonotonicTime now = platform::Time().Monotonic(); now < clear_at;
         now = platform::Time().Monotonic()) {
        WaitKeepingReminder(loop, clear_at - now);
        ShowRigNews(loop);
    }
}

bool SameSecond(const ClockReading& reading) {
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t hundredths = 0;
    GetTime(hour, minute, second, hundredths);
    return hour == reading.Hour && minute == reading.Minute && second == reading.Second;
}

ClockReading ReadLocalTime() {
    ClockReading reading;
    std::uint16_t hundredths = 0;
    GetTime(reading.Hour, reading.Minute, reading.Second, hundredths);
    GetDate(reading.Year, reading.Month, reading.Day, reading.DayOfWeek);
    return reading;
}

// The alarm first, after the rest of a reminder that sounds, then the timer's reminder when it is
// due, also when it fell due while the alarm played or falls due within the pause that must
// follow the tune. The reminder sounds while the loop goes on; one that falls due while another
// still sounds follows it.
void PlayDueMessages(Loop& loop) {
    SoundingReminder& reminder = loop.Context.Reminder;
    const bool alarm_played = AlarmDue;
    if (AlarmDue) {
        FinishReminder(reminder);
        PlayAlarmTune();
        AlarmDue = false;
    }
    if (ReminderSounding(reminder)) {
        return;
    }
    const std::int64_t reminder_at =
        GetUtcSecond() + (alarm_played ? kPauseBetweenMessagesSeconds : 0);
    if (!TakeIdentReminder(loop.Context.Identification, reminder_at)) {
        return;
    }
    if (ShowIdentTimer(loop, reminder_at)) {
        ShowFrame(loop.Shown);
    }
    if (alarm_played) {
        PauseBetweenMessages();
    }
    StartIdentReminder(reminder, Station.Callsign);
}

// KeyPressed; while the reminder sounds its wait ends at the reminder's next step too.
bool KeyPressedKeepingReminder(Loop& loop) {
    if (!ReminderSounding(loop.Context.Reminder)) {
        return KeyPressed();
    }
    if (!platform::KeyWaiting()) {
        WaitKeepingReminder(loop, platform::Time().UntilNextWholeSecond() + kPastTheSecond);
    }
    return platform::KeyWaiting();
}

bool IsTimerKey(std::uint8_t code) {
    return Options.IdentMinutes != 0 && (code == kStartKey || code == kStopKey);
}

// Sleeps until a key waits or the next whole second after the pass that read `pass_reading`, the
// local time. The timer's keys are taken and acted on at once, and so is news of the rig, which
// draws only the areas it changes; true when another key waits: it ends the display, and is left
// for EndClockDisplay.
bool DisplayEndKeyWaits(const ClockReading& pass_reading, Loop& loop) {
    for (;;) {
        if (!KeyPressedKeepingReminder(loop)) {
            // Woken within the pass's second: news of the rig.
            if (!SameSecond(pass_reading)) {
                return false;
            }
            ShowRigNews(loop);
            continue;
        }
        if (!IsTimerKey(WaitingKey())) {
            return true;
        }
        const std::uint8_t key = ReadKey();
        const std::int64_t now = GetUtcSecond();
        if (key == kStartKey) {
            StartIdentTimer(loop.Context.Identification, now);
        } else {
            StopIdentTimer(loop.Context.Identification);
        }
        ShowIdentTimer(loop, now);
        ShowFrame(loop.Shown);
    }
}

}  // namespace

ClockLoopContext LoopContextFor(const ClockOptions& options) {
    return {MakeIdentTimer(options.IdentMinutes), Communication{}, {}, {}};
}

void RunClockLoop(ClockLoopContext& context) {
    if (Options.IdentMinutes != 0) {
        platform::SetClickKeys(kStartKey, kStopKey);
    }
    Loop loop{context, {}};
    ShownTexts& shown = loop.Shown;
    // The first pass comes before any wait, so the banner and the first face are shown together
    // as the first picture. After it, KeyPressed sleeps until just past the next whole second
    // when no key waits, so each pass reads a new second and the loop costs no CPU in between.
    // The rig is first looked at when it answers, or at the next second's pass: a state not yet
    // read is not shown as unknown.
    bool first_pass = true;
    ClockReading local_reading;
    do {
        Reading = ReadLocalTime();
        local_reading = Reading;
        const ClockFaceTexts texts = ConvertReading(Reading, Options, Station.HoursToUTC, AlarmDue);
        // A step of the wall clock, a stop or a suspend can skip the clear of second 59; new texts
        // drawn over old ones would be unreadable.
        if (ShowsOtherTexts(shown.Face, texts)) {
            ClearFace(shown);
        }
        DrawClockFace(*Profile, texts.TimeText, texts.WeekdayText, texts.DateText);
        shown.Face = texts;
        if (!first_pass) {
            ShowRig(loop);
        }
        first_pass = false;
        ShowIdentTimer(loop, GetUtcSecond());
        ShowFrame(shown);
        PlayDueMessages(loop);
        if (Reading.Second == kLastSecond) {
            WaitBeforeClear(loop);
            ClearFace(shown);
            ShowIdentTimer(loop, GetUtcSecond());
        }
    } while (!DisplayEndKeyWaits(local_reading, loop));
    StopReminder(context.Reminder);
}
