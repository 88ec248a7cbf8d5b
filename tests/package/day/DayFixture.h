// Fixture of the day planner tests: a day planner on a form of the headless host with the
// fixed-metric font, a source, resources on demand, and the protected hooks reachable.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GVDay.h"
#include "GVTestBase.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "graphics/Canvases.h"

namespace gvtest {

using namespace vcl;

class TDayView : public TGVDayPlanner {
public:
  using TGVDayPlanner::DoDrawItem;
  using TGVDayPlanner::DoInsertItem;
  using TGVDayPlanner::DragPlanner;
  using TGVDayPlanner::GetPrintPages;
  using TGVDayPlanner::InitPrintSettings;
  using TGVDayPlanner::PaintBar;
  using TGVDayPlanner::PaintContent;
  using TGVDayPlanner::PaintHeader;
  using TGVDayPlanner::PaintSubHeader;
  using TGVDayPlanner::PrintBusyWidth;
  using TGVDayPlanner::PrintContentRect;
  using TGVDayPlanner::PrintFooterRect;
  using TGVDayPlanner::PrintRowHeight;
  using TGVDayPlanner::ScalePrintFont;
  void Select(TGVPlanItem* Item) { SelectedItemList()->Add(Item); }
  using TGVDayPlanner::SetHotItem;

  // Paints the whole view onto DC the way the window does.
  void PaintOn(HDC DC) { PaintWindow(DC); }
  // The painters called directly draw onto DC (nullptr: the window again).
  void Onto(HDC DC) { static_cast<TControlCanvas*>(Canvas())->SetDC(DC); }
  void Destroy() noexcept override {
    Onto(nullptr);
    TGVDayPlanner::Destroy();
  }
};

class DayTest : public TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    SetDefaultTextEngine(teFixed);
    Form = Own(New<TForm>(nullptr));
    Form->SetBounds(0, 0, 900, 700);
    Source = New<TGVPlannerSource>(Form);
  }

  // A day planner of W x H on the shown form showing Monday 4 March 2024.
  TDayView* View(int W = 400, int H = 400, bool WithSource = true) {
    auto* v = New<TDayView>(Form);
    v->SetBounds(0, 0, W, H);
    v->SetBorderStyle(bsNone);
    v->SetParent(Form);
    if (WithSource) v->SetSource(Source);
    v->SetDate(Monday);
    Form->Show();
    HeadlessHost()->ProcessMessages();
    return v;
  }
  static void AddResources(TGVDayPlanner* V, const std::vector<std::string>& Names) {
    V->Resources()->BeginUpdate();
    for (const std::string& n : Names) V->Resources()->Add()->SetName(n);
    V->Resources()->EndUpdate();
  }
  TGVPlanItem* Add(const std::string& Title, double FromDay, double ToDay, bool AllDay = false,
                   const std::string& Resource = "") {
    return Source->AddItem(Resource, Title, Monday + FromDay, Monday + ToDay, AllDay, false, clNone, bsBusy);
  }
  // Hours from Monday 0:00.
  TGVPlanItem* AddH(const std::string& Title, double FromHour, double ToHour, const std::string& Resource = "") {
    return Add(Title, FromHour / 24, ToHour / 24, false, Resource);
  }
  // The source's item of that title.
  TGVPlanItem* Item(const std::string& Title) {
    for (int i = 0; i < Source->Count(); ++i)
      if (Source->Items(i)->Title() == Title) return Source->Items(i);
    ADD_FAILURE() << "no item " << Title;
    return nullptr;
  }
  TRecordingCanvas* Recorder(int W = 1000, int H = 1000, int Dpi = 96) {
    return Own(New<TRecordingCanvas>(W, H, Dpi));
  }
  // The message Action raises, or "" when it raises nothing.
  template <class F> static std::string Raised(F Action) {
    try {
      Action();
    } catch (const Exception& E) {
      return E.Message();
    }
    return "";
  }
  static std::vector<std::string> Lines(TRecordingCanvas* C, const std::string& Needle) {
    std::vector<std::string> out;
    for (const std::string& l : C->Log())
      if (l.find(Needle) != std::string::npos) out.push_back(l);
    return out;
  }
  // The titles shown in a container, in its order.
  static std::vector<std::string> Titles(TGVDisplayItems* List) {
    std::vector<std::string> out;
    for (int i = 0; i < List->Count(); ++i) out.push_back(List->Items(i)->PlanItem()->Title());
    return out;
  }

  const TDateTime Monday = EncodeDate(2024, 3, 4);
  TForm* Form = nullptr;
  TGVPlannerSource* Source = nullptr;
};

}  // namespace gvtest
