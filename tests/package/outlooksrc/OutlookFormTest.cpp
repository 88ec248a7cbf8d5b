// The source in a form file and in the inspector.
#include <string>

#include "OutlookSourceFixture.h"
#include "classes/Streaming.h"
#include "ide/Inspector.h"

using namespace vcl;
using gvtest::Day;
using gvtest::OutlookSourceTest;

namespace {

class TOutlookForm : public TComponent {};

const char* const Stored =
    "object Form1: TOutlookForm\n"
    "  object OutlookSource1: TGVOutlookSource\n"
    "    Active = True\n"
    "    Profile = 'Office'\n"
    "    Calendars = <\n"
    "      item\n"
    "        DefaultCalendar = True\n"
    "      end\n"
    "      item\n"
    "        DefaultCalendar = False\n"
    "        FolderPath = 'Personal Folders\\Calendar\\Team'\n"
    "        ResourceName = 'Team'\n"
    "      end>\n"
    "    RefreshOnDelete = False\n"
    "  end\n"
    "end\n";

// Stored, with the password an older file may carry.
std::string WithPassword() {
  std::string text = Stored;
  const std::string after = "    Profile = 'Office'\n";
  text.insert(text.find(after) + after.size(), "    Password = 's3cret'\n");
  return text;
}

}  // namespace

// Active, DefaultCalendar and the logon wait until Profile, Password and Calendars are read;
// the file written back is the same, without the password.
TEST_F(OutlookSourceTest, FormFileLoadsActiveAndSavesWithoutPassword) {
  DefineClass<TOutlookForm, TComponent>();
  UseProxy();
  AddAppointment("Review", Day(11), Day(12), "Personal Folders\\Calendar\\Team");
  TComponent* form = Own(ReadComponentText(WithPassword()));
  auto* source = dynamic_cast<TGVOutlookSource*>(form->FindComponent("OutlookSource1"));
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->Active());
  EXPECT_EQ(Log->Count("Logon"), 1);
  EXPECT_EQ(source->Password(), "s3cret");
  ASSERT_EQ(source->Calendars()->Count(), 2);
  EXPECT_TRUE(source->Calendars()->Items(0)->DefaultCalendar());
  EXPECT_EQ(source->Calendars()->Items(0)->FolderPath(), "Personal Folders\\Calendar");
  source->RequestItems(Day(0), Day(0, 1));
  ASSERT_EQ(source->Count(), 1);
  EXPECT_EQ(source->Items(0)->Resource(), "Team");

  EXPECT_EQ(WriteComponentText(form), Stored);
}

// A file the package wrote (no password) with an inactive source loads without logging on; the
// default calendar's path is found once the source connects, and the file written back is the
// one read.
TEST_F(OutlookSourceTest, FormFileWithDefaultCalendarLoadsWithoutLogon) {
  DefineClass<TOutlookForm, TComponent>();
  UseProxy();
  AddAppointment("Standup", Day(9), Day(9.25));
  std::string text = Stored;
  text.replace(text.find("Active = True"), 13, "Active = False");
  TComponent* form = Own(ReadComponentText(text));
  auto* source = dynamic_cast<TGVOutlookSource*>(form->FindComponent("OutlookSource1"));
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(source->Active());
  EXPECT_EQ(Log->Count("Logon"), 0);
  TGVOutlookCalendar* byDefault = source->Calendars()->Items(0);
  EXPECT_TRUE(byDefault->DefaultCalendar());
  EXPECT_EQ(WriteComponentText(form), text);

  source->SetPassword("s3cret");
  source->SetActive(true);
  EXPECT_EQ(byDefault->FolderPath(), gvtest::Calendar);
  EXPECT_TRUE(byDefault->DefaultCalendar());
  source->RequestItems(Day(0), Day(0, 1));
  ASSERT_EQ(source->Count(), 1);
  EXPECT_EQ(source->Items(0)->Title(), "Standup");
  EXPECT_EQ(WriteComponentText(form), Stored);
}

// The inspector shows the password masked, and a new source's password as nothing.
TEST_F(OutlookSourceTest, InspectorMasksThePassword) {
  TComponent* root = Own(New<TComponent>(nullptr));
  auto* inspector = Own(New<TInspector>(root));
  inspector->Select({Source});
  EXPECT_EQ(inspector->Value("Password"), "********");
  bool listed = false;
  for (const TInspector::TRow& row : inspector->Rows())
    if (row.Name == "Password") {
      listed = true;
      EXPECT_EQ(row.Value, "********");
    }
  EXPECT_TRUE(listed);
  EXPECT_EQ(inspector->Value("Profile"), "Office");
  TGVOutlookSource* fresh = Own(New<TGVOutlookSource>(nullptr));
  inspector->Select({fresh});
  EXPECT_EQ(inspector->Value("Password"), "");
}

// A new source: inactive, not prompting, refreshing on delete, with no calendars.
TEST_F(OutlookSourceTest, NewSourceDefaults) {
  TGVOutlookSource* fresh = Own(New<TGVOutlookSource>(nullptr));
  EXPECT_FALSE(fresh->Active());
  EXPECT_FALSE(fresh->LogonPrompt());
  EXPECT_TRUE(fresh->RefreshOnDelete());
  EXPECT_EQ(fresh->Calendars()->Count(), 0);
  EXPECT_TRUE(fresh->Profile().empty());
  EXPECT_FALSE(fresh->CanModify());
  EXPECT_EQ(fresh->Calendars()->GetOwner(), fresh);
}
