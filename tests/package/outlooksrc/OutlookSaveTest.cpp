// Saving plan items as appointments and deleting them.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GVConsts.h"
#include "OutlookSourceFixture.h"

using namespace vcl;
using gvtest::Day;
using gvtest::OutlookSourceTest;

using gvtest::Calendar;
using gvtest::FileText;
using gvtest::Team;

class OutlookSaveTest : public OutlookSourceTest {
protected:
  TGVOutlookItem* NewItem(const std::string& Resource, const std::string& Title, TGVBusyStatus Busy = bsBusy,
                          bool IsPrivate = false) {
    return static_cast<TGVOutlookItem*>(Source->AddItem(Resource, Title, Day(12), Day(13), false, IsPrivate, clNone, Busy));
  }
  // The plan item read for the only appointment titled Title (the calendar reads again).
  TGVPlanItem* ReadBack(const std::string& Title) {
    Source->SetActive(false);
    Source->SetActive(true);
    for (int i = 0; i < Source->Count(); ++i)
      if (Source->Items(i)->Title() == Title) return Source->Items(i);
    return nullptr;
  }
};

// A new item goes to the first calendar with its resource name, else to the only calendar;
// with several and none matching the save is refused and the item reverts.
TEST_F(OutlookSaveTest, SaveChoosesTheCalendar) {
  const struct {
    const char* Name;
    bool TwoCalendars;
    const char* Resource;
    const char* Folder;  // nullptr: refused
  } cases[] = {
      {"only calendar", false, "Nobody", Calendar},
      {"matching resource", true, "Team", Team},
      {"no match among two", true, "Nobody", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Source->SetActive(false);
    Source->Calendars()->Clear();
    TGVOutlookCalendar* me = AddCalendar(Calendar, "Me");
    TGVOutlookCalendar* team = c.TwoCalendars ? AddCalendar(Team, "Team") : nullptr;
    Source->SetActive(true);
    const std::string title = std::string("Lunch ") + c.Name;
    TGVOutlookItem* item = NewItem(c.Resource, "draft");
    item->SetTitle(title);
    if (!c.Folder) {
      try {
        item->Save();
        ADD_FAILURE() << "saved without a calendar";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), LoadResString(SItemFolderError));
      }
      EXPECT_EQ(item->Title(), "draft");
      EXPECT_EQ(item->Calendar(), nullptr);
      continue;
    }
    item->Save();
    EXPECT_EQ(item->Calendar(), c.TwoCalendars ? team : me);
    EXPECT_EQ(Appointments(title, c.Folder).size(), 1u);
  }
}

// The first save creates the appointment without a reminder and gives the item its
// identifiers; the next one updates that appointment; an existing one keeps its reminder.
TEST_F(OutlookSaveTest, FirstSaveCreatesLaterSavesUpdate) {
  TComPtr<IDispatch> reminded = AddAppointment("Reminded", Day(15), Day(16));
  DispPut(reminded.Get(), "ReminderSet", true);
  DispCall(reminded.Get(), "Save");
  AddCalendar(Calendar);
  Source->SetActive(true);
  Source->RequestItems(Day(0), Day(0, 1));

  TGVOutlookItem* item = NewItem("", "Lunch");
  item->Save();
  EXPECT_FALSE(item->EntryID().empty());
  EXPECT_FALSE(item->StoreID().empty());
  const std::string entryID = item->EntryID();
  ASSERT_EQ(Appointments("Lunch").size(), 1u);
  EXPECT_FALSE(DispGet(Appointments("Lunch")[0].Get(), "ReminderSet").AsBoolean());
  item->SetTitle("Late lunch");
  item->Save();
  EXPECT_EQ(item->EntryID(), entryID);
  EXPECT_TRUE(Appointments("Lunch").empty());
  EXPECT_EQ(Appointments("Late lunch").size(), 1u);

  TGVPlanItem* existing = Source->Items(Source->Count() - 1);
  ASSERT_EQ(existing->Title(), "Reminded");
  existing->SetTitle("Still reminded");
  existing->Save();
  ASSERT_EQ(Appointments("Still reminded").size(), 1u);
  EXPECT_TRUE(DispGet(Appointments("Still reminded")[0].Get(), "ReminderSet").AsBoolean());
}

// Privacy is only ever switched on, and reads back as not private.
TEST_F(OutlookSaveTest, PrivateIsWrittenNotRead) {
  AddCalendar(Calendar);
  Source->SetActive(true);
  TGVOutlookItem* item = NewItem("", "Doctor", bsBusy, true);
  item->Save();
  EXPECT_EQ(DispGet(Appointments("Doctor")[0].Get(), "Sensitivity").AsInteger(), olPrivate);
  item->SetIsPrivate(false);
  item->Save();
  EXPECT_EQ(DispGet(Appointments("Doctor")[0].Get(), "Sensitivity").AsInteger(), olPrivate);
  Source->RequestItems(Day(0), Day(0, 1));
  TGVPlanItem* read = ReadBack("Doctor");
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->IsPrivate());
}

// Busy statuses map one to one, written and read.
TEST_F(OutlookSaveTest, BusyStatusTable) {
  const struct {
    TGVBusyStatus Status;
    int Outlook;
  } table[] = {{bsFree, 0}, {bsTentative, 1}, {bsBusy, 2}, {bsOutOfOffice, 3}};
  AddCalendar(Calendar);
  Source->SetActive(true);
  Source->RequestItems(Day(0), Day(0, 1));
  for (const auto& row : table) {
    SCOPED_TRACE(row.Outlook);
    const std::string written = "written " + std::to_string(row.Outlook);
    NewItem("", written, row.Status)->Save();
    EXPECT_EQ(DispGet(Appointments(written)[0].Get(), "BusyStatus").AsInteger(), row.Outlook);
    const std::string read = "read " + std::to_string(row.Outlook);
    AddAppointment(read, Day(8), Day(9), Calendar, row.Outlook);
    TGVPlanItem* item = ReadBack(read);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->BusyStatus(), row.Status);
  }
}

// A failed write reverts the item with the write's own error, even when listening again
// fails too; the calendar then has no sink.
TEST_F(OutlookSaveTest, FailedSaveKeepsItsOwnError) {
  UseProxy();
  TGVOutlookCalendar* calendar = AddCalendar(Calendar);
  Source->SetActive(true);
  TGVOutlookItem* item = NewItem("", "Lunch");
  item->Save();
  item->SetTitle("Brunch");
  Log->Fail("Save");
  Log->Fail("Items", 0);
  try {
    item->Save();
    ADD_FAILURE() << "a failed write saved";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Message(), "Injected failure of Save");
  }
  EXPECT_EQ(item->Title(), "Lunch");
  EXPECT_FALSE(calendar->EventsRegistered());
}

// Deleting: an appointment gone already still lets the item go (and OnItemDelete fire); a
// refused delete keeps the item and reaches the caller; an item never saved deletes without
// a word to Outlook.
TEST_F(OutlookSaveTest, DeleteGoneRefusedAndNeverSaved) {
  UseProxy();
  AddAppointment("Gone", Day(9), Day(10));
  AddAppointment("Kept", Day(11), Day(12));
  TGVOutlookCalendar* calendar = AddCalendar(Calendar);
  Source->SetRefreshOnDelete(false);
  Source->SetActive(true);
  Source->RequestItems(Day(0), Day(0, 1));
  ASSERT_EQ(Titles(), (std::vector<std::string>{"Gone", "Kept"}));
  int deleted = 0;
  Source->OnItemDelete = [&](TObject*, TGVPlanItem*) { ++deleted; };

  DispCall(Appointments("Gone")[0].Get(), "Delete");
  Deliver();
  ASSERT_EQ(Source->Count(), 2);
  Source->DeleteItem(0);
  EXPECT_EQ(Titles(), std::vector<std::string>{"Kept"});
  EXPECT_EQ(deleted, 1);

  Log->Fail("Delete");
  EXPECT_THROW(Source->DeleteItem(0), EOleException);
  EXPECT_EQ(Titles(), std::vector<std::string>{"Kept"});
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(Appointments("Kept").size(), 1u);
  EXPECT_TRUE(calendar->EventsRegistered());

  NewItem("", "Draft");
  const std::size_t calls = Log->Calls.size();
  Source->DeleteItem(1);
  EXPECT_EQ(Titles(), std::vector<std::string>{"Kept"});
  EXPECT_EQ(Log->Calls.size(), calls);
  EXPECT_EQ(deleted, 2);
}

namespace {

// Weekly from 4 March 09:00, four times, without 18 March: 4, 11 and 25 March.
const char* const Weekly =
    "BEGIN:VEVENT\r\n"
    "UID:series-weekly\r\n"
    "SUMMARY:Weekly\r\n"
    "DTSTART:20240304T090000\r\n"
    "DTEND:20240304T100000\r\n"
    "RRULE:FREQ=WEEKLY;COUNT=4\r\n"
    "EXDATE:20240318T090000\r\n"
    "END:VEVENT\r\n";

}  // namespace

// One occurrence is saved or deleted on its own: a save makes an override of the series, a
// delete an EXDATE; the other occurrences stay, and a new read shows the same.
TEST_F(OutlookSaveTest, OccurrenceIsSavedAndDeletedAlone) {
  const std::string file = gvoutlook::CalendarFile(StoreDir, Calendar);
  gvtest::EditFile(file, [](const std::string& Text) { return gvtest::WithEvent(Text, Weekly); });
  AddCalendar(Calendar);
  Source->SetActive(true);
  Source->RequestItems(Day(0), Day(0, 28));
  ASSERT_EQ(Titles(), (std::vector<std::string>{"Weekly", "Weekly", "Weekly"}));
  const struct {
    const char* Name;
    int Day;  // of the occurrence, after 4 March
    bool Delete;
    const char* Written;  // what the file gains
  } cases[] = {
      {"rename 11 March", 7, false, "RECURRENCE-ID:20240311T090000"},
      {"move 4 March, the series' own start", 0, false, "RECURRENCE-ID:20240304T090000"},
      {"delete 25 March", 21, true, "EXDATE:20240325T090000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TGVPlanItem* item = nullptr;
    for (int i = 0; i < Source->Count(); ++i)
      if (std::abs(Source->Items(i)->StartTime() - Day(9, c.Day)) < 1e-6) item = Source->Items(i);
    ASSERT_NE(item, nullptr);
    if (c.Delete) {
      Source->DeleteItem(item);
    } else {
      item->SetTitle("Renamed");
      item->SetStartTime(item->StartTime() + 1.0 / 24);
      item->SetEndTime(item->EndTime() + 1.0 / 24);
      item->Save();
      EXPECT_EQ(item->Title(), "Renamed");
    }
    EXPECT_NE(FileText(file).find(std::string("\n") + c.Written + "\r\n"), std::string::npos)
        << FileText(file);
  }
  auto shown = [&] {
    std::vector<std::string> r;
    for (int i = 0; i < Source->Count(); ++i)
      r.push_back(Source->Items(i)->Title() + " " + DateTimeToStr(Source->Items(i)->StartTime()));
    std::sort(r.begin(), r.end());
    return r;
  };
  std::vector<std::string> expected = {"Renamed " + DateTimeToStr(Day(10, 0)),
                                       "Renamed " + DateTimeToStr(Day(10, 7))};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(shown(), expected);
  Source->SetActive(false);
  Source->SetActive(true);
  EXPECT_EQ(shown(), expected);
}

// Where Outlook gives the whole series for an occurrence (a rule it cannot expand), or the
// calendar cannot be written, the occurrence is refused and the file is not touched.
TEST_F(OutlookSaveTest, OccurrenceIsRefusedWhereNoOverrideCanBeWritten) {
  const std::string file = gvoutlook::CalendarFile(StoreDir, Calendar);
  gvtest::EditFile(file, [](const std::string& Text) {
    return gvtest::WithEvent(Text,
                             std::string(Weekly) +
                                 "BEGIN:VEVENT\r\nUID:odd-rule\r\nSUMMARY:Odd\r\nDTSTART:20240305T090000\r\n"
                                 "DTEND:20240305T100000\r\nRRULE:FREQ=MONTHLY;BYWEEKNO=2\r\nEND:VEVENT\r\n");
  });
  AddCalendar(Calendar);
  Source->SetActive(true);
  Source->RequestItems(Day(0), Day(0, 28));
  TGVPlanItem* odd = nullptr;
  TGVPlanItem* weekly = nullptr;
  for (int i = 0; i < Source->Count(); ++i)
    (Source->Items(i)->Title() == "Odd" ? odd : weekly) = Source->Items(i);
  ASSERT_TRUE(odd && weekly);
  const std::string before = FileText(file);
  odd->SetTitle("Renamed");
  try {
    odd->Save();
    ADD_FAILURE() << "a whole series was written for one occurrence";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("\"Renamed\""), std::string::npos) << e.Message();
  }
  EXPECT_EQ(odd->Title(), "Odd");
  EXPECT_THROW(Source->DeleteItem(odd), Exception);
  EXPECT_EQ(FileText(file), before);
  // A calendar that can no longer be read takes no override.
  gvtest::EditFile(file, [](const std::string&) { return std::string("not a calendar"); });
  weekly->SetTitle("Renamed");
  EXPECT_THROW(weekly->Save(), Exception);
  EXPECT_EQ(weekly->Title(), "Weekly");
  EXPECT_EQ(FileText(file), "not a calendar");
}
