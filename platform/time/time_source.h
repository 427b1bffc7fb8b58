#pragma once

// Where the programs' time comes from: the system's local clock and a monotonic clock for waits.
// Tests install a fake whose time only moves when the program waits.

#include <chrono>
#include <cstdint>

namespace platform {

struct LocalReading {
    std::uint16_t Year = 1980;
    std::uint16_t Month = 1;
    std::uint16_t Day = 1;
    std::uint16_t DayOfWeek = 2;  // 0 = Sunday
    std::uint16_t Hour = 0;
    std::uint16_t Minute = 0;
    std::uint16_t Second = 0;
    std::uint16_t Hundredths = 0;
};

using MonotonicTime = std::chrono::steady_clock::time_point;

class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual LocalReading Local() = 0;
    virtual MonotonicTime Monotonic() = 0;
    // Whole seconds since 1970 in UTC: a count that a change of summer time does not move. A
    // source without time zones (the fakes) counts its local time as UTC.
    virtual std::int64_t UtcSecond();
    // Time left until the local clock reaches its next whole second.
    virtual std::chrono::nanoseconds UntilNextWholeSecond() = 0;
    // Sleeps on the OS until the monotonic clock reaches `deadline`; a fake moves its time there.
    virtual void SleepUntil(MonotonicTime deadline) = 0;
    // Whether waits should really sleep (false for a fake, whose time moves by itself).
    virtual bool IsReal() const = 0;
};

TimeSource& Time();
// Installs another time source (tests); nullptr goes back to the system's clock.
void SetTimeSource(TimeSource* source);

// A clock for tests: starts at a given local time and moves only when told or when slept on.
class FakeTimeSource final : public TimeSource {
public:
    explicit FakeTimeSource(LocalReading start);
    LocalReading Local() override;
    MonotonicTime Monotonic() override;
    std::chrono::nanoseconds UntilNextWholeSecond() override;
    void SleepUntil(MonotonicTime deadline) override;
    bool IsReal() const override { return false; }

    void Advance(std::chrono::nanoseconds step);
    void SetLocal(LocalReading reading);
    std::chrono::nanoseconds Elapsed() const { return elapsed_; }

private:
    std::chrono::sys_time<std::chrono::nanoseconds> local_;
    std::chrono::nanoseconds elapsed_{0};
};

}  // namespace platform
