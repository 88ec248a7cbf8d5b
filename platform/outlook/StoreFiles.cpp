// The store's files on disk: reading, the folder sync and the calendar file's lock.
#include "outlook/StoreFiles.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "com/ComObj.h"
#include "outlook/OutlookCodes.h"
#include "rtl/Lifetime.h"
#include "rtl/SysUtils.h"

namespace gvoutlook {

using namespace vcl;

bool SameFile(const TDiskFile& A, const TDiskFile& B) {
  if (A.Exists != B.Exists) return false;
  if (!A.Exists) return true;
  return A.Stat.st_dev == B.Stat.st_dev && A.Stat.st_ino == B.Stat.st_ino &&
         A.Stat.st_size == B.Stat.st_size && A.Stat.st_mtim.tv_sec == B.Stat.st_mtim.tv_sec &&
         A.Stat.st_mtim.tv_nsec == B.Stat.st_mtim.tv_nsec && A.Text == B.Text;
}

bool ReadDiskFile(const std::string& Path, TDiskFile& Out, std::string& Why) {
  Out = TDiskFile();
  // O_NONBLOCK: opening a FIFO waits for no writer; a regular file reads as without it.
  int fd = open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    Why = std::strerror(errno);
    return false;
  }
  auto closeFd = ScopeExit([&] { close(fd); });
  if (fstat(fd, &Out.Stat) != 0) {
    Why = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(Out.Stat.st_mode)) {
    Why = "it is not a regular file";
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Why = std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    Out.Text.append(buf, static_cast<std::size_t>(n));
  }
  Out.Exists = true;
  return true;
}

void SyncFolder(const std::string& Dir) {
  int fd = open(Dir.empty() ? "." : Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

namespace {

// The entries of one folder that changed: wakes a wait for a lock when an entry is created,
// closed after writing, renamed into the folder or out of it, or deleted. Without a watch
// (none could be made) a wait only polls.
class TFolderWatch {
public:
  explicit TFolderWatch(const std::string& Dir) {
    FD = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (FD >= 0 &&
        inotify_add_watch(FD, Dir.c_str(),
                          IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_CLOSE_WRITE) < 0) {
      close(FD);
      FD = -1;
    }
  }
  ~TFolderWatch() {
    if (FD >= 0) close(FD);
  }
  TFolderWatch(const TFolderWatch&) = delete;
  TFolderWatch& operator=(const TFolderWatch&) = delete;

  // Returns after at most Millis milliseconds, at once when the folder changes, with the names
  // of the entries made in it.
  std::vector<std::string> Wait(int Millis) {
    std::vector<std::string> names;
    if (FD < 0) {
      usleep(static_cast<useconds_t>(Millis) * 1000);
      return names;
    }
    pollfd p{FD, POLLIN, 0};
    if (poll(&p, 1, Millis) <= 0) return names;
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = read(FD, buf, sizeof buf)) > 0;)
      for (ssize_t i = 0; i < n;) {
        auto* e = reinterpret_cast<inotify_event*>(buf + i);
        if (e->len && (e->mask & IN_CREATE)) names.emplace_back(e->name);
        i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    return names;
  }

private:
  int FD = -1;
};

bool SameInode(const struct stat& A, const struct stat& B) {
  return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

// A file of the folder locked while the lock of the calendar file is waited for: a program
// saving under the lock writes its new file beside the calendar file and renames it over
// that, then locks it again for its next save. Locked before that rename, the new file is
// the store's as soon as it takes the calendar's place, so such a program cannot keep the lock
// from the store however often it saves. A file is let go once it is no longer where it was
// made, or after FreshFor (a file made to stay is not kept from its program for long).
struct TNewFile {
  int FD = -1;
  std::string Path;
  struct stat Stat {};
  std::chrono::steady_clock::time_point Made;
};
constexpr std::chrono::milliseconds FreshFor{500};

}  // namespace

TFileLock::TFileLock(std::string Path) : FPath(std::move(Path)) { Take(); }

TFileLock::~TFileLock() {
  if (FD >= 0) close(FD);  // and the lock with it
}

void TFileLock::Take() {
  if (FD >= 0) return;
  auto failed = [&](int Error, const std::string& Why) {
    throw EOleSysError(
        "Cannot lock the calendar file \"" + FPath + "\": " + (Why.empty() ? std::strerror(Error) : Why),
        OL_E_CORRUPTDATA);
  };
  const auto deadline = std::chrono::steady_clock::now() + Wait;
  auto busy = [&] {
    throw EFCreateError(
        Format(rtlconsts::SFileCreateError,
               {FPath,
                "Another program holds the calendar (its lock on the file) and did not let it "
                "go within " +
                    std::to_string(Wait.count() / 1000) + " seconds."}));
  };
  const std::filesystem::path path(FPath);
  const std::string dir = path.parent_path().string(), name = path.filename().string();
  std::unique_ptr<TFolderWatch> watch;  // made at the first wait
  std::vector<TNewFile> fresh;          // new files of the folder, locked while waiting
  auto dropFresh = ScopeExit([&] {
    for (const TNewFile& f : fresh) close(f.FD);
  });
  // Locks the new file Name of the folder, if it is a regular file nobody holds.
  auto lockNew = [&](const std::string& Name) {
    if (Name == name || fresh.size() >= 16) return;
    TNewFile f;
    f.Path = (std::filesystem::path(dir) / Name).string();
    for (const TNewFile& g : fresh)
      if (g.Path == f.Path) return;
    f.Made = std::chrono::steady_clock::now();
    f.FD = open(f.Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (f.FD < 0) return;
    if (fstat(f.FD, &f.Stat) == 0 && S_ISREG(f.Stat.st_mode) && flock(f.FD, LOCK_EX | LOCK_NB) == 0)
      fresh.push_back(f);
    else close(f.FD);
  };
  for (;;) {
    // O_NONBLOCK: a FIFO in the file's place is no reason to wait.
    int fd = open(FPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) return;  // nothing to lock; a save makes the file
      failed(errno, "");
    }
    auto closeFd = ScopeExit([&] {
      if (fd >= 0) close(fd);
    });
    struct stat held, now;
    if (fstat(fd, &held) != 0) failed(errno, "");
    if (!S_ISREG(held.st_mode)) failed(0, "it is not a regular file");
    bool locked = false, moved = false;
    while (!locked && !moved) {
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        locked = true;
        break;
      }
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) failed(errno, "");
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) busy();
      if (!watch) watch = std::make_unique<TFolderWatch>(dir);
      // A short poll also finds a lock let go without a rename.
      for (const std::string& n : watch->Wait(static_cast<int>(std::min<long long>(left.count(), 2))))
        lockNew(n);
      if (stat(FPath.c_str(), &now) != 0) {
        moved = true;
        continue;
      }
      // A new file locked while it was written took the calendar's place: it is the store's.
      for (TNewFile& f : fresh)
        if (SameInode(f.Stat, now)) {
          std::swap(fd, f.FD);
          held = f.Stat;
          locked = true;
        }
      moved = !SameInode(held, now);
      // The others go once they are no longer where they were made, or have been held long.
      std::erase_if(fresh, [&](const TNewFile& f) {
        struct stat at;
        if (std::chrono::steady_clock::now() - f.Made < FreshFor && stat(f.Path.c_str(), &at) == 0 &&
            SameInode(at, f.Stat))
          return false;
        close(f.FD);
        return true;
      });
    }
    // The lock counts only on the file the path names now.
    if (locked) {
      if (stat(FPath.c_str(), &now) != 0) {
        if (errno == ENOENT) return;
        failed(errno, "");
      }
      if (SameInode(held, now)) {
        FD = std::exchange(fd, -1);
        return;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) busy();
  }
}

}  // namespace gvoutlook
