// The picker on the stores of the in-process Outlook server, as an application or the IDE
// opens it: through a logged-on namespace.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "GVTestBase.h"
#include "StoreFixture.h"
#include "controls/Host.h"

using namespace vcl;

namespace {

class StoreTest : public gvtest::TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    Stores = std::make_unique<gvtest::TOutlookStores>();
    Ns = Stores->LogOn();
    ASSERT_TRUE(Ns);
  }
  void TearDown() override {
    if (Ns) DispCall(Ns.Get(), "Logoff");
    Ns = nullptr;
    Stores.reset();
    TGVTest::TearDown();
  }
  std::unique_ptr<gvtest::TOutlookStores> Stores;
  TComPtr<_NameSpace> Ns;
};

// The stores in the server's order, each store's folders sorted, the default folders of the
// default store with their glyphs; the same folders of another store show their item type.
TEST_F(StoreTest, TreeOverTheStores) {
  std::vector<std::string> stores;
  TComPtr<IDispatch> top = DispGet(Ns.Get(), "Folders").AsDispatch();
  for (int i = 1; i <= DispGet(top.Get(), "Count").AsInteger(); ++i)
    stores.push_back(DispGet(DispCall(top.Get(), "Item", {i}).AsDispatch().Get(), "Name").AsString());
  std::map<std::string, std::string> shown;  // a store's text, glyph and children
  std::vector<std::string> order;
  std::string path;
  gvtest::WorkPicker([&](TSelectOutlookFolderForm* Dialog) {
    for (TTreeNode* root : Dialog->TreeView()->Items()->Roots()) {
      std::string s = IntToStr(root->ImageIndex()) + (root->Expanded() ? "+" : "") + ":";
      for (int i = 0; i < root->Count(); ++i)
        s += " " + root->Item(i)->Text() + "=" + IntToStr(root->Item(i)->ImageIndex());
      shown[root->Text()] = s;
      order.push_back(root->Text());
    }
    HeadlessHost()->Key(VK_ESCAPE);
  });
  EXPECT_FALSE(SelectOutlookFolder(Ns.Get(), "Folder:", path, {}));
  EXPECT_EQ(order, stores);
  EXPECT_EQ(
      shown["Personal Folders"],
      "6+: Calendar=1 Contacts=2 Deleted Items=7 Drafts=11 Inbox=10 Journal=4 Notes=5 Outbox=8 Sent Items=9 "
      "Tasks=3");
  EXPECT_EQ(
      shown["Archive"],
      "6+: Calendar=1 Contacts=2 Deleted Items=0 Drafts=0 Inbox=0 Journal=4 Notes=5 Old Mail=0 Outbox=0 "
      "Sent Items=0 Tasks=3");
}

// Only calendars can be chosen; the path names the folders from the store down.
TEST_F(StoreTest, ChoosingACalendarTwoLevelsDown) {
  std::string path = "Personal Folders\\Calendar";
  gvtest::WorkPicker([&](TSelectOutlookFolderForm* Dialog) {
    TTreeView* tree = Dialog->TreeView();
    std::vector<std::string> names;
    for (int i = 0; i < tree->Items()->Count(); ++i) names.push_back(tree->Items()->Item(i)->Text());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Archive", "Calendar", "Calendar", "Personal Folders", "Team"}));
    tree->SetSelected(gvtest::FindNode(tree, "Personal Folders"));
    HeadlessHost()->Idle();
    EXPECT_FALSE(Dialog->OKButton()->Enabled());
    tree->SetSelected(gvtest::FindNode(tree, "Personal Folders\\Calendar\\Team"));
    HeadlessHost()->Idle();
    HeadlessHost()->Click(Dialog->OKButton(), 5, 5);
  });
  EXPECT_TRUE(SelectOutlookFolder(Ns.Get(), "Calendar:", path, {itAppointment}));
  EXPECT_EQ(path, "Personal Folders\\Calendar\\Team");
}

}  // namespace
