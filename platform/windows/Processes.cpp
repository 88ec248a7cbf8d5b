/*
 * Emulates a few Windows process calls on POSIX. CreateProcessA splits the command line by Windows
 * quoting rules, finds the program through the current directory and PATH, and starts it with
 * posix_spawn. Each child gets invented process and thread handles from a counter, and only the
 * process handle is entered in a table. GetExitCodeProcess, CloseHandle and
 * MsgWaitForMultipleObjects consult that table and reap children through Poll. The wait can also
 * return for queued messages through hooks installed with SetMessageQueueHooks.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <map>

#include "rtl/SysUtils.h"
#include "windows/WinPaths.h"
#include "windows/Windows.h"

extern char** environ;

namespace vcl {

namespace {

// ExitCode stays STILL_ACTIVE until Poll sees the process end; after that, Ended keeps Poll from
// calling waitpid again.
struct TProcessEntry {
  pid_t Pid = 0;
  bool Ended = false;
  DWORD ExitCode = STILL_ACTIVE;
};

std::map<THandle, TProcessEntry>& Processes() {
  static std::map<THandle, TProcessEntry> table;
  return table;
}
// Handles come from a counter that only ever increases, so a handle value is never handed out
// twice.
THandle gNextHandle = 0x100;
TMessageQueueHooks gQueue;

bool IsExecutableFile(const std::string& Host) {
  struct stat st;
  return !Host.empty() && stat(Host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(Host.c_str(), X_OK) == 0;
}

// The host file of the program a command line names, or empty.
std::string ResolveProgram(const std::string& Program, const char* CurrentDirectory) {
  // A name whose last part has no '.' is also tried with ".exe" appended, after the plain name.
  // For example, "tool" tries "tool" and then "tool.exe" in each directory.
  std::vector<std::string> names = {Program};
  if (win::ExtractFileName(Program).find('.') == std::string::npos) names.push_back(Program + ".exe");
  // A name containing '\\', '/' or ':' is tried only as given and is never searched for in PATH.
  bool hasPath = Program.find_first_of("\\/:") != std::string::npos;
  std::vector<std::string> dirs;
  if (!hasPath) {
    dirs.push_back(CurrentDirectory && *CurrentDirectory ? CurrentDirectory : win::GetCurrentDir());
    std::string path = GetEnvironmentVariable("PATH");
    std::size_t start = 0;
    // Splits PATH on ';' and skips empty elements. The '<=' bound lets the last element count:
    // "a;;b" gives "a" and "b".
    while (start <= path.size()) {
      std::size_t end = path.find(';', start);
      if (end == std::string::npos) end = path.size();
      if (end > start) dirs.push_back(path.substr(start, end - start));
      start = end + 1;
    }
  } else {
    dirs.push_back(std::string());
  }
  for (const std::string& dir : dirs)
    for (const std::string& name : names) {
      std::string win = dir.empty() ? name : win::IncludeTrailingPathDelimiter(dir) + name;
      std::string host = win::HostPath(win);
      if (IsExecutableFile(host)) return host;
    }
  return std::string();
}

// Reaps the process when it has ended; Block waits for it.
bool Poll(TProcessEntry& P, bool Block) {
  // An entry already reaped keeps its code, because its pid can no longer be waited for.
  if (P.Ended) return true;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(P.Pid, &status, Block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  // A result of 0 comes only from WNOHANG and means the child is still running.
  if (r == 0) return false;
  P.Ended = true;
  // If waitpid fails, the entry is still marked ended, with code 0xFFFFFFFF. A child ended by a
  // signal gets the top two bits set, ORed with the signal number, so signal 9 gives 0xC0000009.
  if (r < 0) P.ExitCode = 0xFFFFFFFF;
  else if (WIFEXITED(status)) P.ExitCode = static_cast<DWORD>(WEXITSTATUS(status));
  else P.ExitCode = 0xC0000000u | static_cast<DWORD>(WTERMSIG(status));
  return true;
}

}  // namespace

// Follows Windows argument rules. For example, "x y" z\"w splits into the two arguments x y and
// z"w.
std::vector<std::string> CommandLineToArgv(const std::string& CommandLine) {
  std::vector<std::string> args;
  std::size_t i = 0, n = CommandLine.size();
  while (true) {
    while (i < n && (CommandLine[i] == ' ' || CommandLine[i] == '\t')) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || (CommandLine[i] != ' ' && CommandLine[i] != '\t'))) {
      char c = CommandLine[i];
      if (c == '\\') {
        std::size_t slashes = 0;
        while (i < n && CommandLine[i] == '\\') {
          ++slashes;
          ++i;
        }
        if (i < n && CommandLine[i] == '"') {
          // n backslashes before a quote become n/2 backslashes. An odd count makes the quote
          // literal; an even count leaves the quote to toggle quoting.
          arg.append(slashes / 2, '\\');
          if (slashes % 2) {
            arg += '"';
            ++i;
          }
        } else {
          // Backslashes that are not followed by a quote are kept as they are.
          arg.append(slashes, '\\');
        }
      } else if (c == '"') {
        // Inside quotes, a doubled quote gives one literal quote and leaves quoting on.
        if (quoted && i + 1 < n && CommandLine[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += c;
        ++i;
      }
    }
    // An argument written as "" is kept as an empty string.
    args.push_back(arg);
  }
  return args;
}

bool CreateProcessA(const char* ApplicationName, char* CommandLine, void* ProcessAttributes,
                    void* ThreadAttributes, bool InheritHandles, DWORD CreationFlags, void* Environment,
                    const char* CurrentDirectory, const TStartupInfo& StartupInfo,
                    TProcessInformation& ProcessInformation) {
  ProcessInformation = TProcessInformation{0, 0, 0, 0};
  // Only the command-line form is handled. An application name, a custom environment or a null
  // command line makes the call fail.
  if (ApplicationName || Environment || !CommandLine) return false;
  std::vector<std::string> args = CommandLineToArgv(CommandLine);
  if (args.empty()) return false;
  std::string program = ResolveProgram(args[0], CurrentDirectory);
  if (program.empty()) return false;
  std::string dir;
  if (CurrentDirectory && *CurrentDirectory) {
    if (!win::DirectoryExists(CurrentDirectory)) return false;
    dir = win::HostPath(CurrentDirectory);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // CREATE_NEW_CONSOLE opens no console here; the child's standard input, output and error go to
  // /dev/null instead.
  if (CreationFlags & CREATE_NEW_CONSOLE)
    for (int fd = 0; fd <= 2; ++fd)
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  // Without InheritHandles, every descriptor from 3 upward is closed in the child, while 0..2 are
  // always passed on.
  if (!InheritHandles) posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> argv;
  // argv[0] is the resolved host path rather than the name as typed.
  argv.push_back(program.data());
  for (std::size_t k = 1; k < args.size(); ++k) argv.push_back(args[k].data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;

  // The thread handle comes from the same counter but is never entered in the table. Both ids are
  // set to the pid.
  THandle process = gNextHandle++;
  THandle thread = gNextHandle++;
  Processes()[process] = TProcessEntry{pid, false, STILL_ACTIVE};
  ProcessInformation = TProcessInformation{process, thread, static_cast<DWORD>(pid), static_cast<DWORD>(pid)};
  return true;
}

bool GetExitCodeProcess(THandle Process, DWORD& ExitCode) {
  auto it = Processes().find(Process);
  if (it == Processes().end()) return false;
  // The poll does not block, so a running child reports STILL_ACTIVE.
  Poll(it->second, false);
  ExitCode = it->second.ExitCode;
  return true;
}

bool CloseHandle(THandle Object) {
  auto it = Processes().find(Object);
  // Handles missing from the table, thread handles included, succeed for any nonzero value. A
  // process handle gets one non-blocking poll before it is dropped, so a child still running at
  // that point is not reaped here.
  if (it == Processes().end()) return Object != 0;
  Poll(it->second, false);
  Processes().erase(it);
  return true;
}

DWORD MsgWaitForMultipleObjects(DWORD Count, const THandle* Handles, bool WaitAll, DWORD Milliseconds,
                                DWORD WakeMask) {
  // Only a wait for any one of several process handles is supported. WaitAll, or a handle missing
  // from the table, gives WAIT_FAILED.
  if (Count == 0 || !Handles || WaitAll) return WAIT_FAILED;
  std::vector<TProcessEntry*> waits;
  for (DWORD k = 0; k < Count; ++k) {
    auto it = Processes().find(Handles[k]);
    if (it == Processes().end()) return WAIT_FAILED;
    waits.push_back(&it->second);
  }
  // Messages are considered only when WakeMask is nonzero and a Pending hook is installed.
  bool queue = WakeMask != 0 && gQueue.Pending;
  for (long waited = 0;; ++waited) {
    for (DWORD k = 0; k < Count; ++k)
      if (Poll(*waits[k], Count == 1 && !queue && Milliseconds == INFINITE)) return WAIT_OBJECT_0 + k;
    // An ended process takes precedence over pending messages, and messages return WAIT_OBJECT_0 +
    // Count.
    if (queue && gQueue.Pending(WakeMask)) return WAIT_OBJECT_0 + Count;
    if (Milliseconds != INFINITE && waited >= static_cast<long>(Milliseconds)) return WAIT_TIMEOUT;
    timespec ms{0, 1000000};
    nanosleep(&ms, nullptr);
  }
}

// Returns the hooks that were in place, so a caller can restore them later.
TMessageQueueHooks SetMessageQueueHooks(TMessageQueueHooks Hooks) {
  std::swap(gQueue, Hooks);
  return Hooks;
}

// Returns false when no paint hook is installed.
bool DispatchPaintMessage() { return gQueue.DispatchPaint && gQueue.DispatchPaint(); }

}  // namespace vcl
