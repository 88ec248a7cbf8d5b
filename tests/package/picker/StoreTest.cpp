// The picker on the stores of the in-process Outlook server, as an application or the IDE
// opens it: through a logged-on namespace.
#include <gtest/gtest.h>

#include <algorithm>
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
  static TSelectOutlookFolderForm* Shown() { return gvtest::ShownPicker(); }

  std::unique_ptr<gvtest::TOutlookStores> Stores;
  TComPtr<_NameSpace> Ns;
};

// Stores in the server's order, each level sorted, the default folders of the default store
// with their glyphs; the same names in another store keep the glyph of their type.
TEST_F(StoreTest, TreeOverTheStores) {
  std::string path;
  std::vector<std::string> shown;
  HeadlessHost()->Schedule([&] {
    TTreeNodes* items = Shown()->TreeView()->Items();
    for (int i = 0; i < items->Count(); ++i)
      shown.push_back(items->Item(i)->Text() + ":" + IntToStr(items->Item(i)->ImageIndex()));
    HeadlessHost()->Key(VK_ESCAPE);
  });
  EXPECT_FALSE(SelectOutlookFolder(Ns.Get(), "Folder:", path, {}));
  ASSERT_FALSE(shown.empty());
  auto pos = [&](const std::string& s) { return std::find(shown.begin(), shown.end(), s) - shown.begin(); };
  for (const char* s : {"Personal Folders:6", "Archive:6", "Calendar:1", "Team:1", "Contacts:2", "Tasks:3", "Journal:4",
                        "Notes:5", "Deleted Items:7", "Outbox:8", "Sent Items:9", "Inbox:10", "Receipts:0", "Drafts:11",
                        "Old Mail:0", "Inbox:0", "Drafts:0"})
    EXPECT_LT(pos(s), static_cast<std::ptrdiff_t>(shown.size())) << s;
  EXPECT_LT(pos("Personal Folders:6"), pos("Archive:6"));  // the stores' order, not sorted
  EXPECT_LT(pos("Calendar:1"), pos("Contacts:2"));
  EXPECT_LT(pos("Inbox:10"), pos("Journal:4"));
}

// Only calendars can be chosen; the path names the folders from the store down.
TEST_F(StoreTest, ChoosingACalendarTwoLevelsDown) {
  std::string path = "Personal Folders\\Calendar";
  HeadlessHost()->Schedule([&] {
    TTreeView* tree = Shown()->TreeView();
    std::vector<std::string> names;
    for (int i = 0; i < tree->Items()->Count(); ++i) names.push_back(tree->Items()->Item(i)->Text());
    EXPECT_EQ(names, (std::vector<std::string>{"Personal Folders", "Calendar", "Team", "Archive", "Calendar"}));
    tree->SetSelected(tree->Items()->Item(0));
    HeadlessHost()->Idle();
    EXPECT_FALSE(Shown()->OKButton()->Enabled());
    tree->SetSelected(tree->Items()->Item(2));
    HeadlessHost()->Idle();
    HeadlessHost()->Click(Shown()->OKButton(), 5, 5);
  });
  EXPECT_TRUE(SelectOutlookFolder(Ns.Get(), "Calendar:", path, {itAppointment}));
  EXPECT_EQ(path, "Personal Folders\\Calendar\\Team");
}

}  // namespace
