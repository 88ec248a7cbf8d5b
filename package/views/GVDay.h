// Unit GVDay: the day and week planner. One column per shown day (times the resource groups
// when grouping), one grid row per time slot, and the all-day band in the subheader.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "GVPlanners.h"
#include <tembrel/platform/graphics/Graphics.h>

enum TGVDayViewMode { vmDays, vmOneDay, vmWorkWeek, vmLongWorkWeek, vmWeek };
enum TGVTimeScale { ts5Minutes, ts10Minutes, ts15Minutes, ts20Minutes, ts30Minutes, ts1Hour };
using TGVDayCount = int;  // 1 .. 2147483647

// Minutes and rows of each time scale, and the days of each fixed view mode (0 for vmDays).
extern const int MinutesPerRow[6];
extern const int RowsPerHour[6];
extern const int ViewModeDays[5];

class TGVDayPlanner : public TGVBasePlanner {
public:
  void Create(vcl::TComponent* AOwner) override;
  void Destroy() noexcept override;

  // --- geometry and hit testing ---
  TGVDisplayItem* FindDisplayItem(TGVPlanItem* Item, int ACol, int ARow) override;
  void GetDisplayItemRect(TGVDisplayItem* DisplayItem, int ACol, int ARow, vcl::TRect& Rect, bool& ExtendsBefore,
                          bool& ExtendsAfter) override;
  void GetDisplayItemPrintRect(TGVDisplayItem* DisplayItem, int ACol, int ARow, vcl::TRect& Rect,
                               bool& ExtendsBefore, bool& ExtendsAfter) override;
  TGVItemHit ItemHitTest(TGVPlanItem* Item, const vcl::TPoint& P) override;
  vcl::TRect GetItemEditRect(TGVPlanItem* Item, int ACol, int ARow) override;
  void GetCellDates(int ACol, int ARow, vcl::TDateTime& StartDate, vcl::TDateTime& EndDate) override;
  TGVPlannerResource* GetCellResource(int ACol, int ARow) override;
  TGVPlanItem* FindItemAtPos(int X, int Y) override;
  // Horizontal extent of a grid item in column ACol, on screen and on paper.
  void CalcItemLeftRight(TGVDisplayItem* DisplayItem, int ACol, int& ALeft, int& ARight);
  void CalcItemPrintLeftRight(TGVDisplayItem* DisplayItem, int ACol, int& ALeft, int& ARight);

  // --- containers; an Index outside the list raises EListError ---
  TGVDisplayItems* GetItemLists(int Index) const;
  TGVDisplayItems* GetDayItemLists(int Index) const;
  int ItemListCount() const { return static_cast<int>(FItemLists.size()); }
  int DayItemListCount() const { return static_cast<int>(FDayItemLists.size()); }

  // --- view model ---
  void ApplyViewMode();
  void AdjustTopRow();
  void ApplyViewSettings();
  // Refills every container from the source (and the drag preview); every container's
  // update bracket is closed on every path, and an error goes on to the caller.
  void ReadItems();
  // From the containers: the band's rows (its most lanes, at least 1) and the first and last
  // rows the items reach, for the bar's arrows; repaints the content.
  void LayOutRows();
  bool IsDayCountStored() const { return FViewMode == vmDays; }

  // --- properties ---
  TGVDayViewMode ViewMode() const { return FViewMode; }
  void SetViewMode(TGVDayViewMode Value);
  int DayCount() const { return FDayCount; }
  // Raises Exception (SDayCountError) below 1 and changes nothing.
  void SetDayCount(int Value);
  vcl::TDateTime Date() const { return FDate; }
  void SetDate(vcl::TDateTime Value);
  TGVTimeScale TimeScale() const { return FTimeScale; }
  void SetTimeScale(TGVTimeScale Value);
  vcl::TDateTime ActiveDayStart() const { return FActiveDayStart; }
  void SetActiveDayStart(vcl::TDateTime Value);
  vcl::TDateTime ActiveDayEnd() const { return FActiveDayEnd; }
  // Raises Exception (SActiveDayError) for a time of day before ActiveDayStart's.
  void SetActiveDayEnd(vcl::TDateTime Value);
  bool ShowActiveTimeOnly() const { return FShowActiveTimeOnly; }
  void SetShowActiveTimeOnly(bool Value);

  int FirstActiveRow() const { return FFirstActiveRow; }
  int ActiveRowCount() const { return FActiveRowCount; }
  int MinItemEndRow() const { return FMinItemEndRow; }
  int MaxItemStartRow() const { return FMaxItemStartRow; }
  vcl::TBitmap* PaintBuffer() const { return FPaintBuffer.Get(); }

protected:
  void PaintHeader(const vcl::TRect& Rect) override;
  void PaintSubHeader(const vcl::TRect& Rect) override;
  void PaintBar(const vcl::TRect& Rect) override;
  void PaintContent(const vcl::TRect& Rect) override;
  void SourceChanged() override;
  void ForEachItemList(const std::function<void(TGVDisplayItems*)>& Action) override;
  // The item leaves the containers, and the rows are laid out again without it.
  void ItemFreed(TGVPlanItem* Item) override;
  void ClockFormatChanged() override;
  void ResourcesChange() override;
  void ScalePrintFont(vcl::TCanvas* Canvas, const vcl::TRect& Rect) override;
  void InitPrintSettings(vcl::TCanvas* Canvas, const vcl::TRect& Rect, bool FitToPage) override;
  void PrintHeader(vcl::TCanvas* Canvas, vcl::TColor C1, vcl::TColor C2, vcl::TColor C3, vcl::TColor C4,
                   int Page) override;
  void PrintSubHeader(vcl::TCanvas* Canvas, vcl::TColor C1, vcl::TColor C2, vcl::TColor C3, vcl::TColor C4,
                      int Page) override;
  void PrintBar(vcl::TCanvas* Canvas, vcl::TColor C1, vcl::TColor C2, vcl::TColor C3, vcl::TColor C4,
                int Page) override;
  void PrintContent(vcl::TCanvas* Canvas, vcl::TColor C1, vcl::TColor C2, vcl::TColor C3, vcl::TColor C4,
                    int Page) override;
  // The bottom of the last row printed on Page: the content area's bottom, or above it on a
  // page that holds the last rows.
  int PrintRowsBottom(int Page) const;
  void DoInsertItem(TGVPlanItem* Item) override;
  void DoWeekStartChange() override;

  int PrintBusyWidth() const { return FPrintBusyWidth; }

private:
  // Group and day of a column; the column of day d in group g.
  int GroupOfColumn(int ACol) const;
  int DayOfColumn(int ACol) const;
  int ColumnOf(int Group, int Day) const;
  // Resource groups shown: the resources when grouping with more than one, else 1.
  int GroupCount() const;
  // Where the walk over the source's items may begin without missing an item that overlaps
  // the range: the items before it end before RangeStart. The source must be assigned.
  int FirstItemToRead(vcl::TDateTime RangeStart);
  void AddDisplayItem(TGVPlanItem* Item, const std::string& ResourceName, vcl::TDateTime Offset,
                      vcl::TDateTime RangeStart);
  // The all-day items of one group over FirstDay .. FirstDay + Days - 1.
  void PaintResourceDayItems(int Group, int FirstDay, int Days);
  void PrintResourceDayItems(vcl::TCanvas* Canvas, vcl::TColor LineColor, int Group, int FirstDay, int Days);
  // The band span of ACol's group: columns [F, L] and days [D1, D2].
  void BandSpan(int ACol, int& F, int& L, int& D1, int& D2) const;
  // The columns [First, Last] a band item covers within ACol's group, and its flags; false
  // when the item is outside the group's days.
  bool BandColumns(const TGVDisplayItem* DisplayItem, int ACol, int& First, int& Last, bool& ExtendsBefore,
                   bool& ExtendsAfter) const;
  // The column of FirstDay in band group Group, -1 for none.
  int BandColumn(int Group, int FirstDay) const;
  // Calls Run(Group, FirstDay, Days) for every run of band cells, as the grouping lays them out.
  template <class F> void ForEachBandRun(F Run) {
    const int res = Resources()->Count();
    if (res > 0 && GroupBy() == grDate) {
      for (int d = 0; d < FDayCount; ++d)
        for (int g = 0; g < GroupCount(); ++g) Run(g, d, 1);
    } else if (res > 0 && GroupBy() == grResource) {
      for (int g = 0; g < GroupCount(); ++g) Run(g, 0, FDayCount);
    } else {
      Run(0, 0, FDayCount);
    }
  }
  // Calls Action(Item, Rect, ExtendsBefore, ExtendsAfter) for every band item of Group over
  // FirstDay .. FirstDay + Days - 1 that fits its band, with its screen or paper rectangle.
  template <class F> void ForEachBandItem(int Group, int FirstDay, int Days, bool OnPaper, F Action) {
    const int col = BandColumn(Group, FirstDay);
    if (col < 0) return;
    const TGVDisplayItems* list = FDayItemLists[Group].Get();
    const int bottom = OnPaper ? PrintSubHeaderRect().Bottom : SubHeaderRect().Bottom;
    for (int n = 0; n < list->Count(); ++n) {
      TGVDisplayItem* di = list->Items(n);
      if (di->EndCell() < FirstDay || di->StartCell() > FirstDay + Days - 1) continue;
      vcl::TRect r;
      bool before = false, after = false;
      if (OnPaper)
        GetDisplayItemPrintRect(di, col, -1, r, before, after);
      else
        GetDisplayItemRect(di, col, -1, r, before, after);
      if (r.Bottom > bottom) continue;
      Action(di->PlanItem(), r, before, after);
    }
  }
  // The item frame: two pixels of highlight when selected, the glow inside it when hot.
  void FrameItem(vcl::TCanvas* Canvas, const vcl::TRect& Rect, bool Selected, bool Hot);
  // The date format that fits a caption of Chars characters.
  static const char* DateFormatFor(int Chars);
  // The ruler's text of grid row Row; FirstShown: the first row of the screen or the page.
  std::string RowText(int Row, bool FirstShown) const;
  // The time ruler from grid row First in R: row labels and separators, then the hour labels
  // in twice BaseFont's size. WholeRowsOnly: rows whose top is past R are left out.
  void DrawRuler(vcl::TCanvas* C, const vcl::TRect& R, int First, int RowH, int CW, int Inset, vcl::TFont* BaseFont,
                 bool WholeRowsOnly);
  // The doubled label of hour Hour of the day.
  std::string HourText(int Hour) const;
  // The plan item's colour, white for clNone.
  static vcl::TColor ItemColor(const TGVPlanItem* Item);

  vcl::TDateTime FDate = 0;
  int FDayCount = 0;
  TGVDayViewMode FViewMode = vmDays;
  TGVTimeScale FTimeScale = ts5Minutes;
  vcl::TDateTime FActiveDayStart = 0;
  vcl::TDateTime FActiveDayEnd = 0;
  std::vector<vcl::TOwned<TGVDisplayItems>> FDayItemLists;
  std::vector<vcl::TOwned<TGVDisplayItems>> FItemLists;
  vcl::TOwned<vcl::TBitmap> FPaintBuffer;
  int FMinItemEndRow = 0;
  int FMaxItemStartRow = 0;
  int FPrintBusyWidth = 0;
  bool FShowActiveTimeOnly = false;
  int FFirstActiveRow = 0;
  int FActiveRowCount = 0;
};
