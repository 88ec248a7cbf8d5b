// The FolderPath editor of an Outlook calendar, run through the inspector on the Outlook
// server's stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "../picker/StoreFixture.h"
#include "GVOutSrc.h"
#include "RegFixture.h"
#include "classes/Streaming.h"
#include "controls/Host.h"

using namespace vcl;

namespace {

class FolderEditorTest : public gvtest::RegTest {
protected:
  void SetUp() override {
    RegTest::SetUp();
    Stores = std::make_unique<gvtest::TOutlookStores>();
    Outlook = New<TGVOutlookSource>(Form);
    Outlook->SetName("OutlookSource1");
    Outlook->SetProfile("Work");
    Outlook->SetPassword("secret");
    Calendar = Outlook->Calendars()->Add();
    Calendar->SetFolderPath("Personal Folders\\Calendar");
  }
  void TearDown() override {
    FreeOwned();
    Stores.reset();
    RegTest::TearDown();
  }
  // Runs the editor of the calendar's FolderPath; Action works the dialog.
  bool EditFolder(std::function<void(TSelectOutlookFolderForm*)> Action) {
    gvtest::WorkPicker(Action);
    Inspector->Select({Calendar});
    return Inspector->Edit("FolderPath");
  }

  std::unique_ptr<gvtest::TOutlookStores> Stores;
  TGVOutlookSource* Outlook = nullptr;
  TGVOutlookCalendar* Calendar = nullptr;
};

// The dialog offers the calendars and the folders on the way to them; only a calendar can be
// confirmed, and the source stays connected, so the form stores it active.
TEST_F(FolderEditorTest, EditPicksACalendarFolder) {
  ASSERT_TRUE(EditFolder([](TSelectOutlookFolderForm* Dialog) {
    EXPECT_EQ(Dialog->PromptLabel()->Caption(), "Select a calendar folder:");
    TTreeNodes* items = Dialog->TreeView()->Items();
    std::vector<std::string> names;
    for (int i = 0; i < items->Count(); ++i) names.push_back(items->Item(i)->Text());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Archive", "Calendar", "Calendar", "Personal Folders", "Team"}));
    Dialog->TreeView()->SetSelected(gvtest::FindNode(Dialog->TreeView(), "Personal Folders"));
    HeadlessHost()->Idle();
    HeadlessHost()->Key(VK_RETURN);  // the store cannot be chosen
    EXPECT_TRUE(Dialog->Visible());
    Dialog->TreeView()->SetSelected(gvtest::FindNode(Dialog->TreeView(), "Personal Folders\\Calendar\\Team"));
    HeadlessHost()->Idle();
    HeadlessHost()->Key(VK_RETURN);
  })) << Inspector->LastError();
  EXPECT_EQ(Calendar->FolderPath(), "Personal Folders\\Calendar\\Team");
  EXPECT_TRUE(Outlook->Active());
  EXPECT_NE(WriteComponentText(Outlook).find("Active = True"), std::string::npos);
}

TEST_F(FolderEditorTest, CancelLeavesTheFolderPath) {
  ASSERT_TRUE(EditFolder([](TSelectOutlookFolderForm* Dialog) {
    Dialog->TreeView()->SetSelected(gvtest::FindNode(Dialog->TreeView(), "Personal Folders\\Calendar\\Team"));
    HeadlessHost()->Idle();
    HeadlessHost()->Key(VK_ESCAPE);
  })) << Inspector->LastError();
  EXPECT_EQ(Calendar->FolderPath(), "Personal Folders\\Calendar");
  EXPECT_TRUE(Outlook->Active());
}

// Without Outlook the editor shows nothing of its own: the inspector reports the failure.
TEST_F(FolderEditorTest, OutlookMissingReachesTheInspector) {
  gvoutlook::UnregisterOutlookServer();
  const int forms = Screen()->FormCount();
  Inspector->Select({Calendar});
  EXPECT_FALSE(Inspector->Edit("FolderPath"));
  EXPECT_NE(Inspector->LastError(), "");
  EXPECT_EQ(Screen()->FormCount(), forms);
  EXPECT_FALSE(Outlook->Active());
  EXPECT_EQ(Calendar->FolderPath(), "Personal Folders\\Calendar");
}

// A calendar outside any source has nothing to connect: the editor does nothing.
TEST_F(FolderEditorTest, CalendarWithoutASource) {
  auto* loose = Own(New<TGVOutlookCalendars>(static_cast<TGVOutlookSource*>(nullptr)));
  TGVOutlookCalendar* calendar = loose->Add();
  Inspector->Select({calendar});
  EXPECT_TRUE(Inspector->Edit("FolderPath")) << Inspector->LastError();
  EXPECT_EQ(calendar->FolderPath(), "");
  EXPECT_FALSE(Outlook->Active());
}

}  // namespace
