// The calendar files as other programs leave them: unreadable, untitled, odd, linked, or
// written by another process at the same time as the server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libical/ical.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "LocalZone.h"
#include "LockingWriter.h"
#include "OutlookFixture.h"
#include "controls/Host.h"

using namespace vcl;
using namespace gvoutlook;

namespace gvtest {
namespace {

namespace fs = std::filesystem;

const std::string Header = "BEGIN:VCALENDAR\r\nPRODID:-//Another program//EN\r\nVERSION:2.0\r\n";
const std::string Footer = "END:VCALENDAR\r\n";

// A VEVENT as another program writes it: UID, DTSTAMP, SUMMARY and the lines of Rest.
std::string VEvent(const std::string& Uid, const std::string& Summary, const std::string& Rest) {
  return "BEGIN:VEVENT\r\nUID:" + Uid + "\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:" + Summary + "\r\n" + Rest +
         "END:VEVENT\r\n";
}

// A calendar file that is there but cannot be read is an error naming it, never an empty
// calendar, and no save goes into it.
TEST_F(OutlookTest, AnUnreadableCalendarIsAnErrorAndTakesNoSave) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  struct Case {
    const char* Name;
    std::function<void()> Make, Undo;
  };
  std::vector<Case> cases = {
      {"a folder in its place", [&] { fs::remove(file), fs::create_directory(file); },
       [&] { fs::remove(file); }},
  };
  // Permissions do not hold for the superuser.
  if (geteuid() != 0)
    cases.push_back({"no permission", [&] { chmod(file.c_str(), 0); },
                     [&] { chmod(file.c_str(), 0644), fs::remove(file); }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TComPtr<IDispatch> ns = LogOn();
    TComPtr<IDispatch> calendar = Calendar(ns.Get());
    TComPtr<IDispatch> kept = AddSaved(calendar.Get(), "Kept", At(2024, 3, 4, 8), At(2024, 3, 4, 9));
    c.Make();
    Poll();
    std::string msg;
    EXPECT_EQ(CodeOf([&] { Items(calendar.Get()); }, &msg), OL_E_CORRUPTDATA);
    EXPECT_NE(msg.find(file), std::string::npos) << msg;
    TComPtr<IDispatch> fresh = Calendar(LogOn().Get());
    EXPECT_EQ(CodeOf([&] { Items(fresh.Get()); }), OL_E_CORRUPTDATA);
    DispPut(kept.Get(), "Subject", "Changed");
    EXPECT_EQ(CodeOf([&] { DispCall(kept.Get(), "Save"); }, &msg), OL_E_CORRUPTDATA);
    EXPECT_NE(msg.find(file), std::string::npos) << msg;
    c.Undo();
    Poll();
    EXPECT_FALSE(fs::exists(file));
    // Only a missing file is an empty calendar.
    EXPECT_EQ(DispGet(Items(calendar.Get()).Get(), "Count").AsInteger(), 0);
    DispCall(ns.Get(), "Logoff");
  }
}

// An appointment without a title is saved and read back; so is another program's untitled
// event, which writes an empty SUMMARY (or DESCRIPTION).
TEST_F(OutlookTest, UntitledAppointmentsAreSavedAndRead) {
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> calendar = Calendar(ns.Get());
  TComPtr<IDispatch> a = AddSaved(calendar.Get(), "", At(2024, 3, 4, 8), At(2024, 3, 4, 9));
  EXPECT_EQ(Subjects(Items(calendar.Get()).Get()), (std::vector<std::string>{""}));
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  WriteFile(file,
            ReadFile(file).substr(0, ReadFile(file).rfind("END:VCALENDAR")) +
                VEvent("theirs", "", "DESCRIPTION:\r\nDTSTART:20240304T100000\r\nDTEND:20240304T110000\r\n") +
                Footer);
  Poll();
  TComPtr<IDispatch> other = LogOn();
  TComPtr<IDispatch> items = Items(Calendar(other.Get()).Get());
  DispCall(items.Get(), "Sort", {"[Start]"});
  EXPECT_EQ(Subjects(items.Get()), (std::vector<std::string>{"", ""}));
  TComPtr<IDispatch> theirs = Obj(items.Get(), "Item", {2});
  EXPECT_EQ(DispGet(theirs.Get(), "Start").AsDate(), At(2024, 3, 4, 10));
  DispPut(theirs.Get(), "BusyStatus", 0);
  DispCall(theirs.Get(), "Save");
  DispPut(a.Get(), "Subject", "Titled");
  DispCall(a.Get(), "Save");
  std::string text = ReadFile(file);
  EXPECT_EQ(text.find("X-LIC-ERROR"), std::string::npos) << text;
  TComPtr<IDispatch> third = Items(Calendar(LogOn().Get()).Get());
  DispCall(third.Get(), "Sort", {"[Start]"});
  EXPECT_EQ(Subjects(third.Get()), (std::vector<std::string>{"Titled", ""}));
  EXPECT_EQ(DispGet(Obj(third.Get(), "Item", {2}).Get(), "BusyStatus").AsInteger(), 0);
}

// A file the store reads but could not read back after a change takes no save: the save
// fails naming the file, which stays as it was.
TEST_F(OutlookTest, ASaveNeverWritesAFileTheStoreCannotRead) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  const std::string text =
      "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:x\nDTSTART:20240304T090000\nEND:\nEND:VEVENT\nEND:"
      "VCALENDAR\n";
  WriteFile(file, text);
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> calendar = Calendar(ns.Get());
  TComPtr<IDispatch> items = Items(calendar.Get());
  ASSERT_EQ(DispGet(items.Get(), "Count").AsInteger(), 1);
  TComPtr<IDispatch> x = Obj(items.Get(), "Item", {1});
  DispPut(x.Get(), "Subject", "Renamed");
  std::string msg;
  HRESULT code = CodeOf([&] { DispCall(x.Get(), "Save"); }, &msg);
  if (code == S_OK) {
    // Saved: then the store reads what it wrote.
    TComPtr<IDispatch> again = Items(Calendar(LogOn().Get()).Get());
    EXPECT_EQ(Subjects(again.Get()), (std::vector<std::string>{"Renamed"}));
  } else {
    EXPECT_EQ(code, OL_E_CORRUPTDATA);
    EXPECT_NE(msg.find(file), std::string::npos) << msg;
    EXPECT_EQ(ReadFile(file), text);
  }
  // A change that does read back is saved beside it.
  EXPECT_EQ(CodeOf([&] { AddSaved(calendar.Get(), "New", At(2024, 3, 5, 9), At(2024, 3, 5, 10)); }), S_OK);
  std::size_t end = text.rfind("END:VCALENDAR");
  if (code != S_OK) {
    EXPECT_EQ(ReadFile(file).substr(0, end), text.substr(0, end));
  }
  EXPECT_EQ(CodeOf([&] { Items(Calendar(LogOn().Get()).Get()); }), S_OK);
}

// A calendar file that is a link stays one: a save replaces the file it points to; a link to
// nothing takes no save.
TEST_F(OutlookTest, ASaveKeepsALinkedCalendarLinked) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  fs::create_directory(Dir + "/shared");
  std::string target = Dir + "/shared/team.ics";
  fs::rename(file, target);
  fs::create_symlink(target, file);
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> calendar = Calendar(ns.Get());
  TComPtr<IDispatch> a = AddSaved(calendar.Get(), "Linked", At(2024, 3, 4, 8), At(2024, 3, 4, 9));
  DispPut(a.Get(), "Subject", "Linked twice");
  DispCall(a.Get(), "Save");
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_NE(ReadFile(target).find("SUMMARY:Linked twice"), std::string::npos);
  for (const auto& e : fs::directory_iterator(Dir + "/shared"))
    EXPECT_EQ(e.path().filename(), "team.ics");  // no temporary file left behind

  fs::remove(target);
  Poll();
  std::string msg;
  EXPECT_EQ(CodeOf([&] { AddSaved(calendar.Get(), "Lost", At(2024, 3, 4, 8), At(2024, 3, 4, 9)); }, &msg),
            OL_E_CORRUPTDATA);
  EXPECT_NE(msg.find(file), std::string::npos) << msg;
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_FALSE(fs::exists(target));
}

// The server and another program saving into one calendar at the same time lose nothing.
TEST_F(OutlookTest, TwoProgramsSavingIntoOneCalendarLoseNothing) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  std::string temp = Dir + "/child.tmp";
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> calendar = Calendar(ns.Get());
  TLockingWriterProcess writer(file, temp, 0, 500);
  int mine = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < until) {
    AddSaved(calendar.Get(), "server " + std::to_string(mine), At(2024, 3, 4, 8), At(2024, 3, 4, 9));
    ++mine;
  }
  const int theirs = writer.Stop();
  EXPECT_GT(theirs, 10);

  icalcomponent* root = icalparser_parse_string(ReadFile(file).c_str());
  ASSERT_TRUE(root);
  int server = 0, other = 0;
  for (icalcomponent* e = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
    ++(std::string(icalcomponent_get_summary(e)).rfind("server", 0) == 0 ? server : other);
  icalcomponent_free(root);
  EXPECT_EQ(server, mine);
  EXPECT_EQ(other, theirs);
  Poll();
  EXPECT_EQ(DispGet(Items(calendar.Get()).Get(), "Count").AsInteger(), mine + theirs);
}

// "Subject start end" of each item of a collection restricted to [From, To), expanded, by start.
std::vector<std::string> Shown(IDispatch* Items, TDateTime From, TDateTime To) {
  TComPtr<IDispatch> r = InWindow(Items, From, To);
  std::vector<std::string> shown;
  for (int i = 1; i <= DispGet(r.Get(), "Count").AsInteger(); ++i) {
    TComPtr<IDispatch> a = DispCall(r.Get(), "Item", {i}).AsDispatch();
    shown.push_back(DispGet(a.Get(), "Subject").AsString() + " " +
                    FormatDateTime("m/d hh:nn", DispGet(a.Get(), "Start").AsDate()) + "-" +
                    FormatDateTime("hh:nn", DispGet(a.Get(), "End").AsDate()));
  }
  return shown;
}

// Times in UTC or with a TZID show in local time (a series recurs in its own zone's wall
// time, across that zone's change to summer time); a save writes them back in their form.
TEST_F(OutlookTest, ZonedTimesShowInLocalTimeAndKeepTheirForm) {
  TLocalZone berlin("Europe/Berlin");  // UTC+1 until 31 March 2024
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  WriteFile(file, Header + VEvent("utc", "utc", "DTSTART:20240304T090000Z\r\nDTEND:20240304T100000Z\r\n") +
                      VEvent("ny", "ny",
                             "DTSTART;TZID=America/New_York:20240305T090000\r\n"
                             "DTEND;TZID=America/New_York:20240305T093000\r\n") +
                      VEvent("weekly", "weekly",
                             "DTSTART;TZID=America/New_York:20240306T090000\r\n"
                             "DTEND;TZID=America/New_York:20240306T100000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"
                             "EXDATE;TZID=America/New_York:20240320T090000\r\n") +
                      VEvent("here", "here", "DTSTART:20240304T080000\r\nDTEND:20240304T083000\r\n") +
                      Footer);
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> items = Items(Calendar(ns.Get()).Get());
  // New York goes to summer time on 10 March, Berlin on 31 March.
  EXPECT_EQ(Shown(items.Get(), At(2024, 3, 4), At(2024, 3, 25)),
            (std::vector<std::string>{"here 3/4 08:00-08:30", "utc 3/4 10:00-11:00", "ny 3/5 15:00-15:30",
                                      "weekly 3/6 15:00-16:00", "weekly 3/13 14:00-15:00"}));

  DispPut(items.Get(), "IncludeRecurrences", false);
  DispCall(items.Get(), "Sort", {"[Start]"});
  TComPtr<IDispatch> utc = Obj(items.Get(), "Item", {2});
  TComPtr<IDispatch> ny = Obj(items.Get(), "Item", {3});
  ASSERT_EQ(DispGet(ny.Get(), "Subject").AsString(), "ny");
  DispPut(utc.Get(), "Subject", "utc 2");
  DispCall(utc.Get(), "Save");
  DispPut(ny.Get(), "Start", TOleVariant::Date(At(2024, 3, 5, 16)));
  DispPut(ny.Get(), "End", TOleVariant::Date(At(2024, 3, 5, 17)));
  DispCall(ny.Get(), "Save");
  std::string text = ReadFile(file);
  for (const char* line :
       {"DTSTART:20240304T090000Z", "DTEND:20240304T100000Z", "DTSTART;TZID=America/New_York:20240305T100000",
        "DTEND;TZID=America/New_York:20240305T110000", "DTSTART:20240304T080000"})
    EXPECT_NE(text.find(std::string("\n") + line + "\r\n"), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(DispGet(ny.Get(), "Start").AsDate(), At(2024, 3, 5, 16));
}

// Occurrences another program moved or changed (RECURRENCE-ID) show where and as it put them;
// a cancelled one does not show.
TEST_F(OutlookTest, OverriddenOccurrencesShowWithTheirOwnFields) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  WriteFile(
      file,
      Header +
          VEvent("standup", "Standup",
                 "DTSTART:20240304T090000\r\nDTEND:20240304T091500\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n") +
          VEvent("standup", "Moved",
                 "RECURRENCE-ID:20240311T090000\r\nDTSTART:20240312T140000\r\nDTEND:20240312T150000\r\n") +
          VEvent("standup", "Standup",
                 "RECURRENCE-ID:20240318T090000\r\nSTATUS:CANCELLED\r\nDTSTART:20240318T090000\r\n"
                 "DTEND:20240318T091500\r\n") +
          Footer);
  TComPtr<IDispatch> items = Items(Calendar(LogOn().Get()).Get());
  EXPECT_EQ(DispGet(items.Get(), "Count").AsInteger(), 1);
  EXPECT_EQ(Shown(items.Get(), At(2024, 3, 1), At(2024, 4, 1)),
            (std::vector<std::string>{"Standup 3/4 09:00-09:15", "Moved 3/12 14:00-15:00",
                                      "Standup 3/25 09:00-09:15"}));
  EXPECT_EQ(Shown(items.Get(), At(2024, 3, 11), At(2024, 3, 12)), (std::vector<std::string>{}));
  EXPECT_EQ(Shown(items.Get(), At(2024, 3, 12), At(2024, 3, 13)),
            (std::vector<std::string>{"Moved 3/12 14:00-15:00"}));
}

// Rules with huge COUNTs give the occurrences of the window, or an error naming the series.
TEST_F(OutlookTest, HugeCountRulesGiveTheirWindowOrAClearError) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  auto series = [](const std::string& Uid, const std::string& Start, const std::string& Rule) {
    return VEvent(Uid, Uid, "DTSTART:" + Start + "\r\nDURATION:PT1M\r\nRRULE:" + Rule + "\r\n");
  };
  WriteFile(file, Header + series("minutes", "20200101T000000", "FREQ=MINUTELY;COUNT=1000000000") +
                      series("ancient", "00010101T000000", "FREQ=MINUTELY;COUNT=100000000") +
                      series("sevens", "20240304T000300", "FREQ=MINUTELY;INTERVAL=7;COUNT=1000000") + Footer);
  TComPtr<IDispatch> items = Items(Calendar(LogOn().Get()).Get());
  std::vector<std::string> shown = Shown(items.Get(), At(2024, 3, 4, 9), At(2024, 3, 4, 9, 30));
  std::vector<std::string> expected;
  for (int m = 0; m < 30; ++m) {
    std::string t = std::string(m < 10 ? "09:0" : "09:") + std::to_string(m);
    std::string e = m < 9 ? "09:0" + std::to_string(m + 1) : "09:" + std::to_string(m + 1);
    expected.push_back("minutes 3/4 " + t + "-" + e);
    // 00:03 plus 7-minute steps: 09:02, 09:09, 09:16, 09:23.
    if (m == 2 || m == 9 || m == 16 || m == 23) expected.push_back("sevens 3/4 " + t + "-" + e);
  }
  EXPECT_EQ(shown, expected);

  // A rule that does not step by a fixed time cannot be counted that far: an error names it.
  WriteFile(file, Header +
                      series("odd minutes", "20200101T000000", "FREQ=MINUTELY;BYSECOND=0;COUNT=1000000000") +
                      Footer);
  Poll();
  std::string msg;
  EXPECT_EQ(CodeOf([&] { Shown(items.Get(), At(2024, 3, 4, 9), At(2024, 3, 4, 9, 30)); }, &msg),
            OL_E_NOSUPPORT);
  EXPECT_NE(msg.find("odd minutes"), std::string::npos) << msg;
  // Near its start it shows.
  EXPECT_EQ(Shown(items.Get(), At(2020, 1, 1), At(2020, 1, 1, 0, 2)).size(), 2u);
}

}  // namespace
}  // namespace gvtest
