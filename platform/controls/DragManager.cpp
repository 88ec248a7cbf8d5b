// The drag manager: drag objects, targets, cursors and the end of a drag.
#include <cstdlib>

#include "controls/Forms.h"
#include "controls/WinMgrImpl.h"
#include "rtl/Lifetime.h"

namespace vcl {

using namespace wm;

TDragManager& TDragManager::Get() {
  static TDragManager* d = new TDragManager();
  return *d;
}

void TDragManager::Init(TControl* C, bool Immediate, int AThreshold) {
  Control = C;
  Object = nullptr;
  Internal = false;
  {
    // A start that raises leaves no drag behind.
    auto failed = ScopeExit([this] { Control = nullptr; });
    C->DoStartDrag(Object);
    if (!Control) return;
    if (!Object) {
      Object = New<TDragControlObject>(C);
      Internal = true;
    }
    failed.Dismiss();
  }
  GetCursorPos(StartPos);
  Object->FDragPos = StartPos;
  Object->FDragTarget = nullptr;
  SavedCursor = GetCursor();
  Threshold = AThreshold;
  Active = false;
  Cancelling = false;
  HWND wnd = C->OwnerWindow();
  if (Alive(wnd)) SetCapture(wnd);
  M().CaptureControl = C;
  if (Immediate) To(StartPos);
}

void TDragManager::Forget(TControl* C) {
  if (Object->FDragTarget == C) Object->FDragTarget = nullptr;
}

TObject* TDragManager::SourceFor() const {
  if (Internal) return static_cast<TDragControlObject*>(Object)->Control();
  return Object;
}

bool TDragManager::Message(TControl* Target, TDragState State) {
  bool accept = true;
  TPoint p = Target->ScreenToClient(Object->FDragPos);
  Target->DragOver(SourceFor(), p.X, p.Y, State, accept);
  return accept;
}

void TDragManager::To(const TPoint& Pos) {
  if (!Object) return;
  if (!Active && std::abs(StartPos.X - Pos.X) < Threshold && std::abs(StartPos.Y - Pos.Y) < Threshold) return;
  Active = true;
  TControl* target = FindDragTarget(Pos, false);
  if (target != Object->FDragTarget) {
    if (Object->FDragTarget) Message(Object->FDragTarget, dsDragLeave);
    if (!Object) return;
    Object->FDragTarget = target;
    Object->FDragPos = Pos;
    if (target) Message(target, dsDragEnter);
    if (!Object) return;
  }
  Object->FDragPos = Pos;
  bool accepted = false;
  if (Object->FDragTarget) {
    Object->FDragTargetPos = Object->FDragTarget->ScreenToClient(Pos);
    accepted = Message(Object->FDragTarget, dsDragMove);
  }
  if (!Object) return;
  ::vcl::SetCursor(Screen()->Cursors(Object->GetDragCursor(accepted, Pos.X, Pos.Y)));
}

void TDragManager::Done(bool Drop) {
  if (!Object || Cancelling) return;
  Cancelling = true;
  TDragObject* obj = Object;
  TControl* source = Control;
  obj->FDropped = Drop;
  if (M().Capture == source->OwnerWindow()) ReleaseCapture();
  if (M().CaptureControl == source) M().CaptureControl = nullptr;
  TControl* target = obj->FDragTarget;
  TPoint targetPos = target ? obj->FDragTargetPos : obj->FDragPos;
  bool accepted = false;
  auto end = ScopeExit([this, obj] {
    if (Internal) obj->Free();
    Object = nullptr;
    Control = nullptr;
    Active = false;
    Internal = false;
    Cancelling = false;
  });
  if (Active && target) accepted = Message(target, dsDragLeave) && Drop;
  ::vcl::SetCursor(SavedCursor);
  if (accepted && obj->FDragTarget) {
    TPoint p = obj->FDragTarget->ScreenToClient(obj->FDragPos);
    obj->FDragTarget->DragDrop(SourceFor(), p.X, p.Y);
  }
  if (!accepted) target = nullptr;
  if (Control == source) source->DoEndDrag(target, targetPos.X, targetPos.Y);
}

bool DragHandleMessage(TControl* Control, TMessage& Message) {
  TDragManager& d = TDragManager::Get();
  if (!d.Object || Control->OwnerWindow() != d.Control->OwnerWindow()) return false;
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

void DragCancelFor(TControl* Control) {
  TDragManager& d = TDragManager::Get();
  if (!d.Object) return;
  if (d.Control == Control && d.Cancelling)
    d.Control = nullptr;  // the source goes while its drag ends: it gets no end-drag
  else if (d.Control == Control)
    d.Done(false);
  else
    d.Forget(Control);
}

TControl* DragSourceControl() { return TDragManager::Get().Control; }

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
