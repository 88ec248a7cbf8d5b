// Memory of an in-memory source's items: 1,000,000 items with 25-character titles added,
// accepted and read in order, against the same values held in plain structs (one allocation
// each, pointers in a vector) in the same run. Heap bytes come from mallinfo2 before and
// after, so every allocation counts with its malloc overhead. "bytes_per_item" is the
// source's, "plain_per_item" the baseline's, "vs_plain" the ratio.
//   Items/N          items as AddItem makes them.
//   ChangedItems/N   the same after one change to every item, then Revert (its copy gone)
//   IconItems/N      the same with one icon per item (the icon list made on first use).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "GVPlanners.h"

using namespace vcl;

namespace {

std::size_t HeapInUse() {
  malloc_trim(0);
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;  // small blocks and the mapped ones (large vectors)
}

// A 25-character title for item I.
std::string TitleOf(int I) {
  std::string t = "Appointment no. " + std::to_string(I);
  t.resize(25, '.');
  return t;
}

struct TPlainItem {
  std::string Title;
  std::string Resource;
  TDateTime StartTime = 0;
  TDateTime EndTime = 0;
  TColor Color = clNone;
  TGVBusyStatus BusyStatus = bsBusy;
  bool AllDayEvent = false;
  bool IsPrivate = false;
  bool ReadOnly = false;
};

TDateTime StartOf(int I) { return 45000 + I / 24 + (I % 24) / 24.0; }

double PlainBytesPerItem(int N) {
  std::size_t before = HeapInUse();
  std::vector<std::unique_ptr<TPlainItem>> items;
  for (int i = 0; i < N; ++i) {
    auto item = std::make_unique<TPlainItem>();
    item->Title = TitleOf(i);
    item->StartTime = StartOf(i);
    item->EndTime = item->StartTime + 0.04;
    items.push_back(std::move(item));
  }
  std::size_t after = HeapInUse();
  benchmark::DoNotOptimize(items.data());
  return static_cast<double>(after - before) / N;
}

enum TUse { uAsAdded, uChanged, uIcons };

double SourceBytesPerItem(int N, TUse Use) {
  std::size_t before = HeapInUse();
  TGVPlannerSource* source = New<TGVPlannerSource>(nullptr);
  source->BeginUpdate();
  for (int i = 0; i < N; ++i) {
    TDateTime start = StartOf(i);
    TGVPlanItem* item = source->AddItem("", TitleOf(i), start, start + 0.04, false, false, clNone, bsBusy);
    if (Use == uChanged) {
      item->SetTitle("Changed");
      item->Revert();
    } else if (Use == uIcons) {
      item->Icons()->Add(1);
    }
  }
  source->EndUpdate();
  benchmark::DoNotOptimize(source->Items(N - 1));
  std::size_t after = HeapInUse();
  source->Free();
  return static_cast<double>(after - before) / N;
}

void Measure(benchmark::State& State, TUse Use) {
  int n = static_cast<int>(State.range(0));
  double items = 0, plain = 0;
  for (auto _ : State) {
    items = SourceBytesPerItem(n, Use);
    plain = PlainBytesPerItem(n);
  }
  State.counters["bytes_per_item"] = items;
  State.counters["plain_per_item"] = plain;
  State.counters["vs_plain"] = items / plain;
}

void BM_Items(benchmark::State& State) { Measure(State, uAsAdded); }
void BM_ChangedItems(benchmark::State& State) { Measure(State, uChanged); }
void BM_IconItems(benchmark::State& State) { Measure(State, uIcons); }

}  // namespace

BENCHMARK(BM_Items)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangedItems)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconItems)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
