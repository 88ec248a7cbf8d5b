// Windows file names on a Wine prefix: the prefix itself, drive mapping (C: is the prefix's
// drive_c, other letters follow its dosdevices links, Z: falls back to the Unix root), a
// case-insensitive lookup of every path component, and the class library's file-name
// functions with Windows delimiters.
//
// These live in vcl::win so that they do not meet the native file-name functions of the rtl.
#pragma once

#include <string>

namespace vcl::win {

// The prefix: WINEPREFIX, or ~/.wine as Wine itself defaults. No trailing slash.
std::string WinePrefix();

// The host path of a Windows file name (made full with ExpandFileName first). Each existing
// component is found ignoring ASCII case; the first one that does not exist and all after it
// are kept as written, so a file about to be created maps too. Empty when the drive is not
// mapped or the name is a UNC name.
std::string HostPath(const std::string& WinName);

// The Windows name of a host path: below drive_c as C:, anything else below Z:.
std::string WindowsPath(const std::string& HostName);

// The current directory as Windows sees it (the process's own, through WindowsPath).
std::string GetCurrentDir();

// A full Windows file name: '/' read as '\', relative names completed against the current
// directory (a leading '\' against its drive root), "." and ".." resolved, doubled
// delimiters merged. UNC names keep their two leading delimiters.
std::string ExpandFileName(const std::string& FileName);
// Everything up to and including the last '\' or ':'.
std::string ExtractFilePath(const std::string& FileName);
// Everything after the last '\' or ':'.
std::string ExtractFileName(const std::string& FileName);
std::string IncludeTrailingPathDelimiter(const std::string& S);
std::string ExcludeTrailingPathDelimiter(const std::string& S);
// The drive of a drive-qualified name ("C:" for "C:\any\thing"), else empty.
std::string ExtractFileDrive(const std::string& FileName);

bool FileExists(const std::string& WinName);       // a file, not a folder
bool DirectoryExists(const std::string& WinName);

}  // namespace vcl::win

