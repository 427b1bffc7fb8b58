#include "clock/station_clock.h"

// Each build compiles this file with STN_BUILD_PROFILE naming its own profile table.
int main(int argc, char** argv) {
    RunStationClock(argc, argv, STN_BUILD_PROFILE);
}
