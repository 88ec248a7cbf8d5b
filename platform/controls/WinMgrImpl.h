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
// Paints the first window with a pending update; false when there is none.
bool PaintOne();
// Queues input and handles the queue.
void QueueInput(std::function<void()> Fn);
// The MK_ flags of the buttons and modifiers held.
WPARAM MouseKeys();
// Client point of a screen point in a window.
TPoint ToClient(HWND Wnd, TPoint P);

}  // namespace wm

// The drag manager: one drag at a time, from BeginDrag to its end.
class TDragManager {
public:
  static TDragManager& Get();
  TControl* Control = nullptr;
  TDragObject* Object = nullptr;
  bool Internal = false;
  bool Active = false;
  bool Cancelling = false;
  TPoint StartPos;
  int Threshold = 5;
  HCURSOR SavedCursor = nullptr;

  void Init(TControl* C, bool Immediate, int AThreshold);
  void Forget(TControl* C);
  TObject* SourceFor() const;
  bool Message(TControl* Target, TDragState State);
  void To(const TPoint& Pos);
  void Done(bool Drop);
};

}  // namespace vcl
