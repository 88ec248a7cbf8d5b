/*
 * Tests colour lookup, the rectangle helpers and the drawing calls of a raster canvas: rectangles,
 * lines, edges, pattern brushes, clipping, gradients and alpha blending. Most tests draw through
 * the fixture's canvas C, read pixels back as COLORREF through Px, compare inked bounds through
 * Ink and call Clear between parts. The alpha-blend tests write the same premultiplied pixels into
 * a bitmap and a Cairo image surface, draw on both, and compare every pixel.
 */
#include <cairo.h>

#include <cstring>

#include "GraphicsFixture.h"

using namespace vcl;
using gvtest::RasterTest;

namespace {
// Px returns COLORREF, red in the low byte, so clRed reads back as 0x0000FF and blue as 0xFF0000.
constexpr COLORREF White = 0xFFFFFF;
constexpr COLORREF Black = 0x000000;
}  // namespace

TEST(ColorsAndRects, ColorToRgbReadsSystemColoursThroughTheTable) {
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(192, 192, 192));
  EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
  EXPECT_EQ(ColorToRGB(0x123456), 0x123456u);
  // A system colour is its table index or-ed with 0xFF000000; ColorToRGB looks such values up,
  // while plain RGB values pass through unchanged.
  EXPECT_EQ(static_cast<uint32_t>(clHighlight), 0xFF00000Du);
  // The table is process-wide and also feeds GetSysColorBrush, so the reset at the end puts later
  // tests back on the classic colours.
  TSysColorTable t = ClassicSysColors();
  t[COLOR_BTNFACE] = 0x00ABCDEF;
  SetSysColorTable(t);
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xABCDEFu);
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE)->Color, 0xABCDEFu);
  ResetSysColorTable();
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(192, 192, 192));
}

TEST(ColorsAndRects, RectanglesHaveExclusiveRightAndBottomEdges) {
  TRect r{10, 20, 30, 40};
  EXPECT_TRUE(PtInRect(r, {10, 20}));
  EXPECT_FALSE(PtInRect(r, {30, 25}));
  EXPECT_FALSE(PtInRect(r, {15, 40}));
  TRect i;
  EXPECT_TRUE(IntersectRect(i, r, {25, 35, 50, 50}));
  EXPECT_EQ(i, (TRect{25, 35, 30, 40}));
  EXPECT_FALSE(IntersectRect(i, r, {30, 20, 40, 40}));  // touching edges do not overlap
  // A failed intersection also empties the output rectangle rather than leaving the earlier
  // result.
  EXPECT_EQ(i, TRect{});
  // A negative dx shrinks both sides (10+5=15, 30-5=25); a positive dy grows both (20-2=18,
  // 40+2=42).
  InflateRect(r, -5, 2);
  EXPECT_EQ(r, (TRect{15, 18, 25, 42}));
  OffsetRect(r, 1, -1);
  EXPECT_EQ(r, (TRect{16, 17, 26, 41}));
  // Zero width is enough to be empty, whatever the height.
  EXPECT_TRUE(IsRectEmpty({5, 5, 5, 10}));
  EXPECT_FALSE(IsRectEmpty({5, 5, 6, 6}));
}

TEST_F(RasterTest, RectangleFramesOnePixelInsideRightAndBottom) {
  C->Pen()->SetColor(clBlack);
  C->Pen()->SetWidth(0);
  C->Brush()->SetColor(clRed);
  C->Rectangle(10, 10, 20, 15);
  EXPECT_EQ(Ink(), (TRect{10, 10, 20, 15}));
  // A width-0 pen draws the frame on the outermost pixels inside: column 10, column 19 (Right-1)
  // and row 14 (Bottom-1).
  EXPECT_EQ(Px(10, 12), Black);
  EXPECT_EQ(Px(19, 12), Black);
  EXPECT_EQ(Px(15, 14), Black);
  EXPECT_EQ(Px(11, 11), 0x0000FFu);
  EXPECT_EQ(Px(18, 13), 0x0000FFu);

  // Without a pen the fill stops one pixel short on the right and bottom.
  Clear();
  C->Brush()->SetColor(clRed);
  C->Pen()->SetStyle(psClear);
  C->Rectangle(10, 10, 20, 15);
  // With psClear the brush covers 10..18 by 10..13, the pixels the frame would otherwise have
  // taken on the right and bottom.
  EXPECT_EQ(Ink(), (TRect{10, 10, 19, 14}));

  // Wider pens are centred on the one-pixel frame.
  Clear();
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetWidth(3);
  C->Brush()->SetStyle(bsClear);
  C->Rectangle(10, 10, 30, 30);
  // A width-3 pen spreads one pixel to each side of the frame line, so ink runs from 9 to 30
  // inclusive and column 12 is already the untouched inside.
  EXPECT_EQ(Ink(), (TRect{9, 9, 31, 31}));
  EXPECT_EQ(Px(11, 20), Black);
  EXPECT_EQ(Px(12, 20), White);
}

// A rectangle is its inside in the brush and its four sides in the pen, whichever way it is
// drawn: small, thin, tall, partly off the raster or clipped.
TEST_F(RasterTest, RectangleIsItsInsideAndItsFourSides) {
  // Fill turns off the brush, InsideFrame picks psInsideFrame, which at width 1 must equal
  // psSolid, and Clip limits both canvases to 0..100 by 0..70.
  struct Case {
    const char* What;
    TRect R;
    bool Fill, InsideFrame, Clip;
  };
  const Case cases[] = {
      {"box", {10, 10, 20, 15}, true, false, false},
      {"frame only", {10, 10, 20, 15}, false, false, false},
      {"three by three", {10, 10, 13, 13}, true, false, false},
      {"two wide", {10, 10, 12, 40}, true, false, false},
      {"one pixel", {10, 10, 11, 11}, true, false, false},
      {"tall and narrow", {30, 5, 36, 115}, true, false, false},
      {"inside frame pen", {40, 5, 47, 60}, true, true, false},
      {"off the top left", {-3, -4, 8, 9}, true, false, false},
      {"off the bottom right", {190, 100, 210, 130}, false, false, false},
      {"clipped", {50, 50, 60, 90}, true, false, true},
  };
  // The reference canvas is painted by FillRect alone, so any difference comes from Rectangle's
  // own placement of frame and fill.
  TOwned<TRasterCanvas> ref(New<TRasterCanvas>(C->Width(), C->Height()));
  for (const Case& c : cases) {
    for (TCanvas* k : {static_cast<TCanvas*>(C), static_cast<TCanvas*>(ref.Get())}) {
      k->ResetClip();
      // The brush style goes back to solid on each round because a frame-only case leaves bsClear
      // on C.
      k->Brush()->SetStyle(bsSolid);
      k->Brush()->SetColor(clWhite);
      k->FillRect({0, 0, C->Width(), C->Height()});
      // The same clip goes on both canvases, so the reference fills are clipped exactly as the
      // rectangle is.
      if (c.Clip) k->IntersectClip({0, 0, 100, 70});
    }
    C->Pen()->SetStyle(c.InsideFrame ? psInsideFrame : psSolid);
    C->Pen()->SetWidth(1);
    C->Pen()->SetColor(clNavy);
    C->Brush()->SetColor(clYellow);
    if (!c.Fill) C->Brush()->SetStyle(bsClear);
    C->Rectangle(c.R);
    // The same pixels from fills alone.
    const TRect& r = c.R;
    // For "three by three" (10..13) the inner rectangle is the single pixel (11,11), the only
    // yellow one.
    const TRect inner{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    if (c.Fill && !IsRectEmpty(inner)) {
      ref->Brush()->SetColor(clYellow);
      ref->FillRect(inner);
    }
    ref->Brush()->SetColor(clNavy);
    // An empty inner means the rectangle is at most two pixels across in some direction: "two
    // wide" gives inner {11,11,11,39}, so the whole rectangle is pen colour.
    if (IsRectEmpty(inner)) {
      ref->FillRect(r);
    } else {
      ref->FillRect({r.Left, r.Top, r.Right, r.Top + 1});
      ref->FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
      // Side columns run only between the top and bottom rows, so every frame pixel is filled by
      // exactly one call.
      ref->FillRect({r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1});
      ref->FillRect({r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1});
    }
    int differ = 0;
    for (int y = 0; y < C->Height(); ++y)
      for (int x = 0; x < C->Width(); ++x) differ += C->Pixel(x, y) != ref->Pixel(x, y);
    EXPECT_EQ(differ, 0) << c.What;
  }
}

TEST_F(RasterTest, FillRectAndLinesAreExact) {
  C->Brush()->SetColor(clBlue);
  C->FillRect({5, 6, 9, 8});
  EXPECT_EQ(Ink(), (TRect{5, 6, 9, 8}));

  struct Case {
    TPoint From, To;
    TRect Ink;
  };
  // Each line leaves out its end pixel, so drawn backwards from 8 to 2 it covers x 3..8, not 2..7.
  const Case cases[] = {
      {{2, 5}, {8, 5}, {2, 5, 8, 6}},    // horizontal: end pixel left out
      {{8, 5}, {2, 5}, {3, 5, 9, 6}},    // drawn backwards
      {{4, 1}, {4, 9}, {4, 1, 5, 9}},    // vertical
      {{0, 0}, {4, 4}, {0, 0, 4, 4}},    // diagonal
  };
  for (const Case& c : cases) {
    Clear();
    C->Pen()->SetColor(clBlack);
    C->Pen()->SetWidth(1);
    C->MoveTo(c.From.X, c.From.Y);
    C->LineTo(c.To.X, c.To.Y);
    EXPECT_EQ(Ink(), c.Ink) << c.From.X << "," << c.From.Y << " -> " << c.To.X << "," << c.To.Y;
    // LineTo leaves the pen position at the end point even though that pixel is not drawn.
    EXPECT_EQ(C->PenPos(), c.To);
  }
  Clear();
  C->Polyline({{10, 10}, {20, 10}, {20, 20}});
  // Each segment omits its end point; the vertical segment covers y 10..19 at x 20, so ink reaches
  // x 20 but (20,20) stays white.
  EXPECT_EQ(Ink(), (TRect{10, 10, 21, 20}));
  EXPECT_EQ(Px(20, 19), Black);
  EXPECT_EQ(Px(20, 20), White);
}

TEST_F(RasterTest, DrawEdgeDrawsInsideTheNamedSides) {
  const COLORREF shadow = ColorToRGB(clBtnShadow), light = ColorToRGB(clBtnHighlight);
  TRect r{10, 10, 30, 20};
  DrawEdge(C->Handle(), r, EDGE_ETCHED, BF_BOTTOM);
  // An etched bottom edge takes the last two rows inside the rectangle: shadow on row 18,
  // highlight on row 19, which is white in the classic table.
  EXPECT_EQ(Ink(), (TRect{10, 18, 30, 19}));  // the highlight row below is white
  EXPECT_EQ(Px(10, 18), shadow);
  EXPECT_EQ(Px(29, 19), light);

  Clear();
  DrawEdge(C->Handle(), r, EDGE_ETCHED, BF_RIGHT);
  // The right edge mirrors it: shadow on column 28, highlight on column 29 (Right-1).
  EXPECT_EQ(Px(28, 15), shadow);
  EXPECT_EQ(Px(29, 15), light);

  // A lone inner border lies on the rectangle's edge; bottom and right win the corners.
  Clear();
  DrawEdge(C->Handle(), r, BDR_RAISEDINNER, BF_RECT);
  EXPECT_EQ(Px(10, 10), light);
  EXPECT_EQ(Px(29, 10), shadow);
  EXPECT_EQ(Px(10, 19), shadow);
  EXPECT_EQ(Px(29, 19), shadow);
  EXPECT_EQ(Px(11, 11), White);

  Clear();
  TRect adj = r;
  DrawEdge(C->Handle(), adj, EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_MIDDLE);
  // BF_ADJUST pulls the rectangle in by the two borders drawn on each side: 10+2=12, 30-2=28,
  // 20-2=18.
  EXPECT_EQ(adj, (TRect{12, 12, 28, 18}));
  EXPECT_EQ(Px(10, 10), shadow);                        // sunken outer: shadow top-left
  EXPECT_EQ(Px(11, 11), ColorToRGB(cl3DDkShadow));      // sunken inner: dark shadow top-left
  // Column 28 is the sunken inner border's right side, drawn in the 3D light colour; BF_MIDDLE
  // fills the rest with the button face.
  EXPECT_EQ(Px(28, 15), ColorToRGB(cl3DLight));
  EXPECT_EQ(Px(20, 15), ColorToRGB(clBtnFace));
}

TEST_F(RasterTest, MonoPatternBrushUsesTextAndBackgroundColoursFromTheOrigin) {
  // One-pixel checkerboard: white (1) where x and y are both even or both odd.
  TBitmap* dither = New<TBitmap>();
  dither->SetPixelFormat(pf1bit);
  dither->SetSize(8, 8);
  for (int y = 0; y < 8; ++y) {
    uint8_t* row = dither->ScanLine(y);
    // 0xAA is 10101010, leftmost pixel in the high bit, so even rows have set bits at even x and
    // odd rows at odd x.
    row[0] = y % 2 == 0 ? 0xAA : 0x55;
  }
  C->Font()->SetColor(clRed);
  C->Brush()->SetBitmap(dither);
  SetBkColor(C->Handle(), RGB(0, 0, 255));  // after the canvas realised its tools: it sticks
  C->FillRect({3, 5, 11, 9});
  for (int y = 5; y < 9; ++y)
    for (int x = 3; x < 11; ++x)
      EXPECT_EQ(Px(x, y), (x + y) % 2 == 0 ? RGB(0, 0, 255) : RGB(255, 0, 0)) << x << "," << y;
  EXPECT_EQ(Px(2, 5), White);
  C->Brush()->SetBitmap(nullptr);
  dither->Free();
}

TEST_F(RasterTest, ColourPatternBrushTilesFromTheDeviceOrigin) {
  TBitmap* tile = New<TBitmap>();
  tile->SetSize(2, 1);
  tile->Canvas()->SetPixels(0, 0, clRed);
  tile->Canvas()->SetPixels(1, 0, clBlue);
  HBRUSH b = CreatePatternBrush(tile);
  tile->Free();  // the brush keeps its own copy
  FillRect(C->Handle(), {1, 0, 5, 1}, b);
  EXPECT_EQ(Px(1, 0), 0xFF0000u);  // odd x: the tile's second pixel
  // x 2 and x 4 are even, so they take the tile's first (red) pixel; x 5 is outside because
  // FillRect's right edge is exclusive.
  EXPECT_EQ(Px(2, 0), 0x0000FFu);
  EXPECT_EQ(Px(4, 0), 0x0000FFu);
  EXPECT_EQ(Px(5, 0), White);
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_TRUE(DeleteObject(GetStockObject(GRAY_BRUSH)));  // stock objects survive
  FillRect(C->Handle(), {0, 2, 1, 3}, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  // The stock gray brush still paints 0x808080 after the DeleteObject call above.
  EXPECT_EQ(Px(0, 2), 0x808080u);
}

TEST_F(RasterTest, ClipRegionsLimitDrawing) {
  HDC dc = C->Handle();
  // SaveDC records the clip state so RestoreDC can drop both the intersection and the excluded
  // hole at once.
  int saved = SaveDC(dc);
  IntersectClipRect(dc, 10, 10, 30, 30);
  ExcludeClipRect(dc, 15, 15, 20, 20);
  C->Brush()->SetColor(clBlack);
  C->FillRect({0, 0, 100, 100});
  EXPECT_EQ(Ink(), (TRect{10, 10, 30, 30}));
  EXPECT_EQ(Px(17, 17), White);
  // ClipRect reports the bounding box of the region, which still spans the excluded hole.
  EXPECT_EQ(C->ClipRect(), (TRect{10, 10, 30, 30}));
  RestoreDC(dc, saved);
  EXPECT_FALSE(C->HasClip());
  // The window origin moves logical coordinates; the clip follows them in.
  Clear();
  // With the window origin at x 100, logical x 100 lands on device column 0, as the ink shows.
  SetWindowOrgEx(dc, 100, 0, nullptr);
  C->Brush()->SetColor(clBlack);
  C->FillRect({100, 0, 102, 2});
  EXPECT_EQ(Ink(), (TRect{0, 0, 2, 2}));
}

TEST_F(RasterTest, GradientFillRunsInItsDirectionAndTheFallbackIsSolid) {
  HMODULE lib = LoadLibraryA("msimg32.dll");
  ASSERT_NE(lib, nullptr);
  auto gradient = reinterpret_cast<TGradientFillProc>(GetProcAddress(lib, "GradientFill"));
  ASSERT_NE(gradient, nullptr);
  TRIVERTEX v[2];
  // Vertex colours are 16-bit per channel; 0xFF00 gives 255 in the 8-bit result.
  v[0] = {10, 10, 0xFF00, 0, 0, 0};     // red at (Left, Top)
  v[1] = {110, 30, 0, 0, 0xFF00, 0};    // blue at (Right, Bottom)
  GRADIENT_RECT g{0, 1};
  ASSERT_TRUE(gradient(C->Handle(), v, 2, &g, 1, GRADIENT_FILL_RECT_H));
  // The gradient ends one short of the right and bottom vertex coordinates.
  EXPECT_EQ(Ink(), (TRect{10, 10, 110, 30}));
  EXPECT_EQ(Px(10, 20), RGB(255, 0, 0));
  EXPECT_EQ(Px(10, 10), Px(10, 29));  // columns are uniform
  // Column 60 is step 50 of 100: red 255 + (-255*50)/100 = 255-127 = 128 with truncation towards
  // zero, blue 255*50/100 = 127.
  EXPECT_EQ(Px(60, 20), RGB(128, 0, 127));
  // Column 109 is step 99: red 255-252 = 3, blue 25245/100 = 252.
  EXPECT_EQ(Px(109, 20), RGB(3, 0, 252));

  Clear();
  ASSERT_TRUE(gradient(C->Handle(), v, 2, &g, 1, GRADIENT_FILL_RECT_V));
  EXPECT_EQ(Px(50, 10), RGB(255, 0, 0));
  EXPECT_EQ(Px(10, 10), Px(100, 10));  // rows are uniform
  // Row 29 is step 19 of 20: red 255 - 4845/20 = 255-242 = 13, blue 242.
  EXPECT_EQ(Px(50, 29), RGB(13, 0, 242));

  // Unbound entry points: what the package then finds.
  SetLibraryExport("MSIMG32.DLL", "GradientFill", nullptr);
  // Removing one export leaves the library loadable with its other exports, while marking the
  // library unavailable makes loading fail.
  EXPECT_EQ(GetProcAddress(LoadLibraryA("MSIMG32.DLL"), "GradientFill"), nullptr);
  EXPECT_NE(GetProcAddress(LoadLibraryA("MSIMG32.DLL"), "AlphaBlend"), nullptr);
  SetLibraryAvailable("MSIMG32.DLL", false);
  EXPECT_EQ(LoadLibraryA("MSIMG32.DLL"), nullptr);
  // Restoring the defaults matters for later tests, which fetch AlphaBlend through this same
  // lookup.
  RestoreDefaultLibraries();
  EXPECT_NE(GetProcAddress(LoadLibraryA("MSIMG32.DLL"), "GradientFill"), nullptr);
}

// Every step of a gradient is the truncated share of the way between its colours, in each
// direction, for short and long gradients and for colours that rise, fall or stay.
TEST_F(RasterTest, GradientStepsAreTheTruncatedShareOfTheWay) {
  struct Case {
    COLORREF From, To;
    int N;
    bool Horizontal;
    // A clipped case checks that steps inside the clip keep their share of the whole gradient
    // instead of restarting at the clip's edge.
    bool Clipped = false;  // rows 30 to 59 (columns 30 to 59) only
  };
  const Case cases[] = {
      {RGB(10, 250, 0), RGB(250, 10, 255), 100, false, true},
      {RGB(10, 250, 0), RGB(250, 10, 255), 100, true, true},
      {RGB(0, 0, 0), RGB(255, 255, 255), 1, false},
      {RGB(0, 0, 0), RGB(255, 255, 255), 2, false},
      {RGB(255, 0, 10), RGB(0, 255, 10), 3, false},
      {RGB(12, 200, 99), RGB(250, 3, 100), 7, false},
      {RGB(200, 100, 50), RGB(255, 255, 255), 100, false},
      {RGB(0, 255, 0), RGB(255, 0, 255), 119, false},
      {RGB(1, 2, 3), RGB(254, 253, 252), 5, true},
      {RGB(255, 255, 255), RGB(0, 0, 0), 150, true},
      {RGB(90, 90, 90), RGB(90, 90, 90), 200, true},
  };
  for (const Case& c : cases) {
    Clear();
    const TRect r = c.Horizontal ? TRect{0, 10, c.N, 14} : TRect{20, 0, 24, c.N};
    // The clip is set before drawing and reset before reading, so clipped steps read back white.
    if (c.Clipped) C->IntersectClip(c.Horizontal ? TRect{30, 0, 60, 120} : TRect{0, 30, 200, 60});
    C->GradientRect(r, c.From, c.To, c.Horizontal);
    C->ResetClip();
    for (int i = 0; i < c.N; ++i) {
      const COLORREF got = c.Horizontal ? Px(r.Left + i, 12) : Px(22, r.Top + i);
      if (c.Clipped && (i < 30 || i >= 60)) {
        ASSERT_EQ(got, White) << "clipped step " << i;
        continue;
      }
      auto channel = [&](int Shift) {
        const int a = static_cast<int>((c.From >> Shift) & 0xFF),
                  b = static_cast<int>((c.To >> Shift) & 0xFF);
        // Example: black to white over 2 steps gives 0 then 255*1/2 = 127 for step 1.
        return a + (b - a) * i / c.N;
      };
      const COLORREF expected = RGB(channel(0), channel(8), channel(16));
      ASSERT_EQ(got, expected) << "step " << i << " of " << c.N;
    }
  }
}

TEST_F(RasterTest, AlphaBlendComposesAPremultipliedTile) {
  TBitmap* tile = New<TBitmap>();
  tile->SetSize(4, 4);
  tile->SetPixelFormat(pf32bit);
  const uint8_t alpha[4] = {80, 60, 30, 10};
  for (int y = 0; y < 4; ++y) {
    uint8_t* row = tile->ScanLine(y);
    for (int x = 0; x < 4; ++x) {
      row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = 0;  // black, premultiplied
      row[x * 4 + 3] = alpha[x];
    }
  }
  C->Brush()->SetColor(clRed);
  C->FillRect({0, 0, 200, 120});
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  auto blend = reinterpret_cast<TAlphaBlendProc>(GetProcAddress(LoadLibraryA("MSIMG32.DLL"), "AlphaBlend"));
  ASSERT_TRUE(blend(C->Handle(), 10, 10, 4, 4, tile->Canvas()->Handle(), 0, 0, 4, 4, bf));
  // A black premultiplied tile leaves the destination times (255-alpha)/255: 255*175/255 = 175,
  // and at column 3 with alpha 10 it gives 245.
  EXPECT_EQ(Px(10, 10), RGB(175, 0, 0));  // 255 * (1 - 80/255)
  EXPECT_EQ(Px(13, 13), RGB(245, 0, 0));
  // Column 14 is one past the tile, so the red stays unchanged.
  EXPECT_EQ(Px(14, 10), RGB(255, 0, 0));
  // Stretched over 4 x 20: every row repeats the tile's row.
  ASSERT_TRUE(blend(C->Handle(), 50, 10, 4, 20, tile->Canvas()->Handle(), 0, 0, 4, 4, bf));
  // Row 29 maps back to a tile row whose first column also has alpha 80; all tile rows are alike.
  EXPECT_EQ(Px(50, 29), RGB(175, 0, 0));
  // A negative width draws nothing.
  EXPECT_FALSE(blend(C->Handle(), 100, 10, -4, 4, tile->Canvas()->Handle(), 0, 0, 4, 4, bf));
  // Pixel 98 lies in the span a width of -4 from x 100 would cover; it stays red.
  EXPECT_EQ(Px(98, 10), RGB(255, 0, 0));
  tile->Free();
}

// A 32-bit bitmap keeps its alpha: a premultiplied tile blended onto one, partly transparent,
// gives what Cairo composes from the same pixels (colour and alpha of every pixel, the tile
// drawn at its size, stretched along its alike rows, and clipped).
TEST_F(RasterTest, AlphaBlendOntoA32BitBitmapMatchesCairo) {
  constexpr int W = 24, H = 24;
  // Each colour channel is scaled by a/255, so no channel exceeds alpha, as premultiplied pixels
  // require.
  auto pixel = [](int X, int Y) {
    const uint32_t a = static_cast<uint32_t>((X * 37 + Y * 11) % 256);
    auto c = [a](int V) { return static_cast<uint32_t>(V) * a / 255; };
    return (a << 24) | (c(X * 10 % 256) << 16) | (c(Y * 10 % 256) << 8) | c((X + Y) * 5 % 256);
  };
  TOwned<TBitmap> dst(New<TBitmap>()), tile(New<TBitmap>());
  dst->SetPixelFormat(pf32bit);
  dst->SetAlphaFormat(afPremultiplied);
  dst->SetSize(W, H);
  cairo_surface_t* ref = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  // The scope guard frees the surface even when an ASSERT below returns early.
  auto freeRef = ScopeExit([ref] { cairo_surface_destroy(ref); });
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint32_t p = pixel(x, y);
      std::memcpy(dst->ScanLine(y) + x * 4, &p, 4);
      // Cairo rows are addressed by the surface's stride, which may be wider than four bytes per
      // pixel.
      reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(ref) + y * cairo_image_surface_get_stride(ref))[x] = p;
    }
  // Cairo must be told of direct writes to surface data before drawing from or onto it.
  cairo_surface_mark_dirty(ref);
  tile->SetPixelFormat(pf32bit);
  tile->SetAlphaFormat(afPremultiplied);
  tile->SetSize(4, 4);
  cairo_surface_t* refTile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  auto freeTile = ScopeExit([refTile] { cairo_surface_destroy(refTile); });
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Alpha rises per column, 40, 90, 140, 190; red is a/2 and blue a/3, both at most alpha.
      const uint32_t a = 40u + 50u * static_cast<uint32_t>(x), p = (a << 24) | ((a / 2) << 16) | (a / 3);
      std::memcpy(tile->ScanLine(y) + x * 4, &p, 4);
      reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(refTile) + y * cairo_image_surface_get_stride(refTile))[x] = p;
    }
  cairo_surface_mark_dirty(refTile);
  TCanvas* c = dst->Canvas();
  IntersectClipRect(c->Handle(), 0, 0, W, 20);
  // The bitmap's clip is rows 0..19 with a 2 by 2 hole at x 12..13, y 8..9.
  ExcludeClipRect(c->Handle(), 12, 8, 14, 10);
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  struct TCase {
    int X, Y, W, H;
  };
  cairo_t* cr = cairo_create(ref);
  auto freeContext = ScopeExit([cr] { cairo_destroy(cr); });
  cairo_rectangle(cr, 0, 0, W, 20);
  cairo_clip(cr);
  cairo_new_path(cr);
  // These four rectangles together are the band of rows 0..19 without the hole, so Cairo's clip
  // matches the one set on the bitmap.
  cairo_rectangle(cr, 0, 0, W, 8);
  cairo_rectangle(cr, 0, 10, W, 10);
  cairo_rectangle(cr, 0, 8, 12, 2);
  cairo_rectangle(cr, 14, 8, W - 14, 2);
  cairo_clip(cr);
  // Drawn at its size, stretched along its alike rows, and stretched wider across columns that
  // differ (which Cairo's nearest sampling must give).
  for (TCase k : {TCase{1, 1, 4, 4}, TCase{10, 2, 4, 22}, TCase{18, 6, 4, 4}, TCase{1, 12, 10, 4}}) {
    ASSERT_TRUE(GdiAlphaBlend(c->Handle(), k.X, k.Y, k.W, k.H, tile->Canvas()->Handle(), 0, 0, 4, 4, bf));
    // Saving and restoring keeps each case's clip and scale from carrying into the next.
    cairo_save(cr);
    cairo_rectangle(cr, k.X, k.Y, k.W, k.H);
    cairo_clip(cr);
    cairo_translate(cr, k.X, k.Y);
    // The scale maps the tile's 4 by 4 pixels onto the case's width and height, e.g. 4 by 22 gives
    // a vertical factor of 5.5.
    cairo_scale(cr, k.W / 4.0, k.H / 4.0);
    cairo_set_source_surface(cr, refTile, 0, 0);
    // Nearest sampling copies whole tile pixels instead of blending neighbours, matching a stretch
    // that repeats pixels.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  // Flushing makes Cairo finish pending drawing before its data is read directly.
  cairo_surface_flush(ref);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint32_t got = 0;
      std::memcpy(&got, dst->ScanLine(y) + x * 4, 4);
      const uint32_t want =
          reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(ref) + y * cairo_image_surface_get_stride(ref))[x];
      ASSERT_EQ(got, want) << x << "," << y;
    }
}

// A tile stretched along one axis far past its size: Cairo's nearest sampling leaves the far
// end of a long stretch unblended, and the blend gives Cairo's pixels at every length.
TEST(AlphaBlendStretched, LongStretchesMatchCairo) {
  struct TCase {
    int TW, TH, W, H;
  };
  for (TCase k : {TCase{7, 1, 7, 3001}, TCase{1, 7, 3001, 7}, TCase{7, 1, 7, 256}, TCase{1, 7, 256, 7},
                  TCase{3, 2, 3, 900}}) {
    // The trace names the case in any failure, since one loop covers all of them.
    SCOPED_TRACE(std::to_string(k.TW) + "x" + std::to_string(k.TH) + " to " + std::to_string(k.W) + "x" +
                 std::to_string(k.H));
    TOwned<TBitmap> dst(New<TBitmap>()), tile(New<TBitmap>());
    dst->SetPixelFormat(pf32bit);
    dst->SetAlphaFormat(afPremultiplied);
    dst->SetSize(k.W, k.H);
    tile->SetPixelFormat(pf32bit);
    tile->SetAlphaFormat(afPremultiplied);
    tile->SetSize(k.TW, k.TH);
    cairo_surface_t* ref = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, k.W, k.H);
    cairo_surface_t* refTile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, k.TW, k.TH);
    // Both surfaces are freed on every exit from the round, including the early return of a failed
    // ASSERT.
    auto free = ScopeExit([&] {
      cairo_surface_destroy(ref);
      cairo_surface_destroy(refTile);
    });
    auto at = [](cairo_surface_t* S, int X, int Y) {
      return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S) + Y * cairo_image_surface_get_stride(S)) + X;
    };
    // An opaque grey below; the tile's pixels alike along the stretched axis.
    for (int y = 0; y < k.H; ++y)
      for (int x = 0; x < k.W; ++x) {
        // An opaque mid-grey destination in both, so every blended pixel shows both alpha and
        // colour.
        const uint32_t p = 0xFF808080u;
        std::memcpy(dst->ScanLine(y) + x * 4, &p, 4);
        *at(ref, x, y) = p;
      }
    for (int y = 0; y < k.TH; ++y)
      for (int x = 0; x < k.TW; ++x) {
        // Alpha depends only on the coordinate across the stretch, in steps of 30, and blue is
        // a/2; for 1x7 to 3001x7 it follows y.
        const uint32_t a = 30u + 30u * static_cast<uint32_t>(k.W > k.TW ? y : x), p = (a << 24) | (a / 2);
        std::memcpy(tile->ScanLine(y) + x * 4, &p, 4);
        *at(refTile, x, y) = p;
      }
    cairo_surface_mark_dirty(ref);
    cairo_surface_mark_dirty(refTile);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(GdiAlphaBlend(dst->Canvas()->Handle(), 0, 0, k.W, k.H, tile->Canvas()->Handle(), 0, 0, k.TW, k.TH, bf));
    cairo_t* cr = cairo_create(ref);
    cairo_rectangle(cr, 0, 0, k.W, k.H);
    cairo_clip(cr);
    // The scale maps the whole tile onto the destination, e.g. 7 tile rows over 3001 destination
    // rows.
    cairo_scale(cr, double(k.W) / k.TW, double(k.H) / k.TH);
    cairo_set_source_surface(cr, refTile, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(ref);
    // Differences are counted rather than asserted per pixel, so one EXPECT reports each case over
    // up to 3001 times 7 pixels.
    long differ = 0;
    for (int y = 0; y < k.H; ++y)
      for (int x = 0; x < k.W; ++x) {
        uint32_t got = 0;
        std::memcpy(&got, dst->ScanLine(y) + x * 4, 4);
        differ += got != *at(ref, x, y);
      }
    EXPECT_EQ(differ, 0);
  }
}
