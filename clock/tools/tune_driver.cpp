// Plays the alarm tune once through the real speaker, for the sound tests and the benchmark.

#include "clock/alarm.h"

int main() {
    PlayAlarmTune();
    return 0;
}
