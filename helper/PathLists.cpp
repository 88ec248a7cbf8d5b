// Path lists, the IDE's registry path values, its option files and the "unreg" package list.
#include <unordered_set>

#include "EnlisterMain.h"
#include "windows/Registry.h"
#include "windows/WinPaths.h"

namespace enlister {

namespace {
// An entry as path lists compare it: ASCII letters folded.
std::string EntryKey(const std::string& Entry) {
  // Only A-Z are folded; every other byte is compared as it is.
  std::string key = Entry;
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}
}  // namespace

// One pass over the list and the items: install appends each item not yet present, uninstall
// drops every entry equal to an item; later duplicates and empty entries go in either mode.
std::string TMainForm::MergeEntries(const std::string& List, const std::vector<std::string>& Items) const {
  std::vector<std::string> entries = SplitPathList(List);
  std::unordered_set<std::string> present, removed;
  if (FUninstall)
    for (const std::string& item : Items) removed.insert(EntryKey(item));
  // Items go after the existing entries, so those keep their order and position.
  if (FInstall) entries.insert(entries.end(), Items.begin(), Items.end());
  std::string result;
  for (const std::string& entry : entries) {
    std::string key = EntryKey(entry);
    // The first occurrence of a key wins. For example, list "C:\A;c:\a;;D" with install item "d"
    // gives "C:\A;D": c:\a and d are duplicates, and the empty entry is skipped.
    if (removed.count(key) || !present.insert(std::move(key)).second || entry.empty()) continue;
    // The ';' is written only between kept entries, never at either end.
    if (!result.empty()) result += ';';
    result += entry;
  }
  return result;
}

std::string TMainForm::MergePathItem(const std::string& List, const std::string& Item) const {
  return MergeEntries(List, {Item});
}

std::string TMainForm::MergeAll(const std::string& Path, const std::string& Items) const {
  std::vector<std::string> pieces = SplitPathList(Items);
  // When Items splits into no pieces, Path comes back untouched, without the duplicate and
  // empty-entry pass.
  return pieces.empty() ? Path : MergeEntries(Path, pieces);
}

void TMainForm::MergeRegistryPaths(const std::string& BaseKey, const std::string& SubKey,
                                   const std::string& ValueName, const std::string& Items) {
  // Any empty argument leaves the registry untouched.
  if (BaseKey.empty() || SubKey.empty() || ValueName.empty() || Items.empty()) return;
  auto reg = MakeOwned<TRegistry>(KEY_ALL_ACCESS);
  reg->SetRootKey(HKEY_CURRENT_USER);
  // The key is opened under HKEY_CURRENT_USER without being created, so a missing key means no
  // change.
  if (reg->OpenKey(BaseKey + "\\" + SubKey, false)) {
    // The merged value is always written back as a plain string.
    reg->WriteString(ValueName, MergeAll(reg->ReadString(ValueName), Items));
    reg->CloseKey();
  }
}

std::string TMainForm::GetSpecialFolder(int CSIDL) const {
  char path[MAX_PATH];
  // Gives an empty string on failure; on success a trailing delimiter is added so callers can
  // append a file name directly.
  if (!SHGetSpecialFolderPathA(0, path, CSIDL, false)) return std::string();
  return win::IncludeTrailingPathDelimiter(path);
}

void TMainForm::UpdateAssemblySearchPaths(const std::string& AssemblySettings, const std::string& Value) {
  if (AssemblySettings.empty() || Value.empty()) return;
  std::string dir = GetLocalAppDataDir();
  // The settings file must already exist; it is never created here.
  if (dir.empty() || !win::FileExists(dir + AssemblySettings)) return;
  try {
    FXMLDocument->LoadFromFile(dir + AssemblySettings);
    IXMLNode data = FXMLDocument->ChildNodes().FindNode("Data");
    IXMLNode paths = data ? data.ChildNodes().FindNode("AssemblySearchPaths") : IXMLNode();
    if (paths) {
      bool found = false;
      IXMLNodeList children = paths.ChildNodes();
      // i advances only when no child was deleted, because Delete shifts the next child into slot
      // i.
      for (int i = 0; i < children.Count();) {
        IXMLNode child = children[i];
        // The name and the path text are both compared ignoring case.
        if (SameText(child.NodeName(), "SearchPath") && SameText(child.Text(), Value)) {
          found = true;
          if (FUninstall) {
            children.Delete(i);
            continue;
          }
        }
        ++i;
      }
      // Install adds a single SearchPath only when no match was found, while uninstall removes
      // every match.
      if (FInstall && !found) paths.AddChild("SearchPath").SetText(Value);
    }
    // The file is saved even when the Data or AssemblySearchPaths node is missing.
    FXMLDocument->SaveToFile();
    FXMLDocument->SetActive(false);
  } catch (const std::exception&) {
    // Any std::exception while loading, editing or saving becomes a warning box, and the run goes
    // on.
    MessageBoxA(0, LoadResString(SAssemblySearchPathsWarning), LoadResString(SWarningCaption), MB_ICONWARNING | MB_OK);
  }
  // The document ends up inactive on both the normal and the exception path.
  FXMLDocument->SetActive(false);
}

void TMainForm::UpdateEnvOptions(const std::string& EnvOptions, const std::string& ElementName,
                                 const std::string& Items) {
  if (EnvOptions.empty() || ElementName.empty() || Items.empty()) return;
  std::string dir = GetAppDataDir();
  if (dir.empty() || !win::FileExists(dir + EnvOptions)) return;
  try {
    FXMLDocument->LoadFromFile(dir + EnvOptions);
    IXMLNode node = FXMLDocument->ChildNodes().FindNode("Project");
    // The path Project/PropertyGroup/ElementName is followed one step at a time, each step only
    // when the one before found a node.
    if (node) node = node.ChildNodes().FindNode("PropertyGroup");
    if (node) node = node.ChildNodes().FindNode(ElementName);
    // Only an element that holds nothing but text gets the merged list.
    if (node && node.IsTextElement()) node.SetText(MergeAll(node.Text(), Items));
    FXMLDocument->SaveToFile();
    FXMLDocument->SetActive(false);
  } catch (const std::exception&) {
    MessageBoxA(0, LoadResString(SEnvOptionsWarning), LoadResString(SWarningCaption), MB_ICONWARNING | MB_OK);
  }
  FXMLDocument->SetActive(false);
}

void TMainForm::UnregisterPackages(const std::string& FileName) {
  // A list that is missing or cannot be parsed, or a failure on the way, ends the run.
  FXMLDocument->SetFileName(FileName);
  // Activating after setting the file name loads it; nothing here catches a failure, so it leaves
  // this method.
  FXMLDocument->SetActive(true);
  IXMLNode packages = FXMLDocument->ChildNodes().FindNode("Packages");
  if (!packages) return;
  IXMLNodeList files = packages.ChildNodes();
  // The count is read once, before the loop.
  int count = files.Count();
  for (int i = 0; i < count; ++i) {
    IXMLNode file = files[i];
    // Children other than File are skipped.
    if (file.NodeName() != "File") continue;
    // The Name attribute is matched against the file-name part of each value name under the listed
    // keys.
    std::string packageFile = file.Attributes("Name");
    IXMLNodeList keys = file.ChildNodes();
    for (int k = 0; k < keys.Count(); ++k)
      if (keys[k].NodeName() == "Key") DeleteMatchingValues(packageFile, keys[k].Attributes("Name"));
  }
}

void TMainForm::DeleteMatchingValues(const std::string& PackageFile, const std::string& Key) {
  if (PackageFile.empty() || Key.empty()) return;
  auto reg = MakeOwned<TRegistry>(KEY_ALL_ACCESS);
  reg->SetRootKey(HKEY_CURRENT_USER);
  // The key is relative to HKEY_CURRENT_USER and is not created when missing.
  if (!reg->OpenKey(Key, false)) return;
  auto names = MakeOwned<TStringList>();
  // All names are gathered before any value is deleted, so deleting does not disturb the listing.
  reg->GetValueNames(names.Get());
  for (int i = 0; i < names->Count(); ++i) {
    // The file-name part of the value's name must be the package file itself.
    const std::string& name = (*names)[i];
    // A value named "C:\Pkgs\foo.bpl" gives "foo.bpl", which matches package "FOO.BPL" ignoring
    // case; a name without '\' is compared whole.
    std::size_t slash = name.rfind('\\');
    if (SameText(slash == std::string::npos ? name : name.substr(slash + 1), PackageFile)) reg->DeleteValue(name);
  }
}

}  // namespace enlister
