// Plays the alarm tune once through the real speaker, for the process tests and the benchmark.

#include "clock/alarm.h"

int main() {
    PlayAlarmTune();
    return 0;
}
