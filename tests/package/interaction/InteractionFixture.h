// Fixture of the planner interaction tests: the base-frame test view with cell dates (one
// column per day, one row per hour, the subheader row a whole day), cell resources (column c
// belongs to resource c mod count while grouping), invalid cells on demand, and items drawn as
// boxes in their start column (all-day items across the subheader), with hit parts and edit
// rectangles. Everything is driven through the headless host.
#pragma once

#include <set>
#include <string>
#include <utility>

#include "../planner/PlannerFixture.h"
#include "GVTestBase.h"

namespace gvtest {

using namespace vcl;

class TInteractionView : public TTestView {
public:
  void Create(TComponent* AOwner) override {
    TTestView::Create(AOwner);
    SetBorderStyle(bsNone);
    SetRowHeight(20);
  }

  void GetCellDates(int ACol, int ARow, TDateTime& S, TDateTime& E) override {
    if (!IsCellValid(ACol, ARow)) {
      S = E = -1;
      return;
    }
    S = StartDate + ACol + (ARow < 0 ? 0 : ARow * OneHour);
    E = ARow < 0 ? S + 1 : S + OneHour;
  }
  TGVPlannerResource* GetCellResource(int ACol, int ARow) override {
    const int n = Resources()->Count();
    if (n == 0 || GroupBy() == grNone || ACol < 0) return nullptr;
    return Resources()->Items(ACol % n);
  }
  bool IsCellValid(int ACol, int ARow) override {
    return TTestView::IsCellValid(ACol, ARow) && !Invalid.count({ACol, ARow});
  }

  // The item's box in column ACol; empty when it shows nothing there.
  TRect ItemBox(TGVPlanItem* Item, int ACol) {
    if (!Item || ACol < 0 || ACol >= Columns()->Count() || !CanShowItem(Item)) return {};
    const TGVPlannerColumn* c = Columns()->Items(ACol);
    const double day = StartDate + ACol;
    if (Item->AllDayEvent()) {
      if (SubHeaderRows() == 0 || Item->StartTime() >= day + 1 || Item->EndTime() <= day) return {};
      return {c->Left() + 2, SubHeaderRect().Top + 2, c->Right() - 2, SubHeaderRect().Bottom - 2};
    }
    if (Item->StartTime() < day || Item->StartTime() >= day + 1) return {};
    auto y = [&](TDateTime T) {
      double hours = std::min(24.0, (T - day) * 24);
      return ContentRect().Top + static_cast<int>((hours - TopRow()) * RowHeights(0));
    };
    TRect r{c->Left() + 2, y(Item->StartTime()), c->Right() - 2, y(Item->EndTime())};
    if (r.Bottom <= ContentRect().Top) return {};
    r.Top = std::max(r.Top, ContentRect().Top);
    return r;
  }
  TGVPlanItem* FindItemAtPos(int X, int Y) override {
    int col = -1, row = -2;
    GetCellAtPos(X, Y, col, row);
    if (!Source()) return nullptr;
    for (int i = 0; i < Source()->Count(); ++i)
      if (PtInRect(ItemBox(Source()->Items(i), col), TPoint{X, Y})) return Source()->Items(i);
    return nullptr;
  }
  TGVItemHit ItemHitTest(TGVPlanItem* Item, const TPoint& P) override {
    int col = -1, row = -2;
    GetCellAtPos(P.X, P.Y, col, row);
    const TRect r = ItemBox(Item, col);
    if (!PtInRect(r, P)) return ihNone;
    if (P.X < r.Left + 3) return ihLeft;
    if (P.X >= r.Right - 3) return ihRight;
    if (P.Y < r.Top + 3) return ihTop;
    if (P.Y >= r.Bottom - 3) return ihBottom;
    if (P.X < r.Left + 8) return ihSelect;
    return ihContent;
  }
  void GetItemRect(TGVPlanItem* Item, int ACol, int, TRect& Rect, bool& Before, bool& After) override {
    Rect = ItemBox(Item, ACol);
    Before = After = false;
  }
  TRect GetItemEditRect(TGVPlanItem* Item, int ACol, int) override { return ItemBox(Item, ACol); }

  using TGVBasePlanner::AnchorCol;
  using TGVBasePlanner::AnchorRow;
  using TGVBasePlanner::DownCol;
  using TGVBasePlanner::DownHit;
  using TGVBasePlanner::DownRow;
  using TGVBasePlanner::DragPlanner;
  using TGVBasePlanner::DragStartDate;
  using TGVBasePlanner::DropDayOffset;
  using TGVBasePlanner::DropOffset;
  using TGVBasePlanner::DropResource;
  using TGVBasePlanner::EditingNewItem;
  using TGVBasePlanner::FocusCol;
  using TGVBasePlanner::FocusRow;
  using TGVBasePlanner::ResizeMode;

  std::set<std::pair<int, int>> Invalid;
};

class InteractionTest : public TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    SetDefaultTextEngine(teFixed);
    Host = HeadlessHost();
    Form = Own(New<TForm>(nullptr));
    Form->SetBounds(0, 0, 700, 520);
    Source = New<TGVPlannerSource>(Form);
  }

  // A view of 7 days by 24 hours of 20 pixels on the shown form, linked to Src (default: Source).
  TInteractionView* View(int Left = 0, int Top = 0, TGVCustomSource* Src = nullptr, int W = 300, int H = 220) {
    auto* v = New<TInteractionView>(Form);
    v->SetBounds(Left, Top, W, H);
    v->SetParent(Form);
    v->SetSource(Src ? Src : Source);
    Form->Show();
    Host->ProcessMessages();
    return v;
  }
  TGVPlanItem* AddItem(const std::string& Title, int Day, double FromHour, double ToHour, bool AllDay = false,
                       const std::string& Resource = "", TGVCustomSource* Src = nullptr) {
    const TDateTime d = EncodeDate(2024, 3, 4) + Day;
    return (Src ? Src : Source)
        ->AddItem(Resource, Title, d + FromHour * OneHour, d + ToHour * OneHour, AllDay, false, clNone, bsBusy);
  }
  // A point in the cell, (Dx, Dy) from its centre.
  static TPoint CellPoint(TInteractionView* V, int Col, int Row, int Dx = 0, int Dy = 0) {
    const TGVPlannerColumn* c = V->Columns()->Items(Col);
    const int x = (c->Left() + c->Right()) / 2 + Dx;
    if (Row < 0) return {x, (V->SubHeaderRect().Top + V->SubHeaderRect().Bottom) / 2 + Dy};
    const int top = V->ContentRect().Top + V->RowTops(Row) - V->RowTops(V->TopRow());
    return {x, top + V->RowHeights(Row) / 2 + Dy};
  }
  // A point of the item's box in its start column on the given hit part.
  static TPoint ItemPoint(TInteractionView* V, TGVPlanItem* Item, TGVItemHit Part, int Col = -1) {
    if (Col < 0) Col = static_cast<int>(Trunc(Item->StartTime() - V->StartDate));
    const TRect r = V->ItemBox(Item, Col);
    const int cx = (r.Left + r.Right) / 2 + 4, cy = (r.Top + r.Bottom) / 2;
    switch (Part) {
      case ihLeft: return {r.Left + 1, cy};
      case ihRight: return {r.Right - 1, cy};
      case ihTop: return {cx, r.Top + 1};
      case ihBottom: return {cx, r.Bottom - 1};
      case ihSelect: return {r.Left + 5, cy};
      default: return {cx, cy};
    }
  }
  void Press(TInteractionView* V, const TPoint& P, TMouseButton B = mbLeft, TShiftState S = {}) {
    Host->MouseDown(V, P.X, P.Y, B, S);
  }
  void Release(TInteractionView* V, const TPoint& P, TMouseButton B = mbLeft, TShiftState S = {}) {
    Host->MouseUp(V, P.X, P.Y, B, S);
  }
  void Click(TInteractionView* V, const TPoint& P, TMouseButton B = mbLeft, TShiftState S = {}) {
    Host->Click(V, P.X, P.Y, B, S);
  }
  static TDateTime At(int Day, double Hour) { return EncodeDate(2024, 3, 4) + Day + Hour * OneHour; }

  THeadlessHost* Host = nullptr;
  TForm* Form = nullptr;
  TGVPlannerSource* Source = nullptr;
};

}  // namespace gvtest
