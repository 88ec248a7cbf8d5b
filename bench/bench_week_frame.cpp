// The day planner's week frame (7 days by 3 resources, 15-minute rows, 1920 x 1080) over a
// source of 100,000 items spread over a year, 1,000 of them in the week shown, against a plain
// painter of the same layout in the same run.
//
// BM_WeekFrame/items:N: the week holds N items (100, 1,000 or 10,000); one frame is a relayout
// of the week (the date comes back from the next week, which is not timed) and a full repaint.
// Each iteration paints one frame with the planner and two with the plain painter after the
// same relayout, which draws the same layout's boxes and texts straight with Cairo and Pango:
// the column backgrounds and row lines, each item's body, busy strip and outline, its title
// wrapped into its box, and the captions and ruler labels; the second of them its fills and
// lines only. Counters (thread CPU time): frame_ms, plain_ms, fills_ms, ratio (frame / plain)
// and ratio_fills (frame / fills).
//
// BM_WeekScale: the frame of the week of 10,000 items against that of 1,000, each iteration
// one of each. Counters: ms_1000, ms_10000 and ratio (10,000 / 1,000).
//
// BM_FirstFrame: a newly made view (the same source) shown and painted by the host, against
// the repaint the host makes after it is invalidated. Counters: first_ms, repaint_ms and ratio
// (first / repaint). cold=0: the process's text caches are warm from the frames before;
// cold=1: every text cache is emptied before each first frame (the source stays as it was);
// BM_FirstFrameNewProcess: each sample is a new process that makes the source and paints its
// first frame and one repaint, everything cold.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "GVDay.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "graphics/Canvases.h"
#include "graphics/WordCache.h"
#include "rtl/Lifetime.h"
#include "ThreadClock.h"
#include "WeekSource.h"

using namespace vcl;

namespace {

// The thread's CPU time, so that a loaded machine taking the processor away does not count.
struct TClock {
  static double now() { return benchclock::NowMs(); }
};

double Ms(double From, double To) { return To - From; }

class TBenchDay : public TGVDayPlanner {
public:
  void PaintOn(HDC DC) { PaintWindow(DC); }
};

using benchweek::Fill;
using benchweek::Rooms;
using benchweek::SetUpWeek;

const TDateTime Week = EncodeDate(2024, 6, 3);

// The form and the source, made once for every benchmark; InWeek items in the week shown.
struct TScene {
  explicit TScene(int InWeek = 1000) {
    SetDefaultTextEngine(tePango);
    HeadlessHost()->Reset(EncodeDate(2024, 3, 4));
    Form.Reset(New<TForm>(nullptr));
    Form->SetBounds(0, 0, 1920, 1080);
    Source = New<TGVPlannerSource>(Form.Get());
    Fill(Source, Week, InWeek);
    Form->Show();
  }
  TBenchDay* NewView() {
    auto* view = New<TBenchDay>(Form.Get());
    SetUpWeek(view, Form.Get(), Source, Week);
    return view;
  }
  TOwned<TForm> Form;
  TGVPlannerSource* Source = nullptr;
};

// Made on first use and kept to the end of the program (the host goes before static objects).
TScene& Scene(int InWeek = 1000) {
  static std::map<int, TScene*> scenes;
  TScene*& scene = scenes[InWeek];
  if (!scene) scene = new TScene(InWeek);
  return *scene;
}

// Draws the view's current layout straight with Cairo and Pango onto Surface.
class TPlainPainter {
public:
  TPlainPainter() {
    FDesc = pango_font_description_from_string("Sans");
    pango_font_description_set_absolute_size(FDesc, 11 * PANGO_SCALE);
    FBig = pango_font_description_copy(FDesc);
    pango_font_description_set_absolute_size(FBig, 22 * PANGO_SCALE);
  }
  ~TPlainPainter() {
    pango_font_description_free(FDesc);
    pango_font_description_free(FBig);
  }
  TPlainPainter(const TPlainPainter&) = delete;
  TPlainPainter& operator=(const TPlainPainter&) = delete;

  // Texts false: the fills and lines alone.
  void Paint(TBenchDay* View, cairo_surface_t* Surface, bool Texts = true) {
    cairo_t* cr = cairo_create(Surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, FDesc);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    auto text = [&](const std::string& S, const TRect& R, bool Wrap) {
      if (!Texts) return;
      cairo_save(cr);
      cairo_rectangle(cr, R.Left, R.Top, R.Width(), R.Height());
      cairo_clip(cr);
      pango_layout_set_width(layout, Wrap ? R.Width() * PANGO_SCALE : -1);
      pango_layout_set_text(layout, S.c_str(), static_cast<int>(S.size()));
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_move_to(cr, R.Left, R.Top);
      pango_cairo_show_layout(cr, layout);
      cairo_restore(cr);
    };
    auto fill = [&](const TRect& R, TColor C) {
      const COLORREF c = ColorToRGB(C);
      cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
      cairo_rectangle(cr, R.Left, R.Top, R.Width(), R.Height());
      cairo_fill(cr);
    };
    auto outline = [&](const TRect& R, TColor C) {
      const COLORREF c = ColorToRGB(C);
      cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
      cairo_set_line_width(cr, 1);
      cairo_rectangle(cr, R.Left + 0.5, R.Top + 0.5, R.Width() - 1, R.Height() - 1);
      cairo_stroke(cr);
    };
    const TRect content = View->ContentRect(), header = View->HeaderRect(), bar = View->BarRect();
    fill(TRect{0, 0, 1920, 1080}, clBtnFace);
    const int rowH = View->RowHeights(0);
    const int count = View->Columns()->Count();
    for (int i = 0; i < count; ++i) {
      const TGVPlannerColumn* col = View->Columns()->Items(i);
      text(Rooms[i % 3], TRect{col->Left(), header.Bottom - 18, col->Right(), header.Bottom}, false);
      if (i % 3 == 0) text(FormatDateTime("dddd dd mmmm", Week + i / 3), TRect{col->Left(), header.Top, col->Right(), header.Top + 18}, false);
      fill(TRect{col->Left(), content.Top, col->Right(), content.Bottom}, 0xE0FFFF);
      // The row lines of the column, one path.
      cairo_set_source_rgb(cr, 0.8, 0.8, 0.6);
      for (int top = content.Top + rowH - 1; top < content.Bottom; top += rowH)
        cairo_rectangle(cr, col->Left() + 6, top, col->Right() - col->Left() - 6, 1);
      cairo_fill(cr);
      TGVDisplayItems* list = View->GetItemLists(i);
      for (int n = 0; n < list->Count(); ++n) {
        TGVDisplayItem* di = list->Items(n);
        TGVPlanItem* item = di->PlanItem();
        TRect ir;
        bool before = false, after = false;
        View->GetDisplayItemRect(di, i, 0, ir, before, after);
        if (ir.Bottom < content.Top || ir.Top > content.Bottom) continue;
        fill(TRect{ir.Left, ir.Top, ir.Left + 6, ir.Bottom}, clWhite);
        fill(TRect{ir.Left, ir.Top + 2, ir.Left + 6, ir.Bottom - 2}, clBlue);
        fill(TRect{ir.Left + 6, ir.Top, ir.Right, ir.Bottom}, item->Color());
        outline(ir, clGray);
        text(item->Title(), TRect{ir.Left + 8, ir.Top + 2, ir.Right - 2, ir.Bottom - 2}, true);
      }
    }
    // The ruler: the row labels and the hours.
    for (int top = content.Top, row = View->TopRow(); top < content.Bottom; top += rowH, ++row) {
      text(std::to_string((row % 4) * 15), TRect{bar.Right - 24, top, bar.Right, top + rowH}, false);
      if (row % 4 == 0) {
        pango_layout_set_font_description(layout, FBig);
        text(std::to_string(row / 4), TRect{bar.Left, top, bar.Right - 24, top + 4 * rowH}, false);
        pango_layout_set_font_description(layout, FDesc);
      }
    }
    g_object_unref(layout);
    cairo_destroy(cr);
  }

private:
  PangoFontDescription* FDesc = nullptr;
  PangoFontDescription* FBig = nullptr;
};

// Moves View away from the week (untimed), then back to it: a relayout of the week's items.
void AwayFromWeek(benchmark::State& State, TBenchDay* View) {
  State.PauseTiming();
  View->SetDate(Week + 7);
  State.ResumeTiming();
}

// The view's next-week frame (relayout and repaint) on Canvas, in milliseconds.
double NextWeekFrame(benchmark::State& State, TBenchDay* View, TRasterCanvas* Canvas) {
  AwayFromWeek(State, View);
  const auto t0 = TClock::now();
  View->SetDate(Week);
  View->PaintOn(Canvas);
  benchmark::DoNotOptimize(Canvas->Pixel(100, 100));
  return Ms(t0, TClock::now());
}

void BM_WeekFrame(benchmark::State& State) {
  TScene& scene = Scene(static_cast<int>(State.range(0)));
  TOwned<TBenchDay> view(scene.NewView());
  HeadlessHost()->ProcessMessages();
  TOwned<TRasterCanvas> canvas(New<TRasterCanvas>(1920, 1080));
  canvas->SetTextEngine(tePango);
  TPlainPainter plain;
  double viewMs = 0, plainMs = 0, fillsMs = 0;
  // The plain painter after the same relayout, with and without its texts.
  auto paintPlain = [&](bool Texts) {
    AwayFromWeek(State, view.Get());
    const auto t0 = TClock::now();
    view->SetDate(Week);
    plain.Paint(view.Get(), canvas->Surface(), Texts);
    benchmark::DoNotOptimize(canvas->Pixel(100, 100));
    return Ms(t0, TClock::now());
  };
  for (auto _ : State) {
    viewMs += NextWeekFrame(State, view.Get(), canvas.Get());
    plainMs += paintPlain(true);
    fillsMs += paintPlain(false);
  }
  const double n = static_cast<double>(State.iterations());
  State.counters["frame_ms"] = viewMs / n;
  State.counters["plain_ms"] = plainMs / n;
  State.counters["fills_ms"] = fillsMs / n;
  State.counters["ratio"] = plainMs > 0 ? viewMs / plainMs : 0;
  State.counters["ratio_fills"] = fillsMs > 0 ? viewMs / fillsMs : 0;
}

// The next-week frame of the week of 10,000 items against that of the week of 1,000, in the
// same iterations.
void BM_WeekScale(benchmark::State& State) {
  TOwned<TBenchDay> small(Scene(1000).NewView()), large(Scene(10000).NewView());
  HeadlessHost()->ProcessMessages();
  TOwned<TRasterCanvas> canvas(New<TRasterCanvas>(1920, 1080));
  canvas->SetTextEngine(tePango);
  double smallMs = 0, largeMs = 0;
  for (auto _ : State) {
    smallMs += NextWeekFrame(State, small.Get(), canvas.Get());
    largeMs += NextWeekFrame(State, large.Get(), canvas.Get());
  }
  const double n = static_cast<double>(State.iterations());
  State.counters["ms_1000"] = smallMs / n;
  State.counters["ms_10000"] = largeMs / n;
  State.counters["ratio"] = smallMs > 0 ? largeMs / smallMs : 0;
}

// A new view's first frame and the repaint after it, in milliseconds.
struct TFirstFrame {
  double First = 0, Repaint = 0;
};
TFirstFrame PaintFirstFrame(TScene& Scene, TOwned<TBenchDay>& View) {
  const auto t0 = TClock::now();
  View.Reset(Scene.NewView());
  HeadlessHost()->ProcessMessages();
  const auto t1 = TClock::now();
  View->Invalidate();
  HeadlessHost()->ProcessMessages();
  const auto t2 = TClock::now();
  return {Ms(t0, t1), Ms(t1, t2)};
}

void FirstFrameCounters(benchmark::State& State, double FirstMs, double RepaintMs) {
  const double n = static_cast<double>(State.iterations());
  State.counters["first_ms"] = FirstMs / n;
  State.counters["repaint_ms"] = RepaintMs / n;
  State.counters["ratio"] = RepaintMs > 0 ? FirstMs / RepaintMs : 0;
}

void BM_FirstFrame(benchmark::State& State) {
  TScene& scene = Scene();
  const bool cold = State.range(0) != 0;
  double firstMs = 0, repaintMs = 0;
  for (auto _ : State) {
    // Made, shown and painted by the host as a program shows a view.
    if (cold) {
      State.PauseTiming();
      ClearTextCaches();
      State.ResumeTiming();
    }
    TOwned<TBenchDay> view;
    const TFirstFrame f = PaintFirstFrame(scene, view);
    firstMs += f.First;
    repaintMs += f.Repaint;
    State.PauseTiming();
    view.Reset(nullptr);
    HeadlessHost()->ProcessMessages();
    State.ResumeTiming();
  }
  FirstFrameCounters(State, firstMs, repaintMs);
}

// The argument that makes the program paint one cold first frame and print its times.
constexpr const char* ChildArg = "--first-frame-child";

int FirstFrameChild() {
  TOwned<TBenchDay> view;
  const TFirstFrame f = PaintFirstFrame(Scene(), view);
  std::printf("%f %f\n", f.First, f.Repaint);
  return 0;
}

void BM_FirstFrameNewProcess(benchmark::State& State) {
  // The program itself, by its path (in the shell popen starts, /proc/self is the shell).
  const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' " + ChildArg;
  double firstMs = 0, repaintMs = 0;
  for (auto _ : State) {
    FILE* child = popen(command.c_str(), "r");
    TFirstFrame f;
    const bool read = child && std::fscanf(child, "%lf %lf", &f.First, &f.Repaint) == 2;
    const int status = child ? pclose(child) : -1;
    if (!read || status != 0) {
      State.SkipWithError("the first-frame process failed");
      return;
    }
    firstMs += f.First;
    repaintMs += f.Repaint;
  }
  FirstFrameCounters(State, firstMs, repaintMs);
}

}  // namespace

BENCHMARK(BM_WeekFrame)->ArgName("items")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WeekScale)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FirstFrame)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FirstFrameNewProcess)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == ChildArg) return FirstFrameChild();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
