// Unit EnlisterMain: the registration helper's form and all of its work.
//
// The form runs its work once from its starter timer: it reads the command line, serves the
// installed IDE products of the product table that the INI description file names (registry
// path lists, option files, help contents, help commands) and then the machine search path,
// or, in "unreg" mode, deletes the registry values that name the listed package files.
//
// The window is the dialog of the stored form (FormText); its starter timer fires once the
// message loop runs, and the form refuses to close while the work runs.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "classes/Classes.h"
#include "controls/ExtCtrls.h"
#include "controls/Forms.h"
#include "controls/StdCtrls.h"
#include "rtl/Lifetime.h"
#include "rtl/Lists.h"
#include "windows/IniFiles.h"
#include "windows/Windows.h"
#include "windows/XMLDoc.h"

namespace enlister {

using namespace vcl;

extern const TResourceString SAssemblySearchPathsWarning;
extern const TResourceString SEnvOptionsWarning;
extern const TResourceString SWarningCaption;

struct TRegInfo {
  const char* SubKey;     // below the product's base key; empty: the product has no such list
  const char* ValueName;  // a string value holding a path list
};

struct TProductInfo {
  const char* Section;
  const char* HelpContents;
  const char* BaseKey;
  TRegInfo Library, LibraryNET, LibraryCpp, Debug, DebugNET, Include;
  const char* AssemblySettings;  // below the local application data folder
  const char* EnvOptions;        // below the roaming application data folder
};

constexpr int ProductCount = 11;
extern const std::array<TProductInfo, ProductCount> ProductInfos;

// Index of the first entry equal to Text ignoring ASCII case; -1 when none or no list.
int IndexOfText(const TStringList* List, const std::string& Text);
// The pieces of a path list: between ';' separators, untrimmed; a final ';' adds no piece.
std::vector<std::string> SplitPathList(const std::string& List);

class TMainForm : public TForm {
public:
  // Made from the program's stored form (FormText).
  void Create(TComponent* AOwner) override;
  void Destroy() noexcept override;

  TLabel* RegisteringLabel() const { return FRegisteringLabel; }
  TTimer* Starter() const { return FStarter; }
  TXMLDocument* XMLDocument() const { return FXMLDocument; }
  bool StarterEnabled() const { return FStarter->Enabled(); }
  // Values of the stored form that the window keeps as they were designed.
  bool OldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value) { FPixelsPerInch = Value; }
  int TextHeight() const { return FTextHeight; }
  void SetTextHeight(int Value) { FTextHeight = Value; }

  // The program's parameters, without the program name.
  void SetParameters(const std::vector<std::string>& Params) { FParams = Params; }
  // True once a close of the form was allowed.
  bool Closed() const { return FClosed; }
  bool Busy() const { return FBusy; }
  // 0 when the run completed or had nothing to do, 1 when a failure ended it; then
  // ErrorMessage() is that failure's message.
  int ExitCode() const { return FExitCode; }
  const std::string& ErrorMessage() const { return FErrorMessage; }

  // Form events.
  void StarterTimer(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);

  // The work. Public so that a setup's steps can be checked one by one.
  void ProcessCommandLine();
  void ReadRootDirs();
  void RegisterProducts(TMemIniFile* Ini);
  void SetMode(bool AInstall, bool AUninstall);
  const std::string& RootDir(int Index) const { return FRootDirs[static_cast<std::size_t>(Index)]; }

  std::string MergePathItem(const std::string& List, const std::string& Item) const;
  // Path with every piece of the path list Items merged in turn, as MergePathItem merges one;
  // Path unchanged when Items has no piece. Linear in the entries.
  std::string MergeAll(const std::string& Path, const std::string& Items) const;
  void MergeRegistryPaths(const std::string& BaseKey, const std::string& SubKey, const std::string& ValueName,
                          const std::string& Items);
  std::string GetSpecialFolder(int CSIDL) const;
  std::string GetLocalAppDataDir() const { return GetSpecialFolder(CSIDL_LOCAL_APPDATA); }
  std::string GetAppDataDir() const { return GetSpecialFolder(CSIDL_APPDATA); }
  void UpdateAssemblySearchPaths(const std::string& AssemblySettings, const std::string& Value);
  void UpdateEnvOptions(const std::string& EnvOptions, const std::string& ElementName, const std::string& Items);
  void UnregisterPackages(const std::string& FileName);
  void DeleteMatchingValues(const std::string& PackageFile, const std::string& Key);

  void UpdateHelpContents(const std::string& ContentsFile, const std::string& Include, const std::string& Link);
  void RunHelpTool(const std::string& RegHelp, const std::string& RemHelp);
  int RunAndWait(const std::string& CommandLine, const std::string& Directory, int ShowCmd);
  void WaitForProcessEnd(THandle Process);
  void UpdateSystemPath(const std::string& Entries);
  // The machine's own search path ("Path" of the session manager's environment), as stored.
  std::string ReadMachinePath() const;
  // Stores the machine search path under the type the value already has (expandable when new).
  void WriteMachinePath(const std::string& Value);
  void UpdateAutoexecPath(const std::string& Value);

protected:
  void DoClose(TCloseAction& Action) override;

private:
  std::string MergeEntries(const std::string& List, const std::vector<std::string>& Items) const;

  TLabel* FRegisteringLabel = nullptr;
  TTimer* FStarter = nullptr;
  TXMLDocument* FXMLDocument = nullptr;
  bool FOldCreateOrder = false;
  int FPixelsPerInch = 96;
  int FTextHeight = 13;
  std::vector<std::string> FParams;
  bool FClosed = false;
  int FExitCode = 0;
  std::string FErrorMessage;

  bool FBusy = false;
  bool FInstall = false;
  bool FUninstall = false;
  std::array<std::string, ProductCount> FRootDirs;
};

// The stored form of TMainForm, in the platform's form-file text.
extern const char* const FormText;

// How the program is called, as its usage text prints it.
extern const char* const Usage;

// The program. "--help" prints Usage to standard output and returns 0; a command line without
// a mode word and a file prints Usage to standard error and returns 2. Otherwise it starts the
// application with the form as its main form and runs the message loop until the form closes;
// a failure that ended the run is one line on standard error, and the result is 1; else 0.
int RunEnlister(const std::vector<std::string>& Params);

}  // namespace enlister
