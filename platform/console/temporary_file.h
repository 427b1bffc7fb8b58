#pragma once

// A file the program is writing that no ending of the program may leave behind: the exit path and
// every signal that ends the program remove it.

namespace platform {

// Marks `path` (at most PATH_MAX bytes) as the one temporary file. Until it is released, a signal
// whose default action ends the program removes the file first; signals the program catches or
// ignores keep their handling, and the exit path removes the file.
void HoldTemporaryFile(const char* path);
// The file has been put in place or removed: signals go back to how they were.
void ReleaseTemporaryFile();
// Removes the held file, if any; async-signal-safe.
void RemoveTemporaryFile();

}  // namespace platform
