// TWinControl: child controls, alignment, the window handle, focus, keys and painting.
#include "controls/Controls.h"

#include <algorithm>

#include "controls/ActnList.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "controls/WindowData.h"
#include "rtl/Lifetime.h"

namespace vcl {

// --- TWinControl -------------------------------------------------------------------------------

void TWinControl::Create(TComponent* AOwner) { TControl::Create(AOwner); }

// Focus is moved off this control while it still has its parent and window, so the form never
// keeps a control being destroyed as its focused one. Children are only unlinked here, each left
// with a null FParent, before the base class runs.
void TWinControl::Destroy() noexcept {
  if (FParent) {
    if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, true);
  }
  DestroyHandle();
  for (TControl* c : FControls) c->FParent = nullptr;
  FControls.clear();
  FTabList.clear();
  TControl::Destroy();
}

// FParent is set before the parent-changed messages so each child reads this control's colour,
// font, hint and bidi settings. A windowed child goes to the end of the tab list, and
// UpdateControlState gives it a window at once if this control is already showing. A graphic child
// has no window, so it is invalidated to be drawn by this one. Realign runs last, once the child
// is in FControls.
void TWinControl::InsertControl(TControl* AControl) {
  AControl->FParent = this;
  FControls.push_back(AControl);
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) FTabList.push_back(w);
  AControl->Perform(CM_PARENTCOLORCHANGED);
  AControl->Perform(CM_PARENTFONTCHANGED);
  AControl->Perform(CM_PARENTSHOWHINTCHANGED);
  AControl->Perform(CM_PARENTBIDIMODECHANGED);
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    w->Perform(CM_PARENTCTL3DCHANGED);
    w->UpdateControlState();
  } else {
    AControl->Invalidate();
  }
  AControl->AnchorsChanged();
  Realign();
}

// Focus leaves a windowed child before its window (and its windowed descendants') is destroyed. A
// graphic child is invalidated while FParent still points here, so the area it covered is
// repainted.
void TWinControl::RemoveControl(TControl* AControl) {
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(w, true);
    w->DestroyHandle();
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
  } else {
    AControl->Invalidate();
  }
  FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
  AControl->FParent = nullptr;
  Realign();
}

// Walks up from Control through its parents, so a control contains itself as well as every
// descendant.
bool TWinControl::ContainsControl(TControl* Control) const {
  for (TControl* c = Control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

// Searches from the last child inserted back to the first. PaintControls draws in insertion order,
// so the child drawn on top is the one found. P is in this control's client coordinates, which are
// the coordinates of the children's BoundsRect.
TControl* TWinControl::ControlAtPos(const TPoint& P, bool AllowDisabled, bool AllowWinControls) {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    bool win = dynamic_cast<TWinControl*>(c) != nullptr;
    if (win && !AllowWinControls) continue;
    if (!c->Visible() || (!c->Enabled() && !AllowDisabled)) continue;
    if (PtInRect(c->BoundsRect(), P)) return c;
  }
  return nullptr;
}

// Works on a weak copy, so a child destroyed by an earlier child's handler is skipped as null. It
// stops at the first child that sets a nonzero Result, so one child at most handles, for example,
// a dialog key.
void TWinControl::Broadcast(TMessage& Message) {
  for (TControl* c : WeakCopy(FControls)) {
    if (!c) continue;
    c->WndProc(Message);
    if (Message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT Msg) {
  TMessage m;
  m.Msg = Msg;
  Broadcast(m);
}

// Calls that do not match a disable leave the level at zero. Realign runs only when the outermost
// disable is undone.
void TWinControl::EnableAlign() {
  if (FAlignLevel > 0 && --FAlignLevel == 0) Realign();
}

void TWinControl::Realign() {
  if (FAlignLevel > 0 || Destroying()) return;
  TRect r = ClientRect();
  AlignControls(nullptr, r);
}

// Raising FAlignLevel makes the Realign calls that bounds changes trigger return at once, which
// stops recursion. Rect shrinks as edges are taken. Example: Rect {0,0,200,100}, a top child of
// height 20 gets {0,0,200,20} and Top becomes 20. A bottom child of height 10 gets {0,90,200,100}.
// An alClient child then gets {0,20,200,90}. Rect advances by the unconstrained size even when the
// constraints shrink the child.
void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  ++FAlignLevel;
  auto level = ScopeExit([this] { --FAlignLevel; });
  TRect client = ClientRect();
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : FControls) {
      if (c->FAlign != a || !c->FVisible) continue;
      int w = c->FWidth, h = c->FHeight;
      TRect b;
      switch (a) {
        case alTop: b = {Rect.Left, Rect.Top, Rect.Right, Rect.Top + h}; Rect.Top += h; break;
        case alBottom: b = {Rect.Left, Rect.Bottom - h, Rect.Right, Rect.Bottom}; Rect.Bottom -= h; break;
        case alLeft: b = {Rect.Left, Rect.Top, Rect.Left + w, Rect.Bottom}; Rect.Left += w; break;
        case alRight: b = {Rect.Right - w, Rect.Top, Rect.Right, Rect.Bottom}; Rect.Right -= w; break;
        default: b = Rect; break;
      }
      int bw = b.Width(), bh = b.Height();
      c->FConstraints->Constrain(bw, bh);
      c->UpdateBoundsRect(b.Left, b.Top, bw, bh);
    }
  }
  // Anchored children keep their distances to the anchored sides.
  for (TControl* c : FControls) {
    if (c->FAlign != alNone || !c->FAnchorsValid) continue;
    int l = c->FLeft, t = c->FTop, w = c->FWidth, h = c->FHeight;
    if (c->FAnchors.Contains(akRight)) {
      if (c->FAnchors.Contains(akLeft))
        w = client.Right - c->FAnchorRight - l;
      else
        l = client.Right - c->FAnchorRight - w;
    }
    if (c->FAnchors.Contains(akBottom)) {
      if (c->FAnchors.Contains(akTop))
        h = client.Bottom - c->FAnchorBottom - t;
      else
        t = client.Bottom - c->FAnchorBottom - h;
    }
    c->FConstraints->Constrain(w, h);
    if (l != c->FLeft || t != c->FTop || w != c->FWidth || h != c->FHeight) c->UpdateBoundsRect(l, t, w, h);
  }
}

// The control itself serves as its window handle; asking for it creates the window if there is
// none yet.
HWND TWinControl::Handle() {
  HandleNeeded();
  return this;
}

// The parent's window is made first, so CreateParams finds a WndParent for a child window.
void TWinControl::HandleNeeded() {
  if (FWindow) return;
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

// Params is reset first, so nothing from the caller's value survives. The window class name is the
// control's class name.
void TWinControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams();
  Params.Caption = Text();
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (UseRightToLeftReading()) Params.ExStyle |= WS_EX_RTLREADING;
  if (UseRightToLeftScrollBar()) Params.ExStyle |= WS_EX_LEFTSCROLLBAR;
  if (UseRightToLeftAlignment()) Params.ExStyle |= WS_EX_RIGHT;
  if (FControlStyle.Contains(csAcceptsControls)) {
    Params.Style |= WS_CLIPCHILDREN;
    Params.ExStyle |= WS_EX_CONTROLPARENT;
  }
  if (!Enabled()) Params.Style |= WS_DISABLED;
  if (FTabStop) Params.Style |= WS_TABSTOP;
  Params.X = Left();
  Params.Y = Top();
  Params.Width = Width();
  Params.Height = Height();
  Params.WndParent = FParent ? FParent : FParentWindow;
  Params.WindowClassStyle = CS_VREDRAW | CS_HREDRAW | (FControlStyle.Contains(csDoubleClicks) ? CS_DBLCLKS : 0);
  Params.WinClassName = ClassName();
}

// Reads the live style once a window exists, and otherwise the style CreateParams would give it.
// The const_cast is needed because CreateParams is not const.
DWORD TWinControl::WindowStyle() const {
  if (FWindow) return GetWindowLong(const_cast<TWinControl*>(this), GWL_STYLE);
  TCreateParams p;
  const_cast<TWinControl*>(this)->CreateParams(p);
  return p.Style;
}

DWORD TWinControl::WindowExStyle() const {
  if (FWindow) return FWindow->ExStyle;
  TCreateParams p;
  const_cast<TWinControl*>(this)->CreateParams(p);
  return p.ExStyle;
}

// A control with WS_CHILD style but no parent control or parent window cannot get a window; the
// exception names it.
void TWinControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  if (!p.WndParent && (p.Style & WS_CHILD)) throw EInvalidOperation(Format(formsconsts::SParentRequired, {Name()}));
  CreateWindowHandle(p);
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) { WmCreateWindow(this, Params); }

void TWinControl::CreateHandle() {
  if (FWindow) return;
  CreateWnd();
  // A window made again (DestroyHandle, then HandleNeeded) shows as the one before did: a
  // visible child of a showing parent is showing.
  if (FParent && FParent->FShowing && FVisible) UpdateShowing();
}

void TWinControl::DestroyWnd() { WmDestroyWindow(this); }

// Windowed children are destroyed first, depth first. csDestroyingHandle is set only while
// DestroyWnd runs, so handlers can tell this teardown apart. FShowing is cleared so a later
// UpdateShowing shows the new window again.
void TWinControl::DestroyHandle() {
  if (!FWindow) return;
  for (TWinControl* w : FTabList) w->DestroyHandle();
  FControlState += csDestroyingHandle;
  DestroyWnd();
  FControlState -= csDestroyingHandle;
  FShowing = false;
}

// Without a window there is nothing to recreate; the next HandleNeeded builds the window from the
// current parameters anyway.
void TWinControl::RecreateWnd() {
  if (FWindow) Perform(CM_RECREATEWND);
}

// Focus is read before the window goes. UpdateControlState makes the new window only if every
// ancestor is showing, so focus is restored only when a window came back. ScopeExit clears
// csRecreating even if recreation throws.
void TWinControl::CMRecreateWnd(TMessage& Message) {
  bool wasFocused = Focused();
  FControlState += csRecreating;
  auto flag = ScopeExit([this] { FControlState -= csRecreating; });
  DestroyHandle();
  UpdateControlState();
  if (wasFocused && FWindow) ::vcl::SetFocus(this);
}

// Returns at the first ancestor that is not showing. Otherwise the topmost control must be a form
// or have a parent window; a bare control without one never shows on its own.
void TWinControl::UpdateControlState() {
  TWinControl* c = this;
  while (c->FParent) {
    c = c->FParent;
    if (!c->FShowing) return;
  }
  if (dynamic_cast<TCustomForm*>(c) || c->FParentWindow || c == this) {
    if (c == this && !FParent && !FParentWindow && !dynamic_cast<TCustomForm*>(this)) return;
    UpdateShowing();
  }
}

// A visible control gets its window here and then updates its windowed children, through a weak
// copy because showing may destroy some. Hiding does not visit the children. The style bit, the
// frame and the invalidation change only when FShowing really changes. On hiding, the old bounds
// are invalidated in the parent so what lay beneath is redrawn.
void TWinControl::UpdateShowing() {
  bool show = FVisible;
  if (show) {
    if (!FWindow) CreateHandle();
    for (TWinControl* w : WeakCopy(FTabList))
      if (w) w->UpdateShowing();
  }
  if (FWindow && FShowing != show) {
    FShowing = show;
    if (show) {
      FWindow->Style |= WS_VISIBLE;
      FWindow->FramePending = true;
      InvalidateRect(this, nullptr, true);
    } else {
      FWindow->Style &= ~WS_VISIBLE;
      if (HWND p = FParent && FParent->HandleAllocated() ? FParent : nullptr) {
        TRect r = BoundsRect();
        InvalidateRect(p, &r, true);
      }
    }
    Perform(CM_SHOWINGCHANGED);
  }
}

// The result always starts at (0,0). Without a window, WM_NCCALCSIZE, which DefaultHandler lets
// through even then, takes the non-client frame off a rect of the control's size.
TRect TWinControl::ClientRect() {
  if (FWindow) {
    TRect c = FWindow->Client;
    return {0, 0, c.Width(), c.Height()};
  }
  TNCCalcSizeParams params;
  params.rgrc[0] = {0, 0, Width(), Height()};
  Perform(WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&params));
  return {0, 0, params.rgrc[0].Width(), params.rgrc[0].Height()};
}

// The window's top left plus the client rect's offset inside the window. Example: a window at
// (100,50) with a 2-pixel frame gives (102,52).
TPoint TWinControl::ClientOrigin() {
  TRect w;
  GetWindowRect(this, w);
  TRect c = FWindow ? FWindow->Client : TRect{};
  if (!FWindow) {
    TNCCalcSizeParams params;
    params.rgrc[0] = {0, 0, Width(), Height()};
    Perform(WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&params));
    c = params.rgrc[0];
  }
  return {w.Left + c.Left, w.Top + c.Top};
}

// The size is constrained before the no-change test, so a request that the constraints turn into
// the present bounds does nothing. The old area in the parent is invalidated here, and the new
// area in UpdateBoundsRect.
void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  FConstraints->Constrain(AWidth, AHeight);
  if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height()) return;
  if (FParent && FParent->HandleAllocated() && FVisible) {
    TRect r = BoundsRect();
    InvalidateRect(FParent, &r, true);
  }
  UpdateBoundsRect(ALeft, ATop, AWidth, AHeight);
  AnchorsChanged();
  RequestAlign();
}

// Stores the bounds without constraining them, and without the anchor update and align request
// that SetBounds adds; AlignControls relies on that. With a window, a new size or client size ends
// in a size message, and WMSize realigns. Without a window, realigning happens here, and only on a
// size change.
void TWinControl::UpdateBoundsRect(int ALeft, int ATop, int AWidth, int AHeight) {
  bool sized = AWidth != Width() || AHeight != Height();
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (FWindow) {
    if (FParent && FParent->HandleAllocated() && FVisible) {
      TRect r = BoundsRect();
      InvalidateRect(FParent, &r, true);
    }
    bool clientSized = WmCalcFrame(this);
    if (sized) InvalidateRect(this, nullptr, true);
    if (clientSized || sized) WmSendSize(this);
  } else if (sized) {
    Realign();
    Resize();
  }
}


// Every control from this one up through its parents must be visible and enabled, and so must its
// parent form if it has one.
bool TWinControl::CanFocus() {
  for (TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  TCustomForm* form = GetParentForm(this);
  return !form || (form->Visible() && form->Enabled());
}

// A control without a window is never focused.
bool TWinControl::Focused() const { return FWindow && GetFocus() == this; }

// Focus goes through the parent form when there is one, so the form keeps track of its focused
// control. Otherwise the window is made first and focused directly.
void TWinControl::SetFocus() {
  if (TCustomForm* form = GetParentForm(this)) {
    form->FocusControl(this);
    return;
  }
  HandleNeeded();
  ::vcl::SetFocus(this);
}

void TWinControl::SetTabStop(bool Value) {
  if (Value == FTabStop) return;
  FTabStop = Value;
  if (FWindow) {
    if (Value)
      FWindow->Style |= WS_TABSTOP;
    else
      FWindow->Style &= ~WS_TABSTOP;
  }
}

// The position in the parent's tab list, or -1 when there is no parent.
int TWinControl::TabOrder() const {
  if (!FParent) return -1;
  auto& l = FParent->FTabList;
  auto it = std::find(l.begin(), l.end(), this);
  return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

// While loading, the value read is kept for Loaded, because siblings read later would shift it.
// Out-of-range values are clamped: 99 among three siblings puts this control last, and -5 puts it
// first.
void TWinControl::SetTabOrder(int Value) {
  if (!FParent) return;
  if (ComponentState().Contains(csLoading)) FReadTabOrder = Value;
  auto& l = FParent->FTabList;
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  Value = std::clamp(Value, 0, static_cast<int>(l.size()));
  l.insert(l.begin() + Value, this);
}

std::vector<TWinControl*> TWinControl::TabList() const { return FTabList; }

std::vector<TComponent*> TWinControl::ChildComponents() const { return {FControls.begin(), FControls.end()}; }

// Example: list [A,B,C] with read orders A 2, B 0, C 1. These are applied as B at 0 [B,A,C], then
// C at 1 [B,C,A], then A at 2 [B,C,A]. stable_sort keeps list order for ties, and each order is
// reset to -1 so it is applied once.
void TWinControl::Loaded() {
  TControl::Loaded();
  // The children's tab orders read, applied lowest first, give each child its place.
  std::vector<TWinControl*> read;
  for (TWinControl* w : FTabList)
    if (w->FReadTabOrder >= 0) read.push_back(w);
  std::stable_sort(read.begin(), read.end(), [](TWinControl* A, TWinControl* B) { return A->FReadTabOrder < B->FReadTabOrder; });
  for (TWinControl* w : read) {
    int order = std::exchange(w->FReadTabOrder, -1);
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
    FTabList.insert(FTabList.begin() + std::clamp(order, 0, static_cast<int>(FTabList.size())), w);
  }
}

namespace {
// Pre-order: each container comes before its own windowed children, giving the flattened tab
// order.
void TabOrderList(const TWinControl* C, std::vector<TWinControl*>& Out) {
  for (TWinControl* w : C->TabList()) {
    Out.push_back(w);
    TabOrderList(w, Out);
  }
}
}  // namespace

// The search starts after CurControl and wraps around. An unknown CurControl starts at n-1 going
// forward, or 0 going backward, so the first step lands on the first or last entry. The start
// entry is tested last, so CurControl itself is returned when no other control qualifies.
// CheckParent keeps only direct children.
TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
  std::vector<TWinControl*> list;
  TabOrderList(this, list);
  if (list.empty()) return nullptr;
  int n = static_cast<int>(list.size());
  auto it = std::find(list.begin(), list.end(), CurControl);
  int start = it == list.end() ? (GoForward ? n - 1 : 0) : static_cast<int>(it - list.begin());
  int i = start;
  do {
    i = GoForward ? (i + 1) % n : (i + n - 1) % n;
    TWinControl* c = list[static_cast<std::size_t>(i)];
    if (c->CanFocus() && (!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this)) return c;
  } while (i != start);
  return nullptr;
}

// Tab-stop moves may enter nested containers; moves that ignore tab stops stay among direct
// children.
void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  if (TWinControl* c = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop)) c->SetFocus();
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(Char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// A form with KeyPreview sees the key first, and returns true when its handlers consumed it. A
// handler consumes the key by setting it to 0. The key, possibly changed, is written back so
// DefaultHandler sees the new value.
bool TWinControl::DoKeyDown(TWMKey& Message) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyDown(Message)) return true;
  if (FControlStyle.Contains(csNoStdEvents)) return false;
  Word key = Message.CharCode();
  KeyDown(key, KeyDataToShiftState(Message.KeyData()));
  Message.SetCharCode(key);
  return key == 0;
}

bool TWinControl::DoKeyUp(TWMKey& Message) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyUp(Message)) return true;
  if (FControlStyle.Contains(csNoStdEvents)) return false;
  Word key = Message.CharCode();
  KeyUp(key, KeyDataToShiftState(Message.KeyData()));
  Message.SetCharCode(key);
  return key == 0;
}

// The same as DoKeyDown, for the character carried in WParam.
bool TWinControl::DoKeyPress(TWMKey& Message) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyPress(Message)) return true;
  if (FControlStyle.Contains(csNoStdEvents)) return false;
  Char ch = static_cast<Char>(Message.WParam);
  KeyPress(ch);
  Message.WParam = ch;
  return ch == 0;
}

void TWinControl::WMKeyDown(TWMKey& Message) {
  if (!DoKeyDown(Message)) DefaultHandler(Message);
}

void TWinControl::WMKeyUp(TWMKey& Message) {
  if (!DoKeyUp(Message)) DefaultHandler(Message);
}

void TWinControl::WMChar(TWMKey& Message) {
  if (!DoKeyPress(Message)) DefaultHandler(Message);
}

// Result is set to 1 first, so it stays 1 only when the form took the key. Tab, arrows, Enter,
// Escape and their kin go to the form as a dialog key unless the control asks for them through
// CM_WANTSPECIALKEY or its dialog code.
void TWinControl::CNKeyDown(TWMKey& Message) {
  Message.Result = 1;
  LRESULT mask = 0;
  switch (Message.CharCode()) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    default: break;
  }
  if (mask != 0 && Perform(CM_WANTSPECIALKEY, Message.CharCode(), Message.KeyData()) == 0 &&
      (Perform(WM_GETDLGCODE) & mask) == 0) {
    if (TCustomForm* form = GetParentForm(this))
      if (form->Perform(CM_DIALOGKEY, Message.CharCode(), Message.KeyData()) != 0) return;
  }
  Message.Result = 0;
}

void TWinControl::CNKeyUp(TWMKey& Message) { Message.Result = 0; }

// Characters the control does not want by dialog code are offered to the form as dialog characters
// first; Result stays 1 only when the form took one.
void TWinControl::CNChar(TWMKey& Message) {
  Message.Result = 1;
  if ((Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0) {
    if (TCustomForm* form = GetParentForm(this))
      if (form->Perform(CM_DIALOGCHAR, Message.WParam, Message.KeyData()) != 0) return;
  }
  Message.Result = 0;
}

// Children are offered the message in turn until one sets Result.
void TWinControl::CMDialogKey(TWMKey& Message) { Broadcast(Message); }
void TWinControl::CMDialogChar(TWMKey& Message) { Broadcast(Message); }
void TWinControl::CMEnter(TMessage& Message) { DoEnter(); }
void TWinControl::CMExit(TMessage& Message) { DoExit(); }

void TWinControl::CMFontChanged(TMessage& Message) {
  TControl::CMFontChanged(Message);
  NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMColorChanged(TMessage& Message) {
  TControl::CMColorChanged(Message);
  NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMCtl3DChanged(TMessage& Message) {
  TControl::CMCtl3DChanged(Message);
  NotifyControls(CM_PARENTCTL3DCHANGED);
}

void TWinControl::CMBiDiModeChanged(TMessage& Message) {
  TControl::CMBiDiModeChanged(Message);
  if (SysLocaleMiddleEast() && Message.WParam == 0) RecreateWnd();
  NotifyControls(CM_PARENTBIDIMODECHANGED);
}

void TWinControl::CMShowHintChanged(TMessage& Message) { NotifyControls(CM_PARENTSHOWHINTCHANGED); }

void TWinControl::CMVisibleChanged(TMessage& Message) {
  if (!FVisible && FParent)
    if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, false);
  UpdateControlState();
}

// The focus is moved off a disabled control first, and the window's WS_DISABLED bit is kept in
// line with Enabled.
void TWinControl::CMEnabledChanged(TMessage& Message) {
  if (!Enabled() && FParent)
    if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, false);
  if (FWindow) {
    if (Enabled())
      FWindow->Style &= ~WS_DISABLED;
    else
      FWindow->Style |= WS_DISABLED;
  }
  TControl::CMEnabledChanged(Message);
}

// Default handling comes first, so Realign reads the new client size.
void TWinControl::WMSize(TWMSize& Message) {
  DefaultHandler(Message);
  Realign();
  Resize();
}

// The brush is deleted right after use; a Result of 1 marks the background as erased.
void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
  HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
  FillRect(Message.DC(), ClientRect(), brush);
  DeleteObject(brush);
  Message.Result = 1;
}

void TWinControl::WMPaint(TWMPaint& Message) { PaintHandler(Message); }

// A message carrying a DC, as PaintTo sends, is painted straight into it. Otherwise the window's
// own context is taken, and its update rect and erase flag are read and cleared before painting,
// so invalidations made while painting ask for a new paint. Graphic children are drawn after the
// window, so they appear on top of it.
void TWinControl::PaintHandler(TWMPaint& Message) {
  HDC dc = Message.DC();
  TDCGuard owned;
  if (!dc) {
    owned = TDCGuard::Adopt(this, WmGetDC(this, false));
    dc = owned;
    if (!dc) return;
    TRect update = FWindow->Update;
    bool erase = FWindow->Erase;
    FWindow->UpdatePending = false;
    FWindow->Erase = false;
    dc->IntersectClip(update);
    if (erase) SendMessage(this, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
  }
  PaintWindow(dc);
  if (!Message.DC() && !owned.DC()) return;  // the window ended while it painted
  PaintControls(dc, nullptr);
}

void TWinControl::PaintWindow(HDC DC) {
  TMessage m;
  m.Msg = WM_PAINT;
  m.WParam = reinterpret_cast<WPARAM>(DC);
  DefaultHandler(m);
}

// Drawing may start at First. Each graphic child draws in its own coordinates: a child at (10,20)
// turns origin (0,0) into (-10,-20), so its (0,0) lands on the parent's (10,20). It is clipped to
// its size, and the DC is restored only while the canvas still exists.
void TWinControl::PaintControls(HDC DC, TControl* First) {
  auto list = WeakCopy(FControls);
  auto it = First ? std::find(list.begin(), list.end(), First) : list.begin();
  // A child's paint may end the window, and its context with it: then nothing more is drawn.
  TWeakRef<TCanvas> dc = DC;
  for (; it != list.end() && dc; ++it) {
    auto* g = dynamic_cast<TGraphicControl*>(it->Get());
    if (!g || !g->Visible()) continue;
    int saved = DC->SaveDC();
    TPoint org = DC->WindowOrg();
    DC->SetWindowOrg({org.X - g->Left(), org.Y - g->Top()});
    DC->IntersectClip({0, 0, g->Width(), g->Height()});
    auto restore = ScopeExit([&dc, saved] {
      if (TCanvas* c = dc.Get()) c->RestoreDC(saved);
    });
    g->PaintOn(DC);
  }
}

// Paints this control and, recursively, its visible windowed descendants into a DC it does not
// own. Passing the DC with WM_PAINT sends PaintHandler down its given-context path, which also
// draws the graphic children. Each child's offset includes its client inset.
void TWinControl::PaintTo(HDC DC, int X, int Y) {
  int saved = DC->SaveDC();
  auto restore = ScopeExit([DC, saved] { DC->RestoreDC(saved); });
  TPoint org = DC->WindowOrg();
  DC->SetWindowOrg({org.X - X, org.Y - Y});
  TRect c = ClientRect();
  DC->IntersectClip(c);
  Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(DC));
  Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC));
  for (TWinControl* w : FTabList) {
    if (!w->Visible()) continue;
    TPoint off{0, 0};
    if (w->FWindow) off = {w->FWindow->Client.Left, w->FWindow->Client.Top};
    w->PaintTo(DC, w->Left() + off.X, w->Top() + off.Y);
  }
}

void TWinControl::WMSetFocus(TWMSetFocus& Message) { DefaultHandler(Message); }
void TWinControl::WMKillFocus(TWMKillFocus& Message) { DefaultHandler(Message); }

// A screen cursor other than crDefault wins over all others. Next comes the cursor of the enabled
// graphic child under the mouse, then this control's own. Result 1 tells the default handler the
// cursor is already set.
void TWinControl::WMSetCursor(TWMSetCursor& Message) {
  if (Message.CursorWnd() == this && Message.HitTest() == HTCLIENT) {
    TCursor cursor = Screen()->Cursor();
    if (cursor == crDefault) {
      TPoint p;
      GetCursorPos(p);
      if (TControl* c = ControlAtPos(ScreenToClient(p), false)) cursor = c->Cursor();
      if (cursor == crDefault) cursor = Cursor();
    }
    if (cursor != crDefault) {
      ::vcl::SetCursor(Screen()->Cursors(cursor));
      Message.Result = 1;
      return;
    }
  }
  DefaultHandler(Message);
}

// Opaque controls skip the background erase.
void TWinControl::Invalidate() {
  if (FWindow) InvalidateRect(this, nullptr, !FControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
  if (FWindow) UpdateWindow(this);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

// Without a window only WM_NCCALCSIZE reaches the default procedure, which lets ClientRect work
// before the window exists.
void TWinControl::DefaultHandler(TMessage& Message) {
  if (FWindow || Message.Msg == WM_NCCALCSIZE) DefWindowProc(this, Message);
}

HWND TWinControl::OwnerWindow() const { return FWindow ? const_cast<TWinControl*>(this) : nullptr; }

// The form may refuse focus, and then WM_SETFOCUS goes no further. Losing focus is ignored while
// csFocusing is set. Mouse messages go to dragging first. A direct graphic child holding the
// capture gets them, and otherwise the child under the point does, moved into its coordinates.
// Wheel messages are not routed by point. Key messages are dropped while dragging.
void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETFOCUS:
      if (TCustomForm* form = GetParentForm(this))
        if (!form->SetFocusedControl(this)) return;
      break;
    case WM_KILLFOCUS:
      if (FControlState.Contains(csFocusing)) return;
      break;
    default:
      break;
  }
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
    if (DragHandleMessage(this, Message)) return;
    // Mouse messages of graphic children: the capture holder, or the child under the point.
    TControl* target = nullptr;
    if (GetCapture() == this) {
      TControl* cc = WmCaptureControl();
      if (cc && cc->Parent() == this) target = cc;
    } else if (Message.Msg != WM_MOUSEWHEEL) {
      TWMMouse& mm = static_cast<TWMMouse&>(Message);
      target = ControlAtPos(mm.Pos(), false);
    }
    if (target) {
      TWMMouse& mm = static_cast<TWMMouse&>(Message);
      Message.Result = target->Perform(Message.Msg, Message.WParam,
                                       PointToLParam(mm.XPos() - target->Left(), mm.YPos() - target->Top()));
      return;
    }
  } else if (Message.Msg >= WM_KEYDOWN && Message.Msg <= WM_CHAR) {
    if (Dragging()) return;
  }
  TControl::WndProc(Message);
}

// Exceptions from handling a message are reported through the application, not passed to the
// caller.
void TWinControl::MainWndProc(TMessage& Message) {
  try {
    WndProc(Message);
  } catch (...) {
    Application()->HandleException(this);
  }
}

}  // namespace vcl
