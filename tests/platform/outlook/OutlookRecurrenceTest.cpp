// Recurring series as other programs write them: RDATE, several RRULEs, date-valued EXDATEs,
// overrides without their series, the file's own zones, UNTIL in UTC; each read in three zones.
#include <gtest/gtest.h>

#include <ctime>

#include "LocalZone.h"
#include "OutlookFixture.h"

using namespace vcl;
using namespace gvoutlook;

namespace gvtest {
namespace {

// A calendar as another program wrote it opens with Begin and closes with End; the events go
// between them.
const std::string Begin = "BEGIN:VCALENDAR\r\nPRODID:-//Elsewhere//EN\r\nVERSION:2.0\r\n";
const std::string End = "END:VCALENDAR\r\n";

// SUMMARY repeats the UID, so each expected subject is the event's UID. Lines must end in CRLF,
// because the event's END line follows at once.
std::string Event(const std::string& Uid, const std::string& Lines) {
  return "BEGIN:VEVENT\r\nUID:" + Uid + "\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:" + Uid + "\r\n" + Lines +
         "END:VEVENT\r\n";
}

// The zone Outlook writes for Central Europe, under its Windows name.
const std::string WindowsBerlin =
    "BEGIN:VTIMEZONE\r\nTZID:W. Europe Standard Time\r\n"
    "BEGIN:STANDARD\r\nDTSTART:16010101T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// A local date-time as UTC text, "yyyymmddThhnnZ".
std::string Utc(TDateTime Local) {
  Word y, mo, d, h, n, s, z;
  // Half a second is added before decoding, so a value a hair below a whole minute does not decode
  // to the minute before; the seconds are then dropped.
  DecodeDateTime(Local + 0.5 / 86400, y, mo, d, h, n, s, z);
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = n;
  // With tm_isdst at -1, mktime decides from the process's local zone whether daylight time
  // applies.
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  std::tm u{};
  gmtime_r(&t, &u);
  char buf[32];
  // For example, 2024-03-04 09:00 read while the local zone is Europe/Berlin (UTC+1 then) gives
  // "20240304T0800Z".
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%MZ", &u);
  return buf;
}

// "subject start" (start in UTC) of each item in [From, To) with recurrences, by start.
std::vector<std::string> InUtc(IDispatch* Items, TDateTime From, TDateTime To) {
  TComPtr<IDispatch> r = InWindow(Items, From, To);
  std::vector<std::string> shown;
  for (int i = 1; i <= DispGet(r.Get(), "Count").AsInteger(); ++i) {
    TComPtr<IDispatch> a = DispCall(r.Get(), "Item", {i}).AsDispatch();
    shown.push_back(DispGet(a.Get(), "Subject").AsString() + " " + Utc(DispGet(a.Get(), "Start").AsDate()));
  }
  return shown;
}

// Each case is read under all three viewer zones and must give the same UTC starts in each.
const char* const ViewerZones[] = {"Europe/Berlin", "America/New_York", "Asia/Tokyo"};

struct TCase {
  const char* Name;
  std::string Calendar;
  TDateTime From, To;
  std::vector<std::string> Expected;
};

TEST_F(OutlookTest, SeriesOfOtherProgramsRecurAsWritten) {
  // 09:00 Berlin time on 2024-03-04 is 08:00Z, Berlin then being one hour ahead of UTC; every case
  // built on it expects that.
  const std::string berlin = "DTSTART;TZID=Europe/Berlin:20240304T090000\r\nDURATION:PT30M\r\n";
  // Worked through: the two RRULEs give 3/4 and 3/11 weekly, and 3/4, 3/7 and 3/10 every third
  // day; 3/4 comes from both and shows once, so there are four starts. The EXDATE at 3/10 12:00Z
  // removes the plain RDATE and leaves the PERIOD's start. The Windows-named zone goes from +0200
  // to +0100 on the last Sunday of October, 10/27 in 2024, so 09:00 is 0700Z before that day and
  // 0800Z after it. UNTIL=20240325T080000Z is exactly 09:00 Berlin time on 3/25, and that
  // occurrence stays.
  const std::vector<TCase> cases = {
      {"RDATE adds occurrences",
       Begin + Event("r", berlin + "RDATE;TZID=Europe/Berlin:20240306T100000,20240308T110000\r\n") + End,
       EncodeDate(2024, 3, 1),
       EncodeDate(2024, 4, 1),
       {"r 20240304T0800Z", "r 20240306T0900Z", "r 20240308T1000Z"}},
      {"an RDATE PERIOD starts an occurrence, an EXDATE takes an RDATE out",
       Begin +
           Event("p", "DTSTART:20240304T090000Z\r\nDURATION:PT1H\r\nRDATE;VALUE=PERIOD:20240309T120000Z/PT1H\r\n"
                      "RDATE:20240310T120000Z\r\nEXDATE:20240310T120000Z\r\n") +
           End,
       EncodeDate(2024, 3, 1), EncodeDate(2024, 4, 1), {"p 20240304T0900Z", "p 20240309T1200Z"}},
      {"every RRULE counts",
       Begin +
           Event("two",
                 "DTSTART:20240304T090000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=WEEKLY;COUNT=2\r\n"
                 "RRULE:FREQ=DAILY;INTERVAL=3;COUNT=3\r\n") +
           End,
       EncodeDate(2024, 3, 1),
       EncodeDate(2024, 4, 1),
       {"two 20240304T0900Z", "two 20240307T0900Z", "two 20240310T0900Z", "two 20240311T0900Z"}},
      {"EXDATE;VALUE=DATE removes that day",
       Begin + Event("x", berlin + "RRULE:FREQ=DAILY;COUNT=4\r\nEXDATE;VALUE=DATE:20240305\r\n") + End,
       EncodeDate(2024, 3, 1),
       EncodeDate(2024, 4, 1),
       {"x 20240304T0800Z", "x 20240306T0800Z", "x 20240307T0800Z"}},
      {"an override without its series shows",
       Begin +
           Event("lone",
                 "RECURRENCE-ID:20240311T090000Z\r\nDTSTART:20240312T140000Z\r\n"
                 "DTEND:20240312T150000Z\r\n") +
           End,
       EncodeDate(2024, 3, 1),
       EncodeDate(2024, 4, 1),
       {"lone 20240312T1400Z"}},
      {"a Windows zone name of the file's VTIMEZONE",
       Begin + WindowsBerlin +
           Event("w",
                 "DTSTART;TZID=W. Europe Standard Time:20241014T090000\r\n"
                 "DTEND;TZID=W. Europe Standard Time:20241014T100000\r\nRRULE:FREQ=WEEKLY;COUNT=5\r\n") +
           End,
       EncodeDate(2024, 10, 1),
       EncodeDate(2024, 12, 1),
       {"w 20241014T0700Z", "w 20241021T0700Z", "w 20241028T0800Z", "w 20241104T0800Z", "w 20241111T0800Z"}},
      {"UNTIL in UTC keeps the last occurrence",
       Begin + Event("u", berlin + "RRULE:FREQ=WEEKLY;UNTIL=20240325T080000Z\r\n") + End,
       EncodeDate(2024, 3, 1),
       EncodeDate(2024, 4, 1),
       {"u 20240304T0800Z", "u 20240311T0800Z", "u 20240318T0800Z", "u 20240325T0800Z"}},
  };
  const std::string file = CalendarFile(Dir, Store + "\\Calendar");
  // Zones form the outer loop, so each TLocalZone lasts through all the cases read under it.
  for (const char* viewer : ViewerZones) {
    TLocalZone zone(viewer);
    for (const TCase& c : cases) {
      // Each case overwrites the file, logs on anew and logs off after, so each read starts from
      // that case's text.
      WriteFile(file, c.Calendar);
      TComPtr<IDispatch> ns = LogOn();
      EXPECT_EQ(InUtc(Items(Calendar(ns.Get()).Get()).Get(), c.From, c.To), c.Expected)
          << c.Name << " in " << viewer;
      DispCall(ns.Get(), "Logoff");
    }
  }
}

// Many overrides of one series read in time linear in their number; a later override of the
// same occurrence stands.
TEST_F(OutlookTest, ManyOverridesOfOneSeriesRead) {
  // 20000 daily occurrences from 2000-01-01; below, an override moves each one from 09:00 to 10:00
  // with the subject Moved.
  constexpr int N = 20000;
  std::string text =
      Begin + Event("s", "DTSTART:20000101T090000\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY;COUNT=" +
                             std::to_string(N) + "\r\n");
  for (int i = 0; i < N; ++i) {
    // Day i after 2000-01-01 as yyyymmdd, the form of the series' floating DTSTART, so each
    // RECURRENCE-ID matches an occurrence.
    std::string day = FormatDateTime("yyyymmdd", EncodeDate(2000, 1, 1) + i);
    text += "BEGIN:VEVENT\r\nUID:s\r\nSUMMARY:Moved\r\nRECURRENCE-ID:" + day + "T090000\r\nDTSTART:" + day +
            "T100000\r\nDURATION:PT30M\r\nEND:VEVENT\r\n";
  }
  // A second override of 2000-01-02 comes after the first in the file and moves that occurrence to
  // 11:00 as Again; the expectation takes it over the Moved one.
  text +=
      "BEGIN:VEVENT\r\nUID:s\r\nSUMMARY:Again\r\nRECURRENCE-ID:20000102T090000\r\nDTSTART:20000102T110000\r\n"
      "DURATION:PT30M\r\nEND:VEVENT\r\n" +
      End;
  WriteFile(CalendarFile(Dir, Store + "\\Calendar"), text);
  // The window from 1/1 to 1/4 holds three of the 20000 occurrences. Each shows with its
  // override's subject and start, not the series' s at 09:00.
  TComPtr<IDispatch> days =
      InWindow(Items(Calendar(LogOn().Get()).Get()).Get(), EncodeDate(2000, 1, 1), EncodeDate(2000, 1, 4));
  std::vector<std::string> shown;
  for (int i = 1; i <= DispGet(days.Get(), "Count").AsInteger(); ++i) {
    TComPtr<IDispatch> a = Obj(days.Get(), "Item", {i});
    shown.push_back(DispGet(a.Get(), "Subject").AsString() + " " +
                    FormatDateTime("m/d hh:nn", DispGet(a.Get(), "Start").AsDate()));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Moved 1/1 10:00", "Again 1/2 11:00", "Moved 1/3 10:00"}));
}

// A VTIMEZONE whose parts libical would expand for minutes is a clear error naming the file
// (and the zone), and the file stays as it was.
TEST_F(OutlookTest, AZoneOfTooManyPartsIsAClearError) {
  std::string zone = "BEGIN:VTIMEZONE\r\nTZID:Many parts\r\n";
  // 2000 parts in turn: an even count adds a DAYLIGHT part and an odd one a STANDARD part, each
  // with its own yearly rule from 1601.
  for (int i = 0; i < 2000; ++i)
    zone += i % 2 ? "BEGIN:STANDARD\r\nDTSTART:16010101T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
                    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
                  : "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
                    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\n";
  zone += "END:VTIMEZONE\r\n";
  const std::string file = CalendarFile(Dir, Store + "\\Calendar");
  const std::string text =
      Begin + zone + Event("e", "DTSTART;TZID=Many parts:20240304T090000\r\nDURATION:PT1H\r\n") + End;
  WriteFile(file, text);
  TComPtr<IDispatch> folder = Calendar(LogOn().Get());
  std::string msg;
  // The error comes when the folder's items are read, not at log-on, and is OL_E_CORRUPTDATA.
  EXPECT_EQ(CodeOf([&] { Items(folder.Get()); }, &msg), OL_E_CORRUPTDATA);
  EXPECT_NE(msg.find(file), std::string::npos) << msg;
  EXPECT_NE(msg.find("Many parts"), std::string::npos) << msg;
  // Reading must leave the file byte for byte as it was written.
  EXPECT_EQ(ReadFile(file), text);
}

// A series whose COUNT cannot be counted to the window leaves the others listed; its place,
// after them, raises the error naming it.
TEST_F(OutlookTest, AnUncountableSeriesLeavesTheOthersListed) {
  // plain at 09:10 and later at 09:20 fall in the window from 09:00 to 09:30; odd is a series of
  // one-minute occurrences from 2020 with a COUNT of a billion.
  WriteFile(CalendarFile(Dir, Store + "\\Calendar"),
            Begin + Event("plain", "DTSTART:20240304T091000\r\nDURATION:PT10M\r\n") +
                Event("odd",
                      "DTSTART:20200101T000000\r\nDURATION:PT1M\r\nRRULE:FREQ=MINUTELY;BYSECOND=0;COUNT="
                      "1000000000\r\n") +
                Event("later", "DTSTART:20240304T092000\r\nDURATION:PT10M\r\n") + End);
  TComPtr<IDispatch> r =
      InWindow(Items(Calendar(LogOn().Get()).Get()).Get(), EncodeDateTime(2024, 3, 4, 9, 0, 0, 0),
               EncodeDateTime(2024, 3, 4, 9, 30, 0, 0));
  // The count includes odd, even though its occurrences were never reached.
  ASSERT_EQ(DispGet(r.Get(), "Count").AsInteger(), 3);
  EXPECT_EQ(DispGet(Obj(r.Get(), "Item", {1}).Get(), "Subject").AsString(), "plain");
  EXPECT_EQ(DispGet(Obj(r.Get(), "Item", {2}).Get(), "Subject").AsString(), "later");
  std::string msg;
  // Only touching the third item raises OL_E_NOSUPPORT, and the message carries the series' UID in
  // quotes.
  EXPECT_EQ(CodeOf([&] { Obj(r.Get(), "Item", {3}); }, &msg), OL_E_NOSUPPORT);
  EXPECT_NE(msg.find("\"odd\""), std::string::npos) << msg;
}

// One occurrence is an item of its own: its Save writes an override with the occurrence's
// original start as RECURRENCE-ID, its Delete an EXDATE, each in the form of the series'
// DTSTART; the series and the other occurrences stay.
TEST_F(OutlookTest, OneOccurrenceSavesAsAnOverrideAndDeletesAsAnExdate) {
  TLocalZone viewer("Europe/Berlin");
  // The same weekly series of four, 3/4 to 3/25, with its DTSTART in each of three forms. The
  // expected RECURRENCE-ID and EXDATE must copy that form, a TZID or a trailing Z included.
  const struct {
    const char* Name;
    std::string Start, Rid, Ex;
  } forms[] = {
      {"floating", "DTSTART:20240304T090000", "RECURRENCE-ID:20240311T090000", "EXDATE:20240325T090000"},
      {"zoned", "DTSTART;TZID=America/New_York:20240304T030000",
       "RECURRENCE-ID;TZID=America/New_York:20240311T030000", "EXDATE;TZID=America/New_York:20240325T030000"},
      {"UTC", "DTSTART:20240304T080000Z", "RECURRENCE-ID:20240311T080000Z", "EXDATE:20240325T080000Z"},
  };
  const std::string file = CalendarFile(Dir, Store + "\\Calendar");
  for (const auto& f : forms) {
    SCOPED_TRACE(f.Name);
    const std::string series = f.Start + "\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n";
    WriteFile(file, Begin + Event("s", series) + End);
    TComPtr<IDispatch> ns = LogOn();
    TComPtr<IDispatch> folder = Calendar(ns.Get());
    auto month = [&] {
      return InWindow(Items(folder.Get()).Get(), EncodeDate(2024, 3, 1), EncodeDate(2024, 4, 1));
    };
    TComPtr<IDispatch> before = month();
    ASSERT_EQ(DispGet(before.Get(), "Count").AsInteger(), 4);
    // Item 2 is the 3/11 occurrence, which gives the expected RECURRENCE-ID.
    TComPtr<IDispatch> second = Obj(before.Get(), "Item", {2});
    const std::string id = DispGet(second.Get(), "EntryID").AsString();
    // Each occurrence has an EntryID of its own, apart from the series'.
    EXPECT_NE(id, DispGet(Obj(before.Get(), "Item", {1}).Get(), "EntryID").AsString());
    // The occurrence reads state 2; after its save as an override it reads 3, as checked below.
    EXPECT_EQ(DispGet(second.Get(), "RecurrenceState").AsInteger(), 2);
    const TDateTime start = DispGet(second.Get(), "Start").AsDate();
    const TDateTime firstStart = DispGet(Obj(before.Get(), "Item", {1}).Get(), "Start").AsDate();
    DispPut(second.Get(), "Subject", "Renamed");
    // One hour is 1/24 of a day, so the occurrence moves one hour later and ends an hour after
    // that.
    DispPut(second.Get(), "Start", TOleVariant::Date(start + 1.0 / 24));
    DispPut(second.Get(), "End", TOleVariant::Date(start + 2.0 / 24));
    DispCall(second.Get(), "Save");
    std::string text = ReadFile(file);
    EXPECT_NE(text.find("\r\n" + f.Rid + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(Event("s", series)), std::string::npos) << text;  // the series as it was
    // The occurrence is found by its own EntryID, where it was moved to; saved again, the
    // same override takes the change.
    TComPtr<IDispatch> found = Obj(ns.Get(), "GetItemFromID", {id});
    EXPECT_EQ(DispGet(found.Get(), "Subject").AsString(), "Renamed");
    EXPECT_EQ(DispGet(found.Get(), "Start").AsDate(), start + 1.0 / 24);
    EXPECT_EQ(DispGet(found.Get(), "RecurrenceState").AsInteger(), 3);
    DispPut(found.Get(), "Subject", "Renamed again");
    DispCall(found.Get(), "Save");
    text = ReadFile(file);
    // find and rfind agree only when the text holds one RECURRENCE-ID, since one was found above:
    // the second save rewrote the override instead of adding another.
    EXPECT_EQ(text.find("RECURRENCE-ID"), text.rfind("RECURRENCE-ID")) << text;

    // Item 4 is the 3/25 occurrence, which gives the expected EXDATE.
    DispCall(Obj(month().Get(), "Item", {4}).Get(), "Delete");
    text = ReadFile(file);
    EXPECT_NE(text.find("\r\n" + f.Ex + "\r\n"), std::string::npos) << text;
    // What remains is 3/4 as s, the renamed 3/11 override, and 3/18 as s; the 3/25 occurrence is
    // gone.
    EXPECT_EQ(Subjects(month().Get()), (std::vector<std::string>{"s", "Renamed again", "s"}));
    TComPtr<IDispatch> first = Obj(month().Get(), "Item", {1});
    // The first occurrence keeps its start, so neither change moved the series.
    EXPECT_EQ(DispGet(first.Get(), "Start").AsDate(), firstStart);
    // An EntryID with one character appended matches no item.
    EXPECT_EQ(CodeOf([&] { Obj(ns.Get(), "GetItemFromID", {id + "0"}); }), OL_E_NOTFOUND);
    DispCall(ns.Get(), "Logoff");
  }
}

// A window finds every appointment that overlaps it, however long and wherever it starts,
// and every series whose occurrences fall in it; appointments just outside stay out.
TEST_F(OutlookTest, AWindowFindsWhatOverlapsIt) {
  // The window runs from 3/4 00:00 to 3/11 00:00 with strict bounds. "ends at the start" ends at
  // 3/4 00:00 and "after" starts at 3/11 00:00, so both stay out. The weekly series from Monday
  // 2020-01-06 has an occurrence on Monday 3/4 at 09:00.
  WriteFile(CalendarFile(Dir, Store + "\\Calendar"),
            Begin + Event("long", "DTSTART:20230101T000000\r\nDTEND:20250101T000000\r\n") +
                Event("ends at the start", "DTSTART:20240303T230000\r\nDTEND:20240304T000000\r\n") +
                Event("inside", "DTSTART:20240305T090000\r\nDTEND:20240305T100000\r\n") +
                Event("series", "DTSTART:20200106T090000\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY\r\n") +
                Event("after", "DTSTART:20240311T000000\r\nDTEND:20240311T010000\r\n") +
                Event("early and short", "DTSTART:20221231T090000\r\nDTEND:20221231T100000\r\n") + End);
  TComPtr<IDispatch> items = Items(Calendar(LogOn().Get()).Get());
  const struct {
    bool Recurrences;
    std::vector<std::string> Expected;
  } cases[] = {
      {true, {"long", "inside", "series"}},
      {false, {"long", "inside"}},
  };
  // Without recurrences the series stays out, although one of its occurrences falls inside the
  // window.
  for (const auto& c : cases) {
    DispPut(items.Get(), "IncludeRecurrences", c.Recurrences);
    EXPECT_EQ(
        Subjects(Obj(items.Get(), "Restrict", {"[End] > \"3/4/2024\" and [Start] < \"3/11/2024\""}).Get()),
        c.Expected)
        << c.Recurrences;
  }
}

// A series whose rules end before a window, or start after it, stays out of it, however it
// ends; its last occurrence, an RDATE or an override that falls in the window shows.
TEST_F(OutlookTest, AWindowFindsTheSeriesThatReachIt) {
  const std::string hour = "DURATION:PT1H\r\n";
  // Worked numbers, all at 09:00: the ninth weekly start of "counted out" from Tuesday 1/2 is
  // 2/27, while the tenth start of "counted in" is 3/5. The 33rd start of "every other day" is 64
  // days after 1/1, which is 3/5. "until out" ends on 3/2 and "until in" on 3/4 at 09:00, inside
  // the window.
  WriteFile(CalendarFile(Dir, Store + "\\Calendar"),
            Begin + Event("counted out", "DTSTART:20240102T090000\r\n" + hour + "RRULE:FREQ=WEEKLY;COUNT=9\r\n") +
                Event("counted in", "DTSTART:20240102T090000\r\n" + hour + "RRULE:FREQ=WEEKLY;COUNT=10\r\n") +
                Event("every other day",
                      "DTSTART:20240101T090000\r\n" + hour + "RRULE:FREQ=DAILY;INTERVAL=2;COUNT=33\r\n") +
                Event("until out", "DTSTART:20240201T090000\r\n" + hour + "RRULE:FREQ=DAILY;UNTIL=20240302T090000\r\n") +
                Event("until in", "DTSTART:20240201T090000\r\n" + hour + "RRULE:FREQ=DAILY;UNTIL=20240304T090000\r\n") +
                Event("until a day", "DTSTART:20240201T090000\r\n" + hour + "RRULE:FREQ=DAILY;UNTIL=20240305\r\n") +
                Event("by day until", "DTSTART:20240101T090000\r\n" + hour +
                                          "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20240306T090000\r\n") +
                Event("rdate", "DTSTART:20230102T090000\r\n" + hour +
                                   "RRULE:FREQ=WEEKLY;COUNT=2\r\nRDATE:20240307T090000\r\n") +
                Event("moved", "DTSTART:20230102T090000\r\n" + hour + "RRULE:FREQ=WEEKLY;COUNT=2\r\n") +
                "BEGIN:VEVENT\r\nUID:moved\r\nRECURRENCE-ID:20230109T090000\r\nSUMMARY:moved here\r\n"
                "DTSTART:20240308T090000\r\n" + hour + "END:VEVENT\r\n" +
                Event("later", "DTSTART:20240312T090000\r\n" + hour + "RRULE:FREQ=DAILY;COUNT=3\r\n") +
                Event("endless", "DTSTART:20200101T090000\r\n" + hour + "RRULE:FREQ=MONTHLY;BYMONTHDAY=5\r\n") +
                Event("scaled", "DTSTART:20240301T090000\r\n" + hour + "RRULE:RSCALE=GREGORIAN;FREQ=WEEKLY;COUNT=2\r\n") +
                End);
  // "by day until" keeps Monday 3/4 and Wednesday 3/6, so it is listed twice. "moved" shows only
  // under its override's subject, because its own starts in 2023 fall outside. "later" starts on
  // 3/12, after the window, and "endless" reaches it on 3/5. "scaled" falls on 3/1 and 3/8, and
  // only 3/8 is inside.
  TComPtr<IDispatch> items = Items(Calendar(LogOn().Get()).Get());
  DispPut(items.Get(), "IncludeRecurrences", true);
  // No Sort is called, and the expected list follows the order of the events in the file.
  EXPECT_EQ(Subjects(Obj(items.Get(), "Restrict", {"[End] > \"3/4/2024\" and [Start] < \"3/11/2024\""}).Get()),
            (std::vector<std::string>{"counted in", "every other day", "until in", "until a day",
                                      "by day until", "by day until", "rdate", "moved here", "endless", "scaled"}));
}

}  // namespace
}  // namespace gvtest
