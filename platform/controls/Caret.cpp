// The caret: one for the program, owned by a window, blinking on a timer by inverting the
// pixels it covers in the window's client area.
#include <algorithm>

#include "controls/Host.h"
#include "controls/WinMgrImpl.h"

namespace vcl {

using namespace wm;

namespace {

constexpr UINT DefaultBlinkTime = 530;
// Blinking stops this long after the caret last moved or showed, leaving it on.
constexpr double BlinkTimeout = 5000;

struct TCaret {
  HWND Wnd = nullptr;
  TSize Size;
  TPoint Pos;
  int HideCount = 1;  // shown at 0
  bool On = false;    // its pixels are inverted now
  uintptr_t Timer = 0;
  double LastMove = 0;
  UINT BlinkTime = DefaultBlinkTime;
};

TCaret& Caret() {
  static auto* c = new TCaret();
  return *c;
}

// Inverts the caret's pixels (its second inversion puts them back).
void Invert(TCaret& C) {
  if (!Alive(C.Wnd) || C.Size.cx <= 0 || C.Size.cy <= 0) return;
  TDCGuard dc(C.Wnd);
  if (!dc.DC()) return;
  TRect client;
  GetClientRect(C.Wnd, client);
  TRect r{C.Pos.X, C.Pos.Y, C.Pos.X + C.Size.cx, C.Pos.Y + C.Size.cy};
  if (!IntersectRect(r, r, client)) return;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) SetPixel(dc, x, y, ~GetPixel(dc, x, y) & 0xFFFFFF);
}

void SetOn(TCaret& C, bool On) {
  if (C.On == On) return;
  Invert(C);
  C.On = On;
}

void StopBlink(TCaret& C) {
  if (C.Timer) KillTimer(nullptr, C.Timer);
  C.Timer = 0;
}

void BlinkTick(uintptr_t) {
  TCaret& c = Caret();
  if (!c.Wnd || c.HideCount > 0) {
    StopBlink(c);
    return;
  }
  if (WindowHost()->Milliseconds() - c.LastMove >= BlinkTimeout) {
    StopBlink(c);
    SetOn(c, true);
    return;
  }
  SetOn(c, !c.On);
}

// The caret shows now, its blink starting over (as after a move).
void Restart(TCaret& C) {
  C.LastMove = WindowHost()->Milliseconds();
  if (!C.Wnd || C.HideCount > 0) return;
  SetOn(C, true);
  C.Timer = SetTimer(nullptr, C.Timer, C.BlinkTime, BlinkTick);
}

bool Owns(HWND Wnd) { return Caret().Wnd && (!Wnd || Caret().Wnd == Wnd); }

}  // namespace

bool CreateCaret(HWND Wnd, HBITMAP Bitmap, int Width, int Height) {
  if (!Alive(Wnd)) return false;
  DestroyCaret();
  TCaret& c = Caret();
  c.Wnd = Wnd;
  c.Size = {Width > 0 ? Width : GetSystemMetrics(SM_CXBORDER), Height > 0 ? Height : GetSystemMetrics(SM_CYBORDER)};
  c.Pos = {};
  c.HideCount = 1;
  c.On = false;
  return true;
}

bool DestroyCaret() {
  TCaret& c = Caret();
  if (!c.Wnd) return false;
  SetOn(c, false);
  StopBlink(c);
  c.Wnd = nullptr;
  c.HideCount = 1;
  return true;
}

bool SetCaretPos(int X, int Y) {
  TCaret& c = Caret();
  if (!c.Wnd) return false;
  if (c.Pos.X == X && c.Pos.Y == Y) return true;
  SetOn(c, false);
  c.Pos = {X, Y};
  if (c.HideCount == 0) Restart(c);
  return true;
}

bool GetCaretPos(TPoint& P) {
  if (!Caret().Wnd) return false;
  P = Caret().Pos;
  return true;
}

bool ShowCaret(HWND Wnd) {
  if (!Owns(Wnd)) return false;
  TCaret& c = Caret();
  if (c.HideCount == 0) return true;
  if (--c.HideCount == 0) Restart(c);
  return true;
}

bool HideCaret(HWND Wnd) {
  if (!Owns(Wnd)) return false;
  TCaret& c = Caret();
  if (++c.HideCount == 1) {
    SetOn(c, false);
    StopBlink(c);
  }
  return true;
}

UINT GetCaretBlinkTime() { return Caret().BlinkTime; }

bool SetCaretBlinkTime(UINT MSeconds) {
  if (MSeconds == 0) return false;
  Caret().BlinkTime = MSeconds;
  if (Caret().Timer) Restart(Caret());
  return true;
}

namespace wm {

bool CaretBeforePaint(HWND Wnd) {
  TCaret& c = Caret();
  if (c.Wnd != Wnd || !c.On) return false;
  SetOn(c, false);
  return true;
}

void CaretAfterPaint(HWND Wnd, bool WasOn) {
  TCaret& c = Caret();
  if (WasOn && c.Wnd == Wnd && c.HideCount == 0) SetOn(c, true);
}

void CaretForgetWindow(HWND Wnd) {
  TCaret& c = Caret();
  if (c.Wnd != Wnd) return;
  StopBlink(c);
  c.Wnd = nullptr;  // its pixels went with the window
  c.On = false;
  c.HideCount = 1;
}

void CaretResetInput() { Caret() = TCaret(); }

}  // namespace wm

}  // namespace vcl
