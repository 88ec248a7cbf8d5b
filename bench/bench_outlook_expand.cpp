// Month reads of an Outlook calendar file with recurring series whose COUNT runs far ahead:
//   MonthRead  reads a month (each series expanded within it) of a calendar holding, besides
//              20 single appointments, one minutely series of 100,000,000 occurrences from the
//              year 1 and one twice-daily series (BYHOUR, so it cannot be stepped by
//              arithmetic) of 100,000 from 2000; the baseline is a month of the same calendar
//              without the two series. vs_plain is the ratio of the two times (after the first
//              read, which counts the twice-daily series once).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace

BENCHMARK(MonthRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
