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

using namespace vcl;

namespace {

class TBenchDay : public TGVDayPlanner {
public:
  void PaintOn(HDC DC) { PaintWindow(DC); }
};

const char* const Rooms[] = {"North", "South", "East"};

// 99,000 items over the year around the shown week and 1,000 inside it, one to three hours
// long, a few all-day.
void Fill(TGVPlannerSource* Source, TDateTime Week) {
  uint32_t seed = 4711;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  const TDateTime yearStart = Week - 182;
  auto add = [&](TDateTime Day, int i) {
    const double start = Day + (7 + next(11)) / 24.0 + next(4) * 0.25 / 24.0;
    const bool allDay = i % 50 == 0;
    Source->AddItem(Rooms[i % 3], "Meeting " + std::to_string(i), allDay ? Trunc(start) : start,
                    allDay ? Trunc(start) + 1 : start + (1 + next(3)) / 24.0, allDay, false,
                    static_cast<TColor>(next(0xFFFFFF)), static_cast<TGVBusyStatus>(i % 4));
  };
  auto update = UpdateGuard(Source);
  for (int i = 0; i < 99000; ++i) {
    TDateTime day = yearStart + next(365);
    while (day >= Week && day < Week + 7) day = yearStart + next(365);
    add(day, i);
  }
  for (int i = 0; i < 1000; ++i) add(Week + next(7), 99000 + i);
}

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
  view->SetParent(form.Get());
  view->SetBorderStyle(bsNone);
  view->SetBounds(0, 0, 1920, 1080);
  view->Resources()->BeginUpdate();
  for (const char* room : Rooms) view->Resources()->Add()->SetName(room);
  view->Resources()->EndUpdate();
  view->SetGroupBy(grDate);
  view->SetTimeScale(ts15Minutes);
  view->SetDate(week);
  view->SetViewMode(vmWeek);
  view->SetSource(source);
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
