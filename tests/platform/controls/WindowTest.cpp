// Windows: creation on demand, recreation, the non-client area, scroll bars, painting, anchors.
#include "ControlsFixture.h"
#include "graphics/Canvases.h"

namespace gvtest {

// A control with a border chosen by its creation parameters and a frame painter of its own.
class TFramed : public TProbe {
public:
  // Read by CreateParams and OR-ed into the creation parameters, so a change only shows once the
  // handle is made again (RecreateWnd, or DestroyHandle then HandleNeeded).
  DWORD Style = WS_BORDER;
  DWORD ExStyle = 0;
  // Counts CreateWnd calls; after one recreation the tests expect 2.
  int Created = 0;
  // When set, the non-client handlers below carve a 5-pixel frame out of the window and paint it
  // blue.
  bool OwnFrame = false;

protected:
  void CreateParams(TCreateParams& Params) override {
    TProbe::CreateParams(Params);
    Params.Style |= Style;
    Params.ExStyle |= ExStyle;
  }
  void CreateWnd() override {
    TProbe::CreateWnd();
    ++Created;
  }
  void WMNCCalcSize(TWMNCCalcSize& M) override {
    TProbe::WMNCCalcSize(M);
    // A negative inflate shrinks the proposed client rectangle by 5 on each side: a 100x80 window
    // with Style 0 gets a 90x70 client.
    if (OwnFrame) InflateRect(M.CalcSize_Params()->rgrc[0], -5, -5);
  }
  void WMNCPaint(TWMNCPaint& M) override {
    TProbe::WMNCPaint(M);
    if (!OwnFrame) return;
    HDC dc = GetWindowDC(this);
    TRect w;
    // GetWindowRect is in screen coordinates; the offset below moves it to the window DC's origin.
    GetWindowRect(this, w);
    OffsetRect(w, -w.Left, -w.Top);
    // Clipping out everything 5 pixels inside the edges leaves FillRect only the frame, so the
    // client paint is not overwritten.
    ExcludeClipRect(dc, 5, 5, w.Right - 5, w.Bottom - 5);
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, w, b);
    DeleteObject(b);
    ReleaseDC(this, dc);
  }
};

// Paints its client area with a checkerboard pattern brush.
class TChecked : public TFramed {
protected:
  void Paint() override {
    TBitmap* dither = New<TBitmap>();
    dither->SetPixelFormat(pf1bit);
    dither->SetSize(8, 8);
    // In a one-bit pattern brush the 0 bits take the DC's text colour (red) and the 1 bits its
    // background colour (blue), so the pattern repeats every 8 pixels.
    for (int y = 0; y < 8; ++y) dither->ScanLine(y)[0] = y % 2 == 0 ? 0x7F : 0xFF;  // bit 0 only at (0, even y)
    HBRUSH b = CreatePatternBrush(dither);
    HDC dc = Canvas()->Handle();
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    FillRect(dc, ClientRect(), b);
    DeleteObject(b);
    dither->Free();
  }
};

TEST_F(ControlsTest, PatternBrushesTileFromTheClientCornerOfABorderedWindow) {
  auto* f = New<TChecked>(Form);
  f->SetName("F");
  f->SetBounds(10, 10, 40, 30);
  f->SetParent(Form);
  ShowForm();
  ASSERT_EQ(f->ClientWidth(), 38);  // a one-pixel border moves the client corner to (1, 1)
  // Tiled from the client corner, (0, 0) and (8, 2) fall on 0 bits and are red, while odd x or odd
  // y gives blue; tiled from the window corner, one pixel up and left, (0, 0) would be blue.
  EXPECT_EQ(Host->Pixel(f, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(Host->Pixel(f, 8, 2), RGB(255, 0, 0));
  EXPECT_EQ(Host->Pixel(f, 1, 0), RGB(0, 0, 255));
  EXPECT_EQ(Host->Pixel(f, 0, 1), RGB(0, 0, 255));
}

TEST_F(ControlsTest, PerformWorksWithoutAWindowAndHandlesComeOnDemand) {
  TProbe* a = Probe("A", 10, 10);
  EXPECT_FALSE(a->HandleAllocated());
  // Perform calls the control's handler directly, so the message is logged even without a window.
  a->Perform(WM_TIMER, 7);
  EXPECT_EQ(Take(), (Lines{"A:WM_TIMER 7"}));
  EXPECT_EQ(SendMessage(a, WM_TIMER, 7), 0);  // no window: nothing is sent
  EXPECT_TRUE(Take().empty());
  ShowForm();
  EXPECT_TRUE(a->HandleAllocated());
  auto* orphan = New<TProbe>(Form);
  // This probe was given an owner but never a parent, so no handle can be made for it.
  EXPECT_THROW(orphan->HandleNeeded(), EInvalidOperation);
}

TEST_F(ControlsTest, BordersScrollBarsAndOwnFrameShapeTheClientArea) {
  struct Case {
    DWORD Style, ExStyle;
    TRect Client;
  };
  // A border takes 1 pixel a side (100x80 to 98x78), a client edge 2, and a scroll bar 17: 98 - 17
  // = 81, and with a client edge 96 - 17 = 79 and 76 - 17 = 59.
  const Case cases[] = {
      {0, 0, {0, 0, 100, 80}},
      {WS_BORDER, 0, {0, 0, 98, 78}},
      {0, WS_EX_CLIENTEDGE, {0, 0, 96, 76}},
      {WS_BORDER | WS_VSCROLL, 0, {0, 0, 81, 78}},
      {WS_HSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE, {0, 0, 79, 59}},
  };
  ShowForm();
  for (const Case& c : cases) {
    auto* f = New<TFramed>(Form);
    f->Style = c.Style;
    f->ExStyle = c.ExStyle;
    f->SetBounds(10, 10, 100, 80);
    f->SetParent(Form);
    EXPECT_EQ(f->ClientRect(), c.Client) << c.Style << " " << c.ExStyle;
    // Freed after each case so the next control starts fresh.
    f->Free();
  }
  auto* f = New<TFramed>(Form);
  f->SetName("F");
  f->Style = 0;
  f->OwnFrame = true;
  f->SetBounds(20, 30, 100, 80);
  f->SetParent(Form);
  // Lets the pending frame and client painting run before the pixels are read.
  Host->ProcessMessages();
  EXPECT_EQ(f->ClientRect(), (TRect{0, 0, 90, 70}));
  // WindowPixel counts from the window corner, so (1, 1) lies in the frame; Pixel counts from the
  // client corner.
  EXPECT_EQ(Host->WindowPixel(f, 1, 1), RGB(0, 0, 255));   // the frame it painted
  EXPECT_EQ(Host->Pixel(f, 1, 1), RGB(255, 0, 0));         // its client paint
  // The client corner is the window's (20, 30) plus the 5-pixel frame.
  EXPECT_EQ(f->ClientToScreen({0, 0}), Form->ClientToScreen({25, 35}));
  EXPECT_EQ(f->ScreenToClient(f->ClientToScreen({7, 8})), (TPoint{7, 8}));
}

TEST_F(ControlsTest, RecreateWndAppliesNewParametersAndKeepsTheRest) {
  auto* f = New<TFramed>(Form);
  f->SetName("F");
  f->SetBounds(10, 10, 100, 80);
  f->SetParent(Form);
  f->SetText("kept");
  ShowForm();
  f->SetFocus();
  EXPECT_EQ(f->ClientRect().Right, 98);
  f->Style = 0;
  f->ExStyle = WS_EX_CLIENTEDGE;
  // The switch from WS_BORDER to WS_EX_CLIENTEDGE narrows the client from 98 to 96, while text,
  // bounds and focus carry over to the new handle.
  f->RecreateWnd();
  EXPECT_EQ(f->Created, 2);
  EXPECT_EQ(f->ClientRect().Right, 96);
  EXPECT_EQ(f->Text(), "kept");
  EXPECT_EQ(f->BoundsRect(), (TRect{10, 10, 110, 90}));
  EXPECT_TRUE(f->Focused());
  EXPECT_EQ(GetWindowLong(f, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
}

// Destroying the handle and asking for it again (the way changed creation parameters are
// applied) gives back a window that shows as it did, its own children's included.
TEST_F(ControlsTest, AHandleMadeAgainShowsAsTheOneBefore) {
  // Only makes the protected DestroyHandle callable from the test.
  class TRemade : public TFramed {
  public:
    using TFramed::DestroyHandle;
  };
  struct Case {
    const char* Name;
    bool Visible, FormShown, Shows;
  } cases[] = {
      {"visible on a shown form", true, true, true},
      {"hidden on a shown form", false, true, false},
      {"visible on a hidden form", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* f = New<TRemade>(Form);
    f->SetBounds(10, 10, 100, 80);
    f->SetVisible(c.Visible);
    f->SetParent(Form);
    auto* inner = New<TFramed>(f);
    inner->SetBounds(5, 5, 30, 30);
    inner->SetParent(f);
    if (c.FormShown) ShowForm();
    f->HandleNeeded();
    ASSERT_EQ(IsWindowVisible(f), c.Shows);
    ASSERT_EQ(IsWindowVisible(inner), c.Shows);
    // A changed creation parameter, so the remade handle differs from the one it replaces.
    f->Style = 0;
    f->DestroyHandle();
    f->HandleNeeded();
    EXPECT_EQ(f->Created, 2);
    EXPECT_EQ(IsWindowVisible(f), c.Shows);
    EXPECT_EQ(IsWindowVisible(inner), c.Shows);
    if (c.Shows) {
      Host->ProcessMessages();
      // TProbe's red client paint shows in the remade window.
      EXPECT_EQ(Host->Pixel(f, 50, 50), RGB(255, 0, 0));
    }
    f->Free();
    // Hiding the form again lets the next case, which never shows it, start with a hidden form.
    Form->Hide();
  }
}

TEST_F(ControlsTest, ScrollBarsFollowTheWin32RulesAndResizeTheClient) {
  auto* f = New<TFramed>(Form);
  f->SetName("F");
  f->Style = WS_VSCROLL;
  f->SetBounds(10, 10, 100, 200);
  f->SetParent(Form);
  ShowForm();
  struct Case {
    int Min, Max, Page, Pos;
    int WantPos;
    bool Visible;
  };
  const Case cases[] = {
      {0, 47, 10, 45, 38, true},   // clamped to max - page + 1
      {0, 47, 10, -3, 0, true},
      {0, 9, 10, 5, 0, false},     // the page holds the whole range
      {0, 0, 0, 0, 0, false},      // empty range
      {0, 100000, 10, 99000, 99000, true},
  };
  for (const Case& c : cases) {
    TScrollInfo si;
    si.fMask = SIF_ALL;
    si.nMin = c.Min;
    si.nMax = c.Max;
    si.nPage = static_cast<UINT>(c.Page);
    si.nPos = c.Pos;
    SetScrollInfo(f, SB_VERT, si, true);
    EXPECT_EQ(GetScrollPos(f, SB_VERT), c.WantPos) << c.Max << " " << c.Pos;
    EXPECT_EQ(ScrollBarVisible(f, SB_VERT), c.Visible) << c.Max;
    // The bar is 17 pixels wide and the control has no border: 100 - 17 = 83 when it shows.
    EXPECT_EQ(f->ClientWidth(), c.Visible ? 83 : 100);
  }
  // Hiding and showing the bar sends WM_SIZE with the new client size.
  Take();
  TScrollInfo hide;
  hide.fMask = SIF_ALL;
  SetScrollInfo(f, SB_VERT, hide, true);
  // Hiding the bar gives the client its full 100-pixel width back.
  EXPECT_EQ(Take(), (Lines{"F:WM_SIZE 100x200"}));
  TScrollInfo show;
  show.fMask = SIF_RANGE | SIF_PAGE;
  show.nMax = 47;
  show.nPage = 10;
  // Only range and page are set; max 47 over a page of 10 brings the bar back.
  SetScrollInfo(f, SB_VERT, show, true);
  EXPECT_EQ(Take(), (Lines{"F:WM_SIZE 83x200"}));

  // The user drags the thumb: 16-bit position in the message, 32 bits in the track position.
  TScrollInfo big;
  big.fMask = SIF_ALL;
  big.nMax = 200000;
  big.nPage = 10;
  SetScrollInfo(f, SB_VERT, big, true);
  // 70000 does not fit the 16 bits a scroll message carries; the track position keeps it whole.
  Host->ThumbTrack(f, SB_VERT, 70000);
  TScrollInfo track;
  track.fMask = SIF_TRACKPOS;
  GetScrollInfo(f, SB_VERT, track);
  EXPECT_EQ(track.nTrackPos, 70000);
}

// Records the scroll codes it gets with both positions.
class TScroller : public TProbe {
protected:
  void WMVScroll(TWMScroll& M) override {
    TScrollInfo si;
    si.fMask = SIF_TRACKPOS;
    GetScrollInfo(this, SB_VERT, si);
    // The base handler is not called; each note holds the scroll code, the message's 16-bit
    // position and the 32-bit track position.
    Note("VScroll " + std::to_string(M.ScrollCode()) + " " + std::to_string(M.Pos()) + " " + std::to_string(si.nTrackPos));
  }
};

TEST_F(ControlsTest, ScrollMessagesCarryTheCodeAndTheTrackPosition) {
  auto* s = New<TScroller>(Form);
  s->SetName("S");
  s->SetParent(Form);
  ShowForm();
  TScrollInfo si;
  si.fMask = SIF_ALL;
  si.nMax = 100000;
  si.nPage = 10;
  SetScrollInfo(s, SB_VERT, si, true);
  EXPECT_EQ(Take(), (Lines{"S:WM_SIZE 83x80"}));
  Host->Scroll(s, SB_VERT, SB_LINEDOWN);
  Host->ThumbTrack(s, SB_VERT, 70000);
  // Codes are SB_LINEDOWN (1), SB_THUMBTRACK (5), SB_THUMBPOSITION (4) and SB_ENDSCROLL (8); 4464
  // is 70000 - 65536, the low 16 bits.
  EXPECT_EQ(Take(), (Lines{"S:VScroll 1 0 0", "S:VScroll 5 4464 70000", "S:VScroll 4 4464 70000",
                           "S:VScroll 8 0 70000"}));
}

TEST_F(ControlsTest, InvalidateAndRefreshPaintWithTheControlsCanvas) {
  TProbe* a = Probe("A", 10, 10);
  ShowForm();
  EXPECT_EQ(Host->Pixel(a, 50, 40), RGB(255, 0, 0));
  EXPECT_EQ(Host->Pixel(Form, 5, 5), ColorToRGB(clBtnFace));
  // PaintTo records the painting on any canvas.
  TRecordingCanvas* rec = New<TRecordingCanvas>();
  a->PaintTo(rec, 0, 0);
  EXPECT_FALSE(rec->Find("FillRect").empty());
  rec->Free();
  // Refresh paints at once; Invalidate only marks.
  TRect update;
  a->Invalidate();
  EXPECT_TRUE(GetUpdateRect(a, update));
  a->Refresh();
  // After Refresh no update region is left.
  EXPECT_FALSE(GetUpdateRect(a, update));
}

TEST_F(ControlsTest, AnchoredAndAlignedChildrenFollowAResize) {
  TProbe* right = Probe("R", 250, 200, 50, 20);
  right->SetAnchors({akRight, akBottom});
  TProbe* wide = Probe("W", 10, 10, 280, 20);
  wide->SetAnchors({akLeft, akTop, akRight});
  TProbe* top = Probe("T", 0, 0, 10, 15);
  top->SetAlign(alTop);
  ShowForm();
  int cw = Form->ClientWidth();
  Form->SetBounds(Form->Left(), Form->Top(), Form->Width() + 40, Form->Height() + 30);
  EXPECT_EQ(Form->ClientWidth(), cw + 40);
  // Anchored right and bottom, it keeps its distance from both edges: 250 + 40 and 200 + 30.
  EXPECT_EQ(right->BoundsRect(), (TRect{290, 230, 340, 250}));
  EXPECT_EQ(wide->Width(), 320);
  // An alTop child spans the whole new client width at its own height.
  EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, cw + 40, 15}));
}

}  // namespace gvtest
