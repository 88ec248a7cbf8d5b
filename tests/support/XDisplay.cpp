/*
 * Helps tests that drive a real X display: it checks that a display opens, pumps the application's
 * message loop until a condition or a deadline, and wraps one Xlib connection in TXDisplay.
 * TXDisplay sends input through the xdotool program. Before typing, it binds spare keycodes to
 * characters outside ASCII, and the destructor unbinds them. It also finds windows by title, reads
 * geometry, pixels and the cursor serial, and asks windows to close. Most of its methods first
 * check for a missing connection and return 0, false or 0xFFFFFFFF. A process-wide switch decides
 * whether the message loop keeps running while xdotool runs.
 */
#include "XDisplay.h"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "controls/Controls.h"
#include "controls/Host.h"
#include "rtl/Lifetime.h"

// Xlib's macros (None, Status, ...) come after the platform's headers, which use those names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

// environ is handed to posix_spawnp so xdotool inherits DISPLAY and the rest of the environment.
extern char** environ;

namespace gvxtest {

using Clock = std::chrono::steady_clock;

namespace {
// A connection to the display Name; nullptr when none opens within 3 s. A server whose last
// client just left refuses connections for a moment while it starts afresh (Xvfb does, as
// xvfb-run runs it): that is waited out.
Display* OpenDisplay(const char* Name) {
  auto deadline = Clock::now() + std::chrono::seconds(3);
  for (;;) {
    if (Display* d = XOpenDisplay(Name)) return d;
    if (Clock::now() >= deadline) return nullptr;
    // The connection is retried every 10 ms until the 3 s deadline.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
}  // namespace

// An overwrite flag of 0 keeps a renderer already chosen in the environment.
void UseSoftwareRenderer() { setenv("SDL_RENDER_DRIVER", "software", 0); }

// An empty result means a display opened. Otherwise the text says why none is there.
std::string DisplayMissing() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return "no X display: DISPLAY is not set (run under xvfb-run)";
  Display* d = OpenDisplay(name);
  if (!d) return std::string("no X display: cannot open DISPLAY=") + name;
  XCloseDisplay(d);
  return "";
}

bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs) {
  using namespace vcl;
  // A timer of our own, so the wait never outlasts the deadline by much.
  uintptr_t wake = SetTimer(nullptr, 0, 10, [](uintptr_t) {});
  // The timer is killed on every return path.
  auto stop = ScopeExit([wake] { KillTimer(nullptr, wake); });
  auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  for (;;) {
    HostProcessMessages();
    // Messages are processed before Done is checked, so even a zero timeout pumps once and checks
    // once.
    if (Done()) return true;
    if (Clock::now() >= deadline) return false;
    // The 10 ms timer keeps WaitMessage from blocking long past the deadline.
    WindowHost()->WaitMessage();
  }
}

void PumpFor(int Ms) {
  // Done never holds, so this always runs the full Ms milliseconds.
  PumpUntil([] { return false; }, Ms);
}

namespace {
bool& PumpWhileRunning() {
  static bool on = false;
  return on;
}
}  // namespace

TXDisplay::TXDisplay() {
  const char* name = std::getenv("DISPLAY");
  // Without DISPLAY, no connection is made and the methods that check FDisplay do nothing.
  if (name && *name) FDisplay = OpenDisplay(name);
}

TXDisplay::~TXDisplay() {
  if (!FDisplay) return;
  // Each keycode BindKeys took gets its two symbols set back to NoSymbol.
  for (unsigned char code : FBoundKeys) {
    KeySym none[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(FDisplay, code, 2, none, 1);
  }
  XCloseDisplay(FDisplay);
}

void TXDisplay::BindKeys(const std::string& Text) {
  if (!FDisplay) return;
  int low = 0, high = 0;
  XDisplayKeycodes(FDisplay, &low, &high);
  const auto* s = reinterpret_cast<const unsigned char*>(Text.data());
  for (std::size_t i = 0; i < Text.size();) {
    // Decode one character of well-formed UTF-8.
    unsigned char b = s[i];
    // The length comes from the lead byte; for example, bytes C3 A9 give length 2 and cp = (0x03
    // << 6) | 0x29 = 0xE9.
    int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    unsigned long cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    // The size check stops at a sequence cut short at the end of Text.
    for (int k = 1; k < len && i + k < Text.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    i += len;
    // ASCII characters are left to the keymap already in place.
    if (cp < 0x80) continue;
    // Latin-1 characters are their own key symbols; the others have Unicode ones.
    KeySym sym = cp < 0x100 ? cp : 0x01000000 | cp;
    // A symbol that some keycode already produces needs no binding.
    if (XKeysymToKeycode(FDisplay, sym)) continue;
    // The search runs from the highest keycode down for one that has no symbols at all.
    for (int code = high; code >= low; --code) {
      int per = 0;
      KeySym* now = XGetKeyboardMapping(FDisplay, static_cast<KeyCode>(code), 1, &per);
      bool spare = true;
      for (int k = 0; now && k < per; ++k)
        if (now[k] != NoSymbol) spare = false;
      if (now) XFree(now);
      if (!spare) continue;
      // The same symbol in both columns makes the key type it whether or not Shift is held.
      KeySym both[2] = {sym, sym};
      XChangeKeyboardMapping(FDisplay, code, 2, both, 1);
      // XSync makes the new mapping take effect on the server before xdotool runs.
      XSync(FDisplay, False);
      FBoundKeys.push_back(static_cast<unsigned char>(code));
      // One keycode is bound per character.
      break;
    }
  }
}

bool TXDisplay::Xdotool(const std::vector<std::string>& Args) {
  std::vector<std::string> all{"xdotool"};
  all.insert(all.end(), Args.begin(), Args.end());
  std::vector<char*> argv;
  // argv points into all, which must outlive the spawn.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  for (;;) {
    // With pumping on, WNOHANG returns 0 while the child runs and the loop pumps for 2 ms between
    // polls. With it off, waitpid blocks until the child ends. Any other result, such as -1,
    // counts as failure.
    pid_t done = waitpid(pid, &status, PumpWhileRunning() ? WNOHANG : 0);
    if (done == pid) break;
    if (done != 0) return false;
    PumpFor(2);
  }
  // Only a normal exit with status 0 counts as success.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void TXDisplay::SetPumpWhileRunning(bool On) { PumpWhileRunning() = On; }

bool TXDisplay::MouseMove(int X, int Y) { return Xdotool({"mousemove", "--sync", std::to_string(X), std::to_string(Y)}); }
bool TXDisplay::Click(int Button, int Repeat) {
  return Xdotool({"click", "--repeat", std::to_string(Repeat), "--delay", "40", std::to_string(Button)});
}
bool TXDisplay::MouseDown(int Button) { return Xdotool({"mousedown", std::to_string(Button)}); }
bool TXDisplay::MouseUp(int Button) { return Xdotool({"mouseup", std::to_string(Button)}); }
bool TXDisplay::Type(const std::string& Text) {
  BindKeys(Text);
  // The "--" keeps text starting with '-' from being read as an option. BindKeys runs first so
  // non-ASCII characters have keys.
  return Xdotool({"type", "--delay", "20", "--", Text});
}
bool TXDisplay::Key(const std::string& Keys) { return Xdotool({"key", "--delay", "20", "--", Keys}); }

// Searches depth first under Root for a viewable window whose WM_NAME equals Title exactly, in the
// order XQueryTree lists children. An unviewable window is skipped together with its subtree,
// because the continue comes before the recursion.
unsigned long TXDisplay::FindWindow(unsigned long Root, const std::string& Title) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(FDisplay, Root, &root, &parent, &children, &n)) return 0;
  auto freeChildren = vcl::ScopeExit([&] {
    if (children) XFree(children);
  });
  for (unsigned int i = 0; i < n; ++i) {
    Window w = children[i];
    XWindowAttributes attr;
    if (!XGetWindowAttributes(FDisplay, w, &attr) || attr.map_state != IsViewable) continue;
    XTextProperty prop;
    if (XGetWMName(FDisplay, w, &prop) && prop.value) {
      // The name is built from nitems bytes, since the property value need not be null-terminated.
      std::string name(reinterpret_cast<char*>(prop.value), prop.nitems);
      XFree(prop.value);
      if (name == Title) return w;
    }
    if (unsigned long found = FindWindow(w, Title)) return found;
  }
  return 0;
}

unsigned long TXDisplay::WaitForWindow(const std::string& Title, int TimeoutMs, const std::function<void()>& Pump) {
  if (!FDisplay) return 0;
  auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  for (;;) {
    if (unsigned long w = FindWindow(DefaultRootWindow(FDisplay), Title)) return w;
    if (Clock::now() >= deadline) return 0;
    // Between polls the caller's Pump runs if given; otherwise the loop sleeps 10 ms.
    if (Pump) Pump();
    else std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool TXDisplay::WindowGeometry(unsigned long W, int& X, int& Y, int& Width, int& Height) {
  if (!FDisplay) return false;
  XWindowAttributes attr;
  if (!XGetWindowAttributes(FDisplay, W, &attr)) return false;
  Window child = 0;
  // The window's origin is translated into root coordinates, so X and Y are screen positions.
  if (!XTranslateCoordinates(FDisplay, W, DefaultRootWindow(FDisplay), 0, 0, &X, &Y, &child)) return false;
  Width = attr.width;
  Height = attr.height;
  return true;
}

uint32_t TXDisplay::Pixel(unsigned long Drawable, int X, int Y) {
  if (!FDisplay) return 0xFFFFFFFF;
  XWindowAttributes attr;
  // 0xFFFFFFFF marks failure. A real result has its top byte zero and cannot equal it.
  if (!XGetWindowAttributes(FDisplay, Drawable, &attr) || X < 0 || Y < 0 || X >= attr.width || Y >= attr.height)
    return 0xFFFFFFFF;
  XImage* img = XGetImage(FDisplay, Drawable, X, Y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return 0xFFFFFFFF;
  unsigned long p = XGetPixel(img, 0, 0);
  // Each channel's bits are masked, shifted down to bit 0 and scaled to 0–255. For example, with
  // mask 0xF800 the value 16 gives 16 * 255 / 31 = 131.
  auto channel = [p](unsigned long Mask) -> uint32_t {
    if (!Mask) return 0;
    unsigned long v = p & Mask;
    while (!(Mask & 1)) {
      Mask >>= 1;
      v >>= 1;
    }
    // Scale to 8 bits whatever the channel's depth.
    return static_cast<uint32_t>(v * 255 / Mask);
  };
  // Red goes in the low byte, green next and blue in the third, giving 0x00BBGGRR.
  uint32_t rgb = channel(img->red_mask) | (channel(img->green_mask) << 8) | (channel(img->blue_mask) << 16);
  XDestroyImage(img);
  return rgb;
}

uint32_t TXDisplay::ScreenPixel(int X, int Y) { return FDisplay ? Pixel(DefaultRootWindow(FDisplay), X, Y) : 0xFFFFFFFF; }
uint32_t TXDisplay::WindowPixel(unsigned long Window, int X, int Y) { return Pixel(Window, X, Y); }

unsigned long TXDisplay::CursorSerial() {
  if (!FDisplay) return 0;
  XFixesCursorImage* image = XFixesGetCursorImage(FDisplay);
  if (!image) return 0;
  // The serial changes when the cursor changes, which lets a test notice a new cursor. 0 means no
  // image was available.
  unsigned long serial = image->cursor_serial;
  XFree(image);
  return serial;
}

bool TXDisplay::RequestClose(unsigned long W) {
  if (!FDisplay) return false;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = W;
  ev.xclient.message_type = XInternAtom(FDisplay, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(FDisplay, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  // This sends the WM_DELETE_WINDOW protocol message a window manager sends for a close request.
  // The result only says whether XSendEvent succeeded, not whether the window closed.
  bool sent = XSendEvent(FDisplay, W, False, NoEventMask, &ev) != 0;
  // XFlush pushes the request out now rather than leaving it in Xlib's buffer.
  XFlush(FDisplay);
  return sent;
}

}  // namespace gvxtest
