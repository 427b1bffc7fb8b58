/*
 * Works out an identification countdown from a stored start second and the time passed in; no
 * clock is read here. Starting, stopping and taking a reminder change the timer, while viewing it
 * does not, so a caller may view as often as it likes.
 */
#include "clock/ident_timer.h"

#include <algorithm>

namespace {

constexpr std::int64_t kSecondsPerMinute = 60;
constexpr std::int64_t kTwoDigits = 10;

std::int64_t ElapsedSeconds(const IdentTimer& timer, std::int64_t now) {
    // A clock set back gives 0 here, so the time left can't exceed the whole period.
    return std::max<std::int64_t>(0, now - timer.StartedAt);
}

Text TwoDigits(std::int64_t value) {
    const Text digits = IntegerToText(value);
    return value < kTwoDigits ? "0" + digits : digits;
}

}  // namespace

IdentTimer MakeIdentTimer(std::int16_t minutes) {
    IdentTimer timer;
    timer.PeriodSeconds = minutes * kSecondsPerMinute;
    return timer;
}

void StartIdentTimer(IdentTimer& timer, std::int64_t now) {
    timer.Counting = true;
    timer.StartedAt = now;
    timer.PeriodsReminded = 0;
}

void StopIdentTimer(IdentTimer& timer) {
    timer.Counting = false;
}

IdentView ViewIdentTimer(const IdentTimer& timer, std::int64_t now) {
    if (!timer.Counting || timer.PeriodSeconds <= 0) {
        return {};
    }
    const std::int64_t elapsed = ElapsedSeconds(timer, now);
    // With a period of 600, second 599 shows 1 left and second 600 is already due.
    if (elapsed >= timer.PeriodSeconds) {
        return {IdentState::Due, 0};
    }
    return {IdentState::Counting, timer.PeriodSeconds - elapsed};
}

bool TakeIdentReminder(IdentTimer& timer, std::int64_t now) {
    if (!timer.Counting || timer.PeriodSeconds <= 0) {
        return false;
    }
    // With a period of 600, a first look at second 1250 gives 2: one reminder is taken, and the
    // next falls at 1800.
    const std::int64_t periods = ElapsedSeconds(timer, now) / timer.PeriodSeconds;
    if (periods <= timer.PeriodsReminded) {
        return false;
    }
    timer.PeriodsReminded = periods;
    return true;
}

Text IdentText(const IdentView& view) {
    switch (view.State) {
        case IdentState::Idle:
            break;
        case IdentState::Counting:
            return "ID IN " + IntegerToText(view.SecondsLeft / kSecondsPerMinute) + ":" +
                   TwoDigits(view.SecondsLeft % kSecondsPerMinute);
        case IdentState::Due:
            return "ID NOW";
    }
    return {};
}
