/*
 * Answers the programs' clock and calendar calls from one replaceable time source. GetTime,
 * GetDate and GetUtcSecond go through Time(), which gives the system clock until SetTimeSource
 * installs another. The fake keeps two values, a local date and time and the nanoseconds elapsed:
 * Advance moves both, SetLocal only the first. Waits on a fake end at once, because SleepUntil
 * advances it to the deadline.
 */
#include "platform/time/time_source.h"

#include <ctime>
#include <thread>

#include "platform/time/clock.h"

namespace platform {
namespace {

using namespace std::chrono;

class SystemTimeSource final : public TimeSource {
public:
    LocalReading Local() override {
        timespec now{};
        // One clock reading supplies both the calendar fields and the hundredths, so they belong
        // to the same second.
        clock_gettime(CLOCK_REALTIME, &now);
        std::tm local{};
        localtime_r(&now.tv_sec, &local);
        LocalReading reading;
        // The C library counts years from 1900 and months from 0: 2024 arrives as 124 and December
        // as 11.
        reading.Year = static_cast<std::uint16_t>(local.tm_year + 1900);
        reading.Month = static_cast<std::uint16_t>(local.tm_mon + 1);
        reading.Day = static_cast<std::uint16_t>(local.tm_mday);
        reading.DayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
        reading.Hour = static_cast<std::uint16_t>(local.tm_hour);
        reading.Minute = static_cast<std::uint16_t>(local.tm_min);
        // A leap second reads as second 59 so that the face never shows 60.
        reading.Second = static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
        reading.Hundredths = static_cast<std::uint16_t>(now.tv_nsec / 10'000'000);
        return reading;
    }

    MonotonicTime Monotonic() override { return steady_clock::now(); }

    std::int64_t UtcSecond() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return now.tv_sec;
    }

    nanoseconds UntilNextWholeSecond() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // Lies between 1 ns and a full second: exactly on a second the answer is 1 s, not 0, so a
        // wait for the next second does make progress.
        return nanoseconds(1'000'000'000 - now.tv_nsec);
    }

    void SleepUntil(MonotonicTime deadline) override { std::this_thread::sleep_until(deadline); }

    bool IsReal() const override { return true; }
};

SystemTimeSource system_time;
TimeSource* current_time = &system_time;

// DayOfWeek is not read; the date alone fixes the day. Hundredths become milliseconds, so 37 adds
// 370 ms.
sys_time<nanoseconds> ToSysTime(const LocalReading& reading) {
    const sys_days day = year_month_day{year(reading.Year), month(reading.Month), std::chrono::day(reading.Day)};
    return day + hours(reading.Hour) + minutes(reading.Minute) + seconds(reading.Second) +
           milliseconds(reading.Hundredths * 10);
}

}  // namespace

std::int64_t TimeSource::UtcSecond() {
    // Takes the local reading as if it were UTC: 1970-01-02 00:00:01.50 gives 86401. The system
    // source overrides this with its real UTC count.
    return floor<seconds>(ToSysTime(Local())).time_since_epoch().count();
}

TimeSource& Time() { return *current_time; }

void SetTimeSource(TimeSource* source) { current_time = source != nullptr ? source : &system_time; }

FakeTimeSource::FakeTimeSource(LocalReading start) : local_(ToSysTime(start)) {}

LocalReading FakeTimeSource::Local() {
    // Rounding down to midnight leaves a time of day that is never negative, even for dates before
    // 1970.
    const sys_days day = floor<days>(local_);
    const year_month_day date{day};
    const hh_mm_ss<nanoseconds> time{local_ - day};
    LocalReading reading;
    reading.Year = static_cast<std::uint16_t>(static_cast<int>(date.year()));
    reading.Month = static_cast<std::uint16_t>(static_cast<unsigned>(date.month()));
    reading.Day = static_cast<std::uint16_t>(static_cast<unsigned>(date.day()));
    reading.DayOfWeek = static_cast<std::uint16_t>(weekday{day}.c_encoding());
    reading.Hour = static_cast<std::uint16_t>(time.hours().count());
    reading.Minute = static_cast<std::uint16_t>(time.minutes().count());
    reading.Second = static_cast<std::uint16_t>(time.seconds().count());
    // Cuts off rather than rounds: 379 ms reads as 37, so the value stays within 0 to 99.
    reading.Hundredths = static_cast<std::uint16_t>(duration_cast<milliseconds>(time.subseconds()).count() / 10);
    return reading;
}

MonotonicTime FakeTimeSource::Monotonic() { return MonotonicTime(duration_cast<steady_clock::duration>(elapsed_)); }

nanoseconds FakeTimeSource::UntilNextWholeSecond() {
    const auto into_second = local_ - floor<seconds>(local_);
    return seconds(1) - into_second;
}

void FakeTimeSource::SleepUntil(MonotonicTime deadline) {
    const auto now = Monotonic();
    // A deadline already reached leaves the fake as it is; without this test the step would be
    // negative and turn its time back.
    if (deadline > now) {
        Advance(duration_cast<nanoseconds>(deadline - now));
    }
}

void FakeTimeSource::Advance(nanoseconds step) {
    local_ += step;
    elapsed_ += step;
}

// Leaves elapsed_ alone, so a test can shift the wall clock without disturbing waits that are
// measured on the monotonic clock.
void FakeTimeSource::SetLocal(LocalReading reading) { local_ = ToSysTime(reading); }

}  // namespace platform

void GetTime(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
             std::uint16_t& hundredths) {
    // All four values come from one reading; separate readings could mix 10:59 with 11:00.
    const platform::LocalReading reading = platform::Time().Local();
    hour = reading.Hour;
    minute = reading.Minute;
    second = reading.Second;
    hundredths = reading.Hundredths;
}

std::int64_t GetUtcSecond() {
    return platform::Time().UtcSecond();
}

void GetDate(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day,
             std::uint16_t& day_of_week) {
    const platform::LocalReading reading = platform::Time().Local();
    year = reading.Year;
    month = reading.Month;
    day = reading.Day;
    day_of_week = reading.DayOfWeek;
}
