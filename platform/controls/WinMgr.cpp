// The window manager's window table: windows and their frames, device contexts, the default
// window procedure, message functions, scroll bars, focus, capture, cursors and the keyboard.
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "controls/Forms.h"
#include "controls/Host.h"
#include "controls/WinMgrImpl.h"
#include "controls/SystemBridge.h"

namespace vcl {

using namespace wm;

namespace wm {

// The manager is allocated once and never deleted, so it stays usable even from destructors that
// run while the program exits.
TManager& M() {
  static TManager* m = new TManager();
  return *m;
}

// Checks null first, then looks the pointer up in the handle set without dereferencing it.
bool Alive(HWND Wnd) { return Wnd && M().Table.count(Wnd) != 0; }

// Device contexts handed out for windows, with the window they belong to.
std::vector<std::pair<HDC, HWND>>& OpenDCs() {
  // Leaked on purpose for the same reason as the manager, so release hooks can still reach it late
  // in shutdown.
  static auto* v = new std::vector<std::pair<HDC, HWND>>();
  return *v;
}

// A window-coordinate rectangle at the origin; negative sizes become 0 so later width and height
// maths never go negative.
TRect WindowSize(TWinControl* C) { return {0, 0, std::max(0, C->Width()), std::max(0, C->Height())}; }

// A page of 0 counts as 1. Example: Max 100, Page 10 gives 100 - 9 = 91; Page 0 gives 100.
int ScrollLimit(const TScrollBarData& B) {
  int page = static_cast<int>(B.Page);
  return B.Max - std::max(page - 1, 0);
}

// Bars sit just outside the client rectangle, because DefaultClient removed their room from it.
// With client {4,23,179,146} the right-hand vertical bar is {179,23,196,146}, and the horizontal
// bar spans only the client's width.
TRect BarRect(TWindowData* W, int Bar, int Width, int Height) {
  TRect c = W->Client;
  int sx = GetSystemMetrics(SM_CXVSCROLL), sy = GetSystemMetrics(SM_CYHSCROLL);
  if (Bar == SB_VERT) {
    bool left = W->ExStyle & WS_EX_LEFTSCROLLBAR;
    return left ? TRect{c.Left - sx, c.Top, c.Left, c.Bottom} : TRect{c.Right, c.Top, c.Right + sx, c.Bottom};
  }
  return {c.Left, c.Bottom, c.Right, c.Bottom + sy};
}

// Built from the manager's recorded button and modifier state, not from a live device.
WPARAM MouseKeys() {
  TManager& m = M();
  WPARAM k = 0;
  if (m.Buttons[mbLeft]) k |= MK_LBUTTON;
  if (m.Buttons[mbRight]) k |= MK_RBUTTON;
  if (m.Buttons[mbMiddle]) k |= MK_MBUTTON;
  if (m.Shift) k |= MK_SHIFT;
  if (m.Ctrl) k |= MK_CONTROL;
  return k;
}

// Client point of a screen point in a window.
TPoint ToClient(HWND Wnd, TPoint P) {
  // P is a copy, so the caller's point is untouched; for a null window it comes back unchanged.
  ScreenToClient(Wnd, P);
  return P;
}

}  // namespace wm

namespace {

// A canvas back end drawing on a window's surface with a Cairo context of its own.
class TSurfaceBackend : public TCanvasBackend {
public:
  // Shares the window canvas's image surface, taking its own reference so either side can be
  // destroyed first. Its own Cairo context keeps this context's clip and transform off the
  // window's canvas. Without a surface, Context() returns null.
  TSurfaceBackend(TCanvas* Surface) : FSurface(Surface->Backend()->ImageSurface()) {
    FBounds = Surface->Backend()->Bounds();
    FDpi = Surface->Backend()->PixelsPerInch();
    if (FSurface) {
      cairo_surface_reference(FSurface);
      FContext = cairo_create(FSurface);
      cairo_set_antialias(FContext, CAIRO_ANTIALIAS_NONE);
    }
  }
  // The context is destroyed before the surface reference it draws on.
  ~TSurfaceBackend() override {
    if (FContext) cairo_destroy(FContext);
    if (FSurface) cairo_surface_destroy(FSurface);
  }
  // Copies would destroy the same context and surface twice.
  TSurfaceBackend(const TSurfaceBackend&) = delete;
  TSurfaceBackend& operator=(const TSurfaceBackend&) = delete;
  cairo_t* Context() override { return FContext; }
  int PixelsPerInch() const override { return FDpi; }
  TRect Bounds() const override { return FBounds; }
  cairo_surface_t* ImageSurface() override { return FSurface; }
  TPoint BrushOrigin() const override { return FBrushOrigin; }
  void SetBrushOrigin(TPoint Value) { FBrushOrigin = Value; }

private:
  TPoint FBrushOrigin;
  cairo_surface_t* FSurface = nullptr;
  cairo_t* FContext = nullptr;
  TRect FBounds;
  int FDpi = 96;
};

// The frame a window's styles give, within the window rectangle R.
TRect DefaultClient(DWORD Style, DWORD ExStyle, TRect R, bool HBar, bool VBar) {
  // Frame styles are tried in order: thick, then dialog, then border. Example:
  // WS_THICKFRAME|WS_CAPTION, 200x150, vertical bar on the right: inflate by -4 gives
  // {4,4,196,146}, the caption gives {4,23,196,146}, the bar gives {4,23,179,146}.
  int frame = 0;
  if (Style & WS_THICKFRAME)
    frame = GetSystemMetrics(SM_CXFRAME);
  else if ((Style & WS_DLGFRAME) || (ExStyle & WS_EX_DLGMODALFRAME))
    frame = GetSystemMetrics(SM_CXDLGFRAME);
  else if (Style & WS_BORDER)
    frame = GetSystemMetrics(SM_CXBORDER);
  InflateRect(R, -frame, -frame);
  // Every bit of WS_CAPTION must be set; one of them alone adds no caption.
  if ((Style & WS_CAPTION) == WS_CAPTION) R.Top += GetSystemMetrics(SM_CYCAPTION);
  if (ExStyle & WS_EX_CLIENTEDGE) InflateRect(R, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
  if (VBar) {
    if (ExStyle & WS_EX_LEFTSCROLLBAR)
      R.Left += GetSystemMetrics(SM_CXVSCROLL);
    else
      R.Right -= GetSystemMetrics(SM_CXVSCROLL);
  }
  if (HBar) R.Bottom -= GetSystemMetrics(SM_CYHSCROLL);
  // Windows too small for their frame get an empty client rather than an inverted one.
  if (R.Right < R.Left) R.Right = R.Left;
  if (R.Bottom < R.Top) R.Bottom = R.Top;
  return R;
}

// The system's default painting of a window's frame.
void DefaultNCPaint(TWinControl* C) {
  TWindowData* W = C->WindowData();
  TDCGuard dc(C, true);
  TRect r = WindowSize(C);
  // The raised edge is drawn with BF_MIDDLE, which fills the whole window, so the caption, client
  // edge and bars must be drawn after it.
  if (W->Style & WS_THICKFRAME || W->Style & WS_DLGFRAME || W->ExStyle & WS_EX_DLGMODALFRAME) {
    TRect f = r;
    DrawEdge(dc, f, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  } else if (W->Style & WS_BORDER) {
    FrameRect(dc, r, GetSysColorBrush(COLOR_WINDOWFRAME));
  }
  if ((W->Style & WS_CAPTION) == WS_CAPTION) {
    // Example: thick frame, 200 wide: cap = {4, 4, 196, 22}.
    int frame = W->Style & WS_THICKFRAME ? GetSystemMetrics(SM_CXFRAME) : GetSystemMetrics(SM_CXDLGFRAME);
    TRect cap{frame, frame, r.Right - frame, frame + GetSystemMetrics(SM_CYCAPTION) - 1};
    FillRect(dc, cap, GetSysColorBrush(COLOR_ACTIVECAPTION));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    TRect t = cap;
    t.Left += 4;
    DrawTextA(dc, C->Caption(), t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (W->ExStyle & WS_EX_CLIENTEDGE) {
    // The sunken edge wraps the client and any visible bars. This mirrors DefaultClient, which
    // took off the edge before the bars.
    TRect e = W->Client;
    InflateRect(e, GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
    if (W->Bars[SB_VERT].Visible) {
      if (W->ExStyle & WS_EX_LEFTSCROLLBAR)
        e.Left -= GetSystemMetrics(SM_CXVSCROLL);
      else
        e.Right += GetSystemMetrics(SM_CXVSCROLL);
    }
    if (W->Bars[SB_HORZ].Visible) e.Bottom += GetSystemMetrics(SM_CYHSCROLL);
    DrawEdge(dc, e, EDGE_SUNKEN, BF_RECT);
  }
  // Drawn last so the bars sit over the frame fill.
  for (int bar = SB_HORZ; bar <= SB_VERT; ++bar)
    if (W->Bars[bar].Visible) PaintScrollBar(dc, W, bar);
}

}  // namespace

namespace wm {

void EnsureHooks() {
  static bool done = false;
  if (done) return;
  done = true;
  // The release hook returns 0 for a context not in OpenDCs, such as one already released or freed
  // with its window. So a second release never frees it again.
  SetWindowDCHooks([](HWND Wnd, bool Whole) -> HDC { return WmGetDC(Wnd, Whole); },
                   [](HWND Wnd, HDC DC) -> int {
                     auto& v = OpenDCs();
                     auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.first == DC; });
                     if (it == v.end()) return 0;
                     v.erase(it);
                     DC->Free();
                     return 1;
                   });
  // The first function reports whether work waits. When PaintOnly is set, it counts only visible
  // windows with a pending frame or update; otherwise it only checks the queue.
  InstallQueueBridge([](bool PaintOnly) {
    if (PaintOnly) {
      for (TWinControl* w : M().Windows) {
        TWindowData* d = w->WindowData();
        if (d && (d->FramePending || d->UpdatePending) && (d->Style & WS_VISIBLE)) return true;
      }
      return false;
    }
    return !M().Queue.empty();
  }, [] { return PaintOne(); });
}

}  // namespace wm

// --- windows -----------------------------------------------------------------------------------

void WmCreateWindow(TWinControl* C, const TCreateParams& P) {
  WindowHost();
  auto* d = new TWindowData();
  d->Control = C;
  // The window starts hidden whatever P asks; WS_VISIBLE is set elsewhere.
  d->Style = P.Style & ~WS_VISIBLE;
  d->ExStyle = P.ExStyle;
  d->ClassStyle = P.WindowClassStyle;
  // From here on the bars' Visible flags, not the style bits, decide the scroll styles (see
  // GetWindowLong).
  d->Bars[SB_HORZ].Visible = (P.Style & WS_HSCROLL) != 0;
  d->Bars[SB_VERT].Visible = (P.Style & WS_VSCROLL) != 0;
  // The initial client is the whole window, so WmCalcFrame sees a change when the frame shrinks
  // it.
  d->Client = WindowSize(C);
  C->FWindow = d;
  // Registered before any message, because SendMessage drops messages to windows not in Table.
  M().Windows.push_back(C);
  M().Table.insert(C);
  if (!C->Parent()) M().TopLevels.push_back(C);
  // The client is known before WM_CREATE, and WM_SIZE follows it.
  WmCalcFrame(C);
  d->FramePending = true;
  SendMessage(C, WM_CREATE);
  WmSendSize(C);
}

void WmDestroyWindow(TWinControl* C) {
  TWindowData* d = C->FWindow;
  if (!d) return;
  TManager& m = M();
  // Every manager reference to the window is dropped before it leaves the table.
  if (m.Focus == C) m.Focus = nullptr;  // a window that ends gets no focus messages
  if (m.Capture == C) m.Capture = nullptr;
  if (m.LastDownWnd == C) m.LastDownWnd = nullptr;  // a later window at this address gets no double-click
  NcForgetWindow(C);
  CaretForgetWindow(C);
  if (m.CaptureControl && m.CaptureControl->OwnerWindow() == C) m.CaptureControl = nullptr;
  m.Timers.erase(std::remove_if(m.Timers.begin(), m.Timers.end(), [&](const TTimerRec& t) { return t.Wnd == C; }),
                 m.Timers.end());
  // Queued messages for the window stay in the queue with a null window instead of being erased.
  for (TQueued& q : m.Queue)
    if (q.Wnd == C) q.Wnd = nullptr;
  m.Windows.erase(std::remove(m.Windows.begin(), m.Windows.end(), C), m.Windows.end());
  m.Table.erase(C);
  m.TopLevels.erase(std::remove(m.TopLevels.begin(), m.TopLevels.end(), C), m.TopLevels.end());
  // Contexts still open for the window are freed here, so a later ReleaseDC on them returns 0.
  auto& dcs = OpenDCs();
  for (auto it = dcs.begin(); it != dcs.end();) {
    if (it->second == C) {
      it->first->Free();
      it = dcs.erase(it);
    } else {
      ++it;
    }
  }
  WindowHost()->WindowDestroyed(C);
  // Nulled before the delete so WindowData() reads null from now on.
  C->FWindow = nullptr;
  delete d;
}

bool WmCalcFrame(TWinControl* C) {
  TWindowData* d = C->WindowData();
  TRect before = d->Client;
  TNCCalcSizeParams params;
  params.rgrc[0] = C->BoundsRect();
  params.rgrc[1] = params.rgrc[0];
  params.rgrc[2] = params.rgrc[0];
  // All three rectangles start as the bounds in parent coordinates; the handler shrinks rgrc[0] to
  // the client.
  C->Perform(WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&params));
  // The WM_NCCALCSIZE handler may have destroyed the window, and d with it, so nothing more is
  // touched then.
  if (!C->WindowData()) return false;
  TRect c = params.rgrc[0];
  // Example: bounds {10,20,210,170} and result {14,43,189,166} give the client {4,23,179,146} in
  // window coordinates.
  OffsetRect(c, -C->Left(), -C->Top());
  d->Client = c;
  d->FramePending = true;
  // Only a size change repaints the whole client with erase. A client that only moves, such as a
  // bar switching sides, just repaints the frame.
  if (before.Width() != c.Width() || before.Height() != c.Height()) {
    d->UpdatePending = true;
    d->Erase = true;
    d->Update = {0, 0, c.Width(), c.Height()};
    return true;
  }
  return false;
}

void WmSendSize(TWinControl* C) {
  if (!C->WindowData()) return;
  TRect c = C->WindowData()->Client;
  // Width in the low word and height in the high word, with negatives sent as 0.
  SendMessage(C, WM_SIZE, SIZE_RESTORED, static_cast<LPARAM>(MAKELONG(static_cast<Word>(std::max(0, c.Width())),
                                                                    static_cast<Word>(std::max(0, c.Height())))));
}

void FrameChanged(HWND Wnd) {
  if (!Alive(Wnd)) return;
  // WM_SIZE is sent only when WmCalcFrame reports a change of size.
  if (WmCalcFrame(Wnd)) WmSendSize(Wnd);
}

void WmControlDestroying(TControl* C) {
  DragCancelFor(C);
  WmForgetControl(C);
  if (M().CaptureControl == C) {
    // The window held the mouse for this control only.
    if (M().Capture == C->OwnerWindow()) M().Capture = nullptr;
    M().CaptureControl = nullptr;
  }
}

TControl* WmCaptureControl() { return M().CaptureControl; }
void WmSetCaptureControl(TControl* C) { M().CaptureControl = C; }

void WmForgetControl(TControl* C) {
  if (M().MouseControl == C) M().MouseControl = nullptr;
}

HDC WmGetDC(TWinControl* C, bool WholeWindow) {
  if (!Alive(C)) return nullptr;
  TRect w = WindowSize(C);
  // The surface covers the whole window; a client context narrows it below.
  TCanvas* surface = WindowHost()->Surface(C, w.Width(), w.Height());
  auto* backend = new TSurfaceBackend(surface);
  HDC dc = New<TCanvas>(static_cast<TCanvasBackend*>(backend));
  if (!WholeWindow) {
    TRect c = C->WindowData()->Client;
    backend->SetBrushOrigin(c.TopLeft());  // patterns of a client context start at the client's corner
    // With origin {-4,-23}, client point (0,0) lands on window pixel (4,23). The clip then limits
    // drawing to the client's size.
    dc->SetWindowOrg({-c.Left, -c.Top});
    dc->IntersectClip({0, 0, c.Width(), c.Height()});
  }
  // Recorded so that ReleaseDC or the window's destruction frees it.
  OpenDCs().push_back({dc, C});
  return dc;
}

void WmPaintNow(TWinControl* C) {
  TWindowData* d = C->WindowData();
  if (!d) return;
  if (d->FramePending) {
    // Cleared before the send, so a WM_NCPAINT handler that asks for another frame paint keeps its
    // request.
    d->FramePending = false;
    SendMessage(C, WM_NCPAINT, 1);
  }
  // WM_NCPAINT may destroy the window; WindowData() is re-read before d is used again.
  if (C->WindowData() && d->UpdatePending) {
    bool caret = CaretBeforePaint(C);
    SendMessage(C, WM_PAINT);
    // The caret comes back only if painting left the window alive.
    if (Alive(C)) CaretAfterPaint(C, caret);
  }
}

// The system's default handling of a message for a window.
void DefWindowProc(TWinControl* C, TMessage& Msg) {
  TWindowData* d = C->WindowData();
  switch (Msg.Msg) {
    case WM_NCCALCSIZE: {
      auto* p = reinterpret_cast<TNCCalcSizeParams*>(Msg.LParam);
      // Before the window exists (d null), the control's own styles and scroll style bits decide
      // the frame.
      DWORD style = d ? d->Style : C->WindowStyle();
      DWORD ex = d ? d->ExStyle : C->WindowExStyle();
      bool h = d ? d->Bars[SB_HORZ].Visible : (style & WS_HSCROLL) != 0;
      bool v = d ? d->Bars[SB_VERT].Visible : (style & WS_VSCROLL) != 0;
      TRect r = p->rgrc[0];
      // Computed at the origin and shifted back, so the result stays in the caller's coordinates.
      TRect local = DefaultClient(style, ex, {0, 0, r.Width(), r.Height()}, h, v);
      OffsetRect(local, r.Left, r.Top);
      p->rgrc[0] = local;
      Msg.Result = 0;
      break;
    }
    case WM_NCPAINT:
      if (d) DefaultNCPaint(C);
      break;
    case WM_NCHITTEST:
      // The low and high words are read as signed 16 bits, so points left of or above the screen
      // origin stay negative.
      Msg.Result = NcHitTest(C, {static_cast<SmallInt>(Msg.LParamLo()), static_cast<SmallInt>(Msg.LParamHi())});
      break;
    case WM_NCLBUTTONDOWN:
      if (d && (Msg.WParam == HTVSCROLL || Msg.WParam == HTHSCROLL))
        NcBarDown(C, Msg.WParam == HTVSCROLL ? SB_VERT : SB_HORZ,
                  {static_cast<SmallInt>(Msg.LParamLo()), static_cast<SmallInt>(Msg.LParamHi())});
      Msg.Result = 0;
      break;
    case WM_PAINT:
      if (d) {
        // The default paint validates everything: both pending flags are cleared.
        d->UpdatePending = false;
        d->Erase = false;
      }
      break;
    case WM_ERASEBKGND:
      Msg.Result = 0;
      break;
    case WM_SETCURSOR: {
      TWinControl* parent = C->Parent();
      // The parent is asked first; a nonzero answer means it set the cursor.
      if (parent && parent->HandleAllocated() && SendMessage(parent, WM_SETCURSOR, Msg.WParam, Msg.LParam)) {
        Msg.Result = 1;
        break;
      }
      // The low word of LParam is the hit-test code; the arrow is set only over the client area.
      if (static_cast<SmallInt>(LOWORD(static_cast<uintptr_t>(Msg.LParam))) == HTCLIENT)
        SetCursor(Screen()->Cursors(crArrow));
      Msg.Result = 0;
      break;
    }
    case WM_MOUSEWHEEL: {
      TWinControl* parent = C->Parent();
      // Unhandled wheel messages climb the parent chain until a parent answers or none is left.
      Msg.Result = parent && parent->HandleAllocated() ? SendMessage(parent, Msg.Msg, Msg.WParam, Msg.LParam) : 0;
      break;
    }
    // No default action; Result is left as it came.
    case WM_CLOSE:
      break;
    default:
      Msg.Result = 0;
      break;
  }
}

// --- message functions --------------------------------------------------------------------------

LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // Synchronous: runs the window procedure now. A dead handle returns 0 without touching the
  // object.
  if (!Alive(Wnd)) return 0;
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  Wnd->MainWndProc(m);
  return m.Result;
}

bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // A null window is allowed and queued as a message with no window.
  if (Wnd && !Alive(Wnd)) return false;
  TQueued q;
  q.Wnd = Wnd;
  q.Msg.Msg = Msg;
  q.Msg.WParam = WParam;
  q.Msg.LParam = LParam;
  M().Queue.push_back(std::move(q));
  return true;
}

bool IsWindow(HWND Wnd) { return Alive(Wnd); }
bool IsWindowVisible(HWND Wnd) {
  // Every window up the parent chain must be alive and carry WS_VISIBLE. The walk stops at a
  // parentless window.
  for (HWND w = Wnd; w; w = w->Parent()) {
    if (!Alive(w) || !(w->WindowData()->Style & WS_VISIBLE)) return false;
  }
  return true;
}
UINT GetDoubleClickTime() { return M().DoubleClickTime; }
bool SetDoubleClickTime(UINT Interval) {
  // An interval of 0 restores the 500 ms default.
  M().DoubleClickTime = Interval ? Interval : 500;
  return true;
}

int GetSystemMetrics(int Index) {
  switch (Index) {
    case SM_CXSCREEN: return WindowHost()->ScreenRect().Width();
    case SM_CYSCREEN: return WindowHost()->ScreenRect().Height();
    // Fixed metrics; only the screen size comes from the host.
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CXHSCROLL: case SM_CYVSCROLL: return 17;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CYCURSOR: return 32;
    default: return 0;
  }
}

bool InvalidateRect(HWND Wnd, const TRect* Rect, bool Erase) {
  if (!Alive(Wnd)) return false;
  TWindowData* d = Wnd->WindowData();
  TRect all{0, 0, d->Client.Width(), d->Client.Height()};
  TRect r = all;
  // The rectangle is clipped to the client; one wholly outside it adds nothing but still returns
  // true.
  if (Rect && !IntersectRect(r, *Rect, all)) return true;
  // Updates accumulate: pending {0,0,10,10} plus {20,5,30,15} gives {0,0,30,15}.
  if (d->UpdatePending)
    UnionRect(d->Update, d->Update, r);
  else
    d->Update = r;
  d->UpdatePending = true;
  // Erase stays set once asked until a paint clears it.
  d->Erase = d->Erase || Erase;
  return true;
}

bool ValidateRect(HWND Wnd, const TRect* Rect) {
  if (!Alive(Wnd)) return false;
  // Rect is not consulted: the whole pending update is dropped, and Erase is left as it was.
  Wnd->WindowData()->UpdatePending = false;
  return true;
}

bool UpdateWindow(HWND Wnd) {
  if (!Alive(Wnd)) return false;
  TWindowData* d = Wnd->WindowData();
  // Paints synchronously, and only when something is pending and the window is visible up its
  // chain.
  if (d->UpdatePending && IsWindowVisible(Wnd)) WmPaintNow(Wnd);
  return true;
}

bool GetUpdateRect(HWND Wnd, TRect& Rect) {
  if (!Alive(Wnd) || !Wnd->WindowData()->UpdatePending) {
    Rect = {};
    return false;
  }
  Rect = Wnd->WindowData()->Update;
  return true;
}

bool GetClientRect(HWND Wnd, TRect& Rect) {
  if (!Alive(Wnd)) return false;
  TRect c = Wnd->WindowData()->Client;
  Rect = {0, 0, c.Width(), c.Height()};
  return true;
}

namespace {
// Screen position of a window's top-left corner.
TPoint WindowOrigin(HWND Wnd) {
  // Left and Top are relative to the parent's client area, or to the host window's client area
  // when there is no parent. Otherwise they are taken as screen coordinates.
  TPoint p{Wnd->Left(), Wnd->Top()};
  if (TWinControl* parent = Wnd->Parent()) {
    TPoint o = parent->ClientOrigin();
    p.X += o.X;
    p.Y += o.Y;
  } else if (HWND host = Wnd->ParentWindow()) {
    TPoint o = host->ClientOrigin();
    p.X += o.X;
    p.Y += o.Y;
  }
  return p;
}
}  // namespace

bool GetWindowRect(HWND Wnd, TRect& Rect) {
  if (!Wnd) return false;
  TPoint o = WindowOrigin(Wnd);
  Rect = {o.X, o.Y, o.X + Wnd->Width(), o.Y + Wnd->Height()};
  return true;
}

bool ClientToScreen(HWND Wnd, TPoint& P) {
  if (!Wnd) return false;
  TPoint o = Wnd->ClientOrigin();
  P.X += o.X;
  P.Y += o.Y;
  return true;
}

bool ScreenToClient(HWND Wnd, TPoint& P) {
  if (!Wnd) return false;
  TPoint o = Wnd->ClientOrigin();
  P.X -= o.X;
  P.Y -= o.Y;
  return true;
}

namespace {
HWND ChildFromPoint(HWND Parent, const TPoint& Screen) {
  // Walks from the last control back, so the later of overlapping siblings wins. It skips
  // non-windowed and hidden controls and recurses to the deepest window.
  for (int i = Parent->ControlCount() - 1; i >= 0; --i) {
    auto* w = dynamic_cast<TWinControl*>(Parent->Controls(i));
    if (!w || !Alive(w) || !(w->WindowData()->Style & WS_VISIBLE)) continue;
    TRect r;
    GetWindowRect(w, r);
    if (PtInRect(r, Screen)) return ChildFromPoint(w, Screen);
  }
  return Parent;
}
}  // namespace

HWND WindowFromPoint(const TPoint& P) {
  auto& tops = M().TopLevels;
  // TopLevels lists the topmost window last, so the reverse walk meets it first.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    HWND w = *it;
    if (!(w->WindowData()->Style & WS_VISIBLE)) continue;
    TRect r;
    GetWindowRect(w, r);
    if (PtInRect(r, P)) return ChildFromPoint(w, P);
  }
  return nullptr;
}

DWORD GetWindowLong(HWND Wnd, int Index) {
  if (!Alive(Wnd)) return 0;
  TWindowData* d = Wnd->WindowData();
  DWORD style = d->Style;
  // The scroll bits report the bars' current visibility. Any index other than GWL_EXSTYLE returns
  // the style.
  if (d->Bars[SB_HORZ].Visible) style |= WS_HSCROLL; else style &= ~WS_HSCROLL;
  if (d->Bars[SB_VERT].Visible) style |= WS_VSCROLL; else style &= ~WS_VSCROLL;
  return Index == GWL_EXSTYLE ? d->ExStyle : style;
}

// --- scroll bars ---------------------------------------------------------------------------------

namespace {
bool ShowBar(HWND Wnd, int Bar, bool Show) {
  TScrollBarData& b = Wnd->WindowData()->Bars[Bar];
  if (b.Visible == Show) return false;
  b.Visible = Show;
  // Recomputing the frame can send WM_NCCALCSIZE and WM_SIZE, whose handlers may destroy the
  // window; callers recheck Alive afterwards.
  FrameChanged(Wnd);
  return true;
}
}  // namespace

int SetScrollInfo(HWND Wnd, int Bar, const TScrollInfo& Info, bool Redraw) {
  if (!Alive(Wnd) || (Bar != SB_HORZ && Bar != SB_VERT)) return 0;
  TScrollBarData& b = Wnd->WindowData()->Bars[Bar];
  if (Info.fMask & SIF_RANGE) {
    b.Min = Info.nMin;
    // A Max below Min is raised to Min.
    b.Max = std::max(Info.nMin, Info.nMax);
  }
  if (Info.fMask & SIF_PAGE) b.Page = Info.nPage;
  // Computed in 64 bits so extreme Min and Max cannot overflow.
  int64_t range = static_cast<int64_t>(b.Max) - b.Min + 1;
  if (static_cast<int64_t>(b.Page) > range) b.Page = static_cast<UINT>(range);
  if (Info.fMask & SIF_POS) b.Pos = Info.nPos;
  // Example: Min 0, Max 100, Page 20 gives limit 81, so Pos 95 becomes 81. With Min 50, Max 60,
  // Page 11, ScrollLimit gives 50, kept at Min.
  int limit = std::max(b.Min, ScrollLimit(b));
  b.Pos = std::clamp(b.Pos, b.Min, limit);
  // While the user drags the thumb the track position stays the drag's.
  b.TrackPos = b.Tracking ? std::clamp(b.TrackPos, b.Min, limit) : b.Pos;
  // A bar is needed only when the page is smaller than the range; with Page 101 on 0..100 it hides
  // unless SIF_DISABLENOSCROLL is set.
  bool needed = b.Max > b.Min && static_cast<int64_t>(b.Page) < range;
  // Visibility is re-decided only when the range or page is given; position-only calls never show
  // or hide a bar.
  if (Info.fMask & (SIF_RANGE | SIF_PAGE)) {
    bool show = needed || (Info.fMask & SIF_DISABLENOSCROLL);
    ShowBar(Wnd, Bar, show);
  }
  // Redraw only marks the frame for painting later.
  if (Redraw && Alive(Wnd)) Wnd->WindowData()->FramePending = true;
  // Returns the clamped position, or 0 when the window died during the frame change.
  return Alive(Wnd) ? Wnd->WindowData()->Bars[Bar].Pos : 0;
}

bool GetScrollInfo(HWND Wnd, int Bar, TScrollInfo& Info) {
  if (!Alive(Wnd) || (Bar != SB_HORZ && Bar != SB_VERT)) return false;
  const TScrollBarData& b = Wnd->WindowData()->Bars[Bar];
  if (Info.fMask & SIF_RANGE) {
    Info.nMin = b.Min;
    Info.nMax = b.Max;
  }
  if (Info.fMask & SIF_PAGE) Info.nPage = b.Page;
  if (Info.fMask & SIF_POS) Info.nPos = b.Pos;
  if (Info.fMask & SIF_TRACKPOS) Info.nTrackPos = b.TrackPos;
  return true;
}

int SetScrollPos(HWND Wnd, int Bar, int Pos, bool Redraw) {
  // The returned value is the position before the change.
  int old = GetScrollPos(Wnd, Bar);
  TScrollInfo si;
  si.fMask = SIF_POS;
  si.nPos = Pos;
  SetScrollInfo(Wnd, Bar, si, Redraw);
  return old;
}

int GetScrollPos(HWND Wnd, int Bar) {
  TScrollInfo si;
  si.fMask = SIF_POS;
  return GetScrollInfo(Wnd, Bar, si) ? si.nPos : 0;
}

bool SetScrollRange(HWND Wnd, int Bar, int Min, int Max, bool Redraw) {
  TScrollInfo si;
  si.fMask = SIF_RANGE;
  si.nMin = Min;
  si.nMax = Max;
  return SetScrollInfo(Wnd, Bar, si, Redraw) >= 0 && Alive(Wnd);
}

bool ShowScrollBar(HWND Wnd, int Bar, bool Show) {
  if (!Alive(Wnd)) return false;
  if (Bar == SB_BOTH) {
    ShowBar(Wnd, SB_HORZ, Show);
    // The vertical bar is touched only if the window survived the horizontal bar's frame change.
    // Other bar values do nothing but still return true.
    if (Alive(Wnd)) ShowBar(Wnd, SB_VERT, Show);
  } else if (Bar == SB_HORZ || Bar == SB_VERT) {
    ShowBar(Wnd, Bar, Show);
  }
  return true;
}

bool ScrollBarVisible(HWND Wnd, int Bar) {
  return Alive(Wnd) && (Bar == SB_HORZ || Bar == SB_VERT) && Wnd->WindowData()->Bars[Bar].Visible;
}

bool ScrollBarTracking(HWND Wnd, int Bar) {
  return Alive(Wnd) && (Bar == SB_HORZ || Bar == SB_VERT) && Wnd->WindowData()->Bars[Bar].Tracking;
}

// --- focus, capture, cursor, keyboard ------------------------------------------------------------

HWND SetFocus(HWND Wnd) {
  TManager& m = M();
  HWND old = m.Focus;
  if (Wnd == old) return old;
  // A dead window or one being destroyed is refused, and focus stays where it was.
  if (Wnd && (!Alive(Wnd) || Wnd->ComponentState().Contains(csDestroying))) return old;
  // Focus changes before WM_KILLFOCUS, so the losing window's handler already sees the new focus.
  m.Focus = Wnd;
  if (Alive(old) && !old->ComponentState().Contains(csDestroying))
    SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Wnd));
  // Skipped if the WM_KILLFOCUS handler moved focus somewhere else.
  if (Wnd && m.Focus == Wnd) SendMessage(Wnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old));
  return old;
}

HWND GetFocus() { return M().Focus; }

HWND SetCapture(HWND Wnd) {
  HWND old = M().Capture;
  // A dead handle releases capture; CaptureControl is left alone.
  M().Capture = Alive(Wnd) ? Wnd : nullptr;
  return old;
}

bool ReleaseCapture() {
  M().Capture = nullptr;
  M().CaptureControl = nullptr;
  return true;
}

HWND GetCapture() { return M().Capture; }

HCURSOR SetCursor(HCURSOR Cursor) {
  HCURSOR old = M().Cursor;
  M().Cursor = Cursor;
  // The host hears only of real changes.
  if (Cursor != old) WindowHost()->CursorChanged(Cursor);
  return old;
}

HCURSOR GetCursor() { return M().Cursor; }

bool GetCursorPos(TPoint& P) {
  // The manager's recorded position; SetCursorPos changes only this record and sends no mouse
  // message.
  P = M().CursorPos;
  return true;
}

bool SetCursorPos(int X, int Y) {
  M().CursorPos = {X, Y};
  return true;
}

SmallInt GetKeyState(int VirtKey) {
  TManager& m = M();
  bool down = false;
  switch (VirtKey) {
    case VK_SHIFT: down = m.Shift; break;
    case VK_CONTROL: down = m.Ctrl; break;
    case VK_MENU: down = m.Alt; break;
    case VK_LBUTTON: down = m.Buttons[mbLeft]; break;
    case VK_RBUTTON: down = m.Buttons[mbRight]; break;
    case VK_MBUTTON: down = m.Buttons[mbMiddle]; break;
    default: break;
  }
  // -128 is 0xFF80, whose high bit makes the usual "negative means down" test work. Other keys
  // always read as up.
  return down ? static_cast<SmallInt>(-128) : static_cast<SmallInt>(0);
}

void mouse_event(DWORD Flags, DWORD DX, DWORD DY, DWORD Data, uintptr_t ExtraInfo) {
  // Only LEFTUP and RIGHTUP are handled. The button is cleared before MouseKeys runs, so the
  // posted flags no longer show it. The message is posted only to the capture window, at the
  // recorded cursor position.
  auto release = [](TMouseButton Button, UINT Msg) {
    TManager& m = M();
    m.Buttons[Button] = false;
    HWND cap = m.Capture;
    if (!cap) return;
    TPoint p = ToClient(cap, m.CursorPos);
    PostMessage(cap, Msg, MouseKeys(), PointToLParam(p.X, p.Y));
  };
  if (Flags & MOUSEEVENTF_LEFTUP) release(mbLeft, WM_LBUTTONUP);
  if (Flags & MOUSEEVENTF_RIGHTUP) release(mbRight, WM_RBUTTONUP);
}

TShiftState KeyboardStateToShiftState() {
  TManager& m = M();
  TShiftState s;
  if (m.Shift) s += ssShift;
  if (m.Ctrl) s += ssCtrl;
  if (m.Alt) s += ssAlt;
  if (m.Buttons[mbLeft]) s += ssLeft;
  if (m.Buttons[mbRight]) s += ssRight;
  if (m.Buttons[mbMiddle]) s += ssMiddle;
  return s;
}

// A live handle is the control itself.
TWinControl* FindControl(HWND Wnd) { return Alive(Wnd) ? Wnd : nullptr; }

TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
  HWND w = WindowFromPoint(Pos);
  if (!w) return nullptr;
  // A non-windowed control at the point wins over the window; a disabled window yields null unless
  // AllowDisabled is set.
  TControl* c = w->ControlAtPos(w->ScreenToClient(Pos), AllowDisabled);
  if (c) return c;
  if (!AllowDisabled && !w->Enabled()) return nullptr;
  return w;
}

}  // namespace vcl
