// Another program that saves into a calendar file under its lock, as the README tells: it
// opens and locks the file (flock), checks the path still names the file it locked, reads it,
// puts one event in and renames a new file over it, then closes.
#pragma once

#include <sys/types.h>

#include <string>

namespace gvtest {

// Saves into Path through the temporary file Temp until the pipe end Stop becomes readable,
// then writes the number of its saves to Done and exits. Each save holds the lock HoldMicros
// microseconds before its rename (a slow program), and the next one starts PauseMicros after.
// Runs in a child process, with no allocation after the fork.
[[noreturn]] void LockingWriter(const char* Path, const char* Temp, int Stop, int Done, unsigned HoldMicros,
                                unsigned PauseMicros);

// LockingWriter in a child process of its own, from construction until Stop.
class TLockingWriterProcess {
public:
  TLockingWriterProcess(const std::string& Path, const std::string& Temp, unsigned HoldMicros,
                        unsigned PauseMicros);
  ~TLockingWriterProcess() { Stop(); }
  TLockingWriterProcess(const TLockingWriterProcess&) = delete;
  TLockingWriterProcess& operator=(const TLockingWriterProcess&) = delete;

  // Stops the writer and returns the number of its saves; -1 when it could not be started or
  // failed (the test then fails).
  int Stop();

private:
  int FStop = -1, FDone = -1;
  pid_t FChild = -1;
  int FSaves = -1;
};

}  // namespace gvtest
