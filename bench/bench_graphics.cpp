// One frame of planner-like painting on a full-HD raster: 2,000 filled and framed rectangles
// and 2,000 single-line texts drawn with DrawTextA through Pango.
#include <benchmark/benchmark.h>

#include <vector>

#include "graphics/Canvases.h"
#include "graphics/WinGdi.h"

using namespace vcl;

namespace {

struct TItem {
  TRect R;
  TColor Color;
  std::string Text;
};

std::vector<TItem> MakeItems() {
  std::vector<TItem> items;
  uint32_t seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  for (int i = 0; i < 2000; ++i) {
    int x = next(1800), y = next(1040);
    items.push_back({Bounds(x, y, 20 + next(100), 12 + next(30)), static_cast<TColor>(next(0xFFFFFF)),
                     "Item " + std::to_string(i % 500) + " meeting"});
  }
  return items;
}

void BM_PaintFrame(benchmark::State& State) {
  std::vector<TItem> items = MakeItems();
  TRasterCanvas* c = New<TRasterCanvas>(1920, 1080);
  c->SetTextEngine(tePango);
  c->Pen()->SetColor(clGray);
  for (auto _ : State) {
    c->Brush()->SetStyle(bsSolid);
    for (const TItem& it : items) {
      c->Brush()->SetColor(it.Color);
      c->Rectangle(it.R);
    }
    c->Brush()->SetStyle(bsClear);
    HDC dc = c->Handle();
    for (const TItem& it : items) {
      TRect r = it.R;
      DrawTextA(dc, it.Text, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    benchmark::DoNotOptimize(c->Pixel(0, 0));
  }
  c->Free();
}

}  // namespace

BENCHMARK(BM_PaintFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
