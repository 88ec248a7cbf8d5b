// Reading a form of N sibling components and freeing it: owning, naming and notifying stay
// linear per component, so the whole grows no faster than the owner's notification walk.
#include <benchmark/benchmark.h>

#include <string>

#include "classes/Streaming.h"

using namespace vcl;

namespace {

class TBenchPart : public TComponent {};

void Register() {
  static bool done = [] {
    DefineClass<TBenchPart, TComponent>();
    return true;
  }();
  (void)done;
}

std::string FormOf(int N) {
  std::string text = "object Form1: TBenchPart\n";
  for (int i = 0; i < N; ++i) text += "  object Part" + std::to_string(i) + ": TBenchPart\n  end\n";
  return text + "end\n";
}

void BM_ReadSiblings(benchmark::State& State) {
  Register();
  std::string text = FormOf(static_cast<int>(State.range(0)));
  for (auto _ : State) {
    TComponent* root = ReadComponentText(text);
    benchmark::DoNotOptimize(root);
    root->Free();
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_ReadSiblings)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_OwnSiblings(benchmark::State& State) {
  for (auto _ : State) {
    TComponent* owner = New<TComponent>(nullptr);
    for (int i = 0; i < State.range(0); ++i) New<TComponent>(owner)->SetName("Part" + std::to_string(i));
    owner->Free();
  }
}
BENCHMARK(BM_OwnSiblings)->Arg(1000)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
