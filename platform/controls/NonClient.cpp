// The non-client scroll bars of a window: their geometry, painting, hit testing and the mouse
// work on them (arrows and page areas repeating while held, thumb drags), as the system does it.
#include <algorithm>

#include "controls/Host.h"
#include "controls/WinMgrImpl.h"

namespace vcl {

using namespace wm;

namespace {

// Milliseconds before a held arrow or page area repeats, then between repeats.
constexpr UINT FirstRepeatDelay = 200;
constexpr UINT RepeatInterval = 50;

// The bar work under way: one at a time, on the window holding the capture.
struct TBarTrack {
  HWND Wnd = nullptr;
  int Bar = SB_VERT;
  TBarPart Part = bpNone;
  bool Over = false;    // the mouse is over the pressed part
  int Grab = 0;         // the mouse's distance from the thumb's start along the bar
  uintptr_t Timer = 0;  // the repeat timer, 0 for none
  TPoint Mouse;         // the last mouse position, in window coordinates
};

TBarTrack& Track() {
  static auto* t = new TBarTrack();
  return *t;
}

// Along the bar: y for a vertical bar, x for a horizontal one.
int Along(int Bar, TPoint P) { return Bar == SB_VERT ? P.Y : P.X; }

// A point of the screen in a window's coordinates (its top-left corner at 0, 0).
TPoint ToWindow(HWND Wnd, TPoint Screen) {
  TRect r;
  GetWindowRect(Wnd, r);
  return {Screen.X - r.Left, Screen.Y - r.Top};
}

UINT ScrollMsg(int Bar) { return Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL; }

// Sends a scroll code; false when the window ended on the way.
bool SendScroll(HWND Wnd, int Bar, int Code, int Pos = 0) {
  SendMessage(Wnd, ScrollMsg(Bar), MAKELONG(static_cast<Word>(Code), static_cast<Word>(Pos)), 0);
  return Alive(Wnd);
}

int PartCode(TBarPart Part) {
  switch (Part) {
    case bpArrowUp: return SB_LINEUP;
    case bpArrowDown: return SB_LINEDOWN;
    case bpPageUp: return SB_PAGEUP;
    case bpPageDown: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
  }
}

void Redraw(HWND Wnd) {
  if (Alive(Wnd)) Wnd->WindowData()->FramePending = true;
}

void StopTimer(TBarTrack& T) {
  if (T.Timer) KillTimer(nullptr, T.Timer);
  T.Timer = 0;
}

void RepeatTick(uintptr_t);

// The held arrow or page area acts again when the mouse is still over it (a page area only
// until the thumb reaches the mouse).
void Repeat(TBarTrack& T) {
  if (!Alive(T.Wnd)) return;
  TBarGeometry g = BarGeometry(T.Wnd->WindowData(), T.Bar);
  bool over = BarPartAt(g, T.Bar, T.Mouse) == T.Part;
  if (over) SendScroll(T.Wnd, T.Bar, PartCode(T.Part));
}

void RepeatTick(uintptr_t) {
  TBarTrack& t = Track();
  if (!t.Wnd || !t.Timer) return;
  t.Timer = SetTimer(nullptr, t.Timer, RepeatInterval, RepeatTick);
  Repeat(t);
}

// Ends the work: no more messages, the thumb back to the position.
void Finish(TBarTrack& T) {
  StopTimer(T);
  HWND w = T.Wnd;
  T.Wnd = nullptr;
  T.Part = bpNone;
  if (Alive(w)) {
    w->WindowData()->Bars[T.Bar].Tracking = false;
    Redraw(w);
    if (M().Capture == w) ReleaseCapture();
  }
}

}  // namespace

namespace wm {

TBarGeometry BarGeometry(TWindowData* W, int Bar) {
  TBarGeometry g;
  g.Bar = BarRect(W, Bar, 0, 0);
  if (IsRectEmpty(g.Bar)) return g;
  TRect r = g.Bar;
  const TScrollBarData& b = W->Bars[Bar];
  bool vert = Bar == SB_VERT;
  int arrow = vert ? std::min(r.Width(), r.Height() / 2) : std::min(r.Height(), r.Width() / 2);
  g.ArrowUp = vert ? TRect{r.Left, r.Top, r.Right, r.Top + arrow} : TRect{r.Left, r.Top, r.Left + arrow, r.Bottom};
  g.ArrowDown = vert ? TRect{r.Left, r.Bottom - arrow, r.Right, r.Bottom} : TRect{r.Right - arrow, r.Top, r.Right, r.Bottom};
  g.Track = vert ? TRect{r.Left, r.Top + arrow, r.Right, r.Bottom - arrow} : TRect{r.Left + arrow, r.Top, r.Right - arrow, r.Bottom};
  int track = vert ? g.Track.Height() : g.Track.Width();
  int64_t range = static_cast<int64_t>(b.Max) - b.Min + 1;
  g.Span = ScrollLimit(b) - b.Min;
  if (track <= 0 || range <= 0 || g.Span <= 0) return g;
  int thumb = b.Page ? std::max<int>(8, static_cast<int>((track * static_cast<int64_t>(b.Page) * 2 + range) / (2 * range))) : 8;
  thumb = std::min(thumb, track);
  g.Travel = track - thumb;
  int pos = b.Tracking ? b.TrackPos : b.Pos;
  int off = static_cast<int>((static_cast<int64_t>(g.Travel) * (pos - b.Min) * 2 + g.Span) / (2 * static_cast<int64_t>(g.Span)));
  off = std::clamp(off, 0, g.Travel);
  g.Thumb = vert ? TRect{r.Left, g.Track.Top + off, r.Right, g.Track.Top + off + thumb}
                 : TRect{g.Track.Left + off, r.Top, g.Track.Left + off + thumb, r.Bottom};
  return g;
}

TBarPart BarPartAt(const TBarGeometry& G, int Bar, TPoint P) {
  if (!PtInRect(G.Bar, P)) return bpNone;
  if (PtInRect(G.ArrowUp, P)) return bpArrowUp;
  if (PtInRect(G.ArrowDown, P)) return bpArrowDown;
  if (IsRectEmpty(G.Thumb)) return bpNone;  // nothing to scroll: the track does nothing
  if (PtInRect(G.Thumb, P)) return bpThumb;
  return Along(Bar, P) < Along(Bar, G.Thumb.TopLeft()) ? bpPageUp : bpPageDown;
}

void PaintScrollBar(HDC DC, TWindowData* W, int Bar) {
  TBarGeometry g = BarGeometry(W, Bar);
  if (IsRectEmpty(g.Bar)) return;
  FillRect(DC, g.Bar, GetSysColorBrush(COLOR_SCROLLBAR));
  const TBarTrack& t = Track();
  TBarPart pressed = t.Wnd == W->Control && t.Bar == Bar && t.Over ? t.Part : bpNone;
  if (pressed == bpPageUp || pressed == bpPageDown) {
    TRect p = g.Track;  // the page area between the thumb and the arrow
    bool vert = Bar == SB_VERT;
    if (pressed == bpPageUp)
      (vert ? p.Bottom : p.Right) = vert ? g.Thumb.Top : g.Thumb.Left;
    else
      (vert ? p.Top : p.Left) = vert ? g.Thumb.Bottom : g.Thumb.Right;
    FillRect(DC, p, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  TRect up = g.ArrowUp, down = g.ArrowDown;
  DrawEdge(DC, up, pressed == bpArrowUp ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
  DrawEdge(DC, down, pressed == bpArrowDown ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
  if (!IsRectEmpty(g.Thumb)) {
    TRect thumb = g.Thumb;
    DrawEdge(DC, thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
}

int NcHitTest(TWinControl* C, TPoint Screen) {
  TWindowData* d = C->WindowData();
  if (!d) return HTNOWHERE;
  TPoint p = ToWindow(C, Screen);
  if (!PtInRect(WindowSize(C), p)) return HTNOWHERE;
  if (PtInRect(d->Client, p)) return HTCLIENT;
  for (int bar = SB_HORZ; bar <= SB_VERT; ++bar)
    if (d->Bars[bar].Visible && PtInRect(BarRect(d, bar, 0, 0), p)) return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
  return HTBORDER;
}

void NcBarDown(TWinControl* C, int Bar, TPoint Screen) {
  TBarTrack& t = Track();
  if (t.Wnd) Finish(t);
  TWindowData* d = C->WindowData();
  if (!d || !d->Bars[Bar].Visible) return;
  TPoint p = ToWindow(C, Screen);
  TBarGeometry g = BarGeometry(d, Bar);
  TBarPart part = BarPartAt(g, Bar, p);
  if (part == bpNone) return;
  t.Wnd = C;
  t.Bar = Bar;
  t.Part = part;
  t.Over = true;
  t.Mouse = p;
  SetCapture(C);
  Redraw(C);
  if (part == bpThumb) {
    TScrollBarData& b = d->Bars[Bar];
    t.Grab = Along(Bar, p) - Along(Bar, g.Thumb.TopLeft());
    b.TrackPos = b.Pos;
    b.Tracking = true;
    return;
  }
  t.Timer = SetTimer(nullptr, 0, FirstRepeatDelay, RepeatTick);
  if (!SendScroll(C, Bar, PartCode(part))) Finish(t);
}

bool NcBarTracking() { return Track().Wnd != nullptr; }

void NcBarMouse(TPoint Screen, bool Release) {
  TBarTrack& t = Track();
  if (!t.Wnd) return;
  HWND w = t.Wnd;
  if (!Alive(w) || M().Capture != w) {
    Finish(t);  // the capture went elsewhere: the work ends without a word
    return;
  }
  t.Mouse = ToWindow(w, Screen);
  int bar = t.Bar;
  TBarGeometry g = BarGeometry(w->WindowData(), bar);
  if (t.Part == bpThumb) {
    TScrollBarData& b = w->WindowData()->Bars[bar];
    if (!Release && g.Travel > 0) {
      int off = std::clamp(Along(bar, t.Mouse) - t.Grab - Along(bar, g.Track.TopLeft()), 0, g.Travel);
      int pos = b.Min + static_cast<int>((static_cast<int64_t>(off) * g.Span * 2 + g.Travel) / (2 * static_cast<int64_t>(g.Travel)));
      if (pos != b.TrackPos) {
        b.TrackPos = pos;
        Redraw(w);
        SendScroll(w, bar, SB_THUMBTRACK, pos);
      }
    }
    if (!Release) return;
    int pos = b.TrackPos;
    StopTimer(t);
    t.Wnd = nullptr;
    t.Part = bpNone;
    ReleaseCapture();
    Redraw(w);
    // The drag lasts until the thumb is let go, SB_THUMBPOSITION included.
    if (!SendScroll(w, bar, SB_THUMBPOSITION, pos)) return;
    w->WindowData()->Bars[bar].Tracking = false;
    SendScroll(w, bar, SB_ENDSCROLL);
    return;
  }
  bool over = BarPartAt(g, bar, t.Mouse) == t.Part;
  if (over != t.Over) {
    t.Over = over;
    Redraw(w);
  }
  if (!Release) return;
  Finish(t);
  SendScroll(w, bar, SB_ENDSCROLL);
}

void NcForgetWindow(HWND Wnd) {
  TBarTrack& t = Track();
  if (t.Wnd != Wnd) return;
  StopTimer(t);
  t.Wnd = nullptr;
  t.Part = bpNone;
}

void NcResetInput() {
  Track() = TBarTrack();
}

}  // namespace wm

}  // namespace vcl
