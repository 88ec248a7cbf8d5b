// TGVBasePlanner: cell addressing, the cell and item selection, the mouse, the keyboard, the
// wheel, the resize cursors and the edit-delay timer.
#include <algorithm>

#include "GVConsts.h"
#include "GVInternal.h"
#include "GVPlanners.h"
#include "controls/Forms.h"

using namespace vcl;

namespace {

// The row table entry at Index; EListError outside the table.
int RowEntry(const std::vector<int>& Table, int Index) {
  // Negative indexes are rejected before the unsigned cast could wrap them into range.
  if (Index < 0 || static_cast<std::size_t>(Index) >= Table.size())
    throw EListError(Format(rtlconsts::SListIndexError, {Index}));
  return Table[static_cast<std::size_t>(Index)];
}

}  // namespace

// Both tables are read through RowEntry, so a bad index raises EListError instead of reading past
// the vector.
int TGVBasePlanner::RowHeights(int Index) const { return RowEntry(FRowHeights, Index); }
int TGVBasePlanner::RowTops(int Index) const { return RowEntry(FRowTops, Index); }

// ---------------------------------------------------------------------------------------------
// Cell addressing

namespace {

// The linear index of a cell in the run the selection flow walks. The vertical run counts the
// subheader row with each column, so the columns' runs never share an index.
int FlowIndex(const TGVBasePlanner* P, int ACol, int ARow) {
  // The horizontal run is row-major: with 5 columns, cell (2, 3) is 17. The vertical run is
  // column-major: with 10 rows and a subheader, cell (2, 3) is 2 * 11 + 3 + 1 = 26, and the
  // subheader of column 2 is 22.
  if (P->SelectionFlow() == sfHorizontal) return ARow * P->Columns()->Count() + ACol;
  const int minRow = P->SubHeaderRows() > 0 ? -1 : 0;
  return ACol * (P->RowCount() - minRow) + ARow - minRow;
}

// Col moved into the planner's columns (a press on an item can leave -1 in the selection).
int ClampCol(const TGVBasePlanner* P, int Col) { return std::clamp(Col, 0, std::max(0, P->Columns()->Count() - 1)); }

}  // namespace

void TGVBasePlanner::GetCellAtPos(int X, int Y, int& ACol, int& ARow) {
  TRect unused;
  GetCellAtPos(X, Y, ACol, ARow, unused);
}

void TGVBasePlanner::GetCellAtPos(int X, int Y, int& ACol, int& ARow, TRect& CellRect) {
  // Col -1 with row -2 means the point is on no cell; row -1 means the subheader row.
  ACol = -1;
  ARow = -2;
  const TPoint p{X, Y};
  const bool sub = PtInRect(FSubHeaderRect, p);
  if (!sub && !PtInRect(FContentRect, p)) return;
  TRect r = CellRect;
  // Column edges are inclusive, so where two columns meet the first match wins. With no match,
  // ACol stays -1 and the rectangle keeps the caller's left and right.
  for (int i = 0; i < FColumns->Count(); ++i) {
    const TGVPlannerColumn* c = FColumns->Items(i);
    if (c->Left() <= X && c->Right() >= X) {
      ACol = i;
      r.Left = c->Left();
      r.Right = c->Right();
      break;
    }
  }
  if (sub) {
    ARow = -1;
    r.Top = FSubHeaderRect.Top;
    r.Bottom = FSubHeaderRect.Bottom;
  } else {
    ARow = FTopRow;
    int top = FContentRect.Top, bottom = FContentRect.Top;
    // Rows are summed from the top row until one reaches Y. With top 100 and rows 20 high, Y = 145
    // gives FTopRow + 2 spanning 140..160. A point below the last row leaves ARow at FRowCount.
    for (int i = FTopRow; i < FRowCount; ++i) {
      top = bottom;
      bottom = top + FRowHeights[static_cast<std::size_t>(i)];
      if (bottom >= Y) break;
      ++ARow;
    }
    r.Top = top;
    r.Bottom = bottom;
  }
  CellRect = r;
}

// ---------------------------------------------------------------------------------------------
// Selection

void TGVBasePlanner::SetSelection(const TRect& Value) {
  TRect r = Value;
  auto swapCorners = [&r] {
    std::swap(r.Left, r.Right);
    std::swap(r.Top, r.Bottom);
  };
  // Corners are put in flow order, rows first in horizontal flow and columns first otherwise: {3,
  // 5, 1, 2} in horizontal flow has Bottom 2 < Top 5, so both pairs swap to {1, 2, 3, 5}.
  if (FSelectionFlow == sfHorizontal) {
    if (r.Bottom < r.Top)
      swapCorners();
    else if (r.Bottom == r.Top && r.Right < r.Left)
      std::swap(r.Left, r.Right);
  } else {
    if (r.Right < r.Left)
      swapCorners();
    else if (r.Right == r.Left && r.Bottom < r.Top)
      std::swap(r.Top, r.Bottom);
  }
  const bool changed = !(r == FSelection);
  FSelection = r;
  // A repaint happens only for a real change on a window that exists.
  if (changed && HandleAllocated()) RefreshContentView();
}

void TGVBasePlanner::SetSelectionFlow(TGVSelectionFlow Value) {
  if (Value == FSelectionFlow) return;
  FSelectionFlow = Value;
  // The same corners cover other cells in the other flow, so the view is repainted.
  RefreshContentView();
}

bool TGVBasePlanner::IsCellSelected(int ACol, int ARow) {
  if (FColumns->Count() == 0) return false;
  // Only the columns are clamped. In horizontal flow with 5 columns, (3, 1)..(1, 2) spans indexes
  // 8..11, so (4, 1) = 9 and (0, 2) = 10 are selected.
  const int start = FlowIndex(this, ClampCol(this, FSelection.Left), FSelection.Top);
  const int end = FlowIndex(this, ClampCol(this, FSelection.Right), FSelection.Bottom);
  const int index = FlowIndex(this, ACol, ARow);
  return start <= index && index <= end;
}

bool TGVBasePlanner::CanModifySelected() {
  // An empty selection, or any read-only item in it, forbids changes.
  if (FSelectedItems->Count() == 0) return false;
  for (int i = 0; i < FSelectedItems->Count(); ++i)
    if (FSelectedItems->Get(i)->ReadOnly()) return false;
  return true;
}

void TGVBasePlanner::RefreshContentView() {
  if (!HandleAllocated()) return;
  // Only the content and subheader areas are invalidated, without erasing the background.
  InvalidateRect(Handle(), &FContentRect, false);
  InvalidateRect(Handle(), &FSubHeaderRect, false);
}

// ---------------------------------------------------------------------------------------------
// Keyboard navigation

void TGVBasePlanner::Navigate(TGVScrollDirection Direction, bool Extend) {
  int col = FFocusCol, row = FFocusRow;
  const int cols = FColumns->Count();
  // The subheader row -1 can be reached only when subheader rows exist.
  const int minRow = FSubHeaderRows > 0 ? -1 : 0;
  // At least one row counts as visible, so a content lower than a row still pages forward.
  const bool measured = !FAutoSizeRows && FRowCount > 0 && FRowHeights[0] > 0;
  // A page is how many rows of the first row's height fit: content 400 with rows 30 gives 13, and
  // PgDn moves 12. Auto-sized or unmeasured rows make the page the whole row count.
  const int page = std::max(1, measured ? FContentRect.Height() / FRowHeights[0] : FRowCount);
  const bool rtl = UseRightToLeftAlignment();
  // "forward" sets which way the search below steps; "noWrap" skips that search.
  bool forward = true, noWrap = false;
  switch (Direction) {
    case sdLeft:
      // In right-to-left mode the arrow keys are mirrored.
      if (rtl) {
        ++col;
      } else {
        --col;
        forward = false;
      }
      break;
    case sdRight:
      if (rtl) {
        --col;
        forward = false;
      } else {
        ++col;
      }
      break;
    case sdUp:
      --row;
      forward = false;
      // In horizontal flow, Up and Down do not wrap into another column; in vertical flow they
      // walk the run.
      noWrap = FSelectionFlow == sfHorizontal;
      break;
    case sdDown:
      ++row;
      noWrap = FSelectionFlow == sfHorizontal;
      break;
    case sdPrior:
      // PgUp from the subheader row leaves the row as it is; otherwise it stops at row 0.
      if (row >= 0) row = std::max(0, row - (page - 1));
      noWrap = true;
      break;
    case sdNext:
      row = std::min(FRowCount - 1, row + (page - 1));
      noWrap = true;
      break;
    case sdHome:
      col = 0;
      row = 0;
      break;
    case sdEnd:
      col = cols - 1;
      row = FRowCount - 1;
      forward = false;
      break;
  }
  // When IsCellValid rejects the target, the search steps along the flow until a valid cell or the
  // edge of the grid. Right from column 2 of 3 on row 4 gives column 3, and the first step wraps
  // that to column 0 of row 5.
  if (!noWrap && !IsCellValid(col, row)) {
    for (;;) {
      if (FSelectionFlow == sfHorizontal) {
        if (forward) {
          if (++col >= cols) {
            col = 0;
            ++row;
          }
        } else if (--col < 0) {
          col = cols - 1;
          --row;
        }
      } else if (forward) {
        if (++row >= FRowCount) {
          row = minRow;
          ++col;
        }
      } else if (--row < minRow) {
        row = FRowCount - 1;
        --col;
      }
      if (col >= cols || row >= FRowCount || col < 0 || row < minRow || IsCellValid(col, row)) break;
    }
  }
  // An invalid or unchanged result leaves focus and selection as they were.
  if (!IsCellValid(col, row) || (col == FFocusCol && row == FFocusRow)) return;
  FFocusCol = col;
  FFocusRow = row;
  // Without Extend the anchor follows the focus and the selection shrinks to one cell; with Shift
  // it stretches from the anchor.
  if (!Extend) {
    FAnchorCol = col;
    FAnchorRow = row;
  }
  SetSelection(TRect{FAnchorCol, FAnchorRow, col, row});
  // Focus in the subheader row needs no scrolling.
  if (FFocusRow < 0) return;
  if (FFocusRow < FTopRow) SetTopRow(FFocusRow);
  if (measured) {
    const int visible = std::max(1, FContentRect.Height() / FRowHeights[0]);
    // Scrolling keeps the focus the last visible row: with 13 visible, top 0 and focus 15, the top
    // becomes 3.
    if (FFocusRow - FTopRow >= visible) SetTopRow(FFocusRow - visible + 1);
  }
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TGVBasePlanner::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The press of a double click does not take the focus.
  if (HandleAllocated() && Visible() && !Shift.Contains(ssDouble)) SetFocus();
  int col = -1, row = -2;
  GetCellAtPos(X, Y, col, row);
  // The pressed cell is kept even when it is on no cell.
  FDownCol = col;
  FDownRow = row;
  FHotItem = FindItemAtPos(X, Y);
  FResized = false;
  if (HotItem() != EditedItem()) CloseEditor(true);
  if (TGVPlanItem* hot = HotItem()) {
    const TGVItemHit hit = ItemHitTest(hot, TPoint{X, Y});
    TGVItemResize resize = irNone;
    // Top is the start and bottom is the end. Left and right swap in right-to-left mode.
    if (FAllowResize) {
      const bool rtl = UseRightToLeftAlignment();
      switch (hit) {
        case ihLeft: resize = rtl ? irEnd : irStart; break;
        case ihTop: resize = irStart; break;
        case ihRight: resize = rtl ? irStart : irEnd; break;
        case ihBottom: resize = irEnd; break;
        default: break;
      }
    }
    const bool listed = IsItemSelected(hot);
    // Ctrl toggles the item, but a right button with Ctrl only adds. A right button alone keeps a
    // selection that already holds the item. Otherwise the list is cleared, except by Shift
    // without a resize, which adds.
    if (Shift.Contains(ssCtrl) && resize == irNone) {
      if (!listed)
        FSelectedItems->Add(hot);
      else if (!Shift.Contains(ssRight))
        FSelectedItems->Remove(hot);
    } else if (Shift.Contains(ssRight) && resize == irNone) {
      if (!listed) {
        FSelectedItems->Clear();
        FSelectedItems->Add(hot);
      }
      CloseEditor(true);
    } else {
      if (!(Shift.Contains(ssShift) && resize == irNone)) FSelectedItems->Clear();
      if (!IsItemSelected(hot)) FSelectedItems->Add(hot);
      CloseEditor(true);
    }
    // HotItem() is read again after the calls above, and the resize mode is kept only if an item
    // is still hot.
    FResizeMode = HotItem() ? resize : irNone;
    FDownHit = hit;
    // A press on an item also moves the cell focus and anchor and collapses the cell selection.
    FAnchorCol = FFocusCol = col;
    FAnchorRow = FFocusRow = row;
    SetSelection(TRect{col, row, col, row});
    RefreshContentView();
  } else if (Button == mbLeft) {
    // The repaint shows the cleared item selection.
    if (FSelectedItems->Count() > 0) RefreshContentView();
    FSelectedItems->Clear();
    if (IsCellValid(col, row)) {
      FFocusCol = col;
      FFocusRow = row;
      // Shift extends the cell selection from the old anchor; a plain press makes the pressed cell
      // the new anchor.
      if (Shift.Contains(ssShift)) {
        SetSelection(TRect{col, row, FAnchorCol, FAnchorRow});
      } else {
        FAnchorCol = col;
        FAnchorRow = row;
        SetSelection(TRect{col, row, col, row});
      }
    } else {
      RefreshContentView();
    }
  }
  // The base handler runs last, so OnMouseDown handlers see the new selection.
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TGVBasePlanner::ResizeTo(TGVPlanItem* Item, int ACol, int ARow) {
  // The cell is recorded even when the resize is refused below.
  FDownCol = ACol;
  FDownRow = ARow;
  TDateTime s = 0, e = 0, as = 0, ae = 0;
  GetCellDates(ACol, ARow, s, e);
  if (Item->ReadOnly()) return;
  // When planning is grouped, a cell of another resource cannot take the item.
  if (FGroupBy != grNone)
    if (const TGVPlannerResource* r = GetCellResource(ACol, ARow); r && r->Name() != Item->Resource()) return;
  if (FResizeMode == irStart) {
    if (!(s > 0 && s < Item->EndTime())) return;
    GetCellDates(FAnchorCol, FAnchorRow, as, ae);
    // The start moves by the distance from the anchor cell's start: with the anchor at 9:00, the
    // cell at 10:00 and the item starting at 9:15, it becomes 10:15. It must stay before the end.
    const TDateTime start = Item->StartTime() + s - as;
    if (start >= Item->EndTime()) return;
    Item->SetStartTime(start);
  } else {
    if (!(e >= 0 && e > Item->StartTime())) return;
    GetCellDates(FAnchorCol, FAnchorRow, as, ae);
    const TDateTime end = Item->EndTime() + e - ae;
    // TDateTime counts days, so the item must stay longer than one millisecond.
    if (end - Item->StartTime() <= 1.0 / 86400000.0) return;
    Item->SetEndTime(end);
  }
  // The anchor moves to this cell so the next move shifts from here; FResized stops Click from
  // opening the editor.
  FResized = true;
  FAnchorCol = ACol;
  FAnchorRow = ARow;
  SetSelection(TRect{ACol, ARow, ACol, ARow});
}

void TGVBasePlanner::MouseMove(TShiftState Shift, int X, int Y) {
  // Without the left button, only hover is tracked: a new hot item cancels the hint and repaints.
  if (!Shift.Contains(ssLeft)) {
    TGVPlanItem* item = FindItemAtPos(X, Y);
    if (item != HotItem()) {
      FHotItem = item;
      Application()->CancelHint();
      RefreshContentView();
    }
  } else {
    int col = -1, row = -2;
    GetCellAtPos(X, Y, col, row);
    // Dragging with no items selected stretches the cell selection from the anchor.
    if (FSelectedItems->Count() == 0) {
      if (IsCellValid(col, row)) {
        FFocusCol = col;
        FFocusRow = row;
        SetSelection(TRect{col, row, FAnchorCol, FAnchorRow});
      }
    } else if (CanModify()) {
      if (FResizeMode != irNone && HotItem()) {
        ResizeTo(HotItem(), col, row);
      } else {
        if (IsCellValid(col, row)) CloseEditor(false);
        TGVPlanItem* hot = HotItem();
        // A drag starts only from a press on the item with every selected item changeable; the
        // anchor cell's dates are kept as the drag origin.
        if (hot && ItemHitTest(hot, TPoint{X, Y}) != ihNone && CanModifySelected()) {
          TDateTime s = 0, e = 0;
          GetCellDates(FAnchorCol, FAnchorRow, s, e);
          FDragStartDate = s;
          FDragStartEnd = e;
          FDragItem = hot;
          BeginDrag(false, -1);
        }
      }
    }
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TGVBasePlanner::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The resize ends on release.
  if (FResizeMode != irNone) {
    FResizeMode = irNone;
    // Only a resize that changed the item stores it.
    if (TGVPlanItem* hot = HotItem(); hot && hot->Modified()) hot->Save();
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TGVBasePlanner::Click() {
  TCustomControl::Click();
  // Any earlier pending edit is dropped first.
  FPendingEditItem = nullptr;
  TGVPlanItem* hot = HotItem();
  // A press that resized its item was a drag, not a click on it.
  if (hot && CanModify() && FSelectedItems->Count() == 1 && FSelectedItems->Get(0) == hot && FDownHit != ihNone &&
      FDownHit != ihSelect && !FResized && !hot->ReadOnly()) {
    FPendingEditItem = hot;
    // The editor opens from timer 1 after the double-click time, so a double click, which clears
    // the pending item, opens none.
    SetTimer(Handle(), 1, GetDoubleClickTime());
  }
}

void TGVBasePlanner::DblClick() {
  // The pending edit is cancelled so the timer opens nothing.
  FPendingEditItem = nullptr;
  TCustomControl::DblClick();
}

bool TGVBasePlanner::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // The wheel scrolls one row and does nothing while editing. Wheel-up stops at row 0.
  if (!Editing()) SetTopRow(FTopRow + 1);
  return TCustomControl::DoMouseWheelDown(Shift, MousePos);
}

bool TGVBasePlanner::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (!Editing() && FTopRow > 0) SetTopRow(FTopRow - 1);
  return TCustomControl::DoMouseWheelUp(Shift, MousePos);
}

// ---------------------------------------------------------------------------------------------
// Keys, focus, cursor, timers

void TGVBasePlanner::KeyDown(Word& Key, TShiftState Shift) {
  static const struct {
    Word Key;
    TGVScrollDirection Direction;
  } moves[] = {{VK_PRIOR, sdPrior}, {VK_NEXT, sdNext}, {VK_END, sdEnd},     {VK_HOME, sdHome},
               {VK_LEFT, sdLeft},   {VK_UP, sdUp},     {VK_RIGHT, sdRight}, {VK_DOWN, sdDown}};
  // Escape closes the editor and cancels a resize: it reverts the item and sends a left-button
  // release, which ends the press.
  if (Key == VK_ESCAPE) {
    CloseEditor(false);
    if (FResizeMode != irNone) {
      if (TGVPlanItem* hot = HotItem()) hot->Revert();
      FResizeMode = irNone;
      mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    }
  }
  for (const auto& m : moves)
    if (Key == m.Key) {
      // Each navigation key drops the item selection; Shift extends the cell selection.
      FSelectedItems->Clear();
      Navigate(m.Direction, Shift.Contains(ssShift));
    }
  TCustomControl::KeyDown(Key, Shift);
}

void TGVBasePlanner::CMWantSpecialKey(TWMKey& Message) {
  TCustomControl::CMWantSpecialKey(Message);
  const Word key = Message.CharCode();
  // VK_PRIOR through VK_DOWN are PgUp, PgDn, End, Home and the arrows. Claiming them keeps them
  // for navigation.
  if (key == VK_SHIFT || (key >= VK_PRIOR && key <= VK_DOWN)) Message.Result = 1;
}

void TGVBasePlanner::WMSetFocus(TWMSetFocus& Message) {
  TCustomControl::WMSetFocus(Message);
  // A full repaint shows the focus change.
  Invalidate();
}

void TGVBasePlanner::WMKillFocus(TWMKillFocus& Message) {
  TCustomControl::WMKillFocus(Message);
  Invalidate();
}

void TGVBasePlanner::WMSetCursor(TWMSetCursor& Message) {
  TCustomControl::WMSetCursor(Message);
  // Resize cursors show only at run time, over this window, on a changeable planner that allows
  // resizing.
  if (Message.CursorWnd() != this || ComponentState().Contains(csDesigning) || !CanModify() || !FAllowResize)
    return;
  TGVPlanItem* hot = HotItem();
  if (!hot || hot->ReadOnly()) return;
  TPoint p;
  GetCursorPos(p);
  TCursor cursor = crDefault;
  switch (ItemHitTest(hot, ScreenToClient(p))) {
    case ihLeft:
    case ihRight: cursor = crSizeWE; break;
    case ihTop:
    case ihBottom: cursor = crSizeNS; break;
    case ihSelect: cursor = crSizeAll; break;
    // Other hits keep the cursor the base handler set.
    default: return;
  }
  ::vcl::SetCursor(Screen()->Cursors(cursor));
  // Result 1 keeps the default handling from resetting the cursor.
  Message.Result = 1;
}

void TGVBasePlanner::WMTimer(TWMTimer& Message) {
  TCustomControl::WMTimer(Message);
  // Timer 1 is the delayed edit and timer 2 the drag scroll; the edit is skipped while a drag is
  // in progress.
  if (Message.TimerID() == 1) {
    KillTimer(Handle(), 1);
    if (TGVPlanItem* item = PendingEditItem(); item && !Dragging()) EditItem(item);
    FPendingEditItem = nullptr;
  } else if (Message.TimerID() == 2) {
    DragScrollTimer();
  }
}
