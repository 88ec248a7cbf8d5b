// Internal: the store's files on disk, read and locked as other programs may hold them.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <string>

namespace gvoutlook {

// A file as one read found it: its text and what stat said of it.
struct TDiskFile {
  bool Exists = false;
  std::string Text;
  struct stat Stat {};
};

// True when two reads found the same file: the same inode, size, modification time and text.
bool SameFile(const TDiskFile& A, const TDiskFile& B);

// Reads the file at Path (through a link) into Out. A file that does not exist is read as
// none (true, Out.Exists false); any other failure, a file that is no regular file among them
// (a FIFO is never waited on), returns false with the reason in Why.
bool ReadDiskFile(const std::string& Path, TDiskFile& Out, std::string& Why);

// Flushes a folder's entries (a rename in it) to disk; a failure leaves them to the system.
void SyncFolder(const std::string& Dir);

// The advisory lock (flock, exclusive) a save holds on a calendar file while it reads, changes
// and replaces it; other programs that take it too never lose a save to the server, nor it to
// them. A missing file is not created to be locked: the lock then holds nothing (Held false)
// until Take finds a file there.
class TFileLock {
public:
  // How long a save waits for another program's lock.
  static constexpr std::chrono::milliseconds Wait{3000};

  // Locks the file at Path (see Take).
  explicit TFileLock(std::string Path);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  // Locks the file Path names now, unless held already or there is none. Waits at most Wait
  // while another program holds it. A program saving under the lock renames its new file over
  // the path and at once locks that for its next save: files made in the folder during the
  // wait are locked as they appear (and let go soon unless one takes the path), so however
  // often such a program saves, the store saves after two of its saves at most. Raises
  // EFCreateError saying another program holds the calendar when the wait runs out,
  // OL_E_CORRUPTDATA naming the file when it cannot be opened or locked or is no regular file.
  void Take();
  bool Held() const { return FD >= 0; }

private:
  std::string FPath;
  int FD = -1;
};

}  // namespace gvoutlook
