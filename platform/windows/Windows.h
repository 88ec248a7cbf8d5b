// The Win32 functions the registration helper calls, on Linux: the platform family, the
// process environment, shell folders of the prefix's user profile, message boxes, the
// settings broadcast, and processes started natively with a Windows command line.
//
// Test seams: the platform family can be set, message boxes and broadcasts go to hooks when
// installed, and the message queue a process wait watches can be supplied.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <tembrel/platform/rtl/WinTypes.h>

namespace vcl {


inline const HWND HWND_BROADCAST = reinterpret_cast<HWND>(static_cast<uintptr_t>(0xFFFF));
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

// Platform family (Win32Platform).
constexpr int VER_PLATFORM_WIN32s = 0;
constexpr int VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr int VER_PLATFORM_WIN32_NT = 2;
// The family the programs run on: NT, unless a test chose another.
int Win32Platform();
void SetWin32Platform(int Value);

// ---------------------------------------------------------------------------------------------
// Environment: the process's variables with Windows rules (names ignore ASCII case), read
// from the process environment once and then kept here, so that a Windows-style PATH never
// reaches the native lookup of the processes this program starts.

std::string GetEnvironmentVariable(const std::string& Name);
bool SetEnvironmentVariableA(const std::string& Name, const std::string& Value);
// Forgets every change and reads the process environment again (tests).
void ResetEnvironment();

// ---------------------------------------------------------------------------------------------
// Shell folders of the prefix's user: the registry's "Shell Folders" of the current user,
// else Wine's default profile layout (C:\users\<user>\AppData\...).

constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int MAX_PATH = 260;

// Copies the folder (no trailing delimiter) into Path, a buffer of MAX_PATH characters. Fails
// when the folder is unknown, does not exist (and CreateFolder is false) or does not fit.
bool SHGetSpecialFolderPathA(HWND Owner, char* Path, int CSIDL, bool CreateFolder);

// ---------------------------------------------------------------------------------------------
// Message boxes: shown through the installed hook; without one the caption and the text go to
// standard error and the answer is IDOK.

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr int IDOK = 1;

using TMessageBoxHook = std::function<int(const std::string& Text, const std::string& Caption, UINT Type)>;
int MessageBoxA(HWND Owner, const std::string& Text, const std::string& Caption, UINT Type);
// Installs a hook (empty: none) and returns the one it replaces.
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook Hook);

// ---------------------------------------------------------------------------------------------
// Messages to other programs: there are no other top-level windows, so a broadcast reaches
// only the hook a test installed. lParam is passed on unchanged (a text for WM_SETTINGCHANGE).

using TBroadcastHook = std::function<void(UINT Msg, WPARAM wParam, LPARAM lParam)>;
LRESULT SendMessageTimeoutA(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT Flags, UINT Timeout,
                            DWORD_PTR* Result);
TBroadcastHook SetBroadcastHook(TBroadcastHook Hook);

// ---------------------------------------------------------------------------------------------
// Processes. The command line is split with the Windows rules (CommandLineToArgv); its first
// token names the program, a Windows file name that is mapped to the host (a bare name is
// looked for in the current directory given, then in the folders of the PATH variable; ".exe"
// is tried when the name has no extension). The program runs natively with the tokens as its
// arguments, never through a shell.

constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_MINIMIZE = 6;
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD QS_PAINT = 0x0020;
constexpr DWORD QS_SENDMESSAGE = 0x0040;
constexpr DWORD STILL_ACTIVE = 259;

// The start-up record; 68 bytes as on 32-bit Windows.
struct TStartupInfo {
  DWORD cb;
  uint32_t lpReserved, lpDesktop, lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
  uint16_t wShowWindow, cbReserved2;
  uint32_t lpReserved2, hStdInput, hStdOutput, hStdError;
};
static_assert(sizeof(TStartupInfo) == 68);

struct TProcessInformation {
  THandle hProcess;
  THandle hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

// The Windows command-line rules: blanks separate, quotes group, 2n backslashes before a quote
// give n and the quote works, 2n+1 give n and a literal quote, "" inside quotes is a quote.
std::vector<std::string> CommandLineToArgv(const std::string& CommandLine);

// Starts CommandLine (ApplicationName must be null). Environment must be null: the process
// gets this program's native environment. CREATE_NEW_CONSOLE gives it no terminal of ours
// (its standard handles go to /dev/null). False when the program is not found, the directory
// does not exist or the start fails.
bool CreateProcessA(const char* ApplicationName, char* CommandLine, void* ProcessAttributes,
                    void* ThreadAttributes, bool InheritHandles, DWORD CreationFlags, void* Environment,
                    const char* CurrentDirectory, const TStartupInfo& StartupInfo,
                    TProcessInformation& ProcessInformation);
bool GetExitCodeProcess(THandle Process, DWORD& ExitCode);
bool CloseHandle(THandle Object);
// Waits until one of the processes ended (WAIT_OBJECT_0 + its index) or, when WakeMask asks
// for them, until the message queue holds such messages (WAIT_OBJECT_0 + Count).
DWORD MsgWaitForMultipleObjects(DWORD Count, const THandle* Handles, bool WaitAll, DWORD Milliseconds,
                                DWORD WakeMask);

// The thread's message queue as the process wait sees it. The window host installs one
// (Pending tells whether messages of a QS_ mask wait; DispatchPaint removes and dispatches one
// WM_PAINT message, false when there is none). Without one the queue is always empty.
struct TMessageQueueHooks {
  std::function<bool(DWORD WakeMask)> Pending;
  std::function<bool()> DispatchPaint;
};
TMessageQueueHooks SetMessageQueueHooks(TMessageQueueHooks Hooks);
// Removes and dispatches one WM_PAINT message; false when none waits.
bool DispatchPaintMessage();

}  // namespace vcl
