// Outlook's item events reaching a linked planner's source: from a second client of the same
// store, and from another program editing a calendar's file.
#include <set>
#include <string>
#include <vector>

#include "OutlookSourceFixture.h"
#include "controls/Host.h"
#include "outlook/OutlookServer.h"

using namespace vcl;
using gvtest::Day;
using gvtest::OutlookSourceTest;

using gvtest::Calendar;
using gvtest::EditFile;
using gvtest::WithEvent;

class OutlookEventsTest : public OutlookSourceTest {
protected:
  void SetUp() override {
    OutlookSourceTest::SetUp();
    Link = Own(New<TGVPlannerLink>());
    Link->OnChange = [this](TObject*) { ++Changes; };
    Source->RegisterChanges(Link);
    Events = AddCalendar(Calendar);
  }
  TGVPlannerLink* Link = nullptr;
  TGVOutlookCalendar* Events = nullptr;
  int Changes = 0;
};

// Added, changed and removed by a second client: the source follows, and the planner hears it.
// The removal re-reads the calendar from inside its sink's own event; the sink retired there
// goes with the next event, and the new one keeps listening.
TEST_F(OutlookEventsTest, SecondClientReachesThePlanner) {
  Source->SetActive(true);
  Source->RequestItems(Day(0), Day(0, 1));
  TComPtr<IDispatch> call = AddAppointment("Call", Day(14), Day(15), Calendar, 0);
  Changes = 0;
  Deliver();
  EXPECT_EQ(Titles(), std::vector<std::string>{"Call"});
  EXPECT_GT(Changes, 0);
  EXPECT_EQ(Source->Items(0)->BusyStatus(), bsFree);

  DispPut(call.Get(), "Subject", "Call back");
  DispPut(call.Get(), "BusyStatus", 2);
  DispCall(call.Get(), "Save");
  Changes = 0;
  Deliver();
  EXPECT_EQ(Titles(), std::vector<std::string>{"Call back"});
  EXPECT_EQ(Source->Items(0)->BusyStatus(), bsBusy);
  EXPECT_GT(Changes, 0);

  DispCall(call.Get(), "Delete");
  Changes = 0;
  Deliver();
  EXPECT_EQ(Source->Count(), 0);
  EXPECT_GT(Changes, 0);
  EXPECT_TRUE(Events->EventsRegistered());

  AddAppointment("Follow-up", Day(16), Day(17));
  Deliver();
  EXPECT_EQ(Titles(), std::vector<std::string>{"Follow-up"});
  EXPECT_EQ(Source->ComponentCount(), 1);  // the calendar's one sink
}

// The removal event's re-read drops the very sink whose callback is running: the sink stays
// alive until that callback has returned.
TEST_F(OutlookEventsTest, SinkOutlivesItsOwnRemovalCallback) {
  AddAppointment("Call", Day(14), Day(15));
  Source->SetActive(true);
  Source->RequestItems(Day(0), Day(0, 1));
  ASSERT_EQ(Source->ComponentCount(), 1);
  auto* sink = dynamic_cast<TGVOulookItemsEvents*>(Source->Components(0));
  ASSERT_NE(sink, nullptr);
  bool aliveAfter = false;
  sink->OnItemRemove = [inner = sink->OnItemRemove, held = TWeakRef<TGVOulookItemsEvents>(sink),
                        &aliveAfter](TObject* Sender) {
    inner(Sender);
    aliveAfter = static_cast<bool>(held);
  };
  DispCall(Appointments("Call")[0].Get(), "Delete");
  Deliver();
  EXPECT_TRUE(aliveAfter);
  EXPECT_EQ(Source->Count(), 0);
  EXPECT_TRUE(Events->EventsRegistered());
}

// With RefreshOnDelete False a removed appointment stays until the calendar reads again.
TEST_F(OutlookEventsTest, RemovalWithoutRefreshKeepsTheItem) {
  AddAppointment("Call", Day(14), Day(15));
  Source->SetRefreshOnDelete(false);
  Source->SetActive(true);
  Source->RequestItems(Day(0), Day(0, 1));
  DispCall(Appointments("Call")[0].Get(), "Delete");
  Deliver();
  EXPECT_EQ(Titles(), std::vector<std::string>{"Call"});
  Events->SetFolderPath("");
  Events->SetFolderPath(Calendar);
  EXPECT_EQ(Source->Count(), 0);
}

// What the source writes itself never comes back as an event.
TEST_F(OutlookEventsTest, OwnWritesComeBackAsNothing) {
  Source->SetActive(true);
  Source->RequestItems(Day(0), Day(0, 1));
  TGVPlanItem* item = Source->AddItem("", "Lunch", Day(12), Day(13), false, false, clNone, bsBusy);
  item->Save();
  Deliver();
  EXPECT_EQ(Titles(), std::vector<std::string>{"Lunch"});
  item->SetTitle("Long lunch");
  item->Save();
  Deliver();
  EXPECT_EQ(Titles(), std::vector<std::string>{"Long lunch"});
}

namespace {

const char* const Series =
    "BEGIN:VEVENT\r\n"
    "UID:series-standup\r\n"
    "SUMMARY:Standup\r\n"
    "DTSTART:20240304T090000\r\n"
    "DTEND:20240304T091500\r\n"
    "RRULE:FREQ=DAILY;COUNT=3\r\n"
    "END:VEVENT\r\n";

}  // namespace

// Another program adds an appointment to the file: once the server's poll has seen it, the
// planner's source has it.
TEST_F(OutlookEventsTest, FileEditedByAnotherProgramReachesThePlanner) {
  Source->SetActive(true);
  Source->RequestItems(Day(0), Day(0, 1));
  const std::string file = gvoutlook::CalendarFile(StoreDir, Calendar);
  EditFile(file, [](const std::string& Text) {
    return WithEvent(Text,
                     "BEGIN:VEVENT\r\nUID:from-elsewhere\r\nSUMMARY:Dentist\r\n"
                     "DTSTART:20240304T100000\r\nDTEND:20240304T110000\r\nEND:VEVENT\r\n");
  });
  Changes = 0;
  HeadlessHost()->Advance(1000);
  Deliver();
  EXPECT_EQ(Titles(), std::vector<std::string>{"Dentist"});
  EXPECT_GT(Changes, 0);
}

// The occurrences of a recurring series share their identifiers and stay apart by their times;
// a change to the series reaches every occurrence, not one of them.
TEST_F(OutlookEventsTest, RecurringSeriesChangesEveryOccurrence) {
  const std::string file = gvoutlook::CalendarFile(StoreDir, Calendar);
  EditFile(file, [](const std::string& Text) { return WithEvent(Text, Series); });
  Source->SetActive(true);
  Source->RequestItems(Day(0), Day(0, 3));
  ASSERT_EQ(Titles(), (std::vector<std::string>{"Standup", "Standup", "Standup"}));
  // Each occurrence has an EntryID of its own: the series' and its original start.
  std::set<std::string> ids;
  const std::string entryID = static_cast<TGVOutlookItem*>(Source->Items(0))->EntryID();
  EXPECT_FALSE(entryID.empty());
  for (int i = 0; i < 3; ++i) {
    const std::string id = static_cast<TGVOutlookItem*>(Source->Items(i))->EntryID();
    EXPECT_EQ(id.substr(0, id.find('.')), entryID.substr(0, entryID.find('.')));
    ids.insert(id);
    EXPECT_NEAR(Source->Items(i)->StartTime(), Day(9, i), 1e-6);
  }
  EXPECT_EQ(ids.size(), 3u);

  EditFile(file, [](std::string Text) {
    const std::size_t at = Text.find("SUMMARY:Standup");
    return Text.replace(at, 15, "SUMMARY:Daily sync");
  });
  HeadlessHost()->Advance(1000);
  Deliver();
  ASSERT_EQ(Titles(), (std::vector<std::string>{"Daily sync", "Daily sync", "Daily sync"}));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(Source->Items(i)->StartTime(), Day(9, i), 1e-6);
}

// A recurring series another program adds shows with every occurrence in the ranges read, and
// with none outside them: here the two days read of its five.
TEST_F(OutlookEventsTest, ARecurringSeriesAddedByAnotherProgramShowsEveryOccurrence) {
  Source->SetActive(true);
  Source->RequestItems(Day(0), Day(0, 1));
  Source->RequestItems(Day(0, 2), Day(0, 3));
  const std::string file = gvoutlook::CalendarFile(StoreDir, Calendar);
  EditFile(file, [](const std::string& Text) {
    return WithEvent(Text,
                     "BEGIN:VEVENT\r\nUID:series-review\r\nSUMMARY:Review\r\n"
                     "DTSTART:20240302T140000\r\nDTEND:20240302T150000\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
                     "END:VEVENT\r\n");
  });
  HeadlessHost()->Advance(1000);
  Deliver();
  ASSERT_EQ(Titles(), (std::vector<std::string>{"Review", "Review"}));
  EXPECT_NEAR(Source->Items(0)->StartTime(), Day(14, 0), 1e-6);
  EXPECT_NEAR(Source->Items(1)->StartTime(), Day(14, 2), 1e-6);
}
