// Month reads of an Outlook calendar file with recurring series whose COUNT runs far ahead:
//   MonthRead  reads a month (each series expanded within it) of a calendar holding, besides
//              20 single appointments, one minutely series of 100,000,000 occurrences from the
//              year 1 and one twice-daily series (BYHOUR, so it cannot be stepped by
//              arithmetic) of 100,000 from 2000; the baseline is a month of the same calendar
//              without the two series. vs_plain is the ratio of the two times (after the first
//              read, which counts the twice-daily series once).
//   ManyOverrides  logs on to a calendar of one daily series with 100,000 overrides (each
//              occurrence moved by an hour) and reads it; vs_parse is the ratio to libical's
//              own parse of the same text in the same run.
//   BigZone    logs on to a calendar whose VTIMEZONE has 10,000 parts with yearly rules from
//              1601 (read as an error naming the file); vs_parse as above.
//   MonthOfMany/0  a month of a calendar of 100,000 single appointments over five years (about
//              1,650 in the month), read after log-on through the automation interface
//              (Restrict, Sort, Count, each item's subject and times) ; /1 the same month read
//              by an Outlook source's calendar (ReadItems).
#include <benchmark/benchmark.h>
#include <libical/ical.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "GVOutSrc.h"
#include "com/ComObj.h"
#include "controls/Host.h"
#include "outlook/OutlookServer.h"
#include "outlook/OutlookStore.h"

using namespace vcl;
using namespace gvoutlook;

namespace {

std::string Event(int I, const std::string& Start, const std::string& Rest) {
  return "BEGIN:VEVENT\r\nUID:e" + std::to_string(I) + "\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Event " +
         std::to_string(I) + "\r\nDTSTART:" + Start + "\r\nDURATION:PT30M\r\n" + Rest + "END:VEVENT\r\n";
}

// A calendar folder "Bench\Folder" holding 20 single appointments and, WithSeries, the two series.
void WriteCalendar(const std::string& Dir, const std::string& Folder, bool WithSeries) {
  CreateFolder(Dir, "Bench\\" + Folder, 1);
  std::string text = "BEGIN:VCALENDAR\r\nPRODID:-//Bench//EN\r\nVERSION:2.0\r\n";
  for (int i = 0; i < 20; ++i) text += Event(i, "202403" + std::to_string(10 + i) + "T090000", "");
  if (WithSeries) {
    text += Event(100, "00010101T000000", "RRULE:FREQ=MINUTELY;COUNT=100000000\r\n");
    text += Event(101, "20000101T000000", "RRULE:FREQ=DAILY;BYHOUR=9,17;COUNT=100000\r\n");
  }
  text += "END:VCALENDAR\r\n";
  std::ofstream(CalendarFile(Dir, "Bench\\" + Folder), std::ios::binary | std::ios::trunc) << text;
}

std::size_t ReadMonth(TStoreSet& Set, TFolder* Folder) {
  std::size_t n = 0;
  for (const TAppointmentData& a : Set.Items(Folder))
    n += Set.Expand(Folder, a, EncodeDate(2024, 3, 1), EncodeDate(2024, 4, 1)).size();
  return n;
}

TFolder* FolderOf(TStoreSet& Set, const std::string& Name) {
  for (TStore* s : Set.Stores())
    for (auto& f : s->Folders)
      if (f->Name == Name) return f.get();
  return nullptr;
}

void MonthRead(benchmark::State& State) {
  std::string dir = (std::filesystem::temp_directory_path() / "gvbench-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    State.SkipWithError("no temporary folder");
    return;
  }
  CreateStore(dir, "Bench", true);
  WriteCalendar(dir, "Series", true);
  WriteCalendar(dir, "Plain", false);
  TStoreSet set(dir);
  set.Rescan();
  TFolder* series = FolderOf(set, "Series");
  TFolder* plain = FolderOf(set, "Plain");
  benchmark::DoNotOptimize(ReadMonth(set, series));  // the first read counts what it can keep
  double withSeries = 0, baseline = 0;
  for (auto _ : State) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ReadMonth(set, series));
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ReadMonth(set, plain));
    auto t2 = std::chrono::steady_clock::now();
    withSeries += std::chrono::duration<double>(t1 - t0).count();
    baseline += std::chrono::duration<double>(t2 - t1).count();
    State.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  State.counters["vs_plain"] = withSeries / baseline;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// A store in a temporary folder whose calendar "Bench\\Calendar" holds Text; removed with it.
struct TBenchStore {
  std::string Dir;
  explicit TBenchStore(const std::string& Text) {
    Dir = (std::filesystem::temp_directory_path() / "gvbench-XXXXXX").string();
    if (!mkdtemp(Dir.data())) throw std::runtime_error("no temporary folder");
    CreateStore(Dir, "Bench", true);
    std::ofstream(CalendarFile(Dir, "Bench\\Calendar"), std::ios::binary | std::ios::trunc) << Text;
  }
  ~TBenchStore() {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
};

// Logs on to the store afresh and reads the calendar: its appointments, or 0 for an error.
std::size_t LogOnAndRead(const std::string& Dir) {
  TStoreSet set(Dir);
  set.Rescan();
  try {
    return set.Items(FolderOf(set, "Calendar")).size();
  } catch (const EOleSysError&) {
    return 0;
  }
}

// Times a fresh log-on's read of Text against libical's parse of it.
void ReadAgainstParse(benchmark::State& State, const std::string& Text) {
  TBenchStore store(Text);
  double read = 0, parse = 0;
  for (auto _ : State) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(LogOnAndRead(store.Dir));
    auto t1 = std::chrono::steady_clock::now();
    icalcomponent* c = icalparser_parse_string(Text.c_str());
    benchmark::DoNotOptimize(c);
    icalcomponent_free(c);
    auto t2 = std::chrono::steady_clock::now();
    read += std::chrono::duration<double>(t1 - t0).count();
    parse += std::chrono::duration<double>(t2 - t1).count();
    State.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  State.counters["vs_parse"] = read / parse;
}

void ManyOverrides(benchmark::State& State) {
  constexpr int N = 100000;
  std::string text = "BEGIN:VCALENDAR\r\nPRODID:-//Bench//EN\r\nVERSION:2.0\r\n" +
                     Event(0, "20000101T090000", "RRULE:FREQ=DAILY;COUNT=" + std::to_string(N) + "\r\n");
  for (int i = 0; i < N; ++i) {
    std::string day = FormatDateTime("yyyymmdd", EncodeDate(2000, 1, 1) + i);
    text += "BEGIN:VEVENT\r\nUID:e0\r\nDTSTAMP:20240101T000000Z\r\nRECURRENCE-ID:" + day +
            "T090000\r\nDTSTART:" + day + "T100000\r\nDURATION:PT30M\r\nEND:VEVENT\r\n";
  }
  ReadAgainstParse(State, text + "END:VCALENDAR\r\n");
}

void BigZone(benchmark::State& State) {
  std::string text =
      "BEGIN:VCALENDAR\r\nPRODID:-//Bench//EN\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:Big\r\n";
  for (int i = 0; i < 10000; ++i)
    text += i % 2 ? "BEGIN:STANDARD\r\nDTSTART:16010101T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
                    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
                  : "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
                    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\n";
  text += "END:VTIMEZONE\r\n" + Event(0, "20240304T090000", "") + "END:VCALENDAR\r\n";
  text.replace(text.find("DTSTART:20240304T090000"), 23, "DTSTART;TZID=Big:20240304T090000");
  ReadAgainstParse(State, text);
}

void MonthOfMany(benchmark::State& State) {
  std::string text = "BEGIN:VCALENDAR\r\nPRODID:-//Bench//EN\r\nVERSION:2.0\r\n";
  for (int i = 0; i < 100000; ++i) {
    TDateTime start = EncodeDate(2022, 1, 1) + (i * 1826.0) / 100000 + (i % 9) / 24.0;
    text += Event(i, FormatDateTime("yyyymmdd", start) + "T" + FormatDateTime("hhnnss", start), "");
  }
  TBenchStore store(text + "END:VCALENDAR\r\n");
  HeadlessHost()->Reset(EncodeDate(2024, 3, 4));
  RegisterOutlookServer({store.Dir, "Bench", ""});
  const TDateTime from = EncodeDate(2024, 3, 1), to = EncodeDate(2024, 4, 1);
  std::size_t n = 0;
  if (State.range(0) == 0) {
    TComPtr<IDispatch> app = CreateOleObject(CLASS_OutlookApplication);
    TComPtr<IDispatch> ns = DispCall(app.Get(), "GetNamespace", {"MAPI"}).AsDispatch();
    DispCall(ns.Get(), "Logon", {"Bench", "", false, TOleVariant::Omitted()});
    TComPtr<IDispatch> folder = DispCall(ns.Get(), "GetDefaultFolder", {olFolderCalendar}).AsDispatch();
    for (auto _ : State) {
      TComPtr<IDispatch> items = DispGet(folder.Get(), "Items").AsDispatch();
      DispPut(items.Get(), "IncludeRecurrences", true);
      items = DispCall(items.Get(), "Restrict", {TGVOutlookCalendar::RangeFilter(from, to)}).AsDispatch();
      DispCall(items.Get(), "Sort", {"[Start]", TOleVariant::Omitted()});
      const int count = DispGet(items.Get(), "Count").AsInteger();
      for (int i = 1; i <= count; ++i) {
        TComPtr<IDispatch> a = DispCall(items.Get(), "Item", {i}).AsDispatch();
        n += DispGet(a.Get(), "Subject").AsString().size();
        benchmark::DoNotOptimize(DispGet(a.Get(), "Start").AsDate() + DispGet(a.Get(), "End").AsDate());
      }
    }
    DispCall(ns.Get(), "Logoff");
  } else {
    TOwned<TGVOutlookSource> source(New<TGVOutlookSource>(nullptr));
    source->SetProfile("Bench");
    TGVOutlookCalendar* calendar = source->Calendars()->Add();
    calendar->SetDefaultCalendar(true);
    source->SetActive(true);
    for (auto _ : State) {
      calendar->ReadItems(from, to);
      n += static_cast<std::size_t>(source->Count());
      State.PauseTiming();
      calendar->DeleteItems();
      State.ResumeTiming();
    }
  }
  benchmark::DoNotOptimize(n);
  UnregisterOutlookServer();
}

}  // namespace

BENCHMARK(MonthOfMany)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ManyOverrides)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BigZone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MonthRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
