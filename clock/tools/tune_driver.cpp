// Plays the alarm tune once through the real speaker, for the sound tests and the benchmark. With
// --print-return it then prints when the tune returned (the monotonic clock, in nanoseconds), to
// be set against a recording; otherwise it prints nothing, as the clock does.

#include <chrono>
#include <cstdio>
#include <string_view>

#include "clock/alarm.h"

int main(int argc, char** argv) {
    PlayAlarmTune();
    if (argc > 1 && std::string_view(argv[1]) == "--print-return") {
        const auto returned = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("%lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(returned).count()));
    }
    return 0;
}
