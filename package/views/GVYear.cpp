// TGVYearPlanner: construction, the month and column model, reading items into the month
// containers, cell dates, item geometry and hit testing.
#include "GVYear.h"

#include <algorithm>

#include "GVConsts.h"
#include "controls/Messages.h"
#include "graphics/WinGdi.h"

using namespace vcl;

// ---------------------------------------------------------------------------------------------
// Life

void TGVYearPlanner::Create(TComponent* AOwner) {
  // The base calls ResourcesChange, which reads nothing while the containers do not exist.
  TGVBasePlanner::Create(AOwner);
  // Set before ReadValues, which maps each row to a month through RowMonth and RowYear.
  FFirstMonth = 1;
  SetCtl3D(true);
  SetWidth(160);
  SetHeight(120);
  SetTabStop(true);
  // The containers exist only from here on, so the ResourcesChange that the base Create calls
  // finds FMonthItems[0] null and reads nothing.
  for (auto& items : FMonthItems) items = New<TGVDisplayItems>();
  {
    auto update = UpdateGuard(Columns());
    // 37 columns are enough for a 31-day month whose day 1 falls in the last weekday column (6):
    // its days fill columns 6 .. 36.
    for (int j = 0; j < DayColumns; ++j) {
      TGVPlannerColumn* c = Columns()->Add();
      // The sixth and seventh column of every seven-column week (5, 6, 12, 13, ... 33, 34) are
      // shaded, whatever the week start is.
      if (j % 7 == 5 || j % 7 == 6) c->SetBackColor(clBtnShadow);
    }
  }
  FYear = YearOf(Now());
  // Must run before Navigate below, because IsCellValid reads FFirstColumns and FMonthLengths.
  ReadValues();
  SetSelectionFlow(sfHorizontal);
  SetRowCount(MonthRows);
  SetAutoSizeRows(true);
  SetHeaderRows(1);
  SetSubHeaderRows(0);
  SetFooterRows(0);
  // Computes FDayNumberHeight from the current font before the first layout.
  Perform(CM_FONTCHANGED, 0, 0);
  SetGroupBy(grNone);
  SetFilter(TGVFilter{flAllDay, flPrivate});
  Navigate(sdHome, false);
  SetDoubleBuffered(true);
}

void TGVYearPlanner::Destroy() noexcept {
  // FreeAndNil leaves null slots, which ForEachItemList skips.
  for (auto& items : FMonthItems) FreeAndNil(items);
  TGVBasePlanner::Destroy();
}

// ---------------------------------------------------------------------------------------------
// The month model

int TGVYearPlanner::MonthLengths(int Row) const {
  // Raises EListError for a row outside 0 .. 11 instead of indexing past the array.
  if (Row < 0 || Row >= MonthRows) ListIndexError(Row);
  return FMonthLengths[Row];
}

int TGVYearPlanner::FirstColumns(int Row) const {
  if (Row < 0 || Row >= MonthRows) ListIndexError(Row);
  return FFirstColumns[Row];
}

TGVDisplayItems* TGVYearPlanner::MonthItems(int Row) const {
  if (Row < 0 || Row >= MonthRows) ListIndexError(Row);
  return FMonthItems[Row];
}

const std::string& TGVYearPlanner::AltMonthTitles(int Row) const {
  if (Row < 0 || Row >= MonthRows) ListIndexError(Row);
  return FAltMonthTitles[Row];
}

const std::string& TGVYearPlanner::AltCellTexts(int ACol, int ARow) const {
  static const std::string none;
  if (ACol < 0 || ACol >= DayColumns || ARow < 0 || ARow >= MonthRows) return none;
  // The texts are stored column by column, twelve rows per column, so (3, 2) is at 3 * 12 + 2 =
  // 38.
  return FAltCellTexts[ACol * MonthRows + ARow];
}

TDateTime TGVYearPlanner::RangeStart() const { return EncodeDate(FYear, FFirstMonth, 1); }
// Exactly twelve months. With FirstMonth 4 the range runs from April 1 of FYear to April 1 of
// FYear + 1, with the end excluded.
TDateTime TGVYearPlanner::RangeEnd() const { return EncodeDate(FYear + 1, FFirstMonth, 1); }

bool TGVYearPlanner::IsDayCell(int ACol, int ARow) const {
  GV_ASSERT(ARow >= 0 && ARow < MonthRows);
  // A month whose day 1 is in column 3 and that has 30 days covers columns 3 .. 32.
  return ACol >= FFirstColumns[ARow] && ACol < FFirstColumns[ARow] + FMonthLengths[ARow];
}

void TGVYearPlanner::ReadValues() {
  for (int r = 0; r < MonthRows; ++r) {
    // With FirstMonth 11, row 3 gives (10 + 3) % 12 + 1 = 2, and the year is FYear + 13 / 12 =
    // FYear + 1.
    const int m = RowMonth(r), y = RowYear(r);
    FMonthLengths[r] = DaysInAMonth(y, m);
    const TDateTime first = EncodeDate(y, m, 1);
    // DayOfWeek counts Sunday as 1, so w is 0 for Sunday. With a Monday week start, Sunday becomes
    // -1 and wraps to column 6.
    int w = DayOfWeek(first) - 1;
    if (WeekStart() == wsMonday && --w < 0) w = 6;
    FFirstColumns[r] = w;
    FMonthItems[r]->SetCellStart(first);
    // Each container measures item positions in whole days from day 1 of its month.
    FMonthItems[r]->SetCellDuration(1.0);
    FAltMonthTitles[r] = GetAltMonthTitle(m, y);
    // GetAltCellText checks IsCellValid, which reads FFirstColumns[r]; that value was set a few
    // lines above for this row.
    for (int c = 0; c < DayColumns; ++c) FAltCellTexts[c * MonthRows + r] = GetAltCellText(c, r);
  }
  {
    auto update = UpdateGuard(Columns());
    const auto& days = FormatSettings().ShortDayNames;  // 0 is Sunday
    for (int j = 0; j < Columns()->Count(); ++j) {
      // With a Monday start, column 0 gives k = 2 (Monday) and column 6 gives 8, which wraps to 1
      // (Sunday).
      int k = WeekStart() == wsMonday ? j % 7 + 2 : j % 7 + 1;  // 1 Sunday .. 7 Saturday
      if (k > 7) k -= 7;
      const std::vector<std::string> chars = Utf8Chars(days[k - 1]);
      // Only the first UTF-8 character of the short day name is used. An empty name gives an empty
      // header.
      Columns()->Items(j)->SetHeader(chars.empty() ? std::string() : chars.front());
    }
  }
  std::size_t width = 8;
  for (int j = 1; j <= 12; ++j) {
    std::size_t n = Utf8Length(FormatSettings().LongMonthNames[j - 1]);
    // When the rows span two years, the January title and the FirstMonth title also carry a year,
    // so 7 characters are reserved for it.
    if (FFirstMonth != 1 && (j == 1 || j == FFirstMonth)) n += 7;
    width = std::max(width, n);
  }
  // The bar is at least 8 characters wide, or as wide as the longest month title, plus 4
  // characters of margin.
  SetBarCols(static_cast<int>(width) + 4);
  // After the months change, the focused cell can fall outside the days of its row's month.
  if (!IsCellValid(FocusCol(), FocusRow())) Navigate(sdHome, false);
}

void TGVYearPlanner::SetYear(int Value) {
  if (Value == FYear) return;
  // The check comes before the assignment, so an invalid year leaves FYear and the view as they
  // were.
  if (Value < 1900 || Value > 2100) throw Exception(SInvalidYearError);
  FYear = Value;
  RangeChanged();
}

void TGVYearPlanner::SetFirstMonth(int Value) {
  if (Value == FFirstMonth) return;
  if (Value < 1 || Value > 12) throw Exception(SInvalidMonthError);
  FFirstMonth = Value;
  RangeChanged();
}

void TGVYearPlanner::RangeChanged() {
  // The order matters: ReadItems uses the CellStart and month lengths that ReadValues has just
  // written.
  ReadValues();
  ReadItems();
  RequestItems(RangeStart(), RangeEnd());
}

// ---------------------------------------------------------------------------------------------
// Reactions

void TGVYearPlanner::SourceChanged() {
  // Nothing is done while the base Create is still running and the containers do not exist.
  if (!FMonthItems[0]) return;
  TGVBasePlanner::SourceChanged();
  ReadItems();
  RequestItems(RangeStart(), RangeEnd());
}

void TGVYearPlanner::ForEachItemList(const std::function<void(TGVDisplayItems*)>& Action) {
  for (TGVDisplayItems* items : FMonthItems)
    if (items) Action(items);
}

void TGVYearPlanner::ResourcesChange() {
  TGVBasePlanner::ResourcesChange();
  ReadItems();
}

void TGVYearPlanner::AlternateCalendarChanged() {
  TGVBasePlanner::AlternateCalendarChanged();
  ReadValues();
}

void TGVYearPlanner::DoWeekStartChange() {
  // The first columns and headers are updated before the base reacts to the new week start.
  ReadValues();
  TGVBasePlanner::DoWeekStartChange();
}

void TGVYearPlanner::CMFontChanged(TMessage& Message) {
  TGVBasePlanner::CMFontChanged(Message);
  auto font = MakeOwned<TFont>();
  font->Assign(Font());
  // Day numbers are drawn at 80% of the font size from size 8 upward; for example 10 becomes 8,
  // and 9 becomes 7 through integer division.
  if (Font()->Size() >= 8) font->SetSize(Font()->Size() * 80 / 100);
  TEXTMETRICA tm{};
  HDC dc = GetDC(nullptr);
  auto release = ScopeExit([dc] { ReleaseDC(nullptr, dc); });
  HGDIOBJ old = SelectObject(dc, font->Handle());
  // The scope guards run in reverse order, so the old font is selected back into the DC before the
  // DC is released.
  auto restore = ScopeExit([dc, old] { SelectObject(dc, old); });
  GetTextMetricsA(dc, tm);
  FDayNumberHeight = tm.tmHeight;
}

// ---------------------------------------------------------------------------------------------
// Reading items

void TGVYearPlanner::ReadItems() {
  // The same guard as in SourceChanged.
  if (!FMonthItems[0]) return;
  {
    // Every container opened is closed and laid out again, also when reading fails.
    int opened = 0;
    // Only the containers that actually began an update are ended, so a failure in BeginUpdate or
    // Clear leaves no update counts unbalanced.
    auto close = ScopeExit([this, &opened] {
      for (int r = 0; r < opened; ++r) FMonthItems[r]->EndUpdate();
    });
    for (TGVDisplayItems* items : FMonthItems) {
      items->BeginUpdate();
      ++opened;
      items->Clear();
    }
    const TDateTime rangeStart = RangeStart(), rangeEnd = RangeEnd();
    // No resource step: a dragged item of the own source always leaves its place.
    TItemWalk walk;
    walk.KeepOnOtherResource = false;
    ForEachItemToShow(
        rangeStart, rangeEnd, walk, [this](TGVPlanItem* Item, const std::string&, TDateTime Offset) {
          // Items that CanShowItem rejects are left out of every month.
          if (!CanShowItem(Item)) return;
          for (int r = 0; r < MonthRows; ++r) {
            const TDateTime start = FMonthItems[r]->CellStart();
            // This is an overlap test with the offset applied. An item running from the 28th of
            // one month into the 3rd of the next is added to both rows.
            if (Item->EndTime() + Offset > start && Item->StartTime() + Offset < start + FMonthLengths[r])
              FMonthItems[r]->Add(Item, Offset);
          }
        });
  }
  // Runs after the guard has closed and laid out every container.
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Cells

void TGVYearPlanner::GetCellDates(int ACol, int ARow, TDateTime& StartDate, TDateTime& EndDate) {
  // The base fills in the defaults, which are kept for cells that are not days.
  TGVBasePlanner::GetCellDates(ACol, ARow, StartDate, EndDate);
  if (!IsCellValid(ACol, ARow)) return;
  // The day number is the column minus the month's first column, plus one: with first column 3,
  // column 5 is day 3.
  StartDate = EncodeDate(RowYear(ARow), RowMonth(ARow), ACol - FFirstColumns[ARow] + 1);
  EndDate = StartDate + 1.0;
}

bool TGVYearPlanner::IsCellValid(int ACol, int ARow) {
  return TGVBasePlanner::IsCellValid(ACol, ARow) && ARow >= 0 && ARow < MonthRows && IsDayCell(ACol, ARow);
}

std::string TGVYearPlanner::GetAltMonthTitle(int Month, int Year) {
  TGVCustomCalendarProvider* cal = AlternateCalendar();
  if (!cal) return {};
  const std::string a = cal->GetMonthName(EncodeDate(Year, Month, 1));
  const std::string b = cal->GetMonthName(EncodeDate(Year, Month, DaysInAMonth(Year, Month)));
  // When one name is empty, the other one is returned alone. When both are empty, the result is
  // empty.
  if (a.empty() || b.empty()) return a + b;
  if (a == b) return a;
  return a + "-" + b;
}

std::string TGVYearPlanner::GetAltCellText(int ACol, int ARow) {
  TGVCustomCalendarProvider* cal = AlternateCalendar();
  if (!cal || !IsCellValid(ACol, ARow)) return {};
  TDateTime start = 0, end = 0;
  GetCellDates(ACol, ARow, start, end);
  return cal->GetDayName(start);
}

// ---------------------------------------------------------------------------------------------
// Item geometry and hit testing

void TGVYearPlanner::ItemColumns(TGVDisplayItem* Item, int ARow, int& First, int& Last, bool& ExtendsBefore,
                                 bool& ExtendsAfter) const {
  // StartCell and EndCell count days from day 1 of the row's month. A negative start means the
  // item began in an earlier month.
  First = Item->StartCell();
  if (First < 0) {
    First = 0;
    // The open-end flags are only ever set here, never cleared, so callers must pass them in as
    // false.
    ExtendsBefore = true;
  }
  Last = Item->EndCell();
  if (Last >= FMonthLengths[ARow]) {
    Last = FMonthLengths[ARow] - 1;
    ExtendsAfter = true;
  }
  // For example, with first column 2, a 30-day month and cells -3 .. 4, the result is columns 2 ..
  // 6 with ExtendsBefore set.
  First += FFirstColumns[ARow];
  Last += FFirstColumns[ARow];
}

void TGVYearPlanner::GetDisplayItemRect(TGVDisplayItem* DisplayItem, int ACol, int ARow, TRect& Rect,
                                        bool& ExtendsBefore, bool& ExtendsAfter) {
  TGVBasePlanner::GetDisplayItemRect(DisplayItem, ACol, ARow, Rect, ExtendsBefore, ExtendsAfter);
  if (!DisplayItem || ARow < 0 || ARow >= MonthRows) return;
  int s = 0, e = 0;
  ItemColumns(DisplayItem, ARow, s, e, ExtendsBefore, ExtendsAfter);
  const TGVPlannerColumn* first = Columns()->Items(s);
  const TGVPlannerColumn* last = Columns()->Items(e);
  // In right-to-left layout, day order runs right to left, so the first day's column gives the
  // right edge.
  if (UseRightToLeftAlignment()) {
    Rect.Right = first->Right();
    Rect.Left = last->Left() + 1;
  } else {
    Rect.Left = first->Left();
    Rect.Right = last->Right() - 1;
  }
  // Each lane below the day numbers is CharHeight + 5 pixels; with CharHeight 13, lane 2 starts 36
  // pixels below the day numbers.
  Rect.Top = ContentRect().Top + RowTops(ARow) + FDayNumberHeight + (CharHeight() + 5) * DisplayItem->Lane();
  if (AlternateCalendar()) Rect.Top += FDayNumberHeight;
  // The bar is CharHeight + 4 pixels high, which leaves a 1-pixel gap before the next lane.
  Rect.Bottom = Rect.Top + CharHeight() + 4;
}

// The column is ignored: the first display item in the row's container with this plan item is
// returned.
TGVDisplayItem* TGVYearPlanner::FindDisplayItem(TGVPlanItem* Item, int, int ARow) {
  if (ARow < 0 || ARow >= MonthRows) return nullptr;
  TGVDisplayItems* items = FMonthItems[ARow];
  for (int i = 0; i < items->Count(); ++i)
    if (items->Items(i)->PlanItem() == Item) return items->Items(i);
  return nullptr;
}

TGVPlanItem* TGVYearPlanner::FindItemAtPos(int X, int Y) {
  // Stays rejected below unless GetCellAtPos sets a real cell.
  int col = -1, row = -2;
  GetCellAtPos(X, Y, col, row);
  if (col < 0 || row < 0 || row >= MonthRows || !IsDayCell(col, row)) return nullptr;
  TGVDisplayItems* items = FMonthItems[row];
  for (int i = 0; i < items->Count(); ++i) {
    TRect r;
    bool before = false, after = false;
    // Items are tested in container order, so where bars overlap the earlier item wins.
    GetDisplayItemRect(items->Items(i), col, row, r, before, after);
    if (PtInRect(r, TPoint{X, Y})) return items->Items(i)->PlanItem();
  }
  return nullptr;
}

TGVItemHit TGVYearPlanner::ItemHitTest(TGVPlanItem* Item, const TPoint& P) {
  TGVItemHit hit = TGVBasePlanner::ItemHitTest(Item, P);
  if (!Item) return hit;
  int col = -1, row = -2;
  GetCellAtPos(P.X, P.Y, col, row);
  TRect r;
  bool before = false, after = false;
  GetItemRect(Item, col, row, r, before, after);
  if (col < 0 || col >= Columns()->Count() || !PtInRect(r, P)) return ihNone;
  const bool rtl = UseRightToLeftAlignment();
  // In right-to-left layout, an item's later end lies on the left.
  const bool leftOpen = rtl ? after : before, rightOpen = rtl ? before : after;
  // Closed ends have a 3-pixel grip: with r.Left 100, X 100 .. 102 gives ihLeft. The left edge is
  // tested first.
  if (!leftOpen && P.X >= r.Left && P.X < r.Left + 3) return ihLeft;
  if (!rightOpen && P.X >= r.Right - 3 && P.X < r.Right) return ihRight;
  return ihContent;
}

TRect TGVYearPlanner::GetItemEditRect(TGVPlanItem* Item, int ACol, int ARow) {
  TRect r = TGVBasePlanner::GetItemEditRect(Item, ACol, ARow);
  bool before = false, after = false;
  GetItemRect(Item, ACol, ARow, r, before, after);
  // An empty rectangle is returned unshrunk.
  if (!IsRectEmpty(r)) InflateRect(r, -2, -2);
  return r;
}

void TGVYearPlanner::DoInsertItem(TGVPlanItem* Item) {
  // Every item inserted in the year view becomes an all-day item, and the change is accepted
  // before the base inserts it.
  Item->SetAllDayEvent(true);
  Item->AcceptChanges();
  TGVBasePlanner::DoInsertItem(Item);
}
