// Samples of the day planner's 1920 x 1080 week (the week benchmarks' source and view, with
// InWeek items in the week shown), one a command, for a driver that pairs them with another
// program's samples in the same run.
//
//   week_sampler InWeek
//
// Reads commands from standard input, one a line, and answers each with one line on standard
// output:
//   next   the view (made and painted on first use) moves away a week (not timed), then back:
//          the wall-clock milliseconds of the change of date and the host's paint of the week
//   first  the wall-clock milliseconds of a newly made view shown and painted by the host (the
//          view kept for "next" goes before, and the new view afterwards, neither timed)
//   events PATH
//          writes every item of the source to PATH as a script that sets weekEvents to an
//          array of [room, title, start, minutes, all day, "#rrggbb"], the start in minutes
//          from the week's Monday; answers "ok", or "error ..." when the file cannot be written
//   picture PATH
//          writes the kept view's week (made on first use) as a PNG picture to PATH; answers
//          "ok", or "error ..." when the file cannot be written
//   quit   ends the program
// Prints "ready" once the source is filled and the form shown; an unknown command
// is answered with "error ..." and the program goes on.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "GVDay.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "graphics/Canvases.h"
#include "rtl/Lifetime.h"
#include "../WeekSource.h"

using namespace vcl;

namespace {

const TDateTime Week = EncodeDate(2024, 6, 3);

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The form, the source and the view kept for "next" (none until the first "next").
class TSampler {
public:
  explicit TSampler(int InWeek) {
    SetDefaultTextEngine(tePango);
    HeadlessHost()->Reset(EncodeDate(2024, 3, 4));
    FForm.Reset(New<TForm>(nullptr));
    FForm->SetBounds(0, 0, 1920, 1080);
    FSource = New<TGVPlannerSource>(FForm.Get());
    benchweek::Fill(FSource, Week, InWeek);
    FForm->Show();
    HeadlessHost()->ProcessMessages();
  }

  double Next() {
    KeptView();
    FView->SetDate(Week + 7);
    Show(FView.Get());
    const double t0 = NowMs();
    FView->SetDate(Week);
    Show(FView.Get());
    return NowMs() - t0;
  }

  double First() {
    // The view kept for "next" goes (not timed): the new view is the only one painted.
    if (FView) {
      FView.Reset(nullptr);
      HeadlessHost()->ProcessMessages();
    }
    const double t0 = NowMs();
    TOwned<TGVDayPlanner> view(NewView());
    Show(view.Get());
    const double ms = NowMs() - t0;
    view.Reset(nullptr);
    HeadlessHost()->ProcessMessages();
    return ms;
  }

  // Paints the kept view's week into a picture at Path; false when the file cannot be written.
  bool WritePicture(const std::string& Path) {
    TGVDayPlanner* view = KeptView();
    view->SetDate(Week);
    Show(view);
    TOwned<TRasterCanvas> canvas(New<TRasterCanvas>(1920, 1080));
    view->PaintTo(canvas.Get(), 0, 0);
    try {
      canvas->SaveToPng(Path);
    } catch (const Exception&) {
      return false;
    }
    return true;
  }

  // Writes the items as weekEvents to Path; false when the file cannot be written.
  bool WriteEvents(const std::string& Path) const {
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out << "window.weekEvents = [\n";
    auto minutes = [](TDateTime T) { return std::lround((T - Week) * 1440.0); };
    for (int i = 0; i < FSource->Count(); ++i) {
      const TGVPlanItem* item = FSource->Items(i);
      const COLORREF c = ColorToRGB(item->Color());
      char colour[8];
      std::snprintf(colour, sizeof colour, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
      out << '[' << Quoted(item->Resource()) << ',' << Quoted(item->Title()) << ',' << minutes(item->StartTime()) << ','
          << minutes(item->EndTime()) - minutes(item->StartTime()) << ',' << (item->AllDayEvent() ? 1 : 0) << ",\""
          << colour << "\"],\n";
    }
    out << "];\n";
    out.close();
    return static_cast<bool>(out);
  }

private:
  // S as a JavaScript string literal.
  static std::string Quoted(const std::string& S) {
    std::string q = "\"";
    for (const char ch : S) {
      if (ch == '"' || ch == '\\') q += '\\';
      if (static_cast<unsigned char>(ch) < 0x20) {
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\u%04x", ch);
        q += esc;
      } else {
        q += ch;
      }
    }
    return q + '"';
  }
  TGVDayPlanner* KeptView() {
    if (!FView) {
      FView.Reset(NewView());
      Show(FView.Get());
    }
    return FView.Get();
  }
  TGVDayPlanner* NewView() {
    auto* view = New<TGVDayPlanner>(FForm.Get());
    benchweek::SetUpWeek(view, FForm.Get(), FSource, Week);
    return view;
  }
  // Runs the host's pending paints; reads a pixel of the result so that the frame is complete.
  static void Show(TGVDayPlanner* View) {
    HeadlessHost()->ProcessMessages();
    volatile COLORREF pixel = HeadlessHost()->Pixel(View, 960, 540);
    (void)pixel;
  }

  TOwned<TForm> FForm;
  TGVPlannerSource* FSource = nullptr;
  TOwned<TGVDayPlanner> FView;
};

}  // namespace

int main(int argc, char** argv) {
  const int inWeek = argc == 2 ? std::atoi(argv[1]) : 0;
  if (inWeek <= 0) {
    std::cerr << "usage: week_sampler InWeek (a positive count of items in the week shown)\n";
    return 2;
  }
  TSampler sampler(inWeek);
  std::cout << "ready" << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
    if (line == "next")
      std::cout << sampler.Next() << std::endl;
    else if (line == "first")
      std::cout << sampler.First() << std::endl;
    else if (line.rfind("events ", 0) == 0)
      std::cout << (sampler.WriteEvents(line.substr(7)) ? "ok" : "error cannot write " + line.substr(7)) << std::endl;
    else if (line.rfind("picture ", 0) == 0)
      std::cout << (sampler.WritePicture(line.substr(8)) ? "ok" : "error cannot write " + line.substr(8)) << std::endl;
    else if (line == "quit")
      break;
    else
      std::cout << "error unknown command: " << line << std::endl;
  }
  return 0;
}
