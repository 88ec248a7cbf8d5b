/*
 * Runs the registration helper's work behind a small dialog window. RunEnlister checks the command
 * line, makes TMainForm as the application's main form and runs the message loop. The form builds
 * itself from FormText, and its starter timer calls ProcessCommandLine once. In install or
 * uninstall mode the form reads the INI description and finds each product's root folder in the
 * registry. It then merges the section's path lists into that product's registry values, option
 * files and help, and finally into the machine search path. The exit code and error message set by
 * the form are read back after the loop ends.
 */
#include "EnlisterMain.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "classes/Streaming.h"
#include "windows/Registry.h"
#include "windows/WinPaths.h"

namespace enlister {

// Each resource string pairs a lookup name with the default text used when no translation replaces
// it.
const TResourceString SAssemblySearchPathsWarning{
    "SAssemblySearchPathsWarning",
    "Could not set the list of assembly search paths. You may need to add or remove the path manually in the "
    "\"Installed .NET Components\" dialog box in Delphi."};
const TResourceString SEnvOptionsWarning{
    "SEnvOptionsWarning",
    "Could not update environment options for MSBuild. You may need to add or remove the path manually in the "
    "\"Environment Options\" dialog box in Delphi."};
const TResourceString SWarningCaption{"SWarningCaption", "Warning"};

namespace {
// An empty SubKey marks a list the product lacks, so rows use None for every list they do not
// have.
constexpr TRegInfo None{"", ""};
constexpr TRegInfo SearchPath{"Library", "Search Path"};
constexpr TRegInfo DebugDCUs{"Debugging", "Debug DCUs Path"};
constexpr TRegInfo LibraryDebugDCU{"Library", "Debug DCU Path"};
}  // namespace

// Each row gives the INI section, the help contents file (empty: no help update), the base key,
// and the six lists in the order Library, LibraryNET, LibraryCpp, Debug, DebugNET, Include. It
// ends with the assembly settings file and the environment options file. A row's index is also its
// index in FRootDirs, and the table has exactly ProductCount (11) rows.
const std::array<TProductInfo, ProductCount> ProductInfos = {{
    {"D4", "delphi4.cnt", "Software\\Borland\\Delphi\\4.0", SearchPath, None, None, None, None, None, "", ""},
    {"BCB4", "bcb4.cnt", "Software\\Borland\\C++Builder\\4.0", None, None, SearchPath, None, None, None, "", ""},
    {"D5", "delphi5.cnt", "Software\\Borland\\Delphi\\5.0", SearchPath, None, None, DebugDCUs, None, None, "", ""},
    {"BCB5", "bcb5.cnt", "Software\\Borland\\C++Builder\\5.0", None, None, SearchPath, DebugDCUs, None, None, "", ""},
    {"D6", "delphi6.cnt", "Software\\Borland\\Delphi\\6.0", SearchPath, None, None, DebugDCUs, None, None, "", ""},
    {"BCB6", "bcb6.cnt", "Software\\Borland\\C++Builder\\6.0", None, None, SearchPath, DebugDCUs, None, None, "", ""},
    {"D7", "d7.cnt", "Software\\Borland\\Delphi\\7.0", SearchPath, None, None, DebugDCUs, None, None, "", ""},
    {"D8NET", "", "Software\\Borland\\BDS\\2.0", None, SearchPath, None, None, LibraryDebugDCU, None,
     "Borland\\BDS\\2.0\\ApplicationSettings.xml", ""},
    {"D2005", "", "Software\\Borland\\BDS\\3.0", SearchPath, {"Library .NET", "Search Path"}, None, LibraryDebugDCU,
     {"Library .NET", "Debug DCUIL Path"}, None, "Borland\\BDS\\3.0\\ApplicationSettings.xml", ""},
    {"D2006", "", "Software\\Borland\\BDS\\4.0", SearchPath, {"Library .NET", "Search Path"},
     {"CppPaths", "SearchPath"}, LibraryDebugDCU, {"Library .NET", "Debug DCUIL Path"}, {"CppPaths", "IncludePath"},
     "Borland\\BDS\\4.0\\ApplicationSettings.xml", ""},
    {"D2007", "", "Software\\Borland\\BDS\\5.0", SearchPath, None, {"C++\\Paths", "LibraryPath"}, LibraryDebugDCU,
     None, {"C++\\Paths", "IncludePath"}, "", "Borland\\BDS\\5.0\\EnvOptions.proj"},
}};

// A null List is treated like a list with no match.
int IndexOfText(const TStringList* List, const std::string& Text) {
  if (!List) return -1;
  for (int i = 0; i < List->Count(); ++i)
    if (SameText((*List)[i], Text)) return i;
  return -1;
}

// For "a;;b;" the loop yields "a", "" and "b": the empty piece stays, and the final ';' moves
// start to the end, so no piece follows it. An empty List gives no pieces.
std::vector<std::string> SplitPathList(const std::string& List) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start < List.size()) {
    std::size_t end = List.find(';', start);
    if (end == std::string::npos) end = List.size();
    pieces.push_back(List.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// The component names RegisteringLabel, Starter and XMLDocument must match the StoredComponent
// lookups in Create. The handler names must match the methods registered in
// RegisterEnlisterClasses. The starter fires 100 ms after the loop begins.
const char* const FormText =
    "object MainForm: TMainForm\n"
    "  Left = 510\n"
    "  Top = 403\n"
    "  BorderStyle = bsDialog\n"
    "  Caption = 'Registering components'\n"
    "  ClientHeight = 81\n"
    "  ClientWidth = 306\n"
    "  Color = clBtnFace\n"
    "  Font.Charset = DEFAULT_CHARSET\n"
    "  Font.Color = clWindowText\n"
    "  Font.Height = -11\n"
    "  Font.Name = 'MS Sans Serif'\n"
    "  Font.Style = []\n"
    "  Position = poScreenCenter\n"
    "  OnCloseQuery = FormCloseQuery\n"
    "  OldCreateOrder = False\n"
    "  PixelsPerInch = 96\n"
    "  TextHeight = 13\n"
    "  object RegisteringLabel: TLabel\n"
    "    Left = 91\n"
    "    Top = 34\n"
    "    Width = 123\n"
    "    Height = 13\n"
    "    Caption = 'Registering components...'\n"
    "  end\n"
    "  object Starter: TTimer\n"
    "    Interval = 100\n"
    "    OnTimer = StarterTimer\n"
    "  end\n"
    "  object XMLDocument: TXMLDocument\n"
    "    Options = [doNodeAutoCreate, doNodeAutoIndent, doAttrNull, doAutoPrefix, doNamespaceDecl]\n"
    "    ParseOptions = [poPreserveWhiteSpace]\n"
    "    DOMVendorDesc = 'MSXML'\n"
    "  end\n"
    "end\n";

namespace {
// What the stored form needs beyond the window classes: the form's own values and event
// handlers, and the XML document's options.
void RegisterEnlisterClasses() {
  // Registration runs once per process, so a second form does not define the classes and enums
  // again.
  static bool done = false;
  if (done) return;
  done = true;
  // These value names let the reader map the set values written in FormText, such as
  // doNodeAutoCreate, onto the enums.
  RegisterEnum<TXMLDocOption>("TXMLDocOption", {"doNodeAutoCreate", "doNodeAutoIndent", "doAttrNull", "doAutoPrefix",
                                                "doNamespaceDecl", "doAutoSave"});
  RegisterEnum<TParseOption>("TParseOption",
                             {"poResolveExternals", "poValidateOnParse", "poPreserveWhiteSpace", "poAsyncLoad"});
  DefineClass<TXMLDocument, TComponent>()
      .Property("Options", &TXMLDocument::Options, &TXMLDocument::SetOptions)
      .Property("ParseOptions", &TXMLDocument::ParseOptions, &TXMLDocument::SetParseOptions)
      .Property("DOMVendorDesc", &TXMLDocument::DOMVendorDesc, &TXMLDocument::SetDOMVendorDesc);
  DefineClass<TMainForm, TForm>("TMainForm")
      .Property("OldCreateOrder", &TMainForm::OldCreateOrder, &TMainForm::SetOldCreateOrder)
      .Property("PixelsPerInch", &TMainForm::PixelsPerInch, &TMainForm::SetPixelsPerInch)
      .Property("TextHeight", &TMainForm::TextHeight, &TMainForm::SetTextHeight)
      .Method("FormCloseQuery", &TMainForm::FormCloseQuery)
      .Method("StarterTimer", &TMainForm::StarterTimer);
}

// Throws EReadError when no component has that name, and also when the one found is not a T.
template <class T> T* StoredComponent(TComponent* Form, const std::string& Name) {
  T* c = dynamic_cast<T*>(Form->FindComponent(Name));
  if (!c) throw EReadError(Format(rtlconsts::SUnresolvedReference, {Name}));
  return c;
}
}  // namespace

// The classes must be registered before the text is read, and the fields are resolved only after
// the components exist.
void TMainForm::Create(TComponent* AOwner) {
  TForm::Create(AOwner);
  RegisterEnlisterClasses();
  ReadComponentTextInto(this, FormText);
  FRegisteringLabel = StoredComponent<TLabel>(this, "RegisteringLabel");
  FStarter = StoredComponent<TTimer>(this, "Starter");
  FXMLDocument = StoredComponent<TXMLDocument>(this, "XMLDocument");
}

void TMainForm::Destroy() noexcept {
  // The stored components are freed with the form.
  FRegisteringLabel = nullptr;
  FStarter = nullptr;
  FXMLDocument = nullptr;
  TForm::Destroy();
}

// FClosed records only closes that the base handling let through; caNone means the close was
// refused.
void TMainForm::DoClose(TCloseAction& Action) {
  TForm::DoClose(Action);
  if (Action != caNone) FClosed = true;
}

// While FBusy is set, any close is refused, so the flag must be cleared before the form closes
// itself.
void TMainForm::FormCloseQuery(TObject* Sender, bool& CanClose) { CanClose = !FBusy; }

void TMainForm::StarterTimer(TObject* Sender) {
  // Disabling the timer first makes it fire only once; the FBusy test also keeps a re-entered call
  // from starting the work twice.
  FStarter->SetEnabled(false);
  if (FBusy) return;
  try {
    ProcessCommandLine();
  } catch (const std::exception& E) {
    // The run ends here; the window shows nothing, the program reports it when it ends.
    FBusy = false;
    FExitCode = 1;
    FErrorMessage = E.what();
    Close();
  } catch (...) {
    FBusy = false;
    FExitCode = 1;
    FErrorMessage = "the run failed";
    Close();
  }
}

void TMainForm::SetMode(bool AInstall, bool AUninstall) {
  FInstall = AInstall;
  // Install takes precedence, so both flags can never be true; any other mode word leaves both
  // false.
  FUninstall = AUninstall && !AInstall;
}

namespace {
const TResourceString SNotATextFile{"SNotATextFile", "The description file \"%s\" is not a text file"};

// The INI description file: EFOpenError when it is missing or cannot be read, Exception when it
// holds bytes no text file has (a NUL), so that a wrong file never passes for an empty one.
TOwned<TMemIniFile> OpenDescription(const std::string& FileName) {
  std::string host = win::HostPath(FileName);
  if (!win::FileExists(FileName))
    throw EFOpenError(Format(rtlconsts::SFileOpenError, {FileName, LoadResString(rtlconsts::SFileNotFound)}));
  std::ifstream in(host, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A stream that stopped without reaching end of file failed to read; an empty file reads fine
  // and passes.
  if (!in && !in.eof()) throw EFOpenError(Format(rtlconsts::SFileOpenError, {FileName, std::strerror(errno)}));
  if (text.find('\0') != std::string::npos) throw Exception(Format(SNotATextFile, {FileName}));
  // After the checks above, the INI object reads the file again by its own name.
  return MakeOwned<TMemIniFile>(FileName);
}
}  // namespace

void TMainForm::ProcessCommandLine() {
  FBusy = true;
  // With fewer than two parameters, or an unknown mode word, nothing is done, and the form still
  // closes with exit code 0.
  if (FParams.size() >= 2) {
    const std::string& mode = FParams[0];
    const std::string& file = FParams[1];
    SetMode(SameText(mode, "install"), SameText(mode, "uninstall"));
    if (FInstall || FUninstall) {
      // The description is opened before the registry is read, so a bad file ends the run before
      // any product is touched.
      auto ini = OpenDescription(file);
      ReadRootDirs();
      RegisterProducts(ini.Get());
    } else if (SameText(mode, "unreg")) {
      UnregisterPackages(file);
    }
  }
  FBusy = false;
  Close();
}

void TMainForm::ReadRootDirs() {
  auto reg = MakeOwned<TRegistry>(KEY_QUERY_VALUE);
  reg->SetRootKey(HKEY_LOCAL_MACHINE);
  for (int i = 0; i < ProductCount; ++i) {
    std::string& dir = FRootDirs[static_cast<std::size_t>(i)];
    dir.clear();
    // A product whose base key is missing under the local machine keeps an empty root and is
    // skipped later.
    if (reg->OpenKey(ProductInfos[static_cast<std::size_t>(i)].BaseKey, false)) {
      dir = reg->ReadString("RootDir");
      // The trailing delimiter lets callers append names directly, as in root + "Help\\".
      if (!dir.empty()) dir = win::IncludeTrailingPathDelimiter(dir);
      reg->CloseKey();
    }
  }
}

void TMainForm::RegisterProducts(TMemIniFile* Ini) {
  std::string helpInclude = Ini->ReadString("HELP", "Include", "");
  std::string helpLink = Ini->ReadString("HELP", "Link", "");
  std::string entries;
  for (int i = 0; i < ProductCount; ++i) {
    const TProductInfo& p = ProductInfos[static_cast<std::size_t>(i)];
    const std::string& root = FRootDirs[static_cast<std::size_t>(i)];
    std::string s = p.Section;
    // A product is served only if the INI names it and it is installed.
    if (!Ini->SectionExists(s) || root.empty()) continue;
    auto value = [&](const char* Key) { return Ini->ReadString(s, Key, ""); };
    // The first character test skips rows whose HelpContents is empty.
    if (*p.HelpContents) UpdateHelpContents(root + "Help\\" + p.HelpContents, helpInclude, helpLink);
    RunHelpTool(value("RegHelp"), value("RemHelp"));
    const std::pair<const TRegInfo*, const char*> lists[] = {
        {&p.Library, "Library"}, {&p.LibraryNET, "LibraryNET"}, {&p.LibraryCpp, "LibraryCpp"},
        {&p.Debug, "Debug"},     {&p.DebugNET, "DebugNET"},     {&p.Include, "Include"}};
    // Lists whose TRegInfo is None pass an empty SubKey and ValueName along with the section's
    // value for that key.
    for (const auto& [info, key] : lists) MergeRegistryPaths(p.BaseKey, info->SubKey, info->ValueName, value(key));
    UpdateAssemblySearchPaths(p.AssemblySettings, value("LibraryNET"));
    UpdateEnvOptions(p.EnvOptions, "Win32LibraryPath", value("Library"));
    UpdateEnvOptions(p.EnvOptions, "Win32DebugDCUPath", value("Debug"));
    UpdateEnvOptions(p.EnvOptions, "CBuilderLibraryPath", value("LibraryCpp"));
    UpdateEnvOptions(p.EnvOptions, "CBuilderIncludePath", value("Include"));
    std::string path = value("Path");
    // Path values join in product order; for "x" and then "y", entries becomes "x;y".
    if (!path.empty()) entries += (entries.empty() ? "" : ";") + path;
  }
  // This is called once after all products, even when no section gave a Path.
  UpdateSystemPath(entries);
}

const char* const Usage =
    "Usage: Enlister install <ini file>\n"
    "       Enlister uninstall <ini file>\n"
    "       Enlister unreg <xml file>\n"
    "Adds the package's paths and help to the IDE products the INI file names (install), removes\n"
    "them (uninstall), or deletes the IDE's registry values naming the packages an XML file lists\n"
    "(unreg). Exits with 0 on success, 1 when a failure ended the run, 2 on a wrong command line.\n";

namespace {
// One line on standard error for a failure that ended the run.
int ReportFailure(const std::string& Message) {
  std::string line = Message;
  // Line breaks inside the message become spaces, so each failure stays on one line of standard
  // error.
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::replace(line.begin(), line.end(), '\r', ' ');
  std::fprintf(stderr, "Enlister: %s\n", line.c_str());
  return 1;
}
}  // namespace

int RunEnlister(const std::vector<std::string>& Params) {
  // "--help" is recognised only as the first parameter and only in exactly that case, whereas the
  // mode words ignore case.
  if (!Params.empty() && Params[0] == "--help") {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (Params.size() < 2 ||
      !(SameText(Params[0], "install") || SameText(Params[0], "uninstall") || SameText(Params[0], "unreg"))) {
    std::fputs(Usage, stderr);
    return 2;
  }
  TApplication* app = Application();
  app->Initialize();
  app->SetMainFormOnTaskBar(true);
  app->SetTitle("Registering components");
  TMainForm* form = nullptr;
  try {
    // CreateForm runs TMainForm::Create, so a FormText that fails to read ends up in this handler.
    app->CreateForm(form);
  } catch (const std::exception& E) {
    // The window could not be made: nothing was done, but the run did not complete.
    return ReportFailure(E.what());
  }
  // The parameters must be set before Run, because the starter timer reads them once the loop
  // starts.
  form->SetParameters(Params);
  app->Run();
  // The exit code and message are copied before Free destroys the form that holds them.
  int code = form->ExitCode();
  std::string message = form->ErrorMessage();
  form->Free();
  return code ? ReportFailure(message) : 0;
}

}  // namespace enlister
