// TGVMonthPlanner: the month grid, its week containers, reading the items and the geometry
// and hit testing of their bars.
#include "GVMonth.h"

#include <algorithm>

#include "rtl/DateUtils.h"
#include "rtl/Lifetime.h"

using namespace vcl;

// FItemLists has to exist before the base's Create runs, because ApplyViewSettings returns at once
// on a null list and would leave the grid and the week containers unbuilt.
void TGVMonthPlanner::Create(TComponent* AOwner) {
  // The base's construction already re-lays out through ResourcesChange.
  FItemLists = New<TList<TGVDisplayItems>>();
  TGVBasePlanner::Create(AOwner);
  SetCtl3D(true);
  SetWidth(160);
  SetHeight(120);
  SetTabStop(true);
  SetHeaderRows(1);
  SetSubHeaderRows(0);
  SetFooterRows(0);
  SetAutoSizeRows(true);
  SetSelectionFlow(sfHorizontal);
  // SetDate lays out and requests items only when the current month differs from the month decoded
  // from FMonthStart's initial 0.
  SetDate(Now());
}

void TGVMonthPlanner::Destroy() noexcept {
  // Each container is freed first, then the list. Clearing the pointer before the base's Destroy
  // makes the null checks in ApplyViewSettings, ReadItems and ForEachItemList skip any call that
  // arrives afterwards.
  if (FItemLists) {
    for (int i = 0; i < FItemLists->Count(); ++i) FItemLists->Get(i)->Free();
    FItemLists->Free();
    FItemLists = nullptr;
  }
  TGVBasePlanner::Destroy();
}

// --- month ---

int TGVMonthPlanner::Month() const {
  // FMonthStart always holds day 1 of the shown month, so only its month and year parts matter
  // here.
  Word y, m, d;
  DecodeDate(FMonthStart, y, m, d);
  return m;
}

int TGVMonthPlanner::Year() const {
  Word y, m, d;
  DecodeDate(FMonthStart, y, m, d);
  return y;
}

namespace {
// A date part as EncodeDate takes it; a value no date can have becomes 0, which it rejects.
Word DatePart(int Value) { return Value < 1 || Value > 9999 ? Word(0) : static_cast<Word>(Value); }
}  // namespace

// Day 1 is forced, so SetDate always lands in a new month, or returns early when Value is already
// the shown month.
void TGVMonthPlanner::SetMonth(int Value) { SetDate(EncodeDate(DatePart(Year()), DatePart(Value), 1)); }

void TGVMonthPlanner::SetYear(int Value) { SetDate(EncodeDate(DatePart(Value), DatePart(Month()), 1)); }

void TGVMonthPlanner::SetDate(TDateTime Value) {
  Word y, m, d;
  DecodeDate(Value, y, m, d);
  // Any day of the shown month returns here, so within the month neither the layout nor the source
  // request repeats.
  if (m == Month() && y == Year()) return;
  // The day is reset to 1, so FMonthStart stays the anchor that ApplyViewSettings and Month/Year
  // rely on.
  FMonthStart = EncodeDate(y, m, 1);
  // The layout runs before the request so that FFirstVisibleDate and FRangeEnd already hold the
  // new month's range when it is asked for.
  ApplyViewSettings();
  RequestItems(FFirstVisibleDate, FRangeEnd);
}

// --- grid ---

int TGVMonthPlanner::GroupCount() const { return Grouped() ? Resources()->Count() : 1; }

int TGVMonthPlanner::CellGroup(int ACol, int ARow) const {
  if (!Grouped()) return 0;
  // Grouping by date stacks the groups vertically, six rows each; grouping by resource puts them
  // side by side, seven columns each. For example, with resource grouping, column 9 and row 2 give
  // group 1.
  return GroupBy() == grDate ? ARow / 6 : ACol / 7;
}

TGVDisplayItems* TGVMonthPlanner::CellContainer(int ACol, int ARow) {
  if (!IsCellValid(ACol, ARow)) return nullptr;
  // Containers are laid out group-major, six weeks per group. Column 9 and row 2 with resource
  // grouping give 1*6 + 2 = 8.
  const int index = CellGroup(ACol, ARow) * 6 + ARow % 6;
  return index < FItemLists->Count() ? FItemLists->Get(index) : nullptr;
}

void TGVMonthPlanner::ApplyViewSettings() {
  if (!FItemLists) return;
  FFirstVisibleDate = FMonthStart;
  // DayOfWeek counts Sunday as 1 and Monday as 2, so this is the weekday the grid's first column
  // must show.
  const int first = WeekStart() == wsSunday ? 1 : 2;
  while (DayOfWeek(FFirstVisibleDate) != first) FFirstVisibleDate -= 1.0;
  // The range runs 42 days past day 1. Because FFirstVisibleDate lies at most 6 days before day 1,
  // this always covers the whole six-week grid.
  FRangeEnd = FMonthStart + 42.0;
  // This is the count of leading days from the previous month, 0..6. A month starting on a
  // Wednesday in a Sunday-first week gives 3.
  FMonthOffset = static_cast<int>(Trunc(FMonthStart) - Trunc(FFirstVisibleDate));
  Word y, m, d;
  DecodeDate(FMonthStart, y, m, d);
  FDaysInMonth = DaysInAMonth(y, m);
  DecodeDate(FFirstVisibleDate, y, m, d);
  // This is the day-of-month of the grid's first cell. DayNumber uses it to number the leading
  // days before FMonthOffset.
  FFirstVisibleDay = d;

  // A second header row holds the resource names above the weekday names when resources are laid
  // side by side.
  SetHeaderRows(GroupBy() == grResource && Resources()->Count() > 0 ? 2 : 1);
  // A bar of 3 columns for resource names appears only when groups are stacked by date; otherwise
  // there is no bar.
  SetBarCols(GroupBy() == grDate && Resources()->Count() > 0 ? 3 : 0);
  const int groups = GroupCount();
  int columns = 7;
  if (GroupBy() == grDate) {
    SetRowCount(6 * groups);
  } else {
    SetRowCount(6);
    columns = 7 * groups;
  }
  {
    // The column and container changes are bracketed in one update of Columns until the block
    // closes.
    auto columnsUpdate = UpdateGuard(Columns());
    while (Columns()->Count() < columns) Columns()->Add();
    while (Columns()->Count() > columns) Columns()->Items(columns)->Free();
    // Surplus containers are freed from the end, so the group-major indexes of the remaining ones
    // keep their meaning.
    while (FItemLists->Count() > 6 * groups) {
      const int last = FItemLists->Count() - 1;
      FItemLists->Get(last)->Free();
      FItemLists->Delete(last);
    }
    while (FItemLists->Count() < 6 * groups) FItemLists->Add(New<TGVDisplayItems>());
    for (int g = 0; g < groups; ++g)
      for (int w = 0; w < 6; ++w) {
        TGVDisplayItems* c = FItemLists->Get(g * 6 + w);
        // Week w of every group starts 7*w days after the first visible date, so all groups show
        // the same dates.
        c->SetCellStart(FFirstVisibleDate + 7 * w);
        c->SetCellDuration(1.0);
      }
  }
  GV_ASSERT(FItemLists->Count() == 6 * groups);
  ReadItems();
}

void TGVMonthPlanner::ReadItems() {
  if (!FItemLists) return;
  const int count = FItemLists->Count();
  // The containers are opened before clearing, so that readers see one change per container rather
  // than one per item.
  for (int i = 0; i < count; ++i) FItemLists->Get(i)->BeginUpdate();
  {
    // Every container's bracket closes, also when clearing or reading fails.
    auto close = ScopeExit([this, count] {
      // count is captured by value, so exactly the containers opened above are closed.
      for (int i = 0; i < count; ++i) FItemLists->Get(i)->EndUpdate();
    });
    for (int i = 0; i < count; ++i) FItemLists->Get(i)->Clear();
    ForEachItemToShow(FFirstVisibleDate, FRangeEnd, {},
                      [&](TGVPlanItem* Item, const std::string& ResourceName, TDateTime Offset) {
                        if (!CanShowItem(Item)) return;
                        // A negative group means the item's resource has no place in the grid, so
                        // the item is not shown.
                        const int group = ResourceGroupOf(ResourceName);
                        if (group < 0) return;
                        for (int w = 0; w < 6; ++w) {
                          TGVDisplayItems* c = FItemLists->Get(group * 6 + w);
                          // Half-open overlap test against the week [CellStart, CellStart + 7),
                          // with the item shifted by Offset. An item from grid day 5 to day 9
                          // lands in weeks 0 and 1; one ending exactly at a week's start does not
                          // enter that week.
                          if (Item->EndTime() + Offset > c->CellStart() &&
                              c->CellStart() + 7.0 > Item->StartTime() + Offset)
                            c->Add(Item, Offset);
                        }
                      });
  }
  // The refresh runs only after every container's bracket has closed.
  RefreshContentView();
}

// --- base hooks ---

void TGVMonthPlanner::SourceChanged() {
  TGVBasePlanner::SourceChanged();
  // The items already at hand are shown first, then the source is asked for the visible range.
  ReadItems();
  RequestItems(FFirstVisibleDate, FRangeEnd);
}

void TGVMonthPlanner::ForEachItemList(const std::function<void(TGVDisplayItems*)>& Action) {
  if (!FItemLists) return;
  for (int i = 0; i < FItemLists->Count(); ++i) Action(FItemLists->Get(i));
}

void TGVMonthPlanner::ResourcesChange() {
  // The layout is rebuilt before the base reacts, so it sees the new group count and containers.
  ApplyViewSettings();
  TGVBasePlanner::ResourcesChange();
}

void TGVMonthPlanner::DoWeekStartChange() {
  ApplyViewSettings();
  TGVBasePlanner::DoWeekStartChange();
  // The re-layout may show days the source has not loaded yet.
  RequestItems(FFirstVisibleDate, FRangeEnd);
}

void TGVMonthPlanner::DoInsertItem(TGVPlanItem* Item) {
  if (Resources()->Count() > 0) {
    const int n = Resources()->Count();
    // The resource comes from the selected cell's group, row div 6 or column div 7, and is clamped
    // into 0..n-1, so a selection outside the groups still picks a valid resource.
    if (GroupBy() == grDate)
      Item->SetResource(Resources()->Items(std::clamp(Selection().Top / 6, 0, n - 1))->Name());
    else if (GroupBy() == grResource)
      Item->SetResource(Resources()->Items(std::clamp(Selection().Left / 7, 0, n - 1))->Name());
  }
  // An all-day filter makes every newly inserted item all-day.
  if (Filter().Contains(flAllDay)) Item->SetAllDayEvent(true);
  TGVBasePlanner::DoInsertItem(Item);
}

void TGVMonthPlanner::GetCellDates(int ACol, int ARow, TDateTime& StartDate, TDateTime& EndDate) {
  TGVBasePlanner::GetCellDates(ACol, ARow, StartDate, EndDate);
  if (!IsCellValid(ACol, ARow)) return;
  // Column 9 and row 2 give FFirstVisibleDate + 2*7 + 2 = day 16 of the grid, in whichever group
  // the cell lies.
  StartDate = FFirstVisibleDate + (ARow % 6) * 7 + (ACol % 7);
  EndDate = StartDate + 1.0;
}

TGVPlannerResource* TGVMonthPlanner::GetCellResource(int ACol, int ARow) {
  if (!Grouped() || !IsCellValid(ACol, ARow)) return nullptr;
  const int g = CellGroup(ACol, ARow);
  return g < Resources()->Count() ? Resources()->Items(g) : nullptr;
}

TGVDisplayItem* TGVMonthPlanner::FindDisplayItem(TGVPlanItem* Item, int ACol, int ARow) {
  TGVDisplayItems* c = CellContainer(ACol, ARow);
  if (!c) return nullptr;
  // The first display item of that plan item in the week is returned. An item can also appear in
  // other weeks' containers.
  for (int i = 0; i < c->Count(); ++i)
    if (c->Items(i)->PlanItem() == Item) return c->Items(i);
  return nullptr;
}

TGVPlanItem* TGVMonthPlanner::FindItemAtPos(int X, int Y) {
  int col = -1, row = -2;
  GetCellAtPos(X, Y, col, row);
  TGVDisplayItems* c = CellContainer(col, row);
  if (!c) return nullptr;
  for (int i = 0; i < c->Count(); ++i) {
    TRect r;
    bool before = false, after = false;
    // The bars are tested in container order, and the first bar containing the point wins.
    GetDisplayItemRect(c->Items(i), col, row, r, before, after);
    if (PtInRect(r, TPoint{X, Y})) return c->Items(i)->PlanItem();
  }
  return nullptr;
}

void TGVMonthPlanner::ItemCells(TGVDisplayItem* DisplayItem, int ACol, int& S, int& E, bool& ExtendsBefore,
                                bool& ExtendsAfter) const {
  S = DisplayItem->StartCell();
  E = DisplayItem->EndCell();
  // StartCell and EndCell may run past the week. For StartCell -2 and EndCell 3, S becomes 0 and
  // ExtendsBefore is set. The flags are only ever set here, so callers must pass them false.
  if (S < 0) {
    S = 0;
    ExtendsBefore = true;
  }
  if (E > 6) {
    E = 6;
    ExtendsAfter = true;
  }
  if (GroupBy() == grResource && Resources()->Count() > 0) {
    // The cells are moved into the seven columns of ACol's group; ACol 9 adds 7.
    S += (ACol / 7) * 7;
    E += (ACol / 7) * 7;
  }
}

void TGVMonthPlanner::GetDisplayItemRect(TGVDisplayItem* DisplayItem, int ACol, int ARow, TRect& Rect,
                                         bool& ExtendsBefore, bool& ExtendsAfter) {
  TGVBasePlanner::GetDisplayItemRect(DisplayItem, ACol, ARow, Rect, ExtendsBefore, ExtendsAfter);
  if (!DisplayItem || !IsCellValid(ACol, ARow)) return;
  // The bar sits below the day-number line, one lane per CharHeight + 4. With CharHeight 13 and
  // lane 2, it starts 13 + 34 = 47 pixels below the row top and is 15 high.
  Rect.Top = RowTops(ARow) + ContentRect().Top + CharHeight() + (CharHeight() + 4) * DisplayItem->Lane();
  Rect.Bottom = Rect.Top + CharHeight() + 2;
  int s = 0, e = 0;
  ItemCells(DisplayItem, ACol, s, e, ExtendsBefore, ExtendsAfter);
  if (s >= Columns()->Count() || e >= Columns()->Count()) return;
  // Ends that continue into another week are drawn flush with the cell edge; closed ends are inset
  // 3 pixels.
  const int before = ExtendsBefore ? 0 : 3, after = ExtendsAfter ? 0 : 3;
  if (UseRightToLeftAlignment()) {
    Rect.Right = Columns()->Items(s)->Right() - before;
    Rect.Left = Columns()->Items(e)->Left() + 1 + after;
  } else {
    Rect.Left = Columns()->Items(s)->Left() + before;
    Rect.Right = Columns()->Items(e)->Right() - 1 - after;
  }
}

TRect TGVMonthPlanner::GetItemEditRect(TGVPlanItem* Item, int ACol, int ARow) {
  TRect result = TGVBasePlanner::GetItemEditRect(Item, ACol, ARow);
  if (!Item) return result;
  TRect r;
  bool before = false, after = false;
  GetItemRect(Item, ACol, ARow, r, before, after);
  TRect clipped;
  if (!IntersectRect(clipped, r, ContentRect())) return result;
  InflateRect(clipped, -1, -1);
  // The same 6-character lead that PaintContent fills with the "hh:mm " start time is left out of
  // the editable text for timed items wider than 9 characters.
  if (!Item->AllDayEvent() && clipped.Width() > 9 * CharWidth()) {
    if (UseRightToLeftAlignment())
      clipped.Right -= 6 * CharWidth();
    else
      clipped.Left += 6 * CharWidth();
  }
  return clipped;
}

TGVItemHit TGVMonthPlanner::ItemHitTest(TGVPlanItem* Item, const TPoint& P) {
  TGVItemHit result = TGVBasePlanner::ItemHitTest(Item, P);
  if (!Item) return result;
  int col = -1, row = -2;
  GetCellAtPos(P.X, P.Y, col, row);
  if (!IsCellValid(col, row)) return ihNone;
  TRect r;
  bool before = false, after = false;
  GetItemRect(Item, col, row, r, before, after);
  const int top = RowTops(row) + ContentRect().Top;
  // Only a bar that the painting shows (ending above the row's bottom) can be hit.
  if (r.Top < top || r.Bottom >= top + RowHeights(row) || !PtInRect(r, P)) return ihNone;
  const bool rtl = UseRightToLeftAlignment();
  // A timed item within one day has no resize edges. Its time prefix selects the item, and the
  // rest hits the content.
  if (!Item->AllDayEvent() && Trunc(Item->StartTime()) == Trunc(Item->EndTime())) {
    TRect r2 = r;
    if (r.Width() > 9 * CharWidth()) {
      if (rtl)
        r2.Right = r.Right - 6 * CharWidth();
      else
        r2.Left = r.Left + 6 * CharWidth();
    }
    return PtInRect(r2, P) ? ihContent : ihSelect;
  }
  // In right-to-left layout the left side of the bar is its end, so the extension flags swap
  // sides.
  const bool leading = rtl ? after : before, trailing = rtl ? before : after;
  TRect edge = r;
  edge.Right = r.Left + 3;
  // The 3-pixel strip is a resize edge only where the bar does not continue into another week.
  if (!leading && PtInRect(edge, P)) return ihLeft;
  edge = r;
  edge.Left = r.Right - 3;
  if (!trailing && PtInRect(edge, P)) return ihRight;
  return ihContent;
}
