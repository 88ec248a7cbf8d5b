// Internal: the window manager's shared state, split over the window table (WinMgr.cpp), the
// message loop and timers (MessageLoop.cpp), the drag manager (DragManager.cpp) and the host
// (HeadlessHost.cpp).
#pragma once

#include <deque>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "controls/WindowData.h"
#include "rtl/Lifetime.h"

namespace vcl {

namespace wm {

struct TQueued {
  HWND Wnd = nullptr;
  TMessage Msg;
  std::function<void()> Input;  // input resolved when it is handled
};

struct TTimerRec {
  HWND Wnd = nullptr;
  uintptr_t Id = 0;
  UINT Interval = 0;
  double Due = 0;
  TTimerProc Proc;
};

struct TManager {
  std::vector<TWinControl*> Windows;    // every window, in creation order
  std::unordered_set<HWND> Table;       // the same windows, for handle look-ups
  std::vector<TWinControl*> TopLevels;  // parentless windows, last on top
  std::deque<TQueued> Queue;
  std::vector<TTimerRec> Timers;
  HWND Focus = nullptr;
  HWND Capture = nullptr;
  TControl* CaptureControl = nullptr;
  HCURSOR Cursor = nullptr;
  TPoint CursorPos;
  bool Buttons[3] = {false, false, false};
  bool Shift = false, Ctrl = false, Alt = false;
  UINT DoubleClickTime = 500;
  // Double-click detection.
  HWND LastDownWnd = nullptr;
  int LastDownButton = -1;
  double LastDownTime = -1e18;
  TPoint LastDownPos;
  TControl* MouseControl = nullptr;  // under the mouse, for enter and leave
  uintptr_t NextThreadTimer = 0x8000;
};

// The window manager's state.
TManager& M();
// True when Wnd is a live window. Looks the handle up in the window table and never reads the
// object behind it, so a handle whose control has been freed is simply not a window.
bool Alive(HWND Wnd);
// Device contexts handed out for windows, with the window they belong to.
std::vector<std::pair<HDC, HWND>>& OpenDCs();
TRect WindowSize(TWinControl* C);
// Installs the device-context hooks and the queue bridge once.
void EnsureHooks();
// The highest position a scroll bar's thumb can take.
int ScrollLimit(const TScrollBarData& B);
TRect BarRect(TWindowData* W, int Bar, int Width, int Height);

// --- non-client scroll bars (NonClient.cpp) ---
enum TBarPart { bpNone, bpArrowUp, bpPageUp, bpThumb, bpPageDown, bpArrowDown };
// A scroll bar's parts in window coordinates, as painted and hit-tested. "Up" is left on a
// horizontal bar. Thumb is empty when there is nothing to scroll or no room for it.
struct TBarGeometry {
  TRect Bar, ArrowUp, ArrowDown, Track, Thumb;
  int Span = 0;    // positions the thumb can take, less one
  int Travel = 0;  // pixels the thumb can move
};
// The geometry of a bar of W (the thumb at the track position while the user drags it).
TBarGeometry BarGeometry(TWindowData* W, int Bar);
// The part of a bar at P (window coordinates).
TBarPart BarPartAt(const TBarGeometry& G, int Bar, TPoint P);
void PaintScrollBar(HDC DC, TWindowData* W, int Bar);
// The default WM_NCHITTEST answer for a screen point: HTCLIENT, HTVSCROLL, HTHSCROLL, HTBORDER
// elsewhere in the window, HTNOWHERE outside it.
int NcHitTest(TWinControl* C, TPoint Screen);
// A left press on a bar (the default WM_NCLBUTTONDOWN): starts the bar's work, capturing the mouse.
void NcBarDown(TWinControl* C, int Bar, TPoint Screen);
// Whether a bar's work runs; mouse input then goes to NcBarMouse instead of the windows.
bool NcBarTracking();
// A mouse move, or the left button's release (which ends the work), during a bar's work.
void NcBarMouse(TPoint Screen, bool Release);
// The window ends: its bar work stops without messages.
void NcForgetWindow(HWND Wnd);
void NcResetInput();

// --- the caret (Caret.cpp) ---
// Takes the caret's pixels off a window about to paint; true when they were on.
bool CaretBeforePaint(HWND Wnd);
// Puts them back after the paint when they were on before it.
void CaretAfterPaint(HWND Wnd, bool WasOn);
// The window ends: the caret goes with it.
void CaretForgetWindow(HWND Wnd);
// No caret, the blink time back to its default.
void CaretResetInput();
// Paints the first window with a pending update; false when there is none.
bool PaintOne();
// Queues input and handles the queue.
void QueueInput(std::function<void()> Fn);
// The MK_ flags of the buttons and modifiers held.
WPARAM MouseKeys();
// Client point of a screen point in a window.
TPoint ToClient(HWND Wnd, TPoint P);

}  // namespace wm

// The drag manager: one drag at a time, from BeginDrag to its end. The drag object is held
// weakly: one that a handler supplied and freed during the drag ends the drag (Going).
class TDragManager {
public:
  static TDragManager& Get();
  TControl* Control = nullptr;
  TWeakRef<TDragObject> Object;
  TControl* Target = nullptr;  // the control under the drag; cleared when it goes (Forget)
  TPoint Pos;                  // screen position of the drag
  TPoint TargetPos;            // the same in the target's client coordinates
  bool Accepted = false;       // the target's answer to the last move
  bool Internal = false;
  bool Active = false;
  bool Cancelling = false;
  TPoint StartPos;
  int Threshold = 5;
  HCURSOR SavedCursor = nullptr;

  void Init(TControl* C, bool Immediate, int AThreshold);
  void Forget(TControl* C);
  // Whether a drag goes on. A drag whose object was freed under it ends here, as cancelled.
  bool Going();
  TObject* SourceFor() const;
  bool Message(TControl* ATarget, TDragState State);
  void To(const TPoint& APos);
  void Done(bool Drop);

private:
  void SetTarget(TControl* ATarget);
};

}  // namespace vcl
