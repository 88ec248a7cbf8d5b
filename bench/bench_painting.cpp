// One full repaint of a 1920 x 1080 planner view whose content paints 1,000 items with the
// base planner's helpers the way a view does: busy strip and busy part, gradient body, frame,
// glow, icons, a title of its own, and a drop shadow. Text through Pango.
//
// Arg 0: the titles stay the same from frame to frame (a repaint); arg 1: every frame has new
// titles (nothing can be reused from the frame before).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "GVPlanners.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "graphics/Canvases.h"
#include "rtl/Lifetime.h"

using namespace vcl;

namespace {

struct TBenchItem {
  TRect R;
  TColor Color;
  TGVBusyStatus Status;
  std::string Title;
};

class TBenchView : public TGVBasePlanner {
public:
  void PaintOn(HDC DC) { PaintWindow(DC); }

  void PaintContent(const TRect& Rect) override {
    TGVBasePlanner::PaintContent(Rect);
    if (!Items) return;  // the host paints the view once before the items are set
    TCanvas* c = Canvas();
    for (const TBenchItem& it : *Items) {
      const TRect& r = it.R;
      TRect strip{r.Left, r.Top, r.Left + 6, r.Bottom};
      BusyRect(c, strip, bsFree);
      BusyRect(c, TRect{strip.Left, strip.Top + 2, strip.Right, strip.Top + r.Height() / 2}, it.Status);
      FillGradientRect(c, TRect{strip.Right, r.Top, r.Right, r.Bottom}, it.Color, clWhite, false);
      c->Brush()->SetColor(clGray);
      c->FrameRect(r);
      DrawGlow(c, TRect{strip.Right, r.Top, r.Right, r.Top + 4});
      TRect text{strip.Right + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
      DrawItemIcons(c, text, Images, Icons, false);
      c->Brush()->SetStyle(bsClear);
      DrawTextA(c->Handle(), it.Title, text, DT_WORDBREAK | DT_NOPREFIX);
      c->Brush()->SetStyle(bsSolid);
      DrawShadow(c, r);
    }
  }

  std::vector<TBenchItem>* Items = nullptr;
  TCustomImageList* Images = nullptr;
  TGVPlanIcons* Icons = nullptr;
};

std::vector<TBenchItem> MakeItems() {
  std::vector<TBenchItem> items;
  uint32_t seed = 4711;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  const TGVBusyStatus statuses[4] = {bsFree, bsTentative, bsBusy, bsOutOfOffice};
  for (int i = 0; i < 1000; ++i) {
    int x = 60 + next(1700), y = 60 + next(940);
    items.push_back({Bounds(x, y, 90 + next(60), 24 + next(40)), static_cast<TColor>(next(0xFFFFFF)),
                     statuses[i % 4], {}});
  }
  return items;
}

void Retitle(std::vector<TBenchItem>& Items, int Frame) {
  int i = 0;
  for (TBenchItem& it : Items)
    it.Title = "Review " + std::to_string(Frame) + "-" + std::to_string(i++) + " of the quarterly plan";
}

void BM_PlannerFrame(benchmark::State& State) {
  const bool freshTitles = State.range(0) != 0;
  SetDefaultTextEngine(tePango);
  HeadlessHost()->Reset(EncodeDate(2024, 3, 4));
  TOwned<TForm> form(New<TForm>(nullptr));
  form->SetBounds(0, 0, 1920, 1080);
  auto* view = New<TBenchView>(form.Get());
  view->SetParent(form.Get());
  view->SetBorderStyle(bsNone);
  view->SetBounds(0, 0, 1920, 1080);
  view->SetHeaderRows(1);
  view->SetBarCols(6);
  for (int i = 0; i < 7; ++i) view->Columns()->Add()->SetHeader("Day " + std::to_string(i + 1));
  form->Show();
  HeadlessHost()->ProcessMessages();

  auto* images = New<TImageList>(form.Get());
  for (TColor col : {clRed, clGreen}) {
    TOwned<TBitmap> b(New<TBitmap>());
    b->SetPixelFormat(pf24bit);
    b->SetSize(16, 16);
    b->Canvas()->Brush()->SetColor(col);
    b->Canvas()->FillRect(TRect{0, 0, 16, 16});
    images->Add(b.Get(), nullptr);
  }
  TOwned<TGVPlanIcons> icons(New<TGVPlanIcons>());
  icons->Add(0);
  icons->Add(1);

  std::vector<TBenchItem> items = MakeItems();
  Retitle(items, 0);
  view->Items = &items;
  view->Images = images;
  view->Icons = icons.Get();
  TOwned<TRasterCanvas> canvas(New<TRasterCanvas>(1920, 1080));
  canvas->SetTextEngine(tePango);
  int frame = 0;
  for (auto _ : State) {
    if (freshTitles) {
      State.PauseTiming();
      Retitle(items, ++frame);
      State.ResumeTiming();
    }
    view->PaintOn(canvas.Get());
    benchmark::DoNotOptimize(canvas->Pixel(100, 100));
  }
}

}  // namespace

BENCHMARK(BM_PlannerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
