// Costs of a source's item list and request cache.
//   AddItemsInBracketThenRead/N  N AddItem calls in one update bracket, then a walk in order;
//                                per_item is the cost per item.
//   SingleItemChange/N           one item of N changes its start, then the list is read.
//   RequestCovered/1000          a request inside the last of 1,000 cached ranges.
//   RequestAcross/1000           a request over 1,000 cached ranges, asking for the 1,001 gaps.
#include <benchmark/benchmark.h>

#include <random>
#include <utility>
#include <vector>

#include "GVPlanners.h"

using namespace vcl;

namespace {

std::vector<std::pair<TDateTime, TDateTime>> RandomTimes(int N) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> day(45000, 45365), length(0, 0.5);
  std::vector<std::pair<TDateTime, TDateTime>> times;
  for (int i = 0; i < N; ++i) {
    TDateTime start = day(rng);
    times.push_back({start, start + length(rng)});
  }
  return times;
}

TGVPlannerSource* FilledSource(const std::vector<std::pair<TDateTime, TDateTime>>& Times) {
  TGVPlannerSource* source = New<TGVPlannerSource>(nullptr);
  source->BeginUpdate();
  for (const auto& [start, end] : Times) source->AddItem("", "Item", start, end, false, false, clNone, bsBusy);
  source->EndUpdate();
  return source;
}

double ReadAll(const TGVCustomSource* Source) {
  double sum = 0;
  for (int i = 0; i < Source->Count(); ++i) sum += Source->Items(i)->StartTime();
  return sum;
}

void AddItemsInBracketThenRead(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  const auto times = RandomTimes(n);
  for (auto _ : State) {
    TGVPlannerSource* source = FilledSource(times);
    benchmark::DoNotOptimize(ReadAll(source));
    State.PauseTiming();
    source->Free();
    State.ResumeTiming();
  }
  State.counters["per_item"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void SingleItemChange(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  TGVPlannerSource* source = FilledSource(RandomTimes(n));
  std::vector<TGVPlanItem*> items;
  for (int i = 0; i < n; ++i) items.push_back(source->Items(i));
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> day(45000, 45365);
  for (auto _ : State) {
    TGVPlanItem* item = items[rng() % items.size()];
    item->SetStartTime(day(rng));
    benchmark::DoNotOptimize(source->Items(n / 2));
  }
  source->Free();
}

// A source that has asked for the ranges [2i, 2i+1] of i = 0 .. N-1.
TGVPlannerSource* CachedSource(int N) {
  TGVPlannerSource* source = New<TGVPlannerSource>(nullptr);
  for (int i = 0; i < N; ++i) source->RequestItems(2 * i, 2 * i + 1);
  return source;
}

void RequestCovered(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  TGVPlannerSource* source = CachedSource(n);
  int asked = 0;
  source->OnRequestItems = [&](TObject*, TDateTime, TDateTime) { ++asked; };
  for (auto _ : State) source->RequestItems(2 * (n - 1) + 0.25, 2 * (n - 1) + 0.75);
  if (asked != 0) State.SkipWithError("a covered range was asked for");
  source->Free();
}

void RequestAcross(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  int asked = 0;
  for (auto _ : State) {
    State.PauseTiming();
    TGVPlannerSource* source = CachedSource(n);
    source->OnRequestItems = [&](TObject*, TDateTime, TDateTime) { ++asked; };
    State.ResumeTiming();
    source->RequestItems(-1, 2 * n + 1);
    State.PauseTiming();
    source->Free();
    State.ResumeTiming();
  }
  State.counters["pieces"] = benchmark::Counter(asked, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(AddItemsInBracketThenRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SingleItemChange)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(RequestCovered)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(RequestAcross)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
