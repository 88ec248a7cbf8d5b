// A day planner over an Outlook calendar that another process writes the way other calendar
// programs do: times in UTC and in a named zone, a moved occurrence, an untitled event.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "GVDay.h"
#include "LocalZone.h"
#include "OutlookSourceFixture.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "outlook/OutlookServer.h"

using namespace vcl;
using gvtest::Calendar;
using gvtest::Day;
using gvtest::FileText;
using gvtest::OutlookSourceTest;
using gvtest::WithEvent;

namespace {

// Writes Text to Path from a child process, as another program would, and waits for it.
void WriteFromAnotherProcess(const std::string& Path, const std::string& Text) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Nothing that allocates after the fork: the strings were made before it.
    FILE* f = std::fopen(Path.c_str(), "wb");
    bool ok = f && std::fwrite(Text.data(), 1, Text.size(), f) == Text.size();
    if (f && std::fclose(f) != 0) ok = false;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The titles and local times a planner shows, day by day.
std::vector<std::vector<std::string>> Shown(TGVDayPlanner* Planner) {
  std::vector<std::vector<std::string>> shown;
  for (int d = 0; d < Planner->DayCount(); ++d) {
    TGVDisplayItems* list = Planner->GetItemLists(d);
    std::vector<std::string> day;
    for (int i = 0; i < list->Count(); ++i) {
      TGVPlanItem* item = list->Items(i)->PlanItem();
      day.push_back(item->Title() + " " + FormatDateTime("hh:nn", item->StartTime()) + "-" +
                    FormatDateTime("hh:nn", item->EndTime()));
    }
    std::sort(day.begin(), day.end());
    shown.push_back(day);
  }
  return shown;
}

const char* const Foreign =
    "BEGIN:VEVENT\r\nUID:utc\r\nSUMMARY:Written in UTC\r\nDTSTART:20240304T090000Z\r\n"
    "DTEND:20240304T100000Z\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:ny\r\nSUMMARY:New York\r\nDTSTART;TZID=America/New_York:20240305T090000\r\n"
    "DTEND;TZID=America/New_York:20240305T093000\r\nRRULE:FREQ=WEEKLY;COUNT=2\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:standup\r\nSUMMARY:Standup\r\nDTSTART:20240304T080000\r\n"
    "DTEND:20240304T081500\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:standup\r\nRECURRENCE-ID:20240305T080000\r\nSUMMARY:Late standup\r\n"
    "DTSTART:20240305T113000\r\nDTEND:20240305T114500\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:untitled\r\nSUMMARY:\r\nDTSTART:20240307T090000\r\nDTEND:20240307T100000\r\n"
    "END:VEVENT\r\n";

}  // namespace

// A week of a day planner over a calendar another process wrote, and then changed.
TEST_F(OutlookSourceTest, APlannerShowsWhatOtherProgramsWrite) {
  gvtest::TLocalZone berlin("Europe/Berlin");  // UTC+1; New York is UTC-5, UTC-4 from 10 March
  const std::string file = gvoutlook::CalendarFile(StoreDir, Calendar);
  const std::string text = WithEvent(FileText(file), Foreign);
  WriteFromAnotherProcess(file, text);
  AddCalendar(Calendar);
  Source->SetActive(true);
  auto* form = Own(New<TForm>(nullptr));
  form->SetBounds(0, 0, 900, 700);
  auto* planner = New<TGVDayPlanner>(form);
  planner->SetBounds(0, 0, 800, 600);
  planner->SetParent(form);
  planner->SetDayCount(7);
  planner->SetSource(Source);
  planner->SetDate(Day());
  form->Show();
  Deliver();
  EXPECT_EQ(Shown(planner), (std::vector<std::vector<std::string>>{
                                {"Standup 08:00-08:15", "Written in UTC 10:00-11:00"},
                                {"Late standup 11:30-11:45", "New York 15:00-15:30"},
                                {"Standup 08:00-08:15"},
                                {" 09:00-10:00"},
                                {},
                                {},
                                {},
                            }));

  // The other process moves the moved occurrence again and renames the series.
  std::string moved = text;
  moved.replace(moved.find("DTSTART:20240305T113000"), 23, "DTSTART:20240305T123000");
  moved.replace(moved.find("DTEND:20240305T114500"), 21, "DTEND:20240305T124500");
  moved.replace(moved.find("SUMMARY:Standup"), 15, "SUMMARY:Daily sync");
  WriteFromAnotherProcess(file, moved);
  HeadlessHost()->Advance(1000);
  Deliver();
  std::vector<std::vector<std::string>> week = Shown(planner);
  EXPECT_EQ(week[0], (std::vector<std::string>{"Daily sync 08:00-08:15", "Written in UTC 10:00-11:00"}));
  EXPECT_EQ(week[1], (std::vector<std::string>{"Late standup 12:30-12:45", "New York 15:00-15:30"}));
  EXPECT_EQ(week[2], (std::vector<std::string>{"Daily sync 08:00-08:15"}));

  // The week after: New York is on summer time, Berlin not yet.
  planner->SetDate(Day(0, 7));
  Deliver();
  EXPECT_EQ(Shown(planner)[1], (std::vector<std::string>{"New York 14:00-14:30"}));
}
