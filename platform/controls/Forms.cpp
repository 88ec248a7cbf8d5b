/*
 * Implements forms, the screen and the application singletons, the hint window and the hint
 * manager. Each form adds itself to Screen()->FForms in Create and removes itself in Destroy, and
 * the application's idle pass and Screen's ActiveForm walk that list. Application()->HandleMessage
 * handles one host message or idles and waits; Run loops it until Terminate, and ShowModal runs
 * its own nested loop of it until ModalResult is set. Focus moves through SetFocusedControl, which
 * keeps FFocusedControl on the path from the form down to the focused control. Mouse moves reach
 * HintMouseMessage, which arms a one-shot timer whose callback calls ActivateHint.
 */
#include "controls/Forms.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "controls/ActnList.h"
#include "controls/Host.h"
#include "controls/SystemBridge.h"
#include "controls/StdCtrls.h"
#include "controls/WindowData.h"
#include "rtl/Lifetime.h"

namespace vcl {

namespace formsconsts {
const TResourceString SCannotFocus{"SCannotFocus", "Cannot focus a disabled or invisible window"};
const TResourceString SCannotShowModal{"SCannotShowModal", "Cannot make a visible window modal"};
const TResourceString SParentRequired{"SParentRequired", "Control '%s' has no parent window"};
const TResourceString SCannotContainControls{"SCannotContainControls", "'%s' cannot contain controls"};
const TResourceString SNoMessageToCome{"SNoMessageToCome", "The message loop waits for input that will never come"};
}  // namespace formsconsts

// --- TCustomForm -------------------------------------------------------------------------------

void TCustomForm::Create(TComponent* AOwner) {
  TWinControl::Create(AOwner);
  // Replaces the style set by the base Create outright rather than adding to it.
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FBorderIcons = {biSystemMenu, biMinimize, biMaximize};
  FCanvas = New<TControlCanvas>(this);
  // Forms start hidden; the first showing through Show or ShowModal goes through UpdateShowing,
  // which positions the form.
  SetVisible(false);
  SetColor(clBtnFace);
  SetBounds(0, 0, 320, 240);
  // The form stays in this list until Destroy removes it, so ActiveForm and Application()->Idle
  // see it for its whole life.
  Screen()->FForms.push_back(this);
}

void TCustomForm::AfterConstruction() {
  TWinControl::AfterConstruction();
  // OnCreate fires only after the base AfterConstruction has run.
  if (OnCreate) OnCreate(this);
}

void TCustomForm::BeforeDestruction() {
  // OnDestroy runs before the base BeforeDestruction, mirroring the order of OnCreate.
  if (OnDestroy) OnDestroy(this);
  TWinControl::BeforeDestruction();
}

void TCustomForm::Destroy() noexcept {
  auto& forms = Screen()->FForms;
  // Erase-remove drops every entry for this form, duplicates included.
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
  // Destroying the main form ends Run's loop at its next check.
  if (Application()->MainForm() == this) Application()->Terminate();
  // Both pointers are cleared before the base Destroy frees the children, so neither is left
  // naming a freed control.
  FActiveControl = nullptr;
  FFocusedControl = nullptr;
  TWinControl::Destroy();
  // The canvas goes only after the window and children are gone.
  FreeAndNil(FCanvas);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  // The border style is read only by CreateParams, so the window has to be rebuilt for a change to
  // show.
  RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (Value == FBorderIcons) return;
  FBorderIcons = Value;
  RecreateWnd();
}

void TCustomForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // A form is top level: no parent window, and neither the child nor the tab-stop style.
  Params.WndParent = nullptr;
  Params.Style &= ~(WS_CHILD | WS_TABSTOP);
  Params.Style |= WS_CLIPCHILDREN;
  switch (FBorderStyle) {
    case bsNone: Params.Style |= WS_POPUP; break;
    case bsSingle: Params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      Params.Style |= WS_POPUP | WS_CAPTION;
      Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
    case bsToolWindow:
      Params.Style |= WS_CAPTION;
      Params.ExStyle |= WS_EX_TOOLWINDOW;
      break;
    case bsSizeToolWin:
      Params.Style |= WS_CAPTION | WS_THICKFRAME;
      Params.ExStyle |= WS_EX_TOOLWINDOW;
      break;
  }
  // The system menu needs a caption, so bsNone never gets WS_SYSMENU even when biSystemMenu is
  // set.
  if (FBorderStyle != bsNone && FBorderIcons.Contains(biSystemMenu)) Params.Style |= WS_SYSMENU;
  // Only the main form, and only while MainFormOnTaskBar is set, gets WS_EX_APPWINDOW.
  if (Application()->MainFormOnTaskBar() && Application()->MainForm() == this) Params.ExStyle |= WS_EX_APPWINDOW;
}

void TCustomForm::ApplyPosition() {
  // Positioning happens once, on the first showing; later shows keep whatever bounds the form has.
  if (FPositioned) return;
  FPositioned = true;
  TRect area = WindowHost()->ScreenRect();
  switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
      // For a 1024x768 screen area at 0,0 and a 320x240 form this gives left 352 and top 264.
      SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2, Width(), Height());
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      TCustomForm* center = FPosition == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : Application()->MainForm();
      // An owner that is not a form, a missing main form, or the form itself falls back to
      // centering on the screen area.
      if (!center || center == this) center = nullptr;
      TRect r = center ? center->BoundsRect() : area;
      SetBounds(r.Left + (r.Width() - Width()) / 2, r.Top + (r.Height() - Height()) / 2, Width(), Height());
      break;
    }
    default:
      break;
  }
}

void TCustomForm::UpdateShowing() {
  // The visible bit is read before the base UpdateShowing changes it; comparing it with the value
  // afterwards gives the show or hide transition.
  bool wasShowing = HandleAllocated() && (WindowData()->Style & WS_VISIBLE);
  // Positioning runs before the window becomes visible, so it never shows at its old place.
  if (Visible() && !wasShowing) ApplyPosition();
  TWinControl::UpdateShowing();
  bool nowShowing = HandleAllocated() && (WindowData()->Style & WS_VISIBLE);
  if (nowShowing && !wasShowing) {
    DoShow();
    // Activate runs after OnShow, so an ActiveControl set in the handler is the one that gets
    // focus.
    Activate();
  } else if (!nowShowing && wasShowing) {
    DoHide();
  }
}

void TCustomForm::Activate() {
  if (!FActiveControl || !FActiveControl->CanFocus()) {
    // A missing or no longer focusable active control is replaced by the first control
    // FindNextControl finds from the start.
    FActiveControl = FindNextControl(nullptr, true, true, false);
  }
  if (FActiveControl)
    ::vcl::SetFocus(FActiveControl->Handle());
  else
    ::vcl::SetFocus(Handle());
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
  // After OnHide, a focus left inside the now hidden form is cleared.
  if (HWND f = GetFocus(); f && ContainsControl(f)) ::vcl::SetFocus(nullptr);
}

bool TCustomForm::Active() const {
  HWND f = GetFocus();
  return f && ContainsControl(f);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (Control == FActiveControl) return;
  // Null is allowed and clears the active control; the form itself, a control of another form, or
  // one that cannot focus throws.
  if (Control && (Control == this || GetParentForm(Control) != this || !Control->CanFocus()))
    throw EInvalidOperation(formsconsts::SCannotFocus);
  FActiveControl = Control;
  // Without a visible window, or while the form is being destroyed, the control is only
  // remembered, and Activate focuses it when the form shows.
  if (HandleAllocated() && Visible() && !Destroying()) {
    // Clearing the active control puts the focus on the form's own window.
    HWND target = Control ? Control->Handle() : static_cast<HWND>(this);
    ::vcl::SetFocus(target);
  }
}

void TCustomForm::FocusControl(TWinControl* Control) {
  if (!Control->CanFocus()) throw EInvalidOperation(formsconsts::SCannotFocus);
  // The active control is refocused directly here, because SetActiveControl returns at once when
  // the control is unchanged.
  if (FActiveControl == Control && HandleAllocated() && Visible()) {
    ::vcl::SetFocus(Control->Handle());
    return;
  }
  SetActiveControl(Control);
}

void TCustomForm::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation(formsconsts::SCannotFocus);
  ::vcl::SetFocus(Handle());
}

// A form can focus when it is visible and enabled.
bool TCustomForm::CanFocus() { return Visible() && Enabled(); }

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  // csFocusing guards against re-entry when a CM_EXIT or CM_ENTER handler moves the focus back to
  // the same control.
  if (Control->ControlState().Contains(csFocusing)) return false;
  // The active control is recorded before the walk, so it holds even when a handler cuts the walk
  // short.
  FActiveControl = Control != this ? Control : nullptr;
  Control->SetControlState(Control->ControlState() + csFocusing);
  // The flag is cleared on every exit, returns and exceptions alike.
  auto end = ScopeExit([Control] { Control->SetControlState(Control->ControlState() - csFocusing); });
  // On the first focus change the chain starts at the form itself.
  if (!FFocusedControl) FFocusedControl = this;
  if (FFocusedControl == Control) return true;
  // After each CM_EXIT or CM_ENTER the real focus is compared with this; if a handler moved it
  // elsewhere the walk stops and that newer change wins.
  HWND focus = Control;
  // CM_EXIT climbs from the old control until an ancestor contains the new one. Moving from Edit1
  // in Panel1 to Edit2 in Panel2 sends CM_EXIT to Edit1 and Panel1 and stops at the form.
  while (FFocusedControl && !FFocusedControl->ContainsControl(Control)) {
    FFocusedControl->Perform(CM_EXIT);
    if (GetFocus() != focus) return true;
    FFocusedControl = FFocusedControl->Parent();
  }
  // Each pass finds the child of FFocusedControl on the path to Control and enters it, one level
  // at a time; in the example Panel2 then Edit2 get CM_ENTER.
  while (FFocusedControl != Control) {
    TWinControl* c = Control;
    while (c->Parent() != FFocusedControl) c = c->Parent();
    FFocusedControl = c;
    c->Perform(CM_ENTER);
    if (GetFocus() != focus) return true;
  }
  // Dispatch broadcasts this to every child once the chain has reached the control.
  Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
  return true;
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
  // When the control leaves the form, the focused chain is cut back to its parent so it stays
  // within the tree.
  if (Removing && FFocusedControl && Control->ContainsControl(FFocusedControl)) FFocusedControl = Control->Parent();
  if (FActiveControl && Control->ContainsControl(FActiveControl)) {
    FActiveControl = nullptr;
    HWND f = GetFocus();
    // The real focus moves to the form only if it lay inside Control and the form can take it.
    if (f && Control->ContainsControl(f) && HandleAllocated() && Visible() && !Destroying()) ::vcl::SetFocus(this);
  }
}

void TCustomForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CLOSE:
      // Closing goes through Close so OnCloseQuery and OnClose apply; the message is not passed
      // on.
      Close();
      return;
    case CM_FOCUSCHANGED:
      Broadcast(Message);
      return;
    case CM_RELEASE:
      // CM_RELEASE is posted by Release, so the form is freed only after the messages queued
      // before it.
      Free();
      return;
    default:
      TWinControl::Dispatch(Message);
  }
}

void TCustomForm::CMDialogKey(TWMKey& Message) {
  // GetKeyState is negative while a key is down, so only dialog keys without Alt are handled here.
  if (GetKeyState(VK_MENU) >= 0) {
    switch (Message.CharCode()) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          // Ctrl+Tab is left to the base; Tab moves forward and Shift+Tab back through the whole
          // form.
          SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
          Message.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        if (FActiveControl && FActiveControl->Parent()) {
          // Right and Down move forward, Left and Up back, among the active control's siblings.
          FActiveControl->Parent()->SelectNext(FActiveControl,
                                               Message.CharCode() == VK_RIGHT || Message.CharCode() == VK_DOWN, false);
          Message.Result = 1;
        }
        // Arrow keys return here even when nothing moved, so they never reach the base handler.
        return;
      default:
        break;
    }
  }
  TWinControl::CMDialogKey(Message);
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  // The answer starts as true and OnCloseQuery may veto it.
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

void TCustomForm::Close() {
  // In a modal loop Close only sets mrCancel; the loop then calls CloseModal, which asks
  // OnCloseQuery and OnClose.
  if (FModal) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  // caHide is the default that OnClose may change; caNone cancels the close.
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // Closing the main form ends the application whatever action OnClose chose, except caNone.
  if (Application()->MainForm() == this)
    Application()->Terminate();
  else if (action == caFree)
    Release();
  else
    Hide();
}

void TCustomForm::CloseModal() {
  // If the query refuses or OnClose picks caNone, the result goes back to mrNone and ShowModal
  // keeps looping.
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  if (action == caNone) FModalResult = mrNone;
}

void TCustomForm::Release() { PostMessage(Handle(), CM_RELEASE); }

TModalResult TCustomForm::ShowModal() {
  // A visible or disabled form, or one already in its modal loop, cannot be shown modally.
  if (Visible() || !Enabled() || FModal) throw EInvalidOperation(formsconsts::SCannotShowModal);
  // Ends any mouse capture held elsewhere before the form takes over the loop.
  if (HWND cap = GetCapture()) SendMessage(cap, WM_CANCELMODE);
  ReleaseCapture();
  FModal = true;
  auto end = ScopeExit([this] { FModal = false; });
  Show();
  // Declared after the FModal reset, so it runs first: the form is hidden before FModal is
  // cleared, on every exit including exceptions.
  auto hide = ScopeExit([this] { Hide(); });
  FModalResult = mrNone;
  // A terminated application ends the loop with mrCancel; any other set result goes through
  // CloseModal, which may reset it to mrNone to keep going.
  do {
    Application()->HandleMessage();
    if (Application()->Terminated())
      FModalResult = mrCancel;
    else if (FModalResult != mrNone)
      CloseModal();
  } while (FModalResult == mrNone);
  return FModalResult;
}

// --- TScreen -----------------------------------------------------------------------------------

void TScreen::Create(TComponent* AOwner) { TComponent::Create(AOwner); }

TScreen* Screen() {
  // Made on first call and never freed.
  static TScreen* s = New<TScreen>(nullptr);
  return s;
}

HCURSOR TScreen::Cursors(TCursor Id) const {
  // The map is never freed and std::map keeps element addresses stable, so each id gives the same
  // record, whose address is the handle.
  static std::map<TCursor, TCursorRecord>* table = new std::map<TCursor, TCursorRecord>();
  TCursorRecord& r = (*table)[Id];
  r.Id = Id;
  return &r;
}

// Reads the id back from the record that Cursors returned.
TCursor CursorIdOf(HCURSOR Cursor) { return Cursor ? Cursor->Id : crDefault; }

void TScreen::SetCursor(TCursor Value) {
  if (Value == FCursor) return;
  FCursor = Value;
  ::vcl::SetCursor(Cursors(Value == crDefault ? crArrow : Value));
}

TCustomForm* TScreen::ActiveForm() const {
  HWND f = GetFocus();
  // With a focus, the form containing it; without, the most recently added visible form that has a
  // window.
  if (f) return GetParentForm(f);
  for (auto it = FForms.rbegin(); it != FForms.rend(); ++it)
    if ((*it)->Visible() && (*it)->HandleAllocated()) return *it;
  return nullptr;
}

TWinControl* TScreen::ActiveControl() const { return GetFocus(); }
int TScreen::Width() const { return WindowHost()->ScreenRect().Width(); }
int TScreen::Height() const { return WindowHost()->ScreenRect().Height(); }

// --- THintWindow -----------------------------------------------------------------------------------

void THintWindow::Create(TComponent* AOwner) {
  TCustomControl::Create(AOwner);
  SetColor(clInfoBk);
  Font()->SetColor(clInfoText);
  SetVisible(false);
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Assigns rather than adds, so the base style bits are dropped.
  Params.Style = WS_POPUP | WS_BORDER;
  Params.WndParent = nullptr;
  Params.ExStyle |= WS_EX_TOOLWINDOW;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint, void* AData) {
  // Starts zero high and MaxWidth wide; DT_CALCRECT then sets the rectangle to the wrapped text's
  // extent.
  TRect r{0, 0, MaxWidth, 0};
  Canvas()->Font()->Assign(Font());
  DrawTextA(Canvas()->Handle(), AHint, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX |
                                              DrawTextBiDiModeFlagsReadingOnly());
  // The border (a pixel each side) and the margin Paint keeps (two each side) around every line.
  r.Right += 6;
  r.Bottom += 6;
  return r;
}

void THintWindow::ActivateHint(const TRect& Rect, const std::string& AHint) {
  SetCaption(AHint);
  SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
  FActive = true;
  // The window exists before its visible bit is set in the window data.
  HandleNeeded();
  WindowData()->Style |= WS_VISIBLE;
  SetVisible(true);
  Invalidate();
}

void THintWindow::ReleaseHandle() {
  FActive = false;
  SetVisible(false);
  // The window data is touched only when a window exists.
  if (HandleAllocated()) WindowData()->Style &= ~WS_VISIBLE;
}

void THintWindow::Paint() {
  TRect r = ClientRect();
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(r);
  // The two-pixel margin matches the one CalcHintRect adds.
  InflateRect(r, -2, -2);
  // A clear brush keeps the text from painting its own background over the fill.
  Canvas()->Brush()->SetStyle(bsClear);
  DrawTextA(Canvas()->Handle(), Caption(), r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK | DrawTextBiDiModeFlagsReadingOnly());
}

// --- TApplication --------------------------------------------------------------------------------

TApplication* Application() {
  static TApplication* a = New<TApplication>(nullptr);
  return a;
}

void TApplication::Create(TComponent* AOwner) {
  TComponent::Create(AOwner);
  FHintWindow = New<THintWindow>(this);
}

void TApplication::Destroy() noexcept {
  // Stops the show timer so its callback, which captures this, cannot run during teardown.
  StopHintTimer();
  TComponent::Destroy();
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // A freed main form is forgotten.
  if (Operation == opRemove && AComponent == FMainForm) FMainForm = nullptr;
}

void TApplication::Run() {
  // An earlier Terminate is cleared so the loop can run again.
  Restart();
  if (FMainForm) FMainForm->Show();
  while (!FTerminated) {
    try {
      HandleMessage();
    } catch (const EInvalidOperation&) {
      HandleException(this);
      FTerminated = true;
    } catch (...) {
      HandleException(this);
    }
  }
}

void TApplication::ProcessMessages() { HostProcessMessages(); }

void TApplication::HandleMessage() {
  // One handled message ends the call; otherwise the idle pass runs, and if it queued messages
  // those are handled on the next call instead of waiting.
  if (HostProcessMessage()) return;
  Idle();
  if (HostMessagesPending()) return;
  // A host wait that reports nothing to come would block forever, so it throws.
  if (!WindowHost()->WaitMessage()) throw EInvalidOperation(formsconsts::SNoMessageToCome);
}

void TApplication::Idle() {
  for (int i = 0; i < Screen()->FormCount(); ++i) {
    TCustomForm* f = Screen()->Forms(i);
    if (!f->Visible()) continue;
    // Depth-first with an explicit stack; children are pushed in reverse so they are visited in
    // index order, parents before children.
    std::vector<TControl*> stack{f};
    while (!stack.empty()) {
      TControl* c = stack.back();
      stack.pop_back();
      if (c->Action()) c->Action()->Update();
      if (auto* w = dynamic_cast<TWinControl*>(c))
        for (int k = w->ControlCount() - 1; k >= 0; --k) stack.push_back(w->Controls(k));
    }
  }
  bool done = true;
  // Done is handed to OnIdle, but its value has no effect here.
  if (OnIdle) OnIdle(this, done);
}

void TApplication::HandleException(TObject* Sender) {
  try {
    // Rethrows the exception being handled; called outside a catch block this ends the program
    // through std::terminate.
    throw;
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    if (OnException)
      OnException(Sender, e);
    else
      ShowException(e);
  } catch (const std::exception& e) {
    // Standard exceptions are wrapped with their what() text so both paths get an Exception.
    Exception wrapped(e.what());
    if (OnException)
      OnException(Sender, wrapped);
    else
      ShowException(wrapped);
  }
}

void TApplication::ShowException(const Exception& E) {
  std::string msg = E.Message();
  // A message without a final period gets one: "Bad value" becomes "Bad value.".
  if (!msg.empty() && msg.back() != '.') msg += '.';
  ShowExceptionMessage(msg, FTitle);
}

void TApplication::SetShowHint(bool Value) {
  if (Value == FShowHint) return;
  FShowHint = Value;
  // Turning hints off hides the current one.
  if (!Value) CancelHint();
}

void TApplication::StartHintTimer(int Delay) {
  StopHintTimer();
  FHintTimerRunning = true;
  // Delay is at least one millisecond; the callback stops the timer first, making it one-shot, and
  // a fixed id means a new start replaces the old timer.
  SetTimer(nullptr, 0x7FF1, static_cast<UINT>(std::max(1, Delay)), [this](uintptr_t) {
    StopHintTimer();
    TPoint p;
    GetCursorPos(p);
    ActivateHint(p);
  });
}

void TApplication::StopHintTimer() {
  // The flag avoids killing a timer that is not running.
  if (!FHintTimerRunning) return;
  FHintTimerRunning = false;
  KillTimer(nullptr, 0x7FF1);
}

void TApplication::HideHint() {
  StopHintTimer();
  // Also stops the hide-timeout timer that ActivateHint may have started.
  KillTimer(nullptr, 0x7FF2);
  if (FHintWindow) FHintWindow->ReleaseHandle();
  FHintActive = false;
}

void TApplication::CancelHint() {
  // No-op when no hint is waiting or showing.
  if (!FHintControl) return;
  HideHint();
  FHintControl = nullptr;
}

namespace {
TControl* HintControlFor(TControl* C) {
  while (C && !C->ShowHint()) C = C->Parent();
  return C;
}
std::string HintOf(TControl* C) {
  // The nearest non-empty Hint walking up from C.
  for (; C; C = C->Parent())
    if (!C->Hint().empty()) return C->Hint();
  return {};
}
}  // namespace

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
  if (!FShowHint) return;
  TPoint p;
  GetCursorPos(p);
  // The control is found from the cursor position, not from the control that received the message.
  TControl* hint = HintControlFor(FindDragTarget(p, true));
  if (!hint) {
    CancelHint();
    return;
  }
  // A new wait starts for a different control or when the cursor leaves the shown hint's
  // rectangle; after a shown hint the short pause is used, 50 ms rather than 500 with the
  // defaults.
  if (hint != FHintControl || (FHintActive && !PtInRect(FHintCursorRect, p))) {
    bool wasActive = FHintActive;
    if (FHintControl) HideHint();
    FHintControl = hint;
    StartHintTimer(wasActive ? FHintShortPause : FHintPause);
  }
}

void TApplication::ActivateHint(const TPoint& CursorPos) {
  TControl* control = FHintControl;
  if (!control) return;
  THintInfo info;
  info.HintControl = control;
  // The hint is placed 20 pixels below the cursor.
  info.HintPos = {CursorPos.X, CursorPos.Y + 20};
  info.HintMaxWidth = Screen()->Width();
  info.HintColor = FHintColor;
  info.CursorRect = control->ClientRect();
  info.CursorPos = control->ScreenToClient(CursorPos);
  info.HintStr = GetShortHint(HintOf(control));
  info.HideTimeout = FHintHidePause;
  // A non-zero reply to CM_HINTSHOW vetoes the hint; the handler may also edit info.
  bool canShow = control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
  // A handler that switched or cleared the hint control cancels this showing.
  if (FHintControl != control) return;
  FHintActive = canShow;
  if (!canShow || info.HintStr.empty()) {
    if (FHintWindow) FHintWindow->ReleaseHandle();
    FHintCursorRect = {};
    if (!canShow) FHintActive = false;
    return;
  }
  TPoint tl = control->ClientToScreen(info.CursorRect.TopLeft());
  TPoint br = control->ClientToScreen(info.CursorRect.BottomRight());
  // The cursor rectangle is stored in screen coordinates, where HintMouseMessage tests the cursor.
  FHintCursorRect = {tl.X, tl.Y, br.X, br.Y};
  TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
  // The size from CalcHintRect starts at 0,0 and is moved to the hint position.
  OffsetRect(r, info.HintPos.X, info.HintPos.Y);
  FHintWindow->SetColor(info.HintColor);
  FHintWindow->ActivateHint(r, info.HintStr);
  // The hide timer is armed only for a positive timeout, and kills itself when it fires.
  if (info.HideTimeout > 0)
    SetTimer(nullptr, 0x7FF2, static_cast<UINT>(info.HideTimeout), [this](uintptr_t) {
      KillTimer(nullptr, 0x7FF2);
      if (FHintWindow) FHintWindow->ReleaseHandle();
    });
}

void TApplication::ControlDestroyed(TControl* Control) {
  // Clears pointers that would otherwise name a freed control.
  if (Control == FHintControl) {
    HideHint();
    FHintControl = nullptr;
  }
  if (Control == FMainForm) FMainForm = nullptr;
}

}  // namespace vcl
