// Unit GVPlanners, continued: the base planner control that the four planner views derive
// from, with its columns and resources collections. Included by GVPlanners.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "GVPlanners.h"
#include "GVVersion.h"
#include <tembrel/platform/classes/Collections.h>
#include <tembrel/platform/controls/Controls.h>
#include <tembrel/platform/controls/StdCtrls.h>
#include <tembrel/platform/graphics/Graphics.h>
#include <tembrel/platform/graphics/Themes.h>
#include <tembrel/platform/rtl/Lifetime.h>

class TGVBasePlanner;
class TGVInplaceEdit;

using TGVDrawItemEvent =
    vcl::TEvent<void(vcl::TObject* Sender, TGVPlanItem* Item, vcl::TCanvas* ACanvas, const vcl::TRect& ItemRect,
                     bool ExtendsBefore, bool ExtendsAfter, bool Selected, bool Highlighted,
                     const vcl::TRect& ClipRect, bool& Drawn)>;
using TGVDrawCellEvent = vcl::TEvent<void(vcl::TObject* Sender, vcl::TCanvas* ACanvas, int ACol, int ARow,
                                          const vcl::TRect& CellRect, bool Selected, bool& Drawn)>;
using TGVItemHintEvent = vcl::TEvent<void(vcl::TObject* Sender, TGVPlanItem* Item, std::string& ItemHint)>;

// ---------------------------------------------------------------------------------------------
// A collection of one item class that belongs to a planner: the planner is its owner (for
// names and streaming) and hears of its changes through the descendant's Update.

template <class TItem> class TTypedCollection : public vcl::TCollection {
public:
  using vcl::TCollection::Create;
  virtual void Create(TGVBasePlanner* Planner) {
    vcl::TCollection::Create(vcl::TCollectionItemClass::Of<TItem>());
    FPlanner = Planner;
  }

  TItem* Add() { return static_cast<TItem*>(vcl::TCollection::Add()); }
  TItem* Items(int Index) const { return static_cast<TItem*>(vcl::TCollection::Items(Index)); }
  void SetItems(int Index, TItem* Value) { SetItem(Index, Value); }
  TGVBasePlanner* Planner() const { return FPlanner; }
  // The planner.
  vcl::TPersistent* GetOwner() override;

private:
  TGVBasePlanner* FPlanner = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Columns of a planner's content area. The planner computes Left and Right; every other
// change re-lays out and repaints the planner.

class TGVPlannerColumn : public vcl::TCollectionItem {
public:
  void Create(vcl::TCollection* Collection) override;

  const std::string& Header() const { return FHeader; }
  void SetHeader(const std::string& Value);
  vcl::TColor BackColor() const { return FBackColor; }
  void SetBackColor(vcl::TColor Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  int Left() const { return FLeft; }
  void SetLeft(int Value) { FLeft = Value; }
  int Right() const { return FRight; }
  void SetRight(int Value) { FRight = Value; }

private:
  std::string FHeader;
  vcl::TColor FBackColor = vcl::clNone;
  int FImageIndex = -1;
  int FLeft = 0;
  int FRight = 0;
};

extern template class TTypedCollection<TGVPlannerColumn>;

class TGVPlannerColumns : public TTypedCollection<TGVPlannerColumn> {
protected:
  void Update(vcl::TCollectionItem* Item) override;
};

// A resource items are booked for; items belong to it when their Resource equals Name exactly.

class TGVPlannerResource : public vcl::TCollectionItem {
public:
  void Create(vcl::TCollection* Collection) override;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  vcl::TColor Color() const { return FColor; }
  void SetColor(vcl::TColor Value);

  std::string GetDisplayName() override;
  void SetDisplayName(const std::string& Value) override;

protected:
  void AssignTo(vcl::TPersistent* Dest) override;

private:
  std::string FName;
  int FImageIndex = -1;
  vcl::TColor FColor = vcl::clNone;
};

extern template class TTypedCollection<TGVPlannerResource>;

class TGVPlannerResources : public TTypedCollection<TGVPlannerResource> {
protected:
  void Update(vcl::TCollectionItem* Item) override;
};

// ---------------------------------------------------------------------------------------------
// TGVBasePlanner: the state every planner view shares (areas, columns, rows and the vertical
// scroll position, resources, the source link, the filter, the selections, the editor, the
// drag state and the print layout) and the virtual operations through which a view supplies
// its geometry, placement, painting and printing. The base's own versions of the view
// operations answer "nothing here" (no display item, no rectangle, no cell dates).

class TGVBasePlanner : public vcl::TCustomControl {
public:
  void Create(vcl::TComponent* AOwner) override;
  void Destroy() noexcept override;

  // --- virtual operations, in slot order after Paint ---
  // The hooks through which the base and the views work are protected; the cell and item
  // questions a caller may ask are public.
protected:
  virtual void CalcAreaSizes();
  virtual void CalcScrollBars();
#if GV_HAS_THEMES
  virtual vcl::TThemedElementDetails GetBackgroundElementDetails();
  virtual vcl::TThemedElementDetails GetBorderElementDetails();
#endif
  virtual void FillBackgroundRect(const vcl::TRect& Rect);
  virtual void PaintHeader(const vcl::TRect& Rect);
  virtual void PaintSubHeader(const vcl::TRect& Rect);
  virtual void PaintHeaderCorner(const vcl::TRect& Rect);
  virtual void PaintBar(const vcl::TRect& Rect);
  virtual void PaintContent(const vcl::TRect& Rect);
  virtual void PaintFooter(const vcl::TRect& Rect);
  virtual void DisplayRectsChanged() {}
  // Drops from SelectedItems (and from HotItem and PendingEditItem) what left the source.
  virtual void SourceChanged();
  virtual void FilterChanged() { SourceChanged(); }
  virtual void AlternateCalendarChanged() { Invalidate(); }
  virtual void ClockFormatChanged() {}
public:
  virtual TGVDisplayItem* FindDisplayItem(TGVPlanItem* /*Item*/, int /*ACol*/, int /*ARow*/) {
    return nullptr;
  }
  virtual void GetDisplayItemRect(TGVDisplayItem* DisplayItem, int ACol, int ARow, vcl::TRect& Rect,
                                  bool& ExtendsBefore, bool& ExtendsAfter);
  virtual void GetItemRect(TGVPlanItem* Item, int ACol, int ARow, vcl::TRect& Rect, bool& ExtendsBefore,
                           bool& ExtendsAfter);
  virtual void GetDisplayItemPrintRect(TGVDisplayItem* DisplayItem, int ACol, int ARow, vcl::TRect& Rect,
                                       bool& ExtendsBefore, bool& ExtendsAfter);
  virtual void GetItemPrintRect(TGVPlanItem* Item, int ACol, int ARow, vcl::TRect& Rect, bool& ExtendsBefore,
                                bool& ExtendsAfter);
  virtual TGVItemHit ItemHitTest(TGVPlanItem* /*Item*/, const vcl::TPoint& /*P*/) { return ihNone; }
  // Whether the filter and the resources let Item be shown.
  virtual bool CanShowItem(TGVPlanItem* Item);
  virtual vcl::TRect GetItemEditRect(TGVPlanItem* /*Item*/, int /*ACol*/, int /*ARow*/) {
    return {0, 0, 0, 0};
  }
protected:
  // Closes the editor without storing and repaints; the views rebuild their layout.
  virtual void ResourcesChange();
  virtual void ScalePrintFont(vcl::TCanvas* /*Canvas*/, const vcl::TRect& /*Rect*/) {}
  virtual void InitPrintSettings(vcl::TCanvas* Canvas, const vcl::TRect& Rect, bool FitToPage);
  virtual void PrintHeader(vcl::TCanvas* Canvas, vcl::TColor ContentColor, vcl::TColor HeaderColor,
                           vcl::TColor HeaderTextColor, vcl::TColor LineColor, int Page);
  virtual void PrintSubHeader(vcl::TCanvas* Canvas, vcl::TColor ContentColor, vcl::TColor HeaderColor,
                              vcl::TColor HeaderTextColor, vcl::TColor LineColor, int Page);
  virtual void PrintHeaderCorner(vcl::TCanvas* Canvas, vcl::TColor ContentColor, vcl::TColor HeaderColor,
                                 vcl::TColor HeaderTextColor, vcl::TColor LineColor, int Page);
  virtual void PrintBar(vcl::TCanvas* Canvas, vcl::TColor ContentColor, vcl::TColor HeaderColor,
                        vcl::TColor HeaderTextColor, vcl::TColor LineColor, int Page);
  virtual void PrintContent(vcl::TCanvas* Canvas, vcl::TColor ContentColor, vcl::TColor HeaderColor,
                            vcl::TColor HeaderTextColor, vcl::TColor LineColor, int Page);
  virtual void PrintFooter(vcl::TCanvas* Canvas, vcl::TColor ContentColor, vcl::TColor HeaderColor,
                           vcl::TColor HeaderTextColor, vcl::TColor LineColor, int Page);
public:
  virtual bool CanModify();
  virtual void GetCellDates(int ACol, int ARow, vcl::TDateTime& StartDate, vcl::TDateTime& EndDate);
  virtual TGVPlannerResource* GetCellResource(int /*ACol*/, int /*ARow*/) { return nullptr; }
  virtual TGVPlanItem* FindItemAtPos(int /*X*/, int /*Y*/) { return nullptr; }
  virtual bool IsCellValid(int ACol, int ARow);
  virtual int GetPrintPages(vcl::TCanvas* Canvas, const vcl::TRect& Rect);
  virtual void Print(vcl::TCanvas* Canvas, const vcl::TRect& Rect, vcl::TColor ContentColor,
                     vcl::TColor HeaderColor, vcl::TColor HeaderTextColor, vcl::TColor LineColor, int Page,
                     bool InvertedHeader, bool FitToPage);

  // --- dynamic operations ---
protected:
  virtual bool DoDrawItem(TGVPlanItem* Item, vcl::TCanvas* ACanvas, const vcl::TRect& ItemRect,
                          bool ExtendsBefore, bool ExtendsAfter, bool Selected, bool Highlighted,
                          const vcl::TRect& ClipRect);
  virtual bool DoDrawCell(vcl::TCanvas* ACanvas, int ACol, int ARow, const vcl::TRect& CellRect, bool Selected);
  virtual void DoItemHint(TGVPlanItem* Item, std::string& Hint);
  virtual void DoInsertItem(TGVPlanItem* Item);
  virtual void DoWeekStartChange() { Invalidate(); }

  // Dynamic operations of the platform that the planner handles (input, editing, dragging).
  void Click() override;
  void DblClick() override;
  void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
  void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
  void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
  bool DoMouseWheelDown(vcl::TShiftState Shift, vcl::TPoint MousePos) override;
  bool DoMouseWheelUp(vcl::TShiftState Shift, vcl::TPoint MousePos) override;
  void KeyDown(vcl::Word& Key, vcl::TShiftState Shift) override;
  void KeyPress(vcl::Char& Key) override;
  void DragOver(vcl::TObject* Source, int X, int Y, vcl::TDragState State, bool& Accept) override;
  void DragDrop(vcl::TObject* Source, int X, int Y) override;

public:
  // --- the source link ---
  TGVCustomSource* Source() const { return FSource; }
  void SetSource(TGVCustomSource* Value);
  TGVPlannerLink* Link() const { return FLink; }
  void LinkChange(vcl::TObject* /*Sender*/) { SourceChanged(); }
  void LinkItemFreed(vcl::TObject* /*Sender*/, TGVPlanItem* Item) { ItemFreed(Item); }
  // Asks the source for the range inside one update bracket, so its answer is one change.
  void RequestItems(vcl::TDateTime StartTime, vcl::TDateTime EndTime);
  void ApplyClockFormat();

  // --- areas, rows and scrolling ---
  void CalcCharSize();
  void CalcDisplayRects();
  void AdjustRowHeights();
  // Row tables; an Index outside 0 .. RowCount - 1 raises EListError and reads nothing.
  int RowHeights(int Index) const;
  int RowTops(int Index) const;
  int CharHeight() const { return FCharHeight; }
  int CharWidth() const { return FCharWidth; }
  int HeaderHeight() const { return FHeaderHeight; }
  int SubHeaderHeight() const { return FSubHeaderHeight; }
  int FooterHeight() const { return FFooterHeight; }
  int BarWidth() const { return FBarWidth; }
  const vcl::TRect& HeaderRect() const { return FHeaderRect; }
  const vcl::TRect& SubHeaderRect() const { return FSubHeaderRect; }
  const vcl::TRect& HeaderCornerRect() const { return FHeaderCornerRect; }
  const vcl::TRect& BarRect() const { return FBarRect; }
  const vcl::TRect& ContentRect() const { return FContentRect; }
  const vcl::TRect& FooterRect() const { return FFooterRect; }
  bool AutoSizeRows() const { return FAutoSizeRows; }
  void SetAutoSizeRows(bool Value);
  int RowCount() const { return FRowCount; }
  void SetRowCount(int Value);
  int RowHeight() const { return FRowHeight; }
  void SetRowHeight(int Value);
  int TopRow() const { return FTopRow; }
  void SetTopRow(int Value);
  // The area counts raise SPositiveValueError below 0.
  int HeaderRows() const { return FHeaderRows; }
  void SetHeaderRows(int Value);
  int SubHeaderRows() const { return FSubHeaderRows; }
  void SetSubHeaderRows(int Value);
  int BarCols() const { return FBarCols; }
  void SetBarCols(int Value);
  int FooterRows() const { return FFooterRows; }
  void SetFooterRows(int Value);

  // --- in-place editing ---
  // Opens the editor over Item's part in the cell (DownCol, DownRow); does nothing when Item is
  // nil or read-only, the planner cannot modify, is hidden or gives no edit rectangle.
  void EditItem(TGVPlanItem* Item);
  // Closes the open editor, storing its text when Accept; nothing when no editor is open. A
  // failed save goes on to the caller after the editor is closed (a new item is freed first).
  void CloseEditor(bool Accept);
  void CancelEdit();
  bool Editing() const;
  // Whether the cell selection can take a new item; gives its resource name and times.
  bool AllowNewItem(std::string& Resource, vcl::TDateTime& StartTime, vcl::TDateTime& EndTime);

  // --- drawing helpers for the views ---
  void BusyRect(vcl::TCanvas* Canvas, const vcl::TRect& Rect, TGVBusyStatus Status);
  void DrawBarMoreBitmaps(vcl::TCanvas* Canvas, const vcl::TRect& Rect, bool ShowUp, bool ShowDown,
                          bool RightToLeft);
  void DrawGlow(vcl::TCanvas* Canvas, const vcl::TRect& Rect);
  void DrawItemIcons(vcl::TCanvas* Canvas, vcl::TRect& Rect, vcl::TCustomImageList* Images,
                     TGVPlanIcons* Icons, bool RightToLeft);
  void DrawMoreBitmap(vcl::TCanvas* Canvas, const vcl::TRect& Rect);
  void DrawShadow(vcl::TCanvas* Canvas, const vcl::TRect& Rect);
  void FillGradientRect(vcl::TCanvas* Canvas, const vcl::TRect& Rect, vcl::TColor Color1, vcl::TColor Color2,
                        bool Horizontal);
  vcl::TColor GetMidColor(vcl::TColor Color1, vcl::TColor Color2);
  void PaintBackground(vcl::TCanvas* Canvas, const vcl::TRect& Rect, vcl::TColor Color, bool Light,
                       bool Dithered);
  void PaintBorder(vcl::TCanvas* Canvas, const vcl::TRect& Rect, vcl::TColor Color, bool Strong, bool Dithered);
#if !GV_HAS_DITHER_BITMAP
  // A one-pixel checkerboard: Color where x and y are both even or both odd, Color2 elsewhere.
  void DitheredRect(vcl::TCanvas* Canvas, const vcl::TRect& Rect, vcl::TColor Color, vcl::TColor Color2);
#endif

  // --- hit testing and selection ---
  // The cell under a client point: ACol -1 and ARow -2 outside the content and the subheader
  // (CellRect is then left alone); a point below the last row gives ARow = RowCount.
  void GetCellAtPos(int X, int Y, int& ACol, int& ARow);
  void GetCellAtPos(int X, int Y, int& ACol, int& ARow, vcl::TRect& CellRect);
  const vcl::TRect& Selection() const { return FSelection; }
  void SetSelection(const vcl::TRect& Value);
  TGVSelectionFlow SelectionFlow() const { return FSelectionFlow; }
  void SetSelectionFlow(TGVSelectionFlow Value);
  bool IsCellSelected(int ACol, int ARow);
  int SelectedCount() const { return FSelectedItems->Count(); }
  // The selected item at Index; an Index out of range raises EListError.
  TGVPlanItem* SelectedItems(int Index) const { return FSelectedItems->Get(Index); }
  bool IsItemSelected(TGVPlanItem* Item) const { return FSelectedItems->IndexOf(Item) >= 0; }
  bool CanModifySelected();
  // Moves the focus cell; Extend keeps the anchor, so the selection grows.
  void Navigate(TGVScrollDirection Direction, bool Extend);
  void RefreshContentView();
  TGVPlanItem* HotItem() const { return FHotItem.Get(); }
  TGVPlanItem* PendingEditItem() const { return FPendingEditItem.Get(); }

  // --- drag and drop, printing ---
  void PrintItemIcons(vcl::TCanvas* Canvas, vcl::TRect& Rect, vcl::TCustomImageList* Images, TGVPlanIcons* Icons,
                      bool RightToLeft, vcl::TColor BackColor);

  // --- properties ---
  vcl::TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(vcl::TBorderStyle Value);
  TGVPlannerColumns* Columns() const { return FColumns; }
  TGVPlannerResources* Resources() const { return FResources; }
  // Copies Value's resources (the own collection: nothing); one ResourcesChange.
  void SetResources(TGVPlannerResources* Value);
  TGVWeekStart WeekStart() const { return FWeekStart; }
  void SetWeekStart(TGVWeekStart Value);
  TGVGroupBy GroupBy() const { return FGroupBy; }
  void SetGroupBy(TGVGroupBy Value);
  TGVThemeStyle ThemeStyle() const { return FThemeStyle; }
  void SetThemeStyle(TGVThemeStyle Value);
  bool DitherBackground() const { return FDitherBackground; }
  void SetDitherBackground(bool Value);
  vcl::TColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(vcl::TColor Value);
  TGVFilter Filter() const { return FFilter; }
  void SetFilter(TGVFilter Value);
  TGVCustomCalendarProvider* AlternateCalendar() const { return FAlternateCalendar; }
  void SetAlternateCalendar(TGVCustomCalendarProvider* Value);
  TGVClockFormat ClockFormat() const { return FClockFormat; }
  void SetClockFormat(TGVClockFormat Value);
  TGVClockFormat ActiveClockFormat() const { return FActiveClockFormat; }
  vcl::TFont* PrintFont() const { return FPrintFont; }
  void SetPrintFont(vcl::TFont* Value);
  bool AllowInplaceEdit() const { return FAllowInplaceEdit; }
  void SetAllowInplaceEdit(bool Value) { FAllowInplaceEdit = Value; }
  bool AllowResize() const { return FAllowResize; }
  void SetAllowResize(bool Value) { FAllowResize = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool CopyOnDrop() const { return FCopyOnDrop; }
  void SetCopyOnDrop(bool Value) { FCopyOnDrop = Value; }
  bool WholeDayDrop() const { return FWholeDayDrop; }
  void SetWholeDayDrop(bool Value) { FWholeDayDrop = Value; }
  TGVInplaceEdit* Editor() const { return FEditor.Get(); }
  TGVPlanItem* EditedItem() const { return FEditedItem.Get(); }

  TGVPlanItemEvent OnInsertItem;
  TGVDrawItemEvent OnDrawItem;
  TGVDrawCellEvent OnDrawCell;
  TGVItemHintEvent OnItemHint;

protected:
  // --- the print layout that InitPrintSettings computes, for the views' print painters ---
  int PrintColWidth() const { return FPrintColWidth; }
  int PrintTextHeight() const { return FPrintTextHeight; }
  int PrintPenWidth() const { return FPrintPenWidth; }
  int PrintRowHeight() const { return FPrintRowHeight; }
  int PrintMargin() const { return FPrintMargin; }
  // Text lines a printed row holds when rows are not auto-sized; values below 1 count as 1.
  int PrintRowLines() const { return FPrintRowLines; }
  void SetPrintRowLines(int Value) { FPrintRowLines = Value; }
  const vcl::TRect& PrintHeaderRect() const { return FPrintHeaderRect; }
  const vcl::TRect& PrintSubHeaderRect() const { return FPrintSubHeaderRect; }
  const vcl::TRect& PrintHeaderCornerRect() const { return FPrintHeaderCornerRect; }
  const vcl::TRect& PrintBarRect() const { return FPrintBarRect; }
  const vcl::TRect& PrintContentRect() const { return FPrintContentRect; }
  const vcl::TRect& PrintFooterRect() const { return FPrintFooterRect; }
  // Whole rows the page's content area holds, and the first row that page Page (from 1) shows.
  int PrintRowsPerPage() const { return FPrintRowHeight > 0 ? FPrintContentRect.Height() / FPrintRowHeight : 0; }
  int PrintFirstRow(int Page) const { return PrintRowsPerPage() * (Page - 1); }
  // Readies the canvas for one print area: PrintFont in FontColor, a solid brush of
  // BrushColor, a solid pen of PrintPenWidth in LineColor.
  void PreparePrintCanvas(vcl::TCanvas* Canvas, vcl::TColor BrushColor, vcl::TColor FontColor,
                          vcl::TColor LineColor);

  // The selection and the mouse's item, as hit testing and selection keep them.
  vcl::TList<TGVPlanItem>* SelectedItemList() const { return FSelectedItems; }
  void SetHotItem(TGVPlanItem* Item) { FHotItem = Item; }
  void SetPendingEditItem(TGVPlanItem* Item) { FPendingEditItem = Item; }

  // The resources collection reports its changes through ResourcesChange.
  friend class TGVPlannerResources;

  // --- what the views share to read their items ---
  // Item, freed by the source, leaves the containers of ForEachItemList, the selection and the
  // hot, pending and edited items at once; nothing else is read, nothing requested. The
  // source's change follows when its bracket closes.
  virtual void ItemFreed(TGVPlanItem* Item);
  // Calls Action for every container of display items the view holds.
  virtual void ForEachItemList(const std::function<void(TGVDisplayItems*)>& /*Action*/) {}
  // The resource group of items booked for Name: 0 without grouping (GroupBy grNone or no
  // resources), else the index of the resource named exactly Name (CanShowItem's comparison:
  // names differing in case are different resources), -1 for none.
  int ResourceGroupOf(const std::string& Name) const;
  // Whether the view groups by resource: GroupBy not grNone, and resources to group by.
  bool Grouped() const { return FGroupBy != grNone && FResources->Count() > 0; }
  // The index of the resource named exactly Name, -1 for none.
  int ResourceIndex(const std::string& Name) const;
  // How ForEachItemToShow treats the source and the dragged items.
  struct TItemWalk {
    int First = 0;                    // the source's first index to look at
    bool DayOffsetForAllDay = false;  // dragged all-day items move by DropDayOffset
    bool KeepOnOtherResource = true;  // see ForEachItemToShow
  };
  // The items a view shows over [RangeStart, RangeEnd): Add(Item, ResourceName, Offset) for
  // every item of the source from Walk.First on that overlaps the range, in source order, and
  // then, while items are dragged over this planner, for every dragged item whose moved times
  // overlap it, in selection order, onto DropResource. A dragged item of this planner's own
  // source leaves its place, except that with Walk.KeepOnOtherResource and GroupBy not grNone
  // it stays there too when dropped onto another resource. Errors of Add go on.
  template <class F>
  void ForEachItemToShow(vcl::TDateTime RangeStart, vcl::TDateTime RangeEnd, const TItemWalk& Walk, F Add) {
    TGVBasePlanner* drag = DragPlanner();
    if (TGVCustomSource* source = FSource) {
      const bool sameSource = drag && drag->Source() == source;
      for (int i = Walk.First; i < source->Count(); ++i) {
        TGVPlanItem* item = source->Items(i);
        if (item->StartTime() >= RangeEnd) break;
        if (item->EndTime() <= RangeStart) continue;
        if (sameSource && drag->IsItemSelected(item) &&
            !(Walk.KeepOnOtherResource && FGroupBy != grNone && item->Resource() != FDropResource))
          continue;
        Add(item, item->Resource(), vcl::TDateTime(0));
      }
    }
    if (!drag) return;
    for (int i = 0; i < drag->SelectedCount(); ++i) {
      TGVPlanItem* item = drag->SelectedItems(i);
      const vcl::TDateTime offset =
          Walk.DayOffsetForAllDay && item->AllDayEvent() ? FDropDayOffset : FDropOffset;
      if (item->StartTime() + offset < RangeEnd && item->EndTime() + offset > RangeStart)
        Add(item, FDropResource, offset);
    }
  }

  // --- interaction state the views read ---
  TGVBasePlanner* DragPlanner() const { return FDragPlanner.Get(); }
  vcl::TDateTime DropOffset() const { return FDropOffset; }
  vcl::TDateTime DropDayOffset() const { return FDropDayOffset; }
  const std::string& DropResource() const { return FDropResource; }
  vcl::TDateTime DragStartDate() const { return FDragStartDate; }
  TGVItemResize ResizeMode() const { return FResizeMode; }
  TGVItemHit DownHit() const { return FDownHit; }
  int DownCol() const { return FDownCol; }
  int DownRow() const { return FDownRow; }
  int AnchorCol() const { return FAnchorCol; }
  int AnchorRow() const { return FAnchorRow; }
  int FocusCol() const { return FFocusCol; }
  int FocusRow() const { return FFocusRow; }
  bool EditingNewItem() const { return FEditingNewItem; }
  // Timer 2: scrolls while the cursor is near the content's edges during a drag.
  void DragScrollTimer();
  // A WM_MOUSEMOVE at the cursor to the window that holds the capture, so a drag re-reads it.
  void SendMouseMove();
  void DoEndDrag(vcl::TObject* Target, int X, int Y) override;
  // Closes an open editor without storing while the planner is still whole.
  void BeforeDestruction() override;

  void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;
  void CreateParams(vcl::TCreateParams& Params) override;
  void Paint() override;

  void CMCtl3DChanged(vcl::TMessage& Message) override;
#if GV_HAS_THEMES
  void WMNCCalcSize(vcl::TWMNCCalcSize& Message) override;
  void WMNCPaint(vcl::TWMNCPaint& Message) override;
#endif
  void CMFontChanged(vcl::TMessage& Message) override;
  void WMSize(vcl::TWMSize& Message) override;
  void WMEraseBkgnd(vcl::TWMEraseBkgnd& Message) override;
  void WMVScroll(vcl::TWMScroll& Message) override;
  void CMWantSpecialKey(vcl::TWMKey& Message) override;
  void WMSetFocus(vcl::TWMSetFocus& Message) override;
  void WMKillFocus(vcl::TWMKillFocus& Message) override;
  void WMSetCursor(vcl::TWMSetCursor& Message) override;
  void WMTimer(vcl::TWMTimer& Message) override;
  void CMHintShow(vcl::TCMHintShow& Message) override;

private:
  // --- interaction helpers ---
  // The mouse-resize step of MouseMove over the cell (ACol, ARow).
  void ResizeTo(TGVPlanItem* Item, int ACol, int ARow);
  // Ends the drag preview: no drag planner, no offsets; re-reads the items when one showed.
  void EndDragPreview();
  // The offsets of a drop of P's dragged items onto the cell (ACol, ARow): the cell's start
  // minus P's drag start, and the same in whole days. Between cells of different lengths they
  // are measured at the finer one: onto a whole-day cell from a shorter one Offset is the
  // whole days; from a whole-day cell onto a shorter one it is the cell's start minus the
  // pressed item's start.
  void GetDropOffsets(TGVBasePlanner* P, int ACol, int ARow, vcl::TDateTime& Offset,
                      vcl::TDateTime& DayOffset);
  // Follows the drag of P's items (nullptr: none, or a planner being freed), listed with P as
  // one of its previewers so that P tells this planner of what it lets go of.
  void SetDragPlanner(TGVBasePlanner* P);
  // Calls Action for every other planner previewing a drag of this one's items; a previewer
  // reached again through a chain of previews is not called twice.
  template <class F> void ForEachPreviewer(F Action) {
    if (FTellingPreviewers) return;
    FTellingPreviewers = true;
    auto done = vcl::ScopeExit([this] { FTellingPreviewers = false; });
    FPreviewers.ForEach(Action);
  }
  // Closes the editor without touching its item (the item left the source).
  void DetachEditor();
  // Frees an item this planner created by typing and takes it out of the selection.
  void FreeNewItem(TGVPlanItem* Item);
  bool FPreviewing = false;

  // Whether the border bits and the themed border follow the theme (builds from 70 on).
  bool ThemedBorder() const;
  // The window's rows that fit the content: its height over the first row's, 0 without rows.
  int PageRows() const;

  TGVCustomSource* FSource = nullptr;
  TGVPlannerLink* FLink = nullptr;
  vcl::TBorderStyle FBorderStyle = vcl::bsSingle;
  int FFooterHeight = 0;
  int FHeaderHeight = 0;
  int FBarWidth = 0;
  int FSubHeaderHeight = 0;
  int FCharHeight = 0;
  int FCharWidth = 0;
  vcl::TRect FHeaderRect;
  vcl::TRect FSubHeaderRect;
  vcl::TRect FHeaderCornerRect;
  vcl::TRect FBarRect;
  vcl::TRect FContentRect;
  vcl::TRect FFooterRect;
  std::vector<int> FRowHeights;
  std::vector<int> FRowTops;
  TGVPlannerColumns* FColumns = nullptr;
  TGVPlannerResources* FResources = nullptr;
  bool FAutoSizeRows = false;
  int FRowCount = 0;
  int FHeaderRows = 0;
  int FSubHeaderRows = 0;
  int FBarCols = 0;
  int FFooterRows = 0;
  vcl::TRect FSelection;
  TGVSelectionFlow FSelectionFlow = sfVertical;
  vcl::TWeakRef<TGVPlanItem> FHotItem;
  int FAnchorCol = 0;
  int FAnchorRow = 0;
  int FFocusCol = 0;
  int FFocusRow = 0;
  vcl::TList<TGVPlanItem>* FSelectedItems = nullptr;
  bool FAllowInplaceEdit = false;
  bool FAllowResize = false;
  TGVItemResize FResizeMode = irNone;
  TGVItemHit FDownHit = ihNone;
  bool FResized = false;  // the press resized its item: the release is no click that edits
  bool FReadOnly = false;
  vcl::TWeakRef<TGVPlanItem> FPendingEditItem;
  int FDownCol = 0;
  int FDownRow = 0;
  vcl::TWeakRef<TGVInplaceEdit> FEditor;
  vcl::TWeakRef<TGVPlanItem> FEditedItem;
  bool FEditingNewItem = false;
  TGVWeekStart FWeekStart = wsSunday;
  TGVGroupBy FGroupBy = grNone;
  int FTopRow = 0;
  bool FDitherBackground = false;
  vcl::TColor FBackgroundColor = 0;
  vcl::TWeakRef<TGVBasePlanner> FDragPlanner;
  // The planners whose FDragPlanner is this one; each takes itself off as it stops following
  // the drag or is freed, and this planner ends their previews as it is freed.
  vcl::TListenerList<TGVBasePlanner> FPreviewers;
  bool FTellingPreviewers = false;
  vcl::TDateTime FDropOffset = 0;
  vcl::TDateTime FDropDayOffset = 0;
  std::string FDropResource;
  bool FCopyOnDrop = false;
  TGVFilter FFilter;
  TGVCustomCalendarProvider* FAlternateCalendar = nullptr;
  vcl::TFont* FPrintFont = nullptr;
  int FPrintColWidth = 0;
  int FPrintTextHeight = 0;
  int FPrintPenWidth = 0;
  int FPrintRowHeight = 0;
  int FPrintRowLines = 0;
  int FPrintMargin = 0;
  vcl::TRect FPrintHeaderRect;
  vcl::TRect FPrintFooterRect;
  vcl::TRect FPrintHeaderCornerRect;
  vcl::TRect FPrintBarRect;
  vcl::TRect FPrintContentRect;
  vcl::TRect FPrintSubHeaderRect;
  TGVClockFormat FClockFormat = cfLocaleDefault;
  TGVClockFormat FActiveClockFormat = cfLocaleDefault;
  bool FWholeDayDrop = false;
  int FRowHeight = 0;
  vcl::TDateTime FDragStartDate = 0;
  // The end of the cell the drag started in, and the item pressed there.
  vcl::TDateTime FDragStartEnd = 0;
  vcl::TWeakRef<TGVPlanItem> FDragItem;
  TGVThemeStyle FThemeStyle = tsRebar;
};

// ---------------------------------------------------------------------------------------------
// TGVInplaceEdit: the borderless multi-line edit a planner shows over an item to edit its
// title. It reaches its planner only through its parent window.

class TGVInplaceEdit : public vcl::TCustomEdit {
public:
  void Create(vcl::TComponent* AOwner) override;
  // Enter without Shift stores the edit, Escape discards it; other keys edit.
  void KeyDown(vcl::Word& Key, vcl::TShiftState Shift) override;

protected:
  void CreateParams(vcl::TCreateParams& Params) override;
  void CreateWnd() override;
  void WMKillFocus(vcl::TWMKillFocus& Message) override;

private:
  TGVBasePlanner* Planner() const;
};
