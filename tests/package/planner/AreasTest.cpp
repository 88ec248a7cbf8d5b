// The base planner's display areas, column bounds, rows, TopRow and vertical scroll bar.
#include "PlannerFixture.h"

using namespace vcl;

namespace gvtest {

namespace {
using Rect = std::tuple<int, int, int, int>;
Rect R(const TRect& X) { return {X.Left, X.Top, X.Right, X.Bottom}; }

TScrollInfo Bar(TTestView* V) {
  TScrollInfo si;
  si.fMask = SIF_ALL;
  GetScrollInfo(V->Handle(), SB_VERT, si);
  return si;
}

// A borderless view with auto-sized rows (no scroll bar), so the client area is its size.
TTestView* Plain(TTestView* V) {
  V->SetBorderStyle(bsNone);
  V->SetAutoSizeRows(true);
  return V;
}

// Count rows of 20 pixels.
TTestView* Fixed(TTestView* V, int Count) {
  Plain(V);
  V->SetAutoSizeRows(false);
  V->SetRowHeight(20);
  V->SetRowCount(Count);
  return V;
}
}  // namespace

// With the fixed-metric font: text height 13, average width 6.
TEST_F(PlannerTest, AreaSizes) {
  auto* v = New<TTestView>(Form);
  struct Case {
    void (TGVBasePlanner::*Set)(int);
    int (TGVBasePlanner::*Size)() const;
    int Count, Pixels;
  };
  const Case cases[] = {
      {&TGVBasePlanner::SetHeaderRows, &TGVBasePlanner::HeaderHeight, 2, 38},
      {&TGVBasePlanner::SetHeaderRows, &TGVBasePlanner::HeaderHeight, 0, 0},
      {&TGVBasePlanner::SetSubHeaderRows, &TGVBasePlanner::SubHeaderHeight, 1, 27},
      {&TGVBasePlanner::SetSubHeaderRows, &TGVBasePlanner::SubHeaderHeight, 0, 0},
      {&TGVBasePlanner::SetFooterRows, &TGVBasePlanner::FooterHeight, 1, 19},
      {&TGVBasePlanner::SetFooterRows, &TGVBasePlanner::FooterHeight, 0, 0},
      {&TGVBasePlanner::SetBarCols, &TGVBasePlanner::BarWidth, 10, 66},
      {&TGVBasePlanner::SetBarCols, &TGVBasePlanner::BarWidth, 0, 0},
  };
  for (const Case& c : cases) {
    (v->*c.Set)(c.Count);
    EXPECT_EQ((v->*c.Size)(), c.Pixels) << c.Count;
  }
  // A bigger font grows every area with it.
  v->SetHeaderRows(1);
  v->SetBarCols(2);
  v->SetParentFont(false);
  v->Font()->SetSize(16);
  EXPECT_GT(v->CharHeight(), 13);
  EXPECT_EQ(v->HeaderHeight(), v->CharHeight() + 6);
  EXPECT_EQ(v->BarWidth(), 2 * v->CharWidth() + 6);
}

TEST_F(PlannerTest, AreaCountsMustNotBeNegative) {
  auto* v = New<TTestView>(Form);
  v->SetHeaderRows(2);
  for (auto set : {&TGVBasePlanner::SetHeaderRows, &TGVBasePlanner::SetSubHeaderRows, &TGVBasePlanner::SetBarCols,
                   &TGVBasePlanner::SetFooterRows}) {
    try {
      (v->*set)(-1);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), "Value must be 0 or larger");
    }
  }
  EXPECT_EQ(v->HeaderRows(), 2);
  EXPECT_EQ(v->SubHeaderRows(), 0);
  EXPECT_EQ(v->HeaderHeight(), 38);
  auto calls = v->Calls.size();
  v->SetHeaderRows(2);
  EXPECT_EQ(v->Calls.size(), calls);
}

// Both directions; the footer always runs the whole width.
TEST_F(PlannerTest, RectangleTables) {
  struct Case {
    bool RightToLeft;
    int W, H;
    Rect Header, SubHeader, Corner, Content, Bar, Footer;
  };
  // bar 66, header 19, subheader 27, footer 19
  const Case cases[] = {
      {false, 300, 200, {66, 0, 300, 19}, {66, 19, 300, 46}, {0, 0, 66, 46}, {66, 46, 300, 181}, {0, 46, 66, 181},
       {0, 181, 300, 200}},
      {true, 300, 200, {0, 0, 234, 19}, {0, 19, 234, 46}, {234, 0, 300, 46}, {0, 46, 234, 181}, {234, 46, 300, 181},
       {0, 181, 300, 200}},
      // Smaller than the fixed areas: inverted, nothing clamped.
      {false, 300, 50, {66, 0, 300, 19}, {66, 19, 300, 46}, {0, 0, 66, 46}, {66, 46, 300, 31}, {0, 46, 66, 31},
       {0, 31, 300, 50}},
  };
  SetSysLocaleMiddleEast(true);
  for (const Case& c : cases) {
    TTestView* v = Plain(View(c.W, c.H));
    v->SetBiDiMode(c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    v->SetHeaderRows(1);
    v->SetSubHeaderRows(1);
    v->SetFooterRows(1);
    v->SetBarCols(10);
    EXPECT_EQ(R(v->HeaderRect()), c.Header);
    EXPECT_EQ(R(v->SubHeaderRect()), c.SubHeader);
    EXPECT_EQ(R(v->HeaderCornerRect()), c.Corner);
    EXPECT_EQ(R(v->ContentRect()), c.Content);
    EXPECT_EQ(R(v->BarRect()), c.Bar);
    EXPECT_EQ(R(v->FooterRect()), c.Footer);
    v->Free();
  }
}

// Width 10 over 4 columns: 2, 3, 2, 3 from column 0 on, which is the rightmost in
// right-to-left layout.
TEST_F(PlannerTest, ColumnSplit) {
  SetSysLocaleMiddleEast(true);
  for (bool rtl : {false, true}) {
    TTestView* v = Plain(View(16, 100));
    v->SetBarCols(0);
    v->SetDays(4);
    v->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
    v->SetBounds(0, 0, 10, 100);
    std::vector<std::pair<int, int>> bounds;
    for (int i = 0; i < 4; ++i) bounds.emplace_back(v->Columns()->Items(i)->Left(), v->Columns()->Items(i)->Right());
    using B = std::vector<std::pair<int, int>>;
    const B expected = rtl ? B{{8, 10}, {5, 8}, {3, 5}, {0, 3}} : B{{0, 2}, {2, 5}, {5, 7}, {7, 10}};
    EXPECT_EQ(bounds, expected);
    v->Free();
  }
}

TEST_F(PlannerTest, AutoSizedAndFixedRows) {
  TTestView* v = Plain(View(100, 100));
  v->SetRowCount(3);
  EXPECT_EQ(v->ContentRect().Height(), 100);
  EXPECT_EQ(std::vector<int>({v->RowHeights(0), v->RowHeights(1), v->RowHeights(2)}), std::vector<int>({33, 34, 33}));
  EXPECT_EQ(std::vector<int>({v->RowTops(0), v->RowTops(1), v->RowTops(2)}), std::vector<int>({0, 33, 67}));
  EXPECT_FALSE(ScrollBarVisible(v->Handle(), SB_VERT));

  v->SetAutoSizeRows(false);
  EXPECT_EQ(v->RowHeights(2), 19);  // text height + 6
  EXPECT_EQ(v->RowTops(2), 38);
  v->SetRowHeight(25);
  EXPECT_EQ(v->RowHeights(1), 25);
  EXPECT_EQ(v->RowTops(2), 50);
  v->SetRowCount(0);
  v->VScroll(SB_PAGEDOWN);
  EXPECT_EQ(v->TopRow(), 0);
}

// 48 rows of 20 pixels in 200: page 10, TopRow 0 .. 38.
TEST_F(PlannerTest, TopRowAndScrollBar) {
  TTestView* v = Fixed(View(100, 200), 48);
  ASSERT_EQ(v->ContentRect().Height(), 200);
  v->SetTopRow(45);
  EXPECT_EQ(v->TopRow(), 38);
  TScrollInfo si = Bar(v);
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 47);
  EXPECT_EQ(si.nPage, 10u);
  EXPECT_EQ(si.nPos, 38);
  v->SetTopRow(-3);
  EXPECT_EQ(v->TopRow(), 0);

  struct Step {
    int Code, From, To;
  };
  const Step steps[] = {
      {SB_LINEDOWN, 0, 1},   {SB_LINEDOWN, 38, 38}, {SB_LINEUP, 0, 0},    {SB_PAGEDOWN, 5, 15},
      {SB_PAGEDOWN, 35, 38}, {SB_PAGEUP, 7, 0},     {SB_PAGEUP, 20, 10},  {SB_TOP, 12, 12},
      {SB_BOTTOM, 12, 12},   {SB_ENDSCROLL, 12, 12},
  };
  for (const Step& s : steps) {
    v->SetTopRow(s.From);
    EXPECT_EQ(v->VScroll(s.Code), 0);
    EXPECT_EQ(v->TopRow(), s.To) << s.Code << " from " << s.From;
  }
  Host->ThumbTrack(v, SB_VERT, 20);
  Host->ProcessMessages();
  EXPECT_EQ(v->TopRow(), 20);

  v->SetAutoSizeRows(true);
  EXPECT_EQ(v->TopRow(), 0);
  v->SetTopRow(5);
  EXPECT_EQ(v->TopRow(), 0);
  si = Bar(v);
  EXPECT_EQ(si.nMax, 0);
  EXPECT_FALSE(ScrollBarVisible(v->Handle(), SB_VERT));
  v->VScroll(SB_LINEDOWN);
  EXPECT_EQ(v->TopRow(), 0);
}

// A content shorter than a row has a page of 0 rows: TopRow may reach RowCount, and paging
// still moves one row.
TEST_F(PlannerTest, ContentShorterThanARow) {
  TTestView* v = Fixed(View(100, 10), 5);
  v->SetTopRow(9);
  EXPECT_EQ(v->TopRow(), 5);
  v->VScroll(SB_PAGEUP);
  EXPECT_EQ(v->TopRow(), 4);
  v->VScroll(SB_PAGEDOWN);
  EXPECT_EQ(v->TopRow(), 5);
}

// Thumb positions beyond 16 bits come from the bar's track position.
TEST_F(PlannerTest, ScrollsBeyond32767Rows) {
  TTestView* v = Fixed(View(100, 200), 40000);
  Host->ThumbTrack(v, SB_VERT, 35000);
  Host->ProcessMessages();
  EXPECT_EQ(v->TopRow(), 35000);
  EXPECT_EQ(Bar(v).nPos, 35000);
}

// A thumb message sent by code goes by its own position, with a window or without one; the
// bar's track position counts only during a drag of the thumb.
TEST_F(PlannerTest, ThumbMessagesSentByCode) {
  auto thumb = [](TTestView* V, int Code, int Pos) {
    return V->Perform(WM_VSCROLL, static_cast<WPARAM>(MAKELONG(static_cast<Word>(Code), static_cast<Word>(Pos))));
  };
  TTestView* v = Fixed(View(100, 200), 40000);
  Host->ThumbTrack(v, SB_VERT, 35000);
  Host->ProcessMessages();
  ASSERT_EQ(v->TopRow(), 35000);
  struct Case {
    int Code, Pos, To;
  };
  const Case cases[] = {{SB_THUMBPOSITION, 7, 7}, {SB_THUMBTRACK, 30, 30}, {SB_THUMBTRACK, -5, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(thumb(v, c.Code, c.Pos), 0);
    EXPECT_EQ(v->TopRow(), c.To) << c.Code << " to " << c.Pos;
  }

  auto* bare = Fixed(New<TTestView>(Form), 48);
  ASSERT_FALSE(bare->HandleAllocated());
  EXPECT_EQ(thumb(bare, SB_THUMBPOSITION, 7), 0);
  EXPECT_EQ(bare->TopRow(), 7);
  EXPECT_EQ(thumb(bare, SB_THUMBTRACK, 12), 0);
  EXPECT_EQ(bare->TopRow(), 12);
  EXPECT_FALSE(bare->HandleAllocated());
}

// Without a window nothing is laid out; the first WM_SIZE does it.
TEST_F(PlannerTest, AreasWaitForTheWindow) {
  auto* v = New<TTestView>(Form);
  v->SetHeaderRows(1);
  EXPECT_EQ(v->HeaderHeight(), 19);
  EXPECT_TRUE(IsRectEmpty(v->ContentRect()));
  EXPECT_EQ(v->Columns()->Items(0)->Right(), 0);
  EXPECT_EQ(v->RectChanges, 0);
  v->SetParent(Form);
  Form->Show();
  Host->ProcessMessages();
  EXPECT_GT(v->RectChanges, 0);
  EXPECT_EQ(v->ContentRect().Top, 19);
  EXPECT_EQ(v->Columns()->Items(6)->Right(), v->ContentRect().Right);
  EXPECT_EQ(v->Perform(WM_ERASEBKGND), 1);
}

}  // namespace gvtest
