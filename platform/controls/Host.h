// The window host beneath the controls, and the headless host that tests (and programs that
// show nothing) run on.
//
// A host owns the clock the timers run on, the pixels of every window and the wait for input.
// Input reaches the controls through the Host* entry points, in screen coordinates; they do
// what the system does with real input (hit testing, capture, WM_SETCURSOR before every
// mouse message, double clicks, key translation) and then run the queued messages.
//
// The headless host keeps every window off screen with a raster surface of its size, runs a
// virtual clock (starting at the system time when the host is made; it also drives Now) that
// moves only when told, and offers input at client coordinates of a control.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>

#include <tembrel/platform/controls/Controls.h>
#include <tembrel/platform/graphics/Canvases.h>
#include <tembrel/platform/rtl/DateUtils.h>

namespace vcl {

class TWindowHost {
public:
  virtual ~TWindowHost() = default;
  // Milliseconds of the host's clock.
  virtual double Milliseconds() = 0;
  // The pixels of a whole window, made or resized to its window size on demand.
  virtual TCanvas* Surface(HWND Wnd, int Width, int Height) = 0;
  virtual void WindowDestroyed(HWND Wnd) = 0;
  virtual void CursorChanged(HCURSOR /*Cursor*/) {}
  // Waits for input or the next timer; false when nothing will ever come.
  virtual bool WaitMessage() = 0;
  virtual TRect ScreenRect() { return {0, 0, 1024, 768}; }
};

// A host's surface of a window in its table of surfaces, made or made again at the size asked
// (at least 1 x 1); the host frees what the table holds.
TRasterCanvas* WindowSurface(std::map<HWND, TRasterCanvas*>& Surfaces, HWND Wnd, int Width, int Height);

// The host in use; a headless host is made on first use when none was set.
TWindowHost* WindowHost();
void SetWindowHost(TWindowHost* Host);

// --- input entry points (screen coordinates) --------------------------------------------------
void HostMouseMove(const TPoint& ScreenPos);
void HostMouseButton(TMouseButton Button, bool Down, const TPoint& ScreenPos);
void HostMouseWheel(int WheelDelta, const TPoint& ScreenPos);
// A key goes down or up; the modifier keys (VK_SHIFT, VK_CONTROL, VK_MENU) change the state
// that GetKeyState and the shift states report.
void HostKey(Word VirtKey, bool Down);
// A character made by the keyboard, delivered to the window focused when it is handled.
void HostChar(Char Ch);
// Runs every queued message, paint and due timer; false when an exception was reported.
void HostProcessMessages();
// Whether a message, paint or due timer waits.
bool HostMessagesPending();
// Removes and dispatches one message (posted, then paint, then a due timer); false when none.
bool HostProcessMessage();
// Moves the clock to the next timer's due time; false when no timer runs.
bool HostAdvanceToNextTimer();
// Forgets all queued messages, timers, focus, capture, pressed keys and click history.
void HostResetInput();

class THeadlessHost : public TWindowHost {
public:
  THeadlessHost();
  ~THeadlessHost() override;
  THeadlessHost(const THeadlessHost&) = delete;
  THeadlessHost& operator=(const THeadlessHost&) = delete;

  double Milliseconds() override { return FMs; }
  TCanvas* Surface(HWND Wnd, int Width, int Height) override;
  void WindowDestroyed(HWND Wnd) override;
  void CursorChanged(HCURSOR /*Cursor*/) override { ++FCursorChanges; }
  // Runs the next scheduled action; without one moves the clock to the next timer, while some
  // running timer has not come round since the loop last had anything but timers. Once all
  // have, they would only come round again for ever: then, as with no timer at all, false (no
  // input can come).
  bool WaitMessage() override;

  // The clock: Now() reads it too.
  void SetNow(TDateTime Value);
  TDateTime Now() const;
  // Moves the clock on, delivering every timer tick on the way.
  void Advance(double Milliseconds);

  // Input at client coordinates of a control (the event goes wherever the system would send
  // it: to the window under the point or to the capture holder).
  void MouseMove(TControl* Control, int X, int Y);
  void MouseDown(TControl* Control, int X, int Y, TMouseButton Button = mbLeft, TShiftState Shift = {});
  void MouseUp(TControl* Control, int X, int Y, TMouseButton Button = mbLeft, TShiftState Shift = {});
  void Click(TControl* Control, int X, int Y, TMouseButton Button = mbLeft, TShiftState Shift = {});
  void DblClick(TControl* Control, int X, int Y, TMouseButton Button = mbLeft);
  // Press on From at (X1, Y1), move in Steps steps to (X2, Y2) of To, release there.
  void Drag(TControl* From, int X1, int Y1, TControl* To, int X2, int Y2, int Steps = 4);
  // Positive notches turn the wheel up (away from the user).
  void Wheel(TControl* Control, int X, int Y, int Notches, TShiftState Shift = {});
  void KeyDown(Word VirtKey, TShiftState Shift = {});
  void KeyUp(Word VirtKey, TShiftState Shift = {});
  // A whole key stroke with its character (Enter 13, Escape 27, Backspace 8, Tab 9, Space 32).
  void Key(Word VirtKey, TShiftState Shift = {});
  // Types UTF-8 text, one key stroke per character ("\n" as Enter).
  void Type(const std::string& Text);
  // The scroll bar of a window as the user works it: a code of SB_LINEUP ... SB_ENDSCROLL.
  void Scroll(TWinControl* Control, int Bar, int Code);
  // Drags the thumb to Pos: SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL (32-bit track position).
  void ThumbTrack(TWinControl* Control, int Bar, int Pos);
  void Focus(TWinControl* Control) { Control->SetFocus(); }
  // Runs the application's idle processing (action updates).
  void Idle();
  void ProcessMessages() { HostProcessMessages(); }
  // An action for a message loop that waits (a modal form): run in order by WaitMessage.
  void Schedule(std::function<void()> Action) { FScheduled.push_back(std::move(Action)); }

  // The cursor shown now.
  TCursor CursorId() const;
  int CursorChanges() const { return FCursorChanges; }
  // A pixel of a window's client area after the pending paints.
  COLORREF Pixel(TWinControl* Control, int X, int Y);
  // A pixel of the whole window (non-client area included).
  COLORREF WindowPixel(TWinControl* Control, int X, int Y);
  // Back to a clean state: input, queue, timers, the clock at Start.
  void Reset(TDateTime Start);

private:
  TPoint ToScreen(TControl* Control, int X, int Y);
  void Modifiers(TShiftState Shift, bool Down);
  double FMs = 0;
  TDateTime FBase = 0;
  int FCursorChanges = 0;
  std::map<HWND, TRasterCanvas*> FSurfaces;
  std::deque<std::function<void()>> FScheduled;
  // The timers the waits have moved the clock to since the last action, and the clock then.
  std::deque<std::pair<HWND, uintptr_t>> FWaitedTimers;
  double FWaitedAt = -1;
};

// The headless host in use (made and installed when no host was set); nullptr when another
// host is installed.
THeadlessHost* HeadlessHost();

}  // namespace vcl
