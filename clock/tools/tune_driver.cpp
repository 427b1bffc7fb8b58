// Plays the alarm tune once through the real speaker, for the sound tests and the benchmark, and
// prints when it returned (the monotonic clock, in nanoseconds), to be set against a recording.

#include <chrono>
#include <cstdio>

#include "clock/alarm.h"

int main() {
    PlayAlarmTune();
    const auto returned = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("%lld\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(returned).count()));
    return 0;
}
