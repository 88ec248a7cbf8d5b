#include "controls/Controls.h"

#include <algorithm>

#include "controls/ActnList.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "controls/WindowData.h"

namespace vcl {

void DefWindowProc(TWinControl* C, TMessage& Msg);

namespace {

bool gMiddleEast = false;

// Calls a handler with the typed view of a message and copies its changes back.
template <class R, class C> void Call(C* Self, TMessage& Message, void (C::*Handler)(R&)) {
  R r;
  static_cast<TMessage&>(r) = Message;
  (Self->*Handler)(r);
  Message = r;
}

}  // namespace

// --- helpers -----------------------------------------------------------------------------------

TShiftState KeysToShiftState(WPARAM Keys) {
  TShiftState s;
  if (Keys & MK_SHIFT) s += ssShift;
  if (Keys & MK_CONTROL) s += ssCtrl;
  if (Keys & MK_LBUTTON) s += ssLeft;
  if (Keys & MK_RBUTTON) s += ssRight;
  if (Keys & MK_MBUTTON) s += ssMiddle;
  if (GetKeyState(VK_MENU) < 0) s += ssAlt;
  return s;
}

TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s += ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s += ssCtrl;
  if (KeyData & AltMask) s += ssAlt;
  return s;
}

std::string GetShortHint(const std::string& Hint) {
  std::size_t i = Hint.find('|');
  return i == std::string::npos ? Hint : Hint.substr(0, i);
}

std::string GetLongHint(const std::string& Hint) {
  std::size_t i = Hint.find('|');
  return i == std::string::npos ? Hint : Hint.substr(i + 1);
}

TCustomForm* GetParentForm(TControl* Control) {
  while (Control && Control->Parent()) Control = Control->Parent();
  return dynamic_cast<TCustomForm*>(Control);
}

bool SysLocaleMiddleEast() { return gMiddleEast; }
void SetSysLocaleMiddleEast(bool Value) { gMiddleEast = Value; }

TMouse* Mouse() {
  static TMouse* m = new TMouse();
  return m;
}

TPoint TMouse::CursorPos() const {
  TPoint p;
  GetCursorPos(p);
  return p;
}
void TMouse::SetCursorPos(const TPoint& Value) { ::vcl::SetCursorPos(Value.X, Value.Y); }
HWND TMouse::Capture() const { return GetCapture(); }
void TMouse::SetCapture(HWND Value) {
  if (Value)
    ::vcl::SetCapture(Value);
  else
    ReleaseCapture();
}

// --- constraints, actions, drag objects ------------------------------------------------------------

void TSizeConstraints::SetMinWidth(int Value) {
  if (Value == FMinWidth) return;
  FMinWidth = Value;
  Changed();
}
void TSizeConstraints::SetMinHeight(int Value) {
  if (Value == FMinHeight) return;
  FMinHeight = Value;
  Changed();
}
void TSizeConstraints::SetMaxWidth(int Value) {
  if (Value == FMaxWidth) return;
  FMaxWidth = Value;
  Changed();
}
void TSizeConstraints::SetMaxHeight(int Value) {
  if (Value == FMaxHeight) return;
  FMaxHeight = Value;
  Changed();
}
void TSizeConstraints::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TSizeConstraints*>(Source);
  if (!s) return TPersistent::Assign(Source);
  FMinWidth = s->FMinWidth;
  FMinHeight = s->FMinHeight;
  FMaxWidth = s->FMaxWidth;
  FMaxHeight = s->FMaxHeight;
  Changed();
}
void TSizeConstraints::Constrain(int& Width, int& Height) const {
  if (FMaxWidth > 0 && Width > FMaxWidth) Width = FMaxWidth;
  if (FMinWidth > 0 && Width < FMinWidth) Width = FMinWidth;
  if (FMaxHeight > 0 && Height > FMaxHeight) Height = FMaxHeight;
  if (FMinHeight > 0 && Height < FMinHeight) Height = FMinHeight;
}
void TSizeConstraints::Changed() {
  if (FControl) FControl->SetBounds(FControl->Left(), FControl->Top(), FControl->Width(), FControl->Height());
}

void TBasicAction::Create(TComponent* AOwner) { TComponent::Create(AOwner); }
void TBasicAction::Destroy() {
  while (!FClients.empty()) FClients.back()->SetAction(nullptr);
  TComponent::Destroy();
}
bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}
bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}
void TBasicAction::RegisterClient(TControl* Client) {
  if (std::find(FClients.begin(), FClients.end(), Client) == FClients.end()) FClients.push_back(Client);
}
void TBasicAction::UnRegisterClient(TControl* Client) {
  FClients.erase(std::remove(FClients.begin(), FClients.end(), Client), FClients.end());
}
void TBasicAction::Change() {
  std::vector<TControl*> clients = FClients;
  for (TControl* c : clients) c->ActionChange(this, false);
}

TCursor TDragObject::GetDragCursor(bool Accepted, int X, int Y) { return Accepted ? crDrag : crNoDrop; }
TCursor TDragControlObject::GetDragCursor(bool Accepted, int X, int Y) {
  return Accepted ? FControl->DragCursor() : crNoDrop;
}

// --- TControl ----------------------------------------------------------------------------------

void TControl::Create(TComponent* AOwner) {
  TComponent::Create(AOwner);
  FFont = New<TFont>();
  FFont->OnChange = [this](TObject* Sender) { FontChange(Sender); };
  FConstraints = New<TSizeConstraints>(this);
  FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FAnchors = {akLeft, akTop};
}

void TControl::BeforeDestruction() {
  TComponent::BeforeDestruction();
  WmControlDestroying(this);
  Application()->ControlDestroyed(this);
}

void TControl::Destroy() {
  SetAction(nullptr);
  if (FParent) SetParent(nullptr);
  FreeAndNil(FConstraints);
  FreeAndNil(FFont);
  TComponent::Destroy();
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FPopupMenu) FPopupMenu = nullptr;
  if (AComponent == FAction) {
    FAction = nullptr;
  }
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot be its own parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  return true;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  FConstraints->Constrain(AWidth, AHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  Invalidate();
  UpdateBoundsRect(ALeft, ATop, AWidth, AHeight);
  AnchorsChanged();
  Invalidate();
  RequestAlign();
}

void TControl::UpdateBoundsRect(int ALeft, int ATop, int AWidth, int AHeight) {
  bool sized = AWidth != FWidth || AHeight != FHeight;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (sized) Resize();
}

TRect TControl::ClientRect() { return {0, 0, FWidth, FHeight}; }

void TControl::SetClientWidth(int Value) {
  TRect c = ClientRect();
  SetBounds(FLeft, FTop, FWidth - c.Right + Value, FHeight);
}

void TControl::SetClientHeight(int Value) {
  TRect c = ClientRect();
  SetBounds(FLeft, FTop, FWidth, FHeight - c.Bottom + Value);
}

TPoint TControl::ClientOrigin() {
  if (!FParent) return {FLeft, FTop};
  TPoint o = FParent->ClientOrigin();
  return {o.X + FLeft, o.Y + FTop};
}

TPoint TControl::ClientToScreen(const TPoint& P) {
  TPoint o = ClientOrigin();
  return {P.X + o.X, P.Y + o.Y};
}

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
  FAnchorRight = c.Right - (FLeft + FWidth);
  FAnchorBottom = c.Bottom - (FTop + FHeight);
  FAnchorsValid = true;
}

void TControl::RequestAlign() {
  if (FParent) FParent->Realign();
}

void TControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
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
  FParentColor = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool Value) {
  if (Value == FParentColor) return;
  FParentColor = Value;
  if (FParent && Value) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::FontChange(TObject* Sender) {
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

bool TControl::UseRightToLeftAlignment() const { return gMiddleEast && FBiDiMode == bdRightToLeft; }
bool TControl::UseRightToLeftReading() const { return gMiddleEast && FBiDiMode != bdLeftToRight; }
bool TControl::UseRightToLeftScrollBar() const {
  return gMiddleEast && (FBiDiMode == bdRightToLeft || FBiDiMode == bdRightToLeftNoAlign);
}
bool TControl::IsRightToLeft() const { return gMiddleEast && FBiDiMode != bdLeftToRight; }

UINT TControl::DrawTextBiDiModeFlags(UINT Flags) const {
  UINT r = Flags;
  if (UseRightToLeftAlignment()) {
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
  if (Value) Value->FreeNotification(this);
}

void TControl::SetText(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  Perform(CM_TEXTCHANGED);
}

void TControl::SetAction(TBasicAction* Value) {
  if (Value == FAction) return;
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
  if (!CheckDefaults || FText.empty()) SetCaption(a->Caption());
  if (!CheckDefaults || FEnabled) SetEnabled(a->Enabled());
  if (!CheckDefaults || FHint.empty()) SetHint(a->Hint());
  if (!CheckDefaults || FVisible) SetVisible(a->Visible());
}

// --- messages -----------------------------------------------------------------------------------

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) {
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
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
        if (FDragMode == dmAutomatic) {
          BeginDrag(Mouse()->DragImmediate(), Mouse()->DragThreshold());
          return;
        }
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

void TControl::DefaultHandler(TMessage& Message) {}

HWND TControl::OwnerWindow() const {
  for (TWinControl* p = FParent; p; p = p->Parent())
    if (p->HandleAllocated()) return p;
  return nullptr;
}

void TControl::SetMouseCapture(bool Value) {
  HWND w = OwnerWindow();
  if (Value) {
    if (!w) return;
    ::vcl::SetCapture(w);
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
  MouseDown(Button, KeysToShiftState(Message.Keys()) + Shift, Message.XPos(), Message.YPos());
}

void TControl::DoMouseUp(TWMMouse& Message, TMouseButton Button) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  MouseUp(Button, KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
}

void TControl::WMLButtonDown(TWMMouse& Message) {
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (FControlStyle.Contains(csClickEvents)) FControlState += csClicked;
  DoMouseDown(Message, mbLeft, {});
}

void TControl::WMLButtonDblClk(TWMMouse& Message) {
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (FControlStyle.Contains(csClickEvents)) DblClick();
  DoMouseDown(Message, mbLeft, {ssDouble});
}

void TControl::ButtonUp(TWMMouse& Message, TMouseButton Button) {
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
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
  if (DoMouseWheel(shift, Message.WheelDelta(), {Message.XPos(), Message.YPos()}))
    Message.Result = 1;
  else
    DefaultHandler(Message);
}

void TControl::WMCancelMode(TMessage& Message) {
  if (MouseCapture()) {
    ReleaseCapture();
    FControlState -= csClicked;
  }
  DefaultHandler(Message);
}

void TControl::CMEnabledChanged(TMessage& Message) { Invalidate(); }
void TControl::CMVisibleChanged(TMessage& Message) {}
void TControl::CMFontChanged(TMessage& Message) { Invalidate(); }
void TControl::CMColorChanged(TMessage& Message) { Invalidate(); }

void TControl::CMParentFontChanged(TMessage& Message) {
  if (!FParentFont || !FParent) return;
  FFont->Assign(FParent->Font());
  FParentFont = true;
}

void TControl::CMParentColorChanged(TMessage& Message) {
  if (!FParentColor || !FParent) return;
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
  if (FParent) FParent->Perform(CM_MOUSEENTER, 0, Message.LParam);
  if (Message.LParam == reinterpret_cast<LPARAM>(this) && OnMouseEnter) OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage& Message) {
  if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, Message.LParam);
  if (Message.LParam == reinterpret_cast<LPARAM>(this) && OnMouseLeave) OnMouseLeave(this);
}

void TControl::CMTextChanged(TMessage& Message) { Invalidate(); }
void TControl::CMCursorChanged(TMessage& Message) {}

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
  if (!w || !FVisible) return;
  TRect r = BoundsRect();
  InvalidateRect(w, &r, !FControlStyle.Contains(csOpaque));
}

void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::Click() {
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

// --- TWinControl -------------------------------------------------------------------------------

void TWinControl::Create(TComponent* AOwner) { TControl::Create(AOwner); }

void TWinControl::Destroy() {
  if (FParent) {
    if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, true);
  }
  DestroyHandle();
  for (TControl* c : FControls) c->FParent = nullptr;
  FControls.clear();
  FTabList.clear();
  TControl::Destroy();
}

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

bool TWinControl::ContainsControl(TControl* Control) const {
  for (TControl* c = Control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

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

void TWinControl::Broadcast(TMessage& Message) {
  std::vector<TControl*> list = FControls;
  for (TControl* c : list) {
    c->WndProc(Message);
    if (Message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT Msg) {
  TMessage m;
  m.Msg = Msg;
  Broadcast(m);
}

void TWinControl::EnableAlign() {
  if (FAlignLevel > 0 && --FAlignLevel == 0) Realign();
}

void TWinControl::Realign() {
  if (FAlignLevel > 0 || Destroying()) return;
  TRect r = ClientRect();
  AlignControls(nullptr, r);
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  ++FAlignLevel;
  struct TLevel {
    int& L;
    ~TLevel() { --L; }
  } level{FAlignLevel};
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

HWND TWinControl::Handle() {
  HandleNeeded();
  return this;
}

void TWinControl::HandleNeeded() {
  if (FWindow) return;
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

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

void TWinControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  if (!p.WndParent && (p.Style & WS_CHILD)) throw EInvalidOperation(Format(formsconsts::SParentRequired, {Name()}));
  CreateWindowHandle(p);
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) { WmCreateWindow(this, Params); }

void TWinControl::CreateHandle() {
  if (!FWindow) CreateWnd();
}

void TWinControl::DestroyWnd() { WmDestroyWindow(this); }

void TWinControl::DestroyHandle() {
  if (!FWindow) return;
  for (TWinControl* w : FTabList) w->DestroyHandle();
  FControlState += csDestroyingHandle;
  DestroyWnd();
  FControlState -= csDestroyingHandle;
  FShowing = false;
}

void TWinControl::RecreateWnd() {
  if (FWindow) Perform(CM_RECREATEWND);
}

void TWinControl::CMRecreateWnd(TMessage& Message) {
  bool wasFocused = Focused();
  FControlState += csRecreating;
  struct TFlag {
    TControlState& S;
    ~TFlag() { S -= csRecreating; }
  } flag{FControlState};
  DestroyHandle();
  UpdateControlState();
  if (wasFocused && FWindow) ::vcl::SetFocus(this);
}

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

void TWinControl::UpdateShowing() {
  bool show = FVisible;
  if (show) {
    if (!FWindow) CreateHandle();
    std::vector<TWinControl*> children = FTabList;
    for (TWinControl* w : children) w->UpdateShowing();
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


bool TWinControl::CanFocus() {
  for (TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  TCustomForm* form = GetParentForm(this);
  return !form || (form->Visible() && form->Enabled());
}

bool TWinControl::Focused() const { return FWindow && GetFocus() == this; }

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

int TWinControl::TabOrder() const {
  if (!FParent) return -1;
  auto& l = FParent->FTabList;
  auto it = std::find(l.begin(), l.end(), this);
  return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

void TWinControl::SetTabOrder(int Value) {
  if (!FParent) return;
  auto& l = FParent->FTabList;
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  Value = std::clamp(Value, 0, static_cast<int>(l.size()));
  l.insert(l.begin() + Value, this);
}

std::vector<TWinControl*> TWinControl::TabList() const { return FTabList; }

namespace {
void TabOrderList(const TWinControl* C, std::vector<TWinControl*>& Out) {
  for (TWinControl* w : C->TabList()) {
    Out.push_back(w);
    TabOrderList(w, Out);
  }
}
}  // namespace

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

void TWinControl::CNChar(TWMKey& Message) {
  Message.Result = 1;
  if ((Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0) {
    if (TCustomForm* form = GetParentForm(this))
      if (form->Perform(CM_DIALOGCHAR, Message.WParam, Message.KeyData()) != 0) return;
  }
  Message.Result = 0;
}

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

void TWinControl::WMSize(TWMSize& Message) {
  DefaultHandler(Message);
  Realign();
  Resize();
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
  HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
  FillRect(Message.DC(), ClientRect(), brush);
  DeleteObject(brush);
  Message.Result = 1;
}

void TWinControl::WMPaint(TWMPaint& Message) { PaintHandler(Message); }

void TWinControl::PaintHandler(TWMPaint& Message) {
  HDC dc = Message.DC();
  bool own = dc == nullptr;
  if (own) {
    dc = WmGetDC(this, false);
    if (!dc) return;
    TRect update = FWindow->Update;
    bool erase = FWindow->Erase;
    FWindow->UpdatePending = false;
    FWindow->Erase = false;
    dc->IntersectClip(update);
    if (erase) SendMessage(this, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
  }
  struct TEnd {
    TWinControl* W;
    HDC DC;
    bool Own;
    ~TEnd() {
      if (Own) ReleaseDC(W, DC);
    }
  } end{this, dc, own};
  PaintWindow(dc);
  PaintControls(dc, nullptr);
}

void TWinControl::PaintWindow(HDC DC) {
  TMessage m;
  m.Msg = WM_PAINT;
  m.WParam = reinterpret_cast<WPARAM>(DC);
  DefaultHandler(m);
}

void TWinControl::PaintControls(HDC DC, TControl* First) {
  std::vector<TControl*> list = FControls;
  auto it = First ? std::find(list.begin(), list.end(), First) : list.begin();
  for (; it != list.end(); ++it) {
    auto* g = dynamic_cast<TGraphicControl*>(*it);
    if (!g || !g->Visible()) continue;
    int saved = DC->SaveDC();
    TPoint org = DC->WindowOrg();
    DC->SetWindowOrg({org.X - g->Left(), org.Y - g->Top()});
    DC->IntersectClip({0, 0, g->Width(), g->Height()});
    struct TRestore {
      HDC D;
      int S;
      ~TRestore() { D->RestoreDC(S); }
    } restore{DC, saved};
    g->PaintOn(DC);
  }
}

void TWinControl::PaintTo(HDC DC, int X, int Y) {
  int saved = DC->SaveDC();
  struct TRestore {
    HDC D;
    int S;
    ~TRestore() { D->RestoreDC(S); }
  } restore{DC, saved};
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

void TWinControl::DefaultHandler(TMessage& Message) {
  if (FWindow || Message.Msg == WM_NCCALCSIZE) DefWindowProc(this, Message);
}

HWND TWinControl::OwnerWindow() const { return FWindow ? const_cast<TWinControl*>(this) : nullptr; }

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

void TWinControl::MainWndProc(TMessage& Message) {
  try {
    WndProc(Message);
  } catch (...) {
    Application()->HandleException(this);
  }
}

// --- canvases, custom and graphic controls -------------------------------------------------------

class TForwardBackend : public TCanvasBackend {
public:
  TCanvasBackend* Target = nullptr;
  cairo_t* Context() override { return Target->Context(); }
  int PixelsPerInch() const override { return Target->PixelsPerInch(); }
  TRect Bounds() const override { return Target->Bounds(); }
  cairo_surface_t* ImageSurface() override { return Target->ImageSurface(); }
  bool Records() const override { return Target->Records(); }
  void Record(TCanvasRecord Rec) override { Target->Record(std::move(Rec)); }
  TTextEngine InitialTextEngine() const override { return Target->InitialTextEngine(); }
  void BeforeDraw() override { Target->BeforeDraw(); }
  TPoint BrushOrigin() const override { return Target->BrushOrigin(); }
};

void TControlCanvas::Create(TControl* AControl) {
  FControl = AControl;
  FScreen = GetDC(nullptr);
  FForward = new TForwardBackend();
  FForward->Target = FScreen->Backend();
  TCanvas::Create(FForward);
}

void TControlCanvas::Destroy() {
  TCanvas::Destroy();
  ReleaseDC(nullptr, FScreen);
  FScreen = nullptr;
}

void TControlCanvas::SetDC(HDC DC) {
  FDC = DC;
  HDC source = DC ? DC : FScreen;
  FForward->Target = source->Backend();
  ResetClip();
  SetWindowOrg(source->WindowOrg());
  if (source->HasClip()) IntersectClip(source->ClipRect());
  SetTextEngine(source->TextEngine());
  Refresh();
}

void TCustomControl::Create(TComponent* AOwner) {
  TWinControl::Create(AOwner);
  FCanvas = New<TControlCanvas>(this);
}

void TCustomControl::Destroy() {
  TWinControl::Destroy();
  FreeAndNil(FCanvas);
}

void TCustomControl::Paint() {}

void TCustomControl::PaintWindow(HDC DC) {
  FCanvas->SetDC(DC);
  struct TEnd {
    TControlCanvas* C;
    ~TEnd() { C->SetDC(nullptr); }
  } end{FCanvas};
  FCanvas->Font()->Assign(Font());
  FCanvas->Brush()->SetColor(Color());
  Paint();
}

void TCustomControl::WMPaint(TWMPaint& Message) {
  FControlState += csCustomPaint;
  struct TEnd {
    TControlState& S;
    ~TEnd() { S -= csCustomPaint; }
  } end{FControlState};
  TWinControl::WMPaint(Message);
}

void TGraphicControl::Create(TComponent* AOwner) {
  TControl::Create(AOwner);
  FCanvas = New<TControlCanvas>(this);
}

void TGraphicControl::Destroy() {
  TControl::Destroy();
  FreeAndNil(FCanvas);
}

void TGraphicControl::Paint() {}

void TGraphicControl::PaintOn(HDC DC) {
  FCanvas->SetDC(DC);
  struct TEnd {
    TControlCanvas* C;
    ~TEnd() { C->SetDC(nullptr); }
  } end{FCanvas};
  FCanvas->Font()->Assign(Font());
  FCanvas->Brush()->SetColor(Color());
  Paint();
}

}  // namespace vcl
