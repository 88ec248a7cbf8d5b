// Unit GVTmline: the timeline planner. Columns of one fixed time span run from left to right
// from StartTime, one content row per resource (or a single row); items are bars in lanes of
// their resource's row. Its own horizontal scroll bar covers a window of nine pages around
// the shown page, and the source is asked only for that window's whole days.
#pragma once

#include <vector>

#include "GVPlanners.h"

enum TGVColumnTimeSpan { ct30Minutes, ctHour, ctDay, ct1Minute };

class TGVTimelinePlanner : public TGVBasePlanner {
public:
  void Create(vcl::TComponent* AOwner) override;
  void Destroy() noexcept override;

  int ColCount() const { return FColCount; }
  // Raises SInvalidColCount below 1 and changes nothing.
  void SetColCount(int Value);
  TGVColumnTimeSpan ColTimeSpan() const { return FColTimeSpan; }
  void SetColTimeSpan(TGVColumnTimeSpan Value);
  vcl::TDateTime StartTime() const { return FStartTime; }
  // Snaps Value to the column span and centres the scroll window on the new page.
  void SetStartTime(vcl::TDateTime Value);
  vcl::TDateTime ScrollStart() const { return FScrollStart; }

  // The length of one column, and of one line step of the scroll bar.
  vcl::TDateTime GetColTimeSpanValue() const;
  vcl::TDateTime GetScrollTimeSpanValue() const;
  // The container of row Index; an Index outside the rows raises EListError.
  TGVDisplayItems* GetItemLists(int Index) const;
  int ItemListCount() const { return static_cast<int>(FItemLists.size()); }

  // Rows, bar, columns and containers for the current properties; then ReadItems and
  // ResetScrollBar.
  void ApplyViewSettings();
  // Refills the row containers from the source and the drag preview.
  void ReadItems();

  TGVDisplayItem* FindDisplayItem(TGVPlanItem* Item, int ACol, int ARow) override;
  // The bar of DisplayItem in row ARow of the screen; (-1, -1, -1, -1) for a row that is not
  // shown (before TopRow or past the last row).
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
  // Snaps and sets StartTime, moving the scroll window only when the page would leave it.
  void DoSetStartTime(vcl::TDateTime Value);
  void UpdateScrollBar();
  void ResetScrollBar();
  void SetScrollStart(vcl::TDateTime Value);
  // Asks the source for the whole days of the scroll window.
  void RequestScrollItems();

  void CreateParams(vcl::TCreateParams& Params) override;
  void CreateHandle() override;
  void WMHScroll(vcl::TWMScroll& Message) override;

  void PaintHeader(const vcl::TRect& Rect) override;
  void PaintBar(const vcl::TRect& Rect) override;
  void PaintContent(const vcl::TRect& Rect) override;
  void SourceChanged() override;
  void ForEachItemList(const std::function<void(TGVDisplayItems*)>& Action) override;
  void ClockFormatChanged() override;
  void ResourcesChange() override;
  // Shrinks PrintFont one point at a time, down to 1 point, until the fullest row's lanes fit.
  void ScalePrintFont(vcl::TCanvas* Canvas, const vcl::TRect& Rect) override;
  // With fixed rows, printed rows are made high enough for the fullest row's lanes.
  void InitPrintSettings(vcl::TCanvas* Canvas, const vcl::TRect& Rect, bool FitToPage) override;
  void PrintHeader(vcl::TCanvas* Canvas, vcl::TColor ContentColor, vcl::TColor HeaderColor,
                   vcl::TColor HeaderTextColor, vcl::TColor LineColor, int Page) override;
  void PrintBar(vcl::TCanvas* Canvas, vcl::TColor ContentColor, vcl::TColor HeaderColor,
                vcl::TColor HeaderTextColor, vcl::TColor LineColor, int Page) override;
  void PrintContent(vcl::TCanvas* Canvas, vcl::TColor ContentColor, vcl::TColor HeaderColor,
                    vcl::TColor HeaderTextColor, vcl::TColor LineColor, int Page) override;
  void DoInsertItem(TGVPlanItem* Item) override;

  // The frame of a bar on screen: no end strip on a side the item goes on past.
  void DrawItemBorder(vcl::TCanvas* Canvas, const vcl::TRect& Rect, bool Selected, bool ExtendsBefore,
                      bool ExtendsAfter);

  // Label step: columns from one time label to the next, with W the column width and G the
  // text gap; a width of 0 or less labels every column.
  int LabelStep(vcl::TCanvas* Canvas, int W, int G) const;
  // The time label of column Col.
  std::string TimeLabel(int Col) const;
  // The date band starting at column Col: its column count and its text.
  int DateBand(int Col, std::string& Text) const;

private:
  // The top of row ARow relative to the content's top; ARow from TopRow to RowCount - 1.
  int ShownRowTop(int ARow) const;
  // The columns of DisplayItem on the page; sets a flag for a side it goes on past.
  void ClipCells(const TGVDisplayItem* DisplayItem, int& First, int& Last, bool& ExtendsBefore,
                 bool& ExtendsAfter) const;
  // The largest lane count of all rows, at least 1.
  int MaxLanes() const;
  // ReadItems' filling of the containers, each inside an update bracket that closes on
  // every path.
  void FillItemLists();
  // Printed rows needed for the lanes: the pitch the printed bars use.
  int PrintLanesHeight(int Lanes) const;
  // The rows page Page (from 1) prints: First to Last - 1.
  void PrintedRows(int Page, int& First, int& Last) const;

  TGVColumnTimeSpan FColTimeSpan = ct30Minutes;
  int FColCount = 48;
  vcl::TDateTime FStartTime = 0;
  vcl::TDateTime FScrollStart = 0;
  std::vector<vcl::TOwned<TGVDisplayItems>> FItemLists;
};
