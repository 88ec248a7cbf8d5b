// The planner application's frame: a full repaint of its day view's week at 1920 x 1080 with
// 1,000 items from its SQLite calendar.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "PlannerApp.h"

namespace {

void BM_PlannerAppWeekRepaint(benchmark::State& State) {
  char folder[] = "/tmp/bench_planner_app_XXXXXX";
  if (!mkdtemp(folder)) {
    State.SkipWithError("no temporary folder");
    return;
  }
  const std::string database = std::string(folder) + "/bench.sqlite";
  {
    vcl::TOwned<planner_app::TPlannerForm> form = planner_app::OpenBenchForm(database);
    for (auto _ : State) form->DayView()->Repaint();
    State.counters["items"] = form->Calendar()->Count();
  }
  std::remove(database.c_str());
  rmdir(folder);
}
BENCHMARK(BM_PlannerAppWeekRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
