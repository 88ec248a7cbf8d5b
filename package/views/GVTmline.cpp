// The timeline planner's model: properties, columns and row containers, the snapping of
// StartTime, the scroll window and its bar, reading items, cell dates and item geometry.
#include "GVTmline.h"

#include <algorithm>
#include <cmath>

#include "GVConsts.h"
#include "rtl/DateUtils.h"

using namespace vcl;

// Defaults to 48 columns of 30 minutes, so one page is one day. FColCount is set directly,
// bypassing SetColCount's check and early return. ApplyViewSettings builds the columns and
// containers before SetStartTime snaps the start and reads items.
void TGVTimelinePlanner::Create(TComponent* AOwner) {
  TGVBasePlanner::Create(AOwner);
  SetCtl3D(true);
  SetWidth(160);
  SetHeight(120);
  SetTabStop(true);
  SetSelectionFlow(sfHorizontal);
  SetHeaderRows(2);
  SetSubHeaderRows(0);
  SetFooterRows(0);
  FColCount = 48;
  FColTimeSpan = ct30Minutes;
  SetAutoSizeRows(true);
  SetRowHeight(80);
  ApplyViewSettings();
  // Today at 09:00. It differs from FStartTime's initial 0, so DoSetStartTime goes past its
  // equality check.
  SetStartTime(Trunc(Now()) + EncodeTime(9, 0, 0, 0));
  SetDoubleBuffered(true);
}

void TGVTimelinePlanner::Destroy() noexcept {
  // The containers go with the object, after the base is done: a change the base still
  // reports while it shuts down may read items into them.
  TGVBasePlanner::Destroy();
}

TGVDisplayItems* TGVTimelinePlanner::GetItemLists(int Index) const {
  if (Index < 0 || Index >= ItemListCount()) throw EListError(Format(rtlconsts::SListIndexError, {Index}));
  return FItemLists[static_cast<std::size_t>(Index)].Get();
}

// ---------------------------------------------------------------------------------------------
// Properties

void TGVTimelinePlanner::SetColCount(int Value) {
  if (Value < 1) throw Exception(SInvalidColCount);
  // An equal count returns before anything is rebuilt, read or re-centred.
  if (Value == FColCount) return;
  FColCount = Value;
  ApplyViewSettings();
}

void TGVTimelinePlanner::SetColTimeSpan(TGVColumnTimeSpan Value) {
  if (Value == FColTimeSpan) return;
  FColTimeSpan = Value;
  // Re-snaps the current start to the new span before the rebuild: switching to ctDay moves 09:00
  // to midnight, while ct1Minute keeps 09:00. If the snap gives the same time, DoSetStartTime
  // returns early, and ApplyViewSettings still rereads and resets the window.
  DoSetStartTime(FStartTime);
  ApplyViewSettings();
}

void TGVTimelinePlanner::SetStartTime(TDateTime Value) {
  DoSetStartTime(Value);
  // DoSetStartTime moves the window only when the page would leave it; this call then always puts
  // the window four pages before the page.
  ResetScrollBar();
}

// Values are in days, the TDateTime unit: 1/48 for 30 minutes, 1/24 for an hour, 1 for a day,
// 1/1440 for a minute. ct30Minutes, and any value outside the listed cases, falls through to 30
// minutes.
TDateTime TGVTimelinePlanner::GetColTimeSpanValue() const {
  switch (FColTimeSpan) {
    case ctHour: return EncodeTime(1, 0, 0, 0);
    case ctDay: return 1.0;
    case ct1Minute: return EncodeTime(0, 1, 0, 0);
    case ct30Minutes: break;
  }
  return EncodeTime(0, 30, 0, 0);
}

// Only ct30Minutes steps by more than a column, a whole hour or two columns. DoSetStartTime snaps
// that span to the hour, so a half-hour step would snap back to the same start.
TDateTime TGVTimelinePlanner::GetScrollTimeSpanValue() const {
  switch (FColTimeSpan) {
    case ctDay: return 1.0;
    case ct1Minute: return EncodeTime(0, 1, 0, 0);
    case ct30Minutes:
    case ctHour: break;
  }
  return EncodeTime(1, 0, 0, 0);
}

void TGVTimelinePlanner::ApplyViewSettings() {
  // Grouped gives one row per resource and a bar as wide as the longest name plus 4, at most 24; a
  // longest name of 6 characters gives 10. Ungrouped gives no bar and a single row holding every
  // item.
  if (Grouped()) {
    std::size_t longest = 0;
    // In characters: the names are UTF-8.
    for (int i = 0; i < Resources()->Count(); ++i)
      longest = std::max(longest, Utf8Length(Resources()->Items(i)->Name()));
    SetBarCols(static_cast<int>(std::min<std::size_t>(longest + 4, 24)));
    SetRowCount(Resources()->Count());
  } else {
    SetBarCols(0);
    SetRowCount(1);
  }
  {
    // Inside one update bracket, columns go to FColCount (deleted from the end) and containers to
    // RowCount. Afterwards GetItemLists(row) is valid for every row.
    auto columns = UpdateGuard(Columns());
    while (Columns()->Count() < FColCount) Columns()->Add();
    while (Columns()->Count() > FColCount) Columns()->Delete(FColCount);
    while (ItemListCount() > RowCount()) FItemLists.pop_back();
    while (ItemListCount() < RowCount()) FItemLists.push_back(MakeOwned<TGVDisplayItems>());
  }
  // Items are read into the resized containers, then the window is re-centred, since the page
  // length may have changed.
  ReadItems();
  ResetScrollBar();
}

// ---------------------------------------------------------------------------------------------
// Snapping and the scroll window

void TGVTimelinePlanner::DoSetStartTime(TDateTime Value) {
  // Snapping: ct1Minute keeps hours and minutes, ctDay keeps only the date, and ct30Minutes and
  // ctHour keep the whole hour. With 30-minute columns, 09:45 becomes 09:00.
  Word h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(Value, h, m, s, ms);
  const TDateTime day = Trunc(Value);
  TDateTime t = day;
  if (FColTimeSpan == ct1Minute)
    t = day + EncodeTime(h, m, 0, 0);
  else if (FColTimeSpan != ctDay)
    t = day + EncodeTime(h, 0, 0, 0);
  // w is the current window start (cut to midnight for ctDay) unless the page leaves the window.
  // With 48 half-hour columns the page is one day. A start before the window makes the window
  // begin at it; a start more than 8 days past the window start makes the page the last of the
  // window's nine.
  TDateTime w = FColTimeSpan == ctDay ? TDateTime(Trunc(FScrollStart)) : FScrollStart;
  // An unchanged snapped start does nothing: no reread and no window move.
  if (t == FStartTime) return;
  FStartTime = t;
  const TDateTime page = GetColTimeSpanValue() * FColCount;
  if (t < FScrollStart)
    w = t;
  else if (FScrollStart + 8 * page < t)
    w = t - 8 * page;
  // The bar is set for the new start before the window moves; SetScrollStart updates it again when
  // w differs.
  UpdateScrollBar();
  ReadItems();
  SetScrollStart(w);
  Refresh();
}

void TGVTimelinePlanner::UpdateScrollBar() {
  // Without a window there is no bar to set; CreateHandle calls this again once the handle exists.
  if (!HandleAllocated()) return;
  // The window holds a whole number of columns before the page by construction; rounding
  // keeps the count exact where the division falls just short of it.
  const int p = static_cast<int>(std::lround((FStartTime - FScrollStart) / GetColTimeSpanValue()));
  TScrollInfo si;
  si.fMask = SIF_ALL;
  si.nMin = 0;
  // The range is nine pages of columns: with 48 columns it is 0..431 with a 48-column thumb. After
  // ResetScrollBar the position is 192. Right-to-left mirrors it to 8 × count − p, so the thumb
  // sits at the same place measured from the right.
  si.nMax = 9 * FColCount - 1;
  si.nPage = static_cast<UINT>(FColCount);
  si.nPos = UseRightToLeftAlignment() ? 8 * FColCount - p : p;
  SetScrollInfo(Handle(), SB_HORZ, si, true);
}

void TGVTimelinePlanner::ResetScrollBar() {
  const TDateTime page = GetColTimeSpanValue() * FColCount;
  // Puts the page fifth of the window's nine pages, four pages in. A start not past 4 pages from
  // time zero starts the window at the page itself.
  SetScrollStart(FStartTime > 4 * page ? FStartTime - 4 * page : FStartTime);
}

void TGVTimelinePlanner::SetScrollStart(TDateTime Value) {
  // An equal start skips the bar update and the source request.
  if (Value == FScrollStart) return;
  FScrollStart = Value;
  UpdateScrollBar();
  RequestScrollItems();
}

void TGVTimelinePlanner::RequestScrollItems() {
  // Requests whole days, from the window start's midnight to the midnight at or after the window's
  // end. Example: window start 05:00 on day D with 48 half-hour columns ends at D+9 05:00, which
  // rounds up to D+10 00:00.
  const TDateTime a = Trunc(FScrollStart);
  TDateTime b = FScrollStart + 9 * GetColTimeSpanValue() * FColCount;
  if (Frac(b) > 0) b = Trunc(b) + 1;
  RequestItems(a, b);
}

void TGVTimelinePlanner::CreateParams(TCreateParams& Params) {
  TGVBasePlanner::CreateParams(Params);
  Params.Style |= WS_HSCROLL;
}

void TGVTimelinePlanner::CreateHandle() {
  TGVBasePlanner::CreateHandle();
  // Bar settings made before the handle existed were skipped, so they are applied now.
  UpdateScrollBar();
}

void TGVTimelinePlanner::WMHScroll(TWMScroll& Message) {
  // The editor is closed before the start moves under it.
  CloseEditor(true);
  const bool rtl = UseRightToLeftAlignment();
  const TDateTime line = GetScrollTimeSpanValue(), span = GetColTimeSpanValue(), page = span * FColCount;
  // Screen directions: with right-to-left alignment "right" goes back in time.
  const double dir = rtl ? -1 : 1;
  // Line and page steps move StartTime only; the window follows only when the page would leave it.
  // With 30-minute columns a line is one hour and a page is 48 columns, one day.
  switch (Message.ScrollCode()) {
    case SB_LINELEFT: DoSetStartTime(FStartTime - dir * line); break;
    case SB_LINERIGHT: DoSetStartTime(FStartTime + dir * line); break;
    case SB_PAGELEFT: DoSetStartTime(FStartTime - dir * page); break;
    case SB_PAGERIGHT: DoSetStartTime(FStartTime + dir * page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // The message carries 16 bits; while the user drags the thumb its 32-bit track position
      // stands for them when it ends in the same bits.
      int pos = Message.Pos();
      TScrollInfo si;
      si.fMask = SIF_TRACKPOS;
      if (HandleAllocated() && ScrollBarTracking(Handle(), SB_HORZ) && GetScrollInfo(Handle(), SB_HORZ, si) &&
          static_cast<Word>(si.nTrackPos) == static_cast<Word>(pos))
        pos = si.nTrackPos;
      // The thumb position counts columns from the window start, mirrored for right-to-left as in
      // UpdateScrollBar. Position 100 with 30-minute columns is 50 hours after ScrollStart, then
      // snapped.
      DoSetStartTime(FScrollStart + span * (rtl ? 8 * FColCount - pos : pos));
      break;
    }
    // When scrolling ends, the window is moved so the page starts at least one page and at most
    // seven pages after the window start, leaving a page of room on each side.
    case SB_ENDSCROLL:
      if (FScrollStart + page > FStartTime) SetScrollStart(FStartTime - page);
      if (FScrollStart + 7 * page < FStartTime) SetScrollStart(FStartTime - 7 * page);
      break;
    default: break;
  }
  Message.Result = 0;
}

// ---------------------------------------------------------------------------------------------
// Reading items

void TGVTimelinePlanner::FillItemLists() {
  // The containers hold only the shown page, from StartTime to StartTime + count × span; the rest
  // of the window is only requested, not read.
  const TDateTime span = GetColTimeSpanValue();
  const TDateTime rangeEnd = FStartTime + span * FColCount;
  // Every bracket opened here closes on every path, also when a step raises.
  std::size_t opened = 0;
  auto closeBrackets = ScopeExit([this, &opened] {
    for (std::size_t i = 0; i < opened; ++i) FItemLists[i]->EndUpdate();
  });
  // Each container is counted as opened before it is cleared, so if a later step raises, only
  // opened ones are closed.
  for (auto& list : FItemLists) {
    list->BeginUpdate();
    ++opened;
    list->Clear();
    list->SetCellStart(FStartTime);
    list->SetCellDuration(span);
  }
  // An item that CanShowItem rejects, or whose resource gives a negative row, gets no bar.
  ForEachItemToShow(FStartTime, rangeEnd, {},
                    [&](TGVPlanItem* Item, const std::string& ResourceName, TDateTime Offset) {
                      if (!CanShowItem(Item)) return;
                      const int row = ResourceGroupOf(ResourceName);
                      if (row >= 0) GetItemLists(row)->Add(Item, Offset);
                    });
}

void TGVTimelinePlanner::ReadItems() {
  // Only the page is refilled; asking the source for the window is the separate
  // RequestScrollItems.
  FillItemLists();
  RefreshContentView();
}

void TGVTimelinePlanner::SourceChanged() {
  TGVBasePlanner::SourceChanged();
  // Rereads the page and asks again for the window's days.
  ReadItems();
  RequestScrollItems();
}

void TGVTimelinePlanner::ForEachItemList(const std::function<void(TGVDisplayItems*)>& Action) {
  for (auto& list : FItemLists) Action(list.Get());
}

void TGVTimelinePlanner::ClockFormatChanged() {
  TGVBasePlanner::ClockFormatChanged();
  Refresh();
}

void TGVTimelinePlanner::ResourcesChange() {
  // Rows, columns and containers are rebuilt for the new resources before the base handler runs.
  ApplyViewSettings();
  TGVBasePlanner::ResourcesChange();
}

void TGVTimelinePlanner::DoInsertItem(TGVPlanItem* Item) {
  // When grouped, a new item takes the resource of the selected row if that row is a resource;
  // otherwise its resource is left as it was.
  if (Grouped() && Selection().Top >= 0 && Selection().Top < Resources()->Count())
    Item->SetResource(Resources()->Items(Selection().Top)->Name());
  TGVBasePlanner::DoInsertItem(Item);
}

// ---------------------------------------------------------------------------------------------
// Cells and geometry

void TGVTimelinePlanner::GetCellDates(int ACol, int ARow, TDateTime& StartDate, TDateTime& EndDate) {
  // A cell outside the grid keeps the base values. The row does not matter: column 3 of 30-minute
  // columns from 09:00 covers 10:30 to 11:00.
  TGVBasePlanner::GetCellDates(ACol, ARow, StartDate, EndDate);
  if (!IsCellValid(ACol, ARow)) return;
  StartDate = FStartTime + GetColTimeSpanValue() * ACol;
  EndDate = StartDate + GetColTimeSpanValue();
}

TGVPlannerResource* TGVTimelinePlanner::GetCellResource(int ACol, int ARow) {
  // The row index is the resource index; ungrouped rows have no resource.
  if (!Grouped() || !IsCellValid(ACol, ARow)) return nullptr;
  return Resources()->Items(ARow);
}

TGVDisplayItem* TGVTimelinePlanner::FindDisplayItem(TGVPlanItem* Item, int ACol, int ARow) {
  // Only row ARow's container is searched, linearly; ACol does not narrow the search because a bar
  // spans columns.
  if (!IsCellValid(ACol, ARow) || ARow >= ItemListCount()) return nullptr;
  TGVDisplayItems* list = GetItemLists(ARow);
  for (int i = 0; i < list->Count(); ++i)
    if (list->Items(i)->PlanItem() == Item) return list->Items(i);
  return nullptr;
}

int TGVTimelinePlanner::ShownRowTop(int ARow) const {
  GV_ASSERT(ARow >= TopRow() && ARow < RowCount());
  // Rows above TopRow are scrolled away, so offsets are taken from the top row's top.
  return RowTops(ARow) - RowTops(TopRow());
}

void TGVTimelinePlanner::ClipCells(const TGVDisplayItem* DisplayItem, int& First, int& Last, bool& ExtendsBefore,
                                   bool& ExtendsAfter) const {
  // Cells are relative to the page and are clipped to 0..FColCount − 1. Cells −2 to 50 with 48
  // columns give 0 to 47 with both flags set. The flags are only ever set here, so callers start
  // them false.
  First = DisplayItem->StartCell();
  Last = DisplayItem->EndCell();
  if (First < 0) {
    First = 0;
    ExtendsBefore = true;
  }
  if (Last >= FColCount) {
    Last = FColCount - 1;
    ExtendsAfter = true;
  }
}

void TGVTimelinePlanner::GetDisplayItemRect(TGVDisplayItem* DisplayItem, int ACol, int ARow, TRect& Rect,
                                            bool& ExtendsBefore, bool& ExtendsAfter) {
  TGVBasePlanner::GetDisplayItemRect(DisplayItem, ACol, ARow, Rect, ExtendsBefore, ExtendsAfter);
  // Only shown rows have a place on screen.
  if (!DisplayItem || ARow < TopRow() || ARow >= RowCount() || Columns()->Count() < FColCount) return;
  int s0 = 0, e0 = 0;
  ClipCells(DisplayItem, s0, e0, ExtendsBefore, ExtendsAfter);
  // Right-to-left puts the first cell at the right. A pixel is left free at the bar's far end so
  // bars in neighbouring cells do not touch.
  if (UseRightToLeftAlignment()) {
    Rect.Right = Columns()->Items(s0)->Right();
    Rect.Left = Columns()->Items(e0)->Left() + 1;
  } else {
    Rect.Left = Columns()->Items(s0)->Left();
    Rect.Right = Columns()->Items(e0)->Right() - 1;
  }
  // Lanes stack down CharHeight + 9 apart and each bar is CharHeight + 6 high. With CharHeight 13,
  // lane 0 spans 3–22 and lane 1 spans 25–44 below the row top.
  Rect.Top = ContentRect().Top + ShownRowTop(ARow) + 3 + (CharHeight() + 9) * DisplayItem->Lane();
  Rect.Bottom = Rect.Top + CharHeight() + 6;
}

TGVPlanItem* TGVTimelinePlanner::FindItemAtPos(int X, int Y) {
  int col = -1, row = -2;
  GetCellAtPos(X, Y, col, row);
  if (!IsCellValid(col, row)) return nullptr;
  // Ungrouped, all items are in container 0 whatever row was hit. The first bar in container order
  // that contains the point wins.
  const int r = Grouped() ? row : 0;
  if (r >= ItemListCount()) return nullptr;
  TGVDisplayItems* list = GetItemLists(r);
  for (int i = 0; i < list->Count(); ++i) {
    TRect rect;
    bool before = false, after = false;
    GetDisplayItemRect(list->Items(i), col, row, rect, before, after);
    if (PtInRect(rect, TPoint{X, Y})) return list->Items(i)->PlanItem();
  }
  return nullptr;
}

TRect TGVTimelinePlanner::GetItemEditRect(TGVPlanItem* Item, int ACol, int ARow) {
  TRect r = TGVBasePlanner::GetItemEditRect(Item, ACol, ARow);
  bool before = false, after = false;
  GetItemRect(Item, ACol, ARow, r, before, after);
  // Insets 2 pixels on each side; an empty rectangle stays empty.
  if (!IsRectEmpty(r)) InflateRect(r, -2, -2);
  return r;
}

TGVItemHit TGVTimelinePlanner::ItemHitTest(TGVPlanItem* Item, const TPoint& P) {
  TGVItemHit result = TGVBasePlanner::ItemHitTest(Item, P);
  if (!Item) return result;
  int col = -1, row = -2;
  GetCellAtPos(P.X, P.Y, col, row);
  TRect r;
  bool before = false, after = false;
  GetItemRect(Item, col, row, r, before, after);
  const bool rtl = UseRightToLeftAlignment();
  // Sides are screen sides: right-to-left, an item extending after the page goes on past its left
  // edge.
  const bool leftGoesOn = rtl ? after : before, rightGoesOn = rtl ? before : after;
  if (col < 0 || col >= Columns()->Count() || !PtInRect(r, P)) return ihNone;
  // Checked in order: a 3-pixel left strip, then a 3-pixel right strip, each only where the bar
  // ends on the page; then a 3-pixel bottom strip for selection; anything else is content.
  TRect zone = r;
  zone.Right = r.Left + 3;
  if (!leftGoesOn && PtInRect(zone, P)) return ihLeft;
  zone = r;
  zone.Left = r.Right - 3;
  if (!rightGoesOn && PtInRect(zone, P)) return ihRight;
  zone = r;
  zone.Top = r.Bottom - 3;
  return PtInRect(zone, P) ? ihSelect : ihContent;
}
