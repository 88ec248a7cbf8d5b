// Dragging items between planners: the preview offsets, move or copy on drop, drag scrolling,
// freeing planners mid-drag, and item hints.
#include <algorithm>
#include <cmath>

#include "GVDay.h"
#include "GVMonth.h"
#include "GVTmline.h"
#include "InteractionFixture.h"
#include "controls/Forms.h"
#include "controls/StdCtrls.h"

namespace gvtest {

class DragDropTest : public InteractionTest {
protected:
  // Presses on the item in From and moves the drag over cell (Col, Row) of To.
  void DragOverCell(TInteractionView* From, TGVPlanItem* Item, TInteractionView* To, int Col, int Row) {
    const TPoint p = ItemPoint(From, Item, ihContent);
    Press(From, p);
    Host->MouseMove(From, p.X, p.Y + 3);
    Host->MouseMove(From, p.X + 8, p.Y + 8);
    MoveTo(To, Col, Row);
  }
  void MoveTo(TInteractionView* To, int Col, int Row) {
    const TPoint q = CellPoint(To, Col, Row);
    Host->MouseMove(To, q.X, q.Y);
  }
  void Drop(TInteractionView* To, int Col, int Row) {
    const TPoint q = CellPoint(To, Col, Row);
    Release(To, q);
  }
};

TEST_F(DragDropTest, PreviewOffsetsFollowTheDragAndEndOnLeave) {
  auto* v1 = View(0, 0);
  auto* v2 = View(320, 0);
  v2->SetTopRow(5);
  auto* a = AddItem("a", 0, 9, 10.5);
  DragOverCell(v1, a, v2, 2, 14);
  EXPECT_TRUE(v1->Dragging());
  EXPECT_DOUBLE_EQ(v1->DragStartDate(), At(0, 9));
  EXPECT_EQ(v2->DragPlanner(), v1);
  EXPECT_NEAR(v2->DropOffset(), 2 + 5 * OneHour, 1e-9);
  EXPECT_DOUBLE_EQ(v2->DropDayOffset(), 2);
  EXPECT_EQ(Host->CursorId(), crDrag);
  // Leaving ends the preview there, and the view re-reads its items without it.
  const int reads = v2->SourceChanges;
  MoveTo(v1, 1, 9);
  EXPECT_EQ(v2->DragPlanner(), nullptr);
  EXPECT_EQ(v2->DropOffset(), 0);
  EXPECT_GT(v2->SourceChanges, reads);
  EXPECT_EQ(v1->DragPlanner(), v1);
  EXPECT_DOUBLE_EQ(v1->DropOffset(), 1);
  // Back over v2 and dropped: the item moves with its length, and nothing is left of the drag.
  MoveTo(v2, 2, 14);
  Drop(v2, 2, 14);
  EXPECT_DOUBLE_EQ(a->StartTime(), At(2, 14));
  EXPECT_DOUBLE_EQ(a->EndTime(), At(2, 15.5));
  EXPECT_FALSE(a->Modified());
  EXPECT_EQ(v1->DragPlanner(), nullptr);
  EXPECT_EQ(v2->DragPlanner(), nullptr);
  EXPECT_EQ(v2->DropDayOffset(), 0);
  EXPECT_EQ(v1->SelectedItems(0), a);
  Host->Advance(GetDoubleClickTime());
  EXPECT_FALSE(v1->Editing());
}

TEST_F(DragDropTest, MoveOrCopy) {
  struct Case {
    const char* Name;
    bool OtherSource;
    bool CopyOnDrop;
    TGVGroupBy GroupBy;
    bool Resources;
    int Col;
    bool Copies;
    const char* Resource;  // of the dropped (moved or copied) item
  } cases[] = {
      {"other source copies", true, false, grResource, false, 2, true, "r0"},
      {"other source copies into the cell's resource", true, false, grResource, true, 1, true, "r1"},
      {"same source moves", false, false, grResource, true, 1, false, "r1"},
      {"copy on drop onto the same resource moves", false, true, grResource, true, 2, false, "r0"},
      {"copy on drop onto another resource copies", false, true, grResource, true, 1, true, "r1"},
      {"copy on drop without grouping moves", false, true, grNone, true, 1, false, "r0"},
      {"copy on drop without resources moves", false, true, grResource, false, 1, false, "r0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* other = New<TGVPlannerSource>(Form);
    auto* v1 = View(0, 0);
    auto* v2 = View(320, 0, c.OtherSource ? static_cast<TGVCustomSource*>(other) : Source);
    v2->SetCopyOnDrop(c.CopyOnDrop);
    v2->SetGroupBy(c.GroupBy);
    if (c.Resources) {
      v2->Resources()->Add()->SetName("r0");
      v2->Resources()->Add()->SetName("r1");
    }
    auto* a = AddItem("a", 0, 3, 4, false, "r0");
    DragOverCell(v1, a, v2, c.Col, 5);
    Drop(v2, c.Col, 5);
    TGVCustomSource* target = c.OtherSource ? static_cast<TGVCustomSource*>(other) : Source;
    ASSERT_EQ(target->Count(), c.Copies && !c.OtherSource ? 2 : 1);
    TGVPlanItem* dropped = nullptr;
    for (int i = 0; i < target->Count(); ++i)
      if (target->Items(i) != a) dropped = target->Items(i);
    if (!c.Copies) dropped = a;
    ASSERT_NE(dropped, nullptr);
    EXPECT_DOUBLE_EQ(dropped->StartTime(), At(c.Col, 5));
    EXPECT_EQ(dropped->Resource(), c.Resource);
    EXPECT_EQ(dropped->Title(), "a");
    if (c.Copies) {
      EXPECT_DOUBLE_EQ(a->StartTime(), At(0, 3));
      EXPECT_EQ(a->Resource(), "r0");
    }
    v1->Free();
    v2->Free();
    other->Free();
    Source->Clear();
  }
}

TEST_F(DragDropTest, WholeDayDropMovesAllDayItemsByDays) {
  for (bool whole : {false, true}) {
    SCOPED_TRACE(whole);
    auto* v1 = View(0, 0);
    v1->SetSubHeaderRows(1);
    auto* v2 = View(320, 0);
    v2->SetWholeDayDrop(whole);
    auto* a = AddItem("a", 0, 0, 24, true);
    DragOverCell(v1, a, v2, 2, 6);
    Drop(v2, 2, 6);
    EXPECT_DOUBLE_EQ(a->StartTime(), whole ? At(2, 0) : At(2, 6));
    EXPECT_DOUBLE_EQ(a->EndTime() - a->StartTime(), 1);
    v1->Free();
    v2->Free();
    Source->Clear();
  }
}

TEST_F(DragDropTest, PlannersThatTakeNoDrop) {
  struct Case {
    const char* Name;
    std::function<void(TInteractionView*)> Set;
    bool MovesOnDrop;  // a drop handed in anyway
  } cases[] = {
      {"no source", [](TInteractionView* V) { V->SetSource(nullptr); }, false},
      {"read-only planner", [](TInteractionView* V) { V->SetReadOnly(true); }, false},
      {"invalid cell", [](TInteractionView* V) { V->Invalid = {{2, 5}}; }, false},
      // Refused on every move, so the release drops nothing.
      {"items of two resources on a grouped planner",
       [](TInteractionView* V) {
         V->Resources()->Add()->SetName("r0");
         V->Resources()->Add()->SetName("r1");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* v1 = View(0, 0);
    auto* v2 = View(320, 0);
    auto* a = AddItem("a", 0, 3, 4, false, "r0");
    auto* b = AddItem("b", 1, 3, 4, false, "r1");
    v1->Select(b);
    c.Set(v2);
    Press(v1, ItemPoint(v1, a, ihContent), mbLeft, {ssShift});
    const TPoint p = ItemPoint(v1, a, ihContent);
    Host->MouseMove(v1, p.X + 8, p.Y + 8);
    MoveTo(v2, 2, 5);
    EXPECT_EQ(Host->CursorId(), crNoDrop);
    EXPECT_EQ(v2->DropOffset(), 0);
    Drop(v2, 2, 5);
    if (c.MovesOnDrop) {
      // All of them into the drop cell's resource, by the offset from the pressed cell.
      EXPECT_DOUBLE_EQ(a->StartTime(), At(2, 5));
      EXPECT_DOUBLE_EQ(b->StartTime(), At(3, 5));
      EXPECT_EQ(b->Resource(), "r0");
    } else {
      EXPECT_DOUBLE_EQ(a->StartTime(), At(0, 3));
      EXPECT_DOUBLE_EQ(b->StartTime(), At(1, 3));
    }
    v1->Free();
    v2->Free();
    Source->Clear();
  }
}

// The drop taken from a day planner: items of two resources selected there and dragged onto a
// planner grouped by resource are refused on every move, and the release leaves them where
// they were, unsaved. Accepted by the application's OnDragOver, the same drop moves them all
// into the drop cell's resource.
TEST_F(DragDropTest, ItemsOfTwoResourcesFromADayPlannerOntoAGroupedOne) {
  class TDayDragView : public TGVDayPlanner {
  public:
    void Select(TGVPlanItem* Item) { SelectedItemList()->Add(Item); }
  };
  for (bool handlerAccepts : {false, true}) {
    SCOPED_TRACE(handlerAccepts ? "accepted by OnDragOver" : "the planner's own judgement");
    const TDateTime monday = EncodeDate(2024, 3, 4);
    auto* from = New<TDayDragView>(Form);
    from->SetBounds(0, 0, 320, 400);
    from->SetParent(Form);
    from->SetSource(Source);
    from->SetDate(monday);
    from->SetDayCount(2);
    auto* to = New<TDayDragView>(Form);
    to->SetBounds(340, 0, 340, 400);
    to->SetParent(Form);
    to->Resources()->Add()->SetName("r0");
    to->Resources()->Add()->SetName("r1");
    to->SetGroupBy(grResource);
    to->SetSource(Source);
    to->SetDate(monday);
    if (handlerAccepts) to->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool&) {};
    Form->Show();
    Host->ProcessMessages();
    int saves = 0;
    Source->OnItemSave = [&](TObject*, TGVPlanItem*) { ++saves; };
    const int top = from->TopRow();
    TGVPlanItem* a = Source->AddItem("r0", "a", monday + (top + 2) * OneHour / 2, monday + (top + 4) * OneHour / 2,
                                     false, false, clNone, bsBusy);
    TGVPlanItem* b = Source->AddItem("r1", "b", a->StartTime() + 1, a->EndTime() + 1, false, false, clNone, bsBusy);
    Host->ProcessMessages();
    from->Select(b);
    TRect r;
    bool before = false, after = false;
    from->GetItemRect(a, 0, 0, r, before, after);
    ASSERT_TRUE(PtInRect(from->ContentRect(), TPoint{r.Left + 10, r.Top + 5}));
    const TPoint p{r.Left + 10, r.Top + 5};
    Host->MouseDown(from, p.X, p.Y, mbLeft, {ssShift});
    Host->MouseMove(from, p.X + 8, p.Y + 8);
    ASSERT_TRUE(from->Dragging());
    ASSERT_EQ(from->SelectedCount(), 2);
    // Over the first column of the grouped planner, six rows below the top, in a few moves.
    const TGVPlannerColumn* c = to->Columns()->Items(0);
    const int x = (c->Left() + c->Right()) / 2;
    const int y = to->ContentRect().Top + 6 * to->RowHeights(0) + to->RowHeights(0) / 2;
    for (int dy : {-20, -10, 0}) {
      Host->MouseMove(to, x, y + dy);
      EXPECT_EQ(Host->CursorId(), handlerAccepts ? crDrag : crNoDrop);
    }
    TDateTime cellStart = 0, cellEnd = 0;
    int col = -1, row = -2;
    to->GetCellAtPos(x, y, col, row);
    to->GetCellDates(col, row, cellStart, cellEnd);
    const TDateTime aStart = a->StartTime(), bStart = b->StartTime();
    Host->MouseUp(to, x, y);
    EXPECT_FALSE(from->Dragging());
    if (handlerAccepts) {
      EXPECT_DOUBLE_EQ(a->StartTime(), cellStart);
      EXPECT_DOUBLE_EQ(b->StartTime(), cellStart + 1);
      EXPECT_EQ(a->Resource(), "r0");
      EXPECT_EQ(b->Resource(), "r0");
      EXPECT_EQ(saves, 2);
    } else {
      EXPECT_DOUBLE_EQ(a->StartTime(), aStart);
      EXPECT_DOUBLE_EQ(b->StartTime(), bStart);
      EXPECT_EQ(a->Resource(), "r0");
      EXPECT_EQ(b->Resource(), "r1");
      EXPECT_EQ(saves, 0);
    }
    Source->OnItemSave = nullptr;
    from->Free();
    to->Free();
    Source->Clear();
  }
}

TEST_F(DragDropTest, DropHandlersOfTheApplication) {
  auto* v1 = View(0, 0);
  auto* v2 = View(320, 0);
  auto* a = AddItem("a", 0, 3, 4);
  int drops = 0;
  v2->OnDragDrop = [&](TObject*, TObject* Src, int, int) {
    ++drops;
    EXPECT_EQ(Src, v1);
  };
  DragOverCell(v1, a, v2, 2, 5);
  Drop(v2, 2, 5);
  EXPECT_EQ(drops, 1);
  EXPECT_DOUBLE_EQ(a->StartTime(), At(0, 3));
  // An OnDragOver that accepts replaces the planner's refusal; the drop still checks.
  v2->OnDragDrop = nullptr;
  v2->SetReadOnly(true);
  v2->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool&) {};
  DragOverCell(v1, a, v2, 2, 5);
  EXPECT_EQ(Host->CursorId(), crDrag);
  EXPECT_EQ(v2->DropOffset(), 0);
  Drop(v2, 2, 5);
  EXPECT_DOUBLE_EQ(a->StartTime(), At(0, 3));
}

TEST_F(DragDropTest, DragsOfOtherControls) {
  auto* v = View(0, 0);
  auto* a = AddItem("a", 0, 3, 4);
  auto* edit = New<TEdit>(Form);
  edit->SetParent(Form);
  edit->SetBounds(400, 300, 80, 20);
  edit->SetDragMode(dmAutomatic);
  TObject* seen = nullptr;
  v->OnDragOver = [&](TObject*, TObject* Src, int, int, TDragState, bool&) { seen = Src; };
  Host->MouseDown(edit, 5, 5);
  MoveTo(v, 2, 5);
  EXPECT_EQ(seen, edit);
  EXPECT_EQ(Host->CursorId(), crDrag);
  EXPECT_EQ(v->DragPlanner(), nullptr);
  Drop(v, 2, 5);
  EXPECT_DOUBLE_EQ(a->StartTime(), At(0, 3));
  EXPECT_EQ(Source->Count(), 1);
}

TEST_F(DragDropTest, AFailedCopyLeavesNothingBehind) {
  AllowReports();
  auto* other = New<TGVPlannerSource>(Form);
  other->OnItemSave = [](TObject*, TGVPlanItem*) { throw Exception("full"); };
  auto* v1 = View(0, 0);
  auto* v2 = View(320, 0, other);
  auto* a = AddItem("a", 0, 3, 4);
  DragOverCell(v1, a, v2, 2, 5);
  Drop(v2, 2, 5);
  EXPECT_EQ(other->Count(), 0);
  EXPECT_EQ(Reports(), std::vector<std::string>{"exception: full"});
  EXPECT_DOUBLE_EQ(a->StartTime(), At(0, 3));
  // The bracket closed: the next change reaches the planner at once.
  const int reads = v2->SourceChanges;
  AddItem("b", 1, 1, 2, false, "", other);
  EXPECT_EQ(v2->SourceChanges, reads + 1);
}

TEST_F(DragDropTest, DragScrollingNearTheEdges) {
  auto* v1 = View(0, 0);
  auto* v2 = View(320, 0);
  auto* a = AddItem("a", 0, 3, 4);
  v2->SetTopRow(3);
  DragOverCell(v1, a, v2, 2, 6);
  const int top = v2->ContentRect().Top;
  // Within 10 pixels of the top: one row up every 200 ms, down to 0.
  Host->MouseMove(v2, CellPoint(v2, 2, 6).X, top + 5);
  Host->Advance(200);
  EXPECT_EQ(v2->TopRow(), 2);
  Host->Advance(1000);
  EXPECT_EQ(v2->TopRow(), 0);
  // Just past the band nothing scrolls; the bottom band scrolls down.
  Host->MouseMove(v2, CellPoint(v2, 2, 6).X, top + 10);
  Host->Advance(400);
  EXPECT_EQ(v2->TopRow(), 0);
  Host->MouseMove(v2, CellPoint(v2, 2, 6).X, v2->ContentRect().Bottom - 1);
  Host->Advance(400);
  EXPECT_EQ(v2->TopRow(), 2);
  // The side bands scroll sideways (nothing in the base) and move the mouse again, so the
  // drag re-reads the cell; the top band sends no such move.
  int overs = 0;
  v2->OnDragOver = [&](TObject*, TObject*, int, int, TDragState, bool&) { ++overs; };
  Host->MouseMove(v2, v2->ContentRect().Left + 3, CellPoint(v2, 0, 4).Y);
  overs = 0;
  Host->Advance(200);
  EXPECT_EQ(overs, 1);
  Host->MouseMove(v2, CellPoint(v2, 3, 4).X, top + 3);
  overs = 0;
  Host->Advance(200);
  EXPECT_EQ(overs, 0);
  v2->OnDragOver = nullptr;
  // Once the drag has left, the timer is gone.
  const int left = v2->TopRow();
  MoveTo(v1, 1, 1);
  Host->Advance(1000);
  EXPECT_EQ(v2->TopRow(), left);
  Drop(v1, 1, 1);
}

TEST_F(DragDropTest, NarrowContentHasNarrowBands) {
  auto* v1 = View(0, 0);
  auto* v2 = View(320, 0, nullptr, 300, 24);
  ASSERT_EQ(v2->ContentRect().Height(), 24);
  auto* a = AddItem("a", 0, 3, 4);
  v2->SetTopRow(5);
  DragOverCell(v1, a, v2, 2, 5);
  const int x = CellPoint(v2, 2, 5).X;
  Host->MouseMove(v2, x, 8);  // between the 8-pixel bands
  Host->Advance(400);
  EXPECT_EQ(v2->TopRow(), 5);
  Host->MouseMove(v2, x, 7);
  Host->Advance(200);
  EXPECT_EQ(v2->TopRow(), 4);
  Host->MouseMove(v2, x, 16);
  Host->Advance(400);
  EXPECT_EQ(v2->TopRow(), 6);
  Drop(v2, 2, 5);
}

TEST_F(DragDropTest, FreeingAPlannerMidDrag) {
  // The target goes: the drag carries on over nothing.
  auto* v1 = View(0, 0);
  auto* v2 = View(320, 0);
  auto* a = AddItem("a", 0, 3, 4);
  DragOverCell(v1, a, v2, 2, 5);
  ASSERT_EQ(v2->DragPlanner(), v1);
  v2->Free();
  Host->MouseMove(v1, 400, 50);
  Release(v1, {400, 50});
  EXPECT_FALSE(v1->Dragging());
  EXPECT_DOUBLE_EQ(a->StartTime(), At(0, 3));
  // The drag planner goes: the target forgets it at once.
  v2 = View(320, 0);
  DragOverCell(v1, a, v2, 2, 5);
  ASSERT_EQ(v2->DragPlanner(), v1);
  v1->Free();
  EXPECT_EQ(v2->DragPlanner(), nullptr);
  EXPECT_EQ(v2->DropOffset(), 0);
  MoveTo(v2, 3, 5);
  Drop(v2, 3, 5);
  EXPECT_DOUBLE_EQ(a->StartTime(), At(0, 3));
}

// Drops between whole-day cells and shorter ones, in real views over one source: onto a day
// the dragged items keep their times of day; from a day onto a shorter cell the pressed item
// starts at the cell and the others keep their distance to it; the preview shows the same.
TEST_F(DragDropTest, DropsBetweenDayCellsAndShorterCells) {
  // A view whose selection and drag fields the test reaches.
  class TDayView : public TGVDayPlanner {
  public:
    using TGVDayPlanner::DropOffset;
    void Select(TGVPlanItem* Item) { SelectedItemList()->Add(Item); }
  };
  class TMonthView : public TGVMonthPlanner {
  public:
    using TGVMonthPlanner::DropOffset;
    void Select(TGVPlanItem* Item) { SelectedItemList()->Add(Item); }
  };
  class TTimelineView : public TGVTimelinePlanner {
  public:
    using TGVTimelinePlanner::DropOffset;
    void Select(TGVPlanItem* Item) { SelectedItemList()->Add(Item); }
  };
  const TDateTime monday = EncodeDate(2024, 3, 4), friday = monday + 4, wednesday = monday + 9;
  auto* day = New<TDayView>(Form);
  day->SetDate(monday);
  day->SetDayCount(5);
  auto* month = New<TMonthView>(Form);
  month->SetDate(monday);
  auto* timeline = New<TTimelineView>(Form);
  timeline->SetStartTime(friday + 8 * OneHour);
  auto select = [&](TGVBasePlanner* V, TGVPlanItem* Item) {
    if (auto* d = dynamic_cast<TDayView*>(V)) d->Select(Item);
    if (auto* m = dynamic_cast<TMonthView*>(V)) m->Select(Item);
    if (auto* t = dynamic_cast<TTimelineView*>(V)) t->Select(Item);
  };
  auto dropOffset = [&](TGVBasePlanner* V) -> TDateTime {
    if (auto* d = dynamic_cast<TDayView*>(V)) return d->DropOffset();
    if (auto* m = dynamic_cast<TMonthView*>(V)) return m->DropOffset();
    return static_cast<TTimelineView*>(V)->DropOffset();
  };
  for (TGVBasePlanner* v : std::initializer_list<TGVBasePlanner*>{day, month, timeline}) {
    v->SetBounds(0, 0, 690, 500);
    v->SetParent(Form);
    v->SetSource(Source);
    v->SetVisible(false);
  }
  Form->Show();
  // A point of V over the cell that starts at S and lasts Length, or of Item's content part.
  auto cellPoint = [](TGVBasePlanner* V, TDateTime S, TDateTime Length) {
    for (int y = 1; y < V->ClientHeight(); y += 3)
      for (int x = 1; x < V->ClientWidth(); x += 3) {
        int col = -1, row = -2;
        V->GetCellAtPos(x, y, col, row);
        TDateTime s = 0, e = 0;
        if (V->IsCellValid(col, row)) V->GetCellDates(col, row, s, e);
        if (std::abs(s - S) < OneMillisecond && std::abs(e - s - Length) < OneMillisecond)
          return TPoint{x, y};
      }
    ADD_FAILURE() << "no cell at " << DateTimeToStr(S);
    return TPoint{0, 0};
  };
  auto itemPoint = [](TGVBasePlanner* V, TGVPlanItem* Item) {
    for (int y = 1; y < V->ClientHeight(); y += 2)
      for (int x = 1; x < V->ClientWidth(); x += 2)
        if (V->FindItemAtPos(x, y) == Item && V->ItemHitTest(Item, TPoint{x, y}) == ihContent)
          return TPoint{x, y};
    ADD_FAILURE() << "no point of " << Item->Title();
    return TPoint{0, 0};
  };
  struct Case {
    const char* Name;
    TGVBasePlanner* From;
    TGVBasePlanner* To;
    TDateTime CellStart, CellLength;  // of the cell dropped on
    TDateTime Start;                  // where the pressed item lands (it lasts 2 hours)
  } cases[] = {
      {"day planner onto a month day", day, month, wednesday, 1, wednesday + 14 * OneHour},
      {"timeline onto a month day", timeline, month, wednesday, 1, wednesday + 14 * OneHour},
      {"time grid onto the all-day band", day, day, monday + 1, 1, monday + 1 + 14 * OneHour},
      {"month day onto a day planner's cell", month, day, monday + 2 + 14.5 * OneHour, 0.5 * OneHour,
       monday + 2 + 14.5 * OneHour},
      {"month day onto a timeline cell", month, timeline, friday + 10 * OneHour, 0.5 * OneHour,
       friday + 10 * OneHour},
      {"between month days", month, month, wednesday, 1, wednesday + 14 * OneHour},
      {"between day planner cells", day, day, monday + 2 + 9 * OneHour, 0.5 * OneHour,
       monday + 2 + 9 * OneHour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGVPlanItem* a = Source->AddItem("", "Planning", friday + 14 * OneHour, friday + 16 * OneHour, false,
                                     false, clNone, bsBusy);
    TGVPlanItem* b = Source->AddItem("", "Review", friday + 17 * OneHour, friday + 18 * OneHour, false, false,
                                     clNone, bsBusy);
    c.From->SetVisible(true);
    Host->ProcessMessages();
    select(c.From, b);
    const TPoint p = itemPoint(c.From, a);
    Host->MouseDown(c.From, p.X, p.Y, mbLeft, {ssShift});
    Host->MouseMove(c.From, p.X + 6, p.Y + 6);
    ASSERT_TRUE(c.From->Dragging());
    ASSERT_EQ(c.From->SelectedCount(), 2);
    c.From->SetVisible(c.From == c.To);
    c.To->SetVisible(true);
    Host->ProcessMessages();
    const TPoint q = cellPoint(c.To, c.CellStart, c.CellLength);
    Host->MouseMove(c.To, q.X, q.Y);
    EXPECT_NEAR(dropOffset(c.To), c.Start - a->StartTime(), OneMillisecond);
    Host->MouseUp(c.To, q.X, q.Y);
    EXPECT_NEAR(a->StartTime(), c.Start, OneMillisecond);
    EXPECT_NEAR(a->EndTime(), c.Start + 2 * OneHour, OneMillisecond);
    EXPECT_NEAR(b->StartTime(), c.Start + 3 * OneHour, OneMillisecond);
    EXPECT_NEAR(b->EndTime(), c.Start + 4 * OneHour, OneMillisecond);
    c.From->SetVisible(false);
    c.To->SetVisible(false);
    Source->Clear();
  }
}

// A day planner previewing a drag of another source's items lets go of a dragged item as soon
// as that item is freed, whatever else happened to the drag planner first; its next paint
// draws its own items only.
TEST_F(DragDropTest, APreviewLetsGoOfADraggedItemItsSourceFrees) {
  struct Case {
    const char* Name;
    std::function<void(TGVDayPlanner* From, TGVPlannerSource* S1, TGVPlanItem* A)> Free;
  } cases[] = {
      {"the item freed", [](TGVDayPlanner*, TGVPlannerSource*, TGVPlanItem* A) { A->Free(); }},
      {"its source cleared", [](TGVDayPlanner*, TGVPlannerSource* S1, TGVPlanItem*) { S1->Clear(); }},
      {"its source freed", [](TGVDayPlanner*, TGVPlannerSource* S1, TGVPlanItem*) { S1->Free(); }},
      {"the drag planner freed first",
       [](TGVDayPlanner* From, TGVPlannerSource*, TGVPlanItem* A) {
         From->Free();
         A->Free();
       }},
      {"the drag planner moved to another source first",
       [](TGVDayPlanner* From, TGVPlannerSource*, TGVPlanItem* A) {
         From->SetSource(nullptr);
         A->Free();
       }},
  };
  const TDateTime monday = EncodeDate(2024, 3, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* s1 = New<TGVPlannerSource>(Form);
    auto* s2 = New<TGVPlannerSource>(Form);
    TWeakRef<TGVPlannerSource> s1Ref = s1;
    auto* from = New<TGVDayPlanner>(Form);
    auto* to = New<TGVDayPlanner>(Form);
    TWeakRef<TGVDayPlanner> fromRef = from;
    int left = 0;
    for (auto [v, s] : {std::pair{from, s1}, std::pair{to, s2}}) {
      v->SetBounds(left, 0, 320, 400);
      v->SetParent(Form);
      v->SetSource(s);
      v->SetDate(monday);
      left += 340;
    }
    std::vector<std::string> drawn;
    to->OnDrawItem = [&drawn](TObject*, TGVPlanItem* Item, TCanvas*, const TRect&, bool, bool, bool, bool,
                              const TRect&, bool&) { drawn.push_back(Item->Title()); };
    Form->Show();
    Host->ProcessMessages();
    const TDateTime start = monday + (from->TopRow() + 2) * OneHour / 2;
    TGVPlanItem* a = s1->AddItem("", "a", start, start + OneHour, false, false, clNone, bsBusy);
    s2->AddItem("", "b", start + OneHour, start + 2 * OneHour, false, false, clNone, bsBusy);
    Host->ProcessMessages();
    TRect r;
    bool before = false, after = false;
    from->GetItemRect(a, 0, 0, r, before, after);
    Host->MouseDown(from, r.Left + 10, r.Top + 5);
    Host->MouseMove(from, r.Left + 18, r.Top + 13);
    ASSERT_TRUE(from->Dragging());
    Host->MouseMove(to, r.Left + 10, r.Top + 5);
    drawn.clear();
    to->Repaint();
    std::sort(drawn.begin(), drawn.end());
    ASSERT_EQ(drawn, (std::vector<std::string>{"a", "b"}));
    c.Free(from, s1, a);
    drawn.clear();
    to->Repaint();
    EXPECT_EQ(drawn, std::vector<std::string>{"b"});
    Host->MouseUp(to, r.Left + 10, r.Top + 5);
    to->Free();
    if (TGVDayPlanner* f = fromRef.Get()) f->Free();
    if (TGVPlannerSource* s = s1Ref.Get()) s->Free();
    s2->Free();
  }
}

TEST_F(DragDropTest, ItemHints) {
  auto* v = View(0, 0);
  v->SetShowHint(true);
  v->SetHint("plain");
  struct Case {
    TGVPlanItem* Item;
    std::string Text;
  } cases[] = {
      {AddItem("timed", 0, 10, 11.5), TimeToStr(At(0, 10)) + "-" + TimeToStr(At(0, 11.5))},
      {AddItem("night", 1, 22, 25), DateTimeToStr(At(1, 22)) + "-" + DateTimeToStr(At(2, 1))},
      {AddItem("day", 2, 0, 24, true), DateToStr(At(2, 0)) + "-" + DateToStr(At(3, 0))},
  };
  v->SetSubHeaderRows(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Item->Title());
    v->SetTopRow(c.Item->Title() == "night" ? 15 : 5);
    const TPoint p = ItemPoint(v, c.Item, ihContent);
    // A new hot item cancels the hint; the next move arms it again.
    Host->MouseMove(v, p.X, p.Y);
    Host->MouseMove(v, p.X + 1, p.Y);
    Host->Advance(Application()->HintPause() + 10);
    ASSERT_EQ(v->HotItem(), c.Item);
    EXPECT_EQ(Application()->HintWindow()->Caption(), c.Item->Title() + "\r\n" + c.Text);
    // The hint stays while the mouse is on the item's box.
    const TRect box = v->ItemBox(c.Item, static_cast<int>(Trunc(c.Item->StartTime() - v->StartDate)));
    const TPoint tl = v->ClientToScreen(box.TopLeft());
    EXPECT_EQ(Application()->HintCursorRect().TopLeft(), tl);
    Host->MouseMove(v, 290, 210);
    Host->Advance(3000);
  }
  // No hint while an item is resized.
  const TPoint edge = ItemPoint(v, cases[0].Item, ihBottom);
  Press(v, edge);
  THintInfo info;
  info.CursorPos = edge;
  EXPECT_EQ(v->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)), 1);
  Release(v, edge);
  EXPECT_EQ(v->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.HintStr.substr(0, 7), "timed\r\n");
  // The application can change the text; with no item the control's own hint shows.
  v->SetTopRow(5);
  v->OnItemHint = [](TObject*, TGVPlanItem* I, std::string& H) { H = "about " + I->Title(); };
  const TPoint q = ItemPoint(v, cases[0].Item, ihContent);
  Host->MouseMove(v, q.X, q.Y);
  Host->MouseMove(v, q.X + 1, q.Y);
  Host->Advance(Application()->HintPause() + 10);
  EXPECT_EQ(Application()->HintWindow()->Caption(), "about timed");
  Host->MouseMove(v, CellPoint(v, 5, 5).X, CellPoint(v, 5, 5).Y);
  Host->MouseMove(v, CellPoint(v, 5, 5).X + 1, CellPoint(v, 5, 5).Y);
  Host->Advance(Application()->HintPause() + 10);
  EXPECT_EQ(v->HotItem(), nullptr);
  EXPECT_EQ(Application()->HintWindow()->Caption(), "plain");
}

}  // namespace gvtest
