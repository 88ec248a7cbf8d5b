// The drawing operations the views paint with: colours, gradients, busy strips, bitmaps,
// glow, shadow and icons.
#include "PaintingFixture.h"

namespace gvtest {
namespace {

class DrawingTest : public PaintingTest {};

// GetMidColor halves each channel before adding, so the low bit of both inputs is lost: 0xFF with
// 0xFF gives 0x7F + 0x7F = 0xFE, not 0xFF, and 0x03 with 0x01 gives 0x01 + 0x00 = 0x01.
TEST_F(DrawingTest, MidColorHalvesEachChannelRoundingDown) {
  TPaintView* v = View();
  struct TCase {
    TColor A, B, Mid;
  };
  for (TCase k : {TCase{0xFFFFFF, 0, 0x7F7F7F}, TCase{0xFFFFFF, 0xFFFFFF, 0xFEFEFE}, TCase{0x0000FF, 0xFF0000, 0x7F007F},
                  TCase{0x030303, 0x010101, 0x010101}})
    EXPECT_EQ(v->GetMidColor(k.A, k.B), k.Mid) << std::hex << k.A << " " << k.B;
  // A system colour is turned into RGB first; against black only the halved, masked channels of
  // the button face remain.
  EXPECT_EQ(v->GetMidColor(clBtnFace, clBlack), static_cast<TColor>((ColorToRGB(clBtnFace) >> 1) & 0x7F7F7F));
}

// Each orientation gives one GradientFill over the given rectangle, with the orientation carried
// in the flags.
TEST_F(DrawingTest, GradientWithAndWithoutGradientFill) {
  TPaintView* v = View();
  for (bool horizontal : {true, false}) {
    auto* rec = Recorder();
    v->FillGradientRect(rec, TRect{10, 20, 110, 40}, clRed, clBlue, horizontal);
    auto g = rec->Find("GradientFill");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].Args, (std::vector<int>{10, 20, 110, 40}));
    EXPECT_EQ(g[0].Flags, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
    EXPECT_EQ(g[0].Extra, "from=" + Hex(0x0000FF) + " to=" + Hex(0xFF0000));
  }
  // With the GradientFill export removed and the bindings reloaded, the gradient falls back to a
  // single solid fill in the first colour; TearDown rebinds the library for later tests.
  WithoutEntry("GradientFill");
  auto* rec = Recorder();
  v->FillGradientRect(rec, TRect{10, 20, 110, 40}, clBtnFace, clBlue, true);
  EXPECT_TRUE(rec->Find("GradientFill").empty());
  auto fills = rec->Find("FillRect");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].Brush, "bsSolid," + Hex(ColorToRGB(clBtnFace)));
}

// Each status is painted into its own 8 x 8 cell so that each colour can be read back from the
// raster.
TEST_F(DrawingTest, BusyStripsInTheirFourColours) {
  TPaintView* v = View();
  auto* c = Raster(40, 40);
  v->BusyRect(c, TRect{0, 0, 8, 8}, bsTentative);
  v->BusyRect(c, TRect{10, 0, 18, 8}, bsFree);
  v->BusyRect(c, TRect{20, 0, 28, 8}, bsBusy);
  v->BusyRect(c, TRect{30, 0, 38, 8}, bsOutOfOffice);
  // Tentative: blue with a two-pixel white stripe from bottom left to top right.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(c->Pixel(x, y), (x + y) % 8 == 7 || (x + y) % 8 == 0 ? 0xFFFFFFu : 0xFF0000u) << x << "," << y;
  // Painting red first shows that the free status paints its whole rectangle white rather than
  // leaving the background.
  c->Brush()->SetColor(clRed);
  c->FillRect(TRect{10, 0, 18, 8});
  v->BusyRect(c, TRect{10, 0, 18, 8}, bsFree);
  EXPECT_EQ(c->Pixel(12, 4), 0xFFFFFFu);
  // The busy cell has the same blue as the tentative body, and the out-of-office cell has its own
  // colour.
  EXPECT_EQ(c->Pixel(24, 4), 0xFF0000u);
  EXPECT_EQ(c->Pixel(34, 4), 0x800080u);
  EXPECT_EQ(c->Pixel(34, 9), 0xFFFFFFu);  // nothing outside the rectangle
}

// The names are the resources the package loads; a changed resource size would move every position
// derived from these widths and heights.
TEST_F(DrawingTest, PackageBitmapsHaveTheirSizes) {
  struct TCase {
    const char* Name;
    int W, H;
  };
  for (TCase k : {TCase{"GVGLOW", 4, 3}, TCase{"GVOUTOFOFFICE", 8, 8}, TCase{"GVMORELTR", 15, 7},
                  TCase{"GVMORERTL", 15, 7}, TCase{"GVBARUPLEFT", 20, 8}, TCase{"GVBARUPRIGHT", 20, 8},
                  TCase{"GVBARDOWNLEFT", 20, 8}, TCase{"GVBARDOWNRIGHT", 20, 8}}) {
    TOwned<TBitmap> b(New<TBitmap>());
    b->LoadFromResourceName(gv::PackageInstance(), k.Name);
    EXPECT_EQ(b->Width(), k.W) << k.Name;
    EXPECT_EQ(b->Height(), k.H) << k.Name;
  }
  // The decoded glow held by the drawing resources keeps the resource's own pixels, checked here
  // at three points.
  TBitmap* glow = gv::Drawing().Glow;
  EXPECT_EQ(glow->PixelRGB(0, 0), RGB(255, 199, 60));
  EXPECT_EQ(glow->PixelRGB(3, 1), RGB(255, 200, 60));
  EXPECT_EQ(glow->PixelRGB(2, 2), RGB(230, 139, 44));
}

// The glow is stretched across the full width into the bottom three rows, so a rectangle 2 high
// draws nothing and one 3 high is covered entirely: {5, 10, 45, 13}.
TEST_F(DrawingTest, GlowLiesAlongTheBottomWhenItFits) {
  TPaintView* v = View();
  struct TCase {
    int Height;
    bool Drawn;
  };
  for (TCase k : {TCase{2, false}, TCase{3, true}, TCase{10, true}}) {
    auto* rec = Recorder();
    v->DrawGlow(rec, TRect{5, 10, 45, 10 + k.Height});
    auto s = rec->Find("StretchDraw");
    ASSERT_EQ(s.size(), k.Drawn ? 1u : 0u) << k.Height;
    if (k.Drawn) {
      EXPECT_EQ(s[0].Args, (std::vector<int>{5, 10 + k.Height - 3, 45, 10 + k.Height}));
    }
  }
  auto* c = Raster(20, 20);
  v->DrawGlow(c, TRect{0, 0, 10, 10});
  // With rectangle {0, 0, 10, 10}, the glow takes rows 7 to 9; row 6 keeps the white background,
  // row 7 starts with the glow's top colour and row 9 ends in its bottom colour.
  EXPECT_EQ(c->Pixel(5, 6), 0xFFFFFFu);
  EXPECT_EQ(c->Pixel(5, 7), RGB(255, 199, 60));
  EXPECT_EQ(c->Pixel(9, 9), RGB(230, 139, 44));
}

// The 15 x 7 marker sits 9 pixels above the bottom at the leading corner: at x 10 when left to
// right, at 110 - 15 = 95 when right to left. The 20 x 8 arrows hug the opposite side: the up
// arrow at the top, the down arrow at 60 - 8 = 52.
TEST_F(DrawingTest, MarkersAndBarArrowsSitAtTheirEdges) {
  SetSysLocaleMiddleEast(true);
  TPaintView* v = View();
  const TRect r{10, 20, 110, 60};
  for (bool rtl : {false, true}) {
    v->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
    auto* rec = Recorder();
    v->DrawMoreBitmap(rec, r);
    v->DrawBarMoreBitmaps(rec, r, true, true, rtl);
    v->DrawBarMoreBitmaps(rec, r, false, false, rtl);
    auto draws = rec->Find("Draw");
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].Args, (std::vector<int>{rtl ? 110 - 15 : 10, 60 - 9}));
    EXPECT_EQ(draws[0].Extra, "src=15x7");
    const int strip = rtl ? 10 : 110 - 20;
    EXPECT_EQ(draws[1].Args, (std::vector<int>{strip, 20}));
    EXPECT_EQ(draws[2].Args, (std::vector<int>{strip, 60 - 8}));
    EXPECT_EQ(draws[2].Extra, "src=20x8");
  }
  // Each arrow comes from its own bitmap.
  auto* c = Raster(40, 20);
  // Left to right, the up arrow uses the pixels of GVBARUPLEFT and the down arrow those of
  // GVBARDOWNLEFT, pixel for pixel.
  v->DrawBarMoreBitmaps(c, TRect{0, 0, 20, 8}, true, false, false);
  v->DrawBarMoreBitmaps(c, TRect{20, 0, 40, 8}, false, true, false);
  TOwned<TBitmap> up(New<TBitmap>()), down(New<TBitmap>());
  up->LoadFromResourceName(gv::PackageInstance(), "GVBARUPLEFT");
  down->LoadFromResourceName(gv::PackageInstance(), "GVBARDOWNLEFT");
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 20; ++x) {
      ASSERT_EQ(c->Pixel(x, y), up->PixelRGB(x, y));
      ASSERT_EQ(c->Pixel(20 + x, y), down->PixelRGB(x, y));
    }
}

// The arrows are decoded once with the other bitmaps, not read from the resources at each
// paint: a resource registered afterwards under the same name changes nothing until the
// drawing resources are made again.
TEST_F(DrawingTest, BarArrowsAreDecodedWithTheDrawingResources) {
  TPaintView* v = View();
  // Each shipped arrow is loaded before its name is re-registered as a solid 20 x 8 block.
  const char* const names[] = {"GVBARUPLEFT", "GVBARUPRIGHT", "GVBARDOWNLEFT", "GVBARDOWNRIGHT"};
  std::vector<TOwned<TBitmap>> shipped;
  for (const char* name : names) {
    shipped.emplace_back(New<TBitmap>());
    shipped.back()->LoadFromResourceName(gv::PackageInstance(), name);
    TBitmapResource red;
    red.Width = 20;
    red.Height = 8;
    red.Pixels.assign(20 * 8, 0x0000FF);
    RegisterBitmapResource(gv::PackageInstance(), name, std::move(red));
  }
  for (bool rtl : {false, true}) {
    auto* c = Raster(40, 8);
    v->DrawBarMoreBitmaps(c, TRect{0, 0, 20, 8}, true, false, rtl);
    v->DrawBarMoreBitmaps(c, TRect{20, 0, 40, 8}, false, true, rtl);
    // Right to left draws the RIGHT bitmaps (indexes 1 and 3), left to right the LEFT ones (0 and
    // 2).
    TBitmap* up = shipped[rtl ? 1 : 0].Get();
    TBitmap* down = shipped[rtl ? 3 : 2].Get();
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 20; ++x) {
        ASSERT_EQ(c->Pixel(x, y), up->PixelRGB(x, y)) << rtl << " " << x << "," << y;
        ASSERT_EQ(c->Pixel(20 + x, y), down->PixelRGB(x, y)) << rtl << " " << x << "," << y;
      }
  }
}

// Four-pixel tiles run along the right and bottom edges of {10, 10, 30, 30}: the top-right corner
// at x 30, the bottom-right corner is the same tile flipped vertically, and the bottom-left is it
// transposed. The right and bottom edges repeat one row. Alpha 10 gives grey 245.
TEST_F(DrawingTest, ShadowTilesPixelByPixel) {
  TPaintView* v = View();
  auto* c = Raster(40, 40);
  const TRect r{10, 10, 30, 30};
  v->DrawShadow(c, r);
  // Alpha of black over white: the pixel is 255 - alpha in every channel.
  const int tile0[4][4] = {{10, 7, 4, 1}, {30, 22, 11, 4}, {60, 45, 22, 7}, {80, 60, 30, 10}};
  const int edge[4] = {90, 68, 34, 11};
  auto grey = [](int Alpha) { return RGB(255 - Alpha, 255 - Alpha, 255 - Alpha); };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(c->Pixel(30 + x, 10 + y), grey(tile0[y][x])) << "tile 0 " << x << "," << y;
      EXPECT_EQ(c->Pixel(30 + x, 30 + y), grey(tile0[3 - y][x])) << "tile 2 " << x << "," << y;
      EXPECT_EQ(c->Pixel(10 + x, 30 + y), grey(tile0[x][y])) << "tile 4 " << x << "," << y;
      EXPECT_EQ(c->Pixel(30 + x, 20), grey(edge[x])) << "tile 1 " << x;
      EXPECT_EQ(c->Pixel(20, 30 + y), grey(edge[y])) << "tile 3 " << y;
    }
  EXPECT_EQ(c->Pixel(29, 29), 0xFFFFFFu);  // the rectangle itself is left alone
}

// The order is top-right corner, right edge, bottom-right corner, bottom edge, bottom-left corner.
// For {10, 10, 10, 30} the right edge is 30 - 14 = 16 high and the bottom edge 10 - 14 = -4 wide.
TEST_F(DrawingTest, ShadowCallsAndItsAbsence) {
  TPaintView* v = View();
  auto* rec = Recorder();
  v->DrawShadow(rec, TRect{10, 10, 10, 30});  // empty: the bottom edge gets a negative width
  auto blends = rec->Find("AlphaBlend");
  ASSERT_EQ(blends.size(), 5u);
  // The blend function is packed as BLENDFUNCTION bytes: the operation in the low byte, constant
  // alpha 255 in the third byte and per-pixel alpha in the top byte.
  const uint32_t bf = AC_SRC_OVER | (255u << 16) | (uint32_t(AC_SRC_ALPHA) << 24);
  const std::vector<std::vector<int>> args = {{10, 10, 4, 4}, {10, 14, 4, 16}, {10, 30, 4, 4}, {14, 30, -4, 4},
                                              {10, 30, 4, 4}};
  for (std::size_t i = 0; i < 5; ++i) {
    std::vector<int> want = args[i];
    // Every blend reads the whole 4 x 4 source tile from its origin.
    want.insert(want.end(), {0, 0, 4, 4});
    EXPECT_EQ(blends[i].Args, want) << i;
    EXPECT_EQ(blends[i].Flags, bf);
    EXPECT_EQ(blends[i].Extra, "src=4x4");
  }
  // Without AlphaBlend the shadow is skipped entirely, with no substitute drawing.
  WithoutEntry("AlphaBlend");
  auto* rec2 = Recorder();
  v->DrawShadow(rec2, TRect{10, 10, 30, 30});
  EXPECT_TRUE(rec2->Log().empty());
}

// Icons go top to bottom in 16-pixel cells, and a new column starts when the next cell would pass
// the bottom. Index 5 is out of range for the three-image list, so it neither draws nor takes a
// cell: 1 lands below 0 at y 26, and 2 opens the second column.
TEST_F(DrawingTest, ItemIconsFillColumnsAndNarrowTheRectangle) {
  SetSysLocaleMiddleEast(true);
  TPaintView* v = View();
  TImageList* list = Images({clRed, clGreen, clBlue});
  for (bool rtl : {false, true}) {
    auto* rec = Recorder();
    TRect r{100, 10, 200, 50};  // 40 high: two 16-pixel icons a column
    v->DrawItemIcons(rec, r, list, Icons({0, 5, 1, 2}), rtl);
    auto draws = rec->Find("ImageList_DrawEx");
    ASSERT_EQ(draws.size(), 3u);
    const int first = rtl ? 200 - 16 : 100, second = rtl ? 200 - 32 : 116;
    EXPECT_EQ(draws[0].Args, (std::vector<int>{0, first, 10, 16, 16}));
    EXPECT_EQ(draws[1].Args, (std::vector<int>{1, first, 26, 16, 16}));
    EXPECT_EQ(draws[2].Args, (std::vector<int>{2, second, 10, 16, 16}));
    // Two columns use 32 pixels; the rectangle gives them up plus a gap of 2 on the left (134) or
    // 1 on the right (167).
    EXPECT_EQ(r, rtl ? (TRect{100, 10, 200 - 32 - 1, 50}) : (TRect{132 + 2, 10, 200, 50}));
  }
  // A cell cut at the rectangle's bottom draws part of the icon.
  auto* rec = Recorder();
  TRect low{0, 0, 100, 10};
  v->DrawItemIcons(rec, low, list, Icons({2}), false);
  // The last argument is the drawn height, cut to the 10 pixels left in the rectangle.
  EXPECT_EQ(rec->Find("ImageList_DrawEx")[0].Args, (std::vector<int>{2, 0, 0, 16, 10}));
  // Nothing to draw with: unchanged; no valid icon: only the gap is taken.
  TRect same{0, 0, 100, 40};
  v->DrawItemIcons(rec, same, nullptr, Icons({0}), false);
  v->DrawItemIcons(rec, same, list, nullptr, false);
  v->DrawItemIcons(rec, same, Images({}), Icons({0}), false);
  EXPECT_EQ(same, (TRect{0, 0, 100, 40}));
  // Indexes -1 and 7 both fall outside the list, so nothing is drawn but the 2-pixel gap is still
  // taken from the left.
  v->DrawItemIcons(rec, same, list, Icons({-1, 7}), false);
  EXPECT_EQ(same, (TRect{2, 0, 100, 40}));
  // An icon column that would stand outside the rectangle is not drawn.
  auto* narrow = Recorder();
  TRect slim{0, 0, 20, 20};
  // The second column would span 16 to 32, past the right edge at 20, so only icon 0 is drawn and
  // Left becomes 16 + 2 = 18.
  v->DrawItemIcons(narrow, slim, list, Icons({0, 1}), false);
  EXPECT_EQ(narrow->Find("ImageList_DrawEx").size(), 1u);
  EXPECT_EQ(slim, (TRect{18, 0, 20, 20}));
}

// With c = 0x0000FF: GetMidColor(c, white) = 0x00007F + 0x7F7F7F = 0x7F7FFE, and with white again
// 0x3F3F7F + 0x7F7F7F = 0xBEBEFE, the quarter tint.
TEST_F(DrawingTest, TintsAreQuartersOnWhite) {
  TPaintView* v = View();
  auto* rec = Recorder();
  rec->Brush()->SetColor(clAqua);
  rec->Font()->SetColor(clMaroon);
  const TColor c = 0x0000FF;
  const TColor quarter = v->GetMidColor(v->GetMidColor(c, clWhite), clWhite);
  v->PaintBackground(rec, TRect{0, 0, 10, 10}, c, false, false);
  // With the flag after the colour set, the background moves halfway further toward white, and the
  // border mixes c with the quarter before it is blended with silver.
  v->PaintBackground(rec, TRect{0, 0, 10, 10}, c, true, false);
  v->PaintBorder(rec, TRect{0, 0, 10, 10}, c, false, false);
  v->PaintBorder(rec, TRect{0, 0, 10, 10}, c, true, false);
  auto fills = rec->Find("FillRect");
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_EQ(fills[0].Brush, "bsSolid," + Hex(quarter));
  EXPECT_EQ(fills[1].Brush, "bsSolid," + Hex(v->GetMidColor(quarter, clWhite)));
  EXPECT_EQ(fills[2].Brush, "bsSolid," + Hex(v->GetMidColor(quarter, 0xC0C0C0)));
  EXPECT_EQ(fills[3].Brush, "bsSolid," + Hex(v->GetMidColor(v->GetMidColor(c, quarter), 0xC0C0C0)));
  // Both painters put back the caller's brush and font colours, which were set to odd values here
  // so that any leak shows.
  EXPECT_EQ(rec->Brush()->Color(), clAqua);
  EXPECT_EQ(rec->Font()->Color(), clMaroon);
}

}  // namespace
}  // namespace gvtest
