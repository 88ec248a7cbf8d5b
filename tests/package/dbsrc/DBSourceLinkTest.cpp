// How the source follows its datasets: what re-reads, what deactivates.
#include <string>
#include <vector>

#include "DBSourceFixture.h"

using namespace vcl;

TEST_F(DBSourceTest, ScrollsNeverReReadWhilePostsElsewhereDo) {
  UseRooms();
  Src->SetActive(true);
  int reads = Reads();
  TGVPlanItem* first = Src->Items(0);
  Changes = 0;

  ASSERT_TRUE(Appts->Locate("Id", 2, {}));
  Appts->MoveBy(-1);
  Appts->Next();
  Rooms->First();
  EXPECT_EQ(Reads(), reads);
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(Src->Items(0), first);

  // A record edited and posted elsewhere: all records read again, once.
  ASSERT_TRUE(Appts->Locate("Id", 1, {}));
  Appts->Edit();
  Appts->FieldByName("Title")->SetAsString("Dentist!");
  EXPECT_EQ(Reads(), reads);
  Appts->Post();
  EXPECT_EQ(Reads(), reads + 1);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Standup", "Dentist!"}));

  // A change of the resources re-reads too.
  ASSERT_TRUE(Rooms->Locate("RoomId", 2, {}));
  Rooms->Edit();
  Rooms->FieldByName("RoomName")->SetAsString("Room Z");
  Rooms->Post();
  EXPECT_EQ(Reads(), reads + 2);
  EXPECT_EQ(Item("Dentist!")->Resource(), "Room Z");
}

// A record being entered elsewhere (a grid appending a row) is left alone: the source reads
// again once it is posted or cancelled.
TEST_F(DBSourceTest, HalfEnteredRecordWaitsForPostOrCancel) {
  Src->SetActive(true);
  int reads = Reads();
  Appts->Append();
  EXPECT_EQ(Appts->State(), dsInsert);
  Appts->FieldByName("Id")->SetAsInteger(3);
  Appts->FieldByName("Title")->SetAsString("Lunch");
  Appts->FieldByName("Starts")->SetAsDateTime(On(12));
  Appts->FieldByName("Ends")->SetAsDateTime(On(13));
  EXPECT_EQ(Reads(), reads);
  Appts->Post();
  EXPECT_EQ(Reads(), reads + 1);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Standup", "Dentist", "Lunch"}));

  Appts->Edit();
  Appts->FieldByName("Title")->SetAsString("Brunch");
  Appts->Cancel();
  EXPECT_EQ(Reads(), reads + 2);
  EXPECT_EQ(Item("Brunch"), nullptr);

  // Activation waits as well.
  Src->SetActive(false);
  Appts->Edit();
  Src->SetActive(true);
  EXPECT_EQ(Appts->State(), dsEdit);
  EXPECT_EQ(Src->Count(), 0);
  Appts->Cancel();
  EXPECT_EQ(Src->Count(), 3);
}

TEST_F(DBSourceTest, ClosingEitherDatasetDeactivates) {
  for (TMemDataSet* ds : {Appts, Rooms}) {
    SCOPED_TRACE(ds == Appts ? "records" : "resources");
    UseRooms();
    Src->SetActive(true);
    ASSERT_EQ(Src->Count(), 2);
    ds->Close();
    EXPECT_FALSE(Src->Active());
    EXPECT_EQ(Src->Count(), 0);
    ds->Open();
    EXPECT_FALSE(Src->Active());
  }
  // A data source freed: the reference goes, the source stays inactive.
  Src->SetActive(true);
  FreeAndNil(RoomSource);
  EXPECT_EQ(Src->ResourcesSource(), nullptr);
  EXPECT_FALSE(Src->Active());
}

TEST_F(DBSourceTest, ReplacedSourcesAndChangedMappingsDeactivate) {
  TDataSource* other = New<TDataSource>(nullptr);
  other->SetDataSet(Appts);
  TGVFieldMappings* copy = New<TGVFieldMappings>(nullptr);
  copy->Assign(Src->FieldMappings());
  const std::function<void()> changes[] = {
      [&] { Src->SetDataSource(other); },
      [&] { Src->SetDataSource(ApptSource); },
      [&] { Src->SetResourcesSource(RoomSource); },
      [&] { Src->FieldMappings()->SetColorField("Room"); },
      [&] { Src->FieldMappings()->Assign(copy); },
      [&] { Src->ResourceFields()->SetIDField("RoomId"); },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    Src->SetActive(true);
    ASSERT_TRUE(Src->Active());
    changes[i]();
    EXPECT_FALSE(Src->Active());
    EXPECT_EQ(Src->Count(), 0);
  }
  // Assigning resource fields keeps the source as it is.
  Src->SetActive(true);
  TGVResourceFields* names = New<TGVResourceFields>(nullptr);
  names->SetIDField("RoomName");
  Src->ResourceFields()->Assign(names);
  EXPECT_TRUE(Src->Active());
  EXPECT_EQ(Src->ResourceFields()->IDField(), "RoomName");
  names->Free();
  copy->Free();
  other->Free();
}

// The data source given another open dataset, or the dataset closed and opened again while
// its controls were disabled: the links hear nothing, and the old field bindings are dropped
// instead of being used.
TEST_F(DBSourceTest, StaleBindingsAreNeverUsed) {
  TMemDataSet* other = New<TMemDataSet>(nullptr);
  for (int i = 0; i < Appts->FieldDefs().Count(); ++i)
    other->FieldDefs().Add(Appts->FieldDefs()[i].Name, Appts->FieldDefs()[i].DataType);
  other->AddRow({7, "Elsewhere", VarFromDateTime(On(9)), VarFromDateTime(On(10)), Null()});
  other->Open();
  Src->SetActive(true);
  ApptSource->SetDataSet(other);
  other->Edit();
  other->FieldByName("Title")->SetAsString("Elsewhere!");
  other->Post();
  EXPECT_FALSE(Src->Active());
  Src->SetActive(true);
  EXPECT_EQ(Titles(), std::vector<std::string>{"Elsewhere!"});

  other->DisableControls();
  other->Close();
  other->Open();
  other->EnableControls();
  EXPECT_FALSE(Src->Active());
  EXPECT_FALSE(Src->CanModify());
  TGVPlanItem* item = Src->AddItem("", "New", On(9), On(10), false, false, clNone, bsBusy);
  EXPECT_EQ(ErrorOf([&] { item->Save(); }), "EGVDBError: The dataset source is not active");
  ApptSource->SetDataSet(Appts);
  other->Free();
}

// A persistent field moved to another dataset while the controls are disabled leaves the
// source holding a binding that no link heard about: writing over it is refused, and the item
// refused stays in the source with its old values.
TEST_F(DBSourceTest, WritingOverStaleBindingsKeepsTheItem) {
  std::vector<TField*> fields;
  auto persist = [&](TField* Field, const char* Name) {
    Field->SetFieldName(Name);
    Field->SetDataSet(Appts);
    fields.push_back(Field);
  };
  persist(New<TIntegerField>(nullptr), "Id");
  persist(New<TStringField>(nullptr), "Title");
  persist(New<TDateTimeField>(nullptr), "Starts");
  persist(New<TDateTimeField>(nullptr), "Ends");
  Src->SetActive(true);
  ASSERT_EQ(Src->Count(), 2);
  TMemDataSet* other = New<TMemDataSet>(nullptr);
  other->FieldDefs().Add("Title", ftString);
  Appts->DisableControls();
  Appts->Close();
  fields[1]->SetDataSet(other);
  Appts->Open();

  TGVPlanItem* standup = Item("Standup");
  standup->SetTitle("Standup!");
  EXPECT_EQ(ErrorOf([&] { standup->Save(); }), "EGVDBError: The dataset source is not active");
  EXPECT_EQ(ErrorOf([&] { Src->DeleteItem(standup); }), "EGVDBError: The dataset source is not active");
  ASSERT_GE(Src->IndexOf(standup), 0);
  EXPECT_EQ(standup->Title(), "Standup");
  EXPECT_EQ(Appts->RecordCount(), 2);

  // The next data change drops the stale bindings.
  Appts->EnableControls();
  EXPECT_FALSE(Src->Active());
  other->Free();
}
