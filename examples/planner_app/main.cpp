// The planner application. With a display it opens its form in a window; without one (or with
// --headless) it writes a picture of each view and a print of the day view into the output
// folder. --bench reports the frame time of a full repaint of a 1920 x 1080 week with 1,000
// items instead.
//
//   planner_app [--db FILE] [--out FOLDER] [--date YYYY-MM-DD] [--headless] [--bench] [--help]
//
// The calendar file (default FOLDER/planner_app.sqlite) gets a week of sample appointments
// when it has no appointment table yet.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PlannerApp.h"
#include "controls/Host.h"
#include "graphics/Canvases.h"
#include "rtl/Lifetime.h"
#if PLANNER_APP_SDL_HOST
#include "sdl/SDLHost.h"
#endif

using namespace vcl;
using namespace planner_app;

namespace {

struct TOptions {
  std::string Database;
  std::string Folder = ".";
  TDateTime Date = 0;
  bool Headless = false;
  bool Bench = false;
  bool Help = false;
};

const char* const Usage =
    "usage: planner_app [--db FILE] [--out FOLDER] [--date YYYY-MM-DD] [--headless] [--bench]\n"
    "  --db FILE          the calendar (an SQLite file; made with a sample week when it has no\n"
    "                     appointments table), default: FOLDER/planner_app.sqlite\n"
    "  --out FOLDER       where prints and pictures go, default: the current folder\n"
    "  --date YYYY-MM-DD  the day shown first, default: today\n"
    "  --headless         no window: write a picture of each view and a print of the day view\n"
    "                     into FOLDER (also the default without a display)\n"
    "  --bench            time full repaints of a 1920 x 1080 week with 1,000 appointments\n"
    "  --help             this text\n";

// The options, or an error message in Error.
TOptions ParseOptions(int argc, char** argv, std::string& Error) {
  TOptions o;
  for (int i = 1; i < argc && Error.empty(); ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--help") {
      o.Help = true;
    } else if (a == "--headless") {
      o.Headless = true;
    } else if (a == "--bench") {
      o.Bench = true;
    } else if ((a == "--db" || a == "--out" || a == "--date") && hasValue) {
      const std::string v = argv[++i];
      if (a == "--db") o.Database = v;
      if (a == "--out") o.Folder = v;
      if (a == "--date" && !TryISOToDateTime(v, o.Date)) Error = "not a date: " + v;
    } else {
      Error = "unknown or incomplete option: " + a;
    }
  }
  if (o.Database.empty()) o.Database = o.Folder + "/planner_app.sqlite";
  if (o.Date == 0) o.Date = Date();
  return o;
}

// The form over the calendar, showing Date.
TOwned<TPlannerForm> OpenForm(const std::string& Database, TDateTime Date) {
  TOwned<TPlannerForm> form(New<TPlannerForm>(nullptr));
  form->OpenCalendar(Database);
  form->ShowDate(Date);
  return form;
}

// A picture of each view and all pages of the day view's print, in Folder.
void RenderFiles(TPlannerForm* Form, const std::string& Folder) {
  Form->Show();
  const char* const names[] = {"day", "month", "timeline", "year"};
  for (TView v : {vwMonth, vwTimeline, vwYear, vwDay}) {
    Form->ShowView(v);
    HeadlessHost()->ProcessMessages();
    TGVBasePlanner* planner = Form->Planner(v);
    TOwned<TRasterCanvas> picture(New<TRasterCanvas>(planner->Width(), planner->Height()));
    planner->PaintTo(picture.Get(), 0, 0);
    const std::string png = Folder + "/planner_app_" + names[v] + ".png";
    picture->SaveToPng(png);
    std::printf("picture: %s\n", png.c_str());
  }
  const std::string pdf = Folder + "/planner_app_day.pdf";
  const int pages = Form->PrintView(pdf);
  std::printf("print: %s (%d pages)\n", pdf.c_str(), pages);
}

// Times full repaints of the day view's week at 1920 x 1080 over 1,000 items.
int Bench() {
  char folder[] = "/tmp/planner_app_bench_XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("planner_app: temporary folder");
    return 1;
  }
  const std::string database = std::string(folder) + "/bench.sqlite";
  auto cleanup = ScopeExit([&] {
    std::remove(database.c_str());
    std::remove(folder);
  });
  TOwned<TPlannerForm> form = OpenBenchForm(database);
  TGVDayPlanner* day = form->DayView();
  std::vector<double> ms;
  for (int i = 0; i < 53; ++i) {
    const auto start = std::chrono::steady_clock::now();
    day->Repaint();
    const auto end = std::chrono::steady_clock::now();
    if (i >= 3) ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double m : ms) sum += m;
  std::printf("frame: median %.2f ms, mean %.2f ms, best %.2f ms over %zu full repaints of a %dx%d week"
              " with %d items\n",
              ms[ms.size() / 2], sum / static_cast<double>(ms.size()), ms.front(), ms.size(), day->Width(),
              day->Height(), form->Calendar()->Count());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const TOptions options = ParseOptions(argc, argv, error);
  if (!error.empty()) {
    std::fprintf(stderr, "planner_app: %s\n%s", error.c_str(), Usage);
    return 2;
  }
  if (options.Help) {
    std::fputs(Usage, stdout);
    return 0;
  }
  try {
    if (options.Bench) return Bench();
    if (CreateCalendar(options.Database)) AddAppointments(options.Database, SampleWeek(MondayOf(options.Date)));
    std::string why = "built without a window host";
#if PLANNER_APP_SDL_HOST
    if (!options.Headless && UseSDLHost(&why)) {
      TOwned<TPlannerForm> form = OpenForm(options.Database, options.Date);
      form->SetPrintFileName(options.Folder + "/planner_app_print.pdf");
      form->ShowModal();
      return 0;
    }
#endif
    if (options.Headless) why = "--headless";
    std::printf("no window (%s): writing the views to %s\n", why.c_str(), options.Folder.c_str());
    HeadlessHost()->Reset(Trunc(options.Date) + 9.0 / 24);
    TOwned<TPlannerForm> form = OpenForm(options.Database, options.Date);
    RenderFiles(form.Get(), options.Folder);
  } catch (const Exception& E) {
    std::fprintf(stderr, "planner_app: %s\n", E.Message().c_str());
    return 1;
  }
  return 0;
}
