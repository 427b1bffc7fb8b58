#pragma once

// A file the program is writing that no ending of the program may leave behind: the exit path and
// every signal that ends the program remove it.

namespace platform {

// Creates a new private file from `name_template`, whose last six characters "XXXXXX" become
// the name made, and holds it as the one temporary file: until it is released, a signal whose
// default action ends the program removes the file first (signals the program catches or ignores
// keep their handling), and the exit path removes it. Returns the open descriptor, or -1 with
// errno set.
int CreateTemporaryFile(char* name_template);
// The file has been put in place or removed: signals go back to how they were.
void ReleaseTemporaryFile();
// Removes the held file, if any; async-signal-safe.
void RemoveTemporaryFile();

}  // namespace platform
