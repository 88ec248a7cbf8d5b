// Mouse presses and their selection rules, resizing items, the edit delay, the wheel and the
// resize cursors of the base planner.
#include "InteractionFixture.h"

namespace gvtest {

namespace {
std::string Names(TGVBasePlanner* V) {
  std::string s;
  for (int i = 0; i < V->SelectedCount(); ++i) s += V->SelectedItems(i)->Title();
  return s;
}
}  // namespace

TEST_F(InteractionTest, PressRulesForItems) {
  struct Case {
    const char* Name;
    const char* Before;
    char Target;
    TGVItemHit Part;
    TMouseButton Button;
    TShiftState Shift;
    bool AllowResize;
    bool Rtl;
    const char* After;
    TGVItemResize Resize;
  } cases[] = {
      {"plain click selects only it", "a", 'b', ihContent, mbLeft, {}, true, false, "b", irNone},
      {"ctrl removes a selected item", "ab", 'a', ihContent, mbLeft, {ssCtrl}, true, false, "b", irNone},
      {"ctrl adds an unselected item", "a", 'b', ihContent, mbLeft, {ssCtrl}, true, false, "ab", irNone},
      {"ctrl right keeps a selected item", "ab", 'a', ihContent, mbRight, {ssCtrl}, true, false, "ab", irNone},
      {"shift adds without clearing", "a", 'b', ihContent, mbLeft, {ssShift}, true, false, "ab", irNone},
      {"right on unselected makes it the only", "a", 'b', ihContent, mbRight, {}, true, false, "b", irNone},
      {"right on selected keeps all", "ab", 'a', ihContent, mbRight, {}, true, false, "ab", irNone},
      {"top edge resizes the start", "b", 'a', ihTop, mbLeft, {}, true, false, "a", irStart},
      {"bottom edge resizes the end", "", 'a', ihBottom, mbLeft, {}, true, false, "a", irEnd},
      {"shift on an edge clears", "b", 'a', ihBottom, mbLeft, {ssShift}, true, false, "a", irEnd},
      {"ctrl on an edge resizes", "b", 'a', ihBottom, mbLeft, {ssCtrl}, true, false, "a", irEnd},
      {"no resize without AllowResize", "", 'a', ihTop, mbLeft, {}, false, false, "a", irNone},
      {"left edge moves the start", "", 'a', ihLeft, mbLeft, {}, true, false, "a", irStart},
      {"right edge moves the end", "", 'a', ihRight, mbLeft, {}, true, false, "a", irEnd},
      {"right to left: left edge is the end", "", 'a', ihLeft, mbLeft, {}, true, true, "a", irEnd},
      {"right to left: right edge is the start", "", 'a', ihRight, mbLeft, {}, true, true, "a", irStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetSysLocaleMiddleEast(c.Rtl);
    auto* v = View();
    v->SetBiDiMode(c.Rtl ? bdRightToLeft : bdLeftToRight);
    v->SetAllowResize(c.AllowResize);
    TGVPlanItem* items[] = {AddItem("a", 0, 2, 5), AddItem("b", 1, 2, 5)};
    for (const char* p = c.Before; *p; ++p) v->Select(items[*p - 'a']);
    TGVPlanItem* target = items[c.Target - 'a'];
    const TPoint p = ItemPoint(v, target, c.Part);
    ASSERT_EQ(v->ItemHitTest(target, p), c.Part);
    Press(v, p, c.Button, c.Shift);
    EXPECT_EQ(Names(v), c.After);
    EXPECT_EQ(v->ResizeMode(), c.Resize);
    EXPECT_EQ(v->HotItem(), target);
    EXPECT_EQ(v->DownHit(), c.Part);
    Release(v, p, c.Button, c.Shift);
    v->Free();
    Source->Clear();
    SetSysLocaleMiddleEast(false);
  }
}

TEST_F(InteractionTest, PressOnEmptyCellsSelectsARange) {
  auto* v = View();
  auto* a = AddItem("a", 0, 2, 5);
  v->Select(a);
  Press(v, CellPoint(v, 1, 6));
  EXPECT_EQ(v->SelectedCount(), 0);
  EXPECT_EQ(v->Selection(), (TRect{1, 6, 1, 6}));
  // Dragging with the button held stretches the range from the anchor.
  Host->MouseMove(v, CellPoint(v, 2, 3).X, CellPoint(v, 2, 3).Y);
  Release(v, CellPoint(v, 2, 3));
  EXPECT_EQ(v->Selection(), (TRect{1, 6, 2, 3}));
  Click(v, CellPoint(v, 0, 1), mbLeft, {ssShift});
  EXPECT_EQ(v->Selection(), (TRect{0, 1, 1, 6}));
  // A right press on empty space changes nothing.
  Click(v, CellPoint(v, 4, 4), mbRight);
  EXPECT_EQ(v->Selection(), (TRect{0, 1, 1, 6}));
}

TEST_F(InteractionTest, ResizeFollowsCellsWithinItsLimits) {
  auto* v = View();
  int saves = 0;
  Source->OnItemSave = [&](TObject*, TGVPlanItem*) { ++saves; };
  auto* a = AddItem("a", 0, 2.25, 4.5);
  auto drag = [&](TGVItemHit Part, int Col, int Row) {
    const TPoint from = ItemPoint(v, a, Part), to = CellPoint(v, Col, Row);
    Press(v, from);
    Host->MouseMove(v, to.X, to.Y);
    Release(v, to);
  };
  // The end follows by whole cells from the pressed cell, keeping its place inside the cell.
  drag(ihBottom, 0, 6);
  EXPECT_DOUBLE_EQ(a->EndTime(), At(0, 6.5));
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(a->Modified());
  // The end cannot reach the start, and the start not the end.
  drag(ihBottom, 0, 1);
  EXPECT_DOUBLE_EQ(a->EndTime(), At(0, 6.5));
  drag(ihTop, 0, 7);
  EXPECT_DOUBLE_EQ(a->StartTime(), At(0, 2.25));
  drag(ihTop, 0, 5);
  EXPECT_DOUBLE_EQ(a->StartTime(), At(0, 5.25));
  EXPECT_EQ(saves, 2);
  // Grouped by resources, no resize into another resource's column.
  v->Resources()->Add()->SetName("r0");
  v->Resources()->Add()->SetName("r1");
  a->SetResource("r0");
  a->Save();
  saves = 0;
  drag(ihBottom, 1, 8);
  EXPECT_DOUBLE_EQ(a->EndTime(), At(0, 6.5));
  EXPECT_EQ(saves, 0);
}

TEST_F(InteractionTest, ResizeSavesOnlyWhatChanged) {
  auto* v = View();
  int saves = 0;
  Source->OnItemSave = [&](TObject*, TGVPlanItem*) { ++saves; };
  auto* a = AddItem("a", 0, 2, 5);
  // A press and release on an edge without a move stores nothing.
  Click(v, ItemPoint(v, a, ihBottom));
  EXPECT_EQ(saves, 0);
  // A read-only item is neither resized nor stored, nor is any item of a read-only planner.
  for (bool itemReadOnly : {true, false}) {
    a->SetReadOnly(itemReadOnly);
    a->Save();
    v->SetReadOnly(!itemReadOnly);
    saves = 0;
    Press(v, ItemPoint(v, a, ihBottom));
    Host->MouseMove(v, CellPoint(v, 0, 8).X, CellPoint(v, 0, 8).Y);
    Release(v, CellPoint(v, 0, 8));
    EXPECT_DOUBLE_EQ(a->EndTime(), At(0, 5));
    EXPECT_EQ(saves, 0);
  }
}

TEST_F(InteractionTest, EscapeRevertsAResize) {
  auto* v = View();
  int saves = 0;
  Source->OnItemSave = [&](TObject*, TGVPlanItem*) { ++saves; };
  auto* a = AddItem("a", 0, 2, 5);
  Press(v, ItemPoint(v, a, ihBottom));
  Host->MouseMove(v, CellPoint(v, 0, 8).X, CellPoint(v, 0, 8).Y);
  ASSERT_DOUBLE_EQ(a->EndTime(), At(0, 9));
  Host->Key(VK_ESCAPE);
  EXPECT_DOUBLE_EQ(a->EndTime(), At(0, 5));
  EXPECT_DOUBLE_EQ(a->StartTime(), At(0, 2));
  EXPECT_EQ(v->ResizeMode(), irNone);
  // The synthetic release ended the press; the real one stores nothing.
  Host->MouseMove(v, CellPoint(v, 0, 9).X, CellPoint(v, 0, 9).Y);
  Release(v, CellPoint(v, 0, 9));
  EXPECT_DOUBLE_EQ(a->EndTime(), At(0, 5));
  EXPECT_EQ(saves, 0);
}

TEST_F(InteractionTest, EditDelayAfterAClick) {
  auto* v = View();
  auto* a = AddItem("a", 0, 2, 5);
  Click(v, ItemPoint(v, a, ihContent));
  EXPECT_EQ(v->PendingEditItem(), a);
  EXPECT_FALSE(v->Editing());
  Host->Advance(GetDoubleClickTime());
  EXPECT_TRUE(v->Editing());
  EXPECT_EQ(v->EditedItem(), a);
  EXPECT_EQ(v->PendingEditItem(), nullptr);
  v->CancelEdit();
  // The grip strip never edits; a double click cancels the pending edit.
  Click(v, ItemPoint(v, a, ihSelect));
  EXPECT_EQ(v->PendingEditItem(), nullptr);
  Host->Advance(1000);
  Host->DblClick(v, ItemPoint(v, a, ihContent).X, ItemPoint(v, a, ihContent).Y);
  EXPECT_EQ(v->PendingEditItem(), nullptr);
  Host->Advance(GetDoubleClickTime());
  EXPECT_FALSE(v->Editing());
  // Read-only: no pending edit.
  Host->Advance(1000);
  v->SetReadOnly(true);
  Click(v, ItemPoint(v, a, ihContent));
  EXPECT_EQ(v->PendingEditItem(), nullptr);
}

// A resize is a drag: whether the item was picked before (by its body or its grip strip) or
// not, a press on an edge that resized the item never opens the editor afterwards. A click on
// an edge without a move still asks for the editor after the delay.
TEST_F(InteractionTest, AResizeNeverOpensTheEditor) {
  auto* v = View();
  auto* a = AddItem("a", 0, 2, 5);
  struct Case {
    const char* Name;
    TGVItemHit PickedBy;  // ihNone: not picked before
    TGVItemHit Edge;
    int ToRow;
  };
  const Case cases[] = {{"end", ihNone, ihBottom, 7},
                        {"end of an item picked by its strip", ihSelect, ihBottom, 8},
                        {"start of an item picked by its body", ihContent, ihTop, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.PickedBy != ihNone) {
      Click(v, ItemPoint(v, a, c.PickedBy));
      Host->Advance(GetDoubleClickTime());
      v->CancelEdit();
      Host->Advance(1000);
    }
    const double end = a->EndTime(), start = a->StartTime();
    Press(v, ItemPoint(v, a, c.Edge));
    Host->MouseMove(v, CellPoint(v, 0, c.ToRow).X, CellPoint(v, 0, c.ToRow).Y);
    Release(v, CellPoint(v, 0, c.ToRow));
    EXPECT_TRUE(a->EndTime() != end || a->StartTime() != start);
    EXPECT_EQ(v->PendingEditItem(), nullptr);
    Host->Advance(GetDoubleClickTime() + 100);
    EXPECT_FALSE(v->Editing());
    Host->Advance(1000);
  }
  Click(v, ItemPoint(v, a, ihBottom));
  Host->Advance(GetDoubleClickTime());
  EXPECT_TRUE(v->Editing());
}

TEST_F(InteractionTest, ADragCancelsTheEditDelay) {
  auto* v = View();
  auto* a = AddItem("a", 0, 2, 5);
  v->Select(a);
  const TPoint p = ItemPoint(v, a, ihContent);
  Press(v, p);
  Host->MouseMove(v, p.X, p.Y + 3);
  Host->MouseMove(v, p.X, p.Y + 40);
  EXPECT_TRUE(v->Dragging());
  Host->Advance(GetDoubleClickTime());
  EXPECT_FALSE(v->Editing());
  Release(v, {p.X, p.Y + 40});
  Host->Advance(GetDoubleClickTime());
  EXPECT_FALSE(v->Editing());
  EXPECT_EQ(v->PendingEditItem(), nullptr);
}

TEST_F(InteractionTest, WheelScrollsRows) {
  auto* v = View();
  const TPoint p = CellPoint(v, 1, 1);
  Host->Focus(v);
  Host->Wheel(v, p.X, p.Y, -2);
  EXPECT_EQ(v->TopRow(), 2);
  Host->Wheel(v, p.X, p.Y, 3);
  EXPECT_EQ(v->TopRow(), 0);
  // Not while the editor is open.
  auto* a = AddItem("a", 0, 1, 3);
  Click(v, ItemPoint(v, a, ihContent));
  v->EditItem(a);
  ASSERT_TRUE(v->Editing());
  v->Perform(WM_MOUSEWHEEL, MAKELONG(0, static_cast<Word>(static_cast<SmallInt>(-WHEEL_DELTA))), 0);
  EXPECT_EQ(v->TopRow(), 0);
  v->CancelEdit();
  v->Perform(WM_MOUSEWHEEL, MAKELONG(0, static_cast<Word>(static_cast<SmallInt>(-WHEEL_DELTA))), 0);
  EXPECT_EQ(v->TopRow(), 1);
}

TEST_F(InteractionTest, CursorFollowsTheHitPart) {
  auto* v = View();
  auto* a = AddItem("a", 0, 2, 5);
  struct Case {
    TGVItemHit Part;
    TCursor Cursor;
  } cases[] = {{ihTop, crSizeNS}, {ihBottom, crSizeNS}, {ihLeft, crSizeWE}, {ihRight, crSizeWE},
               {ihSelect, crSizeAll}, {ihContent, crNone}};
  auto hover = [&](const TPoint& P) {
    Host->MouseMove(v, P.X, P.Y);
    Host->MouseMove(v, P.X, P.Y);  // the cursor is set before the move that makes the item hot
  };
  hover(CellPoint(v, 3, 8));
  const TCursor plain = Host->CursorId();
  for (const Case& c : cases) {
    hover(ItemPoint(v, a, c.Part));
    EXPECT_EQ(v->HotItem(), a);
    EXPECT_EQ(Host->CursorId(), c.Cursor == crNone ? plain : c.Cursor) << c.Part;
  }
  v->SetAllowResize(false);
  hover(ItemPoint(v, a, ihTop));
  EXPECT_EQ(Host->CursorId(), plain);
  v->SetAllowResize(true);
  v->SetReadOnly(true);
  hover(ItemPoint(v, a, ihTop));
  EXPECT_EQ(Host->CursorId(), plain);
  // Nor at design time.
  v->SetReadOnly(false);
  v->SetDesigning(true);
  hover(ItemPoint(v, a, ihTop));
  EXPECT_EQ(Host->CursorId(), plain);
  v->SetDesigning(false);
  // Leaving the item clears the hot item.
  hover(CellPoint(v, 3, 8));
  EXPECT_EQ(v->HotItem(), nullptr);
}

}  // namespace gvtest
