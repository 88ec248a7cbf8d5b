#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "rtl/FileIO.h"
#include "rtl/Lifetime.h"
#include "rtl/SysUtils.h"

using namespace vcl;

namespace {

struct TProbe : TObject {
  int* Freed = nullptr;
  void Create(int* Counter) { Freed = Counter; }
  void Destroy() noexcept override { ++*Freed; }
};

struct TBracketed {
  int Depth = 0, Ends = 0;
  bool ThrowOnEnd = false;
  void BeginUpdate() { ++Depth; }
  void EndUpdate() {
    --Depth;
    ++Ends;
    if (ThrowOnEnd) throw std::runtime_error("end");
  }
};

std::string ReadAll(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Told of every fsync of the program while set; returns the error to fail that sync with, or 0.
std::function<int(int)>& FsyncWatch() {
  static std::function<int(int)> watch;
  return watch;
}

// A folder of the test's own, removed with everything in it (and the fsync watch cleared) at
// the end of the scope.
struct TScratchFolder {
  std::filesystem::path Dir;
  explicit TScratchFolder(const std::string& Name)
      : Dir(std::filesystem::temp_directory_path() / (Name + "-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(Dir);
  }
  ~TScratchFolder() {
    FsyncWatch() = nullptr;
    std::filesystem::remove_all(Dir);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
};

}  // namespace

// The program's fsync: tells the watch, then syncs or fails as it says. The platform library
// calls this one.
extern "C" int fsync(int Fd) {
  using TFsync = int (*)(int);
  static const auto real = reinterpret_cast<TFsync>(dlsym(RTLD_NEXT, "fsync"));
  if (FsyncWatch()) {
    if (int error = FsyncWatch()(Fd)) {
      errno = error;
      return -1;
    }
  }
  return real(Fd);
}

TEST(LifetimeTest, OwnedFreesOnceOnResetMoveAndScopeEnd) {
  int freed = 0;
  {
    TOwned<TProbe> a = MakeOwned<TProbe>(&freed);
    TOwned<TProbe> b(std::move(a));
    EXPECT_FALSE(a);
    b.Reset(New<TProbe>(&freed));
    EXPECT_EQ(freed, 1);
    TProbe* kept = b.Release();
    EXPECT_EQ(freed, 1);
    b.Reset(kept);
  }
  EXPECT_EQ(freed, 2);
}

TEST(LifetimeTest, GuardsRunOnEveryPathAndTheFirstExceptionWins) {
  TBracketed target;
  EXPECT_THROW(
      {
        auto guard = UpdateGuard(&target);
        EXPECT_EQ(target.Depth, 1);
        throw EAbort("body");
      },
      EAbort);
  EXPECT_EQ(target.Depth, 0);

  // An action that raises while an exception is leaving the scope does not replace it.
  target.ThrowOnEnd = true;
  try {
    auto guard = UpdateGuard(&target);
    throw EAbort("body");
  } catch (const EAbort& e) {
    EXPECT_EQ(e.Message(), "body");
  }
  // On the normal path the action's own exception goes on.
  EXPECT_THROW({ auto guard = UpdateGuard(&target); }, std::runtime_error);
  EXPECT_EQ(target.Ends, 3);

  int runs = 0;
  {
    auto once = ScopeExit([&] { ++runs; });
    auto dismissed = ScopeExit([&] { runs += 10; });
    dismissed.Dismiss();
  }
  EXPECT_EQ(runs, 1);
}

TEST(LifetimeTest, WeakReferenceClearsWhenTheObjectIsFreed) {
  int freed = 0;
  TProbe* p = New<TProbe>(&freed);
  TWeakRef<TProbe> a(p);
  TWeakRef<TProbe> b = a;
  TWeakRef<TProbe> c;
  c = b;
  EXPECT_EQ(a.Get(), p);
  bool seenDuringDestroy = true;
  struct TWatcher : TProbe {
    TWeakRef<TProbe>* Ref = nullptr;
    bool* Seen = nullptr;
    void Destroy() noexcept override { *Seen = Ref->Get() != nullptr; }
  };
  p->Free();
  EXPECT_EQ(a.Get(), nullptr);
  EXPECT_EQ(b.Get(), nullptr);
  EXPECT_FALSE(c);
  // Already clear while the object's own Destroy runs.
  auto* w = New<TWatcher>(&freed);
  TWeakRef<TProbe> wr(w);
  w->Ref = &wr;
  w->Seen = &seenDuringDestroy;
  w->Free();
  EXPECT_FALSE(seenDuringDestroy);
  // A reference dropped before the object goes leaves it alone.
  TProbe* q = New<TProbe>(&freed);
  { TWeakRef<TProbe> brief(q); }
  q->Free();
  EXPECT_EQ(freed, 2);
}

TEST(LifetimeTest, ListenerListToleratesChangesDuringAWalk) {
  int x = 1, y = 2, z = 3, w = 4;
  TListenerList<int> list;
  EXPECT_TRUE(list.Add(&x));
  EXPECT_TRUE(list.Add(&y));
  EXPECT_TRUE(list.Add(&z));
  EXPECT_FALSE(list.Add(&y));
  std::vector<int> seen;
  list.ForEach([&](int* p) {
    seen.push_back(*p);
    if (p == &x) {
      list.Remove(&y);   // not yet called: skipped
      list.Remove(&x);   // the one being called
      list.Add(&w);      // next walk
    }
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
  EXPECT_EQ(list.Snapshot(), (std::vector<int*>{&z, &w}));
  EXPECT_THROW(list.ForEach([&](int*) { throw EAbort("x"); }), EAbort);
  list.Remove(&z);
  EXPECT_EQ(list.Count(), 1u);
}

TEST(LifetimeTest, AtomicWriteKeepsModeAndNeverFollowsAPlantedLink) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("gv-atomic-" + std::to_string(getpid()));
  fs::create_directories(dir);
  auto cleanup = ScopeExit([&] { fs::remove_all(dir); });
  std::string file = (dir / "form.dfm").string();
  std::string victim = (dir / "victim").string();
  std::ofstream(victim) << "keep";
  std::ofstream(file) << "old";
  chmod(file.c_str(), 0600);
  // Names the old scheme would have used, planted as links to the victim.
  fs::create_symlink(victim, file + ".tmp");
  fs::create_symlink(victim, dir / ".form.dfm.XXXXXX");

  AtomicWriteFile(file, "new text");
  EXPECT_EQ(ReadAll(file), "new text");
  EXPECT_EQ(ReadAll(victim), "keep");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary file is left behind.
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 4);

  std::string error;
  EXPECT_FALSE(TryAtomicWriteFile((dir / "missing" / "x").string(), "x", error));
  EXPECT_FALSE(error.empty());
  EXPECT_THROW(AtomicWriteFile((dir / "missing" / "x").string(), "x"), EFCreateError);
}

// The rename is flushed too: the file's folder is synced, and by then the file holds the new
// text, so the sync is the rename's. Without it a power loss may bring back the old file.
TEST(FileIOTest, AtomicWriteSyncsTheFolderAfterTheRename) {
  const TScratchFolder scratch("gv-fileio");
  const std::filesystem::path& dir = scratch.Dir;
  const std::string file = (dir / "form.dfm").string();
  std::ofstream(file) << "old";
  struct stat folder;
  ASSERT_EQ(stat(dir.c_str(), &folder), 0);
  std::vector<std::string> seen;  // the file's text at each sync of its folder
  int fileSyncs = 0;
  FsyncWatch() = [&](int Fd) {
    struct stat st;
    if (fstat(Fd, &st) != 0) return 0;
    if (S_ISDIR(st.st_mode) && st.st_dev == folder.st_dev && st.st_ino == folder.st_ino)
      seen.push_back(ReadAll(file));
    else if (S_ISREG(st.st_mode))
      ++fileSyncs;
    return 0;
  };
  AtomicWriteFile(file, "new text");
  FsyncWatch() = nullptr;
  EXPECT_EQ(fileSyncs, 1);
  EXPECT_EQ(seen, std::vector<std::string>{"new text"});
  EXPECT_EQ(ReadAll(file), "new text");
}

// A failed sync before the rename fails the write and leaves the old file; once the rename
// has put the whole new file in place the write has succeeded, and a failed sync of the folder
// only risks the rename to a power loss.
TEST(FileIOTest, OnlyFailuresBeforeTheRenameFailTheWrite) {
  const TScratchFolder scratch("gv-fileio-fault");
  const std::filesystem::path& dir = scratch.Dir;
  const std::string file = (dir / "form.dfm").string();
  struct {
    const char* Name;
    bool FailFolder;  // else the new file's own sync fails
    int Error;
    bool Written;
  } cases[] = {
      {"file sync, disk full", false, ENOSPC, false},
      {"file sync, I/O error", false, EIO, false},
      {"folder sync, disk full", true, ENOSPC, true},
      {"folder sync, not supported", true, EINVAL, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::ofstream(file) << "old";
    FsyncWatch() = [&](int Fd) {
      struct stat st;
      return fstat(Fd, &st) == 0 && S_ISDIR(st.st_mode) == c.FailFolder ? c.Error : 0;
    };
    std::string error;
    EXPECT_EQ(TryAtomicWriteFile(file, "new text", error), c.Written);
    EXPECT_EQ(error, c.Written ? "" : std::strerror(c.Error));
    if (c.Written) EXPECT_NO_THROW(AtomicWriteFile(file, "new text"));
    else EXPECT_THROW(AtomicWriteFile(file, "new text"), EFCreateError);
    FsyncWatch() = nullptr;
    EXPECT_EQ(ReadAll(file), c.Written ? "new text" : "old");
    int entries = 0;  // no temporary file is left behind
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1);
  }
}

TEST(FileIOTest, HostPathsSplitAtTheLastSlash) {
  struct Case {
    const char* Path;
    const char* Folder;
    const char* Name;
  } cases[] = {
      {"form.dfm", ".", "form.dfm"},
      {"/form.dfm", "/", "form.dfm"},
      {"forms/form.dfm", "forms", "form.dfm"},
      {"/home/u/forms/form.dfm", "/home/u/forms", "form.dfm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    const THostPath p = SplitHostPath(c.Path);
    EXPECT_EQ(p.Folder, c.Folder);
    EXPECT_EQ(p.Name, c.Name);
  }
}
