// TGVDayPlanner: cell dates and resources, where display items lie on the screen, which item
// is at a point, the editor's rectangle and the hit parts of an item.
#include <algorithm>

#include "GVDay.h"

using namespace vcl;

// The base call fills default dates first, and these stay when the cell is invalid or its column
// has no item list. A timed row is one slot of the column's list: start = CellStart + ARow *
// CellDuration, and end is one duration later. TDateTime counts days, so with CellStart at 06:00
// (0.25) and a 30-minute duration (1/48), row 4 gives 08:00 to 08:30. A negative row stands for
// the whole day. It runs from the truncated date to one day later.
void TGVDayPlanner::GetCellDates(int ACol, int ARow, TDateTime& StartDate, TDateTime& EndDate) {
  TGVBasePlanner::GetCellDates(ACol, ARow, StartDate, EndDate);
  if (!IsCellValid(ACol, ARow) || ACol >= ItemListCount()) return;
  const TGVDisplayItems* list = FItemLists[ACol].Get();
  if (ARow >= 0) {
    StartDate = list->CellStart() + ARow * list->CellDuration();
    EndDate = StartDate + list->CellDuration();
  } else {
    StartDate = Trunc(list->CellStart());
    EndDate = StartDate + 1.0;
  }
}

// Grouped by date, the resources repeat inside each day, so the resource index is ACol % r.
// Grouped by resource, each resource owns a block of FDayCount columns, so the index is ACol /
// FDayCount. With 3 resources and 2 days, column 4 gives resource 1 by date and resource 2 by
// resource. Row -1 is the all-day band and is accepted; lower rows return null.
TGVPlannerResource* TGVDayPlanner::GetCellResource(int ACol, int ARow) {
  const int r = Resources()->Count();
  if (GroupBy() == grNone || r <= 0 || ACol < 0 || ACol >= Columns()->Count() || ARow < -1) return nullptr;
  return Resources()->Items(GroupBy() == grDate ? ACol % r : ACol / FDayCount);
}

TGVDisplayItem* TGVDayPlanner::FindDisplayItem(TGVPlanItem* Item, int ACol, int ARow) {
  if (ACol < 0 || ACol >= ItemListCount() || ARow < -1) return nullptr;
  // Timed rows search the column's own list. The band row searches the day-item list of the
  // column's group. The first display item whose plan item matches is returned.
  const TGVDisplayItems* list = ARow >= 0 ? FItemLists[ACol].Get() : FDayItemLists[GroupOfColumn(ACol)].Get();
  for (int i = 0; i < list->Count(); ++i)
    if (list->Items(i)->PlanItem() == Item) return list->Items(i);
  return nullptr;
}

// The column width less 2 pixels is shared equally among the item's lanes. An item whose LaneEnd
// is past its Lane covers LaneEnd - Lane lanes; otherwise it covers one. For a column from 0 to
// 102 with 3 lanes, lw is 33, so lane 1 in left-to-right gives 33..63. The -3 keeps a gap before
// the next lane. In right-to-left the lanes count from the right edge. An out-of-range column
// leaves both outputs unchanged.
void TGVDayPlanner::CalcItemLeftRight(TGVDisplayItem* DisplayItem, int ACol, int& ALeft, int& ARight) {
  if (ACol < 0 || ACol >= Columns()->Count()) return;
  const TGVPlannerColumn* c = Columns()->Items(ACol);
  int lw = c->Right() - c->Left() - 2;
  if (DisplayItem->LaneCount() > 0) lw /= DisplayItem->LaneCount();
  const int s = DisplayItem->Lane() < DisplayItem->LaneEnd() ? DisplayItem->LaneEnd() - DisplayItem->Lane() : 1;
  if (UseRightToLeftAlignment()) {
    ARight = c->Right() - lw * DisplayItem->Lane();
    ALeft = ARight - s * lw + 3;
  } else {
    ALeft = c->Left() + lw * DisplayItem->Lane();
    ARight = ALeft + s * lw - 3;
  }
}

// F..L is the run of columns that share one band with ACol, and D1..D2 are the day numbers of that
// run. By date, each column is one resource on one day, so the run is that single column and its
// day is ACol / r. By resource, the run is the resource's block of FDayCount columns, days
// 0..FDayCount-1. Otherwise every column is a day. For example, with FDayCount 3 by resource, ACol
// 4 gives F 3, L 5 and days 0..2.
void TGVDayPlanner::BandSpan(int ACol, int& F, int& L, int& D1, int& D2) const {
  const int r = Resources()->Count();
  if (GroupBy() == grDate && r > 0) {
    F = L = ACol;
    D1 = D2 = ACol / r;
  } else if (GroupBy() == grResource && r > 0) {
    F = (ACol / FDayCount) * FDayCount;
    L = F + FDayCount - 1;
    D1 = 0;
    D2 = FDayCount - 1;
  } else {
    F = 0;
    L = Columns()->Count() - 1;
    D1 = 0;
    D2 = Columns()->Count() - 1;
  }
}

bool TGVDayPlanner::BandColumns(const TGVDisplayItem* DisplayItem, int ACol, int& First, int& Last,
                                bool& ExtendsBefore, bool& ExtendsAfter) const {
  int f = 0, l = 0, d1 = 0, d2 = 0;
  BandSpan(ACol, f, l, d1, d2);
  // The item's day range StartCell..EndCell is clipped to the run's days, and days map to columns
  // as f + day - d1. For a run at f 3 with days 0..2, an item on days 1..5 gives First 4, Last 5
  // and ExtendsAfter. It returns false, leaving the outputs untouched, when the item lies outside
  // the run.
  if (DisplayItem->EndCell() < d1 || DisplayItem->StartCell() > d2) return false;
  ExtendsBefore = DisplayItem->StartCell() < d1;
  ExtendsAfter = DisplayItem->EndCell() > d2;
  First = ExtendsBefore ? f : f + DisplayItem->StartCell() - d1;
  Last = ExtendsAfter ? l : f + DisplayItem->EndCell() - d1;
  return true;
}

void TGVDayPlanner::GetDisplayItemRect(TGVDisplayItem* DisplayItem, int ACol, int ARow, TRect& Rect,
                                       bool& ExtendsBefore, bool& ExtendsAfter) {
  // The base call supplies defaults that are kept for a null item or a bad column.
  TGVBasePlanner::GetDisplayItemRect(DisplayItem, ACol, ARow, Rect, ExtendsBefore, ExtendsAfter);
  if (!DisplayItem || ACol < 0 || ACol >= Columns()->Count()) return;
  const bool rtl = UseRightToLeftAlignment();
  if (ARow >= 0) {
    CalcItemLeftRight(DisplayItem, ACol, Rect.Left, Rect.Right);
    // Rows are clipped to 0..RowCount-1 and then scrolled by TopRow. Bottom stops one pixel above
    // the next row. With row height 20, content top 100, TopRow 2 and cells 4..5, the rectangle
    // runs from 140 to 179.
    const int s = std::max(DisplayItem->StartCell(), 0);
    const int e = std::min(DisplayItem->EndCell(), RowCount() - 1);
    const int rh = RowHeights(0), top = ContentRect().Top;
    Rect.Top = rh * (s - TopRow()) + top;
    Rect.Bottom = rh * (e - TopRow() + 1) + top - 1;
    ExtendsBefore = DisplayItem->StartCell() < s;
    ExtendsAfter = e < DisplayItem->EndCell();
    return;
  }
  int first = 0, last = 0;
  if (!BandColumns(DisplayItem, ACol, first, last, ExtendsBefore, ExtendsAfter)) return;
  const int ch = CharHeight();
  // Band lanes are ch + 6 pixels apart and each box is ch + 4 high. The 2- and 3-pixel side insets
  // apply only where the item really starts or ends inside this run, so a continuing item reaches
  // the column edge. In right-to-left the first column sits on the right.
  Rect.Top = SubHeaderRect().Top + 2 + (ch + 6) * DisplayItem->Lane();
  Rect.Bottom = Rect.Top + ch + 4;
  const TGVPlannerColumn* a = Columns()->Items(first);
  const TGVPlannerColumn* b = Columns()->Items(last);
  if (rtl) {
    Rect.Right = a->Right() - (ExtendsBefore ? 0 : 2);
    Rect.Left = b->Left() + (ExtendsAfter ? 0 : 3);
  } else {
    Rect.Left = a->Left() + (ExtendsBefore ? 0 : 2);
    Rect.Right = b->Right() - (ExtendsAfter ? 0 : 3);
  }
}

// In timed rows, the hit is the first item in list order whose rows include the row and whose lane
// bounds include X.
TGVPlanItem* TGVDayPlanner::FindItemAtPos(int X, int Y) {
  int col = -1, row = -2;
  GetCellAtPos(X, Y, col, row);
  if (col < 0 || col >= ItemListCount()) return nullptr;
  if (row >= 0) {
    const TGVDisplayItems* list = FItemLists[col].Get();
    for (int i = 0; i < list->Count(); ++i) {
      TGVDisplayItem* di = list->Items(i);
      int l = 0, r = 0;
      CalcItemLeftRight(di, col, l, r);
      if (di->StartCell() <= row && row <= di->EndCell() && l <= X && X <= r) return di->PlanItem();
    }
    return nullptr;
  }
  // Row stays -2 if no cell is found, and rows below -1 (headers) hit nothing.
  if (row != -1) return nullptr;
  // In the band only the part of each item inside the clicked column is rebuilt, and its day comes
  // from DayOfColumn.
  const int k = DayOfColumn(col);
  const TGVDisplayItems* list = FDayItemLists[GroupOfColumn(col)].Get();
  const TGVPlannerColumn* c = Columns()->Items(col);
  const bool rtl = UseRightToLeftAlignment();
  const int ch = CharHeight();
  for (int i = 0; i < list->Count(); ++i) {
    TGVDisplayItem* di = list->Items(i);
    if (di->StartCell() > k || k > di->EndCell()) continue;
    TRect r{c->Left(), 0, c->Right(), 0};
    r.Top = SubHeaderRect().Top + 2 + (ch + 6) * di->Lane();
    r.Bottom = r.Top + ch + 4;
    // These insets match GetDisplayItemRect: 2 pixels on the item's first day, 3 on its last day,
    // and none where it continues into the next column.
    const int lead = di->StartCell() == k ? 2 : 0, trail = di->EndCell() == k ? 3 : 0;
    if (rtl) {
      r.Right -= lead;
      r.Left += trail;
    } else {
      r.Left += lead;
      r.Right -= trail;
    }
    if (PtInRect(r, TPoint{X, Y})) return di->PlanItem();
  }
  return nullptr;
}

// The item rectangle is cut to the content area or the band area and shrunk by 2 on each side.
// Timed items also give up 5 pixels on the busy-strip side. The result is empty for a null item or
// one that is not visible.
TRect TGVDayPlanner::GetItemEditRect(TGVPlanItem* Item, int ACol, int ARow) {
  TRect result{0, 0, 0, 0};
  if (!Item) return result;
  TRect r;
  bool before = false, after = false;
  GetItemRect(Item, ACol, ARow, r, before, after);
  TRect cut;
  if (!IntersectRect(cut, r, ARow >= 0 ? ContentRect() : SubHeaderRect())) return result;
  InflateRect(cut, -2, -2);
  if (ARow >= 0) {
    if (UseRightToLeftAlignment())
      cut.Right -= 5;
    else
      cut.Left += 5;
  }
  return cut;
}

TGVItemHit TGVDayPlanner::ItemHitTest(TGVPlanItem* Item, const TPoint& P) {
  if (!Item) return ihNone;
  int col = -1, row = -2;
  GetCellAtPos(P.X, P.Y, col, row);
  if (col < 0 || col >= Columns()->Count()) return ihNone;
  TRect r;
  bool before = false, after = false;
  GetItemRect(Item, col, row, r, before, after);
  if (!PtInRect(r, P)) return ihNone;
  // The intervals are half-open. Timed items test the top 4 pixels first, unless the item starts
  // above the view, then the bottom 4 pixels, unless it continues below. Next comes the 6-pixel
  // strip on the leading side, which selects. In the band, 3-pixel end zones resize only on sides
  // that are not clipped. Because top is tested first, a very short item returns ihTop.
  auto within = [](int V, int Lo, int Hi) { return V >= Lo && V < Hi; };
  const bool rtl = UseRightToLeftAlignment();
  if (row >= 0) {
    if (!before && within(P.Y, r.Top, r.Top + 4)) return ihTop;
    if (!after && within(P.Y, r.Bottom - 4, r.Bottom)) return ihBottom;
    if (rtl ? within(P.X, r.Right - 6, r.Right) : within(P.X, r.Left, r.Left + 6)) return ihSelect;
    return ihContent;
  }
  // In right-to-left the item's start lies on the right, so the before and after flags swap sides.
  const bool leftClipped = rtl ? after : before, rightClipped = rtl ? before : after;
  if (!leftClipped && within(P.X, r.Left, r.Left + 3)) return ihLeft;
  if (!rightClipped && within(P.X, r.Right - 3, r.Right)) return ihRight;
  return ihContent;
}
