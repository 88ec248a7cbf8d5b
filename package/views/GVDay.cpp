// TGVDayPlanner: the view model (modes, days, rows, working hours), the columns and their
// containers, and the reading of items from the source.
#include "GVDay.h"

#include <algorithm>

#include "GVConsts.h"
#include "rtl/DateUtils.h"

using namespace vcl;

// Indexed by TGVTimeScale; for each scale MinutesPerRow times RowsPerHour is 60.
const int MinutesPerRow[6] = {5, 10, 15, 20, 30, 60};
const int RowsPerHour[6] = {12, 6, 4, 3, 2, 1};
// Indexed by TGVDayViewMode: vmDays 0 (DayCount is used instead), vmOneDay 1, vmWorkWeek 5,
// vmLongWorkWeek 6, vmWeek 7.
const int ViewModeDays[5] = {0, 1, 5, 6, 7};

namespace {

// Minutes of the day of a time, seconds and milliseconds left out.
int MinuteOfDay(TDateTime Value) {
  Word h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(Value, h, m, s, ms);
  // For example, 13:47:59 gives 13 * 60 + 47 = 827.
  return h * 60 + m;
}

}  // namespace

void TGVDayPlanner::Create(TComponent* AOwner) {
  TGVBasePlanner::Create(AOwner);
  SetCtl3D(true);
  SetWidth(160);
  SetHeight(120);
  SetTabStop(true);
  SetHeaderRows(1);
  SetSubHeaderRows(0);
  SetFooterRows(0);
  SetAutoSizeRows(false);
  // These go straight to the fields, so no recompute happens before the view mode and scale are
  // set. The setters below each recompute because their values differ from the field defaults
  // (vmDays, ts5Minutes).
  FActiveDayStart = 8 * OneHour;
  FActiveDayEnd = 17 * OneHour;
  SetViewMode(vmOneDay);
  SetTimeScale(ts30Minutes);
  SetDate(Now());
  SetWholeDayDrop(true);
}

void TGVDayPlanner::Destroy() noexcept {
  FItemLists.clear();
  FDayItemLists.clear();
  FPaintBuffer.Reset();
  TGVBasePlanner::Destroy();
}

TGVDisplayItems* TGVDayPlanner::GetItemLists(int Index) const {
  if (Index < 0 || Index >= ItemListCount()) throw EListError(Format(rtlconsts::SListIndexError, {Index}));
  return FItemLists[Index].Get();
}

TGVDisplayItems* TGVDayPlanner::GetDayItemLists(int Index) const {
  if (Index < 0 || Index >= DayItemListCount()) throw EListError(Format(rtlconsts::SListIndexError, {Index}));
  return FDayItemLists[Index].Get();
}

// ---------------------------------------------------------------------------------------------
// Columns and groups

int TGVDayPlanner::GroupCount() const {
  const int r = Resources()->Count();
  return GroupBy() != grNone && r > 1 ? r : 1;
}

int TGVDayPlanner::GroupOfColumn(int ACol) const {
  const int r = Resources()->Count();
  if (r > 0 && GroupBy() == grDate) return ACol % r;
  // With grResource each group is a block of FDayCount columns; std::max keeps the division safe
  // while FDayCount is still 0.
  if (r > 0 && GroupBy() == grResource) return ACol / std::max(FDayCount, 1);
  return 0;
}

int TGVDayPlanner::DayOfColumn(int ACol) const {
  const int r = Resources()->Count();
  if (r > 0 && GroupBy() == grDate) return ACol / r;
  if (r > 0 && GroupBy() == grResource) return ACol % std::max(FDayCount, 1);
  return ACol;
}

int TGVDayPlanner::ColumnOf(int Group, int Day) const {
  // With grDate the resources alternate within each day. With 3 resources, group 1 on day 2 is
  // column 7, and GroupOfColumn(7) = 7 % 3 = 1 while DayOfColumn(7) = 7 / 3 = 2.
  if (GroupBy() == grDate && Resources()->Count() > 0) return Day * GroupCount() + Group;
  // With grResource and 5 days, group 1 on day 2 is column 7, and 7 / 5 = 1 and 7 % 5 = 2 lead
  // back to it.
  return Group * FDayCount + Day;
}

// ---------------------------------------------------------------------------------------------
// Properties

void TGVDayPlanner::SetViewMode(TGVDayViewMode Value) {
  if (Value == FViewMode) return;
  FViewMode = Value;
  ApplyViewMode();
}

void TGVDayPlanner::SetDayCount(int Value) {
  // Validated before anything changes. Switching to vmDays below stops ApplyViewMode from
  // replacing the count with a fixed mode's value.
  if (Value < 1) throw Exception(SDayCountError);
  if (Value == FDayCount) return;
  FDayCount = Value;
  FViewMode = vmDays;
  ApplyViewMode();
}

void TGVDayPlanner::SetDate(TDateTime Value) {
  if (Value == FDate) return;
  FDate = Value;
  ApplyViewMode();
}

void TGVDayPlanner::SetTimeScale(TGVTimeScale Value) {
  if (Value == FTimeScale) return;
  FTimeScale = Value;
  ApplyViewMode();
  AdjustTopRow();
}

void TGVDayPlanner::SetShowActiveTimeOnly(bool Value) {
  if (Value == FShowActiveTimeOnly) return;
  FShowActiveTimeOnly = Value;
  ApplyViewMode();
  AdjustTopRow();
}

void TGVDayPlanner::SetActiveDayStart(TDateTime Value) {
  if (Value == FActiveDayStart) return;
  FActiveDayStart = Value;
  // The comparison uses the time of day only; a start later than the end pulls the end up to it,
  // so the range never inverts.
  if (Frac(Value) > Frac(FActiveDayEnd)) FActiveDayEnd = Value;
  ApplyViewMode();
  AdjustTopRow();
}

void TGVDayPlanner::SetActiveDayEnd(TDateTime Value) {
  if (Frac(Value) < Frac(FActiveDayStart)) throw Exception(SActiveDayError);
  if (Value == FActiveDayEnd) return;
  FActiveDayEnd = Value;
  ApplyViewMode();
  AdjustTopRow();
}

// ---------------------------------------------------------------------------------------------
// Recomputation

void TGVDayPlanner::ApplyViewMode() {
  if (FViewMode != vmDays) {
    FDayCount = ViewModeDays[FViewMode];
    if (FViewMode != vmOneDay) {
      const int w = WeekStart() == wsMonday ? 2 : 1;
      const int k = DayOfWeek(FDate);
      // DayOfWeek numbers Sunday as 1, so w is the number of the week's first day. A Wednesday (4)
      // with a Monday start moves back 2 days. A Sunday (1) with a Monday start first moves
      // forward 1 day, and the line below then takes it back 7 days to the Monday before it.
      FDate -= k - w;
      if (k < w) FDate -= 7;
    }
  }
  const int perRow = MinutesPerRow[FTimeScale];
  FFirstActiveRow = MinuteOfDay(FActiveDayStart) / perRow;
  const int endMinute = MinuteOfDay(FActiveDayEnd);
  int last = endMinute / perRow;
  // An end exactly on a row boundary does not open another row: at 30 minutes, 8:00 to 17:00 gives
  // rows 16..33 (18 rows), while 17:10 gives 19. The guard keeps at least one row when start and
  // end fall in the same row.
  if (last > FFirstActiveRow && endMinute % perRow == 0) --last;
  FActiveRowCount = last - FFirstActiveRow + 1;
  SetRowCount(FShowActiveTimeOnly ? FActiveRowCount : RowsPerHour[FTimeScale] * 24);
  ResourcesChange();
  RequestItems(Trunc(FDate), Trunc(FDate) + FDayCount);
}

void TGVDayPlanner::AdjustTopRow() {
  // The extra millisecond makes a start such as 8:00 land on row 16 at 30 minutes, rather than 15
  // when the fraction rounds down. In active-only mode the first active row becomes row 0.
  int row = static_cast<int>(Trunc((Frac(FActiveDayStart) + OneMillisecond) / (MinutesPerRow[FTimeScale] * OneMinute)));
  if (FShowActiveTimeOnly) row -= FFirstActiveRow;
  SetTopRow(row);
}

void TGVDayPlanner::ResourcesChange() {
  const int groups = GroupCount();
  // One grid column and one item container per day per group, plus one all-day container per
  // group.
  const int n = FDayCount * groups;
  {
    auto update = UpdateGuard(Columns());
    while (Columns()->Count() < n) Columns()->Add();
    while (Columns()->Count() > n) Columns()->Delete(Columns()->Count() - 1);
    while (ItemListCount() > n) FItemLists.pop_back();
    while (ItemListCount() < n) FItemLists.push_back(MakeOwned<TGVDisplayItems>());
    while (DayItemListCount() > groups) FDayItemLists.pop_back();
    while (DayItemListCount() < groups) FDayItemLists.push_back(MakeOwned<TGVDisplayItems>());
    const TDateTime day0 = Trunc(FDate);
    for (auto& band : FDayItemLists) {
      band->SetCellStart(day0);
      // Band cells are whole days from the first shown day, so a band item's cells are day
      // indices.
      band->SetCellDuration(1.0);
    }
    for (int i = 0; i < Columns()->Count(); ++i) Columns()->Items(i)->SetImageIndex(-1);
    // In active-only mode row 0 begins at the first active row's time, so each day's cells start
    // there rather than at midnight.
    const TDateTime base = day0 + (FShowActiveTimeOnly ? MinutesPerRow[FTimeScale] * FFirstActiveRow * OneMinute : 0);
    const int r = Resources()->Count();
    for (int g = 0; g < groups; ++g)
      for (int d = 0; d < FDayCount; ++d) {
        const int c = ColumnOf(g, d);
        TGVPlannerColumn* col = Columns()->Items(c);
        // With grDate every column gets its resource's colour, name and image. Image indexes were
        // reset above so that the other groupings show none.
        if (GroupBy() == grDate && r > 0) {
          TGVPlannerResource* res = Resources()->Items(g);
          col->SetBackColor(res->Color());
          col->SetHeader(res->Name());
          col->SetImageIndex(res->ImageIndex());
        } else {
          col->SetBackColor(GroupBy() == grResource && r > 0 ? Resources()->Items(g)->Color() : clNone);
          col->SetHeader("");
        }
        FItemLists[c]->SetCellStart(base + d);
        FItemLists[c]->SetCellDuration(MinutesPerRow[FTimeScale] * OneMinute);
      }
  }
  ApplyViewSettings();
  TGVBasePlanner::ResourcesChange();
}

void TGVDayPlanner::ApplyViewSettings() {
  // A second header row holds the resource names or blocks whenever there is grouping and at least
  // one resource.
  SetHeaderRows(GroupBy() != grNone && Resources()->Count() > 0 ? 2 : 1);
  SetBarCols(FTimeScale == ts1Hour ? 8 : 10);
  TRect sel = Selection();
  const int cols = Columns()->Count();
  // The column or row count may just have shrunk, so the selection is clamped into the new grid
  // before the items are read again.
  if (sel.Left >= cols) sel.Left = cols - 1;
  if (sel.Right >= cols) sel.Right = cols - 1;
  if (sel.Bottom >= RowCount()) sel.Bottom = RowCount() - 1;
  if (sel.Bottom < sel.Top) sel.Top = sel.Bottom;
  SetSelection(sel);
  ReadItems();
}

// ---------------------------------------------------------------------------------------------
// Reading items

void TGVDayPlanner::AddDisplayItem(TGVPlanItem* Item, const std::string& ResourceName, TDateTime Offset,
                                   TDateTime RangeStart) {
  if (!CanShowItem(Item)) return;
  const int g = ResourceGroupOf(ResourceName);
  // A resource that is not shown has no group, and its items are dropped.
  if (g < 0) return;
  if (Item->AllDayEvent()) {
    FDayItemLists[g]->Add(Item, Offset);
    return;
  }
  // The length of one shown day: the active rows in active-only mode, otherwise 24 hours.
  const TDateTime window = FShowActiveTimeOnly ? FActiveRowCount * MinutesPerRow[FTimeScale] * OneMinute : 1.0;
  const TDateTime start = Item->StartTime() + Offset, end = Item->EndTime() + Offset;
  const int d0 = std::max(0, static_cast<int>(Trunc(start - RangeStart)));
  for (int d = d0; d < FDayCount; ++d) {
    TGVDisplayItems* list = FItemLists[ColumnOf(g, d)].Get();
    const TDateTime cellStart = list->CellStart();
    // Every day column the item overlaps gets it. For example, with a 9-hour window from 8:00, an
    // item from 16:00 to 9:00 the next morning shows in both days.
    if (end > cellStart && cellStart + window > start) list->Add(Item, Offset);
  }
}

void TGVDayPlanner::ReadItems() {
  // The rows follow the containers, also when the read fails.
  auto rows = ScopeExit([this] { LayOutRows(); });
  {
    // Each container lays out once, when its bracket closes, also when the read fails.
    for (auto* lists : {&FItemLists, &FDayItemLists})
      for (auto& list : *lists) list->BeginUpdate();
    // Declared inside the inner block and after the rows guard, so every EndUpdate runs before
    // LayOutRows reads the containers.
    auto close = ScopeExit([this] {
      for (auto* lists : {&FItemLists, &FDayItemLists})
        for (auto& list : *lists) list->EndUpdate();
    });
    for (auto* lists : {&FItemLists, &FDayItemLists})
      for (auto& list : *lists) list->Clear();
    const TDateTime rangeStart = Trunc(FDate), rangeEnd = rangeStart + FDayCount;
    TItemWalk walk;
    // Without a source the walk starts at 0.
    walk.First = Source() ? FirstItemToRead(rangeStart) : 0;
    walk.DayOffsetForAllDay = true;
    ForEachItemToShow(rangeStart, rangeEnd, walk,
                      [&](TGVPlanItem* Item, const std::string& Resource, TDateTime Offset) {
                        AddDisplayItem(Item, Resource, Offset, rangeStart);
                      });
  }
}

void TGVDayPlanner::LayOutRows() {
  // These start past both ends, so with no grid items MinItemEndRow stays at RowCount() + 1 and
  // MaxItemStartRow at -1.
  FMinItemEndRow = RowCount() + 1;
  FMaxItemStartRow = -1;
  for (auto& list : FItemLists)
    for (int i = 0; i < list->Count(); ++i) {
      const TGVDisplayItem* di = list->Items(i);
      FMaxItemStartRow = std::max(FMaxItemStartRow, di->StartCell());
      FMinItemEndRow = std::min(FMinItemEndRow, di->EndCell());
    }
  int lanes = 1;
  for (auto& list : FDayItemLists)
    for (int i = 0; i < list->Count(); ++i) lanes = std::max(lanes, list->Items(i)->LaneCount());
  SetSubHeaderRows(lanes);
  RefreshContentView();
}

int TGVDayPlanner::FirstItemToRead(TDateTime RangeStart) {
  TGVCustomSource* source = Source();
  const int count = source->Count();
  // Items that start earlier end before the range (a millisecond to spare for rounding).
  const TDateTime from = RangeStart - source->LongestDuration() - OneMillisecond;
  int lo = 0, hi = count;
  // A lower-bound search that relies on the source's items being ordered by start time. For
  // example, with a range starting on day D and a longest duration of 2 days, it finds the first
  // item starting at or after D - 2 days - 1 ms. With no items it returns 0.
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (source->Items(mid)->StartTime() < from)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

void TGVDayPlanner::SourceChanged() {
  TGVBasePlanner::SourceChanged();
  // Existing items are shown at once; the request then asks the source for the current days.
  ReadItems();
  RequestItems(Trunc(FDate), Trunc(FDate) + FDayCount);
}

void TGVDayPlanner::ItemFreed(TGVPlanItem* Item) {
  TGVBasePlanner::ItemFreed(Item);
  LayOutRows();
}

void TGVDayPlanner::ForEachItemList(const std::function<void(TGVDisplayItems*)>& Action) {
  for (auto* lists : {&FItemLists, &FDayItemLists})
    for (auto& list : *lists) Action(list.Get());
}

void TGVDayPlanner::DoInsertItem(TGVPlanItem* Item) {
  const int r = Resources()->Count();
  if (r > 0 && GroupBy() != grNone) {
    const int c = Selection().Left;
    // Same mapping as GroupOfColumn, applied to the selection's left column. The range check
    // covers a selection left outside the resources.
    const int g = GroupBy() == grDate ? c % r : c / std::max(FDayCount, 1);
    if (g >= 0 && g < r) Item->SetResource(Resources()->Items(g)->Name());
  }
  TGVBasePlanner::DoInsertItem(Item);
}

void TGVDayPlanner::DoWeekStartChange() {
  ApplyViewMode();
  TGVBasePlanner::DoWeekStartChange();
}

void TGVDayPlanner::ClockFormatChanged() {
  TGVBasePlanner::ClockFormatChanged();
  ApplyViewMode();
}
