// A save changes only the text of what it changes: every other byte of another program's
// calendar file stays as it was, and the edited event keeps what the store does not map.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "LocalZone.h"
#include "OutlookFixture.h"
#include "outlook/OutlookStore.h"

using namespace vcl;
using namespace gvoutlook;

namespace gvtest {
namespace {

// A file of the corpus of other programs' calendars.
std::string Corpus(const std::string& Name) {
  std::ifstream in(std::string(GV_SOURCE_DIR) + "/tests/data/ics-corpus/" + Name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The bytes [Begin, End) of the series VEVENT of Uid in Text (not an override), from its
// BEGIN line to past its END line; npos when there is none.
std::pair<std::size_t, std::size_t> EventSpan(const std::string& Text, const std::string& Uid) {
  for (std::size_t b = Text.find("BEGIN:VEVENT"); b != std::string::npos;
       b = Text.find("BEGIN:VEVENT", b + 1)) {
    std::size_t e = Text.find("END:VEVENT", b);
    e = Text.find('\n', e) + 1;
    std::string ev = Text.substr(b, e - b);
    bool named = ev.find("\nUID:" + Uid + "\r\n") != std::string::npos ||
                 ev.find("\nUID:" + Uid + "\n") != std::string::npos;
    if (named && ev.find("RECURRENCE-ID") == std::string::npos) return {b, e};
  }
  return {std::string::npos, std::string::npos};
}

// The content lines of a component's text, each with its continuation lines and line break.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> lines;
  for (std::size_t b = 0; b < Text.size();) {
    std::size_t e = b;
    do e = Text.find('\n', e) + 1;
    while (e > 0 && e < Text.size() && (Text[e] == ' ' || Text[e] == '\t'));
    if (e == 0) e = Text.size();
    lines.push_back(Text.substr(b, e - b));
    b = e;
  }
  return lines;
}

// After a save of one event, Now is Before with only that event's text replaced: the bytes
// before and after it are Before's, and each of its lines that is no property of Changed (nor
// of what a save always marks) is kept as written. Returns the event's new text.
std::string ExpectOnlyEventChanged(const std::string& Before, const std::string& Now, const std::string& Uid,
                                   std::vector<std::string> Changed) {
  auto [b, e] = EventSpan(Before, Uid);
  EXPECT_NE(b, std::string::npos) << Uid;
  if (b == std::string::npos) return "";
  std::size_t tail = Before.size() - e;
  EXPECT_GE(Now.size(), b + tail);
  if (Now.size() < b + tail) return "";
  EXPECT_EQ(Now.substr(0, b), Before.substr(0, b));
  EXPECT_EQ(Now.substr(Now.size() - tail), Before.substr(e));
  std::string edited = Now.substr(b, Now.size() - tail - b);
  for (const char* mark : {"DTSTAMP", "LAST-MODIFIED", "SEQUENCE"}) Changed.push_back(mark);
  for (const std::string& line : Lines(Before.substr(b, e - b))) {
    bool changed = std::any_of(Changed.begin(), Changed.end(), [&](const std::string& P) {
      return line.compare(0, P.size(), P) == 0 && (line[P.size()] == ':' || line[P.size()] == ';');
    });
    if (!changed) {
      EXPECT_NE(edited.find(line), std::string::npos) << "lost: " << line << "\n" << edited;
    }
  }
  return edited;
}

const std::string Rich =
    "BEGIN:VCALENDAR\r\nPRODID:-//Another program//EN\r\nVERSION:2.0\r\n"
    "BEGIN:X-OTHER-COMPONENT\r\nX-ANY:thing\r\nEND:X-OTHER-COMPONENT\r\n"
    "BEGIN:VEVENT\r\nUID:edited\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Edited\r\n"
    "DTSTART:20240304T090000\r\nDTEND:20240304T100000\r\nLOCATION:\r\nDESCRIPTION:\r\n"
    "ATTENDEE;CN=\"Doe, Jane\";PARTSTAT=ACCEPTED:mailto:jane@example.com\r\n"
    "ORGANIZER;CN=Sam:mailto:sam@example.com\r\nRDATE:20240306T090000\r\n"
    "X-THEIRS;X-PARAM=1:kept\r\nCATEGORIES: lead,tail\r\n"
    "BEGIN:VLOCATION\r\nUID:loc-1\r\nNAME:Room 4\r\nEND:VLOCATION\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Edited\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:untouched\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Untouched\r\n"
    "DTSTART:20240305T090000\r\nDURATION:PT1H\r\nLOCATION:\r\nDESCRIPTION:\r\nEND:VEVENT\r\n"
    "BEGIN:VJOURNAL\r\nUID:journal\r\nDTSTAMP:20240101T000000Z\r\nCATEGORIES: Project, Report\r\n"
    "DESCRIPTION:\r\nEND:VJOURNAL\r\n"
    "END:VCALENDAR\r\n";

// The item of Uid among a collection's items.
TComPtr<IDispatch> ItemOf(IDispatch* Items, const std::string& Subject) {
  for (int i = 1; i <= DispGet(Items, "Count").AsInteger(); ++i) {
    TComPtr<IDispatch> a = DispCall(Items, "Item", {i}).AsDispatch();
    if (DispGet(a.Get(), "Subject").AsString() == Subject) return a;
  }
  ADD_FAILURE() << "no item " << Subject;
  return nullptr;
}

// Each kind of change to one event leaves every other byte of the file as it was, and the
// event's own unmapped lines (attendees, X- lines, nested components, empty texts) as written.
TEST_F(OutlookTest, ASaveChangesOnlyTheTextOfTheEditedEvent) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  struct Case {
    const char* Name;
    std::vector<std::string> Changed;  // the properties the change rewrites
    std::function<void(IDispatch*)> Change;
  };
  const Case cases[] = {
      {"subject", {"SUMMARY"}, [](IDispatch* A) { DispPut(A, "Subject", "Renamed"); }},
      {"times",
       {"DTSTART", "DTEND"},
       [](IDispatch* A) {
         DispPut(A, "Start", TOleVariant::Date(At(2024, 3, 4, 11)));
         DispPut(A, "End", TOleVariant::Date(At(2024, 3, 4, 12)));
       }},
      {"busy and class",
       {"TRANSP", "X-MICROSOFT-CDO-BUSYSTATUS", "CLASS"},
       [](IDispatch* A) {
         DispPut(A, "BusyStatus", 0);
         DispPut(A, "Sensitivity", 2);
       }},
  };
  // Files that end their lines with CRLF, as the format says, and with LF alone.
  const std::string eols[] = {"\r\n", "\n"};
  for (const std::string& eol : eols) {
    SCOPED_TRACE(eol.size() == 2 ? "CRLF" : "LF");
    std::string rich = Rich;
    for (std::size_t p = 0; eol.size() == 1 && (p = rich.find("\r\n", p)) != std::string::npos;)
      rich.erase(p, 1);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Name);
      WriteFile(file, rich);
      TComPtr<IDispatch> ns = LogOn();
      TComPtr<IDispatch> items = Items(Calendar(ns.Get()).Get());
      ASSERT_EQ(DispGet(items.Get(), "Count").AsInteger(), 2);
      TComPtr<IDispatch> a = ItemOf(items.Get(), "Edited");
      c.Change(a.Get());
      DispCall(a.Get(), "Save");
      std::string edited = ExpectOnlyEventChanged(rich, ReadFile(file), "edited", c.Changed);
      EXPECT_EQ(edited.find(eol == "\n" ? "\r" : "\n\n"), std::string::npos)
          << edited;  // the file's line breaks
      DispCall(ns.Get(), "Logoff");
      // What was saved reads back.
      TComPtr<IDispatch> again = Items(Calendar(LogOn().Get()).Get());
      EXPECT_EQ(DispGet(again.Get(), "Count").AsInteger(), 2) << edited;
    }

    // A deletion cuts the event out; an addition puts the new one before the END:VCALENDAR.
    WriteFile(file, rich);
    TComPtr<IDispatch> ns = LogOn();
    TComPtr<IDispatch> calendar = Calendar(ns.Get());
    DispCall(ItemOf(Items(calendar.Get()).Get(), "Edited").Get(), "Delete");
    auto [b, e] = EventSpan(rich, "edited");
    std::string cut = rich.substr(0, b) + rich.substr(e);
    EXPECT_EQ(ReadFile(file), cut);
    AddSaved(calendar.Get(), "New", At(2024, 3, 6, 9), At(2024, 3, 6, 10));
    std::string now = ReadFile(file);
    std::size_t end = cut.rfind("END:VCALENDAR");
    EXPECT_EQ(now.substr(0, end), cut.substr(0, end));
    EXPECT_EQ(now.substr(now.size() - (cut.size() - end)), cut.substr(end));
    EXPECT_NE(now.find("SUMMARY:New" + eol, end), std::string::npos) << now;
  }
}

// Real files of other programs: one event edited, every other byte of the file the same (a
// stream of many calendars too).
TEST_F(OutlookTest, ASaveIntoAnotherProgramsFileKeepsEveryOtherByte) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  struct Case {
    const char* File;
    const char* Uid;
    const char* Subject;
  };
  const Case cases[] = {
      {"derived/rich-combined.ics", "dn4vrfmfn5p05roahsopg57h48@google.com", "Really long event name thing"},
      {"derived/rich-combined.ics", "623c13c0-6c2b-45d6-a12b-c33ad61c4868", "Crazy Event Thingy!"},
      {"libical/large.ics", "guid-1.host1.com", "XYZ Project Review"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string text = Corpus(c.File);
    WriteFile(file, text);
    TComPtr<IDispatch> ns = LogOn();
    std::string msg;
    TComPtr<IDispatch> items;
    ASSERT_EQ(CodeOf([&] { items = Items(Calendar(ns.Get()).Get()); }, &msg), S_OK) << msg;
    TComPtr<IDispatch> a = ItemOf(items.Get(), c.Subject);
    ASSERT_TRUE(a);
    DispPut(a.Get(), "Subject", "Edited here");
    DispCall(a.Get(), "Save");
    std::string edited = ExpectOnlyEventChanged(text, ReadFile(file), c.Uid, {"SUMMARY"});
    EXPECT_NE(edited.find("SUMMARY:Edited here"), std::string::npos) << edited;
    DispCall(ns.Get(), "Logoff");
  }
}

// A time the user did not change is written back as it was read; a changed time in the
// repeated hour of a fall-back keeps the offset it had.
TEST_F(OutlookTest, ASaveKeepsTheFormOfEachTime) {
  TLocalZone berlin("Europe/Berlin");  // back from UTC+2 to UTC+1 at 01:00Z on 27 October 2024
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  const std::string head = "BEGIN:VCALENDAR\r\nPRODID:-//Another program//EN\r\nVERSION:2.0\r\n";
  const std::string text = head +
                           "BEGIN:VEVENT\r\nUID:fall\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Fall\r\n"
                           "DTSTART:20241027T003000Z\r\nDTEND:20241027T013000Z\r\nEND:VEVENT\r\n"
                           "BEGIN:VEVENT\r\nUID:zoned\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Zoned\r\n"
                           "DTSTART;TZID=\"America/New_York\":20240305T090000\r\n"
                           "DTEND;TZID=America/New_York:20240305T093000\r\nEND:VEVENT\r\n"
                           "END:VCALENDAR\r\n";
  struct Case {
    const char* Uid;
    const char* Subject;
    TDateTime Start, End;  // 0: unchanged
    const char* Expected;  // the DTSTART and DTEND lines after the save
  };
  const Case cases[] = {
      {"fall", "Fall", 0, 0, "DTSTART:20241027T003000Z\r\nDTEND:20241027T013000Z\r\n"},
      {"fall", "Fall", 0, At(2024, 10, 27, 2, 45), "DTSTART:20241027T003000Z\r\nDTEND:20241027T014500Z\r\n"},
      {"fall", "Fall", At(2024, 10, 27, 2, 15), 0, "DTSTART:20241027T001500Z\r\nDTEND:20241027T013000Z\r\n"},
      {"zoned", "Zoned", 0, 0,
       "DTSTART;TZID=\"America/New_York\":20240305T090000\r\nDTEND;TZID=America/"
       "New_York:20240305T093000\r\n"},
      {"zoned", "Zoned", At(2024, 3, 5, 16), At(2024, 3, 5, 17),
       "DTSTART;TZID=\"America/New_York\":20240305T100000\r\nDTEND;TZID=America/"
       "New_York:20240305T110000\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Uid) + " " + std::to_string(c.Start) + " " + std::to_string(c.End));
    WriteFile(file, text);
    TComPtr<IDispatch> ns = LogOn();
    TComPtr<IDispatch> a = ItemOf(Items(Calendar(ns.Get()).Get()).Get(), c.Subject);
    ASSERT_TRUE(a);
    DispPut(a.Get(), "Subject", std::string(c.Subject) + " 2");
    if (c.Start) DispPut(a.Get(), "Start", TOleVariant::Date(c.Start));
    if (c.End) DispPut(a.Get(), "End", TOleVariant::Date(c.End));
    DispCall(a.Get(), "Save");
    std::string now = ReadFile(file);
    auto [b, e] = EventSpan(now, c.Uid);
    ASSERT_NE(b, std::string::npos) << now;
    EXPECT_NE(now.substr(b, e - b).find(c.Expected), std::string::npos) << now.substr(b, e - b);
    DispCall(ns.Get(), "Logoff");
  }
}

const std::string Head = "BEGIN:VCALENDAR\r\nPRODID:-//Another program//EN\r\nVERSION:2.0\r\n";
const std::string Good =
    "BEGIN:VEVENT\r\nUID:good\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Good\r\nDTSTART:20240304T090000\r\n"
    "DTEND:20240304T100000\r\nEND:VEVENT\r\n";

// A VEVENT of Uid and Summary with the lines of Rest, and a start unless Rest gives one.
std::string Event(const std::string& Uid, const std::string& Summary, const std::string& Rest) {
  return "BEGIN:VEVENT\r\n" + (Uid.empty() ? "" : "UID:" + Uid + "\r\n") + "DTSTAMP:20240101T000000Z\r\n" +
         "SUMMARY:" + Summary + "\r\n" +
         (Rest.find("DTSTART") == std::string::npos ? "DTSTART:20240305T090000\r\n" : "") + Rest +
         "END:VEVENT\r\n";
}

// Read as the reference readers do: what one component does wrong leaves the others readable
// and saveable; what cannot be shown is left out and kept in the file as it is.
TEST_F(OutlookTest, OtherProgramsFilesReadAroundWhatCannotBeShown) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  const std::string end = "END:VCALENDAR\r\n";
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<std::string> Shown;  // the subjects, sorted
  };
  const Case cases[] = {
      {"a boolean that is none",
       Head + Good + Event("b", "Flagged", "X-FLAG;VALUE=BOOLEAN:MAYBE\r\n") + end,
       {"Flagged", "Good"}},
      {"a grouped property",
       Head + Good + Event("g", "Grouped", "GROUP1.X-TEST:abc\r\n") + end,
       {"Good", "Grouped"}},
      {"a location as URI",
       Head + Good + Event("u", "Linked", "LOCATION;VALUE=URI:http://x.example\r\n") + end,
       {"Good", "Linked"}},
      {"a seven-digit time",
       Head + Good + Event("s", "Seven", "DTSTART:20240304T0900000\r\n") + end,
       {"Good"}},
      {"no UID", Head + Good + Event("", "Nameless", "") + end, {"Good", "Nameless"}},
      {"an iTIP cancel without start",
       Head + "METHOD:CANCEL\r\n" + Good +
           "BEGIN:VEVENT\r\nUID:gone\r\nDTSTAMP:20240101T000000Z\r\nSEQUENCE:2\r\nEND:VEVENT\r\n" + end,
       {"Good"}},
      {"a stream of calendars",
       Head + Good + end + "\r\n" + Head + Event("second", "Second", "") + end,
       {"Good", "Second"}},
      {"leading blanks", Head + Good + Event("lead", "  Lead", "") + end, {"  Lead", "Good"}},
      {"a second event of one UID", Head + Good + Event("good", "Twin", "") + end, {"Good"}},
      {"other components",
       Head + Good + "BEGIN:VTODO\r\nUID:t\r\nSUMMARY:Todo\r\nEND:VTODO\r\n" +
           "BEGIN:X-THING\r\nX-A:1\r\nEND:X-THING\r\n" + end,
       {"Good"}},
      {"an event cut off",
       Head + Good + "BEGIN:VEVENT\r\nUID:cut\r\nSUMMARY:Cut\r\nDTSTART:20240305T090000\r\n" + end,
       {"Good"}},
      {"a calendar in a calendar",
       Head + Head + Event("inner", "Inner", "") + end + Good + end,
       {"Good", "Inner"}},
      {"events without a calendar", Good + "\r\n" + Event("bare", "Bare", ""), {"Bare", "Good"}},
      {"an end given twice",
       Head + Good + Event("twice", "Twice", "DTEND:20240305T100000\r\nDURATION:PT15M\r\n") + end,
       {"Good", "Twice"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(file, c.Text);
    TComPtr<IDispatch> ns = LogOn();
    TComPtr<IDispatch> items;
    std::string msg;
    ASSERT_EQ(CodeOf([&] { items = Items(Calendar(ns.Get()).Get()); }, &msg), S_OK) << msg;
    std::vector<std::string> shown = Subjects(items.Get());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, c.Shown);
    TComPtr<IDispatch> good = ItemOf(items.Get(), "Good");
    ASSERT_TRUE(good);
    DispPut(good.Get(), "Subject", "Good 2");
    DispCall(good.Get(), "Save");
    ExpectOnlyEventChanged(c.Text, ReadFile(file), "good", {"SUMMARY"});
    DispCall(ns.Get(), "Logoff");
  }

  // A new event in a file of bare events goes after them, in a calendar of its own.
  const std::string bare = Good + Event("bare", "Bare", "");
  WriteFile(file, bare);
  AddSaved(Calendar(LogOn().Get()).Get(), "New", At(2024, 3, 6, 9), At(2024, 3, 6, 10));
  std::string now = ReadFile(file);
  EXPECT_EQ(now.substr(0, bare.size()), bare);
  EXPECT_EQ(now.find("BEGIN:VCALENDAR\r\n"), bare.size()) << now;
  EXPECT_EQ(Subjects(Items(Calendar(LogOn().Get()).Get()).Get()).size(), 3u) << now;
}

// An event without UID keeps one identity across log-ons, and a save gives it that as UID.
TEST_F(OutlookTest, AnEventWithoutUidKeepsItsIdentityAndIsSavedWithOne) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  const std::string text = Head + Good + Event("", "Nameless", "") + "END:VCALENDAR\r\n";
  WriteFile(file, text);
  auto entryId = [&] {
    TComPtr<IDispatch> ns = LogOn();
    std::string id =
        DispGet(ItemOf(Items(Calendar(ns.Get()).Get()).Get(), "Nameless").Get(), "EntryID").AsString();
    DispCall(ns.Get(), "Logoff");
    return id;
  };
  std::string id = entryId();
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(entryId(), id);
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> a = ItemOf(Items(Calendar(ns.Get()).Get()).Get(), "Nameless");
  DispPut(a.Get(), "BusyStatus", 0);
  DispCall(a.Get(), "Save");
  EXPECT_EQ(DispGet(a.Get(), "EntryID").AsString(), id);
  std::string now = ReadFile(file);
  std::size_t b = text.find("BEGIN:VEVENT", Good.size());
  EXPECT_EQ(now.substr(0, b), text.substr(0, b));
  EXPECT_NE(now.find("\r\nUID:", b), std::string::npos) << now;
  EXPECT_EQ(entryId(), id);
}

// Components nested 100,000 deep (inside a calendar and inside an event) neither crash nor
// stop the others from reading and saving; they stay in the file as they are.
TEST_F(OutlookTest, DeeplyNestedComponentsAreLeftOutAndKept) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  std::string deep, inEvent = "BEGIN:VEVENT\r\nUID:deep\r\nSUMMARY:Deep\r\nDTSTART:20240305T090000\r\n";
  for (int i = 0; i < 100000; ++i) deep += "BEGIN:X-DEEP\r\n";
  for (int i = 0; i < 100000; ++i) deep += "END:X-DEEP\r\n";
  inEvent += deep + "END:VEVENT\r\n";
  const std::string text = Head + deep + Good + inEvent + "END:VCALENDAR\r\n";
  WriteFile(file, text);
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> items;
  std::string msg;
  ASSERT_EQ(CodeOf([&] { items = Items(Calendar(ns.Get()).Get()); }, &msg), S_OK) << msg;
  EXPECT_EQ(Subjects(items.Get()), (std::vector<std::string>{"Good"}));
  TComPtr<IDispatch> good = ItemOf(items.Get(), "Good");
  DispPut(good.Get(), "Subject", "Good 2");
  DispCall(good.Get(), "Save");
  ExpectOnlyEventChanged(text, ReadFile(file), "good", {"SUMMARY"});
}

// A file read again after another program changed it reads as a first read does, whether a
// few events or many changed, moved or went, or the zones their times are in.
TEST_F(OutlookTest, AFileReadAgainReadsAsAFirstRead) {
  TLocalZone tokyo("Asia/Tokyo");
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  auto zone = [](const std::string& Offset) {
    return "BEGIN:VTIMEZONE\r\nTZID:Here\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:" +
           Offset + "\r\nTZOFFSETTO:" + Offset + "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
  };
  auto events = [](int From, int To, const std::string& Tag) {
    std::string text;
    for (int i = From; i < To; ++i)
      text += Event("e" + std::to_string(i), "Event " + std::to_string(i) + Tag,
                    "DTSTART;TZID=Here:20240305T090000\r\nDURATION:PT1H\r\n");
    return text;
  };
  const std::string base = Head + zone("+0100") + events(0, 300, "") + "END:VCALENDAR\r\n";
  struct Case {
    const char* Name;
    std::string Text;
  };
  const Case cases[] = {
      {"one changed", Head + zone("+0100") + events(0, 150, "") + events(150, 151, " changed") +
                          events(151, 300, "") + "END:VCALENDAR\r\n"},
      {"many gone", Head + zone("+0100") + events(0, 50, "") + events(250, 300, "") + "END:VCALENDAR\r\n"},
      {"many added", Head + zone("+0100") + events(0, 100, "") + events(300, 500, "") + events(100, 300, "") +
                         "END:VCALENDAR\r\n"},
      {"moved", Head + zone("+0100") + events(200, 300, "") + events(0, 200, "") + "END:VCALENDAR\r\n"},
      {"another zone", Head + zone("+0300") + events(0, 300, "") + "END:VCALENDAR\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(file, base);
    TStoreSet set(Dir);
    set.Rescan();
    TFolder* folder = set.FindFolder(DispGet(Calendar(LogOn().Get()).Get(), "EntryID").AsString());
    ASSERT_TRUE(folder);
    ASSERT_EQ(set.Items(folder).size(), 300u);
    WriteFile(file, c.Text);
    set.ReloadAll();
    TStoreSet fresh(Dir);
    fresh.Rescan();
    EXPECT_TRUE(set.Items(folder) == fresh.Items(fresh.FindFolder(folder->EntryID)));
  }
}

}  // namespace
}  // namespace gvtest
