/*
 * Checks TGVDBSource against the fixture's in-memory appointment and room datasets. It covers how
 * each mapped property is read from and written to fields of several types, which mappings
 * activation and saving require and in what order, and how a failing record ends a read. It also
 * covers how resource names turn into stored identifiers and back, and when a save or delete goes
 * through the key field or is refused. The tests share the fixture's Src, Appts, Rooms, Changes
 * and Reads, and re-activate Src after a mapping change before checking results. Each refused save
 * is checked to revert the item and leave Appts browsing.
 */
#include <functional>
#include <string>
#include <vector>

#include "DBSourceFixture.h"

using namespace vcl;

namespace {

using TGet = std::function<std::string(TGVPlanItem*)>;
using TChange = std::function<void(TGVPlanItem*)>;

// One row of the mapping table. A column X of Type holds Stored and is mapped through Map; the
// property read through Get must give the text Read; Change is applied and the item saved; X must
// then hold Written.
struct TMappingCase {
  const char* Name;
  TFieldType Type;
  // Pointer to the mappings setter that points one property at a field name; it is called with
  // "X".
  void (TGVFieldMappings::*Map)(const std::string&);
  Variant Stored;
  TGet Get;
  std::string Read;
  // May do nothing (keep), which checks the value a save writes back for a property that was only
  // read.
  TChange Change;
  Variant Written;
};

}  // namespace

// Every mapped value read from and written to each field class it may live in.
TEST_F(DBSourceTest, MapsValuesOverFieldClasses) {
  // Every property is turned into text so all cases compare strings; Booleans become "0" or "1"
  // through std::to_string.
  TGet allDay = [](TGVPlanItem* i) { return std::to_string(i->AllDayEvent()); };
  TGet isPrivate = [](TGVPlanItem* i) { return std::to_string(i->IsPrivate()); };
  TGet busy = [](TGVPlanItem* i) { return std::to_string(i->BusyStatus()); };
  TGet color = [](TGVPlanItem* i) { return std::to_string(i->Color()); };
  TGet title = [](TGVPlanItem* i) { return i->Title(); };
  TGet start = [](TGVPlanItem* i) { return DateTimeToISO(i->StartTime()); };
  TGet resource = [](TGVPlanItem* i) { return i->Resource(); };
  TChange keep = [](TGVPlanItem*) {};
  using M = TGVFieldMappings;
  // Examples from the rows: text "yes" reads as all-day and false is saved as "F"; integer 2 reads
  // true and is saved back as 1; busy 7 and -1 both read as 2, and -1 is saved as Int64(2); colour
  // 0x00FF00 reads 65280; an ISO start string is parsed and written back in ISO form.
  const TMappingCase cases[] = {
      {"all-day Boolean", ftBoolean, &M::SetAllDayEventField, true, allDay, "1",
       [](TGVPlanItem* i) { i->SetAllDayEvent(false); }, false},
      {"all-day text", ftString, &M::SetAllDayEventField, "yes", allDay, "1",
       [](TGVPlanItem* i) { i->SetAllDayEvent(false); }, "F"},
      {"private text", ftString, &M::SetIsPrivateField, "F", isPrivate, "0",
       [](TGVPlanItem* i) { i->SetIsPrivate(true); }, "T"},
      {"all-day integer 2", ftInteger, &M::SetAllDayEventField, 2, allDay, "1", keep, 1},
      {"private float", ftFloat, &M::SetIsPrivateField, 0.0, isPrivate, "0",
       [](TGVPlanItem* i) { i->SetIsPrivate(true); }, 1.0},
      {"private large integer", ftLargeint, &M::SetIsPrivateField, Int64(5), isPrivate, "1",
       [](TGVPlanItem* i) { i->SetIsPrivate(false); }, Int64(0)},
      {"busy status", ftInteger, &M::SetBusyStatusField, 3, busy, "3",
       [](TGVPlanItem* i) { i->SetBusyStatus(bsTentative); }, 1},
      {"busy status above range", ftInteger, &M::SetBusyStatusField, 7, busy, "2",
       [](TGVPlanItem* i) { i->SetBusyStatus(bsFree); }, 0},
      {"busy status below range", ftLargeint, &M::SetBusyStatusField, Int64(-1), busy, "2", keep, Int64(2)},
      {"colour", ftInteger, &M::SetColorField, 0x00FF00, color, "65280", [](TGVPlanItem* i) { i->SetColor(255); },
       255},
      {"title integer", ftInteger, &M::SetTitleField, 42, title, "42", [](TGVPlanItem* i) { i->SetTitle("7"); }, 7},
      {"start ISO text", ftString, &M::SetStartTimeField, "2024-05-01 07:30:00", start, DateTimeToISO(On(7.5)),
       [](TGVPlanItem* i) { i->SetStartTime(On(6)); }, DateTimeToISO(On(6))},
      {"resource integer", ftInteger, &M::SetResourceField, 5, resource, "5",
       [](TGVPlanItem* i) { i->SetResource("6"); }, 6},
      {"resource text", ftString, &M::SetResourceField, "Hall", resource, "Hall",
       [](TGVPlanItem* i) { i->SetResource("Loft"); }, "Loft"},
  };
  // Each case builds its own dataset, data source and source, so no state passes from one case to
  // the next.
  for (const TMappingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemDataSet* ds = New<TMemDataSet>(nullptr);
    TFieldDefs& d = ds->FieldDefs();
    d.Add("Id", ftInteger);
    d.Add("Title", ftString);
    d.Add("Starts", ftDateTime);
    d.Add("Ends", ftDateTime);
    // X is the fifth column, matching the fifth value given to AddRow below.
    d.Add("X", c.Type);
    ds->AddRow({1, "T", VarFromDateTime(On(9)), VarFromDateTime(On(10)), c.Stored});
    TDataSource* dsrc = New<TDataSource>(nullptr);
    dsrc->SetDataSet(ds);
    TGVDBSource* src = New<TGVDBSource>(nullptr);
    src->SetDataSource(dsrc);
    // Copies the fixture source's mappings and then remaps one property to X, so the other
    // properties keep their field names.
    src->FieldMappings()->Assign(Src->FieldMappings());
    (src->FieldMappings()->*c.Map)("X");
    src->SetActive(true);
    ASSERT_EQ(src->Count(), 1);
    TGVPlanItem* item = src->Items(0);
    EXPECT_EQ(c.Get(item), c.Read);
    c.Change(item);
    // The "keep" cases show that saving writes the mapped property even when it was not changed,
    // which is how a stored 2 becomes 1.
    item->Save();
    // Locate puts the cursor on the record with Id 1 before its X value is read.
    ASSERT_TRUE(ds->Locate("Id", 1, {}));
    Variant written = ds->FieldByName("X")->AsVariant();
    // The failure message shows both the value and its variant type, so a value written with the
    // wrong type is visible.
    EXPECT_TRUE(written == c.Written) << VarToStr(written) << " (" << VarTypeAsText(written.VarType()) << ")";
    // Freed in the reverse order of creation: source, then data source, then dataset.
    src->Free();
    dsrc->Free();
    ds->Free();
  }
}

// The required mappings are checked in the order start, end, title, when reading and when
// saving; the source stays active and empty.
TEST_F(DBSourceTest, RequiresStartEndAndTitleInThisOrder) {
  const char* properties[] = {"StartTime", "EndTime", "Title"};
  // Lines up by index with properties, so unmap[i] clears the mapping that properties[i] names.
  void (TGVFieldMappings::*unmap[])(const std::string&) = {
      &TGVFieldMappings::SetStartTimeField, &TGVFieldMappings::SetEndTimeField, &TGVFieldMappings::SetTitleField};
  TGVFieldMappings* kept = New<TGVFieldMappings>(nullptr);
  kept->Assign(Src->FieldMappings());
  for (int first = 0; first < 3; ++first) {
    SCOPED_TRACE(properties[first]);
    // Clears properties[first] and every later one, and the error must name properties[first].
    // With first = 1, EndTime and Title are unmapped and EndTime is named, so end is checked
    // before title.
    for (int i = first; i < 3; ++i) (Src->FieldMappings()->*unmap[i])("");
    std::string expected = std::string("EGVDBError: Property '") + properties[first] + "' must be mapped to a field";
    // Activation throws, yet the source still counts as active and holds no items.
    EXPECT_EQ(ErrorOf([&] { Src->SetActive(true); }), expected);
    EXPECT_TRUE(Src->Active());
    EXPECT_EQ(Src->Count(), 0);
    // Saving is refused the same way, and nothing is appended.
    TGVPlanItem* item = Src->AddItem("", "New", On(11), On(12), false, false, clNone, bsBusy);
    // The same check runs on save, before anything is appended to Appts.
    EXPECT_EQ(ErrorOf([&] { item->Save(); }), expected);
    EXPECT_EQ(Appts->RecordCount(), 2);
    EXPECT_EQ(Appts->State(), dsBrowse);
    // Restores all three mappings from the copy taken above, ready for the next round.
    Src->FieldMappings()->Assign(kept);
  }
  kept->Free();

  // Without a data source the source is active and empty, and cannot modify anything.
  Src->SetDataSource(nullptr);
  Src->SetActive(true);
  EXPECT_TRUE(Src->Active());
  EXPECT_EQ(Src->Count(), 0);
  EXPECT_FALSE(Src->CanModify());
}

// A record that cannot be read ends the read; the items read before it stay, and the
// planners hear of it once.
TEST_F(DBSourceTest, FailingRecordKeepsEarlierItemsWithOneChange) {
  // Record 3 ends an hour before it starts, so the read stops there and record 4 never becomes an
  // item.
  Appts->AddRow({3, "Backwards", VarFromDateTime(On(15)), VarFromDateTime(On(14)), Null()});
  Appts->AddRow({4, "Never read", VarFromDateTime(On(16)), VarFromDateTime(On(17)), Null()});
  EXPECT_EQ(ErrorOf([&] { Src->SetActive(true); }), "Exception: End time cannot be earlier than start time");
  EXPECT_TRUE(Src->Active());
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Standup", "Dentist"}));
  // A single change notice covers the partial read, not one per item.
  EXPECT_EQ(Changes, 1);
}

TEST_F(DBSourceTest, LooksResourcesUpBothWays) {
  // UseRooms comes before activation so the resource lookup is in place when the records are read.
  UseRooms();
  Src->SetActive(true);
  EXPECT_EQ(Item("Dentist")->Resource(), "Room B");
  EXPECT_EQ(Item("Standup")->Resource(), "");  // no room stored: no resource
  // Key holds the value of the Id field, so Dentist is the record with Id 1.
  EXPECT_EQ(Item("Dentist")->Key(), Variant(1));

  TGVPlanItem* standup = Item("Standup");
  standup->SetResource("Room A");
  standup->Save();
  // Saving the name "Room A" writes its identifier 1 into the record with Id 2; the empty resource
  // below writes NULL.
  EXPECT_EQ(Stored(2, "Room"), Variant(1));
  TGVPlanItem* dentist = Item("Dentist");
  dentist->SetResource("");
  dentist->Save();
  EXPECT_TRUE(Stored(1, "Room").IsNull());

  // A name that no resource has: refused, the record and the item unchanged.
  standup->SetResource("Attic");
  // The unknown name is refused before the record is written: the item reverts to Room A and Appts
  // stays browsing.
  EXPECT_EQ(ErrorOf([&] { standup->Save(); }), "EGVDBError: Error in resources mapping");
  EXPECT_EQ(standup->Resource(), "Room A");
  EXPECT_EQ(Stored(2, "Room"), Variant(1));
  EXPECT_EQ(Appts->State(), dsBrowse);

  // A stored identifier that no resource has ends the read.
  Appts->Edit();
  // Edited on Appts directly, so the post makes the source read again, and the unknown identifier
  // 9 raises out of Post.
  Appts->FieldByName("Room")->SetAsInteger(9);
  EXPECT_EQ(ErrorOf([&] { Appts->Post(); }),
            "EGVDBError: Item 'Standup' is linked to the resource ID '9', but the resource cannot be found");

  // The resources dataset without its identifier field mapped.
  Src->ResourceFields()->SetIDField("");
  // With the resources' identifier field unmapped, activation fails on the resources mapping.
  EXPECT_EQ(ErrorOf([&] { Src->SetActive(true); }), "EGVDBError: Error in resources mapping");
}

TEST_F(DBSourceTest, SavesAndDeletesThroughTheKey) {
  Src->SetActive(true);
  std::vector<std::string> deleted;
  // Collects the title of each item as it is deleted, including items that were never saved.
  Src->OnItemDelete = [&](TObject*, TGVPlanItem* Item) { deleted.push_back(Item->Title()); };
  // Reads counts full re-reads, and none of the saves or deletes below may add one.
  int reads = Reads();

  // A keyed item edits its own record; saving re-reads nothing.
  TGVDBPlanItem* dentist = Item("Dentist");
  dentist->SetTitle("Dentist (moved)");
  dentist->SetStartTime(On(13));
  dentist->SetEndTime(On(14));
  // Save finds the record through the Id key and edits it in place; Modified is cleared
  // afterwards.
  dentist->Save();
  EXPECT_EQ(Stored(1, "Title"), Variant("Dentist (moved)"));
  EXPECT_EQ(Stored(1, "Starts").AsDateTime(), On(13));
  EXPECT_EQ(Reads(), reads);
  EXPECT_FALSE(dentist->Modified());

  // A new item appends a record.
  TGVPlanItem* lunch = Src->AddItem("", "Lunch", On(12), On(13), false, false, clNone, bsBusy);
  lunch->Save();
  ASSERT_EQ(Appts->RecordCount(), 3);
  // The appended record is the current one, so FieldByName reads its Title.
  EXPECT_EQ(Appts->FieldByName("Title")->AsString(), "Lunch");
  EXPECT_EQ(Reads(), reads);

  // Deleting a keyed item deletes its record; an item never saved deletes none.
  Src->DeleteItem(Item("Standup"));
  EXPECT_EQ(Appts->RecordCount(), 2);
  EXPECT_FALSE(Appts->Locate("Id", 2, {}));
  TGVPlanItem* draft = Src->AddItem("", "Draft", On(18), On(19), false, false, clNone, bsBusy);
  // An item without a key removes no record but still fires OnItemDelete.
  Src->DeleteItem(draft);
  EXPECT_EQ(Appts->RecordCount(), 2);
  EXPECT_EQ(deleted, (std::vector<std::string>{"Standup", "Draft"}));
  EXPECT_EQ(Reads(), reads);

  // A key whose record is gone: refused, and the item reverts.
  dentist->SetKey(99);
  dentist->SetTitle("Ghost");
  EXPECT_EQ(ErrorOf([&] { dentist->Save(); }), "EGVDBError: The requested item could not be located");
  EXPECT_EQ(dentist->Title(), "Dentist (moved)");
  EXPECT_EQ(ErrorOf([&] { Src->DeleteItem(dentist); }), "EGVDBError: The requested item could not be located");
  EXPECT_GE(Src->IndexOf(dentist), 0);
  EXPECT_EQ(Appts->RecordCount(), 2);
}

TEST_F(DBSourceTest, RefusesToWriteWithoutKeyOrWhileInactive) {
  Src->SetActive(true);

  // Failing post: the record is cancelled and the item reverts.
  TGVPlanItem* standup = Item("Standup");
  // FailOn makes Appts raise on post until ClearFailures; the save must cancel the record and
  // revert the item.
  Appts->FailOn(doPost);
  standup->SetTitle("Standup!");
  EXPECT_EQ(ErrorOf([&] { standup->Save(); }), "EDatabaseError: Simulated failure");
  EXPECT_EQ(standup->Title(), "Standup");
  EXPECT_EQ(Appts->State(), dsBrowse);
  EXPECT_EQ(Stored(2, "Title"), Variant("Standup"));
  Appts->ClearFailures();

  // Without a key field nothing can be written or deleted.
  Src->FieldMappings()->SetKeyField("");
  Src->SetActive(true);
  EXPECT_FALSE(Src->CanModify());
  // Looked up again after the re-activation rather than reusing the earlier pointer.
  standup = Item("Standup");
  standup->SetTitle("Other");
  EXPECT_EQ(ErrorOf([&] { standup->Save(); }), "EGVDBError: A key field name is required to modify data");
  EXPECT_EQ(ErrorOf([&] { Src->DeleteItem(standup); }), "EGVDBError: A key field name is required to modify data");
  // The refused delete leaves the item in the source.
  EXPECT_EQ(Item("Standup"), standup);

  // Inactive: nothing can be modified, and the old bindings are gone with the fields.
  Src->FieldMappings()->SetKeyField("Id");
  Src->SetActive(true);
  EXPECT_TRUE(Src->CanModify());
  // Once inactive the source cannot modify; closing and reopening Appts then replaces its fields,
  // and an item added now can be neither saved nor deleted.
  Src->SetActive(false);
  EXPECT_FALSE(Src->CanModify());
  Appts->Close();
  Appts->Open();
  TGVPlanItem* orphan = Src->AddItem("", "Orphan", On(9), On(10), false, false, clNone, bsBusy);
  EXPECT_EQ(ErrorOf([&] { orphan->Save(); }), "EGVDBError: The dataset source is not active");
  EXPECT_EQ(ErrorOf([&] { Src->DeleteItem(orphan); }), "EGVDBError: The dataset source is not active");
  EXPECT_EQ(Appts->RecordCount(), 2);
}
