// The scroll bars of a window's frame as the user works them with the mouse.
#include <algorithm>

#include "ControlsFixture.h"

namespace gvtest {

namespace {

// A control with scroll bars that moves its positions the way scrolling controls do and logs
// "V"/"H" with the code, the 16-bit position and the track position.
class TBarred : public TProbe {
public:
  DWORD Bars = WS_VSCROLL;
  // Moves the position on THUMBTRACK too (off: only on SB_THUMBPOSITION).
  bool FollowTrack = true;

protected:
  void CreateParams(TCreateParams& Params) override {
    TProbe::CreateParams(Params);
    Params.Style |= Bars;
  }
  void WMVScroll(TWMScroll& M) override { Handle(SB_VERT, "V", M); }
  void WMHScroll(TWMScroll& M) override { Handle(SB_HORZ, "H", M); }

private:
  void Handle(int Bar, const std::string& Name, TWMScroll& M) {
    TScrollInfo si;
    si.fMask = SIF_ALL;
    GetScrollInfo(this, Bar, si);
    Note(Name + " " + std::to_string(M.ScrollCode()) + " " + std::to_string(M.Pos()) + " " + std::to_string(si.nTrackPos));
    int pos = si.nPos;
    switch (M.ScrollCode()) {
      case SB_LINEUP: pos -= 1; break;
      case SB_LINEDOWN: pos += 1; break;
      case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
      case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
      case SB_THUMBTRACK:
        if (FollowTrack) pos = si.nTrackPos;
        break;
      case SB_THUMBPOSITION: pos = si.nTrackPos; break;
      default: break;
    }
    SetScrollPos(this, Bar, pos, true);  // as handlers do, also while the thumb is dragged
  }
};

class NcScrollBarTest : public ControlsTest {
protected:
  // A 100 x 80 control at (10, 10) with the bars given, each over 0..99 with a page of 10:
  // the vertical bar is x 83..100 of the window, its arrows y 0..17 and 63..80, its thumb 8
  // pixels long moving 38 pixels over 90 positions.
  TBarred* Make(DWORD Bars = WS_VSCROLL, int Max = 99) {
    auto* b = New<TBarred>(Form);
    b->SetName("B");
    b->Bars = Bars;
    b->SetBounds(10, 10, 100, 80);
    b->SetParent(Form);
    ShowForm();
    for (int bar : {SB_HORZ, SB_VERT}) {
      if (!(Bars & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) continue;
      TScrollInfo si;
      si.fMask = SIF_ALL;
      si.nMax = Max;
      si.nPage = 10;
      SetScrollInfo(b, bar, si, true);
    }
    Host->ProcessMessages();
    Take();
    return b;
  }
  // A point of the window (non-client area included) on the screen.
  static TPoint Screen(TWinControl* C, int X, int Y) {
    TRect r;
    GetWindowRect(C, r);
    return {r.Left + X, r.Top + Y};
  }
  void Press(TWinControl* C, int X, int Y) {
    HostMouseMove(Screen(C, X, Y));
    HostMouseButton(mbLeft, true, Screen(C, X, Y));
  }
  void Release(TWinControl* C, int X, int Y) { HostMouseButton(mbLeft, false, Screen(C, X, Y)); }
  static int Count(const Lines& L, const std::string& S) { return static_cast<int>(std::count(L.begin(), L.end(), S)); }
  // The scroll messages logged since the last look.
  Lines Scrolls() {
    Lines r;
    for (const std::string& s : Take())
      if (s.rfind("B:V ", 0) == 0 || s.rfind("B:H ", 0) == 0) r.push_back(s);
    return r;
  }
};

TEST_F(NcScrollBarTest, HitTestingFindsTheBarsOfTheFrame) {
  TBarred* b = Make(WS_VSCROLL | WS_HSCROLL);
  struct Case {
    int X, Y, Hit;
  } cases[] = {{40, 30, HTCLIENT}, {90, 30, HTVSCROLL}, {40, 70, HTHSCROLL},
               {90, 70, HTBORDER},  // the corner between the bars
               {82, 62, HTCLIENT}, {83, 62, HTVSCROLL}, {82, 63, HTHSCROLL}, {100, 30, HTNOWHERE}};
  for (const Case& c : cases) {
    TPoint p = Screen(b, c.X, c.Y);
    EXPECT_EQ(SendMessage(b, WM_NCHITTEST, 0, PointToLParam(p.X, p.Y)), c.Hit) << c.X << "," << c.Y;
  }
  // A press on the bar is no client press.
  Press(b, 90, 30);
  Release(b, 90, 30);
  for (const std::string& s : Take()) EXPECT_EQ(s.find("Down"), std::string::npos) << s;
}

TEST_F(NcScrollBarTest, EveryPartSendsItsCodeAndEndScrollOnRelease) {
  struct Case {
    DWORD Bars;
    int X, Y;
    std::string Code;
  } cases[] = {
      {WS_VSCROLL, 90, 5, "V 0"},  {WS_VSCROLL, 90, 75, "V 1"}, {WS_VSCROLL, 90, 50, "V 3"},
      {WS_HSCROLL, 5, 70, "H 0"},  {WS_HSCROLL, 95, 70, "H 1"}, {WS_HSCROLL, 60, 70, "H 3"},
  };
  for (const Case& c : cases) {
    TBarred* b = Make(c.Bars);
    int bar = c.Bars == WS_VSCROLL ? SB_VERT : SB_HORZ;
    SetScrollPos(b, bar, 40, true);  // the thumb mid-track: page areas on both sides
    Host->ProcessMessages();
    Press(b, c.X, c.Y);
    EXPECT_EQ(GetCapture(), b);
    Release(b, c.X, c.Y);
    EXPECT_EQ(GetCapture(), nullptr);
    Lines log = Scrolls();
    ASSERT_EQ(log.size(), 2u) << c.Code;
    EXPECT_EQ(log[0].substr(0, c.Code.size() + 2), "B:" + c.Code);
    EXPECT_EQ(log[1].substr(0, 5), "B:" + c.Code.substr(0, 1) + " 8");
    b->Free();
  }
  // The page area before the thumb pages up.
  TBarred* b = Make();
  SetScrollPos(b, SB_VERT, 80, true);
  Press(b, 90, 20);
  Release(b, 90, 20);
  EXPECT_EQ(Scrolls().at(0).substr(0, 5), "B:V 2");
}

TEST_F(NcScrollBarTest, AHeldArrowRepeatsAfterTheFirstDelayWhileTheMouseIsOverIt) {
  TBarred* b = Make();
  COLORREF raised = Host->WindowPixel(b, 83, 0);
  Press(b, 90, 75);
  EXPECT_EQ(Scrolls(), (Lines{"B:V 1 0 0"}));
  EXPECT_NE(Host->WindowPixel(b, 83, 63), Host->WindowPixel(b, 83, 0)) << "the pressed arrow paints sunken";
  Host->Advance(199);
  EXPECT_EQ(Scrolls().size(), 0u);
  Host->Advance(1);
  EXPECT_EQ(Scrolls(), (Lines{"B:V 1 0 1"}));
  Host->Advance(100);
  EXPECT_EQ(Scrolls().size(), 2u);
  // Off the arrow the repeat pauses (and the arrow is up); back on it goes on.
  HostMouseMove(Screen(b, 50, 75));
  EXPECT_EQ(Host->WindowPixel(b, 83, 63), raised);
  Host->Advance(200);
  EXPECT_EQ(Scrolls().size(), 0u);
  HostMouseMove(Screen(b, 90, 70));
  Host->Advance(50);
  EXPECT_EQ(Scrolls().size(), 1u);
  Release(b, 90, 70);
  EXPECT_EQ(Scrolls(), (Lines{"B:V 8 0 5"}));
  EXPECT_EQ(Host->WindowPixel(b, 83, 63), raised);
  Host->Advance(500);
  EXPECT_EQ(Scrolls().size(), 0u);
  EXPECT_EQ(GetScrollPos(b, SB_VERT), 5);
}

TEST_F(NcScrollBarTest, AHeldPageAreaRepeatsUntilTheThumbReachesTheMouse) {
  TBarred* b = Make();
  Press(b, 90, 60);  // just above the down arrow
  Host->Advance(3000);
  Lines log = Scrolls();
  // 0, 10, ... 80 page down; at 90 the thumb (y 55..63) is under the mouse.
  EXPECT_EQ(static_cast<int>(log.size()), 9);
  EXPECT_EQ(GetScrollPos(b, SB_VERT), 90);
  Release(b, 90, 60);
  EXPECT_EQ(Scrolls(), (Lines{"B:V 8 0 90"}));
}

TEST_F(NcScrollBarTest, DraggingTheThumbTracksWithThirtyTwoBitsThenSetsThePosition) {
  TBarred* b = Make(WS_VSCROLL, 200009);  // 200000 positions over 38 pixels
  b->FollowTrack = false;
  COLORREF track = Host->WindowPixel(b, 85, 37);
  Press(b, 90, 20);  // on the thumb (y 17..25)
  EXPECT_EQ(GetCapture(), b);
  EXPECT_TRUE(ScrollBarTracking(b, SB_VERT));
  EXPECT_EQ(Scrolls().size(), 0u);
  HostMouseMove(Screen(b, 30, 39));  // 19 pixels down, off the bar to the side: half way
  Lines log = Scrolls();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "B:V 5 " + std::to_string(static_cast<SmallInt>(100000)) + " 100000");
  EXPECT_NE(Host->WindowPixel(b, 85, 37), track) << "the thumb is painted where it is dragged";
  EXPECT_EQ(GetScrollPos(b, SB_VERT), 0);  // the handler kept the position
  HostMouseMove(Screen(b, 90, 39));        // the same place: nothing new
  EXPECT_EQ(Scrolls().size(), 0u);
  HostMouseMove(Screen(b, 90, 300));  // past the end: the last position
  EXPECT_EQ(Scrolls(), (Lines{"B:V 5 " + std::to_string(static_cast<SmallInt>(200000)) + " 200000"}));
  Release(b, 90, 300);
  EXPECT_EQ(Scrolls(), (Lines{"B:V 4 " + std::to_string(static_cast<SmallInt>(200000)) + " 200000", "B:V 8 0 200000"}));
  EXPECT_EQ(GetScrollPos(b, SB_VERT), 200000);
  EXPECT_FALSE(ScrollBarTracking(b, SB_VERT));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(NcScrollBarTest, AWindowFreedDuringTheWorkEndsItQuietly) {
  TBarred* b = Make();
  Press(b, 90, 75);
  Take();
  b->Free();
  Host->Advance(500);
  Release(Form, 50, 50);
  EXPECT_EQ(Take().size(), 0u);
  EXPECT_EQ(GetCapture(), nullptr);
  // The mouse works the client area again.
  TProbe* p = Probe("P", 10, 10);
  Host->Click(p, 5, 5);
  EXPECT_EQ(Count(Take(), "P:Click"), 1);
}

}  // namespace
}  // namespace gvtest
