// Saves the station file in the current folder from its four arguments, as the setup program
// does on confirmation; lets tests run the save as another user.

#include <cstdio>

#include "lib/stnutil/station_file.h"
#include "platform/console/console.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: save_station_tool CALLSIGN CLASS COMMENT HOURS\n");
        return 2;
    }
    StartConsole();
    SaveStationFile(argv[1], argv[2], argv[3], argv[4]);
    return 0;
}
