// Fixture of the year planner tests: the planner on a form of the headless host, an arithmetic
// alternate calendar, and a recording canvas the planner's painters can draw onto.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GVDrawing.h"
#include "GVTestBase.h"
#include "GVYear.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "graphics/Canvases.h"

namespace gvtest {

using namespace vcl;

// The year planner with its protected painters and print layout reachable.
class TTestYear : public TGVYearPlanner {
public:
  // The painters called directly draw onto DC (nullptr: the window again).
  void Onto(HDC DC) { static_cast<TControlCanvas*>(Canvas())->SetDC(DC); }
  void Destroy() noexcept override {
    Onto(nullptr);
    TGVYearPlanner::Destroy();
  }
  bool CanShowItem(TGVPlanItem* Item) override {
    if (FailReads > 0 && --FailReads == 0) throw Exception("filter failed");
    return TGVYearPlanner::CanShowItem(Item);
  }
  using TGVYearPlanner::DrawItemBorder;
  using TGVYearPlanner::PaintBar;
  using TGVYearPlanner::PaintContent;
  using TGVYearPlanner::PaintHeaderCorner;
  using TGVYearPlanner::Print;
  using TGVYearPlanner::PrintColWidth;
  using TGVYearPlanner::PrintContentRect;
  using TGVYearPlanner::PrintMargin;
  using TGVYearPlanner::PrintRowHeight;
  using TGVYearPlanner::ScalePrintFont;
  using TGVYearPlanner::DoInsertItem;
  using TGVYearPlanner::DragPlanner;
  using TGVYearPlanner::DropOffset;
  using TGVYearPlanner::SetHotItem;
  void Select(TGVPlanItem* Item) { SelectedItemList()->Add(Item); }

  // CanShowItem raises on its FailReads-th call from now (0: never).
  int FailReads = 0;
};

// An arithmetic calendar: months of 30 days counted from 1 January 2024; day names "d<n>",
// month names "m<n>" (1 .. 12, then round again). Counts its calls.
class TArithCalendar : public TGVCustomCalendarProvider {
public:
  void GetDateNames(TDateTime Date, std::string& DayName, std::string& MonthName, std::string& YearName) override {
    ++Calls;
    const int n = static_cast<int>(Floor(Date - EncodeDate(2024, 1, 1)));
    const int day = ((n % 30) + 30) % 30, month = ((n / 30) % 12 + 12) % 12;
    DayName = "d" + std::to_string(day + 1);
    MonthName = EmptyMonths || (EmptyFrom > 0 && Date >= EmptyFrom) ? std::string() : "m" + std::to_string(month + 1);
    YearName = "y";
  }
  int Calls = 0;
  bool EmptyMonths = false;
  TDateTime EmptyFrom = 0;  // no month names from this date on (0: always named)
};

class YearTest : public TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    SetDefaultTextEngine(teFixed);
    Form = Own(New<TForm>(nullptr));
    Form->SetBounds(0, 0, 900, 700);
    Source = New<TGVPlannerSource>(Form);
    Source->OnRequestItems = [this](TObject*, TDateTime S, TDateTime E) { Requests.push_back({S, E}); };
  }

  // A 2024 planner on the shown form, linked to the source.
  TTestYear* View(int W = 800, int H = 600, int Top = 0) {
    auto* v = New<TTestYear>(Form);
    v->SetBounds(0, Top, W, H);
    v->SetParent(Form);
    v->SetSource(Source);
    Form->Show();
    HeadlessHost()->ProcessMessages();
    return v;
  }
  TGVPlanItem* AllDay(const std::string& Title, TDateTime Start, TDateTime End) {
    return Source->AddItem("", Title, Start, End, true, false, clNone, bsBusy);
  }
  TRecordingCanvas* Target(TTestYear* V) {
    auto* rec = Own(New<TRecordingCanvas>(900, 700, 96));
    V->Onto(rec);
    return rec;
  }
  // The font size of a text record.
  static int FontSize(const TCanvasRecord& R) {
    const std::size_t a = R.Font.find(',');
    return std::stoi(R.Font.substr(a + 1));
  }
  static std::vector<TCanvasRecord> Texts(TRecordingCanvas* C, const std::string& Text) {
    std::vector<TCanvasRecord> out;
    for (const TCanvasRecord& r : C->Find("DrawText"))
      if (r.Text == Text) out.push_back(r);
    return out;
  }

  // "$" and 8 hex digits, as the recording canvas writes colours.
  static std::string Hex(uint32_t Value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", Value);
    return buf;
  }

  struct TRange {
    TDateTime Start, End;
  };
  TForm* Form = nullptr;
  TGVPlannerSource* Source = nullptr;
  std::vector<TRange> Requests;
};

}  // namespace gvtest
