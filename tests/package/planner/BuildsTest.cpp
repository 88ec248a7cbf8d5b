// What differs between the package builds: the border bits with themes on (builds from 70
// ignore the border bits and draw a themed border instead) and the published mouse events.
#include "PlannerFixture.h"

using namespace vcl;

namespace gvtest {

TEST_F(PlannerTest, BorderBitsPerBuildAndThemeState) {
  struct Case {
    TBorderStyle Style;
    bool Ctl3D, Themes;
    bool ClientEdge, Border;
  };
  const bool themedBuild = GV_PACKAGE_VERSION >= 70;
  const Case cases[] = {
      {bsNone, true, false, false, false},
      {bsNone, false, false, false, false},
      {bsNone, true, true, false, false},
      {bsSingle, true, false, true, false},
      {bsSingle, false, false, false, true},
      {bsSingle, true, true, !themedBuild, false},
      {bsSingle, false, true, false, !themedBuild},
  };
  for (const Case& c : cases) {
    ThemeServices()->SetThemesEnabled(c.Themes);
    TTestView* v = View();
    v->SetParentCtl3D(false);
    v->SetCtl3D(c.Ctl3D);
    v->SetBorderStyle(c.Style);
    DWORD style = v->WindowStyle(), ex = v->WindowExStyle();
    EXPECT_EQ((ex & WS_EX_CLIENTEDGE) != 0, c.ClientEdge) << c.Style << c.Ctl3D << c.Themes;
    EXPECT_EQ((style & WS_BORDER) != 0, c.Border) << c.Style << c.Ctl3D << c.Themes;
    EXPECT_EQ(style & (WS_VSCROLL | WS_CLIPCHILDREN), WS_VSCROLL | WS_CLIPCHILDREN);
    v->Free();
  }
}

// The themed border takes the border element's margin off the client area; it goes and
// comes with BorderStyle and ThemeStyle, each change making a new window.
TEST_F(PlannerTest, ThemedBorder) {
  ThemeServices()->SetThemesEnabled(true);
  TTestView* v = View(160, 120);
  v->SetAutoSizeRows(true);
  const int single = v->ClientWidth();
  // The edit element's one-pixel frame, drawn over the parent's background.
  if (GV_PACKAGE_VERSION >= 70) {
    EXPECT_EQ(Host->WindowPixel(v, 0, 0), RGB(127, 157, 185));
  }
  int windows = v->Windows;
  v->SetBorderStyle(bsNone);
  EXPECT_EQ(v->Windows, windows + 1);
  const int none = v->ClientWidth();
  EXPECT_EQ(none, 160);
  EXPECT_EQ(single, GV_PACKAGE_VERSION >= 70 ? none - 2 : none - 4);  // element margin or client edge
  v->SetBorderStyle(bsSingle);
  v->SetThemeStyle(tsTreeView);
  EXPECT_EQ(v->Windows, windows + 3);
  v->SetCtl3D(false);
  EXPECT_EQ(v->Windows, windows + 4);
}

TEST_F(PlannerTest, MouseEventsPublishedFrom100) {
  DefineTestView();
  const TClassInfo* info = ClassInfo<TTestView>();
  EXPECT_EQ(info->FindProperty("OnMouseEnter") != nullptr, GV_PACKAGE_VERSION >= 100);
  EXPECT_NE(info->FindProperty("OnClick"), nullptr);
  EXPECT_EQ(info->FindProperty("OnMouseLeave"), nullptr);  // declared, not published here
}

}  // namespace gvtest
