// What the builds paint differently: the themed background (from 70) and the dither bitmap
// (from 60; builds 40 and 50 paint the same checkerboard through DitheredRect).
#include "PaintingFixture.h"

namespace gvtest {
namespace {

class BuildsPaintTest : public PaintingTest {};

TEST_F(BuildsPaintTest, BackgroundIsThemedOnlyFromSeventy) {
  ThemeServices()->SetThemesEnabled(true);
  TPaintView* v = View(1);
  v->SetBorderStyle(bsNone);
  v->SetFooterRows(1);
  auto* rec = Target(v);
  const TRect f = v->FooterRect();
  v->FillBackgroundRect(f);
  if (GV_HAS_THEMES) {
    // Rebar background, edit border: different elements, so laid out over the client area.
    EXPECT_TRUE(rec->Find("FillRect").empty());
    auto el = rec->Find("DrawElement");
    ASSERT_EQ(el.size(), 1u);
    const TRect c = v->ClientRect();
    const TThemedElementDetails d = ThemeServices()->GetElementDetails(trRebarRoot);
    EXPECT_EQ(el[0].Args, (std::vector<int>{d.Element, d.Part, d.State, c.Left, c.Top, c.Right, c.Bottom}));
    EXPECT_NE(el[0].ToString().find("clip=" + std::to_string(f.Left) + "," + std::to_string(f.Top)),
              std::string::npos);
  } else {
    EXPECT_TRUE(rec->Find("DrawElement").empty());
    ASSERT_EQ(rec->Find("FillRect").size(), 1u);
  }
#if GV_HAS_THEMES
  // One element for background and border: laid out under the themed border too.
  v->SetBorderStyle(bsSingle);
  v->SetThemeStyle(tsTreeView);
  HeadlessHost()->ProcessMessages();
  rec = Target(v);
  v->FillBackgroundRect(v->FooterRect());
  auto whole = rec->Find("DrawElement");
  ASSERT_EQ(whole.size(), 1u);
  TRect w;
  GetWindowRect(v->Handle(), w);
  EXPECT_EQ(whole[0].Args[5] - whole[0].Args[3], w.Width());
  EXPECT_LT(whole[0].Args[3], 0);
#endif
  ThemeServices()->SetThemesEnabled(false);
  rec->ClearLog();
  v->FillBackgroundRect(f);
  EXPECT_EQ(rec->Find("FillRect").size(), 1u);
  EXPECT_TRUE(rec->Find("DrawElement").empty());
}

TEST_F(BuildsPaintTest, DitheredTintsAreOnePixelCheckerboards) {
  TPaintView* v = View();
  auto* c = Raster(32, 8);
  v->PaintBackground(c, TRect{0, 0, 8, 8}, clRed, true, true);
  v->PaintBackground(c, TRect{8, 0, 16, 8}, clRed, false, true);
  v->PaintBorder(c, TRect{16, 0, 24, 8}, clBlue, true, true);
  v->PaintBorder(c, TRect{24, 0, 32, 8}, clBlue, false, true);
  const COLORREF strong = GV_HAS_DITHER_BITMAP ? 0x000000 : 0x808080;
  const COLORREF second[4] = {0xFFFFFF, ColorToRGB(clBtnShadow), strong, 0x808080};
  const COLORREF first[4] = {0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000};
  for (int part = 0; part < 4; ++part)
    for (int y = 0; y < 8; ++y)
      for (int x = part * 8; x < part * 8 + 8; ++x)
        ASSERT_EQ(c->Pixel(x, y), (x + y) % 2 == 0 ? first[part] : second[part]) << part << ": " << x << "," << y;
}

}  // namespace
}  // namespace gvtest
