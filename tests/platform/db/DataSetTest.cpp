/*
 * Tests an in-memory dataset and what its data links are told, from the dataset through a data
 * source to a logging link. The fixture gives a form that owns a four-row People dataset (Id,
 * Name, Born, with Born null) and a data source, plus a link with no owner attached to that
 * source. Run clears the link's log, runs an action and returns the notifications heard, in order.
 * The tests cover notification order, links that go away during a notification, held-back
 * controls, lifetimes, the link's record window, navigation, editing, refusals, fields and
 * injected failures.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/MemDataSet.h"
#include "GVTestBase.h"

using namespace vcl;

namespace {

// Logs what a link is told.
class TLogLink : public TDataLink {
public:
  // One entry per notification, in the order heard; Run clears it before each action.
  std::vector<std::string> Log;
  // When false, a scroll is logged but not passed to the base handler, so no "changed" follows it.
  bool PassScrollsOn = true;

protected:
  void ActiveChanged() override { Log.push_back(Active() ? "active" : "inactive"); }
  void EditingChanged() override { Log.push_back(Editing() ? "editing" : "browsing"); }
  void DataSetChanged() override { Log.push_back("changed"); }
  // Distance is signed: moving from record 4 back to First logs "scrolled -3".
  void DataSetScrolled(int Distance) override {
    Log.push_back("scrolled " + IntToStr(Distance));
    if (PassScrollsOn) TDataLink::DataSetScrolled(Distance);
  }
  // A null field means the whole record changed, as Edit reports; a write to one field names that
  // field.
  void RecordChanged(TField* Field) override { Log.push_back(Field ? "field " + Field->FieldName() : "record"); }
};

struct DataSetTest : gvtest::TGVTest {
  // Form owns the dataset and the source, so freeing Form in TearDown frees both.
  TComponent* Form = nullptr;
  TMemDataSet* DS = nullptr;
  TDataSource* Source = nullptr;
  TLogLink* Link = nullptr;

  void SetUp() override {
    TGVTest::SetUp();
    Form = New<TComponent>(nullptr);
    DS = New<TMemDataSet>(Form);
    DS->SetName("People");
    DS->FieldDefs().Add("Id", ftInteger);
    DS->FieldDefs().Add("Name", ftString, 10);
    DS->FieldDefs().Add("Born", ftDateTime);
    const char* names[] = {"Ann", "bob", "Cid", "Dee"};
    // "bob" is lower case so that Locate can show the difference between case-sensitive and
    // case-insensitive matching.
    for (int i = 0; i < 4; ++i) DS->AddRow({i + 1, names[i], Null()});
    Source = New<TDataSource>(Form);
    Source->SetDataSet(DS);
    Link = New<TLogLink>();
    Link->SetDataSource(Source);
  }
  void TearDown() override {
    // The link has no owner, so it is freed by itself, before Form takes the dataset and source
    // with it.
    vcl::Free(Link);
    Form->Free();
    TGVTest::TearDown();
  }
  std::vector<std::string> Run(const std::function<void()>& Action) {
    Link->Log.clear();
    Action();
    return Link->Log;
  }
  std::vector<int> Ids() {
    std::vector<int> ids;
    // Walks from First until Eof, which leaves the cursor on the last record (RecNo 4).
    for (DS->First(); !DS->Eof(); DS->Next()) ids.push_back(DS->FieldByName("Id")->AsInteger());
    return ids;
  }
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(DataSetTest, LinksHearEachOperationAsTheClassLibraryTellsIt) {
  EXPECT_EQ(Run([&] { DS->Open(); }), (Log{"active"}));
  // Opening an open dataset tells the links nothing.
  EXPECT_EQ(Run([&] { DS->Open(); }), Log{});
  struct Case {
    const char* Name;
    std::function<void()> Action;
    Log Expected;
  };
  // The cases share one cursor and run in order: Next goes 1 to 2, MoveBy(2) to 4, a Next at the
  // end is silent, First scrolls -3, and Locate finds "Cid" two records on. Edit and Post rename
  // Cid, Append and Cancel leave nothing, and Insert posts Id 9, which Delete then removes.
  std::vector<Case> cases = {
      {"Next", [&] { DS->Next(); }, {"scrolled 1", "changed"}},
      {"MoveBy", [&] { DS->MoveBy(2); }, {"scrolled 2", "changed"}},
      {"Next at the end", [&] { DS->Next(); }, {}},
      {"First", [&] { DS->First(); }, {"scrolled -3", "changed"}},
      {"First again", [&] { DS->First(); }, {}},
      {"Locate found", [&] { EXPECT_TRUE(DS->Locate("Name", "Cid", {})); }, {"scrolled 2", "changed"}},
      {"Locate missing", [&] { EXPECT_FALSE(DS->Locate("Name", "Zed", {})); }, {}},
      {"Edit", [&] { DS->Edit(); }, {"editing", "record"}},
      {"field write", [&] { DS->FieldByName("Name")->SetAsString("Cyd"); }, {"field Name"}},
      {"Post", [&] { DS->Post(); }, {"browsing", "changed"}},
      {"Append", [&] { DS->Append(); }, {"editing", "changed"}},
      {"Cancel", [&] { DS->Cancel(); }, {"browsing", "changed"}},
      {"Insert", [&] { DS->Insert(); }, {"editing", "changed"}},
      {"Post new", [&] { DS->FieldByName("Id")->SetAsInteger(9); DS->Post(); },
       {"field Id", "browsing", "changed"}},
      {"Delete", [&] { DS->Delete(); }, {"changed"}},
      {"Refresh", [&] { DS->Refresh(); }, {"changed"}},
      {"Close", [&] { DS->Close(); }, {"inactive"}},
      {"Close again", [&] { DS->Close(); }, {}},
  };
  for (auto& c : cases) EXPECT_EQ(Run(c.Action), c.Expected) << c.Name;
}

// Frees another link, then detaches itself, when it hears that the dataset opened.
class TFreeingLink : public TLogLink {
public:
  TDataLink* Victim = nullptr;

protected:
  // Logs first, so this link's own detaching shows as a second "inactive" entry.
  void ActiveChanged() override {
    TLogLink::ActiveChanged();
    if (!Active()) return;
    FreeAndNil(Victim);
    SetDataSource(nullptr);
  }
};

// Links are attached in the order freeing, victim, last; the victim is freed before it hears
// anything, and the one after it still hears "active".
TEST_F(DataSetTest, ALinkFreedOrDetachedDuringANotificationHearsNoMore) {
  auto* freeing = Own(New<TFreeingLink>());
  freeing->SetDataSource(Source);
  auto* victim = New<TLogLink>();
  victim->SetDataSource(Source);
  freeing->Victim = victim;
  auto* last = Own(New<TLogLink>());
  last->SetDataSource(Source);
  DS->Open();
  EXPECT_EQ(freeing->Victim, nullptr);
  EXPECT_EQ(freeing->Log, (std::vector<std::string>{"active", "inactive"}));  // its own detaching
  EXPECT_EQ(last->Log, (std::vector<std::string>{"active"}));
  EXPECT_EQ(Run([&] { DS->Next(); }), (std::vector<std::string>{"scrolled 1", "changed"}));
  // Still two entries: the detached link heard nothing of the Next.
  EXPECT_EQ(freeing->Log.size(), 2u);
}

TEST_F(DataSetTest, ScrollsPassOnToDataSetChangedOnlyThroughTheDefault) {
  DS->Open();
  Link->PassScrollsOn = false;
  EXPECT_EQ(Run([&] { DS->Next(); }), (Log{"scrolled 1"}));
}

// Disabling is counted: after two disables one enable is still silent, and the second delivers a
// single "changed" for all that was held back.
TEST_F(DataSetTest, DisabledControlsHearOnceWhenEnabledAgain) {
  DS->Open();
  EXPECT_EQ(Run([&] {
              DS->DisableControls();
              DS->DisableControls();
              DS->Next();
              DS->Append();
              DS->Cancel();
              DS->EnableControls();
            }),
            Log{});
  EXPECT_EQ(Run([&] { DS->EnableControls(); }), (Log{"changed"}));
  // A close while held back is told as the state change when enabled.
  EXPECT_EQ(Run([&] {
              DS->DisableControls();
              DS->Close();
              DS->EnableControls();
            }),
            (Log{"inactive"}));
}

TEST_F(DataSetTest, LinkFollowsSourceAndDataSetLifetimes) {
  DS->Open();
  EXPECT_TRUE(Link->Active());
  // Disabling the source looks to the link like the dataset closing, and enabling it again looks
  // like the dataset opening.
  EXPECT_EQ(Run([&] { Source->SetEnabled(false); }), (Log{"inactive"}));
  EXPECT_EQ(Run([&] { Source->SetEnabled(true); }), (Log{"active"}));
  // The dataset ending closes it and leaves the source without a dataset.
  EXPECT_EQ(Run([&] { DS->Free(); }), (Log{"inactive"}));
  // The dataset is gone, so the fixture's pointer is cleared.
  DS = nullptr;
  EXPECT_EQ(Source->DataSet(), nullptr);
  EXPECT_EQ(Link->DataSet(), nullptr);
  // The source ending leaves the link without one.
  Source->Free();
  EXPECT_EQ(Link->DataSource(), nullptr);
}

// A closed dataset shows no records, and an open one shows 1 with the default window. With 3
// buffers, MoveBy(3) from record 1 lands on record 4 in the last slot (slot 2) of records 2 to 4.
TEST_F(DataSetTest, LinkWindowCountsAndPlacesRecords) {
  EXPECT_EQ(Link->RecordCount(), 0);
  DS->Open();
  EXPECT_EQ(Link->RecordCount(), 1);
  Link->SetBufferCount(3);
  DS->MoveBy(3);
  EXPECT_EQ(Link->ActiveRecord(), 2);
  EXPECT_EQ(Link->RecordCount(), 3);
  // Putting record 4 in slot 0 leaves nothing after it to fill the window, so the window holds 1
  // record.
  Link->SetActiveRecord(0);  // the window moves, the record stays
  EXPECT_EQ(DS->RecNo(), 4);
  EXPECT_EQ(Link->ActiveRecord(), 0);
  EXPECT_EQ(Link->RecordCount(), 1);
}

TEST_F(DataSetTest, NavigationFlagsAndLocateOptions) {
  DS->Open();
  EXPECT_TRUE(DS->Bof());
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(DS->Eof());
  EXPECT_EQ(DS->RecNo(), 4);
  DS->Prior();
  // Prior from the end clears Eof and steps back to record 3.
  EXPECT_FALSE(DS->Eof());
  EXPECT_EQ(DS->RecNo(), 3);
  // Matching is case-sensitive unless asked otherwise: the stored value is "bob".
  EXPECT_FALSE(DS->Locate("Name", "BOB", {}));
  EXPECT_TRUE(DS->Locate("Name", "BOB", {loCaseInsensitive}));
  EXPECT_EQ(DS->RecNo(), 2);
  // A partial key matches a prefix: "De" finds "Dee".
  EXPECT_TRUE(DS->Locate("Name", "De", {loPartialKey}));
  EXPECT_EQ(DS->RecNo(), 4);
  EXPECT_TRUE(DS->Locate("Id", "1", {}));  // converted to the field's type
  EXPECT_EQ(DS->RecNo(), 1);
  // Null matches the null Born of the records.
  EXPECT_TRUE(DS->Locate("Born", Null(), {}));
  EXPECT_THROW(DS->Locate("Nope", 1, {}), EDatabaseError);
}

TEST_F(DataSetTest, EditingRules) {
  DS->Open();
  TField* name = DS->FieldByName("Name");
  EXPECT_THROW(name->SetAsString("x"), EDatabaseError);  // not editing
  DS->Edit();
  name->SetAsString("Amy");
  EXPECT_EQ(name->AsString(), "Amy");
  // Moving away from a modified record posts it, so the name is kept and the state returns to
  // browse.
  DS->Next();  // a move posts the modified record
  EXPECT_EQ(DS->State(), dsBrowse);
  DS->First();
  EXPECT_EQ(name->AsString(), "Amy");
  DS->Edit();
  name->SetAsString("Zoe");
  DS->Cancel();
  EXPECT_EQ(name->AsString(), "Amy");
  // Deleting the last record leaves the cursor on the new last one.
  DS->Last();
  // Deletes Id 4, leaving 3 records with the cursor on Id 3.
  DS->Delete();
  EXPECT_EQ(DS->RecordCount(), 3);
  EXPECT_EQ(DS->FieldByName("Id")->AsInteger(), 3);
  // An empty dataset inserts when asked to edit; deleting there is an error.
  while (!DS->IsEmpty()) DS->Delete();
  EXPECT_THROW(DS->Delete(), EDatabaseError);
  DS->Edit();
  EXPECT_EQ(DS->State(), dsInsert);
}

TEST_F(DataSetTest, ReadOnlyUnidirectionalAndClosedDataSetsRefuse) {
  // A closed dataset cannot be modified, and moving in it raises an error whose message is
  // prefixed with the dataset's name.
  EXPECT_FALSE(DS->CanModify());
  try {
    DS->First();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "People: Cannot perform this operation on a closed dataset");
  }
  DS->SetReadOnly(true);
  DS->Open();
  EXPECT_FALSE(DS->CanModify());
  for (auto op : std::vector<std::function<void()>>{[&] { DS->Edit(); }, [&] { DS->Append(); }, [&] { DS->Delete(); }}) {
    try {
      op();
      FAIL();
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), "People: Cannot modify a read-only dataset");
    }
  }
  DS->Close();
  DS->SetReadOnly(false);
  DS->SetUniDirectional(true);
  DS->Open();
  EXPECT_TRUE(DS->IsUniDirectional());
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4}));  // forward walks are fine
  for (auto op : std::vector<std::function<void()>>{
           [&] { DS->Prior(); }, [&] { DS->Last(); }, [&] { DS->MoveBy(-1); }, [&] { DS->Locate("Id", 1, {}); }}) {
    try {
      op();
      FAIL();
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), "People: Operation not allowed on a unidirectional dataset");
    }
  }
}

// Fields are made on Open from the field definitions, owned by the dataset and found regardless of
// case ("born"). Close destroys them all, so the dataset owns no components afterwards.
TEST_F(DataSetTest, DynamicFieldsComeAndGoWithOpenAndClose) {
  EXPECT_EQ(DS->Fields()->Count(), 0);
  DS->Open();
  ASSERT_EQ(DS->Fields()->Count(), 3);
  EXPECT_TRUE(DS->FieldByName("born")->InheritsFrom<TDateTimeField>());
  EXPECT_EQ(DS->FieldByName("Name")->Owner(), DS);
  TStringList* names = New<TStringList>();
  DS->GetFieldNames(names);
  EXPECT_EQ(names->CommaText(), "Id,Name,Born");
  names->Free();
  try {
    DS->FieldByName("Age");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "People: Field 'Age' not found");
  }
  DS->Close();
  EXPECT_EQ(DS->Fields()->Count(), 0);
  EXPECT_EQ(DS->ComponentCount(), 0);
}

// A persistent field owned by Form but bound to the dataset takes the place of all dynamic fields
// and keeps its binding while closed.
TEST_F(DataSetTest, PersistentFieldsLiveWithTheDataSet) {
  TStringField* name = New<TStringField>(Form);
  name->SetFieldName("Name");
  name->SetDataSet(DS);
  DS->Open();
  EXPECT_EQ(DS->Fields()->Count(), 1);  // no dynamic fields beside persistent ones
  EXPECT_EQ(DS->FieldByName("Name"), name);
  EXPECT_EQ(name->AsString(), "Ann");
  DS->Close();
  EXPECT_EQ(DS->FindField("Name"), name);
  EXPECT_TRUE(name->IsNull());  // unbound while closed
  TStringField* twin = New<TStringField>(Form);
  twin->SetFieldName("name");
  // Field names clash regardless of case: "name" against "Name".
  EXPECT_THROW(twin->SetDataSet(DS), EDatabaseError);  // the same name twice
  twin->Free();
  // A persistent field the dataset lacks, or of another type, fails the open.
  TIntegerField* wrong = New<TIntegerField>(Form);
  wrong->SetFieldName("Born");
  wrong->SetDataSet(DS);
  // Born is a date-time, so an integer field for it fails the open; the four stored rows come back
  // on the next Open.
  EXPECT_THROW(DS->Open(), EDatabaseError);
  EXPECT_FALSE(DS->Active());
  EXPECT_EQ(DS->RecordCount(), 0);
  wrong->Free();
  DS->Open();
  EXPECT_EQ(DS->RecordCount(), 4);  // the stored records survived the failed open
  // The dataset ending frees its fields, whoever owns them.
  int before = Form->ComponentCount();
  DS->Free();
  DS = nullptr;
  // The two components gone are the dataset itself and the Name field that Form owned.
  EXPECT_EQ(Form->ComponentCount(), before - 2);
}

TEST_F(DataSetTest, InjectedFailuresStopAnOperationBeforeItChangesAnything) {
  DS->Open();
  DS->FailOn(doNext, 2, "disk gone");
  try {
    Ids();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "People: disk gone");
  }
  // The walk raised with the cursor on record 3, not at the end.
  EXPECT_EQ(DS->RecNo(), 3);
  DS->ClearFailures();
  DS->FailOn(doPost);
  DS->First();
  DS->Edit();
  DS->FieldByName("Name")->SetAsString("Amy");
  // A failed Post keeps the edit open, and Cancel restores the stored "Ann".
  EXPECT_THROW(DS->Post(), EDatabaseError);
  EXPECT_EQ(DS->State(), dsEdit);
  DS->Cancel();
  EXPECT_EQ(DS->FieldByName("Name")->AsString(), "Ann");
  DS->FailOn(doClose);
  EXPECT_THROW(DS->Close(), EDatabaseError);
  EXPECT_TRUE(DS->Active());
  // Cleared so no injected failure remains when the fixture frees the dataset.
  DS->ClearFailures();
}

TEST_F(DataSetTest, RequiredFieldsMustHaveAValue) {
  DS->Close();
  TMemDataSet* m = New<TMemDataSet>(Form);
  m->FieldDefs().Add("Title", ftString, 0, true);
  m->Open();
  m->Append();
  try {
    m->Post();
    FAIL();
  } catch (const EDatabaseError& e) {
    // This message has no dataset-name prefix.
    EXPECT_EQ(e.Message(), "Field 'Title' must have a value");
  }
  EXPECT_EQ(m->State(), dsInsert);
}

TEST_F(DataSetTest, SwappingOpenDataSetsLetsTheLinksGoOfTheOldOne) {
  TMemDataSet* other = New<TMemDataSet>(Form);
  other->FieldDefs().Add("Id", ftInteger);
  other->Open();
  DS->Open();
  // The old dataset's close is told first, then the new one's open.
  EXPECT_EQ(Run([&] { Source->SetDataSet(other); }), (Log{"inactive", "active"}));
  EXPECT_EQ(Link->DataSet(), other);
  EXPECT_EQ(Run([&] { Source->SetDataSet(nullptr); }), (Log{"inactive"}));
}
