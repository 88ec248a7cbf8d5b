// Another program that saves into a calendar file under its lock, as the README tells: it
// opens and locks the file (flock), checks the path still names the file it locked, reads it,
// puts one event in and renames a new file over it, then closes.
#pragma once

namespace gvtest {

// Saves into Path through the temporary file Temp until the pipe end Stop becomes readable,
// then writes the number of its saves to Done and exits. Each save holds the lock HoldMicros
// microseconds before its rename (a slow program), and the next one starts PauseMicros after.
// Runs in a child process, with no allocation after the fork.
[[noreturn]] void LockingWriter(const char* Path, const char* Temp, int Stop, int Done, unsigned HoldMicros,
                                unsigned PauseMicros);

}  // namespace gvtest
