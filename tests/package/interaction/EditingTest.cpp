// In-place editing of titles and item creation by typing.
#include "InteractionFixture.h"
#include "controls/StdCtrls.h"

namespace gvtest {

// Fixture helpers drive the view through the host's simulated mouse so that selection and editing
// start the way a user would start them.
class EditingTest : public InteractionTest {
protected:
  // Press on the first cell, move to the second and release, which drags out a cell selection;
  // passing the same cell twice selects that single cell.
  void SelectCells(TInteractionView* V, int Col1, int Row1, int Col2, int Row2) {
    const TPoint a = CellPoint(V, Col1, Row1), b = CellPoint(V, Col2, Row2);
    Press(V, a);
    Host->MouseMove(V, b.X, b.Y);
    Release(V, b);
  }
  // Opens the editor over an existing item with a click and EditItem.
  void Open(TInteractionView* V, TGVPlanItem* Item) {
    Click(V, ItemPoint(V, Item, ihContent));
    V->EditItem(Item);
    // A fatal assertion inside a helper only returns from the helper, so callers go on even if the
    // editor did not open.
    ASSERT_TRUE(V->Editing());
  }
};

TEST_F(EditingTest, CloseEditorOverNewAndExistingItems) {
  // Each row gives the starting state, whether the edit is accepted, whether saving throws, and
  // the expected outcome; for example {true, true, true, ...} types a new item whose save throws,
  // so the item is removed, one save was attempted and the exception reaches the caller.
  struct Case {
    bool New;
    bool Accept;
    bool SaveRaises;
    int Items;          // items left in the source
    const char* Title;  // title of the remaining item
    int Saves;
    bool Raises;
  } cases[] = {
      {false, true, false, 1, "x", 1, false}, {false, true, true, 1, "a", 1, true},
      {false, false, false, 1, "a", 0, false}, {true, true, false, 1, "x", 1, false},
      {true, true, true, 0, "", 1, true},      {true, false, false, 0, "", 0, false},
  };
  // Every case builds its own view and empties the source at the end, so the cases do not share
  // items.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "new " << c.New << " accept " << c.Accept << " raises " << c.SaveRaises);
    auto* v = View();
    int saves = 0;
    // The handler captures the case and counter by reference and may throw to simulate a refused
    // save.
    Source->OnItemSave = [&](TObject*, TGVPlanItem*) {
      ++saves;
      if (c.SaveRaises) throw Exception("refused");
    };
    if (c.New) {
      // Selecting one empty cell and typing creates a new item and opens the editor on it.
      SelectCells(v, 2, 3, 2, 3);
      Host->Type("a");
      ASSERT_TRUE(v->EditingNewItem());
    } else {
      Open(v, AddItem("a", 0, 2, 4));
    }
    // Both paths start with exactly one item, so the expected counts compare like with like.
    ASSERT_EQ(Source->Count(), 1);
    v->Editor()->SetText("x");
    bool raised = false;
    try {
      v->CloseEditor(c.Accept);
    } catch (const Exception& E) {
      raised = true;
      EXPECT_EQ(E.Message(), "refused");
    }
    EXPECT_EQ(raised, c.Raises);
    // Whatever happened, including a raised save, the editor state is fully reset.
    EXPECT_FALSE(v->Editing());
    EXPECT_EQ(v->EditedItem(), nullptr);
    EXPECT_FALSE(v->EditingNewItem());
    EXPECT_FALSE(v->Editor()->Visible());
    EXPECT_EQ(Source->Count(), c.Items);
    if (c.Items) {
      EXPECT_EQ(Source->Items(0)->Title(), c.Title);
    }
    // A surviving item stays selected, so the selection count follows the item count.
    EXPECT_EQ(v->SelectedCount(), c.Items);
    EXPECT_EQ(saves, c.Saves);
    // Clearing the handler before the next iteration keeps the by-reference captures from being
    // used after they go out of scope.
    Source->OnItemSave = nullptr;
    v->Free();
    Source->Clear();
  }
}

TEST_F(EditingTest, EditorKeys) {
  auto* v = View();
  auto* a = AddItem("a", 0, 2, 4);
  Open(v, a);
  Host->Type("b");
  // Shift+Return inserts a line break in the multiline editor instead of closing it.
  Host->Key(VK_RETURN, {ssShift});  // a line break, the editor stays
  EXPECT_TRUE(v->Editing());
  // Escape cancels: the title keeps "a" and focus returns to the planner.
  Host->Key(VK_ESCAPE);
  EXPECT_FALSE(v->Editing());
  EXPECT_EQ(a->Title(), "a");
  EXPECT_TRUE(v->Focused());
  Open(v, a);
  v->Editor()->SetText("c");
  Host->Key(VK_RETURN);
  EXPECT_FALSE(v->Editing());
  EXPECT_EQ(a->Title(), "c");
  // Return stores and saves the title, so the item is no longer marked modified.
  EXPECT_FALSE(a->Modified());
  // Losing the focus stores the edit.
  auto* other = New<TEdit>(Form);
  other->SetParent(Form);
  other->SetBounds(400, 0, 80, 20);
  Open(v, a);
  v->Editor()->SetText("d");
  Host->Focus(other);
  // Focus changes arrive as messages, so they must be processed before the editor can react.
  Host->ProcessMessages();
  EXPECT_FALSE(v->Editing());
  EXPECT_EQ(a->Title(), "d");
  // Ctrl+A selects the title, so what is typed then replaces it.
  a->SetTitle("Budget review");
  // Saving first leaves the item unmodified before the Ctrl+A check starts.
  a->Save();
  Open(v, a);
  Host->Key('A', {ssCtrl});
  Host->Type("Client call");
  Host->Key(VK_RETURN);
  EXPECT_EQ(a->Title(), "Client call");
}

TEST_F(EditingTest, TheEditorOverTheItem) {
  auto* v = View();
  auto* a = AddItem("a", 0, 2, 4);
  Open(v, a);
  TGVInplaceEdit* e = v->Editor();
  // The editor covers the item's first box exactly.
  EXPECT_EQ(e->BoundsRect(), v->ItemBox(a, 0));
  EXPECT_EQ(e->Parent(), v);
  EXPECT_EQ(e->Owner(), v);
  EXPECT_EQ(e->BorderStyle(), bsNone);
  EXPECT_FALSE(e->TabStop());
  // Multiline without horizontal autoscroll makes the edit control wrap long titles inside the
  // box.
  EXPECT_TRUE(e->WindowStyle() & ES_MULTILINE);
  EXPECT_FALSE(e->WindowStyle() & ES_AUTOHSCROLL);
  EXPECT_EQ(e->LeftMargin(), 2);
  EXPECT_EQ(e->RightMargin(), 2);
  EXPECT_TRUE(e->Focused());
  // Editing the same item again drops what was typed.
  Host->Type("bc");
  v->EditItem(a);
  // Calling EditItem again reloads the stored title and drops the typed "bc".
  EXPECT_EQ(e->Text(), "a");
  // Scrolling and resizing store the edit; a change of resources discards it.
  struct Case {
    const char* Name;
    std::function<void()> Do;
    const char* Title;
  } cases[] = {
      {"scroll", [&] { v->Perform(WM_VSCROLL, SB_LINEDOWN); }, "x1"},
      {"resize", [&] { v->SetHeight(200); Host->ProcessMessages(); }, "x2"},
      {"resources", [&] { v->Resources()->Add()->SetName(""); }, "x2"},
  };
  // The counter gives each case a distinct text; the resources case expects "x2", the title left
  // by the resize case, which shows its own "x3" was discarded.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The scroll case moves the item away, so each case scrolls back before opening the editor.
    v->SetTopRow(0);
    Open(v, a);
    v->Editor()->SetText("x" + std::to_string(++n));
    c.Do();
    EXPECT_FALSE(v->Editing());
    EXPECT_EQ(a->Title(), c.Title);
  }
}

// Saving moves the focus, which would otherwise trigger a second store through the focus-loss
// path; the title must be stored exactly once.
TEST_F(EditingTest, ASaveThatMovesTheFocusStoresOnce) {
  auto* v = View();
  auto* other = New<TEdit>(Form);
  other->SetParent(Form);
  other->SetBounds(400, 0, 80, 20);
  auto* a = AddItem("a", 0, 2, 4);
  int saves = 0;
  Source->OnItemSave = [&](TObject*, TGVPlanItem*) {
    ++saves;
    other->SetFocus();
  };
  Open(v, a);
  v->Editor()->SetText("x");
  v->CloseEditor(true);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(a->Title(), "x");
}

TEST_F(EditingTest, EditItemRefusals) {
  struct Case {
    const char* Name;
    std::function<void(TInteractionView*, TGVPlanItem*)> Set;
    bool NilItem;
  } cases[] = {
      {"nil item", [](TInteractionView*, TGVPlanItem*) {}, true},
      {"read-only planner", [](TInteractionView* V, TGVPlanItem*) { V->SetReadOnly(true); }, false},
      {"read-only source", [](TInteractionView* V, TGVPlanItem*) { V->Source()->SetReadOnly(true); }, false},
      {"no in-place edit", [](TInteractionView* V, TGVPlanItem*) { V->SetAllowInplaceEdit(false); }, false},
      {"read-only item", [](TInteractionView*, TGVPlanItem* I) { I->SetReadOnly(true); }, false},
      {"hidden planner", [](TInteractionView* V, TGVPlanItem*) { V->Hide(); }, false},
      {"empty edit rectangle", [](TInteractionView* V, TGVPlanItem*) { V->SetTopRow(8); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* v = View();
    auto* a = AddItem("a", 0, 2, 4);
    // The item is selected first, so each refusal comes from the case's condition alone.
    Click(v, ItemPoint(v, a, ihContent));
    c.Set(v, a);
    v->EditItem(c.NilItem ? nullptr : a);
    EXPECT_FALSE(v->Editing());
    EXPECT_EQ(v->EditedItem(), nullptr);
    // A refused request must not leave an edit queued for later either.
    EXPECT_EQ(v->PendingEditItem(), nullptr);
    v->Free();
    // The source outlives the view, so its read-only flag is reset for the next case.
    Source->SetReadOnly(false);
    Source->Clear();
  }
}

TEST_F(EditingTest, AllowNewItemFromTheSelection) {
  auto* v = View();
  std::string res = "?";
  // Preset values show that AllowNewItem overwrites its outputs.
  TDateTime s = 1, e = 1;
  v->SetSelection({1, 3, 1, 4});
  ASSERT_TRUE(v->AllowNewItem(res, s, e));
  EXPECT_EQ(res, "");
  // Rows 3 to 4 of column 1 give a range from the start of row 3 to the start of row 5.
  EXPECT_DOUBLE_EQ(s, At(1, 3));
  EXPECT_DOUBLE_EQ(e, At(1, 5));
  // Cells of two resources: the first cell only, in its resource.
  v->Resources()->Add()->SetName("r0");
  v->Resources()->Add()->SetName("r1");
  // The selection spans the two resources, so only the first cell is used: the end is At(0, 4),
  // one row after row 3.
  v->SetSelection({0, 3, 1, 4});
  ASSERT_TRUE(v->AllowNewItem(res, s, e));
  EXPECT_EQ(res, "r0");
  EXPECT_DOUBLE_EQ(e, At(0, 4));
  v->SetSelection({0, 3, 2, 4});
  ASSERT_TRUE(v->AllowNewItem(res, s, e));
  EXPECT_DOUBLE_EQ(e, At(2, 5));
  // Cells without dates, and read-only planners, take nothing.
  v->Invalid = {{2, 4}};
  EXPECT_FALSE(v->AllowNewItem(res, s, e));
  EXPECT_EQ(res, "");
  v->Invalid.clear();
  v->SetReadOnly(true);
  EXPECT_FALSE(v->AllowNewItem(res, s, e));
  // A refusal on a read-only planner also resets the start time to 0.
  EXPECT_DOUBLE_EQ(s, 0);
}

TEST_F(EditingTest, TypingCreatesAnItem) {
  auto* v = View();
  int changes = 0, inserted = 0;
  Source->OnChange = [&](TObject*) { ++changes; };
  v->OnInsertItem = [&](TObject*, TGVPlanItem* I) {
    ++inserted;
    // The item is announced before the typed character reaches its title.
    EXPECT_EQ(I->Title(), "");
  };
  SelectCells(v, 1, 3, 1, 4);
  Host->Type("a");
  ASSERT_EQ(Source->Count(), 1);
  TGVPlanItem* item = Source->Items(0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(inserted, 1);
  EXPECT_DOUBLE_EQ(item->StartTime(), At(1, 3));
  EXPECT_DOUBLE_EQ(item->EndTime(), At(1, 5));
  EXPECT_FALSE(item->AllDayEvent());
  EXPECT_EQ(item->BusyStatus(), bsBusy);
  EXPECT_EQ(v->SelectedCount(), 1);
  EXPECT_TRUE(v->Editing());
  EXPECT_EQ(v->Editor()->Text(), "a");
  // The newline stores the title, giving "ab" and saving the item.
  Host->Type("b\n");
  EXPECT_EQ(item->Title(), "ab");
  EXPECT_FALSE(item->Modified());
  // On the all-day band the item is an all-day item; an emptied title is saved empty.
  v->SetSubHeaderRows(1);
  Click(v, CellPoint(v, 4, -1));
  Host->Type("z");
  // Backspace empties the title, and Return saves it empty.
  Host->Key(VK_BACK);
  Host->Key(VK_RETURN);
  ASSERT_EQ(Source->Count(), 2);
  EXPECT_TRUE(v->SelectedItems(0)->AllDayEvent());
  EXPECT_EQ(v->SelectedItems(0)->Title(), "");
}

TEST_F(EditingTest, TypingThatCreatesNothing) {
  struct Case {
    const char* Name;
    std::function<void(TInteractionView*)> Set;
    const char* Keys;
  } cases[] = {
      {"an item is selected", [this](TInteractionView* V) { V->Select(AddItem("x", 6, 1, 2)); }, "a"},
      {"no in-place edit", [](TInteractionView* V) { V->SetAllowInplaceEdit(false); }, "a"},
      {"read-only planner", [](TInteractionView* V) { V->SetReadOnly(true); }, "a"},
      {"read-only source", [](TInteractionView* V) { V->Source()->SetReadOnly(true); }, "a"},
      {"a control character", [](TInteractionView*) {}, "\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* v = View();
    SelectCells(v, 2, 3, 2, 3);
    c.Set(v);
    const int before = Source->Count();
    int seen = 0;
    v->OnKeyPress = [&](TObject*, Char&) { ++seen; };
    if (c.Keys[0] == '\b')
      Host->Key(VK_BACK);
    else
      Host->Type(c.Keys);
    EXPECT_EQ(Source->Count(), before);
    // The key still reaches OnKeyPress exactly once, even though no item is created.
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(v->Editing());
    v->Free();
    Source->SetReadOnly(false);
    Source->Clear();
  }
}

TEST_F(EditingTest, NewItemsThatCannotBeEditedGoAgain) {
  auto* v = View();
  int inserted = 0, changes = 0;
  v->OnInsertItem = [&](TObject*, TGVPlanItem*) { ++inserted; };
  // Hidden by the filter: created, announced, removed; no editor.
  v->SetFilter(TGVFilter{flAllDay});
  SelectCells(v, 1, 3, 1, 3);
  Host->Type("a");
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(Source->Count(), 0);
  EXPECT_EQ(v->SelectedCount(), 0);
  EXPECT_FALSE(v->Editing());
  // Scrolled out of view: no editor opens, so no empty item stays behind.
  v->SetFilter(TGVFilter{flNormal, flAllDay, flPrivate});
  SelectCells(v, 1, 3, 1, 3);
  // The selected cells are scrolled out of view before typing, so no editor rectangle exists.
  v->SetTopRow(8);
  Host->Type("a");
  EXPECT_EQ(Source->Count(), 0);
  EXPECT_FALSE(v->EditingNewItem());
  // An insert handler that raises: the item goes, the bracket closes, the error is reported.
  AllowReports();
  v->SetTopRow(0);
  SelectCells(v, 1, 3, 1, 3);
  v->OnInsertItem = [](TObject*, TGVPlanItem*) { throw Exception("no insert"); };
  Host->Type("a");
  EXPECT_EQ(Source->Count(), 0);
  EXPECT_EQ(Reports(), std::vector<std::string>{"exception: no insert"});
  // A single OnChange for a later AddItem shows that the failed insert closed its update bracket.
  Source->OnChange = [&](TObject*) { ++changes; };
  AddItem("later", 0, 1, 2);
  EXPECT_EQ(changes, 1);
}

// Also inside a bracket of the source: the editor closes as the item goes.
TEST_F(EditingTest, AnEditedItemThatLeavesTheSource) {
  for (bool bracketed : {false, true}) {
    SCOPED_TRACE(bracketed ? "inside a bracket" : "alone");
    auto* v = View();
    auto* a = AddItem("a", 0, 2, 4);
    Open(v, a);
    // Inside a bracket the removal is not yet announced as a change, yet the editor must still
    // close at once.
    if (bracketed) Source->BeginUpdate();
    Source->Remove(a);
    EXPECT_FALSE(v->Editing());
    EXPECT_FALSE(v->Editor()->Visible());
    EXPECT_EQ(v->EditedItem(), nullptr);
    // Return after the removal must not bring the item back.
    Host->Key(VK_RETURN);
    EXPECT_EQ(Source->Count(), 0);
    if (bracketed) Source->EndUpdate();
    v->Free();
  }
}

TEST_F(EditingTest, FreeingAPlannerWithItsEditorOpen) {
  auto* v = View();
  auto* a = AddItem("a", 0, 2, 4);
  int saves = 0;
  Source->OnItemSave = [&](TObject*, TGVPlanItem*) { ++saves; };
  Open(v, a);
  v->Editor()->SetText("x");
  v->Free();
  // Freeing the planner discards the open edit without saving.
  EXPECT_EQ(a->Title(), "a");
  EXPECT_EQ(saves, 0);
  // A new item being typed goes with its planner.
  v = View();
  SelectCells(v, 1, 3, 1, 3);
  Host->Type("n");
  // The earlier item "a" is still in the source, so the new item makes two.
  ASSERT_EQ(Source->Count(), 2);
  v->Free();
  // The unfinished new item is removed together with its planner.
  EXPECT_EQ(Source->Count(), 1);
  // And the whole form with an open editor.
  v = View();
  // The editor stays open so that the fixture frees the form with it open.
  Open(v, a);
}

}  // namespace gvtest
