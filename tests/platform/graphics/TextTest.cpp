#include <cstring>

#include "GraphicsFixture.h"

using namespace vcl;
using gvtest::RasterTest;

// The fixed font at 8 points on 96 dpi: 13 pixels high, 6 wide a character; each character
// paints a block one pixel in from its cell's sides, from row 2 (internal leading) to row 10
// (the baseline).

TEST_F(RasterTest, DrawTextPlacesSingleLinesByTheFlags) {
  struct Case {
    UINT Format;
    TRect Ink;
    int Result;
  };
  // "abc" is 18 x 13 in the rectangle (10, 10, 110, 50).
  const Case cases[] = {
      {DT_LEFT | DT_SINGLELINE, {11, 12, 27, 20}, 13},
      {DT_CENTER | DT_SINGLELINE, {52, 12, 68, 20}, 13},
      {DT_RIGHT | DT_SINGLELINE, {93, 12, 109, 20}, 13},
      {DT_VCENTER | DT_SINGLELINE, {11, 25, 27, 33}, 26},          // offset of the text's bottom
      {DT_BOTTOM | DT_RIGHT | DT_SINGLELINE, {93, 39, 109, 47}, 40},
      {DT_VCENTER | DT_BOTTOM, {11, 12, 27, 20}, 13},              // need DT_SINGLELINE
  };
  for (const Case& c : cases) {
    Clear();
    TRect r{10, 10, 110, 50};
    C->Brush()->SetStyle(bsClear);
    EXPECT_EQ(DrawTextA(C->Handle(), "abc", -1, r, c.Format), c.Result) << std::hex << c.Format;
    EXPECT_EQ(Ink(), c.Ink) << std::hex << c.Format;
  }
}

TEST_F(RasterTest, DrawTextClipsUnlessNoClipAndFillsInOpaqueMode) {
  C->Brush()->SetStyle(bsClear);
  TRect r{10, 10, 20, 30};
  DrawTextA(C->Handle(), "abcdef", r, DT_SINGLELINE);
  EXPECT_EQ(Ink(), (TRect{11, 12, 20, 20}));
  Clear();
  C->Brush()->SetStyle(bsClear);
  DrawTextA(C->Handle(), "abcdef", r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(Ink(), (TRect{11, 12, 45, 20}));
  // A solid brush makes the text background opaque in the brush colour.
  Clear();
  C->Brush()->SetColor(clYellow);
  TRect wide{10, 10, 100, 40};
  DrawTextA(C->Handle(), "ab", wide, DT_SINGLELINE);
  EXPECT_EQ(Ink(), (TRect{10, 10, 22, 23}));
  EXPECT_EQ(Px(10, 10), 0x00FFFFu);
  EXPECT_EQ(Px(11, 12), ColorToRGB(clWindowText));
}

TEST(DrawText, BreaksMeasuresAndStripsPrefixes) {
  TRecordingCanvas* c = New<TRecordingCanvas>();
  HDC dc = c->Handle();
  struct Case {
    const char* Text;
    UINT Format;
    TRect Calc;  // the rectangle (0, 0, 48, 10) after DT_CALCRECT
    int Result;
  };
  const Case cases[] = {
      {"abcd", DT_SINGLELINE, {0, 0, 24, 13}, 13},
      {"ab\ncde", 0, {0, 0, 18, 26}, 26},
      {"a\r\nb\rc", 0, {0, 0, 6, 39}, 39},                       // CR LF, CR, LF all break
      {"a\r\nb", DT_SINGLELINE, {0, 0, 12, 13}, 13},
      {"aaa bbb ccc", DT_WORDBREAK, {0, 0, 42, 26}, 26},          // "aaa bbb" / "ccc"
      {"aaa bbb ccc", 0, {0, 0, 66, 13}, 13},                     // no breaking at the edge
      {"abcdefghij x", DT_WORDBREAK, {0, 0, 60, 26}, 26},         // a long word stays whole
      {"&File", 0, {0, 0, 24, 13}, 13},
      {"&File", DT_NOPREFIX, {0, 0, 30, 13}, 13},
      {"a&&b", 0, {0, 0, 18, 13}, 13},
  };
  for (const Case& k : cases) {
    TRect r{0, 0, 48, 10};
    EXPECT_EQ(DrawTextA(dc, k.Text, -1, r, k.Format | DT_CALCRECT), k.Result) << k.Text;
    EXPECT_EQ(r, k.Calc) << k.Text;
    TRect d{0, 0, 48, 10};
    EXPECT_EQ(DrawTextA(dc, k.Text, -1, d, k.Format), k.Result) << k.Text;
    EXPECT_EQ(d, (TRect{0, 0, 48, 10})) << "drawing leaves the rectangle";
  }
  TRect e{0, 0, 48, 10};
  EXPECT_EQ(DrawTextA(dc, "", -1, e, DT_CALCRECT), 0);
  EXPECT_EQ(DrawTextA(dc, "abcdef", 3, e, DT_CALCRECT | DT_SINGLELINE), 13);
  EXPECT_EQ(e.Right, 18);
  c->Free();
}

TEST(Fonts, PointSizeHoldsAcrossResolutions) {
  TFont* screen = New<TFont>();
  EXPECT_EQ(screen->Size(), 8);
  EXPECT_EQ(screen->Height(), -11);
  TRecordingCanvas* printer = New<TRecordingCanvas>(2000, 3000, 600);
  printer->SetFont(screen);
  EXPECT_EQ(printer->Font()->Size(), 8);
  EXPECT_EQ(printer->Font()->Height(), -67);
  TEXTMETRICA tm;
  ASSERT_TRUE(GetTextMetricsA(printer->Handle(), tm));
  EXPECT_EQ(tm.tmHeight, 79);
  EXPECT_EQ(tm.tmAveCharWidth, 37);
  EXPECT_EQ(GetDeviceCaps(printer->Handle(), LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(printer->Handle(), LOGPIXELSY), 600);
  // The print pen width of the planners: (2 * dpi) div 216.
  EXPECT_EQ(2 * GetDeviceCaps(printer->Handle(), LOGPIXELSX) / 216, 5);
  printer->Font()->SetSize(10);
  EXPECT_EQ(printer->Font()->Height(), -83);
  EXPECT_EQ(printer->TextHeight("0"), 98);
  screen->Assign(printer->Font());
  EXPECT_EQ(screen->Size(), 10);
  EXPECT_EQ(screen->Height(), -13);
  screen->Free();
  printer->Free();

  // The screen context measures at 96 dpi without a window.
  SetDefaultTextEngine(teFixed);
  HDC dc = GetDC(nullptr);
  TFont* f = New<TFont>();
  HGDIOBJ old = SelectObject(dc, f->Handle());
  ASSERT_TRUE(GetTextMetricsA(dc, tm));
  EXPECT_EQ(tm.tmHeight, 13);
  EXPECT_EQ(tm.tmAveCharWidth, 6);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  f->Free();
  SetDefaultTextEngine(tePango);
}

TEST(Fonts, PangoMetricsFollowTheSize) {
  TRasterCanvas* c = New<TRasterCanvas>(100, 50);
  ASSERT_EQ(c->TextEngine(), tePango);
  int h8 = c->TextHeight("0"), w8 = c->TextWidth("Hello");
  c->Font()->SetSize(16);
  EXPECT_GT(c->TextHeight("0"), h8 * 3 / 2);
  EXPECT_GT(c->TextWidth("Hello"), w8 * 3 / 2);
  EXPECT_GT(w8, 0);
  c->TextOut(2, 2, "Hello");
  bool inked = false;
  for (int y = 0; y < 50 && !inked; ++y)
    for (int x = 0; x < 100; ++x)
      if (c->Pixel(x, y) != 0xFFFFFF) inked = true;
  EXPECT_TRUE(inked);
  c->Free();
}

// A painter assigns its font before every item, so each text gets a new handle: a handle made
// for another font after one made for the last is measured as its own font, not the last one.
TEST(Fonts, EveryNewHandleMeasuresAsItsOwnFont) {
  TOwned<TRasterCanvas> canvas(New<TRasterCanvas>(100, 50));
  TRasterCanvas* c = canvas.Get();
  ASSERT_EQ(c->TextEngine(), tePango);
  TOwned<TFont> fonts[4] = {TOwned<TFont>(New<TFont>()), TOwned<TFont>(New<TFont>()), TOwned<TFont>(New<TFont>()),
                            TOwned<TFont>(New<TFont>())};
  TFont *plain = fonts[0].Get(), *bold = fonts[1].Get(), *large = fonts[2].Get(), *other = fonts[3].Get();
  bold->SetStyle(TFontStyles{fsBold});
  large->SetSize(12);
  other->SetName("DejaVu Serif");
  auto width = [&](TFont* F) {
    c->Font()->Assign(F);
    return c->TextWidth("Meeting 1234 Wednesday");
  };
  // The lines a word-breaking DrawText keeps for a text are its font's lines.
  auto lines = [&](TFont* F) {
    c->Font()->Assign(F);
    TRect r{0, 0, 90, 0};
    DrawTextA(c->Handle(), "Meeting 1234 Wednesday", r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    return std::vector<int>{r.Width(), r.Height()};
  };
  const int w = width(plain), wb = width(bold), wl = width(large), wo = width(other);
  const std::vector<int> l = lines(plain), ll = lines(large);
  EXPECT_GT(wb, w);
  EXPECT_GT(wl, w);
  EXPECT_NE(wo, w);
  EXPECT_GT(ll[1], l[1]);
  EXPECT_NE(ll[0], l[0]);  // the widest line is another
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(width(plain), w);
    EXPECT_EQ(width(plain), w);
    EXPECT_EQ(width(bold), wb);
    EXPECT_EQ(width(large), wl);
    EXPECT_EQ(width(other), wo);
    EXPECT_EQ(lines(plain), l);
    EXPECT_EQ(lines(large), ll);
  }
}

TEST_F(RasterTest, RotatedTextTurnsAboutItsReferencePoint) {
  LOGFONTA lf;
  ASSERT_EQ(GetObjectA(C->Font()->Handle(), sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
  EXPECT_EQ(lf.lfHeight, -11);
  lf.lfEscapement = 900;
  lf.lfOrientation = 900;
  C->Font()->SetHandle(CreateFontIndirectA(lf));
  EXPECT_EQ(C->Font()->Escapement(), 900);
  C->Brush()->SetStyle(bsClear);
  HDC dc = C->Handle();
  UINT old = SetTextAlign(dc, TA_BASELINE | TA_CENTER);
  TRect clip{0, 0, 200, 120};
  ExtTextOutA(dc, 50, 100, ETO_CLIPPED, &clip, "AB", 2, nullptr);
  SetTextAlign(dc, old);
  // Upwards from (50, 100), centred there: "A" below, "B" above, ascent to the left.
  EXPECT_EQ(Ink(), (TRect{42, 95, 50, 105}));
  EXPECT_NE(Px(45, 103), 0xFFFFFFu);
  EXPECT_NE(Px(45, 97), 0xFFFFFFu);
  EXPECT_EQ(Px(45, 100), 0xFFFFFFu);

  // ETO_CLIPPED keeps the text inside the rectangle.
  Clear();
  TRect half{0, 0, 200, 100};
  SetTextAlign(C->Handle(), TA_BASELINE | TA_CENTER);
  ExtTextOutA(C->Handle(), 50, 100, ETO_CLIPPED, &half, "AB", 2, nullptr);
  EXPECT_EQ(Ink(), (TRect{42, 95, 50, 99}));
}

TEST(Recording, LogsCallsWithTheToolStateTheyUsed) {
  TRecordingCanvas* c = New<TRecordingCanvas>();
  c->Pen()->SetColor(clGray);
  c->Pen()->SetWidth(0);
  c->Brush()->SetColor(clBtnFace);
  c->Rectangle(1, 2, 30, 40);
  c->MoveTo(5, 5);
  c->LineTo(9, 5);
  c->Brush()->SetStyle(bsClear);
  TRect r{0, 0, 100, 20};
  DrawTextA(c->Handle(), "Hi", r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  TRect e{0, 0, 10, 10};
  DrawEdge(c->Handle(), e, EDGE_ETCHED, BF_RIGHT);  // its lines are not recorded
  FillRect(c->Handle(), {1, 1, 2, 2}, GetSysColorBrush(COLOR_HIGHLIGHT));
  std::vector<std::string> expected = {
      "Rectangle(1,2,30,40) pen=psSolid,0,$00808080 brush=bsSolid,$FF00000F",
      "MoveTo(5,5)",
      "LineTo(9,5) pen=psSolid,0,$00808080 from=5,5",
      "DrawText(0,0,100,20,\"Hi\",$00000821) font=\"MS Sans Serif\",8,-11,-,$FF000008 bk=transparent result=13",
      "DrawEdge(0,0,10,10,6,$00000004)",
      "FillRect(1,1,2,2) brush=bsSolid,$00800000",
  };
  EXPECT_EQ(c->Log(), expected);
  EXPECT_EQ(c->Find("DrawText")[0].Flags, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  c->ClearLog();
  EXPECT_TRUE(c->Records().empty());
  c->Free();
}
