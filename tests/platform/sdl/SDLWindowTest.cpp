// Real windows on the SDL host, driven through the X server with xdotool while the test pumps
// its own message loop, and read back from the screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "GVTestBase.h"
#include "SDLHost.h"
#include "XDisplay.h"
#include "controls/ExtCtrls.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "controls/StdCtrls.h"
#include "controls/WinMgrImpl.h"

namespace gvtest {
namespace {

using namespace vcl;
using gvxtest::PumpFor;
using gvxtest::PumpUntil;
using gvxtest::TXDisplay;

// A control that paints itself in one colour and logs its mouse, wheel and key input.
class TLogger : public TCustomControl {
public:
  void Create(TComponent* AOwner) override {
    TCustomControl::Create(AOwner);
    SetTabStop(true);
  }
  TColor Fill = clRed;
  std::vector<std::string> Log;
  int Count(const std::string& S) const { return static_cast<int>(std::count(Log.begin(), Log.end(), S)); }
  bool Has(const std::string& Prefix) const {
    return std::any_of(Log.begin(), Log.end(), [&](const std::string& S) { return S.rfind(Prefix, 0) == 0; });
  }

protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(Fill);
    Canvas()->FillRect(ClientRect());
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    if (CanFocus()) SetFocus();
    Log.push_back(std::string(Shift.Contains(ssDouble) ? "double " : "down ") + (GetCapture() == this ? "captured " : "") +
                  std::to_string(X) + "," + std::to_string(Y));
    TCustomControl::MouseDown(Button, Shift, X, Y);
  }
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    Log.push_back("up " + std::to_string(X) + "," + std::to_string(Y));
    TCustomControl::MouseUp(Button, Shift, X, Y);
  }
  void MouseMove(TShiftState Shift, int X, int Y) override {
    Log.push_back(std::string(GetCapture() == this ? "captured " : "") + "move " + std::to_string(X) + "," +
                  std::to_string(Y));
    TCustomControl::MouseMove(Shift, X, Y);
  }
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override {
    Log.push_back("wheel " + std::to_string(WheelDelta));
    return true;
  }
  void KeyDown(Word& Key, TShiftState Shift) override {
    Log.push_back("key " + std::to_string(Key));
    TCustomControl::KeyDown(Key, Shift);
  }
  void KeyPress(Char& Key) override {
    Log.push_back("char " + std::to_string(static_cast<int>(Key)));
    TCustomControl::KeyPress(Key);
  }
};

// A control with a vertical scroll bar that logs the scroll messages it gets.
class TScrolled : public TLogger {
protected:
  void CreateParams(TCreateParams& Params) override {
    TLogger::CreateParams(Params);
    Params.Style |= WS_VSCROLL;
  }
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == WM_VSCROLL)
      Log.push_back("scroll " + std::to_string(LOWORD(Message.WParam)) + " " + std::to_string(HIWORD(Message.WParam)));
    TLogger::Dispatch(Message);
  }
};

// The helper's connection opens also right after the X server's last client left, while the
// server starts afresh (as Xvfb does under xvfb-run), as when a test follows one whose program
// ended. Only a process that holds no other connection (one test of its own, as CTest runs it)
// sees the server start afresh.
TEST(XDisplayTest, OpensRightAfterTheLastClientLeft) {
  std::string missing = gvxtest::DisplayMissing();
  if (!missing.empty() && std::getenv("GV_REQUIRE_DISPLAY")) FAIL() << missing;
  if (!missing.empty()) GTEST_SKIP() << missing;
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(gvxtest::DisplayMissing(), "") << "round " << i;
    TXDisplay display;
    ASSERT_TRUE(display.IsOpen()) << "round " << i;
  }
}

constexpr const char* Title = "Tembrel SDL host test";

class SDLWindowTest : public TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    std::string missing = gvxtest::DisplayMissing();
    // Where a display is promised (CI under Xvfb), its absence is a failure, not a skip.
    if (!missing.empty() && std::getenv("GV_REQUIRE_DISPLAY")) FAIL() << missing;
    if (!missing.empty()) GTEST_SKIP() << missing;
    Headless = HeadlessHost();
    TXDisplay::SetPumpWhileRunning(true);
    gvxtest::UseSoftwareRenderer();
    std::string why;
    ASSERT_TRUE(UseSDLHost(&why)) << why;
    Form = New<TForm>(nullptr);
    Form->SetCaption(Title);
    Form->SetBounds(100, 80, 420, 300);
    Edit = New<TEdit>(Form);
    Edit->SetBounds(10, 10, 150, 24);
    Edit->SetParent(Form);
    Button = New<TButton>(Form);
    Button->SetCaption("OK");
    Button->SetBounds(10, 50, 90, 28);
    Button->SetParent(Form);
    Button->OnClick = [this](TObject*) { ++Clicks; };
    Logger = New<TLogger>(Form);
    Logger->SetBounds(200, 10, 180, 150);
    Logger->SetParent(Form);
    Scrolled = New<TScrolled>(Form);
    Scrolled->Fill = clBlue;
    Scrolled->SetBounds(10, 100, 120, 150);
    Scrolled->SetParent(Form);
    TScrollInfo si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 0;
    SetScrollInfo(Scrolled->Handle(), SB_VERT, si, true);
    Form->Show();
    Window = X11.WaitForWindow(Title, 5000, [] { PumpFor(20); });
    ASSERT_NE(Window, 0u) << "the form's window never mapped";
    ASSERT_TRUE(Until([&] { return ScreenAt(Logger, 90, 75) == ColorToRGB(clRed); })) << "the form never showed";
  }
  void TearDown() override {
    if (Form) Form->Free();
    Form = nullptr;
    HostProcessMessages();
    TXDisplay::SetPumpWhileRunning(false);
    if (Headless) SetWindowHost(Headless);
    TGVTest::TearDown();
  }

  // Hints that show 50 ms after the mouse rests and stay; the old pauses come back when the
  // returned guard goes.
  static auto QuickHints() {
    TApplication* app = Application();
    auto restore = ScopeExit([app, pause = app->HintPause(), hide = app->HintHidePause()] {
      app->SetHintPause(pause);
      app->SetHintHidePause(hide);
    });
    app->SetHintPause(50);
    app->SetHintHidePause(0);
    return restore;
  }
  // Generous: a loaded machine may take seconds to pass X events on.
  static bool Until(const std::function<bool()>& Done) { return PumpUntil(Done, 10000); }
  // The screen point of a control's client point.
  static TPoint At(TControl* C, int X, int Y) { return C->ClientToScreen({X, Y}); }
  uint32_t ScreenAt(TControl* C, int X, int Y) {
    TPoint p = At(C, X, Y);
    return X11.ScreenPixel(p.X, p.Y);
  }
  static void MoveTo(TControl* C, int X, int Y) {
    TPoint p = At(C, X, Y);
    ASSERT_TRUE(TXDisplay::MouseMove(p.X, p.Y));
  }
  // Clicks a control and waits until the click arrived.
  void ClickOn(TControl* C, int X, int Y, const std::function<bool()>& Arrived) {
    MoveTo(C, X, Y);
    ASSERT_TRUE(TXDisplay::Click());
    ASSERT_TRUE(Until(Arrived));
  }

  TXDisplay X11;
  THeadlessHost* Headless = nullptr;
  TForm* Form = nullptr;
  TEdit* Edit = nullptr;
  TButton* Button = nullptr;
  TLogger* Logger = nullptr;
  TScrolled* Scrolled = nullptr;
  unsigned long Window = 0;
  int Clicks = 0;
};

TEST_F(SDLWindowTest, TheWindowShowsTheFormWhereItIsAndRepaintsWhatIsInvalidated) {
  // The window manager draws the caption and frame: the X window is the form's client area.
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(X11.WindowGeometry(Window, x, y, w, h));
  TPoint origin = Form->ClientOrigin();
  EXPECT_EQ(x, origin.X);
  EXPECT_EQ(y, origin.Y);
  EXPECT_EQ(w, Form->ClientWidth());
  EXPECT_EQ(h, Form->ClientHeight());
  // Child windows are composed in, each where the platform puts it.
  EXPECT_EQ(ScreenAt(Logger, 0, 0), ColorToRGB(clRed));
  EXPECT_EQ(ScreenAt(Logger, 179, 149), ColorToRGB(clRed));
  EXPECT_EQ(ScreenAt(Logger, 180, 150), ColorToRGB(Form->Color()));
  EXPECT_EQ(ScreenAt(Form, 5, 250), ColorToRGB(Form->Color()));
  EXPECT_EQ(ScreenAt(Edit, 75, 12), ColorToRGB(Edit->Color()));

  Logger->Fill = clLime;
  Logger->Invalidate();
  EXPECT_TRUE(Until([&] { return ScreenAt(Logger, 90, 75) == ColorToRGB(clLime); }));
  // A moved child shows at its new place, and what it left is the form's again.
  Logger->SetBounds(220, 40, 180, 150);
  EXPECT_TRUE(Until([&] { return ScreenAt(Logger, 179, 149) == ColorToRGB(clLime); }));
  EXPECT_EQ(ScreenAt(Form, 205, 15), ColorToRGB(Form->Color()));
}

// The screen shows a window's frame and scroll bar as the platform painted them.
TEST_F(SDLWindowTest, AChildWindowsScrollBarShowsAsPainted) {
  auto* surface = dynamic_cast<TRasterCanvas*>(WindowHost()->Surface(Scrolled, Scrolled->Width(), Scrolled->Height()));
  ASSERT_NE(surface, nullptr);
  TRect wr;
  GetWindowRect(Scrolled->Handle(), wr);
  auto column = [&](int X, bool FromScreen) {
    std::vector<uint32_t> v;
    for (int y = 0; y < Scrolled->Height(); y += 2)
      v.push_back(FromScreen ? X11.ScreenPixel(wr.Left + X, wr.Top + y) : surface->Pixel(X, y));
    return v;
  };
  int bar = Scrolled->Width() - GetSystemMetrics(SM_CXVSCROLL) / 2;
  std::vector<uint32_t> before = column(bar, true);
  EXPECT_GT(std::set<uint32_t>(before.begin(), before.end()).size(), 2u) << "arrows, track and thumb";
  EXPECT_TRUE(Until([&] { return column(bar, true) == column(bar, false); }));
  EXPECT_EQ(column(5, true), std::vector<uint32_t>(before.size(), ColorToRGB(clBlue)));
  // The thumb goes to the end of the track.
  SetScrollPos(Scrolled->Handle(), SB_VERT, 90, true);
  EXPECT_TRUE(Until([&] { return column(bar, true) != before; }));
  EXPECT_TRUE(Until([&] { return column(bar, true) == column(bar, false); }));
}

TEST_F(SDLWindowTest, TheScrollBarsArrowAndThumbWorkWithTheMouse) {
  wm::TBarGeometry g = wm::BarGeometry(Scrolled->WindowData(), SB_VERT);
  TRect wr;
  GetWindowRect(Scrolled->Handle(), wr);
  auto middle = [&](const TRect& R) { return TPoint{wr.Left + (R.Left + R.Right) / 2, wr.Top + (R.Top + R.Bottom) / 2}; };
  TPoint arrow = middle(g.ArrowDown);
  ASSERT_TRUE(TXDisplay::MouseMove(arrow.X, arrow.Y));
  ASSERT_TRUE(TXDisplay::Click());
  ASSERT_TRUE(Until([&] { return Scrolled->Has("scroll 8 "); })) << ::testing::PrintToString(Scrolled->Log);
  EXPECT_EQ(Scrolled->Log.front(), "scroll 1 0");  // SB_LINEDOWN, then SB_ENDSCROLL on release
  EXPECT_EQ(Scrolled->Log.back(), "scroll 8 0");

  Scrolled->Log.clear();
  TPoint thumb = middle(g.Thumb);
  ASSERT_TRUE(TXDisplay::MouseMove(thumb.X, thumb.Y));
  ASSERT_TRUE(TXDisplay::MouseDown());
  ASSERT_TRUE(Until([&] { return GetCapture() == Scrolled; }));
  ASSERT_TRUE(TXDisplay::MouseMove(thumb.X, thumb.Y + 60));
  EXPECT_TRUE(Until([&] { return Scrolled->Has("scroll 5 "); })) << ::testing::PrintToString(Scrolled->Log);
  ASSERT_TRUE(TXDisplay::MouseUp());
  ASSERT_TRUE(Until([&] { return Scrolled->Has("scroll 8 "); })) << ::testing::PrintToString(Scrolled->Log);
  // SB_THUMBTRACK on the way, SB_THUMBPOSITION where it was let go, then SB_ENDSCROLL.
  const std::vector<std::string>& log = Scrolled->Log;
  ASSERT_GE(log.size(), 3u);
  std::string last = log[log.size() - 3];
  EXPECT_EQ(last.rfind("scroll 5 ", 0), 0u) << last;
  EXPECT_NE(last, "scroll 5 0");
  EXPECT_EQ(log[log.size() - 2], "scroll 4 " + last.substr(9));
  EXPECT_EQ(log.back(), "scroll 8 0");
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SDLWindowTest, ClicksDoubleClicksAndADragThatHoldsTheCapture) {
  ClickOn(Button, 45, 14, [&] { return Clicks == 1; });
  EXPECT_EQ(Clicks, 1);

  MoveTo(Logger, 30, 30);
  ASSERT_TRUE(TXDisplay::Click(1, 2));
  ASSERT_TRUE(Until([&] { return Logger->Count("up 30,30") == 2; }));
  EXPECT_EQ(Logger->Count("down captured 30,30") + Logger->Count("down 30,30"), 1) << ::testing::PrintToString(Logger->Log);
  EXPECT_TRUE(Logger->Has("double ")) << ::testing::PrintToString(Logger->Log);

  // Pressed inside, the mouse stays with the control outside the form until it is let go.
  Logger->Log.clear();
  MoveTo(Logger, 20, 20);
  ASSERT_TRUE(TXDisplay::MouseDown());
  ASSERT_TRUE(Until([&] { return Logger->Has("down "); }));
  EXPECT_EQ(GetCapture(), Logger);
  TPoint outside = At(Form, Form->ClientWidth() + 40, Form->ClientHeight() + 30);
  TPoint local = Logger->ScreenToClient(outside);
  ASSERT_TRUE(TXDisplay::MouseMove(outside.X, outside.Y));
  std::string moved = "captured move " + std::to_string(local.X) + "," + std::to_string(local.Y);
  EXPECT_TRUE(Until([&] { return Logger->Count(moved) > 0; })) << ::testing::PrintToString(Logger->Log);
  ASSERT_TRUE(TXDisplay::MouseUp());
  std::string up = "up " + std::to_string(local.X) + "," + std::to_string(local.Y);
  EXPECT_TRUE(Until([&] { return Logger->Count(up) == 1; })) << ::testing::PrintToString(Logger->Log);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SDLWindowTest, TheWheelTurnsInNotches) {
  ClickOn(Logger, 50, 50, [&] { return GetFocus() == Logger; });
  ASSERT_TRUE(TXDisplay::Click(4));
  EXPECT_TRUE(Until([&] { return Logger->Count("wheel 120") == 1; })) << ::testing::PrintToString(Logger->Log);
  ASSERT_TRUE(TXDisplay::Click(5, 2));
  EXPECT_TRUE(Until([&] { return Logger->Count("wheel -120") == 2; })) << ::testing::PrintToString(Logger->Log);
}

TEST_F(SDLWindowTest, KeysGiveVirtualKeysAndEachCharacterOnce) {
  ClickOn(Logger, 50, 50, [&] { return GetFocus() == Logger; });
  Logger->Log.clear();
  struct Case {
    const char* Keys;
    std::vector<std::string> Log;
  } cases[] = {
      {"a", {"key 65", "char 97"}},
      {"shift+a", {"key 16", "key 65", "char 65"}},
      {"Return", {"key 13", "char 13"}},
      {"BackSpace", {"key 8", "char 8"}},
      {"ctrl+b", {"key 17", "key 66", "char 2"}},
      {"F5", {"key 116"}},
      {"space", {"key 32", "char 32"}},
      {"Home", {"key 36"}},
  };
  for (const Case& c : cases) {
    Logger->Log.clear();
    ASSERT_TRUE(TXDisplay::Key(c.Keys));
    // Then a while longer for anything that should not come.
    Until([&] { return Logger->Log.size() >= c.Log.size() && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0; });
    PumpFor(150);
    EXPECT_EQ(Logger->Log, c.Log) << c.Keys;
  }
}

TEST_F(SDLWindowTest, TypedTextReachesTheEditAndTabMovesTheFocus) {
  ClickOn(Edit, 20, 12, [&] { return GetFocus() == Edit; });
  ASSERT_TRUE(X11.Type("Gr\xC3\xBC\xC3\x9F" "e"));
  EXPECT_TRUE(Until([&] { return Edit->Text() == "Gr\xC3\xBC\xC3\x9F" "e"; })) << Edit->Text();
  ASSERT_TRUE(TXDisplay::Key("Tab"));
  EXPECT_TRUE(Until([&] { return GetFocus() == Button; }));
  ASSERT_TRUE(TXDisplay::Key("shift+Tab"));
  EXPECT_TRUE(Until([&] { return GetFocus() == Edit; }));
  EXPECT_EQ(Edit->Text(), "Gr\xC3\xBC\xC3\x9F" "e");
}

TEST_F(SDLWindowTest, TheScreenShowsTheCursorOfTheControlUnderTheMouse) {
  Logger->SetCursor(crHandPoint);
  MoveTo(Form, 5, 250);
  ASSERT_TRUE(Until([&] { return GetCursor() == Screen()->Cursors(crArrow); }));
  PumpFor(50);
  unsigned long arrow = X11.CursorSerial();
  MoveTo(Logger, 50, 50);
  ASSERT_TRUE(Until([&] { return GetCursor() == Screen()->Cursors(crHandPoint); }));
  EXPECT_TRUE(Until([&] { return X11.CursorSerial() != arrow; }));
  MoveTo(Form, 5, 250);
  EXPECT_TRUE(Until([&] { return X11.CursorSerial() == arrow; }));
}

// A hint shows in a window of its own over the form, and the keyboard stays with the form.
TEST_F(SDLWindowTest, AHintShowsAsAPopupThatTakesNoFocus) {
  auto restore = QuickHints();
  Logger->SetHint("Logger hint");
  Logger->SetShowHint(true);
  ClickOn(Edit, 20, 12, [&] { return GetFocus() == Edit; });
  MoveTo(Logger, 40, 40);
  MoveTo(Logger, 42, 42);
  unsigned long hint = X11.WaitForWindow("Logger hint", 10000, [] { PumpFor(20); });
  ASSERT_NE(hint, 0u);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(X11.WindowGeometry(hint, x, y, w, h));
  THintWindow* window = Application()->HintWindow();
  TRect r = window->BoundsRect();
  EXPECT_EQ(x, r.Left);
  EXPECT_EQ(y, r.Top);
  EXPECT_EQ(w, r.Width());
  EXPECT_TRUE(Until([&] { return X11.ScreenPixel(x + 2, y + h - 2) == ColorToRGB(window->Color()); }));
  EXPECT_EQ(GetFocus(), Edit);
  ASSERT_TRUE(X11.Type("k"));
  EXPECT_TRUE(Until([&] { return Edit->Text() == "k"; })) << Edit->Text();
  // A click hides it again.
  ASSERT_TRUE(TXDisplay::Click());
  EXPECT_TRUE(Until([&] { return X11.WaitForWindow("Logger hint", 0) == 0; }));
}

// The edit keeps a selection through real keys: Ctrl+A and Shift with Home select, typing
// replaces the selection, the clipboard keys copy and paste, Ctrl+Z undoes, a double click
// selects a word.
TEST_F(SDLWindowTest, TheEditKeepsASelectionThroughRealKeys) {
  ClickOn(Edit, 20, 12, [&] { return GetFocus() == Edit; });
  ASSERT_TRUE(X11.Type("Budget review"));
  ASSERT_TRUE(Until([&] { return Edit->Text() == "Budget review"; })) << Edit->Text();
  ASSERT_TRUE(TXDisplay::Key("ctrl+a"));
  ASSERT_TRUE(Until([&] { return Edit->SelText() == "Budget review"; })) << Edit->SelText();
  ASSERT_TRUE(X11.Type("Client call"));
  EXPECT_TRUE(Until([&] { return Edit->Text() == "Client call"; })) << Edit->Text();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(TXDisplay::Key("shift+Left"));
  ASSERT_TRUE(Until([&] { return Edit->SelText() == "call"; })) << Edit->SelText();
  for (const char* key : {"ctrl+c", "Home", "ctrl+v"}) ASSERT_TRUE(TXDisplay::Key(key));
  EXPECT_TRUE(Until([&] { return Edit->Text() == "callClient call"; })) << Edit->Text();
  ASSERT_TRUE(TXDisplay::Key("ctrl+z"));
  EXPECT_TRUE(Until([&] { return Edit->Text() == "Client call"; })) << Edit->Text();
  for (const char* key : {"End", "shift+Home"}) ASSERT_TRUE(TXDisplay::Key(key));
  ASSERT_TRUE(X11.Type("X"));
  EXPECT_TRUE(Until([&] { return Edit->Text() == "X"; })) << Edit->Text();
  Edit->SetText("Budget review");
  // A double click on the second word selects it.
  TDCGuard dc(Edit);
  SelectObject(dc, Edit->Font()->Handle());
  SIZE before{};
  GetTextExtentPoint32A(dc, "Budget re", 9, before);
  MoveTo(Edit, before.cx, 12);
  ASSERT_TRUE(TXDisplay::Click(1, 2));
  EXPECT_TRUE(Until([&] { return Edit->SelText() == "review"; })) << Edit->SelText();
}

// A hint of several lines is sized to all of them: its window holds the whole text inside its
// border and margin.
TEST_F(SDLWindowTest, AHintOfSeveralLinesShowsEveryLine) {
  auto restore = QuickHints();
  const std::string text = "Budget review\r\n10:00-11:00\r\nHarbour";
  Logger->SetHint(text);
  Logger->SetShowHint(true);
  MoveTo(Logger, 40, 40);
  MoveTo(Logger, 42, 42);
  unsigned long hint = X11.WaitForWindow(text, 10000, [] { PumpFor(20); });
  ASSERT_NE(hint, 0u);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(X11.WindowGeometry(hint, x, y, w, h));
  THintWindow* window = Application()->HintWindow();
  TRect calc{0, 0, w, 0};
  {
    TDCGuard dc(window);
    SelectObject(dc, window->Font()->Handle());
    DrawTextA(dc, text, calc, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  }
  // One pixel of border and two of margin on each side.
  EXPECT_GE(h - 6, calc.Height()) << "the hint window cuts its last line";
  EXPECT_GE(w - 6, calc.Width());
  // The last line's ink shows above the bottom margin.
  EXPECT_TRUE(Until([&] {
    int ink = 0;
    for (int yy = y + h - 3 - calc.Height() / 3; yy < y + h - 3; ++yy)
      for (int xx = x + 3; xx < x + w - 3; ++xx) ink += X11.ScreenPixel(xx, yy) != ColorToRGB(window->Color());
    return ink > 10;
  }));
}

// The keyboard goes to the window of the control the platform focuses.
TEST_F(SDLWindowTest, TheKeyboardFollowsTheFocusBetweenWindows) {
  auto* other = New<TForm>(nullptr);
  auto freeOther = ScopeExit([other] { other->Free(); });
  other->SetCaption("Tembrel second form");
  other->SetBounds(600, 100, 250, 120);
  auto* edit = New<TEdit>(other);
  edit->SetBounds(10, 10, 200, 24);
  edit->SetParent(other);
  other->Show();
  ASSERT_NE(X11.WaitForWindow("Tembrel second form", 10000, [] { PumpFor(20); }), 0u);
  ClickOn(edit, 20, 12, [&] { return GetFocus() == edit; });
  ASSERT_TRUE(X11.Type("x"));
  EXPECT_TRUE(Until([&] { return edit->Text() == "x"; })) << edit->Text();
  ClickOn(Edit, 20, 12, [&] { return GetFocus() == Edit; });
  ASSERT_TRUE(X11.Type("y"));
  EXPECT_TRUE(Until([&] { return Edit->Text() == "y"; })) << Edit->Text();
  EXPECT_EQ(edit->Text(), "x");
  EXPECT_EQ(Screen()->ActiveForm(), Form);
}

TEST_F(SDLWindowTest, TheFormFollowsItsWindowAndClosesThroughCloseQuery) {
  std::vector<std::string> sizes;
  ASSERT_TRUE(TXDisplay::Xdotool({"windowmove", std::to_string(Window), "300", "200"}));
  EXPECT_TRUE(Until([&] { return Form->ClientOrigin().X == 300 && Form->ClientOrigin().Y == 200; }))
      << Form->ClientOrigin().X << "," << Form->ClientOrigin().Y;
  ASSERT_TRUE(TXDisplay::Xdotool({"windowsize", std::to_string(Window), "500", "320"}));
  EXPECT_TRUE(Until([&] { return Form->ClientWidth() == 500 && Form->ClientHeight() == 320; }))
      << Form->ClientWidth() << "x" << Form->ClientHeight();
  // The bigger window shows the form's background where it grew.
  EXPECT_TRUE(Until([&] { return ScreenAt(Form, 490, 310) == ColorToRGB(Form->Color()); }));

  int asked = 0;
  Form->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = ++asked > 1; };
  ASSERT_TRUE(X11.RequestClose(Window));
  ASSERT_TRUE(Until([&] { return asked == 1; }));
  PumpFor(100);
  EXPECT_TRUE(Form->Visible());
  ASSERT_TRUE(X11.RequestClose(Window));
  EXPECT_TRUE(Until([&] { return !Form->Visible(); }));
  EXPECT_EQ(asked, 2);
}

TEST_F(SDLWindowTest, TimersRunOnRealTimeAndAModalLoopWaitsForInput) {
  auto* timer = New<TTimer>(Form);
  int ticks = 0;
  timer->SetInterval(50);
  timer->OnTimer = [&](TObject*) { ++ticks; };
  auto start = std::chrono::steady_clock::now();
  timer->SetEnabled(true);
  ASSERT_TRUE(Until([&] { return ticks >= 3; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));
  timer->SetEnabled(false);

  auto* dialog = New<TForm>(nullptr);
  auto freeDialog = ScopeExit([dialog] { dialog->Free(); });
  dialog->SetCaption("Tembrel modal test");
  dialog->SetBounds(150, 150, 200, 120);
  auto* ok = New<TButton>(dialog);
  ok->SetCaption("OK");
  ok->SetBounds(20, 20, 80, 28);
  ok->SetModalResult(mrOk);
  ok->SetParent(dialog);
  // Inside the modal loop a timer clicks OK once the dialog shows.
  bool clicked = false;
  auto shown = std::chrono::steady_clock::now();
  uintptr_t id = SetTimer(nullptr, 0, 20, [&](uintptr_t) {
    if (std::chrono::steady_clock::now() - shown > std::chrono::seconds(5)) dialog->SetModalResult(mrCancel);
    if (clicked || !X11.WaitForWindow("Tembrel modal test", 0)) return;
    clicked = true;
    TPoint p = ok->ClientToScreen({40, 14});
    TXDisplay::MouseMove(p.X, p.Y);
    TXDisplay::Click();
  });
  auto stop = ScopeExit([id] { KillTimer(nullptr, id); });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(dialog->Visible());
}

// One close request ends a modal form through its close query, also when the request is
// already waiting as the loop goes idle and nothing else (no timer, no input) would wake it.
TEST_F(SDLWindowTest, OneCloseRequestEndsAModalFormWithNothingElseToDo) {
  using namespace std::chrono_literals;
  auto* dialog = New<TForm>(nullptr);
  auto freeDialog = ScopeExit([dialog] { dialog->Free(); });
  const char* caption = "Tembrel modal close";
  dialog->SetCaption(caption);
  dialog->SetBounds(150, 150, 200, 120);
  int asked = 0;
  dialog->OnCloseQuery = [&](TObject*, bool&) { ++asked; };
  // Other input from a thread of the test: every 100 ms until the request is sent, so that the
  // loop gets round to the window; then none for 2 s, the time the request has to be taken; then
  // every 100 ms again, so that a loop that missed it still comes to its deadline.
  std::atomic<bool> requested{false}, done{false}, rescued{false};
  std::thread waker([&] {
    auto wake = [] {
      SDL_Event e{};
      e.type = SDL_USEREVENT;
      SDL_PushEvent(&e);
    };
    for (; !done && !requested; std::this_thread::sleep_for(100ms)) wake();
    for (auto until = std::chrono::steady_clock::now() + 2s; !done && std::chrono::steady_clock::now() < until;)
      std::this_thread::sleep_for(10ms);
    for (rescued = !done; !done; std::this_thread::sleep_for(100ms)) wake();
  });
  auto joinWaker = ScopeExit([&] {
    done = true;
    waker.join();
  });
  auto start = std::chrono::steady_clock::now();
  Application()->OnIdle = [&](TObject*, bool&) {
    if (std::chrono::steady_clock::now() - start > 15s) dialog->SetModalResult(mrAbort);
    // Sent once the window shows and no timer runs (the caret's blinks would wake the loop).
    unsigned long w = requested || !wm::M().Timers.empty() ? 0 : X11.WaitForWindow(caption, 0);
    if (!w) return;
    ASSERT_TRUE(X11.RequestClose(w));
    requested = true;
    // Idle until SDL has the request queued: the loop finds it as it goes to wait.
    for (auto until = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < until;) {
      SDL_PumpEvents();
      SDL_Event queued[64];
      int n = SDL_PeepEvents(queued, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
      if (std::any_of(queued, queued + std::max(n, 0),
                      [](const SDL_Event& E) { return E.window.event == SDL_WINDOWEVENT_CLOSE; }))
        return;
      std::this_thread::sleep_for(5ms);
    }
    ADD_FAILURE() << "the close request never reached SDL";
  };
  auto noIdle = ScopeExit([] { Application()->OnIdle = nullptr; });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_TRUE(requested) << "no moment without a timer came";
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(rescued) << "the close request was taken only when other input came";
}

// The application's own loop waits on the SDL host and ends when the main form is closed.
TEST_F(SDLWindowTest, TheApplicationRunsUntilItsMainFormIsClosed) {
  TForm* main = nullptr;
  Application()->CreateForm(main);
  auto freeMain = ScopeExit([main] { main->Free(); });
  main->SetCaption("Tembrel main form");
  main->SetBounds(600, 400, 300, 200);
  int closed = 0;
  main->OnClose = [&](TObject*, TCloseAction&) { ++closed; };
  bool asked = false;
  auto start = std::chrono::steady_clock::now();
  uintptr_t id = SetTimer(nullptr, 0, 20, [&](uintptr_t) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) Application()->Terminate();
    if (asked) return;
    unsigned long w = X11.WaitForWindow("Tembrel main form", 0);
    if (w) asked = X11.RequestClose(w);
  });
  auto stop = ScopeExit([id] { KillTimer(nullptr, id); });
  Application()->Run();
  EXPECT_TRUE(asked);
  EXPECT_EQ(closed, 1);
}

// SIGTERM (SDL turns it into SDL_QUIT) closes the main form through its close query, so a
// program ends normally and saves what it must.
TEST_F(SDLWindowTest, ATerminateSignalClosesTheMainFormThroughItsCloseQuery) {
  TForm* main = nullptr;
  Application()->CreateForm(main);
  auto freeMain = ScopeExit([main] { main->Free(); });
  main->SetCaption("Tembrel signalled form");
  main->SetBounds(600, 400, 300, 200);
  int queries = 0, closed = 0;
  main->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = ++queries > 1; };
  main->OnClose = [&](TObject*, TCloseAction&) { ++closed; };
  int signals = 0;
  auto start = std::chrono::steady_clock::now();
  uintptr_t id = SetTimer(nullptr, 0, 20, [&](uintptr_t) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) Application()->Terminate();
    // The first signal is refused by the close query, the second one ends the loop.
    if (signals < 2 && queries == signals && X11.WaitForWindow("Tembrel signalled form", 0)) {
      ++signals;
      std::raise(SIGTERM);
    }
  });
  auto stop = ScopeExit([id] { KillTimer(nullptr, id); });
  Application()->Run();
  EXPECT_EQ(signals, 2);
  EXPECT_EQ(queries, 2);
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace gvtest
