// Processes, environment, shell folders and the other Win32 stand-ins.
#include <gtest/gtest.h>
#include "GVTestBase.h"
#include "TempPrefix.h"
#include "windows/Windows.h"

using namespace vcl;

// Each case pairs a command line with the argument vector CommandLineToArgv must give. Runs of
// spaces and tabs separate arguments and quotes group them. Backslashes stay literal unless they
// come before a quote: a pair then gives one backslash, and a single one gives a literal quote.
// Inside quotes, a doubled quote gives one quote. An empty line gives no arguments.
TEST(CommandLine, SplitsWithWindowsRules) {
  struct Case {
    const char* in;
    std::vector<std::string> out;
  };
  const Case cases[] = {
      {"  prog  a\tb ", {"prog", "a", "b"}},
      {"\"C:\\My Tools\\r.exe\" /s \"x y\"", {"C:\\My Tools\\r.exe", "/s", "x y"}},
      {"a\\\\b \"c\\\\\" d", {"a\\\\b", "c\\", "d"}},
      {"a\\\"b \"c\\\"d\"", {"a\"b", "c\"d"}},
      {"\"a\"\"b\" x\"y z\"", {"a\"b", "xy z"}},
      {"", {}},
  };
  // Streaming c.in names the failing input in the message.
  for (const Case& c : cases) EXPECT_EQ(CommandLineToArgv(c.in), c.out) << c.in;
}

namespace {
// Starts Command with Dir as its working directory, waits for it to end and returns its exit code,
// or -1 when CreateProcessA refuses to start it.
int RunCommand(const std::string& Command, const char* Dir) {
  // CreateProcessA takes a writable command-line buffer, so the string is copied into a
  // null-terminated vector.
  std::vector<char> buf(Command.begin(), Command.end());
  buf.push_back('\0');
  TStartupInfo si{};
  si.cb = sizeof si;
  TProcessInformation pi{};
  if (!CreateProcessA(nullptr, buf.data(), nullptr, nullptr, false, CREATE_NEW_CONSOLE, nullptr, Dir, si, pi)) return -1;
  // With a wake mask of 0, no queued message can end the wait, so only the process handle,
  // WAIT_OBJECT_0, is expected.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &pi.hProcess, false, INFINITE, 0), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, code));
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return static_cast<int>(code);
}
}  // namespace

// The process and Win32 tests run the message queue and its hooks: they run on the shared base.
using Process = gvtest::TGVTest;
using WinApi = gvtest::TGVTest;

// The path on the command line differs in case from the file written and holds a space. The script
// must still be found, get its arguments unsplit and unexpanded by any shell, run in C:\Work and
// hand back its exit code 7.
TEST_F(Process, StartsNativelyWithMappedProgramArgumentsAndDirectory) {
  TTempPrefix prefix;
  prefix.Script("drive_c/Tools/Say Args.sh", "printf '%s|' \"$@\" > \"$(pwd)/args.txt\"; exit 7\n");
  prefix.Write("drive_c/Work/.keep", "");
  EXPECT_EQ(RunCommand("\"c:\\tools\\say args.sh\" one \"two words\" \"$(id)\";echo", "C:\\Work"), 7);
  // "$(id)" and ";echo" arrive as plain text, so the argument list shows they reached the script
  // literally.
  EXPECT_EQ(prefix.Read("drive_c/Work/args.txt"), "one|two words|$(id);echo|");
  // A bare name is found in the directory given, ".exe" is tried.
  prefix.Script("drive_c/Work/tool.exe", "exit 3\n");
  EXPECT_EQ(RunCommand("TOOL /q", "C:\\Work"), 3);
  // A missing program and a missing working directory each make CreateProcessA fail, which
  // RunCommand turns into -1.
  EXPECT_EQ(RunCommand("C:\\Tools\\missing.exe", nullptr), -1);
  EXPECT_EQ(RunCommand("C:\\Tools\\Say Args.sh", "C:\\NoSuchDir"), -1);
}

// The two hooks fake a queue of three paint messages. The first reports work pending while the
// mask asks for QS_PAINT. The second dispatches one message, and dispatching the last one creates
// "go", which lets the script exit with 4.
TEST_F(Process, WaitReportsQueuedMessagesUntilTheProcessEnds) {
  TTempPrefix prefix;
  prefix.Script("drive_c/wait.sh", "while [ ! -e go ]; do sleep 0.01; done; exit 4\n");
  int pending = 3, painted = 0;
  TMessageQueueHooks old = SetMessageQueueHooks({[&](DWORD Mask) { return (Mask & QS_PAINT) && pending > 0; },
                                                 [&]() {
                                                   if (pending == 0) return false;
                                                   if (--pending == 0) prefix.Write("drive_c/go", "");
                                                   ++painted;
                                                   return true;
                                                 }});
  std::string cmd = "C:\\wait.sh";
  TStartupInfo si{};
  TProcessInformation pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, false, 0, nullptr, "C:\\", si, pi));
  int wakes = 0;
  DWORD r;
  // WAIT_OBJECT_0 + 1 means queued messages woke the wait. The inner loop drains all three paints
  // at once, so exactly one wake happens before the process ends the wait.
  while ((r = MsgWaitForMultipleObjects(1, &pi.hProcess, false, INFINITE, QS_PAINT | QS_SENDMESSAGE)) == WAIT_OBJECT_0 + 1) {
    ++wakes;
    while (DispatchPaintMessage()) {
    }
  }
  EXPECT_EQ(r, WAIT_OBJECT_0);
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(painted, 3);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, code);
  EXPECT_EQ(code, 4u);
  CloseHandle(pi.hProcess);
  // The previous hooks are put back so later tests do not call lambdas that refer to this test's
  // locals.
  SetMessageQueueHooks(old);
}

TEST_F(WinApi, EnvironmentShellFoldersAndHooks) {
  TTempPrefix prefix;
  ResetEnvironment();
  EXPECT_TRUE(SetEnvironmentVariableA("Path", "C:\\A;C:\\B"));
  // Variable names match without regard to case, so "Path" is read back as "PATH".
  EXPECT_EQ(GetEnvironmentVariable("PATH"), "C:\\A;C:\\B");
  // A name containing '=' is refused.
  EXPECT_FALSE(SetEnvironmentVariableA("A=B", "x"));
  ResetEnvironment();

  char path[MAX_PATH];
  prefix.Write("user.reg",
               "WINE REGISTRY Version 2\n\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1\n"
               "\"AppData\"=\"C:\\\\users\\\\me\\\\Roaming\"\n");
  // The Shell Folders entry names a directory that does not exist yet, so the lookup fails until
  // the directory is created.
  EXPECT_FALSE(SHGetSpecialFolderPathA(0, path, CSIDL_APPDATA, false));  // not there yet
  prefix.Write("drive_c/users/me/Roaming/.keep", "");
  ASSERT_TRUE(SHGetSpecialFolderPathA(0, path, CSIDL_APPDATA, false));
  EXPECT_STREQ(path, "C:\\users\\me\\Roaming");
  const char* user = getenv("USER");
  std::string oldUser = user ? user : "";
  setenv("USER", "tester", 1);
  // With create set, the local application data path is built from USER and the directory is made
  // on the disk of the prefix.
  ASSERT_TRUE(SHGetSpecialFolderPathA(0, path, CSIDL_LOCAL_APPDATA, true));
  EXPECT_STREQ(path, "C:\\users\\tester\\AppData\\Local");
  EXPECT_TRUE(prefix.Exists("drive_c/users/tester/AppData/Local"));
  if (user) setenv("USER", oldUser.c_str(), 1);
  else unsetenv("USER");

  std::vector<std::string> shown;
  TMessageBoxHook oldBox = SetMessageBoxHook([&](const std::string& Text, const std::string& Caption, UINT Type) {
    shown.push_back(Caption + ":" + Text + ":" + std::to_string(Type));
    return IDOK;
  });
  EXPECT_EQ(MessageBoxA(0, "Text", "Warning", MB_ICONWARNING | MB_OK), IDOK);
  SetMessageBoxHook(oldBox);
  // 48 is MB_ICONWARNING | MB_OK, passed through to the hook unchanged.
  EXPECT_EQ(shown, std::vector<std::string>{"Warning:Text:48"});

  std::vector<std::string> sent;
  TBroadcastHook oldCast = SetBroadcastHook(
      [&](UINT Msg, WPARAM, LPARAM lParam) { sent.push_back(std::to_string(Msg) + reinterpret_cast<const char*>(lParam)); });
  DWORD_PTR result = 0;
  SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("Environment"), SMTO_ABORTIFHUNG, 5000,
                      &result);
  SetBroadcastHook(oldCast);
  // 26 is WM_SETTINGCHANGE. The hook sees the message number and the text that lParam points at.
  EXPECT_EQ(sent, std::vector<std::string>{"26Environment"});
  EXPECT_EQ(Win32Platform(), VER_PLATFORM_WIN32_NT);
}
