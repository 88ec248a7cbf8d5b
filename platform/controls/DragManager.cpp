// The drag manager: drag objects, targets, cursors and the end of a drag.
#include <cstdlib>

#include "controls/Forms.h"
#include "controls/WinMgrImpl.h"
#include "rtl/Lifetime.h"

namespace vcl {

using namespace wm;

// The manager is allocated on first use and never deleted, so it stays usable while static objects
// are being destroyed.
TDragManager& TDragManager::Get() {
  static TDragManager* d = new TDragManager();
  return *d;
}

// Control is set before DoStartDrag runs, so a handler can cancel through EndDrag; Done then
// clears Control and Init returns early. If the handler supplies no drag object, an owned
// TDragControlObject is created and Internal marks it for freeing in Done.
void TDragManager::Init(TControl* C, bool Immediate, int AThreshold) {
  Control = C;
  Object = nullptr;
  Internal = false;
  {
    // A start that raises leaves no drag behind.
    auto failed = ScopeExit([this] { Control = nullptr; });
    TDragObject* supplied = nullptr;
    C->DoStartDrag(supplied);
    if (!Control) return;
    Object = supplied;
    if (!Object) {
      Object = New<TDragControlObject>(C);
      Internal = true;
    }
    failed.Dismiss();
  }
  GetCursorPos(StartPos);
  Pos = StartPos;
  SetTarget(nullptr);
  Accepted = false;
  Object->FDragPos = StartPos;
  SavedCursor = GetCursor();
  Threshold = AThreshold;
  Active = false;
  Cancelling = false;
  HWND wnd = C->OwnerWindow();
  if (Alive(wnd)) SetCapture(wnd);
  M().CaptureControl = C;
  // Immediate calls To at the start point, where both distances are 0. With a threshold of 5 the
  // check 0 < 5 returns at once; only a threshold of 0 or less makes the drag active here.
  if (Immediate) To(StartPos);
}

void TDragManager::SetTarget(TControl* ATarget) {
  Target = ATarget;
  if (Object) Object->FDragTarget = ATarget;
}

void TDragManager::Forget(TControl* C) {
  if (Target == C) SetTarget(nullptr);
}

// Object is still null while DoStartDrag runs, so a Going call from a handler at that point ends
// the drag.
bool TDragManager::Going() {
  if (Object) return true;
  if (Control && !Cancelling) Done(false);
  return false;
}

// For an owned wrapper object the source control is reported, not the wrapper itself.
TObject* TDragManager::SourceFor() const {
  TDragObject* obj = Object.Get();
  if (obj && Internal) return static_cast<TDragControlObject*>(obj)->Control();
  return obj;
}

// accept starts true and DragOver may clear it; Pos is converted into the target's client
// coordinates first.
bool TDragManager::Message(TControl* ATarget, TDragState State) {
  bool accept = true;
  TPoint p = ATarget->ScreenToClient(Pos);
  ATarget->DragOver(SourceFor(), p.X, p.Y, State, accept);
  return accept;
}

// Example: with StartPos (100,100) and threshold 4, a move to (103,98) stays inactive, while
// (104,100) makes the drag active. Once active, the threshold is no longer checked. Each DragOver
// handler may end the drag, so Going is checked after each one.
void TDragManager::To(const TPoint& APos) {
  if (!Going()) return;
  if (!Active && std::abs(StartPos.X - APos.X) < Threshold && std::abs(StartPos.Y - APos.Y) < Threshold) return;
  Active = true;
  TControl* target = FindDragTarget(APos, false);
  if (target != Target) {
    Accepted = false;
    if (Target) Message(Target, dsDragLeave);
    if (!Going()) return;
    SetTarget(target);
    Pos = APos;
    Object->FDragPos = APos;
    if (target) Message(target, dsDragEnter);
    if (!Going()) return;
  }
  Pos = APos;
  Object->FDragPos = APos;
  bool accepted = false;
  if (Target) {
    TargetPos = Target->ScreenToClient(APos);
    Object->FDragTargetPos = TargetPos;
    accepted = Message(Target, dsDragMove);
  }
  if (!Going()) return;
  // A release drops only where the last move was accepted.
  Accepted = accepted && Target;
  ::vcl::SetCursor(Screen()->Cursors(Object->GetDragCursor(Accepted, APos.X, APos.Y)));
}

// Cancelling blocks re-entry from handlers. A drop needs a release, an active drag, a target and
// an accepted last move. The ScopeExit resets all state even if a handler throws, and it frees
// only an owned object.
void TDragManager::Done(bool Drop) {
  if (!Control || Cancelling) return;
  Cancelling = true;
  TControl* source = Control;
  if (TDragObject* obj = Object.Get()) obj->FDropped = Drop;
  if (M().Capture == source->OwnerWindow()) ReleaseCapture();
  if (M().CaptureControl == source) M().CaptureControl = nullptr;
  TControl* target = Target;
  TPoint targetPos = target ? TargetPos : Pos;
  const bool drop = Drop && Active && target && Accepted && Object;
  auto end = ScopeExit([this] {
    if (Internal)
      if (TDragObject* obj = Object.Get()) obj->Free();
    Object = nullptr;
    Control = nullptr;
    Target = nullptr;
    Accepted = false;
    Active = false;
    Internal = false;
    Cancelling = false;
  });
  // The leave tells the target the drag is over; its answer decides nothing.
  if (Active && target) Message(target, dsDragLeave);
  ::vcl::SetCursor(SavedCursor);
  // Target is read again because the leave handler may have cleared it through DragCancelFor.
  const bool accepted = drop && Target && Object;
  if (accepted) {
    TPoint p = Target->ScreenToClient(Pos);
    Target->DragDrop(SourceFor(), p.X, p.Y);
  }
  // The target may have gone while it took the drop.
  target = accepted ? Target : nullptr;
  // DragCancelFor clears Control when the source goes away during the end, so a destroyed source
  // gets no end-drag call.
  if (Control == source) source->DoEndDrag(target, targetPos.X, targetPos.Y);
}

// While a drag runs, every mouse message for the source's owner window is consumed: moves are
// turned into screen coordinates and passed to To, left or right button-ups drop, and the rest are
// swallowed.
bool DragHandleMessage(TControl* Control, TMessage& Message) {
  TDragManager& d = TDragManager::Get();
  if (!d.Going() || Control->OwnerWindow() != d.Control->OwnerWindow()) return false;
  if (Message.Msg < WM_MOUSEFIRST || Message.Msg > WM_MOUSELAST) return false;
  TWMMouse& mm = static_cast<TWMMouse&>(Message);
  switch (Message.Msg) {
    case WM_MOUSEMOVE: {
      TPoint p = mm.Pos();
      ClientToScreen(Control->OwnerWindow(), p);
      d.To(p);
      break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      d.Done(true);
      break;
    default:
      break;
  }
  return true;
}

// If the control is the source, the drag ends without a drop; if it is only the current target,
// the manager forgets it.
void DragCancelFor(TControl* Control) {
  TDragManager& d = TDragManager::Get();
  if (!d.Object && !d.Control) return;
  if (d.Control == Control && d.Cancelling)
    d.Control = nullptr;  // the source goes while its drag ends: it gets no end-drag
  else if (d.Control == Control)
    d.Done(false);
  else
    d.Forget(Control);
}

TControl* DragSourceControl() { return TDragManager::Get().Control; }

// This is ignored while any drag runs. A pending left press is ended with a synthesized button-up
// at the cursor before the drag takes the capture.
void TControl::BeginDrag(bool Immediate, int Threshold) {
  TDragManager& d = TDragManager::Get();
  if (d.Control) return;
  if (FControlState.Contains(csLButtonDown)) {
    TPoint p;
    GetCursorPos(p);
    p = ScreenToClient(p);
    Perform(WM_LBUTTONUP, 0, PointToLParam(p.X, p.Y));
  }
  if (Threshold < 0) Threshold = Mouse()->DragThreshold();
  d.Init(this, Immediate, Threshold);
}

void TControl::EndDrag(bool Drop) {
  if (Dragging()) TDragManager::Get().Done(Drop);
}

bool TControl::Dragging() const { return TDragManager::Get().Control == this; }

}  // namespace vcl
