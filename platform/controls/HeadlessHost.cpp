// The host behind the windows, and the headless host that tests drive.
#include <algorithm>

#include "controls/Forms.h"
#include "controls/Host.h"
#include "controls/WinMgrImpl.h"

namespace vcl {

using namespace wm;

namespace {

// The one host slot, null until SetWindowHost or the first WindowHost call fills it.
TWindowHost*& HostRef() {
  static TWindowHost* host = nullptr;
  return host;
}

}  // namespace

// --- host --------------------------------------------------------------------------------------

TWindowHost* WindowHost() {
  // The headless host is made once and reused whenever the slot is empty, including after
  // SetWindowHost(nullptr).
  if (!HostRef()) {
    static THeadlessHost* headless = nullptr;
    if (!headless) headless = new THeadlessHost();
    HostRef() = headless;
  }
  EnsureHooks();
  return HostRef();
}

// Passing null makes the next WindowHost fall back to the headless host.
void SetWindowHost(TWindowHost* Host) { HostRef() = Host; }

THeadlessHost* HeadlessHost() { return dynamic_cast<THeadlessHost*>(WindowHost()); }

// --- the headless host ----------------------------------------------------------------------------

THeadlessHost::THeadlessHost() {
  // Virtual time is this base plus the FMs milliseconds that Advance and timers move forward.
  FBase = SystemNow();
  // Routes the clock to the virtual time so timers follow Advance rather than real time.
  SetClock([this] { return Now(); });
}

THeadlessHost::~THeadlessHost() {
  for (auto& [w, s] : FSurfaces) s->Free();
}

TRasterCanvas* WindowSurface(std::map<HWND, TRasterCanvas*>& Surfaces, HWND Wnd, int Width, int Height) {
  // A new window gets a null entry here, filled below.
  TRasterCanvas*& s = Surfaces[Wnd];
  // Surfaces are at least 1x1.
  Width = std::max(1, Width);
  Height = std::max(1, Height);
  // A size change discards the old surface and its contents.
  if (s && (s->Width() != Width || s->Height() != Height)) {
    s->Free();
    s = nullptr;
  }
  if (!s) s = New<TRasterCanvas>(Width, Height);
  return s;
}

TCanvas* THeadlessHost::Surface(HWND Wnd, int Width, int Height) { return WindowSurface(FSurfaces, Wnd, Width, Height); }

void THeadlessHost::WindowDestroyed(HWND Wnd) {
  auto it = FSurfaces.find(Wnd);
  if (it == FSurfaces.end()) return;
  it->second->Free();
  FSurfaces.erase(it);
}

bool THeadlessHost::WaitMessage() {
  // Waits that follow anything but the previous wait start afresh.
  if (FWaitedAt != FMs) FWaitedTimers.clear();
  // Queued input runs first, one action per call, and starts a fresh round of timer waits.
  if (!FScheduled.empty()) {
    FWaitedTimers.clear();
    auto action = std::move(FScheduled.front());
    FScheduled.pop_front();
    action();
    return true;
  }
  auto& t = M().Timers;
  auto waited = [this](const TTimerRec& R) {
    return std::find(FWaitedTimers.begin(), FWaitedTimers.end(), std::pair(R.Wnd, R.Id)) != FWaitedTimers.end();
  };
  // Once every timer has come round, they would only come round again.
  if (std::all_of(t.begin(), t.end(), waited)) {
    // With no timers at all the check is also true, so the wait returns false and HandleMessage
    // throws.
    FWaitedTimers.clear();
    FWaitedAt = -1;
    return false;
  }
  // The earliest-due timer is marked as waited for, then the clock moves to it.
  auto next = std::min_element(t.begin(), t.end(), [](auto& a, auto& b) { return a.Due < b.Due; });
  if (!waited(*next)) FWaitedTimers.emplace_back(next->Wnd, next->Id);
  const bool moved = HostAdvanceToNextTimer();
  // Recording the clock lets the next wait at the same time continue this round.
  FWaitedAt = FMs;
  return moved;
}

void THeadlessHost::SetNow(TDateTime Value) {
  FBase = Value;
  FMs = 0;
}

// Milliseconds become a fraction of a day: 1500 ms adds 1500 / MSecsPerDay.
TDateTime THeadlessHost::Now() const { return FBase + FMs / MSecsPerDay; }

void THeadlessHost::Advance(double Milliseconds) {
  // Negative amounts are treated as zero.
  double target = FMs + std::max(0.0, Milliseconds);
  HostProcessMessages();
  // Due timers fire in due order, and rescheduled ones can fire again before target: a 1000 ms
  // timer under Advance(2500) fires at 1000 and 2000, then the clock stops at 2500.
  for (;;) {
    auto& t = M().Timers;
    auto it = std::min_element(t.begin(), t.end(), [](auto& a, auto& b) { return a.Due < b.Due; });
    if (it == t.end() || it->Due > target) break;
    // The max keeps the clock from going back for a timer already overdue.
    FMs = std::max(FMs, it->Due);
    HostProcessMessages();
  }
  FMs = target;
  HostProcessMessages();
}

void THeadlessHost::Reset(TDateTime Start) {
  HostResetInput();
  FScheduled.clear();
  FWaitedTimers.clear();
  FWaitedAt = -1;
  SetNow(Start);
  // Points the clock back at this host's virtual time.
  SetClock([this] { return Now(); });
}

TPoint THeadlessHost::ToScreen(TControl* Control, int X, int Y) { return Control->ClientToScreen({X, Y}); }

void THeadlessHost::Modifiers(TShiftState Shift, bool Down) {
  if (Shift.Contains(ssShift)) HostKey(VK_SHIFT, Down);
  if (Shift.Contains(ssCtrl)) HostKey(VK_CONTROL, Down);
  if (Shift.Contains(ssAlt)) HostKey(VK_MENU, Down);
}

void THeadlessHost::MouseMove(TControl* Control, int X, int Y) { HostMouseMove(ToScreen(Control, X, Y)); }

void THeadlessHost::MouseDown(TControl* Control, int X, int Y, TMouseButton Button, TShiftState Shift) {
  // The modifiers are held only around the button press.
  Modifiers(Shift, true);
  HostMouseButton(Button, true, ToScreen(Control, X, Y));
  Modifiers(Shift, false);
}

void THeadlessHost::MouseUp(TControl* Control, int X, int Y, TMouseButton Button, TShiftState Shift) {
  Modifiers(Shift, true);
  HostMouseButton(Button, false, ToScreen(Control, X, Y));
  Modifiers(Shift, false);
}

void THeadlessHost::Click(TControl* Control, int X, int Y, TMouseButton Button, TShiftState Shift) {
  TPoint p = ToScreen(Control, X, Y);
  Modifiers(Shift, true);
  HostMouseButton(Button, true, p);
  HostMouseButton(Button, false, p);
  Modifiers(Shift, false);
}

void THeadlessHost::DblClick(TControl* Control, int X, int Y, TMouseButton Button) {
  // Two clicks at the same point; whether they count as a double click is decided by the message
  // handling.
  Click(Control, X, Y, Button);
  Click(Control, X, Y, Button);
}

void THeadlessHost::Drag(TControl* From, int X1, int Y1, TControl* To, int X2, int Y2, int Steps) {
  TPoint a = ToScreen(From, X1, Y1), b = ToScreen(To, X2, Y2);
  HostMouseMove(a);
  HostMouseButton(mbLeft, true, a);
  // Integer steps end exactly at b: from X 0 to X 10 in 3 steps the moves are 3, 6 and 10.
  Steps = std::max(1, Steps);
  for (int i = 1; i <= Steps; ++i)
    HostMouseMove({a.X + (b.X - a.X) * i / Steps, a.Y + (b.Y - a.Y) * i / Steps});
  HostMouseButton(mbLeft, false, b);
}

void THeadlessHost::Wheel(TControl* Control, int X, int Y, int Notches, TShiftState Shift) {
  Modifiers(Shift, true);
  HostMouseWheel(Notches * WHEEL_DELTA, ToScreen(Control, X, Y));
  Modifiers(Shift, false);
}

void THeadlessHost::KeyDown(Word VirtKey, TShiftState Shift) {
  Modifiers(Shift, true);
  // The modifiers stay down until the matching KeyUp releases them.
  HostKey(VirtKey, true);
}

void THeadlessHost::KeyUp(Word VirtKey, TShiftState Shift) {
  HostKey(VirtKey, false);
  Modifiers(Shift, false);
}

namespace {
Char KeyChar(Word VirtKey) {
  switch (VirtKey) {
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_SPACE: return 32;
    default: return 0;
  }
}
}  // namespace

void THeadlessHost::Key(Word VirtKey, TShiftState Shift) {
  Modifiers(Shift, true);
  HostKey(VirtKey, true);
  Char ch = KeyChar(VirtKey);
  // Ctrl+Enter sends character 10 instead of 13.
  if (Shift.Contains(ssCtrl) && VirtKey == VK_RETURN) ch = 10;
  if (ch) HostChar(ch);
  HostKey(VirtKey, false);
  Modifiers(Shift, false);
}

void THeadlessHost::Type(const std::string& Text) {
  for (const std::string& ch : Utf8Chars(Text)) {
    if (ch == "\n") {
      Key(VK_RETURN);
      continue;
    }
    // Decode the code point.
    const auto* s = reinterpret_cast<const unsigned char*>(ch.data());
    Char cp = s[0];
    // Standard UTF-8 decoding by lead byte: the bytes C3 A9 give 0xE9.
    if (cp >= 0xF0) cp = ((cp & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) | (s[3] & 0x3F);
    else if (cp >= 0xE0) cp = ((cp & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    else if (cp >= 0xC0) cp = ((cp & 0x1F) << 6) | (s[1] & 0x3F);
    // Lowercase letters press their uppercase key without Shift, other ASCII uses its own code,
    // and non-ASCII characters send only the character.
    Word vk = cp >= 'a' && cp <= 'z' ? static_cast<Word>(cp - 32) : cp < 0x80 ? static_cast<Word>(cp) : 0;
    bool shifted = cp >= 'A' && cp <= 'Z';
    if (shifted) HostKey(VK_SHIFT, true);
    if (vk) HostKey(vk, true);
    HostChar(cp);
    if (vk) HostKey(vk, false);
    if (shifted) HostKey(VK_SHIFT, false);
  }
}

void THeadlessHost::Scroll(TWinControl* Control, int Bar, int Code) {
  HWND w = Control->Handle();
  QueueInput([w, Bar, Code] {
    SendMessage(w, Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKELONG(static_cast<Word>(Code), 0), 0);
  });
}

void THeadlessHost::ThumbTrack(TWinControl* Control, int Bar, int Pos) {
  HWND w = Control->Handle();
  QueueInput([w, Bar, Pos] {
    if (!Alive(w)) return;
    UINT msg = Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    auto& b = w->WindowData()->Bars[Bar];
    // The position is clamped to the bar's range; if the limit falls below Min, Min is used.
    b.TrackPos = std::clamp(Pos, b.Min, std::max(b.Min, ScrollLimit(b)));
    Word pos16 = static_cast<Word>(b.TrackPos);
    // The drag lasts until the thumb is let go, SB_THUMBPOSITION included.
    b.Tracking = true;
    SendMessage(w, msg, MAKELONG(SB_THUMBTRACK, pos16), 0);
    // A handler may have destroyed the window, so each send is followed by a check.
    if (!Alive(w)) return;
    SendMessage(w, msg, MAKELONG(SB_THUMBPOSITION, pos16), 0);
    if (!Alive(w)) return;
    w->WindowData()->Bars[Bar].Tracking = false;
    SendMessage(w, msg, MAKELONG(SB_ENDSCROLL, 0), 0);
  });
}

void THeadlessHost::Idle() {
  HostProcessMessages();
  // Messages are processed on both sides so updates the idle pass triggers are handled before
  // returning.
  Application()->Idle();
  HostProcessMessages();
}

TCursor THeadlessHost::CursorId() const { return CursorIdOf(GetCursor()); }

COLORREF THeadlessHost::Pixel(TWinControl* Control, int X, int Y) {
  HostProcessMessages();
  // Client coordinates are shifted by the client origin into window coordinates; without window
  // data the offset is zero.
  TRect c = Control->WindowData() ? Control->WindowData()->Client : TRect{};
  return WindowPixel(Control, X + c.Left, Y + c.Top);
}

COLORREF THeadlessHost::WindowPixel(TWinControl* Control, int X, int Y) {
  HostProcessMessages();
  auto it = FSurfaces.find(Control);
  // A window without a surface gives 0xFFFFFFFF.
  if (it == FSurfaces.end()) return 0xFFFFFFFF;
  return it->second->Pixel(X, Y);
}

}  // namespace vcl
