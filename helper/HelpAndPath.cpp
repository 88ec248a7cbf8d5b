// Help contents files, help commands and the machine search path.
#include "EnlisterMain.h"
#include "windows/Registry.h"
#include "rtl/FileIO.h"
#include "windows/WinPaths.h"

namespace enlister {

namespace {
const char* const kEnvironmentKey = "System\\CurrentControlSet\\Control\\Session Manager\\Environment";
const char* const kAutoexec = "C:\\AUTOEXEC.BAT";
constexpr std::size_t kMaxCommandLine = 512;

// Writes the lines to a new file that then takes the old one's place, so that a failed
// write leaves the old file whole.
void SaveLines(const TStringList* Lines, const std::string& FileName) {
  std::string host = win::HostPath(FileName);
  // Holds the reason reported when HostPath yields no usable name; whatever text is in it when the
  // write fails goes into the EFCreateError message.
  std::string error = "invalid file name";
  if (host.empty() || !TryAtomicWriteFile(host, Lines->Text(), error))
    throw EFCreateError(Format(rtlconsts::SFileCreateError, {FileName, error}));
}
}  // namespace

void TMainForm::UpdateHelpContents(const std::string& ContentsFile, const std::string& Include,
                                   const std::string& Link) {
  // A contents file that does not exist is left absent rather than created.
  if (!win::FileExists(ContentsFile)) return;
  auto lines = MakeOwned<TStringList>();
  lines->LoadFromFile(win::HostPath(ContentsFile));
  // A blank line before any directive that install appends keeps it apart from the old last line;
  // when nothing is appended, the trailing-blank loop removes this line again.
  lines->Add("");
  // Each directive is built only when its argument is non-empty, and an empty argument gives "",
  // which the loop skips; for example Include "x.hlp" gives ":Include x.hlp".
  for (const std::string& line : {Include.empty() ? "" : ":Include " + Include, Link.empty() ? "" : ":Link " + Link}) {
    if (line.empty()) continue;
    // Uninstall deletes only the first match, and install adds the line only when it is absent, so
    // repeating an install does not duplicate a directive.
    int i = IndexOfText(lines.Get(), line);
    if (FUninstall && i >= 0) lines->Delete(i);
    if (FInstall && i < 0) lines->Add(line);
  }
  while (lines->Count() > 0 && (*lines)[lines->Count() - 1].empty()) lines->Delete(lines->Count() - 1);
  // Exactly one empty line ends the saved file, however many trailing blanks the loaded file had.
  lines->Add("");
  SaveLines(lines.Get(), ContentsFile);
}

void TMainForm::RunHelpTool(const std::string& RegHelp, const std::string& RemHelp) {
  // Install runs RegHelp and uninstall runs RemHelp; when the chosen command is empty the result
  // is "", which gives no arguments, so nothing runs.
  std::string command = FInstall && !RegHelp.empty() ? RegHelp : FUninstall && !RemHelp.empty() ? RemHelp : "";
  // args[0] is the program path, from which the working directory is derived.
  std::vector<std::string> args = CommandLineToArgv(command);
  if (args.empty()) return;
  // The program's own folder is its working directory; a bare drive means its root.
  std::string dir = win::ExcludeTrailingPathDelimiter(win::ExtractFilePath(win::ExpandFileName(args[0])));
  // A program at "C:\tool.exe" gives "C:" once the delimiter is dropped, and this turns it into
  // "C:\", the drive's root rather than its current directory.
  if (dir.size() == 2 && dir[1] == ':') dir += '\\';
  RunAndWait(command, dir, SW_MINIMIZE);
}

// Returns the child's exit code, or -1 when the command is too long or the process cannot be
// started.
int TMainForm::RunAndWait(const std::string& CommandLine, const std::string& Directory, int ShowCmd) {
  // A longer command would not fit the buffer; it is refused rather than cut.
  if (CommandLine.size() > kMaxCommandLine) return -1;
  // CreateProcessA takes a writable command-line buffer, so the text is copied into this
  // zero-filled array.
  char buffer[kMaxCommandLine + 1] = {};
  // copy adds no terminator; the zeroed extra byte at the end closes the string.
  CommandLine.copy(buffer, kMaxCommandLine);
  TStartupInfo startup{};
  startup.cb = sizeof(TStartupInfo);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  // wShowWindow takes effect only because STARTF_USESHOWWINDOW is set.
  startup.wShowWindow = static_cast<uint16_t>(ShowCmd);
  TProcessInformation info{};
  if (!CreateProcessA(nullptr, buffer, nullptr, nullptr, false, NORMAL_PRIORITY_CLASS | CREATE_NEW_CONSOLE, nullptr,
                      Directory.empty() ? nullptr : Directory.c_str(), startup, info))
    return -1;
  // Blocks until the child ends, while this program's windows still repaint.
  WaitForProcessEnd(info.hProcess);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, code);
  // Both handles returned by CreateProcessA are closed once the exit code has been read.
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  return static_cast<int>(code);
}

void TMainForm::WaitForProcessEnd(THandle Process) {
  DWORD r;
  do {
    // Wakes on the process ending or on sent and paint messages; WAIT_OBJECT_0 + 1 means messages
    // are waiting, and they are drained before waiting again. The loop ends when the process is
    // signalled or the wait fails.
    r = MsgWaitForMultipleObjects(1, &Process, false, INFINITE, QS_SENDMESSAGE | QS_PAINT);
    if (r == WAIT_FAILED) return;
    if (r == WAIT_OBJECT_0 + 1)
      while (DispatchPaintMessage()) {
      }
  } while (r != WAIT_OBJECT_0);
}

void TMainForm::UpdateSystemPath(const std::string& Entries) {
  // The machine's own value is merged and stored, so the user's entries and expanded
  // references never take its place; the program's own PATH follows by the same merge.
  if (Win32Platform() == VER_PLATFORM_WIN32_NT) {
    // On NT the raw registry value is merged, so references such as %SystemRoot% stay as they were
    // written.
    std::string old = ReadMachinePath();
    std::string path = MergeAll(old, Entries);
    // An unchanged value is not written back.
    if (path != old) WriteMachinePath(path);
  } else {
    std::string old = GetEnvironmentVariable("PATH");
    std::string path = MergeAll(old, Entries);
    // On other platforms the current PATH is merged and written into AUTOEXEC.BAT.
    if (path != old) UpdateAutoexecPath(path);
  }
  DWORD_PTR result = 0;
  // Tells running programs that the environment changed; SMTO_ABORTIFHUNG and the 5000 ms timeout
  // stop a hung window from blocking the broadcast.
  SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("Environment"), SMTO_ABORTIFHUNG,
                      5000, &result);
  // This process's PATH gets the same merge, so programs started from here see the new entries at
  // once.
  SetEnvironmentVariableA("PATH", MergeAll(GetEnvironmentVariable("PATH"), Entries));
}

std::string TMainForm::ReadMachinePath() const {
  auto reg = MakeOwned<TRegistry>(KEY_QUERY_VALUE);
  reg->SetRootKey(HKEY_LOCAL_MACHINE);
  // A missing key reads as an empty string, so the merge starts from an empty list.
  return reg->OpenKey(kEnvironmentKey, false) ? reg->ReadString("Path") : std::string();
}

void TMainForm::WriteMachinePath(const std::string& Value) {
  auto reg = MakeOwned<TRegistry>(KEY_ALL_ACCESS);
  reg->SetRootKey(HKEY_LOCAL_MACHINE);
  if (!reg->OpenKey(kEnvironmentKey, false)) return;
  // A plain string value stays plain; a value of any other type, or no value, is written as an
  // expandable string so that %-references expand.
  if (reg->GetDataType("Path") == rdString)
    reg->WriteString("Path", Value);
  else
    reg->WriteExpandString("Path", Value);
}

void TMainForm::UpdateAutoexecPath(const std::string& Value) {
  auto lines = MakeOwned<TStringList>();
  lines->LoadFromFile(win::HostPath(kAutoexec));
  std::vector<int> pathLines;
  for (int i = 0; i < lines->Count(); ++i) {
    const std::string& line = (*lines)[i];
    // Only a line with '=' can set the path.
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string copy;
    // Blanks before the '=' are dropped, so "SET PATH = x" becomes "SETPATH= x", which matches the
    // "SETPATH=" test after upper-casing.
    for (std::size_t k = 0; k < eq; ++k)
      if (line[k] != ' ' && line[k] != '\t') copy += line[k];
    copy += line.substr(eq);
    // A leading '@' is ignored, so "@PATH=..." lines are matched as well.
    if (!copy.empty() && copy[0] == '@') copy.erase(0, 1);
    copy = UpperCase(copy);
    if (copy.rfind("PATH=", 0) == 0 || copy.rfind("SETPATH=", 0) == 0) pathLines.push_back(i);
  }
  // The new line goes where the first old PATH line stood, or at the top when there was none.
  int at = pathLines.empty() ? 0 : pathLines.front();
  // Deleting from the last index back keeps the earlier indices valid.
  for (auto it = pathLines.rbegin(); it != pathLines.rend(); ++it) lines->Delete(*it);
  lines->Insert(at, "@PATH=" + Value);
  SaveLines(lines.Get(), kAutoexec);
}

}  // namespace enlister
