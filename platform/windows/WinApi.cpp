/*
 * Implements the Win32 calls declared in Windows.h on top of POSIX and the prefix's registry. The
 * environment lives in a private case-insensitive map, filled from environ on first use; later
 * changes touch only that map, and ResetEnvironment discards it so the next access reads environ
 * again. Shell folders come from the current user's "Shell Folders" key, otherwise from Wine's
 * default profile path, and are created on the host on request. Message boxes and broadcasts go to
 * hook globals that the Set functions swap.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "rtl/Lifetime.h"
#include "rtl/SysUtils.h"
#include "windows/Registry.h"
#include "windows/WinPaths.h"
#include "windows/Windows.h"

extern char** environ;

namespace vcl {

namespace {
int gPlatform = VER_PLATFORM_WIN32_NT;
TMessageBoxHook gMessageBoxHook;
TBroadcastHook gBroadcastHook;

// Keys ordered by CompareText, so "Path" and "PATH" name the same entry.
struct TNoCase {
  bool operator()(const std::string& A, const std::string& B) const { return CompareText(A, B) < 0; }
};
// Held in an optional so ResetEnvironment can empty it and the next call rebuilds it from environ.
std::optional<std::map<std::string, std::string, TNoCase>>& Environment() {
  static std::optional<std::map<std::string, std::string, TNoCase>> env;
  if (!env) {
    env.emplace();
    for (char** e = environ; e && *e; ++e) {
      const char* eq = std::strchr(*e, '=');
      // Entries with no '=' or an empty name are skipped; emplace keeps the first of several names
      // that differ only in case.
      if (eq && eq != *e) env->emplace(std::string(*e, static_cast<std::size_t>(eq - *e)), std::string(eq + 1));
    }
  }
  return env;
}
}  // namespace

int Win32Platform() { return gPlatform; }
void SetWin32Platform(int Value) { gPlatform = Value; }

std::string GetEnvironmentVariable(const std::string& Name) {
  auto& env = *Environment();
  auto it = env.find(Name);
  return it == env.end() ? std::string() : it->second;
}

bool SetEnvironmentVariableA(const std::string& Name, const std::string& Value) {
  // Only the private map changes; the native environment is left as it was.
  if (Name.empty() || Name.find('=') != std::string::npos) return false;
  (*Environment())[Name] = Value;
  return true;
}

void ResetEnvironment() { Environment().reset(); }

bool SHGetSpecialFolderPathA(HWND Owner, char* Path, int CSIDL, bool CreateFolder) {
  // Only these two CSIDLs are known; any other fails.
  const char* valueName = CSIDL == CSIDL_APPDATA ? "AppData" : CSIDL == CSIDL_LOCAL_APPDATA ? "Local AppData" : nullptr;
  if (!valueName || !Path) return false;
  std::string folder;
  {
    auto reg = MakeOwned<TRegistry>(KEY_READ);
    try {
      reg->SetRootKey(HKEY_CURRENT_USER);
      // Only a plain string value is used; a missing key, another type or a registry error leaves
      // folder empty and falls through to the default layout.
      if (reg->OpenKey("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", false) &&
          reg->GetDataType(valueName) == rdString)
        folder = reg->ReadString(valueName);
    } catch (const ERegistryException&) {
      folder.clear();
    }
  }
  if (folder.empty()) {
    // Wine's profile layout: the Unix user's name below C:\users.
    const char* user = std::getenv("USER");
    const passwd* pw = (!user || !*user) ? getpwuid(getuid()) : nullptr;
    std::string name = user && *user ? user : pw ? pw->pw_name : "user";
    folder = "C:\\users\\" + name + (CSIDL == CSIDL_APPDATA ? "\\AppData\\Roaming" : "\\AppData\\Local");
  }
  folder = win::ExcludeTrailingPathDelimiter(folder);
  if (!win::DirectoryExists(folder)) {
    if (!CreateFolder) return false;
    std::string host = win::HostPath(folder);
    // Creates each host ancestor in turn, skipping the leading '/'; mkdir failures are ignored
    // because the existence check below decides.
    for (std::size_t p = 0; !host.empty() && (p = host.find('/', p + 1)) != std::string::npos;)
      mkdir(host.substr(0, p).c_str(), 0755);
    if (!host.empty()) mkdir(host.c_str(), 0755);
    if (!win::DirectoryExists(folder)) return false;
  }
  // Needs room for the terminator: 259 characters fit, 260 do not.
  if (folder.size() >= static_cast<std::size_t>(MAX_PATH)) return false;
  std::memcpy(Path, folder.c_str(), folder.size() + 1);
  return true;
}

int MessageBoxA(HWND Owner, const std::string& Text, const std::string& Caption, UINT Type) {
  if (gMessageBoxHook) return gMessageBoxHook(Text, Caption, Type);
  std::fprintf(stderr, "%s: %s\n", Caption.c_str(), Text.c_str());
  return IDOK;
}

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook Hook) {
  // The swap leaves the previous hook in Hook, which is returned.
  std::swap(gMessageBoxHook, Hook);
  return Hook;
}

LRESULT SendMessageTimeoutA(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT Flags, UINT Timeout,
                            DWORD_PTR* Result) {
  if (Result) *Result = 0;
  if (Wnd == HWND_BROADCAST && gBroadcastHook) gBroadcastHook(Msg, wParam, lParam);
  // Reports success with a zero result whether or not a hook is installed.
  return 1;
}

TBroadcastHook SetBroadcastHook(TBroadcastHook Hook) {
  std::swap(gBroadcastHook, Hook);
  return Hook;
}

}  // namespace vcl
