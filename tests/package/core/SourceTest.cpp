#include <limits>
#include <random>
#include <utility>

#include "CoreFixtures.h"

using namespace vcl;

using Source = SourceTest;

// ---------------------------------------------------------------------------------------------
// Order

TEST_F(Source, ItemsAreReadInSortOrder) {
  AddTimed("late start", 3, 4);
  AddTimed("A", 1, 2);
  AddTimed("Apple", 1, 2);
  AddTimed("timed", 1, 3);
  AddTimed("Banana", 1, 2);
  AddTimed("all day", 1, 3, true);
  AddTimed("apple", 1, 2);
  AddTimed("early end", 0, 1);
  // Start, end, all-day first, then titles in descending ordinal order.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"early end", "apple", "Banana", "Apple", "A", "all day", "timed",
                                                "late start"}));
  EXPECT_EQ(Src->IndexOf(Src->Items(3)), 3);
  EXPECT_EQ(Src->IndexOf(nullptr), -1);
  EXPECT_THROW(Src->Items(8), EListError);
}

// Times at the edges of the number line, added in a scrambled order and sorted together:
// both zeros tie (all-day first, then the titles decide), values that are not numbers tie
// after every number.
TEST_F(Source, ExtremeTimesSortAsTheyCompare) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::pair<double, std::string>> times{
      {nan, "nan a"}, {-0.0, "zero a"}, {1e300, "huge"},      {-inf, "minus inf"}, {0.0, "zero b"},
      {-1e-300, "tiny below"}, {inf, "inf"}, {-nan, "nan b"}, {5e-324, "tiny above"}, {-0.0, "zero c"},
      {-1e300, "huge below"}, {1.5, "one and a half"}};
  for (const auto& [t, title] : times) AddTimed(title, t, t);
  AddTimed("all day zero", -0.0, 0.0, true);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"minus inf", "huge below", "tiny below", "all day zero", "zero c",
                                                "zero b", "zero a", "tiny above", "one and a half", "huge", "inf",
                                                "nan b", "nan a"}));
  for (int i = 1; i < Src->Count(); ++i) EXPECT_LE(ComparePlanItems(Src->Items(i - 1), Src->Items(i)), 0) << i;
}

// Random additions, changes and removals inside and outside brackets, with reads in between
// and from the change handler: every read sees the items held, in sort order.
TEST_F(Source, OrderHoldsWhateverHappensBetweenReads) {
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto checkOrder = [this] {
    for (int i = 1; i < Src->Count(); ++i) ASSERT_LE(ComparePlanItems(Src->Items(i - 1), Src->Items(i)), 0) << i;
  };
  bool readInHandler = false;
  Src->OnItemChange = [&](TObject*, TGVPlanItem* Item) {
    if (!readInHandler) return;
    checkOrder();
    EXPECT_GE(Src->IndexOf(Item), 0);
  };
  // The test keeps its own list of the items, so that picking one reads nothing.
  std::vector<TGVPlanItem*> live;
  for (int step = 0; step < 3000; ++step) {
    readInHandler = pick(4) == 0;
    bool bracket = pick(3) == 0;
    if (bracket) Src->BeginUpdate();
    int ops = bracket ? 1 + pick(20) : 1;
    for (int k = 0; k < ops; ++k) {
      int op = live.empty() ? 0 : pick(6);
      std::size_t at = live.empty() ? 0 : static_cast<std::size_t>(pick(static_cast<int>(live.size())));
      switch (op) {
        case 0:
          live.push_back(AddTimed(std::string(1, static_cast<char>('a' + pick(3))), pick(5), 5 + pick(5), pick(2) == 1));
          break;
        case 1: live[at]->SetStartTime(pick(8)); break;
        case 2: live[at]->SetTitle(std::string(1, static_cast<char>('a' + pick(3)))); break;
        case 3: live[at]->SetAllDayEvent(!live[at]->AllDayEvent()); break;
        case 4:
          live[at]->Free();
          live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        case 5: Src->Sort(); break;
      }
    }
    if (bracket) Src->EndUpdate();
    ASSERT_EQ(Src->Count(), static_cast<int>(live.size()));
    if (pick(2) == 0) {
      checkOrder();
      for (TGVPlanItem* item : live) ASSERT_GE(Src->IndexOf(item), 0);
    }
  }
  checkOrder();
}

// ---------------------------------------------------------------------------------------------
// Change delivery

TEST_F(Source, ChangesAreDeliveredOnceOutsideBracketsAndByEveryEndUpdateThatFindsOnePending) {
  TGVPlanItem* item = AddTimed("A", 1, 2);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"itemchange A", "change"}));
  Src->Add();
  EXPECT_EQ(Log.Changes, 1);  // an added item notifies with its first change

  Src->BeginUpdate();
  Src->BeginUpdate();
  item->SetTitle("B");
  AddTimed("C", 0, 1);
  EXPECT_EQ(Log.Changes, 1);
  Src->EndUpdate();  // inner level: delivers the pending change
  EXPECT_EQ(Log.Changes, 2);
  Src->EndUpdate();  // nothing pending
  EXPECT_EQ(Log.Changes, 2);
  Src->EndUpdate();  // unmatched
  EXPECT_EQ(Log.Changes, 2);

  Src->BeginUpdate();
  Src->BeginUpdate();
  item->SetTitle("D");
  Src->EndUpdate();
  item->SetTitle("E");
  Src->EndUpdate();
  EXPECT_EQ(Log.Changes, 4);
  EXPECT_EQ(Log.ItemChanges, 5);
}

TEST_F(Source, ClearDeleteAndDeleteItem) {
  Src->Clear();
  EXPECT_EQ(Log.Changes, 0);
  for (const char* t : {"A", "B", "C", "D"}) AddTimed(t, 1, 2);
  Log = {};
  Log.Attach(Src);

  Src->Delete(0);  // "D": no delete event
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"change"}));
  Src->OnItemDelete = [this](TObject*, TGVPlanItem* Item) {
    EXPECT_GE(Src->IndexOf(Item), 0);  // still held while told
    Log.Events.push_back("delete " + Item->Title());
  };
  Src->DeleteItem(0);
  Src->Items(0)->Delete();
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"change", "delete C", "change", "delete B", "change"}));
  EXPECT_THROW(Src->DeleteItem(5), EListError);
  EXPECT_THROW(Src->Delete(-1), EListError);

  // A refusing handler keeps the item.
  Src->OnItemDelete = [](TObject*, TGVPlanItem*) { throw EAbort("kept"); };
  EXPECT_THROW(Src->DeleteItem(Src->Items(0)), EAbort);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"A"}));

  Log.Changes = 0;
  Src->Clear();
  EXPECT_EQ(Src->Count(), 0);
  EXPECT_EQ(Log.Changes, 1);
}

TEST_F(Source, ItemsOfAnotherSourceAreLeftAlone) {
  TGVPlannerSource* other = New<TGVPlannerSource>(nullptr);
  TGVPlanItem* foreign = other->AddItem("", "F", 1, 2, false, false, clNone, bsBusy);
  AddTimed("Own", 1, 2);
  int deletes = 0;
  Src->OnItemDelete = [&](TObject*, TGVPlanItem*) { ++deletes; };
  Src->DeleteItem(foreign);
  Src->Remove(foreign);
  Src->DeleteItem(nullptr);
  EXPECT_EQ(deletes, 0);
  EXPECT_EQ(other->Count(), 1);
  EXPECT_EQ(foreign->Source(), other);
  EXPECT_EQ(Src->Count(), 1);
  Src->Remove(Src->Items(0));
  EXPECT_EQ(Src->Count(), 0);
  other->Free();
}

TEST_F(Source, RevertAndSaveVisitEveryItemOnceWhileTheListReorders) {
  for (int i = 0; i < 5; ++i) AddTimed(std::string(1, static_cast<char>('a' + i)), i, i + 1);
  // Moving each item to the end as it is saved or reverted must not make the walk skip or repeat.
  std::vector<std::string> saved;
  Src->OnItemSave = [&](TObject*, TGVPlanItem* Item) {
    saved.push_back(Item->Title());
    Item->SetStartTime(Item->StartTime() + 100);
  };
  Src->Save();
  EXPECT_EQ(saved, (std::vector<std::string>{"a", "b", "c", "d", "e"}));

  std::vector<TGVPlanItem*> items;
  for (int i = 0; i < Src->Count(); ++i) items.push_back(Src->Items(i));
  for (TGVPlanItem* item : items) item->MoveBy(200);
  Log.Changes = 0;
  std::vector<std::string> reverted;
  Src->OnItemChange = [&](TObject*, TGVPlanItem* Item) { reverted.push_back(Item->Title()); };
  Src->Revert();
  EXPECT_EQ(reverted.size(), 5u);
  EXPECT_EQ(Log.Changes, 1);  // one bracket
  EXPECT_EQ(Src->Items(0)->StartTime(), 100);
  Src->OnItemChange = nullptr;

  // An item freed by a handler is skipped; the first failing save ends the walk.
  saved.clear();
  Src->OnItemSave = [&](TObject*, TGVPlanItem* Item) {
    saved.push_back(Item->Title());
    if (Item->Title() == "a") Src->Items(1)->Free();
    if (Item->Title() == "d") throw EAbort("refused");
  };
  EXPECT_THROW(Src->Save(), EAbort);
  EXPECT_EQ(saved, (std::vector<std::string>{"a", "c", "d"}));
}

TEST_F(Source, BracketsAreClosedWhenAHandlerRaises) {
  TGVPlanItem* item = AddTimed("A", 1, 2);
  item->SetTitle("B");
  Src->OnItemChange = [](TObject*, TGVPlanItem*) { throw EAbort("stop"); };
  EXPECT_THROW(Src->Revert(), EAbort);
  Src->OnItemChange = nullptr;
  Log.Changes = 0;
  item->SetTitle("C");  // no bracket left open: delivered at once
  EXPECT_EQ(Log.Changes, 1);
}

// ---------------------------------------------------------------------------------------------
// Links

namespace {

TGVPlannerLink* MakeLink(std::vector<std::string>& Calls, const std::string& Name) {
  TGVPlannerLink* link = New<TGVPlannerLink>();
  link->OnChange = [&Calls, Name](TObject* Sender) {
    Calls.push_back(Name + (dynamic_cast<TGVCustomSource*>(Sender) ? "" : " (no source)"));
  };
  return link;
}

}  // namespace

TEST_F(Source, LinksHearEveryChangeBeforeOnChangeAndAreListedOnce) {
  std::vector<std::string> calls;
  Src->OnChange = [&](TObject*) { calls.push_back("source"); };
  TGVPlannerLink* a = MakeLink(calls, "a");
  TGVPlannerLink* b = MakeLink(calls, "b");
  Src->RegisterChanges(a);
  Src->RegisterChanges(b);
  Src->RegisterChanges(a);
  EXPECT_EQ(a->Source(), Src);
  AddTimed("X", 1, 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "source"}));

  // Registering with another source first leaves this one.
  TGVPlannerSource* other = New<TGVPlannerSource>(nullptr);
  other->RegisterChanges(a);
  EXPECT_EQ(a->Source(), other);
  calls.clear();
  AddTimed("Y", 1, 2);
  other->AddItem("", "Z", 1, 2, false, false, clNone, bsBusy);
  EXPECT_EQ(calls, (std::vector<std::string>{"b", "source", "a"}));

  Src->UnRegisterChanges(a);  // not registered here: ignored
  EXPECT_EQ(a->Source(), other);
  a->Free();                  // leaves its source
  calls.clear();
  other->AddItem("", "W", 1, 2, false, false, clNone, bsBusy);
  EXPECT_TRUE(calls.empty());

  // A link that leaves from its own handler does not upset the walk.
  TGVPlannerLink* c = MakeLink(calls, "c");
  Src->RegisterChanges(c);
  b->OnChange = [&](TObject*) { Src->UnRegisterChanges(c); };
  calls.clear();
  AddTimed("V", 1, 2);
  EXPECT_EQ(c->Source(), nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"source"}));
  other->Free();
  b->Free();
  c->Free();
}

// A bracket tells each link once, in registration order, then OnChange, also when it frees
// items and the links ask for items in brackets of their own, as planners do. Each freed item
// reaches the links' ItemFreed at once; by the time they hear the change, it is freed.
TEST_F(Source, ABracketThatFreesItemsTellsEachLinkOnce) {
  struct TCase {
    const char* Name;
    void (*Action)(TGVCustomSource* Source);
    std::vector<std::string> Calls;
  };
  const TCase cases[] = {
      {"an item freed inside a bracket",
       [](TGVCustomSource* S) {
         S->BeginUpdate();
         S->Items(0)->Free();
         S->EndUpdate();
       },
       {"a freed Y", "b freed Y", "a", "b", "change"}},
      {"an item freed alone",
       [](TGVCustomSource* S) { S->Items(0)->Free(); },
       {"a freed Y", "b freed Y", "a", "b", "change"}},
      {"Clear inside a bracket",
       [](TGVCustomSource* S) {
         S->BeginUpdate();
         S->Clear();
         S->EndUpdate();
       },
       {"a freed X", "b freed X", "a freed Y", "b freed Y", "a", "b", "change"}},
      {"Clear alone",
       [](TGVCustomSource* S) { S->Clear(); },
       {"a freed X", "b freed X", "a freed Y", "b freed Y", "a", "b", "change"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGVPlannerSource* source = New<TGVPlannerSource>(nullptr);
    std::vector<std::string> calls;
    source->OnChange = [&](TObject*) { calls.push_back("change"); };
    std::vector<TWeakRef<TGVPlanItem>> held;
    for (const char* t : {"X", "Y"})
      held.emplace_back(source->AddItem("", t, 1, 2, false, false, clNone, bsBusy));
    std::vector<TOwned<TGVPlannerLink>> links;
    for (const char* name : {"a", "b"}) {
      links.push_back(MakeOwned<TGVPlannerLink>());
      links.back()->OnChange = [&, name](TObject*) {
        // Items out of the list but not freed yet would be a change told too early.
        int limbo = 0;
        for (const auto& item : held)
          if (item && source->IndexOf(item) < 0) ++limbo;
        calls.push_back(std::string(name) + (limbo ? " (items not freed yet)" : ""));
        // As a planner does on every change.
        auto update = UpdateGuard(source);
        source->RequestItems(0, 7);
      };
      links.back()->OnItemFreed = [&, name](TObject* Sender, TGVPlanItem* Item) {
        EXPECT_EQ(Sender, source);
        EXPECT_LT(source->IndexOf(Item), 0);
        calls.push_back(std::string(name) + " freed " + Item->Title());
      };
      source->RegisterChanges(links.back().Get());
    }
    calls.clear();
    c.Action(source);
    EXPECT_EQ(calls, c.Calls);
    source->Free();
  }
}

TEST(SourceLife, DestroyingASourceDetachesLinksAndItemsWithoutEvents) {
  TGVPlannerSource* source = New<TGVPlannerSource>(nullptr);
  TSourceLog log;
  std::vector<std::string> calls;
  TGVPlannerLink* link = MakeLink(calls, "a");
  source->RegisterChanges(link);
  for (int i = 0; i < 3; ++i) source->AddItem("", "I", i, i + 1, false, false, clNone, bsBusy);
  log.Attach(source);
  calls.clear();
  source->Free();
  EXPECT_TRUE(log.Events.empty());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(link->Source(), nullptr);
  link->Free();
}

// ---------------------------------------------------------------------------------------------
// Images and item class

TEST_F(Source, AChangeOfTheImagesChangesTheSourceAtOnce) {
  TCustomImageList* images = New<TCustomImageList>(nullptr);
  Src->SetImages(images);
  Src->BeginUpdate();
  images->SetWidth(24);
  EXPECT_EQ(Log.Changes, 1);  // not held by the bracket
  Src->EndUpdate();
  images->Free();
  EXPECT_EQ(Src->Images(), nullptr);
  EXPECT_EQ(Log.Changes, 1);
}

namespace {

class TNotedItem : public TGVPlanItem {
public:
  std::string Note;
};

class TNotedSource : public TGVCustomSource {
public:
  void Create(TComponent* AOwner) override {
    TGVCustomSource::Create(AOwner);
    SetItemClass(TGVPlanItemClass::Of<TNotedItem>());
  }
  bool CanModify() override { return false; }
};

}  // namespace

TEST(SourceItemClass, AddCreatesItemsOfTheSourcesItemClass) {
  TNotedSource* source = New<TNotedSource>(nullptr);
  EXPECT_NE(dynamic_cast<TNotedItem*>(source->Add()), nullptr);
  EXPECT_FALSE(source->CanModify());
  source->Free();
  TGVPlannerSource* plain = New<TGVPlannerSource>(nullptr);
  EXPECT_TRUE(plain->CanModify());
  plain->SetReadOnly(true);
  EXPECT_FALSE(plain->CanModify());
  plain->Free();
}

// ---------------------------------------------------------------------------------------------
// Request cache

namespace {

using TRange = std::pair<double, double>;
using TRanges = std::vector<TRange>;

struct TRequestCase {
  const char* Name;
  TRanges Calls;
  TRanges Pieces;  // what DoRequestItems was asked, in order
  TRanges Cache;   // the cached ranges afterwards, in list order
};

// What the source asks for, and its cache as RequestAllItems walks it.
struct TRequestLog {
  TRanges Pieces;
  explicit TRequestLog(TGVCustomSource* Source) {
    Source->OnRequestItems = [this](TObject*, TDateTime S, TDateTime E) { Pieces.push_back({S, E}); };
  }
  TRanges Cache(TGVCustomSource* Source) {
    TRanges before = std::move(Pieces);
    Pieces.clear();
    Source->RequestAllItems();
    TRanges cache = std::move(Pieces);
    Pieces = std::move(before);
    return cache;
  }
};

}  // namespace

TEST_F(Source, RequestsAskOnlyForUncoveredPieces) {
  const TRequestCase cases[] = {
      {"the worked example",
       {{10, 20}, {12, 18}, {15, 25}, {5, 30}},
       {{10, 20}, {20, 25}, {5, 10}, {25, 30}},
       {{10, 25}, {5, 10}, {25, 30}}},
      {"covered", {{10, 20}, {10, 20}, {12, 18}}, {{10, 20}}, {{10, 20}}},
      {"touching after the cached end", {{10, 20}, {20, 30}}, {{10, 20}, {20, 30}}, {{10, 30}}},
      {"touching before the cached start", {{10, 20}, {5, 10}}, {{10, 20}, {5, 10}}, {{10, 20}, {5, 10}}},
      {"apart", {{10, 20}, {30, 40}}, {{10, 20}, {30, 40}}, {{10, 20}, {30, 40}}},
      {"spanning two", {{10, 20}, {30, 40}, {0, 50}},
       {{10, 20}, {30, 40}, {0, 10}, {20, 30}, {40, 50}},
       {{10, 20}, {30, 40}, {0, 10}, {20, 30}, {40, 50}}},
  };
  for (const TRequestCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGVPlannerSource* source = New<TGVPlannerSource>(nullptr);
    TRequestLog log(source);
    for (const TRange& r : c.Calls) source->RequestItems(r.first, r.second);
    EXPECT_EQ(log.Pieces, c.Pieces);
    EXPECT_EQ(log.Cache(source), c.Cache);
    source->Free();
  }
}

TEST_F(Source, ClearKeepsTheCacheAndRequestAllItemsReadsItAgain) {
  Src->OnRequestItems = [this](TObject*, TDateTime S, TDateTime E) { AddTimed("in", S, E); };
  Src->RequestItems(1, 2);
  Src->RequestItems(3, 4);
  EXPECT_EQ(Src->Count(), 2);
  Src->Clear();
  Src->RequestItems(1, 2);
  EXPECT_EQ(Src->Count(), 0);
  Src->RequestAllItems();
  EXPECT_EQ(Src->Count(), 2);
}

// A range whose read raised stays cached, so RequestAllItems reads it again; a later request
// that meets it asks for it again too.
TEST_F(Source, AFailedRequestStaysCachedAndIsAskedForAgainLater) {
  TRequestLog log(Src);
  bool fail = true;
  auto failing = [&](TDateTime Failing) {
    Src->OnRequestItems = [&, Failing](TObject*, TDateTime S, TDateTime E) {
      log.Pieces.push_back({S, E});
      if (fail && S == Failing) throw EAbort("offline");
    };
  };
  failing(10);
  EXPECT_THROW(Src->RequestItems(10, 20), EAbort);
  fail = false;
  Src->RequestItems(10, 20);
  EXPECT_EQ(log.Pieces, (TRanges{{10, 20}, {10, 20}}));

  // Of a split request, the failing right piece is kept with the left one; a request inside
  // it asks for the whole piece again, once.
  log.Pieces.clear();
  fail = true;
  failing(20);
  EXPECT_THROW(Src->RequestItems(0, 30), EAbort);
  fail = false;
  Src->RequestItems(25, 26);
  Src->RequestItems(25, 26);
  EXPECT_EQ(log.Pieces, (TRanges{{0, 10}, {20, 30}, {20, 30}}));
  EXPECT_EQ(log.Cache(Src), (TRanges{{10, 20}, {0, 10}, {20, 30}}));

  // A failing re-read ends the walk and keeps every range; the next walk reads them all.
  log.Pieces.clear();
  fail = true;
  failing(0);
  EXPECT_THROW(Src->RequestAllItems(), EAbort);
  EXPECT_EQ(log.Pieces, (TRanges{{10, 20}, {0, 10}}));
  fail = false;
  EXPECT_EQ(log.Cache(Src), (TRanges{{10, 20}, {0, 10}, {20, 30}}));
}

TEST_F(Source, AFailedRequestIsAskedForAgainWhenANestedRequestMergedIt) {
  TRequestLog log(Src);
  bool fail = true;
  Src->OnRequestItems = [&](TObject*, TDateTime S, TDateTime E) {
    log.Pieces.push_back({S, E});
    if (S == 10 && fail) {
      Src->RequestItems(20, 30);  // merges with the range being asked for
      throw EAbort("offline");
    }
  };
  EXPECT_THROW(Src->RequestItems(10, 20), EAbort);
  fail = false;
  Src->RequestItems(12, 15);
  EXPECT_EQ(log.Pieces, (TRanges{{10, 20}, {20, 30}, {10, 20}}));
  EXPECT_EQ(log.Cache(Src), (TRanges{{10, 30}}));
}
