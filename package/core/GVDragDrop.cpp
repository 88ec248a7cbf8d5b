// TGVBasePlanner: the drop side of dragging plan items between planners, the drag preview's
// offsets, drag scrolling and item hints.
#include <vector>

#include "GVConsts.h"
#include "GVInternal.h"
#include "GVPlanners.h"
#include "controls/Forms.h"
#include "rtl/DateUtils.h"

using namespace vcl;

namespace {

// Whether every selected item of P has the first one's resource (case-sensitive).
bool OneResource(const TGVBasePlanner* P) {
  for (int i = 1; i < P->SelectedCount(); ++i)
    if (P->SelectedItems(i)->Resource() != P->SelectedItems(0)->Resource()) return false;
  return true;
}

// Whether the cell from S to E spans at least a whole day (a month or year day, the all-day band).
bool IsDayCell(TDateTime S, TDateTime E) { return E - S >= 1 - OneMillisecond; }

}  // namespace

void TGVBasePlanner::GetDropOffsets(TGVBasePlanner* P, int ACol, int ARow, TDateTime& Offset,
                                    TDateTime& DayOffset) {
  TDateTime s = 0, e = 0;
  GetCellDates(ACol, ARow, s, e);
  const TDateTime d = P->FDragStartDate;
  Offset = s - d;
  DayOffset = Trunc(s) - Trunc(d);
  const bool toDay = IsDayCell(s, e), fromDay = IsDayCell(d, P->FDragStartEnd);
  if (toDay && !fromDay) {
    // The items keep their times of day on the day dropped on.
    Offset = DayOffset;
  } else if (fromDay && !toDay) {
    // The pressed item starts at the cell dropped on; the others keep their distance to it.
    if (const TGVPlanItem* pressed = P->FDragItem.Get()) Offset = s - pressed->StartTime();
  }
}

void TGVBasePlanner::SetDragPlanner(TGVBasePlanner* P) {
  TGVBasePlanner* old = FDragPlanner.Get();
  FDragPlanner = P;
  P = FDragPlanner.Get();
  if (P == old) return;
  if (old && old != this) old->FPreviewers.Remove(this);
  if (P && P != this) P->FPreviewers.Add(this);
}

void TGVBasePlanner::EndDragPreview() {
  const bool showed = FPreviewing || FDropOffset != 0 || FDropDayOffset != 0 || !FDropResource.empty();
  SetDragPlanner(nullptr);
  FPreviewing = false;
  FDropOffset = 0;
  FDropDayOffset = 0;
  FDropResource.clear();
  if (showed) SourceChanged();
}

void TGVBasePlanner::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  const TDateTime oldOffset = FDropOffset, oldDayOffset = FDropDayOffset;
  const std::string oldResource = FDropResource;
  const bool oldPreviewing = FPreviewing;
  FDropOffset = 0;
  FDropDayOffset = 0;
  FDropResource.clear();
  TGVBasePlanner* planner = dynamic_cast<TGVBasePlanner*>(Source);
  SetDragPlanner(planner);
  planner = DragPlanner();  // nullptr for a planner that is being freed
  if (State == dsDragMove && planner) {
    Accept = false;
    int col = -1, row = -2;
    GetCellAtPos(X, Y, col, row);
    // Without a source, or read-only, the planner takes no drop.
    if (FSource && CanModify() && planner->SelectedCount() > 0 && IsCellValid(col, row)) {
      Accept = true;
      if (FGroupBy != grNone && FResources->Count() > 0) {
        Accept = OneResource(planner);
        if (Accept)
          if (const TGVPlannerResource* r = GetCellResource(col, row)) FDropResource = r->Name();
      }
      if (Accept) GetDropOffsets(planner, col, row, FDropOffset, FDropDayOffset);
    }
  }
  if (State == dsDragEnter && HandleAllocated()) SetTimer(Handle(), 2, 200);
  if (State == dsDragLeave) {
    if (HandleAllocated()) KillTimer(Handle(), 2);
    // The preview ends with the drag's stay here.
    SetDragPlanner(nullptr);
  }
  FPreviewing = DragPlanner() != nullptr;
  if (OnDragOver) {
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
  }
  if (!Accept) {
    FDropOffset = 0;
    FDropDayOffset = 0;
  }
  if (FDropOffset != oldOffset || FDropDayOffset != oldDayOffset || FDropResource != oldResource ||
      FPreviewing != oldPreviewing)
    SourceChanged();
}

void TGVBasePlanner::DragDrop(TObject* Source, int X, int Y) {
  EndDragPreview();
  if (OnDragDrop) {
    TCustomControl::DragDrop(Source, X, Y);
    return;
  }
  auto* planner = dynamic_cast<TGVBasePlanner*>(Source);
  if (!planner || !FSource || !CanModify() || planner->SelectedCount() == 0) return;
  int col = -1, row = -2;
  GetCellAtPos(X, Y, col, row);
  if (!IsCellValid(col, row)) return;
  std::string name;
  if (const TGVPlannerResource* r = GetCellResource(col, row)) name = r->Name();
  TDateTime offset = 0, dayOffset = 0;
  GetDropOffsets(planner, col, row, offset, dayOffset);
  const bool grouped = FGroupBy != grNone && FResources->Count() > 0;
  bool copy = planner->FSource != FSource;
  // Within one source a drop copies only onto another resource of a planner that has them.
  if (FCopyOnDrop && !copy) copy = grouped && name != planner->SelectedItems(0)->Resource();
  // Held weakly: a save may free or deselect items of the drag planner.
  std::vector<TWeakRef<TGVPlanItem>> dragged;
  for (int i = 0; i < planner->SelectedCount(); ++i) dragged.emplace_back(planner->SelectedItems(i));
  {
    auto bracket = UpdateGuard(FSource);
    for (const TWeakRef<TGVPlanItem>& ref : dragged) {
      TGVPlanItem* item = ref.Get();
      if (!item) continue;
      TWeakRef<TGVPlanItem> target = item;
      bool stored = false;
      // A copy whose save failed leaves the target source again.
      auto dropFailedCopy = ScopeExit([&] {
        if (copy && !stored)
          if (TGVPlanItem* t = target.Get()) t->Free();
      });
      if (copy) {
        target = FSource->Add();
        target->Assign(item);
      }
      target->MoveBy(FWholeDayDrop && item->AllDayEvent() ? dayOffset : offset);
      if (grouped) target->SetResource(name);
      target->Save();
      stored = true;
    }
  }
  FPendingEditItem = nullptr;
}

void TGVBasePlanner::DoEndDrag(TObject* Target, int X, int Y) {
  // No delayed edit once the item has been dragged somewhere.
  FPendingEditItem = nullptr;
  TCustomControl::DoEndDrag(Target, X, Y);
}

// ---------------------------------------------------------------------------------------------
// Drag scrolling

void TGVBasePlanner::DragScrollTimer() {
  if (Editing()) return;
  const TRect c = FContentRect;
  const int band = c.Height() < 30 ? c.Height() / 3 : 10;
  if (band <= 0) return;
  const TPoint p = ScreenToClient(Mouse()->CursorPos());
  auto in = [&p](int L, int T, int R, int B) { return p.X >= L && p.X < R && p.Y >= T && p.Y < B; };
  if (in(c.Left, c.Top, c.Right, c.Top + band)) SetTopRow(FTopRow - 1);
  if (in(c.Left, c.Bottom - band, c.Right, c.Bottom)) SetTopRow(FTopRow + 1);
  if (in(c.Left, c.Top, c.Left + band, c.Bottom)) {
    SendMessage(Handle(), WM_HSCROLL, SB_LINELEFT, 0);
    SendMouseMove();
  }
  if (in(c.Right - band, c.Top, c.Right, c.Bottom)) {
    SendMessage(Handle(), WM_HSCROLL, SB_LINERIGHT, 0);
    SendMouseMove();
  }
}

void TGVBasePlanner::SendMouseMove() {
  HWND capture = Mouse()->Capture();
  if (!capture) return;
  TPoint p = Mouse()->CursorPos();
  ::vcl::ScreenToClient(capture, p);
  SendMessage(capture, WM_MOUSEMOVE, 0,
              static_cast<LPARAM>(MAKELONG(static_cast<Word>(p.X), static_cast<Word>(p.Y))));
}

// ---------------------------------------------------------------------------------------------
// Item hints

void TGVBasePlanner::CMHintShow(TCMHintShow& Message) {
  TCustomControl::CMHintShow(Message);
  if (Message.Result != 0) return;
  if (FResizeMode != irNone || Dragging()) {
    Message.Result = 1;
    return;
  }
  TGVPlanItem* hot = HotItem();
  THintInfo* info = Message.HintInfo();
  if (!hot || !info) return;
  const TDateTime s = hot->StartTime(), e = hot->EndTime();
  std::string text;
  if (hot->AllDayEvent())
    text = DateToStr(s) + "-" + DateToStr(e);
  else if (Trunc(s) == Trunc(e))
    text = TimeToStr(s) + "-" + TimeToStr(e);
  else
    text = DateTimeToStr(s) + "-" + DateTimeToStr(e);
  text = hot->Title() + "\r\n" + text;
  TWeakRef<TGVPlanItem> ref = hot;
  DoItemHint(hot, text);
  if (TGVPlanItem* item = ref.Get()) {
    int col = -1, row = -2;
    GetCellAtPos(info->CursorPos.X, info->CursorPos.Y, col, row);
    TRect r;
    bool before = false, after = false;
    GetItemRect(item, col, row, r, before, after);
    if (!IsRectEmpty(r)) info->CursorRect = r;
  }
  info->HintStr = text;
}
