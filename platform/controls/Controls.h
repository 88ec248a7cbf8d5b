// The control model: TControl (bounds, parent, appearance, mouse input, drag and drop),
// TWinControl (a window created on demand, focus, keyboard, scroll bars, non-client area),
// TCustomControl (a window with its own canvas and a virtual Paint) and TGraphicControl
// (painted by its parent), with the window functions of the platform (messages, timers, DCs,
// cursors, capture, scroll bars) and the drag manager.
//
// A control handles messages in its window procedure: WndProc does the mouse routing that
// every control shares and then Dispatch calls the handler of the message (a virtual method
// named after it: WMSize, CMFontChanged ...). A handler's "inherited" is the base class's
// method of the same name; messages without a handler go to DefaultHandler, which is the
// system's default processing for windowed controls. Perform runs the window procedure
// directly, with or without a window. SendMessage and PostMessage need a window; their
// handlers' exceptions are reported by the application and go no further, as the message
// loop does for every message it dispatches.
//
// Windows belong to a window host (controls/Host.h): the headless host keeps them off
// screen, paints them into raster surfaces and lets tests drive the input and the clock.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "classes/Classes.h"
#include "controls/Messages.h"
#include "graphics/Graphics.h"
#include "graphics/ImgList.h"
#include "graphics/WinGdi.h"
#include "rtl/Lifetime.h"

namespace vcl {

class TControl;
class TWinControl;
class TCustomForm;
class TBasicAction;
class TDragObject;
struct TWindowData;

using Char = char32_t;

// --- enumerations and sets --------------------------------------------------------------------

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind, 4>;
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem, 8>;
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
enum TMouseActivate { maDefault, maActivate, maActivateAndEat, maNoActivate, maNoActivateAndEat };

enum TControlStyleItem {
  csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption, csOpaque,
  csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable, csNoStdEvents,
  csDisplayDragImage, csReflector, csActionClient, csMenuEvents
};
using TControlStyle = TSet<TControlStyleItem, 32>;
enum TControlStateItem {
  csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing, csCreating, csPaintCopy,
  csCustomPaint, csDestroyingHandle, csDocking, csRecreating
};
using TControlState = TSet<TControlStateItem, 16>;

// Cursors: the screen's cursor table is indexed by these ids.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crSize = crSizeAll;
// A cursor handle: one record per id, alive as long as the process.
struct TCursorRecord {
  TCursor Id = crDefault;
};
using HCURSOR = const TCursorRecord*;

// --- events -----------------------------------------------------------------------------------

using TMouseEvent = TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TEvent<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = TEvent<void(TObject* Sender, Char& Key)>;
using TDragOverEvent =
    TEvent<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = TEvent<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TStartDragEvent = TEvent<void(TObject* Sender, TDragObject*& DragObject)>;
using TEndDragEvent = TEvent<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TMouseWheelEvent =
    TEvent<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = TEvent<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TMouseActivateEvent = TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y,
                                        int HitTest, TMouseActivate& MouseActivate)>;

// --- helpers of the class library ---------------------------------------------------------------

TShiftState KeysToShiftState(WPARAM Keys);
TShiftState KeyDataToShiftState(LPARAM KeyData);
// The modifier keys held now.
TShiftState KeyboardStateToShiftState();
// "Short|Long" hints: the part before the bar, and the part after it (the whole text without).
std::string GetShortHint(const std::string& Hint);
std::string GetLongHint(const std::string& Hint);
TCustomForm* GetParentForm(TControl* Control);
// Whether right-to-left layout is supported; off by default, switchable for tests.
bool SysLocaleMiddleEast();
void SetSysLocaleMiddleEast(bool Value);

// --- size constraints, popup menus, actions -------------------------------------------------------

class TSizeConstraints : public TPersistent {
public:
  void Create(TControl* AControl) { FControl = AControl; }
  int MinWidth() const { return FMinWidth; }
  int MinHeight() const { return FMinHeight; }
  int MaxWidth() const { return FMaxWidth; }
  int MaxHeight() const { return FMaxHeight; }
  void SetMinWidth(int Value);
  void SetMinHeight(int Value);
  void SetMaxWidth(int Value);
  void SetMaxHeight(int Value);
  void Assign(TPersistent* Source) override;
  // Applies the limits (0: none) to a proposed size.
  void Constrain(int& Width, int& Height) const;

private:
  void Changed();
  TControl* FControl = nullptr;
  int FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

// The component a control's PopupMenu names; menus themselves are not part of this layer.
class TPopupMenu : public TComponent {};

// An action as a control sees it (controls/ActnList.h has TAction and TActionList).
class TBasicAction : public TComponent {
public:
  void Create(TComponent* AOwner) override;
  void Destroy() noexcept override;
  // Fires OnExecute; true when it was assigned.
  virtual bool Execute();
  // Fires OnUpdate; true when it was assigned.
  virtual bool Update();
  void RegisterClient(TControl* Client);
  void UnRegisterClient(TControl* Client);
  // The controls linked to the action, in the order they registered.
  std::vector<TControl*> Clients() const { return FClients.Snapshot(); }
  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

protected:
  // Tells every client that a property changed.
  void Change();

private:
  TListenerList<TControl> FClients;  // a client may unregister (or end) while it is told
};

// --- drag objects -----------------------------------------------------------------------------

// What is being dragged. Without an object of its own from OnStartDrag, a drag carries a
// TDragControlObject for the control, and targets see that control as the drag source.
class TDragObject : public TObject {
public:
  virtual void Create() {}
  // The cursor for the current position: crDrag when the target accepts, else crNoDrop.
  virtual TCursor GetDragCursor(bool Accepted, int X, int Y);
  TControl* DragTarget() const { return FDragTarget; }
  TPoint DragPos() const { return FDragPos; }
  TPoint DragTargetPos() const { return FDragTargetPos; }
  bool Dropped() const { return FDropped; }

private:
  friend class TDragManager;
  TControl* FDragTarget = nullptr;
  TPoint FDragPos;
  TPoint FDragTargetPos;
  bool FDropped = false;
};

class TDragControlObject : public TDragObject {
public:
  using TDragObject::Create;
  virtual void Create(TControl* AControl) { FControl = AControl; }
  TControl* Control() const { return FControl; }
  TCursor GetDragCursor(bool Accepted, int X, int Y) override;

private:
  TControl* FControl = nullptr;
};

// --- the mouse ------------------------------------------------------------------------------------

class TMouse {
public:
  TPoint CursorPos() const;
  void SetCursorPos(const TPoint& Value);
  // The window that holds the mouse capture (nullptr: none).
  HWND Capture() const;
  void SetCapture(HWND Value);
  int DragThreshold() const { return FDragThreshold; }
  void SetDragThreshold(int Value) { FDragThreshold = Value; }
  bool DragImmediate() const { return FDragImmediate; }
  void SetDragImmediate(bool Value) { FDragImmediate = Value; }
  bool WheelPresent() const { return true; }
  int WheelScrollLines() const { return 3; }

private:
  int FDragThreshold = 5;
  bool FDragImmediate = true;
};
TMouse* Mouse();

// --- TControl ---------------------------------------------------------------------------------

class TControlCanvas;

class TControl : public TComponent {
public:
  void Create(TComponent* AOwner) override;
  void Destroy() noexcept override;
  void BeforeDestruction() override;

  // Hierarchy
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  TComponent* GetParentComponent() const override;
  // Takes Value as parent when it is a windowed control; a component that is no control leaves
  // the control only owned; EInvalidOperation for a control that is not windowed.
  void SetParentComponent(TComponent* Value) override;
  // Whether the control and all its parents are visible.
  bool Showing() const;

  // Bounds, in the parent's client coordinates
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  virtual TRect ClientRect();
  int ClientWidth() { return ClientRect().Right; }
  int ClientHeight() { return ClientRect().Bottom; }
  void SetClientWidth(int Value);
  void SetClientHeight(int Value);
  // Screen position of the client area's top-left corner.
  virtual TPoint ClientOrigin();
  TPoint ClientToScreen(const TPoint& P);
  TPoint ScreenToClient(const TPoint& P);
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors Value);
  TSizeConstraints* Constraints() const { return FConstraints; }
  void SetConstraints(TSizeConstraints* Value) { FConstraints->Assign(Value); }

  // State
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);
  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
  TControlState ControlState() const { return FControlState; }
  void SetControlState(TControlState Value) { FControlState = Value; }

  // Appearance
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  TFont* Font() const { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value);
  bool ParentCtl3D() const { return FParentCtl3D; }
  void SetParentCtl3D(bool Value);
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value);
  bool ParentBiDiMode() const { return FParentBiDiMode; }
  void SetParentBiDiMode(bool Value);
  // Right-to-left answers hold only where the system supports it (SysLocaleMiddleEast).
  virtual bool UseRightToLeftAlignment() const;
  virtual bool UseRightToLeftReading() const;
  virtual bool UseRightToLeftScrollBar() const;
  // DT_RIGHT and DT_RTLREADING as the BiDi mode asks, for a left-aligned text's flags.
  UINT DrawTextBiDiModeFlags(UINT Flags) const;
  UINT DrawTextBiDiModeFlagsReadingOnly() const;
  bool IsRightToLeft() const;
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode Value) { FDragMode = Value; }
  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor Value) { FDragCursor = Value; }
  // Caption and Text are the same string.
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  const std::string& Caption() const { return FText; }
  void SetCaption(const std::string& Value) { SetText(Value); }
  TBasicAction* Action() const { return FAction; }
  void SetAction(TBasicAction* Value);
  // Called by the action when one of its properties changed.
  virtual void ActionChange(TBasicAction* Sender, bool CheckDefaults);

  // Messages
  LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
  virtual void WndProc(TMessage& Message);
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);

  // Painting
  virtual void Invalidate();
  virtual void Update();
  // Repaints at once (Invalidate and Update).
  virtual void Repaint();
  void Refresh() { Repaint(); }

  // The window that paints and receives input for this control (itself for a windowed one).
  virtual HWND OwnerWindow() const;

  // Drag and drop
  // Starts a drag: at once with Immediate, otherwise when the mouse has moved Threshold pixels
  // (-1: Mouse()->DragThreshold()) from here.
  void BeginDrag(bool Immediate, int Threshold = -1);
  void EndDrag(bool Drop);
  bool Dragging() const;

  // Events
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TMouseWheelEvent OnMouseWheel;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TMouseActivateEvent OnMouseActivate;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TStartDragEvent OnStartDrag;
  TEndDragEvent OnEndDrag;
  TNotifyEvent OnResize;

  // Dynamic methods of the class library; each fires its event.
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // Fires OnMouseWheel, then (when not handled) DoMouseWheelDown/Up once per whole notch.
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
  // Base: Accept := False, or OnDragOver's answer (which starts as True).
  virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
  virtual void DragDrop(TObject* Source, int X, int Y);
  virtual void DoStartDrag(TDragObject*& DragObject);
  virtual void DoEndDrag(TObject* Target, int X, int Y);
  virtual void Resize();

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Whether the control is being destroyed.
  bool Destroying() const { return ComponentState().Contains(csDestroying); }
  virtual void FontChanged();
  // Moves or sizes the control without the checks of SetBounds (alignment uses it).
  virtual void UpdateBoundsRect(int ALeft, int ATop, int AWidth, int AHeight);
  void SendCancelMode();
  void RequestAlign();
  void SetMouseCapture(bool Value);
  bool MouseCapture() const;

  // Message handlers
  virtual void WMLButtonDown(TWMMouse& Message);
  virtual void WMLButtonDblClk(TWMMouse& Message);
  virtual void WMLButtonUp(TWMMouse& Message);
  virtual void WMRButtonDown(TWMMouse& Message);
  virtual void WMRButtonDblClk(TWMMouse& Message);
  virtual void WMRButtonUp(TWMMouse& Message);
  virtual void WMMButtonDown(TWMMouse& Message);
  virtual void WMMButtonDblClk(TWMMouse& Message);
  virtual void WMMButtonUp(TWMMouse& Message);
  virtual void WMMouseMove(TWMMouse& Message);
  virtual void WMMouseWheel(TWMMouseWheel& Message);
  virtual void WMCancelMode(TMessage& Message);
  virtual void CMEnabledChanged(TMessage& Message);
  virtual void CMVisibleChanged(TMessage& Message);
  virtual void CMFontChanged(TMessage& Message);
  virtual void CMColorChanged(TMessage& Message);
  virtual void CMParentFontChanged(TMessage& Message);
  virtual void CMParentColorChanged(TMessage& Message);
  virtual void CMCtl3DChanged(TMessage& Message);
  virtual void CMParentCtl3DChanged(TMessage& Message);
  virtual void CMBiDiModeChanged(TMessage& Message);
  virtual void CMParentBiDiModeChanged(TMessage& Message);
  virtual void CMShowHintChanged(TMessage& Message);
  virtual void CMParentShowHintChanged(TMessage& Message);
  virtual void CMHintShow(TCMHintShow& Message);
  virtual void CMMouseEnter(TMessage& Message);
  virtual void CMMouseLeave(TMessage& Message);
  virtual void CMTextChanged(TMessage& Message);
  virtual void CMCursorChanged(TMessage& Message);
  // Window messages; for a control without a window they do the default handling.
  virtual void WMSize(TWMSize& Message);
  virtual void WMMove(TMessage& Message);
  virtual void WMEraseBkgnd(TWMEraseBkgnd& Message);
  virtual void WMPaint(TWMPaint& Message);
  virtual void WMNCCalcSize(TWMNCCalcSize& Message);
  virtual void WMNCPaint(TWMNCPaint& Message);
  virtual void WMSetFocus(TWMSetFocus& Message);
  virtual void WMKillFocus(TWMKillFocus& Message);
  virtual void WMSetCursor(TWMSetCursor& Message);
  virtual void WMTimer(TWMTimer& Message);
  virtual void WMKeyDown(TWMKey& Message);
  virtual void WMKeyUp(TWMKey& Message);
  virtual void WMChar(TWMKey& Message);
  virtual void CNKeyDown(TWMKey& Message);
  virtual void CNKeyUp(TWMKey& Message);
  virtual void CNChar(TWMKey& Message);
  virtual void WMHScroll(TWMScroll& Message);
  virtual void WMVScroll(TWMScroll& Message);
  virtual void WMGetDlgCode(TMessage& Message);
  virtual void CMWantSpecialKey(TWMKey& Message);
  virtual void CMDialogKey(TWMKey& Message);
  virtual void CMDialogChar(TWMKey& Message);
  virtual void CMEnter(TMessage& Message);
  virtual void CMExit(TMessage& Message);
  virtual void CMFocusChanged(TCMFocusChanged& Message);
  virtual void CMRecreateWnd(TMessage& Message);

  TControlStyle FControlStyle;
  TControlState FControlState;

private:
  friend class TWinControl;
  friend class TDragManager;
  void FontChange(TObject* Sender);
  void DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift);
  void DoMouseUp(TWMMouse& Message, TMouseButton Button);
  void ButtonUp(TWMMouse& Message, TMouseButton Button);

  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  TAnchors FAnchors;
  // Distances kept for anchored sides: right and bottom margins in the parent's client area.
  int FAnchorRight = 0, FAnchorBottom = 0;
  bool FAnchorsValid = false;
  TSizeConstraints* FConstraints = nullptr;
  bool FVisible = true;
  bool FEnabled = true;
  TColor FColor = clWindow;
  bool FParentColor = true;
  TFont* FFont = nullptr;
  bool FParentFont = true;
  bool FCtl3D = true;
  bool FParentCtl3D = true;
  TBiDiMode FBiDiMode = bdLeftToRight;
  bool FParentBiDiMode = true;
  TCursor FCursor = crDefault;
  std::string FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TPopupMenu* FPopupMenu = nullptr;
  TDragMode FDragMode = dmManual;
  TCursor FDragCursor = crDrag;
  std::string FText;
  TBasicAction* FAction = nullptr;
  int FWheelAccumulator = 0;

  void AnchorsChanged();
  friend void AlignControls(TWinControl*);
};

// --- TWinControl ------------------------------------------------------------------------------

struct TCreateParams {
  std::string Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  DWORD WindowClassStyle = 0;
  std::string WinClassName;
};

void WmCreateWindow(TWinControl* Control, const TCreateParams& Params);
void WmDestroyWindow(TWinControl* Control);

class TWinControl : public TControl {
public:
  void Create(TComponent* AOwner) override;
  void Destroy() noexcept override;

  // Children
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int Index) const { return FControls.at(static_cast<std::size_t>(Index)); }
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(TControl* Control) const;
  // The child at P (client coordinates), windowed children too when AllowWinControls.
  TControl* ControlAtPos(const TPoint& P, bool AllowDisabled, bool AllowWinControls = false);
  void Broadcast(TMessage& Message);
  void NotifyControls(UINT Msg);
  void DisableAlign() { ++FAlignLevel; }
  void EnableAlign();
  void Realign();

  // The window
  HWND Handle();
  bool HandleAllocated() const { return FWindow != nullptr; }
  void HandleNeeded();
  // Re-creates the window (for changed creation parameters); everything else is kept.
  void RecreateWnd();
  // Where a parentless window belongs (for windows hosted inside another window).
  HWND ParentWindow() const { return FParentWindow; }
  void SetParentWindow(HWND Value) { FParentWindow = Value; }
  TRect ClientRect() override;
  TPoint ClientOrigin() override;
  DWORD WindowStyle() const;
  DWORD WindowExStyle() const;

  // Focus and keyboard
  virtual bool CanFocus();
  bool Focused() const;
  virtual void SetFocus();
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);
  int TabOrder() const;
  // While the control is read from a form file the value is kept and applied when its parent
  // is loaded, so that the tab order read does not depend on the order of the siblings.
  void SetTabOrder(int Value);
  std::vector<TComponent*> ChildComponents() const override;
  void Loaded() override;
  // Windowed children in tab order.
  std::vector<TWinControl*> TabList() const;
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }

  // Paints the control and its children into DC with the client's top-left corner at (X, Y).
  void PaintTo(HDC DC, int X, int Y);
  HWND OwnerWindow() const override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

  virtual void KeyDown(Word& Key, TShiftState Shift);
  virtual void KeyUp(Word& Key, TShiftState Shift);
  virtual void KeyPress(Char& Key);
  virtual void DoEnter();
  virtual void DoExit();

  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void DefaultHandler(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  // The window procedure as SendMessage and the message loop call it: exceptions are reported
  // by the application instead of going on.
  void MainWndProc(TMessage& Message);

  // Internal window state (the window functions and the host use it).
  TWindowData* WindowData() const { return FWindow; }

protected:
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  virtual void CreateHandle();
  virtual void DestroyWnd();
  virtual void DestroyHandle();
  // Paints into DC: the control's own painting; TCustomControl draws with its canvas.
  virtual void PaintWindow(HDC DC);
  void PaintControls(HDC DC, TControl* First);
  void PaintHandler(TWMPaint& Message);
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  virtual void UpdateShowing();
  void UpdateControlState();
  // The form gets keys first with KeyPreview; the result tells whether the key was used up.
  bool DoKeyDown(TWMKey& Message);
  bool DoKeyUp(TWMKey& Message);
  bool DoKeyPress(TWMKey& Message);
  void UpdateBoundsRect(int ALeft, int ATop, int AWidth, int AHeight) override;

  void WMSize(TWMSize& Message) override;
  void WMEraseBkgnd(TWMEraseBkgnd& Message) override;
  void WMPaint(TWMPaint& Message) override;
  void WMSetFocus(TWMSetFocus& Message) override;
  void WMKillFocus(TWMKillFocus& Message) override;
  void WMSetCursor(TWMSetCursor& Message) override;
  void WMKeyDown(TWMKey& Message) override;
  void WMKeyUp(TWMKey& Message) override;
  void WMChar(TWMKey& Message) override;
  void CNKeyDown(TWMKey& Message) override;
  void CNKeyUp(TWMKey& Message) override;
  void CNChar(TWMKey& Message) override;
  void CMDialogKey(TWMKey& Message) override;
  void CMDialogChar(TWMKey& Message) override;
  void CMEnter(TMessage& Message) override;
  void CMExit(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void CMColorChanged(TMessage& Message) override;
  void CMCtl3DChanged(TMessage& Message) override;
  void CMBiDiModeChanged(TMessage& Message) override;
  void CMShowHintChanged(TMessage& Message) override;
  void CMVisibleChanged(TMessage& Message) override;
  void CMEnabledChanged(TMessage& Message) override;
  void CMRecreateWnd(TMessage& Message) override;

private:
  friend class TControl;
  friend void WmCreateWindow(TWinControl* Control, const TCreateParams& Params);
  friend void WmDestroyWindow(TWinControl* Control);
  void DoAlign();
  void InsertIntoTabList(TWinControl* Control);
  std::vector<TControl*> FControls;
  std::vector<TWinControl*> FTabList;
  TWindowData* FWindow = nullptr;
  HWND FParentWindow = nullptr;
  bool FTabStop = false;
  bool FDoubleBuffered = false;
  bool FShowing = false;
  int FAlignLevel = 0;
  int FReadTabOrder = -1;  // the TabOrder read while loading, until the parent is loaded
};

// --- TControlCanvas, TCustomControl, TGraphicControl ------------------------------------------------

// The canvas of a control: draws into the device context it is given while the control
// paints (Handle set by the painting code), and into a screen context otherwise, where it can
// measure text.
class TControlCanvas : public TCanvas {
public:
  virtual void Create(TControl* AControl);
  void Destroy() noexcept override;
  TControl* Control() const { return FControl; }
  // Draws into DC from now on (its device, window origin and clip); nullptr: the screen context.
  void SetDC(HDC DC);
  HDC DC() const { return FDC; }

private:
  using TCanvas::Create;
  TControl* FControl = nullptr;
  HDC FDC = nullptr;
  TDCGuard FScreen;  // the screen context it measures with while no control paints
  class TForwardBackend* FForward = nullptr;
};

class TCustomControl : public TWinControl {
public:
  void Create(TComponent* AOwner) override;
  void Destroy() noexcept override;
  TCanvas* Canvas() const { return FCanvas; }

protected:
  virtual void Paint();
  void PaintWindow(HDC DC) override;
  void WMPaint(TWMPaint& Message) override;

private:
  TControlCanvas* FCanvas = nullptr;
};

class TGraphicControl : public TControl {
public:
  void Create(TComponent* AOwner) override;
  void Destroy() noexcept override;
  TCanvas* Canvas() const { return FCanvas; }
  // Paints into DC, whose origin is the control's top-left corner (the parent calls this).
  void PaintOn(HDC DC);

protected:
  virtual void Paint();

private:
  TControlCanvas* FCanvas = nullptr;
};

// --- window functions -------------------------------------------------------------------------

// Messages. SendMessage runs the window procedure now (0 when the window does not exist);
// PostMessage queues the message for the message loop.
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
inline LRESULT SendMessageA(HWND Wnd, UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0) {
  return SendMessage(Wnd, Msg, WParam, LParam);
}
bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
bool IsWindow(HWND Wnd);
bool IsWindowVisible(HWND Wnd);

// Timers of a window, on the host's clock: setting an id again restarts it; each tick
// queues one WM_TIMER. Without a window, Proc is called instead (thread timers); the result is
// the timer's id (0 on failure).
using TTimerProc = std::function<void(uintptr_t IDEvent)>;
uintptr_t SetTimer(HWND Wnd, uintptr_t IDEvent, UINT Elapse, TTimerProc Proc = nullptr);
bool KillTimer(HWND Wnd, uintptr_t IDEvent);
// Milliseconds of the host clock.
DWORD GetTickCount();
UINT GetDoubleClickTime();
bool SetDoubleClickTime(UINT Interval);  // 0 restores 500 ms
int GetSystemMetrics(int Index);

// Painting
bool InvalidateRect(HWND Wnd, const TRect* Rect, bool Erase);
bool ValidateRect(HWND Wnd, const TRect* Rect);
bool UpdateWindow(HWND Wnd);
// The update region's bounds (empty: nothing to paint).
bool GetUpdateRect(HWND Wnd, TRect& Rect);

// Geometry
bool GetClientRect(HWND Wnd, TRect& Rect);
// Screen coordinates of the whole window.
bool GetWindowRect(HWND Wnd, TRect& Rect);
bool ClientToScreen(HWND Wnd, TPoint& P);
bool ScreenToClient(HWND Wnd, TPoint& P);
// The deepest visible window at a screen point.
HWND WindowFromPoint(const TPoint& P);
DWORD GetWindowLong(HWND Wnd, int Index);
// Recomputes the frame (WM_NCCALCSIZE) and sends WM_SIZE when the client size changed.
void FrameChanged(HWND Wnd);

// Scroll bars of a window (SB_HORZ, SB_VERT): the position stays within
// min .. max - max(page - 1, 0); a bar whose page holds the whole range, or whose range is
// empty, is hidden; showing or hiding a bar changes the client area and sends WM_SIZE.
int SetScrollInfo(HWND Wnd, int Bar, const TScrollInfo& Info, bool Redraw);
bool GetScrollInfo(HWND Wnd, int Bar, TScrollInfo& Info);
int SetScrollPos(HWND Wnd, int Bar, int Pos, bool Redraw);
int GetScrollPos(HWND Wnd, int Bar);
bool SetScrollRange(HWND Wnd, int Bar, int Min, int Max, bool Redraw);
bool ShowScrollBar(HWND Wnd, int Bar, bool Show);
bool ScrollBarVisible(HWND Wnd, int Bar);
// Whether the user is dragging the bar's thumb now (its track position is the drag's).
bool ScrollBarTracking(HWND Wnd, int Bar);

// The caret: one for the program, owned by a window. CreateCaret makes it hidden, Width x
// Height (0: a border's width or height) at the client origin, ending an earlier caret;
// ShowCaret and HideCaret count (it shows when every HideCaret has had its ShowCaret) and act
// only on the owner's caret (nullptr: whichever window owns it). A shown caret blinks every
// GetCaretBlinkTime milliseconds (530 by default; 0 is refused) and stays on 5 seconds after it
// last moved. Each returns false when there is no caret (or it is another window's).
bool CreateCaret(HWND Wnd, HBITMAP Bitmap, int Width, int Height);
bool DestroyCaret();
bool SetCaretPos(int X, int Y);
bool GetCaretPos(TPoint& P);
bool ShowCaret(HWND Wnd);
bool HideCaret(HWND Wnd);
UINT GetCaretBlinkTime();
bool SetCaretBlinkTime(UINT MSeconds);

// Focus, capture, cursor, keyboard
HWND SetFocus(HWND Wnd);
HWND GetFocus();
HWND SetCapture(HWND Wnd);
bool ReleaseCapture();
HWND GetCapture();
HCURSOR SetCursor(HCURSOR Cursor);
HCURSOR GetCursor();
bool GetCursorPos(TPoint& P);
bool SetCursorPos(int X, int Y);
// Negative (high bit set) while the key is down.
SmallInt GetKeyState(int VirtKey);
// Synthetic input: MOUSEEVENTF_LEFTUP / RIGHTUP queue a button release to the window holding
// the mouse capture (none: the button is only marked up); the other flags are ignored.
void mouse_event(DWORD Flags, DWORD DX, DWORD DY, DWORD Data, uintptr_t ExtraInfo);

// The control a window belongs to (the window itself), nullptr for none.
TWinControl* FindControl(HWND Wnd);
// The control (windowed or not) under a screen point.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);

// Describes the control classes, fonts and their enumerations to the form-file metadata; runs
// when the platform loads, and again harmlessly from registrations that build on it.
void RegisterControlClasses();

}  // namespace vcl
