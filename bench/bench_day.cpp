// The day planner's week view (7 days by 3 resources, 15-minute rows) on a 1920 x 1080 control
// over a source of 100,000 items spread over a year, 1,000 of them in the week shown.
//
// Arg 0: the date moves by one week and back (request, re-read and layout); arg 1: a full
// repaint; arg 2: both.
#include <benchmark/benchmark.h>

#include <string>

#include "GVDay.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "graphics/Canvases.h"
#include "rtl/Lifetime.h"
#include "WeekSource.h"

using namespace vcl;

namespace {

class TBenchDay : public TGVDayPlanner {
public:
  void PaintOn(HDC DC) { PaintWindow(DC); }
};

using benchweek::Fill;
using benchweek::SetUpWeek;

void BM_DayWeek(benchmark::State& State) {
  const int what = static_cast<int>(State.range(0));
  SetDefaultTextEngine(tePango);
  HeadlessHost()->Reset(EncodeDate(2024, 3, 4));
  TOwned<TForm> form(New<TForm>(nullptr));
  form->SetBounds(0, 0, 1920, 1080);
  auto* source = New<TGVPlannerSource>(form.Get());
  const TDateTime week = EncodeDate(2024, 6, 3);
  Fill(source, week);
  auto* view = New<TBenchDay>(form.Get());
  SetUpWeek(view, form.Get(), source, week);
  form->Show();
  HeadlessHost()->ProcessMessages();
  TOwned<TRasterCanvas> canvas(New<TRasterCanvas>(1920, 1080));
  canvas->SetTextEngine(tePango);
  int frame = 0;
  for (auto _ : State) {
    if (what != 1) view->SetDate(week + (++frame % 2 ? 7 : 0));
    if (what != 0) {
      view->PaintOn(canvas.Get());
      benchmark::DoNotOptimize(canvas->Pixel(100, 100));
    }
  }
}

}  // namespace

BENCHMARK(BM_DayWeek)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
