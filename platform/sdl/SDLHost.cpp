// The window host on SDL2.
//
// Screen coordinates are the display's: an SDL window shows the part of its platform window the
// window manager does not draw itself (a captioned window's client side of its frame, all of any
// other window) at the screen position the platform gives that part, so a point on the display
// and the same point in the platform agree. The host follows the platform's top-level windows
// before every wait (shown, hidden, moved, resized, retitled), composes each one's surface with
// its child windows' surfaces and presents it once no paint is pending, so a half-painted frame
// never shows.
#include "SDLHost.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "SDLKeys.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "controls/WinMgrImpl.h"
#include "rtl/DateUtils.h"

namespace vcl {

using namespace wm;
using namespace sdlhost;

namespace {

// The SDL side of a top-level window.
struct TTopWindow {
  SDL_Window* Window = nullptr;
  SDL_Renderer* Renderer = nullptr;
  SDL_Texture* Texture = nullptr;
  int TextureWidth = 0, TextureHeight = 0;
  TRect Inset;         // the frame the window manager draws instead (left, top, right, bottom widths)
  TRect Shown;         // the screen rectangle the SDL window was last given or reported
  std::string Title;
  bool Visible = false;
  bool Dirty = true;   // the composed picture is out of date
  bool Composed = false;  // a picture has been presented
  std::vector<TRect> Layout;  // child windows' rectangles when last composed
};

bool Captioned(const TWindowData* D) { return (D->Style & WS_CAPTION) == WS_CAPTION; }

// The frame and caption of a captioned window, which the window manager draws in their place.
TRect NativeInset(const TWindowData* D) {
  if (!Captioned(D)) return {};
  int frame = 0;
  if (D->Style & WS_THICKFRAME) frame = GetSystemMetrics(SM_CXFRAME);
  else if ((D->Style & WS_DLGFRAME) || (D->ExStyle & WS_EX_DLGMODALFRAME)) frame = GetSystemMetrics(SM_CXDLGFRAME);
  else if (D->Style & WS_BORDER) frame = GetSystemMetrics(SM_CXBORDER);
  return {frame, frame + GetSystemMetrics(SM_CYCAPTION), frame, frame};
}

bool SameRect(const TRect& A, const TRect& B) {
  return A.Left == B.Left && A.Top == B.Top && A.Right == B.Right && A.Bottom == B.Bottom;
}

// Removes the entries of windows that are no more, releasing each value first.
template <class Map, class Release> void ForgetEnded(Map& Entries, Release Fn) {
  for (auto it = Entries.begin(); it != Entries.end();) {
    if (Alive(it->first)) {
      ++it;
      continue;
    }
    Fn(it->second);
    it = Entries.erase(it);
  }
}

class TSDLHost : public TWindowHost {
public:
  TSDLHost() = default;
  TSDLHost(const TSDLHost&) = delete;
  TSDLHost& operator=(const TSDLHost&) = delete;

  double Milliseconds() override { return static_cast<double>(SDL_GetTicks64()); }
  TCanvas* Surface(HWND Wnd, int Width, int Height) override;
  void WindowDestroyed(HWND Wnd) override;
  void CursorChanged(HCURSOR Cursor) override;
  bool WaitMessage() override;
  TRect ScreenRect() override;

private:
  void Sync();
  void SyncWindow(TWinControl* W);
  // Shows the window's picture, composed afresh when Recompose (or when there is none yet).
  void Present(TWinControl* W, TTopWindow& T, bool Recompose);
  void Compose(cairo_t* Cr, TWinControl* Parent, TPoint Origin);
  // The screen rectangles of Parent's child windows, all levels, relative to its corner at Origin.
  void ChildLayout(TWinControl* Parent, TPoint Origin, std::vector<TRect>& Layout);
  void DestroyTop(TTopWindow& T);
  void Handle(const SDL_Event& E);
  void WindowEvent(const SDL_WindowEvent& E);
  // The platform window and screen point of an SDL window's point; false for an unknown window.
  bool ToScreen(Uint32 WindowId, int X, int Y, HWND& Wnd, TPoint& P);
  static HWND TopOf(HWND W);
  void SyncCapture();

  std::map<HWND, TRasterCanvas*> FSurfaces;
  std::map<HWND, TTopWindow> FTops;
  std::map<Uint32, HWND> FById;
  SDL_Cursor* FCursors[SDL_NUM_SYSTEM_CURSORS] = {};
  bool FCaptured = false;
  HWND FFocusTop = nullptr;  // the top-level window of the platform's focus when last synchronised
  TPoint FMouse;
};

TCanvas* TSDLHost::Surface(HWND Wnd, int Width, int Height) {
  TRasterCanvas* s = WindowSurface(FSurfaces, Wnd, Width, Height);
  // Whoever asks for the pixels is about to paint them.
  auto it = FTops.find(TopOf(Wnd));
  if (it != FTops.end()) it->second.Dirty = true;
  return s;
}

void TSDLHost::DestroyTop(TTopWindow& T) {
  if (T.Texture) SDL_DestroyTexture(T.Texture);
  if (T.Renderer) SDL_DestroyRenderer(T.Renderer);
  if (T.Window) {
    FById.erase(SDL_GetWindowID(T.Window));
    SDL_DestroyWindow(T.Window);
  }
  T = {};
}

void TSDLHost::WindowDestroyed(HWND Wnd) {
  auto s = FSurfaces.find(Wnd);
  if (s != FSurfaces.end()) {
    s->second->Free();
    FSurfaces.erase(s);
  }
  auto t = FTops.find(Wnd);
  if (t != FTops.end()) {
    DestroyTop(t->second);
    FTops.erase(t);
  }
  if (FFocusTop == Wnd) FFocusTop = nullptr;
}

void TSDLHost::CursorChanged(HCURSOR Cursor) {
  TCursor id = CursorIdOf(Cursor);
  if (id == crNone) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_ShowCursor(SDL_ENABLE);
  SDL_SystemCursor sys = SystemCursorOf(id);
  if (!FCursors[sys]) FCursors[sys] = SDL_CreateSystemCursor(sys);
  if (FCursors[sys]) SDL_SetCursor(FCursors[sys]);
}

TRect TSDLHost::ScreenRect() {
  SDL_Rect r;
  if (SDL_GetDisplayBounds(0, &r) != 0) return {0, 0, 1024, 768};
  return {r.x, r.y, r.x + r.w, r.y + r.h};
}

HWND TSDLHost::TopOf(HWND W) {
  while (W && W->Parent()) W = W->Parent();
  return W;
}

// --- following the platform's windows ------------------------------------------------------------

void TSDLHost::Sync() {
  std::vector<TWinControl*> tops = M().TopLevels;
  for (TWinControl* w : tops)
    if (Alive(w) && !w->ParentWindow()) SyncWindow(w);
  // Windows that ended while another host was in place.
  ForgetEnded(FTops, [this](TTopWindow& T) { DestroyTop(T); });
  ForgetEnded(FSurfaces, [](TRasterCanvas* S) { S->Free(); });
  // The platform moved the focus to another top-level window: the display follows.
  HWND focusTop = TopOf(GetFocus());
  if (focusTop != FFocusTop) {
    FFocusTop = focusTop;
    auto it = FTops.find(focusTop);
    if (it != FTops.end() && it->second.Visible) {
      SDL_RaiseWindow(it->second.Window);
      SDL_SetWindowInputFocus(it->second.Window);
    }
  }
  SyncCapture();
}

void TSDLHost::SyncCapture() {
  bool want = GetCapture() != nullptr;
  if (want == FCaptured) return;
  FCaptured = want;
  SDL_CaptureMouse(want ? SDL_TRUE : SDL_FALSE);
}

void TSDLHost::SyncWindow(TWinControl* W) {
  TWindowData* d = W->WindowData();
  bool visible = (d->Style & WS_VISIBLE) != 0;
  auto it = FTops.find(W);
  if (!visible) {
    if (it != FTops.end() && it->second.Visible) {
      SDL_HideWindow(it->second.Window);
      it->second.Visible = false;
    }
    return;
  }
  TRect inset = NativeInset(d);
  TRect wr;
  GetWindowRect(W, wr);
  TRect shown{wr.Left + inset.Left, wr.Top + inset.Top, wr.Right - inset.Right, wr.Bottom - inset.Bottom};
  int sw = std::max(1, shown.Width()), sh = std::max(1, shown.Height());
  if (it == FTops.end() || (it->second.Window && !SameRect(it->second.Inset, inset))) {
    if (it != FTops.end()) DestroyTop(it->second);  // the frame changed kind: a new SDL window
    TTopWindow& t = FTops[W];
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (Captioned(d)) {
      if (d->Style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    } else {
      flags |= SDL_WINDOW_BORDERLESS;
      if (d->ExStyle & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_TOOLTIP | SDL_WINDOW_SKIP_TASKBAR;
    }
    t.Window = SDL_CreateWindow(W->Caption().c_str(), shown.Left, shown.Top, sw, sh, flags);
    if (!t.Window) {
      FTops.erase(W);
      return;
    }
    t.Renderer = SDL_CreateRenderer(t.Window, -1, 0);
    if (!t.Renderer) t.Renderer = SDL_CreateRenderer(t.Window, -1, SDL_RENDERER_SOFTWARE);
    t.Inset = inset;
    t.Shown = shown;
    t.Title = W->Caption();
    FById[SDL_GetWindowID(t.Window)] = W;
    // What was painted for another host is not on this host's surfaces.
    std::vector<TWinControl*> all{W};
    for (std::size_t i = 0; i < all.size(); ++i) {
      TWinControl* c = all[i];
      if (c->WindowData()) {
        c->WindowData()->FramePending = true;
        InvalidateRect(c, nullptr, true);
      }
      for (int k = 0; k < c->ControlCount(); ++k)
        if (auto* wc = dynamic_cast<TWinControl*>(c->Controls(k)); wc && wc->HandleAllocated()) all.push_back(wc);
    }
    it = FTops.find(W);
  }
  TTopWindow& t = it->second;
  if (!SameRect(t.Shown, shown)) {
    if (t.Shown.Left != shown.Left || t.Shown.Top != shown.Top) SDL_SetWindowPosition(t.Window, shown.Left, shown.Top);
    if (t.Shown.Width() != shown.Width() || t.Shown.Height() != shown.Height()) SDL_SetWindowSize(t.Window, sw, sh);
    t.Shown = shown;
    t.Dirty = true;
  }
  if (t.Title != W->Caption()) {
    t.Title = W->Caption();
    SDL_SetWindowTitle(t.Window, t.Title.c_str());
  }
  if (!t.Visible) {
    t.Visible = true;
    t.Composed = false;
    SDL_ShowWindow(t.Window);
    // Shown, a form takes the keyboard; popups never do.
    if (!(d->ExStyle & WS_EX_TOOLWINDOW) || Captioned(d)) {
      HWND focusTop = TopOf(GetFocus());
      if (!focusTop || focusTop == W) SDL_SetWindowInputFocus(t.Window);
    }
  }
}

void TSDLHost::ChildLayout(TWinControl* Parent, TPoint Origin, std::vector<TRect>& Layout) {
  TRect client = Parent->WindowData()->Client;
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    auto* c = dynamic_cast<TWinControl*>(Parent->Controls(i));
    if (!c || !Alive(c) || !(c->WindowData()->Style & WS_VISIBLE)) continue;
    TPoint o{Origin.X + client.Left + c->Left(), Origin.Y + client.Top + c->Top()};
    Layout.push_back({o.X, o.Y, o.X + c->Width(), o.Y + c->Height()});
    ChildLayout(c, o, Layout);
  }
}

// Paints the child windows of Parent (whose window corner is at Origin) over what is there,
// each clipped to its parent's client area, the last child on top.
void TSDLHost::Compose(cairo_t* Cr, TWinControl* Parent, TPoint Origin) {
  TRect client = Parent->WindowData()->Client;
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    auto* c = dynamic_cast<TWinControl*>(Parent->Controls(i));
    if (!c || !Alive(c) || !(c->WindowData()->Style & WS_VISIBLE)) continue;
    TPoint o{Origin.X + client.Left + c->Left(), Origin.Y + client.Top + c->Top()};
    cairo_save(Cr);
    cairo_rectangle(Cr, Origin.X + client.Left, Origin.Y + client.Top, client.Width(), client.Height());
    cairo_clip(Cr);
    cairo_rectangle(Cr, o.X, o.Y, c->Width(), c->Height());
    cairo_clip(Cr);
    auto s = FSurfaces.find(c);
    if (s != FSurfaces.end()) {
      cairo_surface_t* img = s->second->Surface();
      cairo_surface_flush(img);
      cairo_set_source_surface(Cr, img, o.X, o.Y);
      cairo_paint(Cr);
    }
    Compose(Cr, c, o);
    cairo_restore(Cr);
  }
}

void TSDLHost::Present(TWinControl* W, TTopWindow& T, bool Recompose) {
  if (!T.Renderer) return;
  auto s = FSurfaces.find(W);
  if (s == FSurfaces.end()) return;  // not painted yet
  if (Recompose || !T.Composed) {
    std::vector<TRect> layout;
    ChildLayout(W, {0, 0}, layout);
    cairo_surface_t* top = s->second->Surface();
    cairo_surface_flush(top);
    int w = cairo_image_surface_get_width(top), h = cairo_image_surface_get_height(top);
    cairo_surface_t* pic = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(pic);
    cairo_set_source_surface(cr, top, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    Compose(cr, W, {0, 0});
    cairo_destroy(cr);
    cairo_surface_flush(pic);
    if (!T.Texture || T.TextureWidth != w || T.TextureHeight != h) {
      if (T.Texture) SDL_DestroyTexture(T.Texture);
      // Cairo's ARGB32 is SDL's ARGB8888: both are native-endian 32-bit words.
      T.Texture = SDL_CreateTexture(T.Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
      T.TextureWidth = w;
      T.TextureHeight = h;
    }
    if (T.Texture) SDL_UpdateTexture(T.Texture, nullptr, cairo_image_surface_get_data(pic), cairo_image_surface_get_stride(pic));
    cairo_surface_destroy(pic);
    T.Layout = std::move(layout);
    T.Dirty = false;
    T.Composed = true;
  }
  if (!T.Texture) return;
  // The part the SDL window shows, stretched over its drawable (more pixels on a high-DPI display).
  SDL_Rect src{T.Inset.Left, T.Inset.Top, std::max(1, T.TextureWidth - T.Inset.Left - T.Inset.Right),
               std::max(1, T.TextureHeight - T.Inset.Top - T.Inset.Bottom)};
  SDL_RenderClear(T.Renderer);
  SDL_RenderCopy(T.Renderer, T.Texture, &src, nullptr);
  SDL_RenderPresent(T.Renderer);
}

// --- input ---------------------------------------------------------------------------------------

bool TSDLHost::ToScreen(Uint32 WindowId, int X, int Y, HWND& Wnd, TPoint& P) {
  auto id = FById.find(WindowId);
  if (id == FById.end() || !Alive(id->second)) return false;
  auto t = FTops.find(id->second);
  if (t == FTops.end()) return false;
  Wnd = id->second;
  P = {t->second.Shown.Left + X, t->second.Shown.Top + Y};
  return true;
}

void TSDLHost::WindowEvent(const SDL_WindowEvent& E) {
  auto id = FById.find(E.windowID);
  if (id == FById.end() || !Alive(id->second)) return;
  HWND w = id->second;
  auto top = FTops.find(w);
  if (top == FTops.end()) return;
  TTopWindow& t = top->second;
  switch (E.event) {
    case SDL_WINDOWEVENT_EXPOSED:
      // The last finished picture again; a newer one comes once its paints are done.
      if (t.Composed) Present(w, t, false);
      break;
    case SDL_WINDOWEVENT_MOVED:
      if (E.data1 != t.Shown.Left || E.data2 != t.Shown.Top) {
        OffsetRect(t.Shown, E.data1 - t.Shown.Left, E.data2 - t.Shown.Top);
        QueueInput([w, x = E.data1 - t.Inset.Left, y = E.data2 - t.Inset.Top] {
          if (Alive(w)) w->SetBounds(x, y, w->Width(), w->Height());
        });
      }
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (E.data1 != t.Shown.Width() || E.data2 != t.Shown.Height()) {
        t.Shown.Right = t.Shown.Left + E.data1;
        t.Shown.Bottom = t.Shown.Top + E.data2;
        t.Dirty = true;
        QueueInput([w, cw = E.data1 + t.Inset.Left + t.Inset.Right, ch = E.data2 + t.Inset.Top + t.Inset.Bottom] {
          if (Alive(w)) w->SetBounds(w->Left(), w->Top(), cw, ch);
        });
      }
      break;
    case SDL_WINDOWEVENT_CLOSE:
      // Through the form's close, so OnCloseQuery may refuse.
      PostMessage(w, WM_CLOSE, 0, 0);
      HostProcessMessages();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      QueueInput([this, w] {
        if (!Alive(w)) return;
        auto& tops = M().TopLevels;
        auto at = std::find(tops.begin(), tops.end(), w);
        if (at != tops.end()) std::rotate(at, at + 1, tops.end());  // last on top
        HWND f = GetFocus();
        if (f && TopOf(f) == w) return;
        FFocusTop = w;
        auto* form = dynamic_cast<TCustomForm*>(static_cast<TWinControl*>(w));
        if (!form || !form->CanFocus()) return;
        TWinControl* active = form->ActiveControl();
        if (active && active->CanFocus()) active->SetFocus();
        else form->SetFocus();
      });
      break;
    default:
      break;
  }
}

void TSDLHost::Handle(const SDL_Event& E) {
  HWND w = nullptr;
  TPoint p;
  switch (E.type) {
    case SDL_WINDOWEVENT:
      WindowEvent(E.window);
      break;
    case SDL_MOUSEMOTION:
      if (E.motion.which == SDL_TOUCH_MOUSEID || !ToScreen(E.motion.windowID, E.motion.x, E.motion.y, w, p)) break;
      FMouse = p;
      HostMouseMove(p);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (E.button.which == SDL_TOUCH_MOUSEID || !ToScreen(E.button.windowID, E.button.x, E.button.y, w, p)) break;
      Uint8 sdl = E.button.button;
      if (sdl != SDL_BUTTON_LEFT && sdl != SDL_BUTTON_RIGHT && sdl != SDL_BUTTON_MIDDLE) break;
      TMouseButton b = sdl == SDL_BUTTON_LEFT ? mbLeft : sdl == SDL_BUTTON_RIGHT ? mbRight : mbMiddle;
      if (p.X != FMouse.X || p.Y != FMouse.Y) {
        FMouse = p;
        HostMouseMove(p);
      }
      HostMouseButton(b, E.type == SDL_MOUSEBUTTONDOWN, p);
      break;
    }
    case SDL_MOUSEWHEEL: {
      float y = E.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -E.wheel.preciseY : E.wheel.preciseY;
      int delta = static_cast<int>(std::lround(y * WHEEL_DELTA));
      if (E.wheel.which != SDL_TOUCH_MOUSEID && ToScreen(E.wheel.windowID, E.wheel.mouseX, E.wheel.mouseY, w, p)) FMouse = p;
      if (delta) HostMouseWheel(delta, FMouse);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Word vk = VirtualKeyOf(E.key.keysym.sym, (E.key.keysym.mod & KMOD_NUM) != 0);
      if (!vk) break;
      bool down = E.type == SDL_KEYDOWN;
      HostKey(vk, down);
      if (down) {
        Uint16 mod = E.key.keysym.mod;
        if (Char ch = KeyChar(vk, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0)) HostChar(ch);
      }
      break;
    }
    case SDL_QUIT:
      // Asked to end (a signal): close the main form as its close button would, so that
      // OnCloseQuery and the form's own saving still run; with no main form, end the loop.
      if (TCustomForm* main = Application()->MainForm(); main && main->HandleAllocated())
        PostMessage(main->Handle(), WM_CLOSE, 0, 0);
      else
        Application()->Terminate();
      break;
    case SDL_TEXTINPUT: {
      // Ctrl with a letter made its control character from the key already.
      SDL_Keymod mod = SDL_GetModState();
      if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT)) break;
      for (Char ch : CodePoints(E.text.text)) HostChar(ch);
      break;
    }
    default:
      break;
  }
  SyncCapture();
}

// Handles the SDL events and messages that wait, follows the platform's windows and presents
// the finished paints; only when none of that handled anything does it wait for an SDL event
// or the next timer and handle what came. True once something was handled or may come; false
// when nothing can come: no timer runs and no window shows.
bool TSDLHost::WaitMessage() {
  SDL_Event e;
  bool handled = false;
  auto dispatch = [&handled] {
    while (HostProcessMessage()) handled = true;
  };
  while (SDL_PollEvent(&e)) {
    Handle(e);
    handled = true;
  }
  dispatch();
  Sync();
  dispatch();
  if (HostMessagesPending()) return true;
  bool shown = false;
  for (auto& [w, t] : FTops) {
    if (!t.Visible) continue;
    shown = true;
    std::vector<TRect> layout;
    ChildLayout(w, {0, 0}, layout);
    bool moved = layout.size() != t.Layout.size() ||
                 !std::equal(layout.begin(), layout.end(), t.Layout.begin(), SameRect);
    if (t.Dirty || moved || !t.Composed) Present(w, t, true);
  }
  // What was handled may have ended the caller's loop (a close request ending a modal form): the
  // caller looks before anything more is waited for.
  if (handled) return true;
  int timeout = -1;
  double now = Milliseconds();
  for (const TTimerRec& r : M().Timers) {
    int wait = static_cast<int>(std::clamp(std::ceil(r.Due - now), 0.0, 1e9));
    timeout = timeout < 0 ? wait : std::min(timeout, wait);
  }
  if (timeout < 0 && !shown) return false;
  int got = timeout < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout);
  if (got) {
    Handle(e);
    while (SDL_PollEvent(&e)) Handle(e);
  }
  return true;
}

TSDLHost*& Instance() {
  static TSDLHost* host = nullptr;
  return host;
}

}  // namespace

bool UseSDLHost(std::string* Why) {
  auto refuse = [Why](const std::string& Reason) {
    std::string text = "No SDL window host (" + Reason + "); the windows stay headless";
    if (Why) *Why = text;
    else std::fprintf(stderr, "%s\n", text.c_str());
    return false;
  };
  if (!Instance()) {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wl || !*wl)) return refuse("neither DISPLAY nor WAYLAND_DISPLAY is set");
    // Our own capture decides when the mouse is held outside a window.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The forms decide when the program ends; SDL_QUIT then only comes from SIGINT or SIGTERM.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return refuse(std::string("SDL_Init failed: ") + SDL_GetError());
    SDL_StartTextInput();
    Instance() = new TSDLHost();
  }
  if (WindowHost() == Instance()) return true;
  SetWindowHost(Instance());
  // The clock is now real time: Now follows the system clock and the timers start afresh.
  SetClock({});
  double now = Instance()->Milliseconds();
  for (TTimerRec& t : M().Timers) t.Due = now + t.Interval;
  if (Why) Why->clear();
  return true;
}

}  // namespace vcl
