// Unit GVMonth: the month planner, one month as six weeks of seven days, its items drawn as
// bars in lanes below each day number, repeated per resource when grouped.
#pragma once

#include "GVPlanners.h"
#include <tembrel/platform/rtl/Lists.h>

class TGVMonthPlanner : public TGVBasePlanner {
public:
  void Create(vcl::TComponent* AOwner) override;
  void Destroy() noexcept override;

  // Shows the month that holds Value; within the shown month nothing changes and nothing is
  // requested.
  void SetDate(vcl::TDateTime Value);
  int Month() const;
  // EConvertError for a month outside 1..12; the view keeps its month.
  void SetMonth(int Value);
  int Year() const;
  // EConvertError for a year the platform cannot encode; the view keeps its month.
  void SetYear(int Value);

  // Rebuilds the grid, the columns and the week containers, then reads the items.
  void ApplyViewSettings();
  // Refills the week containers from the source and the drag preview.
  void ReadItems();
  // The week container of group Index div 6, week Index mod 6; EListError out of range.
  TGVDisplayItems* GetItemLists(int Index) const { return FItemLists->Get(Index); }
  int ItemListCount() const { return FItemLists->Count(); }

  vcl::TDateTime MonthStart() const { return FMonthStart; }
  vcl::TDateTime RangeEnd() const { return FRangeEnd; }
  vcl::TDateTime FirstVisibleDate() const { return FFirstVisibleDate; }
  int FirstVisibleDay() const { return FFirstVisibleDay; }
  int DaysInMonth() const { return FDaysInMonth; }
  int MonthOffset() const { return FMonthOffset; }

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

protected:
  void PaintHeader(const vcl::TRect& Rect) override;
  void PaintBar(const vcl::TRect& Rect) override;
  void PaintContent(const vcl::TRect& Rect) override;
  void SourceChanged() override;
  void ForEachItemList(const std::function<void(TGVDisplayItems*)>& Action) override;
  void ResourcesChange() override;
  void ScalePrintFont(vcl::TCanvas* Canvas, const vcl::TRect& Rect) override;
  void PrintHeader(vcl::TCanvas* Canvas, vcl::TColor ContentColor, vcl::TColor HeaderColor,
                   vcl::TColor HeaderTextColor, vcl::TColor LineColor, int Page) override;
  void PrintBar(vcl::TCanvas* Canvas, vcl::TColor ContentColor, vcl::TColor HeaderColor, vcl::TColor HeaderTextColor,
                vcl::TColor LineColor, int Page) override;
  void PrintContent(vcl::TCanvas* Canvas, vcl::TColor ContentColor, vcl::TColor HeaderColor,
                    vcl::TColor HeaderTextColor, vcl::TColor LineColor, int Page) override;
  void DoInsertItem(TGVPlanItem* Item) override;
  // Re-lays out, then asks the source for the new range.
  void DoWeekStartChange() override;

private:
  // Resource groups of the grid: one per resource when grouped, else 1.
  int GroupCount() const;
  // The group of a cell; 0 without grouping.
  int CellGroup(int ACol, int ARow) const;
  // The week container of a cell; nil for an invalid cell.
  TGVDisplayItems* CellContainer(int ACol, int ARow);
  // The day number of grid index Index and whether it lies in the shown month.
  int DayNumber(int Index, bool& InMonth) const;
  // S and E of a display item, clipped to the week and moved to the group of ACol.
  void ItemCells(TGVDisplayItem* DisplayItem, int ACol, int& S, int& E, bool& ExtendsBefore,
                 bool& ExtendsAfter) const;
  // The first row and column of a group's six weeks; False when the grid lacks some of them.
  bool GroupCells(int Group, int& FirstRow, int& FirstCol) const;
  // The group's cell background colour.
  vcl::TColor GroupColor(int Group) const;
  // Short weekday names when the header width per column is 10 characters or less.
  std::string DayName(int Column, bool Short) const;

  vcl::TDateTime FMonthStart = 0;
  vcl::TDateTime FRangeEnd = 0;
  int FFirstVisibleDay = 0;
  vcl::TList<TGVDisplayItems>* FItemLists = nullptr;
  vcl::TDateTime FFirstVisibleDate = 0;
  int FDaysInMonth = 0;
  int FMonthOffset = 0;
};
