// Relayout of one week row of daily cells (as the month view keeps it) holding N items, a fifth
// of them all-day over one to three days, the rest timed, one to three hours long.
//
// Each iteration lays the container out again (Change) and, as the baseline, sorts the same
// display items, shuffled, by the container's order. Counters:
//   ns_per_item         the relayout's cost per item;
//   per_item_vs_1k      that cost over the cost at 1,000 items (flat when the relayout is
//                       linear-logarithmic, within 2 from 1,000 to 10,000);
//   vs_sort             the relayout's time over the baseline's;
//   vs_sort_vs_1k       vs_sort over its value at 1,000 items: the same ratio, steadier on a
//                       loaded machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <vector>

#include "GVPlanners.h"

using namespace vcl;

namespace {

struct TCosts {
  double PerItem = 0, VsSort = 0;
};
std::map<int, TCosts> Measured;

void BM_RelayoutWeek(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  std::mt19937 rng(4711);
  auto pick = [&](int k) { return static_cast<int>(rng() % static_cast<unsigned>(k)); };
  const TDateTime monday = EncodeDate(2024, 6, 3);
  std::vector<TGVPlanItem*> plans;
  TGVDisplayItems* week = New<TGVDisplayItems>();
  week->SetCellStart(monday);
  week->BeginUpdate();
  for (int i = 0; i < n; ++i) {
    TGVPlanItem* p = New<TGVPlanItem>();
    const bool allDay = i % 5 == 0;
    const TDateTime day = monday + pick(7);
    const TDateTime start = allDay ? day : day + (7 + pick(11)) / 24.0 + pick(4) * 0.25 / 24.0;
    p->SetTitle("Meeting " + std::to_string(i));
    p->SetStartTime(start);
    p->SetEndTime(allDay ? day + 1 + pick(3) : start + (1 + pick(3)) / 24.0);
    p->SetAllDayEvent(allDay);
    plans.push_back(p);
    week->Add(p, 0);
  }
  week->EndUpdate();
  std::vector<TGVDisplayItem*> shuffled;
  for (int i = 0; i < n; ++i) shuffled.push_back(week->Items(i));
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  std::vector<TGVDisplayItem*> sorted;
  double layout = 0, sort = 0;
  for (auto _ : State) {
    sorted = shuffled;
    const auto t0 = std::chrono::steady_clock::now();
    week->Change(nullptr);
    const auto t1 = std::chrono::steady_clock::now();
    std::sort(sorted.begin(), sorted.end(),
              [](const TGVDisplayItem* A, const TGVDisplayItem* B) { return CompareDisplayItems(A, B) < 0; });
    const auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(week->Items(n - 1)->LaneCount());
    benchmark::DoNotOptimize(sorted.front());
    layout += std::chrono::duration<double>(t1 - t0).count();
    sort += std::chrono::duration<double>(t2 - t1).count();
    State.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const TCosts costs{1e9 * layout / static_cast<double>(State.iterations()) / n, layout / sort};
  Measured[n] = costs;
  State.counters["ns_per_item"] = costs.PerItem;
  State.counters["vs_sort"] = costs.VsSort;
  State.counters["lanes"] = week->Items(n - 1)->LaneCount();
  if (auto base = Measured.find(1000); base != Measured.end()) {
    State.counters["per_item_vs_1k"] = costs.PerItem / base->second.PerItem;
    State.counters["vs_sort_vs_1k"] = costs.VsSort / base->second.VsSort;
  }
  week->Free();
  for (TGVPlanItem* p : plans) p->Free();
}

}  // namespace

// The sizes run in this order, so the 1,000-item case is measured first.
BENCHMARK(BM_RelayoutWeek)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
