/*
 * Runs a second program in a forked child that saves into a calendar file the way other programs
 * are asked to: take an exclusive flock, check the path still names the locked file, read it, put
 * one VEVENT before END:VCALENDAR, write a temporary file and rename it over the path while still
 * holding the lock. TLockingWriterProcess forks that child and keeps two pipes. Closing the write
 * end of the stop pipe makes the child's poll readable. The child then reports its save count on
 * the done pipe, which Stop reads before it reaps the child.
 */
#include "LockingWriter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

namespace gvtest {

void LockingWriter(const char* Path, const char* Temp, int Stop, int Done, unsigned HoldMicros,
                   unsigned PauseMicros) {
  // Static buffers mean the child allocates nothing after the fork; out has 512 bytes more than
  // text to leave room for the inserted event.
  static char text[1 << 22], out[(1 << 22) + 512];
  int saves = 0;
  for (;;) {
    pollfd p{Stop, POLLIN, 0};
    if (poll(&p, 1, 0) > 0) break;
    int fd = -1;
    for (;;) {
      fd = open(Path, O_RDONLY);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(2);
      struct stat held, now;
      // If another writer renamed over the path while this one waited for the lock, this
      // descriptor holds the old inode. Comparing st_ino makes it retry, so each save builds on
      // the newest file.
      if (fstat(fd, &held) == 0 && stat(Path, &now) == 0 && held.st_ino == now.st_ino) break;
      close(fd);
    }
    ssize_t n = 0, r;
    while ((r = read(fd, text + n, sizeof text - 1 - static_cast<std::size_t>(n))) > 0) n += r;
    text[n] = 0;
    char* end = std::strstr(text, "END:VCALENDAR");
    if (!end) _exit(3);
    int head = static_cast<int>(end - text);
    // The %.*s copies the head bytes that come before END:VCALENDAR. The saves counter makes the
    // UIDs child-0, child-1 and so on.
    int len = std::snprintf(out, sizeof out,
                            "%.*sBEGIN:VEVENT\r\nUID:child-%d\r\nDTSTAMP:20240101T000000Z\r\n"
                            "SUMMARY:child %d\r\nDTSTART:20240305T090000\r\nDTEND:20240305T093000\r\n"
                            "END:VEVENT\r\n%s",
                            head, text, saves, saves, end);
    int tfd = open(Temp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (tfd < 0 || write(tfd, out, static_cast<std::size_t>(len)) != len || close(tfd) != 0) _exit(4);
    if (HoldMicros) usleep(HoldMicros);
    if (rename(Temp, Path) != 0) _exit(5);
    // The lock is released only here, after the rename, so a reader waiting on flock never sees a
    // half-saved file.
    close(fd);
    ++saves;
    if (PauseMicros) usleep(PauseMicros);
  }
  if (write(Done, &saves, sizeof saves) != static_cast<ssize_t>(sizeof saves)) _exit(6);
  _exit(0);
}

TLockingWriterProcess::TLockingWriterProcess(const std::string& Path, const std::string& Temp,
                                             unsigned HoldMicros, unsigned PauseMicros) {
  int stop[2], done[2];
  if (pipe(stop) != 0) return;
  if (pipe(done) != 0) {
    close(stop[0]);
    close(stop[1]);
    return;
  }
  FChild = fork();
  if (FChild == 0) {
    close(stop[1]);
    close(done[0]);
    LockingWriter(Path.c_str(), Temp.c_str(), stop[0], done[1], HoldMicros, PauseMicros);
  }
  // The parent closes the ends the child uses, so the child's read of stop can see the close and
  // the parent's read of done can see end of file.
  close(stop[0]);
  close(done[1]);
  FStop = stop[1];
  FDone = done[0];
}

int TLockingWriterProcess::Stop() {
  if (FStop < 0) return FSaves;
  close(FStop);
  FStop = -1;
  int saves = -1, status = 0;
  if (FChild > 0) {
    const bool told = read(FDone, &saves, sizeof saves) == static_cast<ssize_t>(sizeof saves);
    // A status of 0 means none of the _exit(2..6) failure paths was taken.
    const bool ended = waitpid(FChild, &status, 0) == FChild && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(told && ended) << "the other program failed: " << status;
    if (told && ended) FSaves = saves;
  } else {
    ADD_FAILURE() << "the other program could not be started";
  }
  close(FDone);
  FDone = -1;
  return FSaves;
}

}  // namespace gvtest
