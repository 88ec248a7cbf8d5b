// The message loop: the queue, painting, timers and input routing.
#include <algorithm>
#include <cstdlib>

#include "controls/Forms.h"
#include "controls/Host.h"
#include "controls/WinMgrImpl.h"

namespace vcl {

using namespace wm;

namespace {

// Runs one shared queue of work for the controls. Each input entry point wraps its routing in a
// closure and queues it through QueueInput, which then drains the loop at once. HostProcessMessage
// handles one item per call, in fixed priority: a queued message or input closure first, then the
// first visible window with a paint pending, then the earliest due timer. HostProcessMessages
// repeats that until nothing is left. Timers are compared against the host's millisecond clock.
// Capture, the last press (for double clicks) and the control under the mouse are kept in the
// shared manager state, which HostResetInput clears.
void Dispatch(TQueued& Q) {
  // Input closures carry their own routing and name no window, so they run before the window check
  // and a null Wnd cannot drop them.
  if (Q.Input) {
    Q.Input();
    return;
  }
  if (!Q.Wnd) return;
  // A window destroyed after its message was queued is skipped rather than called.
  if (!Alive(Q.Wnd)) return;
  Q.Wnd->MainWndProc(Q.Msg);
}

// Picks the smallest Due among timers at or before the clock. When due times are equal, the
// earlier timer in the list wins, because only a strictly smaller Due replaces it. Returns nullptr
// when nothing is due.
TTimerRec* DueTimer() {
  double now = WindowHost()->Milliseconds();
  TTimerRec* best = nullptr;
  for (TTimerRec& t : M().Timers)
    if (t.Due <= now && (!best || t.Due < best->Due)) best = &t;
  return best;
}

void FireTimer(TTimerRec* T) {
  // The next due time counts from the clock now, not from the old due time, so a late timer does
  // not fire again to catch up. Example: due 100, interval 50, fired at 180 gives a next due time
  // of 230. The fields are copied first because the handler can call SetTimer or KillTimer, which
  // change the list T points into.
  T->Due = WindowHost()->Milliseconds() + T->Interval;
  HWND wnd = T->Wnd;
  uintptr_t id = T->Id;
  TTimerProc proc = T->Proc;
  try {
    if (wnd) {
      if (Alive(wnd)) {
        TMessage msg;
        msg.Msg = WM_TIMER;
        msg.WParam = id;
        wnd->MainWndProc(msg);
      }
    } else if (proc) {
      proc(id);
    }
  } catch (...) {
    Application()->HandleException(nullptr);
  }
}

// Packs the window into WParam. LParam gets the hit-test code in the low word, with its sign kept
// through SmallInt (HTERROR -2 becomes 0xFFFE), and the mouse message in the high word;
// TWMSetCursor unpacks it that way.
void SendSetCursor(HWND Wnd, int HitTest, UINT MouseMsg) {
  SendMessage(Wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(Wnd),
              static_cast<LPARAM>(MAKELONG(static_cast<Word>(static_cast<SmallInt>(HitTest)), static_cast<Word>(MouseMsg))));
}

void TrackMouseControl(const TPoint& Pos) {
  TManager& m = M();
  TControl* now = FindDragTarget(Pos, true);
  if (now == m.MouseControl) return;
  TControl* old = m.MouseControl;
  // MouseControl is set before the leave goes out, so the leave handler already sees the new
  // control; if that handler changes MouseControl again, the enter is not sent.
  m.MouseControl = now;
  if (old) old->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(old));
  if (now && m.MouseControl == now) now->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(now));
}

}  // namespace

namespace wm {

// Paints at most one window per call: the first visible one in Windows with a frame or client
// update pending. It returns true whether or not the paint threw, and reports an exception against
// that window.
bool PaintOne() {
  for (TWinControl* w : M().Windows) {
    TWindowData* d = w->WindowData();
    if (d && (d->FramePending || d->UpdatePending) && (d->Style & WS_VISIBLE)) {
      try {
        WmPaintNow(w);
      } catch (...) {
        Application()->HandleException(w);
      }
      return true;
    }
  }
  return false;
}

// Queues the input behind messages already waiting, then drains everything, so the input and the
// paints and timers it causes are handled before the entry point returns.
void QueueInput(std::function<void()> Fn) {
  TQueued q;
  q.Input = [Fn = std::move(Fn)] {
    try {
      Fn();
    } catch (...) {
      Application()->HandleException(nullptr);
    }
  };
  M().Queue.push_back(std::move(q));
  HostProcessMessages();
}

}  // namespace wm

// --- timers ----------------------------------------------------------------------------------------

uintptr_t SetTimer(HWND Wnd, uintptr_t IDEvent, UINT Elapse, TTimerProc Proc) {
  TManager& m = M();
  // A timer on a destroyed window is not made, and 0 is returned.
  if (Wnd && !Alive(Wnd)) return 0;
  if (!Wnd && IDEvent == 0) IDEvent = ++m.NextThreadTimer;
  // With 0, Due would equal the clock and FireTimer would reset it to the clock again, so
  // HostProcessMessages would fire it without end; 1 ms makes it wait for the clock to move.
  if (Elapse == 0) Elapse = 1;
  double due = WindowHost()->Milliseconds() + Elapse;
  // Setting the same window and ID again replaces the interval, procedure and due time instead of
  // adding a second timer.
  for (TTimerRec& t : m.Timers)
    if (t.Wnd == Wnd && t.Id == IDEvent) {
      t.Interval = Elapse;
      t.Due = due;
      t.Proc = std::move(Proc);
      return IDEvent;
    }
  m.Timers.push_back({Wnd, IDEvent, Elapse, due, std::move(Proc)});
  return IDEvent;
}

bool KillTimer(HWND Wnd, uintptr_t IDEvent) {
  auto& t = M().Timers;
  auto it = std::find_if(t.begin(), t.end(), [&](const TTimerRec& r) { return r.Wnd == Wnd && r.Id == IDEvent; });
  if (it == t.end()) return false;
  t.erase(it);
  return true;
}

DWORD GetTickCount() { return static_cast<DWORD>(static_cast<int64_t>(WindowHost()->Milliseconds())); }

// --- the message loop and input --------------------------------------------------------------------

bool HostMessagesPending() {
  if (!M().Queue.empty()) return true;
  for (TWinControl* w : M().Windows) {
    TWindowData* d = w->WindowData();
    if (d && (d->FramePending || d->UpdatePending) && (d->Style & WS_VISIBLE)) return true;
  }
  return DueTimer() != nullptr;
}

bool HostProcessMessage() {
  TManager& m = M();
  if (!m.Queue.empty()) {
    // The message is moved out and popped before dispatch, so messages its handler posts go behind
    // it and a nested drain cannot run it twice.
    TQueued q = std::move(m.Queue.front());
    m.Queue.pop_front();
    Dispatch(q);
    return true;
  }
  if (PaintOne()) return true;
  if (TTimerRec* t = DueTimer()) {
    FireTimer(t);
    return true;
  }
  return false;
}

void HostProcessMessages() {
  // Called only to make the headless host on first use, so a clock exists before timers are
  // compared with it.
  WindowHost();
  while (HostProcessMessage()) {
  }
}

bool HostAdvanceToNextTimer() {
  auto& t = M().Timers;
  if (t.empty()) return false;
  auto it = std::min_element(t.begin(), t.end(), [](auto& a, auto& b) { return a.Due < b.Due; });
  if (auto* h = HeadlessHost()) {
    // Example: clock 1000, earliest due 1250 gives Advance(250), which delivers the ticks on the
    // way. A timer already due is fired by draining instead.
    double wait = it->Due - h->Milliseconds();
    if (wait > 0) h->Advance(wait);
    else HostProcessMessages();
    return true;
  }
  return false;
}

void HostResetInput() {
  TManager& m = M();
  m.Queue.clear();
  m.Timers.clear();
  m.Focus = nullptr;
  m.Capture = nullptr;
  m.CaptureControl = nullptr;
  m.Buttons[0] = m.Buttons[1] = m.Buttons[2] = false;
  m.Shift = m.Ctrl = m.Alt = false;
  m.LastDownWnd = nullptr;
  m.LastDownButton = -1;
  // This time lies so far back that the next press can never count as the second click of a double
  // click.
  m.LastDownTime = -1e18;
  m.MouseControl = nullptr;
  m.Cursor = nullptr;
  m.DoubleClickTime = 500;
  NcResetInput();
  CaretResetInput();
  TDragManager::Get().Done(false);
}

namespace {
// While a window holds capture, every mouse event goes to it as a client hit. Otherwise the window
// under the point answers WM_NCHITTEST; that handler can destroy the window, so Alive is checked
// afterwards.
HWND MouseTarget(const TPoint& Pos, int& HitTest) {
  TManager& m = M();
  if (m.Capture) {
    HitTest = HTCLIENT;
    return m.Capture;
  }
  HWND w = WindowFromPoint(Pos);
  if (!w) return nullptr;
  HitTest = static_cast<int>(SendMessage(w, WM_NCHITTEST, 0, PointToLParam(Pos.X, Pos.Y)));
  return Alive(w) ? w : nullptr;
}

// A window counts as enabled only when it and every parent are enabled.
bool WindowEnabled(HWND W) {
  for (TControl* c = W; c; c = c->Parent())
    if (!c->Enabled()) return false;
  return true;
}
}  // namespace

void HostMouseMove(const TPoint& Pos) {
  QueueInput([Pos] {
    TManager& m = M();
    m.CursorPos = Pos;
    // A drag, then scroll-bar tracking, take the move before any hit testing or enter and leave
    // tracking.
    if (TDragManager::Get().Going()) {
      TDragManager::Get().To(Pos);
      return;
    }
    if (NcBarTracking()) {
      NcBarMouse(Pos, false);
      return;
    }
    TrackMouseControl(Pos);
    int hit = HTNOWHERE;
    HWND w = MouseTarget(Pos, hit);
    if (!w) return;
    // A disabled window, or one under a disabled parent, is told HTERROR instead of the real hit
    // code.
    if (!m.Capture) SendSetCursor(w, WindowEnabled(w) ? hit : HTERROR, WM_MOUSEMOVE);
    if (hit != HTCLIENT || !Alive(w) || !WindowEnabled(w)) return;
    TPoint c = ToClient(w, Pos);
    SendMessage(w, WM_MOUSEMOVE, MouseKeys(), PointToLParam(c.X, c.Y));
  });
}

void HostMouseButton(TMouseButton Button, bool Down, const TPoint& Pos) {
  QueueInput([Button, Down, Pos] {
    TManager& m = M();
    m.CursorPos = Pos;
    // The button state is stored before routing, even when a drag or bar tracking swallows the
    // event.
    m.Buttons[Button] = Down;
    if (Down) Application()->CancelHint();
    if (TDragManager::Get().Going()) {
      // Releasing the left or right button drops the drag with Done(true); the middle button
      // leaves it going.
      if (!Down && Button != mbMiddle) TDragManager::Get().Done(true);
      return;
    }
    if (NcBarTracking()) {
      // The bar's work holds the mouse: only the left button's release ends it.
      if (!Down && Button == mbLeft) NcBarMouse(Pos, true);
      return;
    }
    int hit = HTNOWHERE;
    HWND w = MouseTarget(Pos, hit);
    if (!w) return;
    UINT base = Button == mbLeft ? WM_LBUTTONDOWN : Button == mbRight ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    // Up is down + 1 and the double click is down + 2: WM_LBUTTONDOWN 0x201, WM_LBUTTONUP 0x202,
    // WM_LBUTTONDBLCLK 0x203.
    UINT msg = Down ? base : base + 1;
    if (!m.Capture) SendSetCursor(w, WindowEnabled(w) ? hit : HTERROR, msg);
    if (!Alive(w) || !WindowEnabled(w)) return;
    // Outside the client area, only a left press on a real hit is sent, as WM_NCLBUTTONDOWN with
    // screen coordinates; all other buttons and releases there go nowhere.
    if (hit != HTCLIENT) {
      if (Down && Button == mbLeft && hit != HTNOWHERE) {
        m.LastDownWnd = nullptr;  // a press outside the client area starts no double-click
        SendMessage(w, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), PointToLParam(Pos.X, Pos.Y));
      }
      return;
    }
    if (Down) {
      double now = WindowHost()->Milliseconds();
      // A press is a double click only when the class has CS_DBLCLKS, the same window and button
      // were pressed last within DoubleClickTime, and it lands within half the double-click size
      // each way. Example: presses at (100,100) at 1000 ms and (102,99) at 1300 ms pair up with
      // 500 ms, if SM_CXDOUBLECLK / 2 is at least 2.
      bool dbl = (w->WindowData()->ClassStyle & CS_DBLCLKS) && m.LastDownWnd == w && m.LastDownButton == Button &&
                 now - m.LastDownTime <= m.DoubleClickTime &&
                 std::abs(Pos.X - m.LastDownPos.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                 std::abs(Pos.Y - m.LastDownPos.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
      if (dbl) {
        msg = base + 2;
        // The history is cleared so a third quick press starts a new pair rather than making
        // another double click.
        m.LastDownWnd = nullptr;
        m.LastDownTime = -1e18;
      } else {
        m.LastDownWnd = w;
        m.LastDownButton = Button;
        m.LastDownTime = now;
        m.LastDownPos = Pos;
      }
    }
    TPoint c = ToClient(w, Pos);
    SendMessage(w, msg, MouseKeys(), PointToLParam(c.X, c.Y));
  });
}

void HostMouseWheel(int WheelDelta, const TPoint& Pos) {
  QueueInput([WheelDelta, Pos] {
    M().CursorPos = Pos;
    int hit = HTNOWHERE;
    // The wheel goes to the focused window, and to the window under the point only when nothing
    // has focus. No cursor message is sent, and the point stays in screen coordinates.
    HWND w = GetFocus();
    if (!w) w = MouseTarget(Pos, hit);
    if (!w) return;
    SendMessage(w, WM_MOUSEWHEEL, MAKELONG(static_cast<Word>(MouseKeys()), static_cast<Word>(static_cast<SmallInt>(WheelDelta))),
                PointToLParam(Pos.X, Pos.Y));
  });
}

namespace {
HWND KeyTarget() {
  if (HWND f = GetFocus()) return f;
  TCustomForm* form = Screen()->ActiveForm();
  return form && form->HandleAllocated() ? form : nullptr;
}
}  // namespace

void HostKey(Word VirtKey, bool Down) {
  TManager& m = M();
  // Modifier state changes at the call, outside the closure, so it holds even when a drag swallows
  // the key or no window takes it.
  if (VirtKey == VK_SHIFT) m.Shift = Down;
  if (VirtKey == VK_CONTROL) m.Ctrl = Down;
  if (VirtKey == VK_MENU) m.Alt = Down;
  QueueInput([VirtKey, Down] {
    if (Down) Application()->CancelHint();
    if (TDragManager::Get().Going()) {
      // Escape cancels a drag without dropping; every other key is swallowed while dragging.
      if (Down && VirtKey == VK_ESCAPE) TDragManager::Get().Done(false);
      return;
    }
    HWND w = KeyTarget();
    if (!w) return;
    // Repeat count 1, bit 29 when Alt is down, and for a release bits 30 and 31 as well.
    LPARAM data = 1 | (M().Alt ? AltMask : 0) | (Down ? 0 : static_cast<LPARAM>(0xC0000000u));
    UINT msg = Down ? WM_KEYDOWN : WM_KEYUP;
    // The window first gets the CN_ form of the key; a non-zero answer consumes it, otherwise the
    // plain WM_KEYDOWN or WM_KEYUP follows if the window still exists.
    if (SendMessage(w, CN_BASE + msg, VirtKey, data) != 0) return;
    if (Alive(w)) SendMessage(w, msg, VirtKey, data);
  });
}

void HostChar(Char Ch) {
  QueueInput([Ch] {
    if (TDragManager::Get().Going()) return;
    HWND w = KeyTarget();
    if (!w) return;
    // Characters follow the same two steps: CN_CHAR first, then WM_CHAR with repeat count 1 unless
    // consumed.
    if (SendMessage(w, CN_CHAR, Ch, 1) != 0) return;
    if (Alive(w)) SendMessage(w, WM_CHAR, Ch, 1);
  });
}

}  // namespace vcl
