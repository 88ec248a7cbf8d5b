// Path lists, the IDE's registry path values, its option files and the "unreg" package list.
#include "EnlisterMain.h"
#include "windows/Registry.h"
#include "windows/WinPaths.h"

namespace enlister {

std::string TMainForm::MergePathItem(const std::string& List, const std::string& Item) const {
  auto entries = MakeOwned<TStringList>();
  for (const std::string& piece : SplitPathList(List)) entries->Add(piece);
  if (FInstall) {
    if (IndexOfText(entries.Get(), Item) < 0) entries->Add(Item);
  } else if (FUninstall) {
    for (int i = IndexOfText(entries.Get(), Item); i >= 0; i = IndexOfText(entries.Get(), Item)) entries->Delete(i);
  }
  for (int k = entries->Count() - 1; k >= 0; --k) {
    int first = IndexOfText(entries.Get(), (*entries)[k]);
    if (first >= 0 && first < k) entries->Delete(k);
  }
  std::string result;
  for (int i = 0; i < entries->Count(); ++i) {
    if ((*entries)[i].empty()) continue;
    if (!result.empty()) result += ';';
    result += (*entries)[i];
  }
  return result;
}

std::string TMainForm::MergeAll(std::string Path, const std::string& Items) const {
  for (const std::string& piece : SplitPathList(Items)) Path = MergePathItem(Path, piece);
  return Path;
}

void TMainForm::MergeRegistryPaths(const std::string& BaseKey, const std::string& SubKey,
                                   const std::string& ValueName, const std::string& Items) {
  if (BaseKey.empty() || SubKey.empty() || ValueName.empty() || Items.empty()) return;
  auto reg = MakeOwned<TRegistry>(KEY_ALL_ACCESS);
  reg->SetRootKey(HKEY_CURRENT_USER);
  if (reg->OpenKey(BaseKey + "\\" + SubKey, false)) {
    reg->WriteString(ValueName, MergeAll(reg->ReadString(ValueName), Items));
    reg->CloseKey();
  }
}

std::string TMainForm::GetSpecialFolder(int CSIDL) const {
  char path[MAX_PATH];
  if (!SHGetSpecialFolderPathA(0, path, CSIDL, false)) return std::string();
  return win::IncludeTrailingPathDelimiter(path);
}

void TMainForm::UpdateAssemblySearchPaths(const std::string& AssemblySettings, const std::string& Value) {
  if (AssemblySettings.empty() || Value.empty()) return;
  std::string dir = GetLocalAppDataDir();
  if (dir.empty() || !win::FileExists(dir + AssemblySettings)) return;
  try {
    FXMLDocument->LoadFromFile(dir + AssemblySettings);
    IXMLNode data = FXMLDocument->ChildNodes().FindNode("Data");
    IXMLNode paths = data ? data.ChildNodes().FindNode("AssemblySearchPaths") : IXMLNode();
    if (paths) {
      bool found = false;
      IXMLNodeList children = paths.ChildNodes();
      for (int i = 0; i < children.Count();) {
        IXMLNode child = children[i];
        if (SameText(child.NodeName(), "SearchPath") && SameText(child.Text(), Value)) {
          found = true;
          if (FUninstall) {
            children.Delete(i);
            continue;
          }
        }
        ++i;
      }
      if (FInstall && !found) paths.AddChild("SearchPath").SetText(Value);
    }
    FXMLDocument->SaveToFile();
    FXMLDocument->SetActive(false);
  } catch (const std::exception&) {
    MessageBoxA(0, LoadResString(SAssemblySearchPathsWarning), LoadResString(SWarningCaption), MB_ICONWARNING | MB_OK);
  }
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
    if (node) node = node.ChildNodes().FindNode("PropertyGroup");
    if (node) node = node.ChildNodes().FindNode(ElementName);
    if (node && node.IsTextElement()) node.SetText(MergeAll(node.Text(), Items));
    FXMLDocument->SaveToFile();
    FXMLDocument->SetActive(false);
  } catch (const std::exception&) {
    MessageBoxA(0, LoadResString(SEnvOptionsWarning), LoadResString(SWarningCaption), MB_ICONWARNING | MB_OK);
  }
  FXMLDocument->SetActive(false);
}

void TMainForm::UnregisterPackages(const std::string& FileName) {
  FXMLDocument->SetFileName(FileName);
  try {
    FXMLDocument->SetActive(true);
    IXMLNode packages = FXMLDocument->ChildNodes().FindNode("Packages");
    if (!packages) return;
    IXMLNodeList files = packages.ChildNodes();
    int count = files.Count();
    for (int i = 0; i < count; ++i) {
      IXMLNode file = files[i];
      if (file.NodeName() != "File") continue;
      std::string packageFile = file.Attributes("Name");
      IXMLNodeList keys = file.ChildNodes();
      for (int k = 0; k < keys.Count(); ++k)
        if (keys[k].NodeName() == "Key") DeleteMatchingValues(packageFile, keys[k].Attributes("Name"));
    }
  } catch (...) {
    // An unreadable list, or a failure on the way, ends the clean-up without a word.
  }
}

void TMainForm::DeleteMatchingValues(const std::string& PackageFile, const std::string& Key) {
  if (PackageFile.empty() || Key.empty()) return;
  auto reg = MakeOwned<TRegistry>(KEY_ALL_ACCESS);
  reg->SetRootKey(HKEY_CURRENT_USER);
  if (!reg->OpenKey(Key, false)) return;
  auto names = MakeOwned<TStringList>();
  reg->GetValueNames(names.Get());
  for (int i = 0; i < names->Count(); ++i) {
    // The file-name part of the value's name must be the package file itself.
    const std::string& name = (*names)[i];
    std::size_t slash = name.rfind('\\');
    if (SameText(slash == std::string::npos ? name : name.substr(slash + 1), PackageFile)) reg->DeleteValue(name);
  }
}

}  // namespace enlister
