// The planner application. With a display it opens its form in a window; without one (or with
// --headless) it writes a picture of each view and a print of the day view into the output
// folder. --bench reports the frame time of a full repaint of a 1920 x 1080 week with 1,000
// items instead.
//
//   planner_app [--db FILE] [--out FOLDER] [--date YYYY-MM-DD] [--headless] [--bench] [--help]
//
// The calendar file (default: the user's, $XDG_DATA_HOME/planner_app/planner_app.sqlite) gets
// a week of sample appointments when it has no appointment table yet. The dates, times and
// names follow the C library's locale (LC_TIME).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "PlannerApp.h"
#include "controls/Host.h"
#include "graphics/Canvases.h"
#include "rtl/CLocale.h"
#include "rtl/Lifetime.h"
#include "windows/Windows.h"
#if PLANNER_APP_SDL_HOST
#include "sdl/SDLHost.h"
#endif

using namespace vcl;
using namespace planner_app;

namespace {

struct TOptions {
  std::string Database;
  std::string Folder;
  TDateTime Date = 0;
  bool HasDate = false;
  bool Headless = false;
  bool Bench = false;
  bool Help = false;
};

const char* const Usage =
    "usage: planner_app [--db FILE] [--out FOLDER] [--date YYYY-MM-DD] [--headless] [--bench]\n"
    "  --db FILE          the calendar: an SQLite file with its appointments in the table appt\n"
    "                     (made with a sample week when the file has none),\n"
    "                     default: $XDG_DATA_HOME/planner_app/planner_app.sqlite\n"
    "                     ($XDG_DATA_HOME is ~/.local/share when unset)\n"
    "  --out FOLDER       where prints and pictures go, default: the calendar's folder\n"
    "  --date YYYY-MM-DD  the day shown first (1900-01-01 to 2100-12-31), default: today\n"
    "  --headless         no window: write a picture of each view and a print of the day view\n"
    "                     into FOLDER (also the default without a display)\n"
    "  --bench            time full repaints of a 1920 x 1080 week with 1,000 appointments\n"
    "  --help             this text\n";

// The user's calendar: planner_app/planner_app.sqlite in $XDG_DATA_HOME, or in ~/.local/share
// when that is unset or not an absolute path (then in the current folder when HOME is unset too).
std::string UserCalendar() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path folder;
  if (data && data[0] == '/') folder = data;
  else if (home && home[0]) folder = std::filesystem::path(home) / ".local" / "share";
  return (folder / "planner_app" / "planner_app.sqlite").string();
}

std::string OutOfRange(const std::string& Date) {
  return Date + " is outside the days the planners show: " + FormatDateTime("yyyy-mm-dd", FirstDate()) +
         " to " + FormatDateTime("yyyy-mm-dd", LastDate());
}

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
      if (a == "--date") {
        o.HasDate = true;
        if (!TryISOToDateTime(v, o.Date)) {
          // A date before 1899-12-30 may not read; it is still a date the views cannot show.
          const bool shaped = v.size() == 10 && v[4] == '-' && v[7] == '-';
          Error =
              shaped && v < FormatDateTime("yyyy-mm-dd", FirstDate()) ? OutOfRange(v) : "not a date: " + v;
        } else if (o.Date < FirstDate() || Trunc(o.Date) > LastDate()) {
          Error = OutOfRange(v);
        }
      }
    } else {
      Error = "unknown or incomplete option: " + a;
    }
  }
  if (o.Database.empty()) o.Database = UserCalendar();
  if (o.Folder.empty()) {
    o.Folder = std::filesystem::path(o.Database).parent_path().string();
    if (o.Folder.empty()) o.Folder = ".";
  }
  if (!o.HasDate) o.Date = Date();
  return o;
}

// Makes the folder of the calendar when it is missing; raises when it cannot.
void MakeFolderOf(const std::string& Database) {
  const std::filesystem::path folder = std::filesystem::path(Database).parent_path();
  std::error_code e;
  if (!folder.empty() && !std::filesystem::create_directories(folder, e) && e)
    throw Exception("Cannot make the folder " + folder.string() + ": " + e.message());
}

// The form over the calendar, showing Date. As the application's main form (Main) it is what
// the window host closes, through its OnCloseQuery, when the program is asked to end (SIGINT,
// SIGTERM); freeing it forgets it as the main form.
TOwned<TPlannerForm> OpenForm(const std::string& Database, TDateTime Date, bool Main = false) {
  TPlannerForm* made = nullptr;
  if (Main) Application()->CreateForm(made);
  else made = New<TPlannerForm>(nullptr);
  TOwned<TPlannerForm> form(made);
  GV_ASSERT(!Main || Application()->MainForm() == made);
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
  std::printf("print: %s (%d %s)\n", pdf.c_str(), pages, pages == 1 ? "page" : "pages");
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
  // The user's regional settings, as the C library has them.
  TFormatSettings settings = FormatSettings();
  if (ReadCLocaleFormats("", settings)) SetFormatSettings(settings);
  Application()->SetTitle("Planners");
  try {
    if (options.Bench) return Bench();
    MakeFolderOf(options.Database);
    if (CreateCalendar(options.Database)) AddAppointments(options.Database, SampleWeek(MondayOf(options.Date)));
    std::string why = "built without a window host";
#if PLANNER_APP_SDL_HOST
    if (!options.Headless && UseSDLHost(&why)) {
      // Every error that reaches the application shows in a message box on the window.
      TMessageBoxHook previous = SetMessageBoxHook([](const std::string& Text, const std::string& Caption, UINT) {
        return ShowMessageDialog(Text, Caption);
      });
      // The boxes go with the window; an error after it is written to standard error.
      auto restore = ScopeExit([&previous] { SetMessageBoxHook(previous); });
      TOwned<TPlannerForm> form = OpenForm(options.Database, options.Date, true);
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
