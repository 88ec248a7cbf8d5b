// Unit EnlisterMain: the registration helper's form and all of its work.
//
// The form runs its work once from its starter timer: it reads the command line, serves the
// installed IDE products of the product table that the INI description file names (registry
// path lists, option files, help contents, help commands) and then the machine search path,
// or, in "unreg" mode, deletes the registry values that name the listed package files.
//
// Until the window classes exist, TMainForm is a component that keeps the values of its stored
// form, fires its starter timer once from RunEnlister and closes through FormCloseQuery.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "classes/Classes.h"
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

// Frees an object when the scope ends, however it ends.
template <class T> class TAutoFree {
public:
  explicit TAutoFree(T* Obj) : FObj(Obj) {}
  TAutoFree(const TAutoFree&) = delete;
  TAutoFree& operator=(const TAutoFree&) = delete;
  ~TAutoFree() { vcl::Free(FObj); }
  T* get() const { return FObj; }
  T* operator->() const { return FObj; }
  T& operator*() const { return *FObj; }

private:
  T* FObj;
};

// Index of the first entry equal to Text ignoring ASCII case; -1 when none or no list.
int IndexOfText(const TStringList* List, const std::string& Text);
// The pieces of a path list: between ';' separators, untrimmed; a final ';' adds no piece.
std::vector<std::string> SplitPathList(const std::string& List);

class TMainForm : public TComponent {
public:
  // The values of the stored form.
  struct TStoredForm {
    int Left = 510, Top = 403;
    std::string BorderStyle = "bsDialog";
    std::string Caption = "Registering components";
    int ClientWidth = 306, ClientHeight = 81;
    std::string Color = "clBtnFace";
    std::string FontCharset = "DEFAULT_CHARSET", FontColor = "clWindowText";
    int FontHeight = -11;
    std::string FontName = "MS Sans Serif";
    bool OldCreateOrder = false;
    std::string Position = "poScreenCenter";
    int PixelsPerInch = 96, TextHeight = 13;
    int LabelLeft = 91, LabelTop = 34, LabelWidth = 123, LabelHeight = 13;
    std::string LabelCaption = "Registering components...";
    int StarterInterval = 100;
  };

  void Create(TComponent* AOwner) override;
  void Destroy() override;

  const TStoredForm& Stored() const { return FStored; }
  TXMLDocument* XMLDocument() const { return FXMLDocument; }
  bool StarterEnabled() const { return FStarterEnabled; }
  // The program's parameters, without the program name.
  void SetParameters(const std::vector<std::string>& Params) { FParams = Params; }
  bool Closed() const { return FClosed; }
  // 0 when the run completed or had nothing to do, 1 when a failure ended it.
  int ExitCode() const { return FExitCode; }
  void Close();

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

private:
  std::string MergeAll(std::string Path, const std::string& Items) const;

  TStoredForm FStored;
  TXMLDocument* FXMLDocument = nullptr;
  bool FStarterEnabled = true;
  std::vector<std::string> FParams;
  bool FClosed = false;
  int FExitCode = 0;

  bool FBusy = false;
  bool FInstall = false;
  bool FUninstall = false;
  std::array<std::string, ProductCount> FRootDirs;
};

// The program: makes the form, lets its starter timer run the work, returns the exit code.
int RunEnlister(const std::vector<std::string>& Params);

}  // namespace enlister
