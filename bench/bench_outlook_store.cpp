// The calendar store over a calendar of 100,000 appointments (about 15 MB), each against
// libical's own parse of the same text in the same run:
//   LogOn    reads the calendar file into a fresh store (what a log-on's first Items does);
//            vs_parse is its time over the time of icalparser_parse_string and icalcomponent_free
//            of the file's text (Parse, measured alike in the same run).
//   SaveOne  changes one appointment's subject and saves it (the file is read again, the event
//            spliced in, the file replaced); vs_parse as above, vs_read over the time of
//            reading the file's bytes (ReadBytes).
#include <benchmark/benchmark.h>
#include <libical/ical.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "outlook/OutlookServer.h"
#include "outlook/OutlookStore.h"

using namespace vcl;
using namespace gvoutlook;

namespace {

constexpr int Appointments = 100000;

// A store folder with the store "Bench" whose calendar holds the appointments; removed at exit.
struct TBenchStore {
  std::string Dir, File, Text;
  TBenchStore() {
    Dir = (std::filesystem::temp_directory_path() / "gvbench-XXXXXX").string();
    if (!mkdtemp(Dir.data())) return;
    CreateStore(Dir, "Bench", true);
    File = CalendarFile(Dir, "Bench\\Calendar");
    std::ostringstream out;
    out << "BEGIN:VCALENDAR\r\nPRODID:-//Bench//EN\r\nVERSION:2.0\r\n";
    for (int i = 0; i < Appointments; ++i) {
      int day = i % 365, month = 1 + day / 31 % 12, mday = 1 + day % 28, hour = 8 + i % 9;
      char times[64];
      std::snprintf(times, sizeof times, "DTSTART:2024%02d%02dT%02d0000\r\nDTEND:2024%02d%02dT%02d3000\r\n",
                    month, mday, hour, month, mday, hour);
      out << "BEGIN:VEVENT\r\nUID:appointment-" << i
          << "@bench\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Appointment " << i << "\r\n"
          << times << "END:VEVENT\r\n";
    }
    out << "END:VCALENDAR\r\n";
    Text = out.str();
    std::ofstream(File, std::ios::binary | std::ios::trunc) << Text;
  }
  ~TBenchStore() {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
};

TBenchStore& Bench() {
  static TBenchStore store;
  return store;
}

TFolder* CalendarOf(TStoreSet& Set) {
  for (TStore* s : Set.Stores())
    for (auto& f : s->Folders)
      if (f->Calendar) return f.get();
  return nullptr;
}

double Seconds(const std::function<void()>& Action) {
  auto t0 = std::chrono::steady_clock::now();
  Action();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double ParseSeconds() {
  return Seconds([] {
    icalcomponent* c = icalparser_parse_string(Bench().Text.c_str());
    benchmark::DoNotOptimize(c);
    icalcomponent_free(c);
  });
}

void Parse(benchmark::State& State) {
  for (auto _ : State) State.SetIterationTime(ParseSeconds());
}

void ReadBytes(benchmark::State& State) {
  for (auto _ : State) {
    State.SetIterationTime(Seconds([] {
      std::ifstream in(Bench().File, std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      benchmark::DoNotOptimize(s.str().size());
    }));
  }
}

void LogOn(benchmark::State& State) {
  double mine = 0, theirs = 0;
  for (auto _ : State) {
    TStoreSet set(Bench().Dir);
    set.Rescan();
    TFolder* folder = CalendarOf(set);
    double t = Seconds([&] { benchmark::DoNotOptimize(set.Items(folder).size()); });
    State.SetIterationTime(t);
    mine += t;
    theirs += ParseSeconds();
  }
  State.counters["vs_parse"] = mine / theirs;
}

void SaveOne(benchmark::State& State) {
  TStoreSet set(Bench().Dir);
  set.Rescan();
  TFolder* folder = CalendarOf(set);
  TAppointmentData a = set.Items(folder)[Appointments / 2];
  double mine = 0, parse = 0, read = 0;
  int n = 0;
  for (auto _ : State) {
    a.Subject = "Saved " + std::to_string(++n);
    double t = Seconds([&] { set.SaveItem(folder, a); });
    State.SetIterationTime(t);
    mine += t;
    parse += ParseSeconds();
    read += Seconds([] {
      std::ifstream in(Bench().File, std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      benchmark::DoNotOptimize(s.str().size());
    });
  }
  State.counters["vs_parse"] = mine / parse;
  State.counters["vs_read"] = mine / read;
}

}  // namespace

BENCHMARK(Parse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadBytes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LogOn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SaveOne)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
