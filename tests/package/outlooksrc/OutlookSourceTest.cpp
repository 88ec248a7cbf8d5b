// Connecting and disconnecting, the calendars' settings and folder lookup, and reading ranges.
#include <string>
#include <vector>

#include "OutlookSourceFixture.h"

using namespace vcl;
using gvtest::Day;
using gvtest::OutlookSourceTest;

using gvtest::Calendar;
using gvtest::Team;

// A range requested while inactive only reaches OnRequestItems; connecting reads it, once,
// however often Active is set; disconnecting drops the items and the sink and logs off once.
TEST_F(OutlookSourceTest, ActivationConnectsOnceAndReadsTheCachedRanges) {
  UseProxy();
  AddAppointment("Dentist", Day(9), Day(10));
  TGVOutlookCalendar* calendar = AddCalendar(Calendar);
  int requests = 0;
  Source->OnRequestItems = [&](TObject*, TDateTime, TDateTime) { ++requests; };
  Source->RequestItems(Day(0), Day(0, 1));
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(Source->Count(), 0);
  EXPECT_FALSE(Source->CanModify());

  Source->SetActive(true);
  Source->SetActive(true);
  EXPECT_EQ(Log->Count("Logon"), 1);
  EXPECT_EQ(Titles(), std::vector<std::string>{"Dentist"});
  EXPECT_EQ(requests, 2);
  EXPECT_TRUE(Source->CanModify());
  EXPECT_TRUE(calendar->EventsRegistered());
  auto* item = static_cast<TGVOutlookItem*>(Source->Items(0));
  EXPECT_EQ(item->Calendar(), calendar);
  EXPECT_FALSE(item->EntryID().empty());
  EXPECT_FALSE(item->StoreID().empty());

  Source->SetActive(false);
  Source->SetActive(false);
  EXPECT_EQ(Source->Count(), 0);
  EXPECT_FALSE(calendar->EventsRegistered());
  EXPECT_EQ(Log->Count("Logoff"), 1);
  EXPECT_FALSE(Source->CanModify());
}

// A range without appointments adds nothing and still listens; a calendar without a path has
// no folder: it reads nothing and gets no sink.
TEST_F(OutlookSourceTest, EmptyRangeListensAndPathlessCalendarDoesNot) {
  UseProxy();
  TGVOutlookCalendar* calendar = AddCalendar(Calendar);
  TGVOutlookCalendar* pathless = AddCalendar("");
  Source->SetActive(true);
  Source->RequestItems(Day(0), Day(0, 1));
  EXPECT_EQ(Source->Count(), 0);
  EXPECT_TRUE(calendar->EventsRegistered());
  EXPECT_FALSE(pathless->EventsRegistered());
  EXPECT_EQ(Log->Count("Restrict"), 1);
}

// Destroying an active source logs off; a failing logoff reaches whoever set Active False,
// after the items are gone, but the destructor drops it.
TEST_F(OutlookSourceTest, LogoffFailureGoesOnExceptFromTheDestructor) {
  UseProxy();
  AddAppointment("Dentist", Day(9), Day(10));
  AddCalendar(Calendar);
  Source->RequestItems(Day(0), Day(0, 1));
  Source->SetActive(true);
  Log->Fail("Logoff", 0);
  EXPECT_THROW(Source->SetActive(false), EOleException);
  EXPECT_FALSE(Source->Active());
  EXPECT_EQ(Source->Count(), 0);

  Source->SetActive(true);
  EXPECT_EQ(Source->Count(), 1);
  FreeOwned();
  EXPECT_EQ(Log->Count("Logoff"), 2);
}

// After a failed logoff the source keeps the application and its namespace until the next
// connection replaces them; a logoff that works lets both go.
TEST_F(OutlookSourceTest, FailedLogoffKeepsTheReferencesUntilTheNextConnection) {
  UseProxy();
  AddCalendar(Calendar);
  Source->SetActive(true);
  Log->Fail("Logoff");
  EXPECT_THROW(Source->SetActive(false), EOleException);
  EXPECT_EQ(Log->Alive[""], 1);
  EXPECT_EQ(Log->Alive["GetNamespace"], 1);

  Source->SetActive(true);
  EXPECT_EQ(Log->Alive[""], 1);
  EXPECT_EQ(Log->Alive["GetNamespace"], 1);
  Source->SetActive(false);
  EXPECT_EQ(Log->Alive[""], 0);
  EXPECT_EQ(Log->Alive["GetNamespace"], 0);
  EXPECT_EQ(Log->Count("Logoff"), 2);
}

// A failed connection leaves nothing behind: no items read so far, no sinks, no logon, and the
// password appears in no message.
TEST_F(OutlookSourceTest, FailedConnectionIsUndone) {
  UseProxy();
  AddAppointment("Dentist", Day(9), Day(10));
  TGVOutlookCalendar* first = AddCalendar(Calendar);
  TGVOutlookCalendar* second = AddCalendar("Personal Folders\\Nowhere");
  Source->RequestItems(Day(0), Day(0, 1));

  try {
    Source->SetActive(true);
    ADD_FAILURE() << "a missing folder connected";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.Message()).find("s3cret"), std::string::npos);
  }
  EXPECT_FALSE(Source->Active());
  EXPECT_EQ(Source->Count(), 0);
  EXPECT_FALSE(first->EventsRegistered());
  EXPECT_FALSE(second->EventsRegistered());
  EXPECT_EQ(Log->Count("Logoff"), 1);

  Source->SetPassword("wrong horse");
  try {
    Source->SetActive(true);
    ADD_FAILURE() << "a wrong password logged on";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.Message()).find("wrong horse"), std::string::npos);
  }
  EXPECT_FALSE(Source->Active());
  EXPECT_EQ(Log->Count("Logoff"), 1);  // never logged on
}

// A calendar that failed to connect, mended and connected again, reads the ranges asked for
// before: the failed read kept them.
TEST_F(OutlookSourceTest, MendedCalendarReadsTheRangesOfAFailedConnection) {
  UseProxy();
  AddAppointment("Dentist", Day(9), Day(10));
  AddAppointment("Review", Day(11), Day(12), Team);
  AddCalendar(Calendar);
  TGVOutlookCalendar* broken = AddCalendar("Personal Folders\\Nowhere");
  Source->RequestItems(Day(0), Day(0, 1));
  EXPECT_ANY_THROW(Source->SetActive(true));
  EXPECT_EQ(Source->Count(), 0);

  broken->SetFolderPath(Team);
  Source->SetActive(true);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Dentist", "Review"}));
}

// The default folder's path runs from the store's top folder down; an inactive source is
// connected for it and disconnected again on every path, an active one stays connected.
TEST_F(OutlookSourceTest, DefaultFolderPathPutsTheStateBack) {
  UseProxy();
  EXPECT_EQ(Source->GetDefaultFolderPath(), Calendar);
  EXPECT_FALSE(Source->Active());
  EXPECT_EQ(Log->Count("Logoff"), 1);

  Log->Fail("GetDefaultFolder");
  EXPECT_THROW(Source->GetDefaultFolderPath(), EOleException);
  EXPECT_FALSE(Source->Active());
  EXPECT_EQ(Log->Count("Logoff"), 2);

  Source->SetActive(true);
  EXPECT_EQ(Source->GetDefaultFolderPath(), Calendar);
  EXPECT_TRUE(Source->Active());
  EXPECT_EQ(Log->Count("Logon"), 3);
}

// Folder paths: the default calendar's path finds that folder again; turning the flag off
// keeps the path; a path ending in "\" has no folder; a name Outlook lacks raises.
TEST_F(OutlookSourceTest, FolderPathsRoundTrip) {
  UseProxy();
  AddAppointment("Standup", Day(9), Day(9.25));
  AddAppointment("Review", Day(11), Day(12), Team);
  TGVOutlookCalendar* byDefault = Source->Calendars()->Add();
  byDefault->SetDefaultCalendar(true);  // inactive: connects and disconnects once
  EXPECT_EQ(Log->Count("Logon"), 1);
  EXPECT_EQ(Log->Count("Logoff"), 1);
  EXPECT_EQ(byDefault->FolderPath(), Calendar);
  EXPECT_FALSE(byDefault->IsFolderPathStored());
  TGVOutlookCalendar* byPath = AddCalendar(Team);
  Source->SetActive(true);
  Source->RequestItems(Day(0), Day(0, 1));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Standup", "Review"}));

  const int restricts = Log->Count("Restrict");
  byDefault->SetDefaultCalendar(false);
  EXPECT_EQ(byDefault->FolderPath(), Calendar);
  EXPECT_TRUE(byDefault->IsFolderPathStored());
  EXPECT_EQ(Log->Count("Restrict"), restricts);
  EXPECT_EQ(Source->Count(), 2);

  byPath->SetFolderPath(std::string(Team) + "\\");
  EXPECT_EQ(Titles(), std::vector<std::string>{"Standup"});
  EXPECT_FALSE(byPath->EventsRegistered());
  EXPECT_THROW(byPath->SetFolderPath("Personal Folders\\Nowhere"), EOleException);
  EXPECT_EQ(Titles(), std::vector<std::string>{"Standup"});
}

// A new path drops only that calendar's items and reads every cached range again for it alone
// (OnRequestItems fires once more per range); the same path does nothing; a resource name goes
// to the calendar's items only.
TEST_F(OutlookSourceTest, CalendarSettersReadOnlyTheirOwnCalendar) {
  UseProxy();
  AddAppointment("Mine", Day(9), Day(10));
  AddAppointment("Theirs", Day(11), Day(12), Team);
  AddCalendar(Calendar, "Me");
  TGVOutlookCalendar* team = AddCalendar(Team, "Team");
  int requests = 0;
  Source->OnRequestItems = [&](TObject*, TDateTime, TDateTime) { ++requests; };
  Source->SetActive(true);
  Source->RequestItems(Day(0), Day(0, 1));
  Source->RequestItems(Day(0, 3), Day(0, 4));
  ASSERT_EQ(Titles(), (std::vector<std::string>{"Mine", "Theirs"}));
  TWeakRef<TGVPlanItem> mine(Source->Items(0));
  TWeakRef<TGVPlanItem> theirs(Source->Items(1));
  const int restricts = Log->Count("Restrict");

  team->SetFolderPath("Personal Folders\\calendar\\team");
  EXPECT_EQ(Log->Count("Restrict"), restricts + 2);
  EXPECT_EQ(requests, 4);
  EXPECT_TRUE(mine);
  EXPECT_FALSE(theirs);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Mine", "Theirs"}));
  team->SetFolderPath("Personal Folders\\calendar\\team");
  EXPECT_EQ(Log->Count("Restrict"), restricts + 2);

  team->SetResourceName("Crew");
  EXPECT_EQ(Source->Items(0)->Resource(), "Me");
  EXPECT_EQ(Source->Items(1)->Resource(), "Crew");
}

// Assigning calendars copies their three properties; a default calendar keeps its flag and
// the path it found, without asking Outlook again.
TEST_F(OutlookSourceTest, SetCalendarsCopiesTheirProperties) {
  UseProxy();
  TGVOutlookSource* other = Own(New<TGVOutlookSource>(nullptr));
  other->SetProfile("Office");
  other->SetPassword("s3cret");
  other->Calendars()->Add()->SetDefaultCalendar(true);
  TGVOutlookCalendar* team = other->Calendars()->Add();
  team->SetFolderPath(Team);
  team->SetResourceName("Team");
  const int logons = Log->Count("Logon");

  Source->SetCalendars(other->Calendars());
  ASSERT_EQ(Source->Calendars()->Count(), 2);
  TGVOutlookCalendar* a = Source->Calendars()->Items(0);
  TGVOutlookCalendar* b = Source->Calendars()->Items(1);
  EXPECT_TRUE(a->DefaultCalendar());
  EXPECT_EQ(a->FolderPath(), Calendar);
  EXPECT_FALSE(b->DefaultCalendar());
  EXPECT_EQ(b->FolderPath(), Team);
  EXPECT_EQ(b->ResourceName(), "Team");
  EXPECT_EQ(b->Source(), Source);
  EXPECT_EQ(Log->Count("Logon"), logons);
}

// The restriction of a read, word for word: a bound at midnight has no time part.
TEST_F(OutlookSourceTest, RangeFilterText) {
  UseProxy();
  AddCalendar(Calendar);
  Source->SetActive(true);
  const struct {
    TDateTime Start, End;
    const char* Filter;
  } cases[] = {
      {Day(0), Day(0, 1), "[End] > \"3/4/2024\" and [Start] < \"3/5/2024\""},
      {Day(9.5, 2), Day(17, 2), "[End] > \"3/6/2024 9:30:00 AM\" and [Start] < \"3/6/2024 5:00:00 PM\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Filter);
    Source->RequestItems(c.Start, c.End);
    auto restricts = Log->ArgsOf("Restrict");
    ASSERT_FALSE(restricts.empty());
    ASSERT_EQ(restricts.back().size(), 1u);
    EXPECT_EQ(restricts.back()[0].AsString(), c.Filter);
    EXPECT_EQ(TGVOutlookCalendar::RangeFilter(c.Start, c.End), c.Filter);
  }
}

// The read loop ends at the first fetch that fails or gives nothing; an item that is not an
// appointment is skipped.
TEST_F(OutlookSourceTest, ReadLoopStopRules) {
  const struct {
    const char* Name;
    gvtest::TFaultKind Kind;
    std::vector<std::string> Titles;
  } cases[] = {
      {"failing fetch", gvtest::fkFail, {"A"}},
      {"empty fetch", gvtest::fkEmpty, {"A"}},
      {"not an appointment", gvtest::fkNotAppointment, {"A", "C"}},
  };
  UseProxy();
  AddAppointment("A", Day(9), Day(10));
  AddAppointment("B", Day(10), Day(11));
  AddAppointment("C", Day(11), Day(12));
  Source->Calendars()->Add()->SetDefaultCalendar(true);
  Source->RequestItems(Day(0), Day(0, 1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Source->SetActive(false);
    Log->Rules.clear();
    Log->Give("Item", 2, c.Kind);
    Source->SetActive(true);
    EXPECT_EQ(Titles(), c.Titles);
  }
}

// An appointment that overlaps two requested ranges is read twice and kept once.
TEST_F(OutlookSourceTest, OverlappingRangesKeepOneItem) {
  AddAppointment("Night shift", Day(20), Day(4, 1));
  AddCalendar(Calendar);
  Source->SetActive(true);
  Source->RequestItems(Day(0), Day(0, 1));
  Source->RequestItems(Day(0, 1), Day(0, 2));
  EXPECT_EQ(Titles(), std::vector<std::string>{"Night shift"});
}

// A read that fails part-way closes the source's update bracket and listens again.
TEST_F(OutlookSourceTest, FailedReadClosesTheBracketAndListens) {
  UseProxy();
  TGVOutlookCalendar* calendar = AddCalendar(Calendar);
  Source->SetActive(true);
  int changes = 0;
  TGVPlannerLink* link = Own(New<TGVPlannerLink>());
  link->OnChange = [&](TObject*) { ++changes; };
  Source->RegisterChanges(link);
  Log->Fail("Restrict");
  EXPECT_THROW(Source->RequestItems(Day(0), Day(0, 1)), EOleException);
  EXPECT_TRUE(calendar->EventsRegistered());
  changes = 0;
  Source->AddItem("", "Note", Day(9), Day(10), false, false, clNone, bsBusy);
  EXPECT_EQ(changes, 1);
}
