// An Outlook calendar file of 100,000 appointments (single ones over eight years, every 50th a
// weekly series of 26, every 10th in a TZID zone, every 7th in UTC, every 20th all day), read
// and written through the in-process server, each against libical's own parse of the same file
// in the same run (the file read from disk, as the store reads it):
//   LogOn             a new application object, its namespace's logon and the calendar's item
//                     count (the whole file read); vs_parse is its time over the parse's.
//   MonthReadServer   after the logon: Restrict of one month with IncludeRecurrences, sorted,
//                     and each item's fields as the source reads them; vs_parse as above.
//   MonthReadSource   the same month read by an active Outlook source into plan items
//                     (TGVOutlookCalendar::ReadItems); vs_parse as above.
//   SaveOne           one appointment's subject changed and saved; vs_parse as above, and
//                     peak_MB the resident memory the save adds at its peak, against the
//                     parse's (parse_peak_MB).
// file_MB is the calendar file's size.
#include <benchmark/benchmark.h>
#include <libical/ical.h>
#include <malloc.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "GVOutSrc.h"
#include "outlook/OutlookServer.h"

using namespace vcl;

namespace {

constexpr int Appointments = 100000;
const char* const Profile = "Bench";
const char* const Password = "bench";

std::string Stamp(TDateTime T, bool Date) {
  Word y, mo, d, h, n, s, z;
  DecodeDateTime(T, y, mo, d, h, n, s, z);
  char buf[64];
  if (Date) std::snprintf(buf, sizeof buf, "%04u%02u%02u", y, mo, d);
  else std::snprintf(buf, sizeof buf, "%04u%02u%02uT%02u%02u00", y, mo, d, h, n);
  return buf;
}

std::string CalendarText() {
  std::string text = "BEGIN:VCALENDAR\r\nPRODID:-//Bench//EN\r\nVERSION:2.0\r\n";
  const TDateTime first = EncodeDate(2020, 1, 1);
  for (int i = 0; i < Appointments; ++i) {
    TDateTime start = first + static_cast<int>(i * 2922.0 / Appointments) + (8 + i % 10) / 24.0;
    TDateTime end = start + (1 + i % 4) / 48.0;
    text += "BEGIN:VEVENT\r\nUID:bench-" + std::to_string(i) +
            "@example.com\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Appointment " + std::to_string(i) + "\r\n";
    if (i % 20 == 0) {
      text += "DTSTART;VALUE=DATE:" + Stamp(start, true) + "\r\nDTEND;VALUE=DATE:" + Stamp(start + 1, true) +
              "\r\n";
    } else if (i % 10 == 0) {
      text += "DTSTART;TZID=Europe/Berlin:" + Stamp(start, false) +
              "\r\nDTEND;TZID=Europe/Berlin:" + Stamp(end, false) + "\r\n";
    } else if (i % 7 == 0) {
      text += "DTSTART:" + Stamp(start, false) + "Z\r\nDTEND:" + Stamp(end, false) + "Z\r\n";
    } else {
      text += "DTSTART:" + Stamp(start, false) + "\r\nDTEND:" + Stamp(end, false) + "\r\n";
    }
    if (i % 50 == 1) text += "RRULE:FREQ=WEEKLY;COUNT=26\r\n";
    text += "END:VEVENT\r\n";
  }
  return text + "END:VCALENDAR\r\n";
}

// The store folder with the generated calendar as its default calendar, for the whole run.
struct TScaleStore {
  std::string Dir, File;
  double FileMB = 0;
  TScaleStore() {
    Dir = (std::filesystem::temp_directory_path() / "gvbench-scale-XXXXXX").string();
    if (!mkdtemp(Dir.data())) std::abort();
    gvoutlook::CreateStore(Dir, "Bench", true);
    File = gvoutlook::CalendarFile(Dir, "Bench\\Calendar");
    const std::string text = CalendarText();
    std::ofstream(File, std::ios::binary | std::ios::trunc) << text;
    FileMB = text.size() / 1e6;
    gvoutlook::RegisterOutlookServer({Dir, Profile, Password});
  }
  ~TScaleStore() {
    gvoutlook::UnregisterOutlookServer();
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
};

TScaleStore& Scale() {
  static TScaleStore store;
  return store;
}

double Seconds(std::chrono::steady_clock::time_point Since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

// A field of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double StatusMB(const char* Field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(Field, 0) == 0) return std::stod(line.substr(line.find(':') + 1)) / 1024.0;
  return 0;
}

// The resident memory Action adds at its peak, in megabytes (freed memory given back first).
template <class F> double PeakMB(F Action) {
  malloc_trim(0);
  const double before = StatusMB("VmRSS");
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  Action();
  return StatusMB("VmHWM") - before;
}

// libical's parse of the calendar file, read from disk; its time in seconds.
double ParseWithLibical() {
  auto t0 = std::chrono::steady_clock::now();
  std::ifstream in(Scale().File, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  icalcomponent* root = icalparser_parse_string(text.str().c_str());
  benchmark::DoNotOptimize(root);
  icalcomponent_free(root);
  return Seconds(t0);
}

// The parse's time, the mean of three after one to warm up (as the logon's).
double ParseBaseline() {
  static const double mean = [] {
    ParseWithLibical();
    double sum = 0;
    for (int i = 0; i < 3; ++i) sum += ParseWithLibical();
    return sum / 3;
  }();
  return mean;
}

TComPtr<IDispatch> Obj(IDispatch* On, const std::string& Name, const std::vector<TOleVariant>& Args = {}) {
  return DispCall(On, Name, Args).AsDispatch();
}

TComPtr<IDispatch> LoggedOn() {
  TComPtr<IDispatch> app = CreateOleObject(CLASS_OutlookApplication);
  TComPtr<IDispatch> ns = Obj(app.Get(), "GetNamespace", {"MAPI"});
  DispCall(ns.Get(), "Logon", {Profile, Password, false, TOleVariant::Omitted()});
  return ns;
}

const TDateTime MonthFrom = EncodeDate(2024, 3, 1), MonthTo = EncodeDate(2024, 4, 1);

void Report(benchmark::State& State, double Total) {
  State.counters["vs_parse"] = Total / State.iterations() / ParseBaseline();
  State.counters["parse_ms"] = ParseBaseline() * 1000;
  State.counters["file_MB"] = Scale().FileMB;
}

void LogOn(benchmark::State& State) {
  Scale();
  DispCall(LoggedOn().Get(), "Logoff");  // warmed up as the parse
  double total = 0;
  for (auto _ : State) {
    auto t0 = std::chrono::steady_clock::now();
    {
      TComPtr<IDispatch> ns = LoggedOn();
      TComPtr<IDispatch> items = Obj(Obj(ns.Get(), "GetDefaultFolder", {9}).Get(), "Items");
      benchmark::DoNotOptimize(DispGet(items.Get(), "Count").AsInteger());
      double t = Seconds(t0);
      total += t;
      State.SetIterationTime(t);
      DispCall(ns.Get(), "Logoff");
    }  // the last client gone, the next logon reads the file afresh
  }
  Report(State, total);
}

void MonthReadServer(benchmark::State& State) {
  Scale();
  TComPtr<IDispatch> ns = LoggedOn();
  TComPtr<IDispatch> folder = Obj(ns.Get(), "GetDefaultFolder", {9});
  double total = 0;
  int shown = 0;
  for (auto _ : State) {
    auto t0 = std::chrono::steady_clock::now();
    TComPtr<IDispatch> items = Obj(folder.Get(), "Items");
    DispCall(items.Get(), "Sort", {"[Start]", TOleVariant::Omitted()});
    DispPut(items.Get(), "IncludeRecurrences", true);
    TComPtr<IDispatch> month =
        Obj(items.Get(), "Restrict", {TGVOutlookCalendar::RangeFilter(MonthFrom, MonthTo)});
    DispCall(month.Get(), "Sort", {"[Start]", TOleVariant::Omitted()});
    shown = DispGet(month.Get(), "Count").AsInteger();
    for (int i = 1; i <= shown; ++i) {
      TComPtr<IDispatch> a = Obj(month.Get(), "Item", {i});
      for (const char* field : {"EntryID", "Subject", "Start", "End", "AllDayEvent", "BusyStatus"})
        benchmark::DoNotOptimize(DispGet(a.Get(), field));
    }
    double t = Seconds(t0);
    total += t;
    State.SetIterationTime(t);
  }
  State.counters["items"] = shown;
  Report(State, total);
  DispCall(ns.Get(), "Logoff");
}

void MonthReadSource(benchmark::State& State) {
  Scale();
  TGVOutlookSource* source = New<TGVOutlookSource>(nullptr);
  source->SetProfile(Profile);
  source->SetPassword(Password);
  TGVOutlookCalendar* calendar = source->Calendars()->Add();
  calendar->SetFolderPath("Bench\\Calendar");
  source->SetActive(true);
  double total = 0;
  int shown = 0;
  for (auto _ : State) {
    auto t0 = std::chrono::steady_clock::now();
    calendar->ReadItems(MonthFrom, MonthTo);
    double t = Seconds(t0);
    total += t;
    State.SetIterationTime(t);
    shown = source->Count();
    calendar->DeleteItems();
  }
  State.counters["items"] = shown;
  Report(State, total);
  source->SetActive(false);
  source->Free();
}

void SaveOne(benchmark::State& State) {
  Scale();
  TComPtr<IDispatch> ns = LoggedOn();
  TComPtr<IDispatch> items = Obj(Obj(ns.Get(), "GetDefaultFolder", {9}).Get(), "Items");
  TComPtr<IDispatch> some =
      Obj(items.Get(), "Restrict", {TGVOutlookCalendar::RangeFilter(MonthFrom, MonthTo)});
  TComPtr<IDispatch> a = Obj(some.Get(), "Item", {1});
  int n = 0;
  auto save = [&] {
    DispPut(a.Get(), "Subject", "Saved " + std::to_string(++n));
    DispCall(a.Get(), "Save");
  };
  double parsePeak = PeakMB(ParseWithLibical), savePeak = PeakMB(save);
  double total = 0;
  for (auto _ : State) {
    auto t0 = std::chrono::steady_clock::now();
    save();
    double t = Seconds(t0);
    total += t;
    State.SetIterationTime(t);
  }
  State.counters["peak_MB"] = savePeak;
  State.counters["parse_peak_MB"] = parsePeak;
  Report(State, total);
  DispCall(ns.Get(), "Logoff");
}

}  // namespace

BENCHMARK(LogOn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MonthReadServer)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MonthReadSource)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SaveOne)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
