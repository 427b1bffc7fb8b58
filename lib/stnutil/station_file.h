#pragma once

// The station file that passes the station's particulars from the setup program to the clock.

#include <cstdint>
#include <string>

#include "base/bounded_text.h"

inline constexpr const char* kStationFileName = "CALLSIGN.CFG";

struct StationRecord {
    BoundedText<39> Callsign;
    BoundedText<39> LicenseClass;
    BoundedText<39> Comment;
    std::int16_t HoursToUTC = 0;
};

// Writes the four texts as the four lines of CALLSIGN.CFG in the current directory, replacing the
// old file only once the new one is safely on disk, with the old file's mode and owner. When
// CALLSIGN.CFG is a symbolic link, the file it ends at is replaced and the link stays. A failure
// stops the program with RuntimeErrorReport and leaves the old file as it was.
void SaveStationFile(const Text& callsign, const Text& license_class, const Text& comment,
                     const Text& hours_text);

// Reads and cleans CALLSIGN.CFG from the current directory. The caller has checked with
// FileExists that it can be opened; anything but a plain file, and a failure to read, stops the
// program with RuntimeErrorReport.
void LoadStationFile(StationRecord& record);

// Why CALLSIGN.CFG cannot be read, in the system's words ("Permission denied", "Is a directory"),
// for a file that FileExists turned down; empty when there is no such file at all.
std::string StationFileProblem();
