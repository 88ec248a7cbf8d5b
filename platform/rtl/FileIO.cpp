#include "rtl/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "rtl/Lifetime.h"
#include "rtl/SysUtils.h"

namespace vcl {

namespace {

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool TryAtomicWriteFile(const std::string& Path, const std::string& Data, std::string& Error) {
  struct stat st;
  mode_t mode = lstat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : NewFileMode();
  const THostPath where = SplitHostPath(Path);
  std::string temp = where.Folder + (where.Folder == "/" ? "." : "/.") + where.Name + ".XXXXXX";
  int fd = mkstemp(temp.data());  // O_CREAT | O_EXCL, mode 0600
  if (fd < 0) {
    Error = std::strerror(errno);
    return false;
  }
  bool renamed = false;
  auto cleanup = ScopeExit([&] {
    if (fd >= 0) close(fd);
    if (!renamed) unlink(temp.c_str());
  });
  auto fail = [&] {
    Error = std::strerror(errno);
    return false;
  };
  std::size_t done = 0;
  while (done < Data.size()) {
    ssize_t n = write(fd, Data.data() + done, Data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail();
    done += static_cast<std::size_t>(n);
  }
  if (fchmod(fd, mode) != 0) return fail();
  if (fsync(fd) != 0) return fail();
  int closing = fd;
  fd = -1;
  if (close(closing) != 0) return fail();
  if (rename(temp.c_str(), Path.c_str()) != 0) return fail();
  renamed = true;
  // The whole new file is in place: the write has succeeded. Flushing the folder makes the
  // rename itself survive a power loss; where that fails (or the folder cannot be synced at
  // all) the file is still written, so it is no failure of the write.
  fd = open(where.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) static_cast<void>(fsync(fd));
  return true;
}

THostPath SplitHostPath(const std::string& Path) {
  const std::size_t slash = Path.rfind('/');
  if (slash == std::string::npos) return {".", Path};
  return {slash == 0 ? "/" : Path.substr(0, slash), Path.substr(slash + 1)};
}

void AtomicWriteFile(const std::string& Path, const std::string& Data) {
  std::string error;
  if (!TryAtomicWriteFile(Path, Data, error)) throw EFCreateError(Format(rtlconsts::SFileCreateError, {Path, error}));
}

}  // namespace vcl
