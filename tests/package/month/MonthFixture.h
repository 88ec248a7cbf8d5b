// Fixture of the month planner tests: the month view with its protected hooks in reach, on a
// shown form of the headless host, a source that logs what it is asked for, and recording
// canvases owned by the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "GVMonth.h"
#include "GVTestBase.h"
#include "classes/Streaming.h"
#include "classes/TypInfo.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "graphics/Canvases.h"
#include "rtl/DateUtils.h"

namespace gvtest {

using namespace vcl;

class TMonthView : public TGVMonthPlanner {
public:
  // Painting goes to DC (nullptr: the window again).
  void Onto(HDC DC) { static_cast<TControlCanvas*>(Canvas())->SetDC(DC); }
  void PaintOn(HDC DC) { PaintWindow(DC); }
  void Destroy() noexcept override {
    Onto(nullptr);
    TGVMonthPlanner::Destroy();
  }
  // An item titled FailOn raises while the view reads it.
  bool CanShowItem(TGVPlanItem* Item) override {
    if (!FailOn.empty() && Item->Title() == FailOn) throw Exception("read failed");
    return TGVMonthPlanner::CanShowItem(Item);
  }
  using TGVMonthPlanner::DoInsertItem;
  using TGVMonthPlanner::EditingNewItem;
  using TGVMonthPlanner::DoWeekStartChange;
  using TGVMonthPlanner::InitPrintSettings;
  using TGVMonthPlanner::PaintBar;
  using TGVMonthPlanner::PaintContent;
  using TGVMonthPlanner::PaintHeader;
  using TGVMonthPlanner::Print;
  using TGVMonthPlanner::PrintContent;
  using TGVMonthPlanner::PrintHeader;
  using TGVMonthPlanner::ScalePrintFont;
  using TGVMonthPlanner::SelectedItemList;
  std::string FailOn;
};

class MonthTest : public TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    SetDefaultTextEngine(teFixed);
    Host = HeadlessHost();
    Form = Own(New<TForm>(nullptr));
    Form->SetBounds(0, 0, 760, 560);
    Source = New<TGVPlannerSource>(Form);
    Source->OnRequestItems = [this](TObject*, TDateTime S, TDateTime E) { Requests.push_back({S, E}); };
  }

  // A month view of W x H on the shown form, showing Year/Month, linked to the source.
  TMonthView* View(int Year = 2021, int Month = 8, TGVWeekStart Start = wsMonday, int W = 707, int H = 420) {
    auto* v = New<TMonthView>(Form);
    v->SetBounds(0, 0, W, H);
    v->SetBorderStyle(bsNone);
    v->SetParent(Form);
    v->SetWeekStart(Start);
    v->SetDate(EncodeDate(static_cast<Word>(Year), static_cast<Word>(Month), 1));
    v->SetSource(Source);
    Form->Show();
    Host->ProcessMessages();
    Requests.clear();
    return v;
  }
  TGVPlanItem* Add(const std::string& Title, TDateTime Start, TDateTime End, bool AllDay = false,
                   const std::string& Resource = "", TColor Color = clNone) {
    return Source->AddItem(Resource, Title, Start, End, AllDay, false, Color, bsBusy);
  }
  static TDateTime D(int Month, int Day, double Hour = 0) {
    return EncodeDate(2021, static_cast<Word>(Month), static_cast<Word>(Day)) + Hour * OneHour;
  }
  // Resizes V until its rows are RowHeight high (rows share the content height).
  static void SetRowHeightTo(TMonthView* V, int RowHeight) {
    for (int i = 0; i < 4 && V->RowHeights(0) != RowHeight; ++i)
      V->SetHeight(V->Height() + 6 * (RowHeight - V->RowHeights(0)));
    ASSERT_EQ(V->RowHeights(0), RowHeight);
  }
  // The display items of Item in the week container Index.
  static int CountIn(TMonthView* V, int Index, TGVPlanItem* Item) {
    int n = 0;
    TGVDisplayItems* c = V->GetItemLists(Index);
    for (int i = 0; i < c->Count(); ++i) n += c->Items(i)->PlanItem() == Item;
    return n;
  }
  TRecordingCanvas* Recorder(int W = 800, int H = 600, int Dpi = 96) { return Own(New<TRecordingCanvas>(W, H, Dpi)); }
  static std::vector<std::string> Lines(TRecordingCanvas* C, const std::string& Needle) {
    std::vector<std::string> out;
    for (const std::string& l : C->Log())
      if (l.find(Needle) != std::string::npos) out.push_back(l);
    return out;
  }

  THeadlessHost* Host = nullptr;
  TForm* Form = nullptr;
  TGVPlannerSource* Source = nullptr;
  std::vector<std::pair<TDateTime, TDateTime>> Requests;
};

}  // namespace gvtest
