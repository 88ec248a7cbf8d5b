// A small namespace of folders made in code, whose members can be told to fail, and a fixture
// that fills a folder picker from it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GVOtFldr.h"
#include "GVTestBase.h"
#include "controls/Host.h"

namespace gvtest {

class TFakeFolder;
using TFolderList = std::vector<vcl::TComPtr<TFakeFolder>>;

// Count and Item(1-based index) over a list of folders; Fail names a member that raises.
class TFakeFolders : public vcl::TAutoObject {
public:
  explicit TFakeFolders(const TFolderList& List);
  std::string Fail;
};

// A folder: Name, DefaultItemType, EntryID (unique) and Folders. Fail names a member that raises.
class TFakeFolder : public vcl::TAutoObject {
public:
  TFakeFolder(std::string Name, int ItemType);
  // Adds a subfolder and returns it.
  TFakeFolder* Add(const std::string& Name, int ItemType);
  std::string Name;
  int ItemType;
  std::string EntryID;
  std::string Fail;
  TFolderList Children;
  vcl::TComPtr<TFakeFolders> Subfolders;
};

// A namespace: Folders (the stores) and GetDefaultFolder(kind), which fails for a kind that
// has no folder.
class TFakeNameSpace : public vcl::TComObject<_NameSpace> {
public:
  TFakeNameSpace();
  TFakeFolder* AddStore(const std::string& Name);
  void SetDefault(int Kind, TFakeFolder* Folder) { Defaults[Kind] = Folder; }
  TFolderList Stores;
  std::map<int, TFakeFolder*> Defaults;
  vcl::TComPtr<TFakeFolders> Top;

  vcl::HRESULT GetTypeInfoCount(vcl::UINT* Count) override { return FMembers->GetTypeInfoCount(Count); }
  vcl::HRESULT GetTypeInfo(vcl::UINT Index, vcl::LCID Locale, void** Info) override {
    return FMembers->GetTypeInfo(Index, Locale, Info);
  }
  vcl::HRESULT GetIDsOfNames(const vcl::IID& Iid, vcl::BSTR* Names, vcl::UINT Count, vcl::LCID Locale,
                             vcl::DISPID* Ids) override {
    return FMembers->GetIDsOfNames(Iid, Names, Count, Locale, Ids);
  }
  vcl::HRESULT Invoke(vcl::DISPID Id, const vcl::IID& Iid, vcl::LCID Locale, vcl::WORD Flags,
                      vcl::DISPPARAMS* Params, vcl::VARIANT* Result, vcl::EXCEPINFO* Info,
                      vcl::UINT* ArgErr) override {
    return FMembers->Invoke(Id, Iid, Locale, Flags, Params, Result, Info, ArgErr);
  }

private:
  vcl::TComPtr<vcl::TAutoObject> FMembers;
};

class PickerTest : public TGVTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // A store "Mailbox" with Inbox (the default inbox), Calendar\Team, Calendar\Holidays,
  // Projects (mail) holding Plans (calendar), and Archive (mail, no subfolders).
  void MakeMailbox();
  // Fills Form's tree from Ns under Filter.
  void Load(TGVOutlookItemTypes Filter = {});
  // The tree as text: "Name:image" with "+" when expanded and the children in parentheses.
  std::string Outline() const;
  // The node of a "\"-separated path of texts, or nullptr.
  vcl::TTreeNode* Node(const std::string& Path) const;

  vcl::THeadlessHost* Host = nullptr;
  vcl::TComPtr<TFakeNameSpace> Ns;
  TSelectOutlookFolderForm* Form = nullptr;
};

}  // namespace gvtest
