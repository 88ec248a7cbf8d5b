// Merging a long path list into an IDE's search path, as an install with many directories does,
// against a plain pass over the same entries (split, one hash look-up each, join) in the same run.
// "vs_plain" is the merge's time over the plain pass's; it stays flat as the list grows when the
// merge is linear.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_set>

#include "EnlisterMain.h"
#include "controls/Host.h"

namespace {

std::string PathList(int N, const char* Stem) {
  std::string list;
  for (int i = 0; i < N; ++i) list += (i ? ";" : "") + std::string(Stem) + std::to_string(i) + "\\Lib";
  return list;
}

// The baseline: the same entries split, looked up once each and joined.
std::string PlainPass(const std::string& Path, const std::string& Items) {
  std::unordered_set<std::string> seen;
  std::string out;
  for (const std::string* list : {&Path, &Items})
    for (const std::string& piece : enlister::SplitPathList(*list))
      if (!piece.empty() && seen.insert(piece).second) out += (out.empty() ? "" : ";") + piece;
  return out;
}

void BM_MergeAll(benchmark::State& State) {
  static enlister::TMainForm* form = [] {
    vcl::HeadlessHost();
    auto* f = vcl::New<enlister::TMainForm>(nullptr);
    f->SetMode(true, false);
    return f;
  }();
  int n = static_cast<int>(State.range(0));
  std::string path = PathList(n / 2, "C:\\IDE\\");
  std::string items = PathList(n, "C:\\Pkg\\");
  double merge = 0, plain = 0;
  for (auto _ : State) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(form->MergeAll(path, items));
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(PlainPass(path, items));
    auto t2 = std::chrono::steady_clock::now();
    merge += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
    State.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  State.counters["vs_plain"] = merge / plain;
  State.counters["ns_per_path"] = 1e9 * merge / static_cast<double>(State.iterations()) / n;
}

}  // namespace

BENCHMARK(BM_MergeAll)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
