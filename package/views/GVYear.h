// Unit GVYear: the year planner, twelve month rows of day cells under 37 weekday columns.
#pragma once

#include <array>
#include <string>

#include "GVPlanners.h"

// TGVYearPlanner: row r shows month FirstMonth + r (running on into the next year after
// December); column j shows the weekday j mod 7 days after the week start, and each month's day
// 1 sits in its weekday's column. Items are bars over the days they cover, stacked in lanes
// below the day numbers; an alternate calendar adds its month and day names.
class TGVYearPlanner : public TGVBasePlanner {
public:
  static constexpr int MonthRows = 12;
  static constexpr int DayColumns = 37;

  void Create(vcl::TComponent* AOwner) override;
  void Destroy() noexcept override;

  int Year() const { return FYear; }
  // Raises SInvalidYearError outside 1900 .. 2100 and changes nothing.
  void SetYear(int Value);
  int FirstMonth() const { return FFirstMonth; }
  // Raises SInvalidMonthError outside 1 .. 12 and changes nothing.
  void SetFirstMonth(int Value);

  // The month model of row Row (0 .. 11); another Row raises EListError.
  int MonthLengths(int Row) const;
  int FirstColumns(int Row) const;
  TGVDisplayItems* MonthItems(int Row) const;
  const std::string& AltMonthTitles(int Row) const;
  // The cached alternate day name of a cell; empty for a cell outside the grid.
  const std::string& AltCellTexts(int ACol, int ARow) const;
  int DayNumberHeight() const { return FDayNumberHeight; }
  int PrintDayNumberHeight() const { return FPrintDayNumberHeight; }

  // Recomputes the month model, the column headers, the bar width and the alternate texts.
  void ReadValues();
  // Refills the twelve month containers from the source; nothing before they exist.
  void ReadItems();
  // The alternate month names in which Month of Year begins and ends ("A", or "A-B").
  std::string GetAltMonthTitle(int Month, int Year);
  // The alternate day name of a day cell; empty elsewhere or without a provider.
  std::string GetAltCellText(int ACol, int ARow);

  TGVDisplayItem* FindDisplayItem(TGVPlanItem* Item, int ACol, int ARow) override;
  void GetDisplayItemRect(TGVDisplayItem* DisplayItem, int ACol, int ARow, vcl::TRect& Rect, bool& ExtendsBefore,
                          bool& ExtendsAfter) override;
  void GetDisplayItemPrintRect(TGVDisplayItem* DisplayItem, int ACol, int ARow, vcl::TRect& Rect,
                               bool& ExtendsBefore, bool& ExtendsAfter) override;
  TGVItemHit ItemHitTest(TGVPlanItem* Item, const vcl::TPoint& P) override;
  vcl::TRect GetItemEditRect(TGVPlanItem* Item, int ACol, int ARow) override;
  void GetCellDates(int ACol, int ARow, vcl::TDateTime& StartDate, vcl::TDateTime& EndDate) override;
  TGVPlanItem* FindItemAtPos(int X, int Y) override;
  bool IsCellValid(int ACol, int ARow) override;

protected:
  void PaintHeaderCorner(const vcl::TRect& Rect) override;
  void PaintBar(const vcl::TRect& Rect) override;
  void PaintContent(const vcl::TRect& Rect) override;
  void SourceChanged() override;
  void ForEachItemList(const std::function<void(TGVDisplayItems*)>& Action) override;
  void AlternateCalendarChanged() override;
  void ResourcesChange() override;
  void ScalePrintFont(vcl::TCanvas* Canvas, const vcl::TRect& Rect) override;
  void PrintBar(vcl::TCanvas* Canvas, vcl::TColor ContentColor, vcl::TColor HeaderColor,
                vcl::TColor HeaderTextColor, vcl::TColor LineColor, int Page) override;
  void PrintContent(vcl::TCanvas* Canvas, vcl::TColor ContentColor, vcl::TColor HeaderColor,
                    vcl::TColor HeaderTextColor, vcl::TColor LineColor, int Page) override;
  void DoInsertItem(TGVPlanItem* Item) override;
  void DoWeekStartChange() override;
  void CMFontChanged(vcl::TMessage& Message) override;

  // The frame of an item bar on screen, open at an end continued in another month row.
  void DrawItemBorder(vcl::TCanvas* Canvas, const vcl::TRect& Rect, bool Selected, bool ExtendsBefore,
                      bool ExtendsAfter);

private:
  // The twelve months shown: [RangeStart, RangeEnd).
  vcl::TDateTime RangeStart() const;
  vcl::TDateTime RangeEnd() const;
  // After a new Year or FirstMonth: the model, the items, and a request for the new range.
  void RangeChanged();
  // Month (1 .. 12) and year of row Row.
  int RowMonth(int Row) const { return (FFirstMonth - 1 + Row) % 12 + 1; }
  int RowYear(int Row) const { return FYear + (FFirstMonth - 1 + Row) / 12; }
  // Whether (ACol, ARow) is a day of its row's month; ARow must be 0 .. 11.
  bool IsDayCell(int ACol, int ARow) const;
  // The month title of a row: the long month name, a year where the rows change year, and the
  // alternate title on a second line.
  std::string MonthTitle(int Row) const;
  // Draws the month titles of the rows from R.Top down, RowHeight(r) high each; Separator
  // draws the line below every row but the last.
  template <class H, class S> void DrawMonthTitles(vcl::TCanvas* Canvas, vcl::TRect R, H RowHeight, S Separator);
  // The clamped start and end columns of a display item in row ARow and its open ends.
  void ItemColumns(TGVDisplayItem* Item, int ARow, int& First, int& Last, bool& ExtendsBefore,
                   bool& ExtendsAfter) const;
  // Selected day cell as painted: in the selection, focused, and no item selected.
  bool PaintsSelected(int ACol, int ARow);

  int FYear = 0;
  std::array<int, MonthRows> FMonthLengths{};
  std::array<int, MonthRows> FFirstColumns{};
  int FDayNumberHeight = 0;
  int FPrintDayNumberHeight = 0;
  std::array<TGVDisplayItems*, MonthRows> FMonthItems{};
  int FFirstMonth = 1;
  std::array<std::string, MonthRows> FAltMonthTitles;
  std::array<std::string, DayColumns * MonthRows> FAltCellTexts;
};
