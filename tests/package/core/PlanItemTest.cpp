/*
 * Tests a plan item's setters, start/end rule, accept/revert/save cycle, Assign and Free against a
 * source, then the icon list's capacity steps and index checks. Most tests use the fixture's
 * source Src and its event log Log, whose Events record "itemchange <title>" and "change" entries
 * and whose Changes count source changes. Several tests loop over table rows, adding a fresh item
 * to Src per row and clearing Src after it, so no row sees another row's item.
 */
#include <functional>

#include "CoreFixtures.h"

using namespace vcl;

namespace {

// SetNew writes a value that differs from the item's starting one; SetSame writes the value the
// item already holds (title "T", start 1.0, end 2.0, the rest at their defaults).
struct TSetterCase {
  const char* Name;
  std::function<void(TGVPlanItem*)> SetNew;
  std::function<void(TGVPlanItem*)> SetSame;
};

}  // namespace

using PlanItem = SourceTest;

// A write of the held value must leave Modified false and log nothing; a differing write logs the
// item change first and the source change second.
TEST_F(PlanItem, EachSetterNotifiesOnceOnlyWhenTheValueChanges) {
  const TSetterCase cases[] = {
      {"AllDayEvent", [](TGVPlanItem* i) { i->SetAllDayEvent(true); }, [](TGVPlanItem* i) { i->SetAllDayEvent(false); }},
      {"Title", [](TGVPlanItem* i) { i->SetTitle("other"); }, [](TGVPlanItem* i) { i->SetTitle("T"); }},
      {"StartTime", [](TGVPlanItem* i) { i->SetStartTime(1.5); }, [](TGVPlanItem* i) { i->SetStartTime(1.0); }},
      {"EndTime", [](TGVPlanItem* i) { i->SetEndTime(3.0); }, [](TGVPlanItem* i) { i->SetEndTime(2.0); }},
      {"Color", [](TGVPlanItem* i) { i->SetColor(0xFF); }, [](TGVPlanItem* i) { i->SetColor(clNone); }},
      {"IsPrivate", [](TGVPlanItem* i) { i->SetIsPrivate(true); }, [](TGVPlanItem* i) { i->SetIsPrivate(false); }},
      {"Resource", [](TGVPlanItem* i) { i->SetResource("Room"); }, [](TGVPlanItem* i) { i->SetResource(""); }},
      {"BusyStatus", [](TGVPlanItem* i) { i->SetBusyStatus(bsFree); }, [](TGVPlanItem* i) { i->SetBusyStatus(bsBusy); }},
      {"ReadOnly", [](TGVPlanItem* i) { i->SetReadOnly(true); }, [](TGVPlanItem* i) { i->SetReadOnly(false); }},
      {"MoveBy", [](TGVPlanItem* i) { i->MoveBy(0.25); }, [](TGVPlanItem* i) { i->MoveBy(0); }},
      {"Icons", [](TGVPlanItem* i) { i->Icons()->Add(3); }, [](TGVPlanItem* i) { i->Icons()->Clear(); }},
  };
  for (const TSetterCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGVPlanItem* item = AddTimed("T", 1.0, 2.0);
    // The log is reset and attached after AddTimed, so the add's own events are not counted.
    Log = {};
    Log.Attach(Src);
    c.SetSame(item);
    EXPECT_FALSE(item->Modified());
    EXPECT_EQ(Log.Events.size(), 0u);
    c.SetNew(item);
    EXPECT_TRUE(item->Modified());
    EXPECT_EQ(Log.Events, (std::vector<std::string>{"itemchange " + item->Title(), "change"}));
    Src->Clear();
  }
}

TEST_F(PlanItem, StartAfterEndPullsTheEndAlongAndAnEarlierEndIsRefused) {
  TGVPlanItem* item = AddTimed("T", At(9), At(10));
  Log.Changes = 0;
  // Moving the start from 10 to 11 past the end of 10 pulls the end to 11 (duration 0), yet both
  // changes give one notification.
  item->SetStartTime(At(11));
  EXPECT_EQ(item->EndTime(), At(11));
  EXPECT_EQ(item->GetDuration(), 0);
  EXPECT_EQ(Log.Changes, 1);

  item->SetEndTime(At(11));  // equal to the start: accepted (and unchanged)
  // One millisecond in TDateTime days: a day has 86,400,000 milliseconds.
  const TDateTime oneMSec = 1.0 / 86400000.0;
  try {
    item->SetEndTime(At(11) - oneMSec);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), "Exception");
    EXPECT_EQ(e.Message(), "End time cannot be earlier than start time");
  }
  // The refused end leaves the end at 11 and adds no notification.
  EXPECT_EQ(item->EndTime(), At(11));
  EXPECT_EQ(Log.Changes, 1);
}

TEST(PlanItemDetached, StartsWithDefaultsAndRevertsToZeroValuesBeforeAnyAccept) {
  TGVPlanItem* item = New<TGVPlanItem>();
  EXPECT_EQ(item->Color(), clNone);
  EXPECT_EQ(item->BusyStatus(), bsBusy);
  EXPECT_EQ(item->Source(), nullptr);
  EXPECT_EQ(item->Icons()->Capacity(), 8);
  item->SetTitle("T");
  item->SetStartTime(5);
  item->Icons()->Add(1);
  // Reverting before any accept goes back to zero values, not to the constructor's defaults: color
  // 0 instead of clNone, bsFree instead of bsBusy.
  item->Revert();
  EXPECT_EQ(item->Title(), "");
  EXPECT_EQ(item->StartTime(), 0);
  EXPECT_EQ(item->EndTime(), 0);
  EXPECT_EQ(item->Color(), 0);
  EXPECT_EQ(item->BusyStatus(), bsFree);
  EXPECT_FALSE(item->Modified());
  EXPECT_EQ(item->Icons()->Count(), 1);  // icons are not part of the saved copy

  // Save only accepts; Delete does nothing at all.
  item->SetTitle("Kept");
  // On an item with no source, Save only accepts, so the later Revert after Delete still finds
  // "Kept".
  item->Save();
  EXPECT_FALSE(item->Modified());
  item->Delete();
  item->Revert();
  EXPECT_EQ(item->Title(), "Kept");
  item->Free();
}

TEST_F(PlanItem, RevertGoesBackToTheLastAcceptWhateverCameBetween) {
  // Every item starts accepted as "A" 9:00-10:00 in room "R"; Steps run, then Revert.
  struct {
    const char* Name;
    std::function<void(TGVPlanItem*)> Steps;
    const char* Title;  // after the revert
    TDateTime Start, End;
  } cases[] = {
      {"nothing changed", [](TGVPlanItem*) {}, "A", At(9), At(10)},
      {"every value changed, some twice",
       [](TGVPlanItem* i) {
         i->SetTitle("B");
         i->SetTitle("C");
         i->MoveBy(At(1));
         i->SetEndTime(At(13));
         i->SetResource("S");
         i->SetColor(0xFF);
         i->SetBusyStatus(bsFree);
         i->SetAllDayEvent(true);
         i->SetIsPrivate(true);
         i->SetReadOnly(true);
       },
       "A", At(9), At(10)},
      {"a start past the end pulled the end along", [](TGVPlanItem* i) { i->SetStartTime(At(12)); }, "A", At(9), At(10)},
      {"a refused end changed nothing", [](TGVPlanItem* i) { EXPECT_THROW(i->SetEndTime(At(8)), Exception); }, "A", At(9),
       At(10)},
      {"changed, accepted, changed again",
       [](TGVPlanItem* i) {
         i->SetTitle("B");
         i->SetEndTime(At(11));
         // This accept makes "B" and the end At(11) the revert target, so the later title and
         // start changes are dropped.
         i->AcceptChanges();
         i->SetTitle("C");
         i->SetStartTime(At(12));
       },
       "B", At(9), At(11)},
      {"changed, reverted, changed again",
       [](TGVPlanItem* i) {
         i->SetTitle("B");
         i->Revert();
         i->SetTitle("C");
       },
       "A", At(9), At(10)},
      {"reverted twice",
       [](TGVPlanItem* i) {
         i->SetTitle("B");
         i->Revert();
         i->Revert();
       },
       "A", At(9), At(10)},
      {"changed, saved, changed again",
       [](TGVPlanItem* i) {
         i->MoveBy(At(2));
         // Save accepts the moved times, so the revert keeps At(11)-At(12) and drops only the
         // title "C".
         i->Save();
         i->SetTitle("C");
       },
       "A", At(11), At(12)},
      {"only the icons changed", [](TGVPlanItem* i) { i->Icons()->Add(2); }, "A", At(9), At(10)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TGVPlanItem* item = Src->AddItem("R", "A", At(9), At(10), false, false, clNone, bsBusy);
    c.Steps(item);
    // Attached after Steps, so only the revert's events are compared.
    Log = {};
    Log.Attach(Src);
    item->Revert();
    EXPECT_FALSE(item->Modified());
    // Revert reports one itemchange with the reverted title, then one change, in every row,
    // including the row where nothing changed.
    EXPECT_EQ(Log.Events, (std::vector<std::string>{"itemchange " + std::string(c.Title), "change"}));
    EXPECT_EQ(item->Title(), c.Title);
    EXPECT_EQ(item->StartTime(), c.Start);
    EXPECT_EQ(item->EndTime(), c.End);
    EXPECT_EQ(item->Resource(), "R");
    EXPECT_EQ(item->Color(), clNone);
    EXPECT_EQ(item->BusyStatus(), bsBusy);
    EXPECT_FALSE(item->AllDayEvent() || item->IsPrivate() || item->ReadOnly());
    Src->Clear();
  }
}

TEST_F(PlanItem, ChangesMadeWhileAChangeIsReportedRevertToo) {
  // OnItemChange of the first change changes another value; the source reverts all items.
  TGVPlanItem* a = AddTimed("A", At(9), At(10));
  TGVPlanItem* b = AddTimed("B", At(11), At(12));
  // The handler runs inside each item's change and changes Resource itself, so "Moved A2" shows it
  // ran after the title was set.
  Src->OnItemChange = [](TObject*, TGVPlanItem* Item) { Item->SetResource("Moved " + Item->Title()); };
  a->SetTitle("A2");
  b->MoveBy(At(1));
  EXPECT_EQ(a->Resource(), "Moved A2");
  EXPECT_TRUE(a->Modified() && b->Modified());
  Src->OnItemChange = nullptr;
  // The source's Revert reverts each item, including the resources set by the handler.
  Src->Revert();
  EXPECT_EQ(a->Title(), "A");
  EXPECT_EQ(a->Resource(), "");
  EXPECT_EQ(b->StartTime(), At(11));
  EXPECT_EQ(b->Resource(), "");
  EXPECT_FALSE(a->Modified() || b->Modified());
  // Accepted by the source: a revert keeps the accepted values.
  a->SetTitle("A3");
  // The source's accept accepts each item, so the item's own Revert then keeps "A3".
  Src->AcceptChanges();
  EXPECT_FALSE(a->Modified());
  a->Revert();
  EXPECT_EQ(a->Title(), "A3");
}

TEST_F(PlanItem, SaveStoresThroughTheSourceAndRevertsWhenItRaises) {
  TGVPlanItem* item = AddTimed("Old", At(9), At(10));
  int saves = 0;
  Src->OnItemSave = [&](TObject*, TGVPlanItem* Item) {
    ++saves;
    // Throwing on "Bad" makes the second Save fail.
    if (Item->Title() == "Bad") throw EListError("The requested item could not be located");
  };
  item->SetTitle("New");
  item->Save();
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(item->Modified());

  item->SetTitle("Bad");
  item->SetStartTime(At(8));
  Log.Changes = 0;
  // The failed save rethrows the handler's EListError and rolls back both title and start to the
  // last accepted values "New" and At(9).
  EXPECT_THROW(item->Save(), EListError);
  EXPECT_EQ(item->Title(), "New");
  EXPECT_EQ(item->StartTime(), At(9));
  EXPECT_FALSE(item->Modified());
  EXPECT_EQ(Log.Changes, 1);  // the revert's one notification
}

TEST_F(PlanItem, AssignCopiesValuesAndIconsAndLeavesTheItemModified) {
  TGVPlanItem* from = New<TGVPlanItem>();
  from->SetTitle("From");
  from->SetStartTime(2);
  from->SetEndTime(3);
  from->SetResource("R");
  from->Icons()->Add(4);
  from->Icons()->Add(5);
  TGVPlanItem* to = Src->Add();
  Log.Changes = 0;
  // Assign copies title, times, resource and icons, keeps the target's Source as Src, and gives
  // one change notification.
  to->Assign(from);
  EXPECT_EQ(to->Title(), "From");
  EXPECT_EQ(to->EndTime(), 3);
  EXPECT_EQ(to->Resource(), "R");
  EXPECT_EQ(to->Icons()->Count(), 2);
  EXPECT_EQ(to->Icons()->Items(1), 5);
  EXPECT_EQ(to->Source(), Src);
  EXPECT_TRUE(to->Modified());
  EXPECT_EQ(Log.Changes, 1);
  to->Revert();  // the assigned values were accepted
  EXPECT_EQ(to->Title(), "From");
  to->Assign(nullptr);
  from->Free();
}

TEST_F(PlanItem, FreeingAnItemTakesItOutOfItsSourceWithoutADeleteEvent) {
  TGVPlanItem* a = AddTimed("A", 1, 2);
  AddTimed("B", 1, 2);
  Log = {};
  Log.Attach(Src);
  // Freeing takes the item out of Src with only a "change" event, no item delete event.
  a->Free();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"B"}));
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"change"}));

  Src->BeginUpdate();
  // Inside the bracket the change from this Free is held, so Changes stays 1 until EndUpdate
  // raises it to 2.
  Src->Items(0)->Free();
  EXPECT_EQ(Log.Changes, 1);
  Src->EndUpdate();
  EXPECT_EQ(Log.Changes, 2);
}

// ---------------------------------------------------------------------------------------------
// Icons

TEST(PlanIcons, CapacityGrowsAndShrinksInStepsOfEight) {
  TGVPlanIcons* icons = New<TGVPlanIcons>();
  int changes = 0;
  icons->OnChange = [&](TObject*) { ++changes; };
  // Clearing an empty list fires no OnChange.
  icons->Clear();
  EXPECT_EQ(changes, 0);
  // Add returns the new entry's index, 0 through 7 here.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(icons->Add(i * 10), i);
  EXPECT_EQ(icons->Capacity(), 8);
  // The ninth entry grows the capacity from 8 to 16.
  icons->Add(80);
  EXPECT_EQ(icons->Capacity(), 16);
  EXPECT_EQ(changes, 9);
  // Going from 9 to 8 entries shrinks the capacity back to 8, the smallest multiple of eight that
  // holds them.
  icons->Delete(0);  // 9 -> 8 entries
  EXPECT_EQ(icons->Capacity(), 8);
  EXPECT_EQ(icons->Count(), 8);
  EXPECT_EQ(icons->Items(0), 10);
  EXPECT_EQ(icons->Items(7), 80);
  // Unlike the plan item setters, writing the value already held (10) still fires OnChange, taking
  // changes from 9 to 10.
  icons->SetItem(0, 10);
  EXPECT_EQ(changes, 10);
  icons->SetItem(0, 11);
  EXPECT_EQ(changes, 11);

  TGVPlanIcons* copy = New<TGVPlanIcons>();
  for (int i = 0; i < 20; ++i) copy->Add(i);
  icons->Assign(copy);
  // Twenty entries give 24, the smallest multiple of eight that holds them; the Clear below keeps
  // 24, whereas Delete shrank.
  EXPECT_EQ(icons->Capacity(), 24);
  EXPECT_EQ(icons->Count(), 20);
  icons->Clear();
  EXPECT_EQ(icons->Capacity(), 24);
  copy->Free();
  icons->Free();
}

TEST(PlanIcons, IndexesOutOfRangeRaiseListErrorAndChangeNothing) {
  TGVPlanIcons* icons = New<TGVPlanIcons>();
  icons->Add(7);
  int changes = 0;
  icons->OnChange = [&](TObject*) { ++changes; };
  // Both -1 and 1 are outside a one-entry list; the message carries the index as given.
  for (int index : {-1, 1}) {
    SCOPED_TRACE(index);
    try {
      icons->Items(index);
      FAIL() << "no exception";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), Format("List index out of bounds (%d)", {index}));
    }
    EXPECT_THROW(icons->SetItem(index, 3), EListError);
    EXPECT_THROW(icons->Delete(index), EListError);
  }
  EXPECT_EQ(icons->Count(), 1);
  EXPECT_EQ(icons->Items(0), 7);
  // None of the refused reads, writes or deletes fired OnChange.
  EXPECT_EQ(changes, 0);
  icons->Free();
}
