// Calendar files that other programs wrote (tests/data/ics-corpus), read through the server
// side by side with a reader nobody on this project wrote (reference_occurrences.py over
// Debian's python3-icalendar and python3-recurring-ical-events), and edited through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <strings.h>

#include "LocalZone.h"
#include "OutlookFixture.h"
#include "rtl/Lifetime.h"

using namespace vcl;
using namespace gvoutlook;

namespace gvtest {
namespace {

namespace fs = std::filesystem;

const std::string CorpusDir = GV_SOURCE_DIR "/tests/data/ics-corpus";
const std::string ReferenceScript = GV_SOURCE_DIR "/tests/platform/outlook/reference_occurrences.py";
const char* const Zones[] = {"Europe/Berlin", "America/New_York", "Asia/Tokyo"};

// The corpus' files, as paths below CorpusDir, sorted.
std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(CorpusDir))
    if (e.is_regular_file() && e.path().extension() == ".ics")
      files.push_back(fs::relative(e.path(), CorpusDir).string());
  std::sort(files.begin(), files.end());
  return files;
}

// What the reference reader printed for one file: its windows and occurrences, or why it
// refused the file.
struct TReference {
  std::string Refused;
  std::vector<std::pair<std::string, std::string>> Windows;  // "YYYY-MM-DD" from, to
  std::vector<std::string> Lines;
};

// Runs the reference reader over Files in Zone; the blocks by file. A reader that does not
// run fails the test.
std::map<std::string, TReference> ReadReference(const std::vector<std::string>& Files,
                                                const std::string& Zone) {
  std::string command = "cd '" + CorpusDir + "' && /usr/bin/python3 '" + ReferenceScript + "' " + Zone;
  for (const std::string& f : Files) command += " '" + f + "'";
  std::string text;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << "the reference reader failed (scripts/deps.sh installs it): " << command;
  } else {
    ADD_FAILURE() << "cannot run " << command;
  }
  std::map<std::string, TReference> blocks;
  TReference* at = nullptr;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("file ", 0) == 0) at = &blocks[line.substr(5)];
    else if (!at) ADD_FAILURE() << "stray reference line: " << line;
    else if (line.rfind("refused ", 0) == 0) at->Refused = line.substr(8);
    else if (line.rfind("window ", 0) == 0) at->Windows.emplace_back(line.substr(7, 10), line.substr(18, 10));
    else at->Lines.push_back(line);
  }
  return blocks;
}

std::string Escape(const std::string& S) {
  std::string out;
  for (char c : S) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::string Stamp(TDateTime T, bool Date) {
  Word y, mo, d, h, n, s, z;
  DecodeDateTime(T, y, mo, d, h, n, s, z);
  char buf[64];
  if (Date) std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", y, mo, d);
  else std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02u", y, mo, d, h, n, s);
  return buf;
}

// The file's text with folded lines joined.
std::string Unfolded(const std::string& Text) {
  std::string out;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') continue;
    if (Text[i] == '\n' && i + 1 < Text.size() && (Text[i + 1] == ' ' || Text[i + 1] == '\t')) {
      ++i;
      continue;
    }
    out += Text[i];
  }
  return out;
}

// The UIDs the file's text gives (UID lines of any component).
std::set<std::string> UidsOf(const std::string& Text) {
  std::set<std::string> uids;
  std::istringstream in(Unfolded(Text));
  for (std::string line; std::getline(in, line);)
    if (line.size() > 4 && strncasecmp(line.c_str(), "UID", 3) == 0 && (line[3] == ':' || line[3] == ';'))
      uids.insert(line.substr(line.find(':') + 1));
  return uids;
}

// The UID an item's EntryID holds (the folder's EntryID, then the UID's bytes in hex).
std::string UidOfEntryID(const std::string& EntryID, const std::string& FolderID) {
  if (EntryID.compare(0, FolderID.size(), FolderID) != 0) return "";
  std::string uid;
  for (std::size_t i = FolderID.size();
       i + 1 < EntryID.size() && std::isxdigit(EntryID[i]) && std::isxdigit(EntryID[i + 1]); i += 2)
    uid += static_cast<char>(std::stoi(EntryID.substr(i, 2), nullptr, 16));
  return uid;
}

// Reads the calendar file Text as the server's clients do (log on, the calendar folder,
// Restrict with IncludeRecurrences over each window, sorted by start) and gives the reference's
// line form, sorted; an error the server raised is one line "error ...". A UID the file does not
// hold (one the store made up for an event without) is left empty, as the reference leaves it.
std::vector<std::string> ReadThroughServer(const std::string& CalendarPath, const std::string& Text,
                                           const TReference& Ref,
                                           const std::function<TComPtr<IDispatch>()>& LogOn) {
  std::ofstream(CalendarPath, std::ios::binary | std::ios::trunc) << Text;
  std::set<std::string> uids = UidsOf(Text);
  std::vector<std::string> lines;
  TComPtr<IDispatch> ns = LogOn();
  try {
    TComPtr<IDispatch> calendar = DispCall(ns.Get(), "GetDefaultFolder", {olFolderCalendar}).AsDispatch();
    std::string folderID = DispGet(calendar.Get(), "EntryID").AsString();
    TComPtr<IDispatch> items = DispGet(calendar.Get(), "Items").AsDispatch();
    DispCall(items.Get(), "Sort", {"[Start]"});
    DispPut(items.Get(), "IncludeRecurrences", true);
    // The whole file is read even where no window is: a file the store refuses is a difference.
    DispGet(items.Get(), "Count");
    for (const auto& [from, to] : Ref.Windows) {
      auto date = [](const std::string& S) {
        return EncodeDate(static_cast<Word>(std::stoi(S.substr(0, 4))), 1, 1);
      };
      TComPtr<IDispatch> r = DispCall(items.Get(), "Restrict",
                                      {"[End] > \"" + DateTimeToStr(date(from)) + "\" and [Start] < \"" +
                                       DateTimeToStr(date(to)) + "\""})
                                 .AsDispatch();
      for (int i = 1, n = DispGet(r.Get(), "Count").AsInteger(); i <= n; ++i) {
        TComPtr<IDispatch> a = DispCall(r.Get(), "Item", {i}).AsDispatch();
        bool allDay = DispGet(a.Get(), "AllDayEvent").AsBoolean();
        std::string uid = UidOfEntryID(DispGet(a.Get(), "EntryID").AsString(), folderID);
        if (!uids.count(uid)) uid.clear();
        lines.push_back(Stamp(DispGet(a.Get(), "Start").AsDate(), allDay) + "\t" +
                        Stamp(DispGet(a.Get(), "End").AsDate(), allDay) + "\t" + (allDay ? "1" : "0") + "\t" +
                        uid + "\t" + Escape(DispGet(a.Get(), "Subject").AsString()));
      }
    }
  } catch (const Exception& E) {
    lines = {"error " + E.Message()};
  }
  DispCall(ns.Get(), "Logoff");
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The lines only one side has, marked "-" (reference only) and "+" (server only).
std::string Difference(const std::vector<std::string>& Ref, const std::vector<std::string>& Ours) {
  std::vector<std::string> gone, extra;
  std::set_difference(Ref.begin(), Ref.end(), Ours.begin(), Ours.end(), std::back_inserter(gone));
  std::set_difference(Ours.begin(), Ours.end(), Ref.begin(), Ref.end(), std::back_inserter(extra));
  std::string out;
  int shown = 0;
  for (const auto* side : {&gone, &extra})
    for (const std::string& l : *side)
      if (++shown <= 12) out += (side == &gone ? "  - " : "  + ") + l + "\n";
  if (shown > 12) out += "  ... " + std::to_string(shown - 12) + " more\n";
  return out;
}

// The files the reference reader refuses (they are not compared), with what it says.
const std::set<std::string> RefusedByReference = {
    "icaljs/samples_google_birthday.ics",                   // "RDATE:20131210Z", a date with a UTC marker
    "icaljs/samples_multiple_rrules.ics",                   // two distinct RRULEs
    "icaljs/samples_timezones_Makebelieve_RDATE_test.ics",  // dates and date-times mixed in one zone
    "icaljs/samples_timezones_Makebelieve_RDATE_utc_test.ics",
    "icaljs/samples_timezones_Makebelieve_RRULE_UNTIL_test.ics",  // floating and zoned times compared
    "libical/1.ics",                                              // a VTIMEZONE without DTSTART
    "libical/2445.ics",                                           // lists of RDATE periods
    "libical/2446.ics",
    "libical/5.ics",
    "libical/caltime.ics",  // malformed lines (fuzzing and crash cases)
    "libical/crash.ics",
    "libical/get_char_test.ics",
    "libical/issue250.ics",
    "libical/issue251.ics",
    "libical/issue252.ics",
    "libical/issue253.ics",
    "libical/issue339.ics",  // vCard lines with bare parameters
    "libical/large.ics",     // one malformed time in a stream of 1,788 calendars
    "libical/malloc.ics",
    "libical/process-calendar.ics",  // iTIP replies whose overrides have no DTSTART
    "libical/process-incoming.ics",
    "libical/stresstest.ics",  // free text between the lines
    "libical/zday.ics",        // an empty date-time
};

// The files (in a zone, or "*" for all three) where the server shows other occurrences than
// the reference today. A file that starts to match fails the test until it leaves this list.
const std::set<std::pair<std::string, std::string>> KnownDifferences = {
    // A date-valued EXDATE on a timed series: the store leaves that day's occurrence out, as
    // RFC 5545 readers do; this reference keeps it (it matches the date to a date-time).
    {"icaljs/samples_rdate_exdate.ics", "*"},
    // A stream of iTIP messages (REQUEST, REPLY, CANCEL) that gives one UID in several of its
    // calendars: the reference shows each of those events, the store the first (an item's
    // EntryID is its UID).
    {"libical/classify.ics", "*"},
    {"libical/incoming.ics", "*"},
};

bool Known(const std::string& File, const std::string& Zone) {
  return KnownDifferences.count({File, Zone}) || KnownDifferences.count({File, "*"});
}

// Every file of the corpus that the reference reads shows the same occurrences through the
// server, in three zones: the known differences aside, which must stay differences.
TEST_F(OutlookTest, CorpusFilesShowTheReferenceReadersOccurrences) {
  const std::vector<std::string> files = CorpusFiles();
  ASSERT_GT(files.size(), 80u);
  const std::string calendarFile = CalendarFile(Dir, Store + "\\Calendar");
  for (const char* zone : Zones) {
    SCOPED_TRACE(zone);
    TLocalZone local(zone);
    std::map<std::string, TReference> reference = ReadReference(files, zone);
    for (const std::string& file : files) {
      SCOPED_TRACE(file);
      auto ref = reference.find(file);
      if (ref == reference.end()) {
        ADD_FAILURE() << "the reference printed nothing for " << file;
        continue;
      }
      const bool refused = !ref->second.Refused.empty();
      EXPECT_EQ(refused, RefusedByReference.count(file) == 1) << ref->second.Refused;
      if (refused) continue;
      std::vector<std::string> ours = ReadThroughServer(calendarFile, ReadFile(CorpusDir + "/" + file),
                                                        ref->second, [&] { return LogOn(); });
      std::vector<std::string> theirs = ref->second.Lines;
      const bool same = ours == theirs;
      if (Known(file, zone))
        EXPECT_FALSE(same) << file << " in " << zone << " now matches: take it off KnownDifferences";
      else
        EXPECT_TRUE(same) << file << " in " << zone << " differs (- reference, + server):\n"
                          << Difference(theirs, ours);
    }
  }
}

// The VEVENT span [Begin, End) around the text At in Text.
std::pair<std::size_t, std::size_t> EventAround(const std::string& Text, std::size_t At) {
  std::size_t begin = Text.rfind("BEGIN:VEVENT", At);
  std::size_t end = Text.find("END:VEVENT", At);
  if (begin == std::string::npos || end == std::string::npos) return {std::string::npos, std::string::npos};
  end = Text.find('\n', end);
  return {begin, end == std::string::npos ? Text.size() : end + 1};
}

// The unfolded lines of a text, one set.
std::multiset<std::string> LinesOf(const std::string& Text) {
  std::multiset<std::string> lines;
  std::istringstream in(Unfolded(Text));
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// A subject edit of one event of a rich file changes that event's SUMMARY (and the marks of a
// change: DTSTAMP, LAST-MODIFIED, SEQUENCE) and nothing else: every other byte of the file stays,
// and every other line of the event too.
TEST_F(OutlookTest, AnEditOfOneEventKeepsEveryOtherComponentAndProperty) {
  const std::string calendarFile = CalendarFile(Dir, Store + "\\Calendar");
  // A plain event, a series with overrides, VALARMs, attendees, a VTODO, a VJOURNAL and an
  // unknown component; Google's empty texts; a VTIMEZONE of the file's own; a stream of three
  // VCALENDARs.
  auto check = [&](const std::string& File) {
    const std::string before = ReadFile(CorpusDir + "/" + File);
    WriteFile(calendarFile, before);
    {
      TComPtr<IDispatch> ns = LogOn();
      auto logoff = ScopeExit([&] { DispCall(ns.Get(), "Logoff"); });
      TComPtr<IDispatch> items = Items(Calendar(ns.Get()).Get());
      ASSERT_GT(DispGet(items.Get(), "Count").AsInteger(), 0);
      TComPtr<IDispatch> a = Obj(items.Get(), "Item", {1});
      DispPut(a.Get(), "Subject", "Edited by the test");
      DispCall(a.Get(), "Save");
    }
    const std::string after = ReadFile(calendarFile);
    auto [begin, end] = EventAround(after, after.find("SUMMARY:Edited by the test"));
    ASSERT_NE(begin, std::string::npos) << after;
    const std::string head = after.substr(0, begin), tail = after.substr(end);
    ASSERT_TRUE(before.size() >= head.size() + tail.size() && before.compare(0, head.size(), head) == 0 &&
                before.compare(before.size() - tail.size(), tail.size(), tail) == 0)
        << "bytes outside the edited event changed:\n"
        << after;
    std::multiset<std::string> kept = LinesOf(after.substr(begin, end - begin));
    for (const std::string& line :
         LinesOf(before.substr(head.size(), before.size() - head.size() - tail.size()))) {
      std::string name = line.substr(0, line.find_first_of(":;"));
      if (name == "SUMMARY" || name == "DTSTAMP" || name == "LAST-MODIFIED" || name == "SEQUENCE") continue;
      EXPECT_TRUE(kept.count(line)) << "lost from the edited event: " << line;
    }
  };
  for (const char* file : {"derived/rich-combined.ics", "icaljs/samples_recur_instances.ics",
                           "icaljs/samples_blank_description.ics", "icaljs/samples_timezone_from_file.ics",
                           "libical/calendar.ics"}) {
    SCOPED_TRACE(file);
    try {
      check(file);
    } catch (const Exception& E) {
      ADD_FAILURE() << E.Message();
    }
  }
}

}  // namespace
}  // namespace gvtest
