// Cell addressing, the cell selection and keyboard navigation of the base planner.
#include "InteractionFixture.h"

namespace gvtest {

namespace {
using Cell = std::pair<int, int>;
Cell CellOf(TInteractionView* V, const TPoint& P) {
  int c = 0, r = 0;
  V->GetCellAtPos(P.X, P.Y, c, r);
  return {c, r};
}
std::tuple<int, int, int, int> Sel(TGVBasePlanner* V) {
  const TRect& s = V->Selection();
  return {s.Left, s.Top, s.Right, s.Bottom};
}
}  // namespace

TEST_F(InteractionTest, CellAtPosBordersAndOutside) {
  auto* v = View();
  v->SetSubHeaderRows(1);
  v->SetFooterRows(1);
  const TGVPlannerColumn* c0 = v->Columns()->Items(0);
  const int top = v->ContentRect().Top;
  // A shared column border belongs to the left column; a row's bottom pixel to the upper row.
  EXPECT_EQ(CellOf(v, {c0->Right(), top + 5}), Cell(0, 0));
  EXPECT_EQ(CellOf(v, {c0->Right() + 1, top + 5}), Cell(1, 0));
  EXPECT_EQ(CellOf(v, {5, top + 20}), Cell(0, 0));
  EXPECT_EQ(CellOf(v, {5, top + 21}), Cell(0, 1));
  EXPECT_EQ(CellOf(v, {5, v->SubHeaderRect().Top + 2}), Cell(0, -1));
  EXPECT_EQ(CellOf(v, {5, v->FooterRect().Top + 2}), Cell(-1, -2));
  // The rectangle of the cell; a point outside leaves the rectangle alone.
  int col = 0, row = 0;
  TRect r{1, 2, 3, 4};
  v->GetCellAtPos(c0->Right() + 2, top + 30, col, row, r);
  EXPECT_EQ(r, (TRect{v->Columns()->Items(1)->Left(), top + 20, v->Columns()->Items(1)->Right(), top + 40}));
  r = {1, 2, 3, 4};
  v->GetCellAtPos(5, v->FooterRect().Top + 2, col, row, r);
  EXPECT_EQ(r, (TRect{1, 2, 3, 4}));
  // Rows that do not fill the content: a point below the last row gives RowCount.
  v->SetRowCount(3);
  EXPECT_EQ(CellOf(v, {5, top + 100}), Cell(0, 3));
  EXPECT_FALSE(v->IsCellValid(0, 3));
  // Scrolled: the first visible row is TopRow.
  v->SetRowCount(24);
  v->SetTopRow(5);
  EXPECT_EQ(CellOf(v, {5, top + 5}), Cell(0, 5));
}

TEST_F(InteractionTest, SelectionIsNormalisedByFlow) {
  auto* v = View();
  struct Case {
    TGVSelectionFlow Flow;
    TRect In;
    std::tuple<int, int, int, int> Out;
  } cases[] = {
      {sfVertical, {3, 5, 1, 2}, {1, 2, 3, 5}},   {sfVertical, {2, 5, 2, 1}, {2, 1, 2, 5}},
      {sfVertical, {1, 5, 3, 2}, {1, 5, 3, 2}},   {sfHorizontal, {4, 2, 1, 2}, {1, 2, 4, 2}},
      {sfHorizontal, {3, 5, 1, 2}, {1, 2, 3, 5}}, {sfHorizontal, {3, 2, 1, 5}, {3, 2, 1, 5}},
  };
  for (const Case& c : cases) {
    v->SetSelectionFlow(c.Flow);
    v->SetSelection(c.In);
    EXPECT_EQ(Sel(v), c.Out) << c.Flow << " " << c.In.Left << "," << c.In.Top;
  }
}

TEST_F(InteractionTest, CellSelectedAlongTheFlow) {
  auto* v = View();
  // Vertical: column 2 from row 5 down, all of column 3, column 4 down to row 1.
  v->SetSelection({2, 5, 4, 1});
  EXPECT_TRUE(v->IsCellSelected(2, 5));
  EXPECT_FALSE(v->IsCellSelected(2, 4));
  EXPECT_TRUE(v->IsCellSelected(3, 0));
  EXPECT_TRUE(v->IsCellSelected(3, 23));
  EXPECT_TRUE(v->IsCellSelected(4, 1));
  EXPECT_FALSE(v->IsCellSelected(4, 2));
  // With a subheader band the band cell of the next column is not the last row of this one.
  v->SetSubHeaderRows(1);
  v->SetSelection({0, 0, 0, 23});
  EXPECT_TRUE(v->IsCellSelected(0, 23));
  EXPECT_FALSE(v->IsCellSelected(1, -1));
  v->SetSelection({0, 23, 1, -1});
  EXPECT_TRUE(v->IsCellSelected(1, -1));
  EXPECT_FALSE(v->IsCellSelected(1, 0));
  // Horizontal: row by row.
  v->SetSelectionFlow(sfHorizontal);
  v->SetSelection({5, 1, 1, 2});
  EXPECT_TRUE(v->IsCellSelected(6, 1));
  EXPECT_TRUE(v->IsCellSelected(0, 2));
  EXPECT_FALSE(v->IsCellSelected(2, 2));
  // A column of -1 left in the selection counts as column 0.
  v->SetSelection({-1, 3, -1, 3});
  EXPECT_TRUE(v->IsCellSelected(0, 3));
  EXPECT_FALSE(v->IsCellSelected(6, 2));
}

TEST_F(InteractionTest, RowTablesCheckTheirIndex) {
  auto* v = View();
  EXPECT_EQ(v->RowHeights(23), 20);
  for (int bad : {-1, 24}) {
    EXPECT_THROW(v->RowHeights(bad), EListError);
    try {
      v->RowTops(bad);
      ADD_FAILURE();
    } catch (const EListError& E) {
      EXPECT_EQ(E.Message(), "List index out of bounds (" + std::to_string(bad) + ")");
    }
  }
  EXPECT_THROW(v->SelectedItems(0), EListError);
}

// Keys on the focused planner: the focus cell and the selection follow.
TEST_F(InteractionTest, NavigateByKeys) {
  struct Case {
    const char* Name;
    TGVSelectionFlow Flow;
    bool SubHeader;
    bool Rtl;
    Cell From;
    Word Key;
    Cell To;
  } cases[] = {
      {"horizontal right wraps to next row", sfHorizontal, false, false, {6, 3}, VK_RIGHT, {0, 4}},
      {"horizontal left wraps to previous row", sfHorizontal, false, false, {0, 3}, VK_LEFT, {6, 2}},
      {"horizontal down in last row stays", sfHorizontal, false, false, {2, 23}, VK_DOWN, {2, 23}},
      {"horizontal down skips no invalid cell", sfHorizontal, false, false, {1, 4}, VK_DOWN, {1, 4}},
      {"vertical down wraps to next column", sfVertical, false, false, {2, 23}, VK_DOWN, {3, 0}},
      {"vertical down wraps to the band", sfVertical, true, false, {2, 23}, VK_DOWN, {3, -1}},
      {"vertical up wraps back", sfVertical, true, false, {3, -1}, VK_UP, {2, 23}},
      {"vertical last cell stays", sfVertical, false, false, {6, 23}, VK_DOWN, {6, 23}},
      {"vertical skips invalid cells", sfVertical, false, false, {1, 4}, VK_DOWN, {1, 7}},
      {"vertical right steps over invalid", sfVertical, false, false, {0, 5}, VK_RIGHT, {1, 7}},
      {"right to left: left goes right", sfVertical, false, true, {2, 3}, VK_LEFT, {3, 3}},
      {"right to left: right goes left", sfVertical, false, true, {3, 3}, VK_RIGHT, {2, 3}},
      {"page down: a page less a row", sfVertical, false, false, {0, 2}, VK_NEXT, {0, 12}},
      {"page down stops at the last row", sfVertical, false, false, {0, 20}, VK_NEXT, {0, 23}},
      {"page up stops at row 0", sfVertical, false, false, {0, 4}, VK_PRIOR, {0, 0}},
      {"page up from the band stays", sfVertical, true, false, {0, -1}, VK_PRIOR, {0, -1}},
      {"home", sfVertical, false, false, {4, 9}, VK_HOME, {0, 0}},
      {"end", sfVertical, false, false, {2, 1}, VK_END, {6, 23}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetSysLocaleMiddleEast(c.Rtl);
    auto* v = View();
    v->SetBiDiMode(c.Rtl ? bdRightToLeft : bdLeftToRight);
    v->SetSelectionFlow(c.Flow);
    v->SetSubHeaderRows(c.SubHeader ? 1 : 0);
    v->Invalid = {{1, 5}, {1, 6}, {1, 0}, {1, 1}, {1, 2}, {1, 3}};
    if (c.Flow == sfHorizontal) v->Invalid = {{1, 5}};
    // Content of 220 pixels: 11 rows of 20 visible.
    v->SetTopRow(std::max(0, c.From.second - 5));
    Click(v, CellPoint(v, c.From.first, c.From.second));
    ASSERT_EQ(Cell(v->FocusCol(), v->FocusRow()), c.From);
    Host->Key(c.Key);
    EXPECT_EQ(Cell(v->FocusCol(), v->FocusRow()), c.To);
    EXPECT_EQ(Sel(v), std::make_tuple(c.To.first, c.To.second, c.To.first, c.To.second));
    v->Free();
    SetSysLocaleMiddleEast(false);
  }
}

TEST_F(InteractionTest, NavigateExtendsAndScrollsTheFocusIntoView) {
  auto* v = View();
  Click(v, CellPoint(v, 1, 2));
  Host->Key(VK_DOWN, {ssShift});
  Host->Key(VK_DOWN, {ssShift});
  EXPECT_EQ(Sel(v), std::make_tuple(1, 2, 1, 4));
  EXPECT_EQ(Cell(v->AnchorCol(), v->AnchorRow()), Cell(1, 2));
  // 11 rows visible: a page down to row 14 scrolls TopRow to 4, Home back to 0.
  Host->Key(VK_NEXT);
  EXPECT_EQ(v->FocusRow(), 14);
  EXPECT_EQ(v->TopRow(), 4);
  Host->Key(VK_HOME);
  EXPECT_EQ(v->TopRow(), 0);
  // A content lower than one row still counts one visible row: the focus stays in view.
  v->SetHeight(15);
  Host->ProcessMessages();
  v->SetTopRow(0);
  Host->Key(VK_DOWN);
  EXPECT_EQ(v->FocusRow(), 1);
  EXPECT_EQ(v->TopRow(), 1);
  Host->Key(VK_NEXT);  // a page of one row moves nothing, and never backwards
  EXPECT_EQ(v->FocusRow(), 1);
}

TEST_F(InteractionTest, NavigationKeysClearTheSelectedItems) {
  auto* v = View();
  auto* a = AddItem("a", 0, 1, 2);
  Click(v, ItemPoint(v, a, ihContent));
  ASSERT_EQ(v->SelectedCount(), 1);
  Host->Key(VK_DOWN);
  EXPECT_EQ(v->SelectedCount(), 0);
  // The planner wants the navigation keys and Shift, not the dialog.
  for (Word k : {VK_SHIFT, VK_PRIOR, VK_DOWN}) EXPECT_EQ(v->Perform(CM_WANTSPECIALKEY, k), 1);
  EXPECT_EQ(v->Perform(CM_WANTSPECIALKEY, VK_TAB), 0);
}

}  // namespace gvtest
