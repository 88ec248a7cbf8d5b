/*
 * Builds automation objects in memory that stand in for a mail namespace. Folder lists answer
 * Count and a 1-based Item; folders answer Name, DefaultItemType, EntryID and Folders; the
 * namespace answers Folders and GetDefaultFolder. Each member is registered by name with
 * DefineMember as a lambda that reads the object's fields at call time. Folder and list members
 * are wrapped so that setting Fail to a member's name makes that member raise. The fixture makes a
 * fresh namespace and form for each test, fills the namespace, loads the form's tree from it and
 * renders the tree as text.
 */
#include "PickerFixture.h"

#include "TreePaths.h"

#include <functional>

#include "rtl/SysUtils.h"

using namespace vcl;

namespace gvtest {

namespace {

// The counter is never reset, so every folder made in the process gets a distinct EntryID, even
// across tests.
int NextEntry = 0;

// A member that raises when Fail names it.
TAutoObject::TMethod Failing(const std::string* Fail, const std::string& Name, TAutoObject::TMethod Get) {
  // Fail is read through a pointer on every call, so setting the owner's Fail after the member is
  // defined still takes effect.
  return [Fail, Name, Get](const TAutoObject::TArgs& Args) {
    if (*Fail == Name) throw Exception("The folder cannot be read");
    return Get(Args);
  };
}

class TNameSpaceMembers : public TAutoObject {
public:
  explicit TNameSpaceMembers(TFakeNameSpace* Ns) {
    DefineMember("Folders",
                 [Ns](const TArgs&) { return TOleVariant(static_cast<IDispatch*>(Ns->Top.Get())); });
    DefineMember("GetDefaultFolder", [Ns](const TArgs& Args) {
      auto it = Ns->Defaults.find(Args.at(0).AsInteger());
      // A kind with no registered folder raises instead of returning an empty value.
      if (it == Ns->Defaults.end()) throw Exception("The store has no such folder");
      return TOleVariant(static_cast<IDispatch*>(it->second));
    });
  }
};

}  // namespace

TFakeFolders::TFakeFolders(const TFolderList& List) {
  // List is held by reference, so folders added later are seen by Count and Item.
  DefineMember("Count",
               Failing(&Fail, "Count", [&List](const TArgs&) { return TOleVariant(int(List.size())); }));
  DefineMember(
      "Item", Failing(&Fail, "Item", [&List](const TArgs& Args) {
        // Item is 1-based: index 1 reads element 0. An index outside the list makes at() throw
        // std::out_of_range.
        return TOleVariant(static_cast<IDispatch*>(List.at(std::size_t(Args.at(0).AsInteger() - 1)).Get()));
      }));
}

TFakeFolder::TFakeFolder(std::string AName, int AItemType)
    : Name(std::move(AName)),
      ItemType(AItemType),
      EntryID("entry" + IntToStr(++NextEntry)),
      Subfolders(new TFakeFolders(Children)) {
  DefineMember("Name", Failing(&Fail, "Name", [this](const TArgs&) { return TOleVariant(Name); }));
  DefineMember("DefaultItemType",
               Failing(&Fail, "DefaultItemType", [this](const TArgs&) { return TOleVariant(ItemType); }));
  DefineMember("EntryID", Failing(&Fail, "EntryID", [this](const TArgs&) { return TOleVariant(EntryID); }));
  DefineMember("Folders", Failing(&Fail, "Folders", [this](const TArgs&) {
                 return TOleVariant(static_cast<IDispatch*>(Subfolders.Get()));
               }));
}

TFakeFolder* TFakeFolder::Add(const std::string& AName, int AItemType) {
  Children.emplace_back(new TFakeFolder(AName, AItemType));
  return Children.back().Get();
}

// Top wraps Stores by reference, so stores added after construction appear under Folders.
TFakeNameSpace::TFakeNameSpace() : Top(new TFakeFolders(Stores)), FMembers(new TNameSpaceMembers(this)) {}

TFakeFolder* TFakeNameSpace::AddStore(const std::string& Name) {
  // Stores are made with item type 0.
  Stores.emplace_back(new TFakeFolder(Name, 0));
  return Stores.back().Get();
}

void PickerTest::SetUp() {
  TGVTest::SetUp();
  Host = HeadlessHost();
  Ns = TComPtr<TFakeNameSpace>(new TFakeNameSpace);
  Form = Own(CreateSelectFolderForm());
}

void PickerTest::TearDown() {
  TGVTest::TearDown();
  Ns = nullptr;
}

void PickerTest::MakeMailbox() {
  TFakeFolder* box = Ns->AddStore("Mailbox");
  Ns->SetDefault(olFolderInbox, box->Add("Inbox", itMail));
  TFakeFolder* calendar = box->Add("Calendar", itAppointment);
  calendar->Add("Team", itAppointment);
  calendar->Add("Holidays", itAppointment);
  box->Add("Projects", itMail)->Add("Plans", itAppointment);
  box->Add("Archive", itMail);
}

void PickerTest::Load(TGVOutlookItemTypes Filter) {
  Form->SetItemTypes(Filter);
  Form->LoadFolderTree(Ns.Get());
}

std::string PickerTest::Outline() const {
  // A std::function lets the lambda call itself for each child.
  std::function<std::string(TTreeNode*)> text = [&](TTreeNode* n) {
    std::string s = n->Text() + ":" + IntToStr(n->ImageIndex());
    // A selected index is shown after a slash only when it differs from the image index, e.g.
    // "X:3/4", while equal indices give "X:3".
    if (n->SelectedIndex() != n->ImageIndex()) s += "/" + IntToStr(n->SelectedIndex());
    if (n->Expanded()) s += "+";
    if (n->Count() > 0) {
      s += "(";
      for (int i = 0; i < n->Count(); ++i) s += (i ? " " : "") + text(n->Item(i));
      s += ")";
    }
    return s;
  };
  std::string out;
  for (TTreeNode* n : Form->TreeView()->Items()->Roots()) out += (out.empty() ? "" : " ") + text(n);
  return out;
}

TTreeNode* PickerTest::Node(const std::string& Path) const { return FindNode(Form->TreeView(), Path); }

}  // namespace gvtest
