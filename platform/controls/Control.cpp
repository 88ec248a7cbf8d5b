// TControl: bounds, properties, message dispatch, mouse handling and dynamic methods.
#include "controls/Controls.h"

#include <algorithm>

#include "controls/ActnList.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "controls/WindowData.h"

namespace vcl {

namespace {

// Calls a handler with the typed view of a message and copies its changes back.
template <class R, class C> void Call(C* Self, TMessage& Message, void (C::*Handler)(R&)) {
  // The typed record R starts as a copy of Message and the handler works on it. Assigning it back
  // copies its TMessage part, Result included, to the caller's message.
  R r;
  static_cast<TMessage&>(r) = Message;
  (Self->*Handler)(r);
  Message = r;
}

}  // namespace

// --- TControl ----------------------------------------------------------------------------------

void TControl::Create(TComponent* AOwner) {
  TComponent::Create(AOwner);
  FFont = New<TFont>();
  // Changes the font reports run FontChange, which clears ParentFont and sends CM_FONTCHANGED.
  FFont->OnChange = [this](TObject* Sender) { FontChange(Sender); };
  FConstraints = New<TSizeConstraints>(this);
  // By default a control captures the mouse on press and gets click and double-click events;
  // anchors start at left and top.
  FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FAnchors = {akLeft, akTop};
}

void TControl::BeforeDestruction() {
  TComponent::BeforeDestruction();
  // Called before Destroy, so the window data and the application are told about this control
  // while its fields still exist.
  WmControlDestroying(this);
  Application()->ControlDestroyed(this);
}

void TControl::Destroy() noexcept {
  // Detaching the action first unregisters this control as its client before fields go away.
  SetAction(nullptr);
  // Leaving the parent goes through SetParent, which calls the parent's RemoveControl.
  if (FParent) SetParent(nullptr);
  FreeAndNil(FConstraints);
  FreeAndNil(FFont);
  TComponent::Destroy();
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Only removals matter: a freed popup menu or action must not stay referenced.
  if (Operation != opRemove) return;
  if (AComponent == FPopupMenu) FPopupMenu = nullptr;
  if (AComponent == FAction) {
    FAction = nullptr;
  }
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  // SetParent does not assign FParent itself; it only calls the old parent's RemoveControl and
  // then the new parent's InsertControl.
  if (AParent == this) throw EInvalidOperation("A control cannot be its own parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* Value) {
  auto* parent = dynamic_cast<TWinControl*>(Value);
  // A windowed control becomes the parent and null detaches. A non-windowed control is rejected
  // with an exception, and any other component is ignored.
  if (!parent && dynamic_cast<TControl*>(Value))
    throw EInvalidOperation(Format(formsconsts::SCannotContainControls, {Value->Name()}));
  if (parent || !Value) SetParent(parent);
}

bool TControl::Showing() const {
  // A control shows only if it and every ancestor are visible.
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  return true;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Sizes are constrained first, so the no-change test and the stored bounds use the constrained
  // values.
  FConstraints->Constrain(AWidth, AHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  // The old area is invalidated before the move and the new area after it, so both get repainted.
  Invalidate();
  UpdateBoundsRect(ALeft, ATop, AWidth, AHeight);
  // Anchor distances are re-measured from the new bounds before the parent realigns.
  AnchorsChanged();
  Invalidate();
  RequestAlign();
}

void TControl::UpdateBoundsRect(int ALeft, int ATop, int AWidth, int AHeight) {
  // Resize fires only when width or height changed, not on a pure move.
  bool sized = AWidth != FWidth || AHeight != FHeight;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (sized) Resize();
}

// The base client area is the whole control at the origin, so client width equals width.
TRect TControl::ClientRect() { return {0, 0, FWidth, FHeight}; }

void TControl::SetClientWidth(int Value) {
  TRect c = ClientRect();
  // Width changes by the gap between wanted and current client width: width 120, client right 116
  // and Value 200 give 204. With the base ClientRect the width simply becomes Value.
  SetBounds(FLeft, FTop, FWidth - c.Right + Value, FHeight);
}

void TControl::SetClientHeight(int Value) {
  TRect c = ClientRect();
  SetBounds(FLeft, FTop, FWidth, FHeight - c.Bottom + Value);
}

TPoint TControl::ClientOrigin() {
  // Origin is the sum of Left and Top up the parent chain: parent origin (100, 50) with Left 10
  // and Top 5 gives (110, 55). A control without a parent uses its own position.
  if (!FParent) return {FLeft, FTop};
  TPoint o = FParent->ClientOrigin();
  return {o.X + FLeft, o.Y + FTop};
}

TPoint TControl::ClientToScreen(const TPoint& P) {
  TPoint o = ClientOrigin();
  return {P.X + o.X, P.Y + o.Y};
}

// Screen to client subtracts the same origin that ClientToScreen adds.
TPoint TControl::ScreenToClient(const TPoint& P) {
  TPoint o = ClientOrigin();
  return {P.X - o.X, P.Y - o.Y};
}

void TControl::SetAlign(TAlign Value) {
  if (Value == FAlign) return;
  FAlign = Value;
  RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
  if (Value == FAnchors) return;
  FAnchors = Value;
  AnchorsChanged();
}

void TControl::AnchorsChanged() {
  if (!FParent) return;
  TRect c = FParent->ClientRect();
  // Distances from the right and bottom edges of the parent's client area: client right 300, Left
  // 20 and Width 100 give 180.
  FAnchorRight = c.Right - (FLeft + FWidth);
  FAnchorBottom = c.Bottom - (FTop + FHeight);
  FAnchorsValid = true;
}

void TControl::RequestAlign() {
  if (FParent) FParent->Realign();
}

void TControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  // Invalidate comes before FVisible changes because it does nothing for a hidden control, and
  // hiding must repaint the area it leaves.
  Invalidate();
  FVisible = Value;
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0);
  RequestAlign();
}

void TControl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  // An explicit color stops following the parent; CMParentColorChanged sets ParentColor back to
  // true after its own SetColor.
  FParentColor = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool Value) {
  if (Value == FParentColor) return;
  FParentColor = Value;
  // Only switching on with a parent present pulls the parent's color; switching off keeps the
  // current color.
  if (FParent && Value) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::FontChange(TObject* Sender) {
  // A direct font edit stops inheriting the parent's font.
  FParentFont = false;
  FontChanged();
}

void TControl::FontChanged() { Perform(CM_FONTCHANGED); }

void TControl::SetParentFont(bool Value) {
  if (Value == FParentFont) return;
  FParentFont = Value;
  if (FParent && Value) Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetCtl3D(bool Value) {
  if (Value == FCtl3D) return;
  FCtl3D = Value;
  FParentCtl3D = false;
  Perform(CM_CTL3DCHANGED);
}

void TControl::SetParentCtl3D(bool Value) {
  if (Value == FParentCtl3D) return;
  FParentCtl3D = Value;
  if (FParent && Value) Perform(CM_PARENTCTL3DCHANGED);
}

void TControl::SetBiDiMode(TBiDiMode Value) {
  if (Value == FBiDiMode) return;
  FBiDiMode = Value;
  FParentBiDiMode = false;
  Perform(CM_BIDIMODECHANGED);
}

void TControl::SetParentBiDiMode(bool Value) {
  if (Value == FParentBiDiMode) return;
  FParentBiDiMode = Value;
  if (FParent && Value) Perform(CM_PARENTBIDIMODECHANGED);
}

// Right-to-left behavior applies only under a Middle East system locale. bdRightToLeftNoAlign
// reverses reading and the scroll bar but not alignment.
bool TControl::UseRightToLeftAlignment() const { return SysLocaleMiddleEast() && FBiDiMode == bdRightToLeft; }
bool TControl::UseRightToLeftReading() const { return SysLocaleMiddleEast() && FBiDiMode != bdLeftToRight; }
bool TControl::UseRightToLeftScrollBar() const {
  return SysLocaleMiddleEast() && (FBiDiMode == bdRightToLeft || FBiDiMode == bdRightToLeftNoAlign);
}
bool TControl::IsRightToLeft() const { return SysLocaleMiddleEast() && FBiDiMode != bdLeftToRight; }

UINT TControl::DrawTextBiDiModeFlags(UINT Flags) const {
  UINT r = Flags;
  if (UseRightToLeftAlignment()) {
    // DT_LEFT is zero, so this test means neither centered nor right. Left text turns right, right
    // text turns left, and centered text stays.
    if ((r & (DT_CENTER | DT_RIGHT)) == DT_LEFT)
      r |= DT_RIGHT;
    else if (r & DT_RIGHT)
      r &= ~DT_RIGHT;
  }
  return r | DrawTextBiDiModeFlagsReadingOnly();
}

UINT TControl::DrawTextBiDiModeFlagsReadingOnly() const { return UseRightToLeftReading() ? DT_RTLREADING : 0; }

void TControl::SetCursor(TCursor Value) {
  if (Value == FCursor) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED);
}

void TControl::SetShowHint(bool Value) {
  if (Value == FShowHint) return;
  FShowHint = Value;
  FParentShowHint = false;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool Value) {
  if (Value == FParentShowHint) return;
  FParentShowHint = Value;
  if (FParent && Value) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
  FPopupMenu = Value;
  // FreeNotification lets Notification clear FPopupMenu when the menu is freed.
  if (Value) Value->FreeNotification(this);
}

void TControl::SetText(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  Perform(CM_TEXTCHANGED);
}

void TControl::SetAction(TBasicAction* Value) {
  if (Value == FAction) return;
  // The old action stops updating this control. The new one is registered, watched for freeing,
  // and at once copies its caption, enabled state, hint and visibility here.
  if (FAction) FAction->UnRegisterClient(this);
  FAction = Value;
  if (Value) {
    Value->RegisterClient(this);
    Value->FreeNotification(this);
    ActionChange(Value, false);
  }
}

void TControl::ActionChange(TBasicAction* Sender, bool CheckDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(Sender);
  if (!a) return;
  // With CheckDefaults, only properties still at their defaults are taken: empty text, enabled,
  // empty hint, visible.
  if (!CheckDefaults || FText.empty()) SetCaption(a->Caption());
  if (!CheckDefaults || FEnabled) SetEnabled(a->Enabled());
  if (!CheckDefaults || FHint.empty()) SetHint(a->Hint());
  if (!CheckDefaults || FVisible) SetVisible(a->Visible());
}

// --- messages -----------------------------------------------------------------------------------

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  // Perform runs the message through WndProc at once, with no queue, and returns the Result the
  // handlers set.
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) {
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
    // Without csDoubleClicks a double-click is handled as a plain press, by subtracting the gap
    // between the left double-click and left press messages; the right and middle pairs use that
    // same gap.
    if (!FControlStyle.Contains(csDoubleClicks)) {
      if (Message.Msg == WM_LBUTTONDBLCLK || Message.Msg == WM_RBUTTONDBLCLK || Message.Msg == WM_MBUTTONDBLCLK)
        Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    }
    switch (Message.Msg) {
      case WM_MOUSEMOVE:
        Application()->HintMouseMessage(this, Message);
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // Automatic drag mode starts dragging on a left press and returns before Dispatch, so no
        // mouse-down handler or Click runs.
        if (FDragMode == dmAutomatic) {
          BeginDrag(Mouse()->DragImmediate(), Mouse()->DragThreshold());
          return;
        }
        // csLButtonDown is set on press and cleared on release of the left button.
        FControlState += csLButtonDown;
        break;
      case WM_LBUTTONUP:
        FControlState -= csLButtonDown;
        break;
      default:
        break;
    }
  }
  Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
  // Typed messages pass through Call; anything unmatched goes to DefaultHandler.
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: return Call(this, Message, &TControl::WMLButtonDown);
    case WM_LBUTTONDBLCLK: return Call(this, Message, &TControl::WMLButtonDblClk);
    case WM_LBUTTONUP: return Call(this, Message, &TControl::WMLButtonUp);
    case WM_RBUTTONDOWN: return Call(this, Message, &TControl::WMRButtonDown);
    case WM_RBUTTONDBLCLK: return Call(this, Message, &TControl::WMRButtonDblClk);
    case WM_RBUTTONUP: return Call(this, Message, &TControl::WMRButtonUp);
    case WM_MBUTTONDOWN: return Call(this, Message, &TControl::WMMButtonDown);
    case WM_MBUTTONDBLCLK: return Call(this, Message, &TControl::WMMButtonDblClk);
    case WM_MBUTTONUP: return Call(this, Message, &TControl::WMMButtonUp);
    case WM_MOUSEMOVE: return Call(this, Message, &TControl::WMMouseMove);
    case WM_MOUSEWHEEL: return Call(this, Message, &TControl::WMMouseWheel);
    case WM_CANCELMODE: return WMCancelMode(Message);
    case CM_ENABLEDCHANGED: return CMEnabledChanged(Message);
    case CM_VISIBLECHANGED: return CMVisibleChanged(Message);
    case CM_FONTCHANGED: return CMFontChanged(Message);
    case CM_COLORCHANGED: return CMColorChanged(Message);
    case CM_PARENTFONTCHANGED: return CMParentFontChanged(Message);
    case CM_PARENTCOLORCHANGED: return CMParentColorChanged(Message);
    case CM_CTL3DCHANGED: return CMCtl3DChanged(Message);
    case CM_PARENTCTL3DCHANGED: return CMParentCtl3DChanged(Message);
    case CM_BIDIMODECHANGED: return CMBiDiModeChanged(Message);
    case CM_PARENTBIDIMODECHANGED: return CMParentBiDiModeChanged(Message);
    case CM_SHOWHINTCHANGED: return CMShowHintChanged(Message);
    case CM_PARENTSHOWHINTCHANGED: return CMParentShowHintChanged(Message);
    case CM_HINTSHOW: return Call(this, Message, &TControl::CMHintShow);
    case CM_MOUSEENTER: return CMMouseEnter(Message);
    case CM_MOUSELEAVE: return CMMouseLeave(Message);
    case CM_TEXTCHANGED: return CMTextChanged(Message);
    case CM_CURSORCHANGED: return CMCursorChanged(Message);
    case WM_SIZE: return Call(this, Message, &TControl::WMSize);
    case WM_MOVE: return WMMove(Message);
    case WM_ERASEBKGND: return Call(this, Message, &TControl::WMEraseBkgnd);
    case WM_PAINT: return Call(this, Message, &TControl::WMPaint);
    case WM_NCCALCSIZE: return Call(this, Message, &TControl::WMNCCalcSize);
    case WM_NCPAINT: return Call(this, Message, &TControl::WMNCPaint);
    case WM_SETFOCUS: return Call(this, Message, &TControl::WMSetFocus);
    case WM_KILLFOCUS: return Call(this, Message, &TControl::WMKillFocus);
    case WM_SETCURSOR: return Call(this, Message, &TControl::WMSetCursor);
    case WM_TIMER: return Call(this, Message, &TControl::WMTimer);
    case WM_KEYDOWN: return Call(this, Message, &TControl::WMKeyDown);
    case WM_KEYUP: return Call(this, Message, &TControl::WMKeyUp);
    case WM_CHAR: return Call(this, Message, &TControl::WMChar);
    case CN_KEYDOWN: return Call(this, Message, &TControl::CNKeyDown);
    case CN_KEYUP: return Call(this, Message, &TControl::CNKeyUp);
    case CN_CHAR: return Call(this, Message, &TControl::CNChar);
    case WM_HSCROLL: return Call(this, Message, &TControl::WMHScroll);
    case WM_VSCROLL: return Call(this, Message, &TControl::WMVScroll);
    case WM_GETDLGCODE: return WMGetDlgCode(Message);
    case CM_WANTSPECIALKEY: return Call(this, Message, &TControl::CMWantSpecialKey);
    case CM_DIALOGKEY: return Call(this, Message, &TControl::CMDialogKey);
    case CM_DIALOGCHAR: return Call(this, Message, &TControl::CMDialogChar);
    case CM_ENTER: return CMEnter(Message);
    case CM_EXIT: return CMExit(Message);
    case CM_FOCUSCHANGED: return Call(this, Message, &TControl::CMFocusChanged);
    case CM_RECREATEWND: return CMRecreateWnd(Message);
    default: return DefaultHandler(Message);
  }
}

// DefaultHandler does nothing here, so unhandled messages end silently.
void TControl::DefaultHandler(TMessage& Message) {}

HWND TControl::OwnerWindow() const {
  // The nearest ancestor with an allocated handle serves for capture and invalidation; the
  // control's own handle is not checked.
  for (TWinControl* p = FParent; p; p = p->Parent())
    if (p->HandleAllocated()) return p;
  return nullptr;
}

void TControl::SetMouseCapture(bool Value) {
  HWND w = OwnerWindow();
  if (Value) {
    // Without an owner window, capture is not taken at all.
    if (!w) return;
    ::vcl::SetCapture(w);
    // The owner window holds the capture, so the control inside it that owns the capture is
    // recorded too; MouseCapture checks both.
    WmSetCaptureControl(this);
  } else if (MouseCapture()) {
    ReleaseCapture();
  }
}

bool TControl::MouseCapture() const {
  HWND w = OwnerWindow();
  return w && GetCapture() == w && WmCaptureControl() == this;
}

void TControl::SendCancelMode() {}

void TControl::DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  // Key state from the message is merged with the extra flags, such as ssDouble for a second
  // click.
  MouseDown(Button, KeysToShiftState(Message.Keys()) + Shift, Message.XPos(), Message.YPos());
}

void TControl::DoMouseUp(TWMMouse& Message, TMouseButton Button) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  MouseUp(Button, KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
}

void TControl::WMLButtonDown(TWMMouse& Message) {
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  // csClicked marks a press that ButtonUp may turn into Click.
  if (FControlStyle.Contains(csClickEvents)) FControlState += csClicked;
  DoMouseDown(Message, mbLeft, {});
}

void TControl::WMLButtonDblClk(TWMMouse& Message) {
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  // On a double-click, DblClick fires before the MouseDown for the second press.
  if (FControlStyle.Contains(csClickEvents)) DblClick();
  DoMouseDown(Message, mbLeft, {ssDouble});
}

void TControl::ButtonUp(TWMMouse& Message, TMouseButton Button) {
  // With csCaptureMouse set, any button release gives up the capture.
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
  // Click needs a left press and release inside the client rectangle; releasing outside, or a
  // cancel mode in between, drops it.
  if (Button == mbLeft && FControlState.Contains(csClicked)) {
    FControlState -= csClicked;
    if (PtInRect(ClientRect(), Message.Pos())) Click();
  }
  DoMouseUp(Message, Button);
}

void TControl::WMLButtonUp(TWMMouse& Message) { ButtonUp(Message, mbLeft); }

void TControl::WMRButtonDown(TWMMouse& Message) {
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  DoMouseDown(Message, mbRight, {});
}

void TControl::WMRButtonDblClk(TWMMouse& Message) {
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  DoMouseDown(Message, mbRight, {ssDouble});
}

void TControl::WMRButtonUp(TWMMouse& Message) { ButtonUp(Message, mbRight); }

void TControl::WMMButtonDown(TWMMouse& Message) {
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  DoMouseDown(Message, mbMiddle, {});
}

void TControl::WMMButtonDblClk(TWMMouse& Message) {
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  DoMouseDown(Message, mbMiddle, {ssDouble});
}

void TControl::WMMButtonUp(TWMMouse& Message) { ButtonUp(Message, mbMiddle); }

void TControl::WMMouseMove(TWMMouse& Message) {
  DefaultHandler(Message);
  if (!FControlStyle.Contains(csNoStdEvents)) MouseMove(KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
}

void TControl::WMMouseWheel(TWMMouseWheel& Message) {
  TShiftState shift = KeysToShiftState(Message.Keys());
  // Result 1 tells the sender the wheel was handled; otherwise the message goes on to
  // DefaultHandler.
  if (DoMouseWheel(shift, Message.WheelDelta(), {Message.XPos(), Message.YPos()}))
    Message.Result = 1;
  else
    DefaultHandler(Message);
}

void TControl::WMCancelMode(TMessage& Message) {
  // Cancel mode releases the capture and forgets the pending click, so the next release raises no
  // Click.
  if (MouseCapture()) {
    ReleaseCapture();
    FControlState -= csClicked;
  }
  DefaultHandler(Message);
}

void TControl::CMEnabledChanged(TMessage& Message) { Invalidate(); }
// Visibility changes need no repaint here because SetVisible invalidates before the flag changes.
void TControl::CMVisibleChanged(TMessage& Message) {}
void TControl::CMFontChanged(TMessage& Message) { Invalidate(); }
void TControl::CMColorChanged(TMessage& Message) { Invalidate(); }

void TControl::CMParentFontChanged(TMessage& Message) {
  // Copies the parent's font only while ParentFont is on. The flag is set again afterwards because
  // a change event from the copy would run FontChange and clear it.
  if (!FParentFont || !FParent) return;
  FFont->Assign(FParent->Font());
  FParentFont = true;
}

void TControl::CMParentColorChanged(TMessage& Message) {
  if (!FParentColor || !FParent) return;
  // SetColor clears ParentColor, so it is restored after taking the parent's color; the Ctl3D,
  // BiDiMode and ShowHint versions below follow the same pattern.
  SetColor(FParent->Color());
  FParentColor = true;
}

void TControl::CMCtl3DChanged(TMessage& Message) { Invalidate(); }

void TControl::CMParentCtl3DChanged(TMessage& Message) {
  if (!FParentCtl3D || !FParent) return;
  SetCtl3D(FParent->Ctl3D());
  FParentCtl3D = true;
}

void TControl::CMBiDiModeChanged(TMessage& Message) { Invalidate(); }

void TControl::CMParentBiDiModeChanged(TMessage& Message) {
  if (!FParentBiDiMode || !FParent) return;
  SetBiDiMode(FParent->BiDiMode());
  FParentBiDiMode = true;
}

void TControl::CMShowHintChanged(TMessage& Message) {}

void TControl::CMParentShowHintChanged(TMessage& Message) {
  if (!FParentShowHint || !FParent) return;
  SetShowHint(FParent->ShowHint());
  FParentShowHint = true;
}

void TControl::CMHintShow(TCMHintShow& Message) {}

void TControl::CMMouseEnter(TMessage& Message) {
  // Enter notices travel up the parent chain with the same LParam, the entered control. Only that
  // control fires OnMouseEnter, and parents get no event of their own.
  if (FParent) FParent->Perform(CM_MOUSEENTER, 0, Message.LParam);
  if (Message.LParam == reinterpret_cast<LPARAM>(this) && OnMouseEnter) OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage& Message) {
  // Leave notices travel up the same way, firing OnMouseLeave only on the control that was left.
  if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, Message.LParam);
  if (Message.LParam == reinterpret_cast<LPARAM>(this) && OnMouseLeave) OnMouseLeave(this);
}

void TControl::CMTextChanged(TMessage& Message) { Invalidate(); }
void TControl::CMCursorChanged(TMessage& Message) {}

// Each of these only passes the message to DefaultHandler.
void TControl::WMSize(TWMSize& Message) { DefaultHandler(Message); }
void TControl::WMMove(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMEraseBkgnd(TWMEraseBkgnd& Message) { DefaultHandler(Message); }
void TControl::WMPaint(TWMPaint& Message) { DefaultHandler(Message); }
void TControl::WMNCCalcSize(TWMNCCalcSize& Message) { DefaultHandler(Message); }
void TControl::WMNCPaint(TWMNCPaint& Message) { DefaultHandler(Message); }
void TControl::WMSetFocus(TWMSetFocus& Message) { DefaultHandler(Message); }
void TControl::WMKillFocus(TWMKillFocus& Message) { DefaultHandler(Message); }
void TControl::WMSetCursor(TWMSetCursor& Message) { DefaultHandler(Message); }
void TControl::WMTimer(TWMTimer& Message) { DefaultHandler(Message); }
void TControl::WMKeyDown(TWMKey& Message) { DefaultHandler(Message); }
void TControl::WMKeyUp(TWMKey& Message) { DefaultHandler(Message); }
void TControl::WMChar(TWMKey& Message) { DefaultHandler(Message); }
void TControl::CNKeyDown(TWMKey& Message) { DefaultHandler(Message); }
void TControl::CNKeyUp(TWMKey& Message) { DefaultHandler(Message); }
void TControl::CNChar(TWMKey& Message) { DefaultHandler(Message); }
void TControl::WMHScroll(TWMScroll& Message) { DefaultHandler(Message); }
void TControl::WMVScroll(TWMScroll& Message) { DefaultHandler(Message); }
void TControl::WMGetDlgCode(TMessage& Message) { DefaultHandler(Message); }
void TControl::CMWantSpecialKey(TWMKey& Message) { DefaultHandler(Message); }
void TControl::CMDialogKey(TWMKey& Message) { DefaultHandler(Message); }
void TControl::CMDialogChar(TWMKey& Message) { DefaultHandler(Message); }
void TControl::CMEnter(TMessage& Message) { DefaultHandler(Message); }
void TControl::CMExit(TMessage& Message) { DefaultHandler(Message); }
void TControl::CMFocusChanged(TCMFocusChanged& Message) { DefaultHandler(Message); }
void TControl::CMRecreateWnd(TMessage& Message) { DefaultHandler(Message); }

// --- painting and dynamic methods ---------------------------------------------------------------

void TControl::Invalidate() {
  HWND w = OwnerWindow();
  // Nothing is invalidated without an owner window or while hidden. The area is BoundsRect, erased
  // first unless csOpaque is set.
  if (!w || !FVisible) return;
  TRect r = BoundsRect();
  InvalidateRect(w, &r, !FControlStyle.Contains(csOpaque));
}

void TControl::Update() {
  // Update is passed on to the parent.
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::Click() {
  // The action runs when there is no OnClick or the action has no OnExecute; with both set, only
  // OnClick runs.
  if (FAction && (!OnClick || !FAction->OnExecute)) {
    FAction->Execute();
    return;
  }
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  if (handled) return true;
  // Deltas add up into notches of WHEEL_DELTA, and any remainder is kept for later. 300 gives two
  // up steps and keeps 60; -250 gives two down steps and keeps -10.
  FWheelAccumulator += WheelDelta;
  while (FWheelAccumulator >= WHEEL_DELTA || FWheelAccumulator <= -WHEEL_DELTA) {
    if (FWheelAccumulator < 0) {
      FWheelAccumulator += WHEEL_DELTA;
      handled = DoMouseWheelDown(Shift, MousePos);
    } else {
      FWheelAccumulator -= WHEEL_DELTA;
      handled = DoMouseWheelUp(Shift, MousePos);
    }
  }
  // Only the last step's result is returned, and false when the total stayed under one notch.
  return handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
  return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
  return handled;
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // Accept is false without a handler; with one it starts true and the handler may refuse.
  Accept = false;
  if (OnDragOver) {
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
  }
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoStartDrag(TDragObject*& DragObject) {
  if (OnStartDrag) OnStartDrag(this, DragObject);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
  if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

}  // namespace vcl
