/*
 * Maps Windows file names on a Wine prefix to host paths and back, holding no state: the prefix
 * and the current directory are read again on each call. ExpandFileName first makes a name full
 * against the current directory. HostPath then maps its drive letter to a host folder through
 * DriveRoot and walks the components, matching existing entries ignoring ASCII case with
 * FindEntry. WindowsPath goes the other way, to C: below drive_c and Z: for everything else.
 * FileExists and DirectoryExists are HostPath followed by stat.
 */
#include "windows/WinPaths.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "rtl/SysUtils.h"

namespace vcl::win {

namespace {

bool IsDelim(char c) { return c == '\\' || c == '/'; }
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool HasDrive(const std::string& S) { return S.size() >= 2 && S[1] == ':' && IsDriveLetter(S[0]); }

bool HostExists(const std::string& Path, bool* IsDir = nullptr) {
  struct stat st;
  if (stat(Path.c_str(), &st) != 0) return false;
  if (IsDir) *IsDir = S_ISDIR(st.st_mode);
  return true;
}

// The host folder of a drive letter, or empty.
std::string DriveRoot(char Letter) {
  // OR-ing 0x20 lowercases an ASCII letter; HasDrive has already checked that it is one.
  char l = static_cast<char>(Letter | 0x20);
  std::string link = WinePrefix() + "/dosdevices/" + std::string(1, l) + ":";
  bool dir = false;
  // stat follows the dosdevices symlink, so a link to a directory wins over the fallbacks below.
  if (HostExists(link, &dir) && dir) return link;
  if (l == 'c') return WinePrefix() + "/drive_c";
  // For Z: an empty root counts as mapped; HostPath accepts an empty root only for that letter.
  if (l == 'z') return "";  // the Unix root: components are appended after "/"
  return std::string();
}

// The entry of Dir whose name equals Name ignoring ASCII case, an exact match first.
std::string FindEntry(const std::string& Dir, const std::string& Name) {
  std::string base = Dir.empty() ? "/" : Dir;
  // The exact name costs one stat and no directory scan; otherwise the first case-insensitive
  // match in readdir order is used, which is arbitrary when several names differ only in case.
  if (HostExists(Dir + "/" + Name)) return Name;
  DIR* d = opendir(base.c_str());
  if (!d) return std::string();
  std::string found;
  while (dirent* e = readdir(d)) {
    if (SameText(e->d_name, Name)) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

// Both delimiters split and empty parts are dropped, so "C:\a\\b\" read from index 2 gives a and
// b.
std::vector<std::string> SplitComponents(const std::string& S, std::size_t From) {
  std::vector<std::string> parts;
  std::string cur;
  for (std::size_t i = From; i < S.size(); ++i) {
    if (IsDelim(S[i])) {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += S[i];
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

}  // namespace

std::string WinePrefix() {
  const char* p = std::getenv("WINEPREFIX");
  std::string r;
  if (p && *p) {
    r = p;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* pw = getpwuid(getuid());
      // Without WINEPREFIX or HOME, the passwd home is used; an empty home yields "/.wine".
      home = pw ? pw->pw_dir : "";
    }
    r = std::string(home) + "/.wine";
  }
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

std::string HostPath(const std::string& WinName) {
  std::string full = ExpandFileName(WinName);
  // UNC names carry no drive and map to nothing.
  if (!HasDrive(full)) return std::string();
  char letter = full[0];
  std::string root = DriveRoot(letter);
  if (root.empty() && (letter | 0x20) != 'z') return std::string();
  std::string path = root;
  // Once a component is missing, the later ones cannot exist either, so they are appended as
  // written without lookups; with drive_c/users/bob present, C:\Users\Bob\New\f.txt maps to
  // .../drive_c/users/bob/New/f.txt.
  bool existing = true;
  for (const std::string& part : SplitComponents(full, 2)) {
    std::string name = part;
    if (existing) {
      std::string found = FindEntry(path, part);
      if (found.empty())
        existing = false;
      else
        name = found;
    }
    path += "/" + name;
  }
  return path.empty() ? "/" : path;
}

std::string WindowsPath(const std::string& HostName) {
  std::string drive = WinePrefix() + "/drive_c";
  std::string rest;
  std::string letter = "Z:";
  // Matching drive + "/" keeps a sibling such as drive_c2 from counting as inside drive_c.
  if (HostName == drive || StartsText(drive + "/", HostName)) {
    letter = "C:";
    rest = HostName.substr(drive.size());
  } else {
    rest = HostName;
  }
  std::string r = letter;
  for (const std::string& part : SplitComponents(rest, 0)) r += "\\" + part;
  // A bare drive gets its root delimiter: "C:" becomes "C:\".
  return r.size() == 2 ? r + "\\" : r;
}

std::string GetCurrentDir() {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return "C:\\";
  return WindowsPath(buf);
}

std::string ExpandFileName(const std::string& FileName) {
  if (FileName.empty()) return std::string();
  std::string s = FileName;
  for (char& c : s)
    if (c == '/') c = '\\';
  std::string prefix;  // "C:" or "\\server\share"
  std::size_t start = 0;
  if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
    // UNC: server and share stay as they are.
    std::size_t p = s.find('\\', 2);
    // The prefix spans "\\server\share"; when no share follows, the whole name is the prefix.
    p = p == std::string::npos ? s.size() : s.find('\\', p + 1);
    if (p == std::string::npos) p = s.size();
    prefix = s.substr(0, p);
    start = p;
  } else if (HasDrive(s)) {
    prefix = s.substr(0, 2);
    prefix[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(prefix[0])));
    start = 2;
    if (start >= s.size() || s[start] != '\\') {
      // Drive-relative: against the current directory when it is on that drive, else its root.
      std::string cur = GetCurrentDir();
      std::string rest = s.substr(2);
      // With current directory C:\work, "c:foo" gives C:\work\foo; with current directory Z:\tmp,
      // "C:foo" gives C:\foo.
      s = SameText(cur.substr(0, 2), prefix) ? IncludeTrailingPathDelimiter(cur) + rest : prefix + "\\" + rest;
    }
  } else {
    std::string cur = GetCurrentDir();
    prefix = cur.substr(0, 2);
    // A leading '\' is taken from the current drive's root: "\x" with current directory C:\w gives
    // C:\x.
    if (s[0] != '\\') s = IncludeTrailingPathDelimiter(cur.substr(2)) + s;
    s = prefix + s;
    start = 2;
  }
  bool trailing = IsDelim(s.back());
  std::vector<std::string> parts;
  for (const std::string& part : SplitComponents(s, start)) {
    if (part == ".") continue;
    if (part == "..") {
      // A ".." above the root is dropped, so C:\..\a gives C:\a.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string r = prefix;
  for (const std::string& part : parts) r += "\\" + part;
  // With no components the result is the root, such as "C:\"; a trailing delimiter in the input is
  // kept.
  if (parts.empty() || trailing) r += "\\";
  return r;
}

std::string ExtractFilePath(const std::string& FileName) {
  // ':' counts as a delimiter, so "C:x" gives "C:".
  std::size_t p = FileName.find_last_of("\\:");
  return p == std::string::npos ? std::string() : FileName.substr(0, p + 1);
}

std::string ExtractFileName(const std::string& FileName) {
  std::size_t p = FileName.find_last_of("\\:");
  return p == std::string::npos ? FileName : FileName.substr(p + 1);
}

std::string IncludeTrailingPathDelimiter(const std::string& S) {
  return !S.empty() && S.back() == '\\' ? S : S + "\\";
}

std::string ExcludeTrailingPathDelimiter(const std::string& S) {
  return !S.empty() && S.back() == '\\' ? S.substr(0, S.size() - 1) : S;
}

std::string ExtractFileDrive(const std::string& FileName) {
  return HasDrive(FileName) ? FileName.substr(0, 2) : std::string();
}

bool FileExists(const std::string& WinName) {
  std::string host = HostPath(WinName);
  bool dir = false;
  // An unmapped drive or a UNC name gives an empty host path, which counts as missing.
  return !host.empty() && HostExists(host, &dir) && !dir;
}

bool DirectoryExists(const std::string& WinName) {
  std::string host = HostPath(WinName);
  bool dir = false;
  return !host.empty() && HostExists(host, &dir) && dir;
}

}  // namespace vcl::win
