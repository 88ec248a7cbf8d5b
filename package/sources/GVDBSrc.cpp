// The dataset source: reading records into plan items, writing items back to their records,
// and following the datasets through two data links.
#include "GVDBSrc.h"

#include "GVConsts.h"
#include "GVVersion.h"
#include "GVInternal.h"
#include "classes/TypInfo.h"
#include "rtl/Lifetime.h"

using vcl::TComponent;
using vcl::TDataSet;
using vcl::TDataSource;
using vcl::TField;
using vcl::Variant;

namespace {

// Boolean and text fields carry flags as Booleans; any other field as an integer, not 0 set.
bool HoldsBoolean(const TField* Field) {
  return dynamic_cast<const vcl::TBooleanField*>(Field) || dynamic_cast<const vcl::TStringField*>(Field);
}

// Boolean is HoldsBoolean's answer, worked out once per read through TFlagKinds rather than once
// per record; in integer mode any non-zero value reads true, so a stored 2 reads true and is
// written back as 1.
bool ReadFlag(const TField* Field, bool Boolean) {
  return Boolean ? Field->AsBoolean() : Field->AsInteger() != 0;
}

// Unlike ReadFlag, this asks HoldsBoolean on every write.
void WriteFlag(TField* Field, bool Value) {
  if (HoldsBoolean(Field)) Field->SetAsBoolean(Value);
  else Field->SetAsInteger(Value ? 1 : 0);
}

// A stored busy status outside the four known ones reads as busy.
TGVBusyStatus BusyStatusOf(vcl::Integer Value) {
  // Relies on the enum values from bsFree to bsOutOfOffice being one contiguous range; a stored 7
  // reads as bsBusy, and saving that item writes bsBusy's value over the 7.
  return Value >= bsFree && Value <= bsOutOfOffice ? static_cast<TGVBusyStatus>(Value) : bsBusy;
}

// A record in edit or insert state belongs to whoever started it: walking the dataset would
// post it half-entered.
bool InBrowseState(const TDataSet* DataSet) { return !DataSet || DataSet->State() == vcl::dsBrowse; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGVPlannerDataLink

void TGVPlannerDataLink::Create(TGVDBSource* ASource) {
  vcl::TDataLink::Create();
  FSource = ASource;
}

void TGVPlannerDataLink::ActiveChanged() {
  vcl::TDataLink::ActiveChanged();
  // Only going inactive is followed: the source drops its bindings and items, so it keeps no field
  // pointers across a close, and a link becoming active again does not reactivate the source.
  if (FSource && !Active()) FSource->SetActive(false);
}

void TGVPlannerDataLink::DataSetChanged() {
  vcl::TDataLink::DataSetChanged();
  // A DataSetChanged that arrives while DataSetScrolled is running counts as part of the scroll
  // and does not re-read the items.
  if (!FScrolling && FSource) FSource->DataChanged();
}

void TGVPlannerDataLink::DataSetScrolled(int Distance) {
  FScrolling = true;
  // The flag is reset even if the base call throws; a flag left true would make every later data
  // change go unread.
  auto done = vcl::ScopeExit([this]() noexcept { FScrolling = false; });
  vcl::TDataLink::DataSetScrolled(Distance);
}

// ---------------------------------------------------------------------------------------------
// TGVFieldMappings and TGVResourceFields

void TGVFieldMappings::Create(TGVDBSource* ASource) { FSource = ASource; }

void TGVFieldMappings::SetName(std::string& Field, const std::string& Value) {
  // Setting a name it already has returns early, so the source is not deactivated for nothing.
  if (Field == Value) return;
  Field = Value;
  Changed();
}

void TGVFieldMappings::Changed() {
  // Mapping changes only take effect on the next activation, since field binding happens only in
  // SetActive(true).
  if (FSource) FSource->SetActive(false);
}

void TGVFieldMappings::Assign(vcl::TPersistent* Source) {
  auto* other = dynamic_cast<TGVFieldMappings*>(Source);
  if (!other) {
    vcl::TPersistent::Assign(Source);
    return;
  }
  FAllDayEventField = other->FAllDayEventField;
  FBusyStatusField = other->FBusyStatusField;
  FColorField = other->FColorField;
  FEndTimeField = other->FEndTimeField;
  FIsPrivateField = other->FIsPrivateField;
  FResourceField = other->FResourceField;
  FKeyField = other->FKeyField;
  FStartTimeField = other->FStartTimeField;
  FTitleField = other->FTitleField;
  // Changed runs once after all nine names are copied, and deactivates even when no name differed.
  Changed();
}

void TGVResourceFields::Create(TGVDBSource* ASource) { FSource = ASource; }

void TGVResourceFields::SetIDField(const std::string& Value) {
  if (FIDField == Value) return;
  FIDField = Value;
  Changed();
}

void TGVResourceFields::SetNameField(const std::string& Value) {
  if (FNameField == Value) return;
  FNameField = Value;
  Changed();
}

void TGVResourceFields::Changed() {
  if (FSource) FSource->SetActive(false);
}

void TGVResourceFields::Assign(vcl::TPersistent* Source) {
  auto* other = dynamic_cast<TGVResourceFields*>(Source);
  if (!other) {
    vcl::TPersistent::Assign(Source);
    return;
  }
  // The source keeps its bindings until it is next activated.
  FIDField = other->FIDField;
  FNameField = other->FNameField;
}

// ---------------------------------------------------------------------------------------------
// TGVDBPlanItem

bool TGVDBPlanItem::Locate() {
  // False when the item belongs to no source or to one that is not a TGVDBSource.
  auto* source = dynamic_cast<TGVDBSource*>(Source());
  return source && source->LocateItem(this);
}

// ---------------------------------------------------------------------------------------------
// TGVDBSource: life and properties

void TGVDBSource::Create(TComponent* AOwner) {
  TGVCustomSource::Create(AOwner);
  // ReadItems static_casts each Add() result to TGVDBPlanItem, which is only right because of this
  // item class.
  SetItemClass(TGVPlanItemClass::Of<TGVDBPlanItem>());
  FDataLink = vcl::New<TGVPlannerDataLink>(this);
  FResourcesLink = vcl::New<TGVPlannerDataLink>(this);
  FFieldMappings = vcl::New<TGVFieldMappings>(this);
  FResourceFields = vcl::New<TGVResourceFields>(this);
}

void TGVDBSource::Destroy() noexcept {
  // Deactivating first removes the free notifications and items while the links and mappings still
  // exist; ClearBindings reads the links through ForEachBinding.
  SetActive(false);
  // FreeAndNil leaves null pointers, so DataSource() and ResourcesSource() return nullptr if
  // called later in destruction.
  vcl::FreeAndNil(FResourcesLink);
  vcl::FreeAndNil(FDataLink);
  vcl::FreeAndNil(FFieldMappings);
  vcl::FreeAndNil(FResourceFields);
  TGVCustomSource::Destroy();
}

TDataSource* TGVDBSource::DataSource() const { return FDataLink ? FDataLink->DataSource() : nullptr; }

TDataSource* TGVDBSource::ResourcesSource() const { return FResourcesLink ? FResourcesLink->DataSource() : nullptr; }

void TGVDBSource::SetDataSource(TDataSource* Value) { SetLinkSource(FDataLink, Value); }

void TGVDBSource::SetResourcesSource(TDataSource* Value) { SetLinkSource(FResourcesLink, Value); }

void TGVDBSource::SetLinkSource(TGVPlannerDataLink* Link, TDataSource* Value) {
  // Setting the same data source again does not deactivate the source.
  if (!Link || Value == Link->DataSource()) return;
#if GV_REFUSES_UNIDIRECTIONAL
  // Checked only for a dataset already assigned at this moment; a dataset given to the data source
  // later is not checked here.
  if (Value && Value->DataSet() && Value->DataSet()->IsUniDirectional())
    vcl::DatabaseError(vcl::LoadResString(vcl::dbconsts::SDataSetUnidirectional));
#endif
  // Items and bindings belong to the old dataset.
  SetActive(false);
  Link->SetDataSource(Value);
  // Lets Notification clear this link when the data source is freed.
  if (Value) Value->FreeNotification(this);
}

// The owned object is kept; Value is only copied from, and the copy deactivates the source.
void TGVDBSource::SetFieldMappings(TGVFieldMappings* Value) { FFieldMappings->Assign(Value); }

void TGVDBSource::SetResourceFields(TGVResourceFields* Value) { FResourceFields->Assign(Value); }

bool TGVDBSource::CanModify() {
  // A source without a bound key field can never modify, since saving and deleting find records by
  // key.
  if (!TGVCustomSource::CanModify() || !FActive || !FDataLink->Active() || !FKeyField || !BindingsCurrent())
    return false;
  return FDataLink->DataSet()->CanModify();
}

void TGVDBSource::SetActive(bool Value) {
  if (Value == FActive) return;
  if (!Value) {
    // FActive is cleared before clearing, so any DataChanged or ReadItems raised meanwhile returns
    // at once.
    FActive = false;
    ClearBindings();
    Clear();
    return;
  }
  // FActive stays false while loading, so the later SetActive(true) from Loaded is not stopped by
  // the equality check.
  if (ComponentState().Contains(vcl::csLoading)) {
    FStreamedActive = true;
    return;
  }
  // Notifications raised by opening find FActive still false and are ignored; the single ReadItems
  // below reads everything.
  if (TDataSet* ds = FDataLink->DataSet()) ds->Open();
  if (TDataSet* ds = FResourcesLink->DataSet()) ds->Open();
  // If UpdateFields throws, the fields bound so far are released and the source stays inactive,
  // though the datasets stay open.
  auto unbind = vcl::ScopeExit([this] { ClearBindings(); });
  UpdateFields();
  unbind.Dismiss();
  // Set before ReadItems, which returns early on an inactive source.
  FActive = true;
  ReadItems();
}

void TGVDBSource::Loaded() {
  TGVCustomSource::Loaded();
  if (FStreamedActive) SetActive(true);
}

void TGVDBSource::Notification(TComponent* AComponent, vcl::TOperation Operation) {
  TGVCustomSource::Notification(AComponent, Operation);
  if (Operation != vcl::opRemove || !AComponent) return;
  // Both are checked, so one data source serving both links clears both.
  if (AComponent == DataSource()) SetDataSource(nullptr);
  if (AComponent == ResourcesSource()) SetResourcesSource(nullptr);
  // A bound field freed behind the links' back (its dataset closed while its controls were
  // disabled, or a persistent field freed) must not be used again.
  bool bound = false;
  // Every bound field is compared with the freed component, records and resources alike.
  ForEachBinding([&](TField*& Field, TDataSet*) { bound = bound || Field == AComponent; });
  if (bound) SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// Field bindings

template <class F> void TGVDBSource::ForEachBinding(F Action) {
  // Pairs each binding with the dataset it must belong to: the nine mapped fields with the records
  // dataset, the ID and name fields with the resources dataset.
  TDataSet* records = FDataLink ? FDataLink->DataSet() : nullptr;
  TDataSet* resources = FResourcesLink ? FResourcesLink->DataSet() : nullptr;
  for (TField** f : {&FAllDayEventField, &FBusyStatusField, &FColorField, &FEndTimeField, &FIsPrivateField,
                     &FResourceField, &FKeyField, &FStartTimeField, &FTitleField})
    Action(*f, records);
  Action(FResourceIDField, resources);
  Action(FResourceNameField, resources);
}

void TGVDBSource::ClearBindings() {
  ForEachBinding([this](TField*& Field, TDataSet*) {
    // Balances the FreeNotification made when the field was bound.
    if (Field) RemoveFreeNotification(Field);
    Field = nullptr;
  });
}

bool TGVDBSource::BindingsCurrent() {
  bool current = true;
  // An unbound field counts as current; a field bound on dataset A while its link now shows
  // dataset B makes the result false.
  ForEachBinding([&](TField*& Field, TDataSet* DataSet) { current = current && (!Field || Field->DataSet() == DataSet); });
  return current;
}

void TGVDBSource::UpdateFields() {
  ClearBindings();
  auto bind = [this](TGVPlannerDataLink* Link, TField*& Field, const std::string& Name) {
    // An empty name or an inactive link leaves the binding null, so optional mappings are skipped;
    // the required ones are caught by CheckRequiredMappings.
    if (Name.empty() || !Link->Active() || !Link->DataSet()) return;
    Field = Link->DataSet()->FieldByName(Name);
    FreeNotification(Field);
  };
  const TGVFieldMappings* m = FFieldMappings;
  bind(FDataLink, FAllDayEventField, m->AllDayEventField());
  bind(FDataLink, FBusyStatusField, m->BusyStatusField());
  bind(FDataLink, FColorField, m->ColorField());
  bind(FDataLink, FEndTimeField, m->EndTimeField());
  bind(FDataLink, FIsPrivateField, m->IsPrivateField());
  bind(FDataLink, FResourceField, m->ResourceField());
  bind(FDataLink, FKeyField, m->KeyField());
  bind(FDataLink, FStartTimeField, m->StartTimeField());
  bind(FDataLink, FTitleField, m->TitleField());
  bind(FResourcesLink, FResourceIDField, FResourceFields->IDField());
  bind(FResourcesLink, FResourceNameField, FResourceFields->NameField());
}

void TGVDBSource::CheckRequiredMappings() const {
  // Only start time, end time and title are required; every other field is read and written only
  // when bound.
  if (!FStartTimeField) throw EGVDBError(vcl::Format(SDBFieldNotMapped, {"StartTime"}));
  if (!FEndTimeField) throw EGVDBError(vcl::Format(SDBFieldNotMapped, {"EndTime"}));
  if (!FTitleField) throw EGVDBError(vcl::Format(SDBFieldNotMapped, {"Title"}));
}

void TGVDBSource::CheckResourceMapping() const {
  // Once a resources dataset is linked, lookups need both its fields; without one the resource
  // field's own text is the resource.
  if (FResourcesLink->DataSet() && (!FResourceIDField || !FResourceNameField)) throw EGVDBError(SDBResourceMapping);
}

template <class A> void TGVDBSource::Updating(A Action) {
  // Lets DataChanged and ReadItems ignore the notifications caused by this source's own walks,
  // posts and deletes; the flag is reset even on a throw.
  FUpdating = true;
  auto done = vcl::ScopeExit([this]() noexcept { FUpdating = false; });
  Action();
}

// ---------------------------------------------------------------------------------------------
// Reading

void TGVDBSource::DataChanged() {
  if (FActive && !FUpdating) ReadItems();
}

void TGVDBSource::ReadItems() {
  // Each unmet condition returns silently; a later data change or activation reads again.
  if (!FActive || FUpdating || !FDataLink->Active()) return;
  TDataSet* resources = FResourcesLink->DataSet();
  if (resources && !FResourcesLink->Active()) return;
  TDataSet* records = FDataLink->DataSet();
  if (!InBrowseState(records) || !InBrowseState(resources)) return;
  // Stale bindings deactivate the source rather than read fields of another dataset.
  if (!BindingsCurrent()) {
    SetActive(false);
    return;
  }
  // Throws before Clear, so the current items stay when a required field is unmapped.
  CheckRequiredMappings();
  Updating([&] {
    // The record the links stood on is restored before the bracket closes.
    auto update = vcl::UpdateGuard(this);
    // Starts at 0 and is set only after Clear, so a Clear that throws restores record 0.
    int activeRecord = 0;
    auto restore = vcl::ScopeExit([&] { FDataLink->SetActiveRecord(activeRecord); });
    Clear();
    activeRecord = FDataLink->ActiveRecord();
    // How the flag fields hold their values, found once for all the records.
    const TFlagKinds flags{FAllDayEventField && HoldsBoolean(FAllDayEventField),
                           FIsPrivateField && HoldsBoolean(FIsPrivateField)};
    // The walk moves the current record; that is why the active record is saved above and the
    // bracket groups all additions into one change.
    for (records->First(); !records->Eof(); records->Next()) {
      // An item whose record cannot be read goes again.
      vcl::TOwned<TGVDBPlanItem> item(static_cast<TGVDBPlanItem*>(Add()));
      // On a throw the owner frees this item and the loop stops: items of earlier records stay,
      // later records go unread.
      ReadRecord(item.Get(), flags);
      // Hands the item back to the source, which has held it since Add.
      static_cast<void>(item.Release());
    }
  });
}

void TGVDBSource::ReadRecord(TGVDBPlanItem* Item, const TFlagKinds& Flags) {
  // The three required fields are read unguarded, which CheckRequiredMappings has ensured are
  // bound.
  Item->SetStartTime(FStartTimeField->AsDateTime());
  Item->SetEndTime(FEndTimeField->AsDateTime());
  Item->SetTitle(FTitleField->AsString());
  if (FBusyStatusField) Item->SetBusyStatus(BusyStatusOf(FBusyStatusField->AsInteger()));
  // A null colour is no colour, not black.
  if (FColorField) Item->SetColor(FColorField->IsNull() ? vcl::clNone : FColorField->AsInteger());
  if (FAllDayEventField) Item->SetAllDayEvent(ReadFlag(FAllDayEventField, Flags.AllDayBoolean));
  if (FIsPrivateField) Item->SetIsPrivate(ReadFlag(FIsPrivateField, Flags.IsPrivateBoolean));
  // ReadResource may move the resources dataset's current record.
  if (FResourceField) Item->SetResource(ReadResource(Item));
  // Without a key field the key stays Empty, and the item cannot later be found, saved or deleted.
  if (FKeyField) Item->SetKey(FKeyField->AsVariant());
  Item->AcceptChanges();
}

std::string TGVDBSource::ReadResource(const TGVDBPlanItem* Item) {
  TDataSet* resources = FResourcesLink->DataSet();
  // Without a resources dataset the field's text is taken as the resource name.
  if (!resources) return FResourceField->AsString();
  CheckResourceMapping();
  Variant id = FResourceField->AsVariant();
  // Locate moves the resources dataset to the record whose ID matches, e.g. ID 3, and the name is
  // read from that record.
  if (resources->Locate(FResourceIDField->FieldName(), id, {})) return FResourceNameField->AsString();
  // A record without a resource has none, as saving an item without one leaves it.
  if (id.IsNull()) return std::string();
  // An ID that is neither found nor null aborts the whole ReadItems with the item's title and the
  // ID text.
  throw EGVDBError(vcl::Format(SDBResourceNotFound, {Item->Title(), FResourceField->AsString()}));
}

// ---------------------------------------------------------------------------------------------
// Writing and deleting

bool TGVDBSource::LocateItem(TGVPlanItem* Item) {
  auto* item = dynamic_cast<TGVDBPlanItem*>(Item);
  // An empty key means a never-saved item, which has no record to find.
  if (!item || !FKeyField || item->Key().IsClear() || !FDataLink->DataSet()) return false;
  return FDataLink->DataSet()->Locate(FKeyField->FieldName(), item->Key(), {});
}

void TGVDBSource::CheckWritable() {
  // Stale bindings count as inactive. Deactivating here would free the very item being
  // saved or deleted; the next data change of the links deactivates instead.
  if (!FActive || !FDataLink->Active() || !BindingsCurrent()) throw EGVDBError(SDBSourceInactive);
  if (!FKeyField) throw EGVDBError(SDBKeyFieldRequired);
}

void TGVDBSource::ItemSave(TGVPlanItem* Item) {
  if (auto* item = dynamic_cast<TGVDBPlanItem*>(Item)) {
    // Every check runs before the dataset is touched, so a refused save leaves it unchanged.
    CheckWritable();
    CheckRequiredMappings();
    CheckResourceMapping();
    TDataSet* records = FDataLink->DataSet();
    Updating([&] {
      // An Empty key marks a new item, which gets a new record; a keyed one edits its existing
      // record.
      if (item->Key().IsClear()) {
        records->Append();
      } else {
        // Thrown before Edit and before the cancel guard exists, so nothing needs undoing.
        if (!LocateItem(item)) throw EGVDBError(SDBItemNotFound);
        records->Edit();
      }
      // On failure the record is cancelled; the first failure is the one to report, a
      // failing cancel is not.
      auto cancel = vcl::ScopeExit([records] { records->Cancel(); });
      WriteRecord(item);
      // If WriteRecord or Post throws, the guard cancels the append or edit.
      records->Post();
      // Read after Post, so the item takes the key as the posted record holds it; a new item gets
      // its key only here.
      item->SetKey(FKeyField->AsVariant());
      cancel.Dismiss();
    });
  }
  // Runs for every item, DB item or not, but only after a successful post.
  TGVCustomSource::ItemSave(Item);
}

void TGVDBSource::WriteRecord(const TGVDBPlanItem* Item) {
  FStartTimeField->SetAsDateTime(Item->StartTime());
  FEndTimeField->SetAsDateTime(Item->EndTime());
  FTitleField->SetAsString(Item->Title());
  if (FBusyStatusField) FBusyStatusField->SetAsInteger(Item->BusyStatus());
  // A colour read from a null field as clNone is written back as clNone's integer, not as null.
  if (FColorField) FColorField->SetAsInteger(Item->Color());
  if (FAllDayEventField) WriteFlag(FAllDayEventField, Item->AllDayEvent());
  if (FIsPrivateField) WriteFlag(FIsPrivateField, Item->IsPrivate());
  if (FResourceField) WriteResource(Item);
}

void TGVDBSource::WriteResource(const TGVDBPlanItem* Item) {
  // Without a name field there is no resources dataset (CheckResourceMapping guarantees it), so
  // the name itself is stored.
  if (!FResourceNameField) {
    FResourceField->SetAsString(Item->Resource());
    return;
  }
  TDataSet* resources = FResourcesLink->DataSet();
  // Reverse lookup: the name is found in the resources dataset and that record's ID is stored,
  // e.g. a matching name writes its record's ID.
  if (resources->Locate(FResourceNameField->FieldName(), Item->Resource(), {}))
    FResourceField->SetAsVariant(FResourceIDField->AsVariant());
  else if (Item->Resource().empty())
    FResourceField->Clear();
  else
    throw EGVDBError(SDBResourceMapping);
}

void TGVDBSource::ItemDelete(TGVPlanItem* Item) {
  if (auto* item = dynamic_cast<TGVDBPlanItem*>(Item)) {
    CheckWritable();
    // An unsaved item has no record, so only the base deletion runs.
    if (!item->Key().IsClear()) {
      Updating([&] {
        if (!LocateItem(item)) throw EGVDBError(SDBItemNotFound);
        // Deletes the current record, which LocateItem has just moved to.
        FDataLink->DataSet()->Delete();
      });
    }
  }
  TGVCustomSource::ItemDelete(Item);
}

// ---------------------------------------------------------------------------------------------
// Form-file metadata

namespace {

void RegisterDBSourceClasses() {
  // The order matters: a class must be defined after the class it derives from.
  gv::RegisterPlannerSourceMetadata();  // the classes these derive from come first
  using namespace vcl;
  DefineClass<TGVFieldMappings, TPersistent>()
      .Property("AllDayEventField", &TGVFieldMappings::AllDayEventField, &TGVFieldMappings::SetAllDayEventField)
      .Property("BusyStatusField", &TGVFieldMappings::BusyStatusField, &TGVFieldMappings::SetBusyStatusField)
      .Property("ColorField", &TGVFieldMappings::ColorField, &TGVFieldMappings::SetColorField)
      .Property("EndTimeField", &TGVFieldMappings::EndTimeField, &TGVFieldMappings::SetEndTimeField)
      .Property("IsPrivateField", &TGVFieldMappings::IsPrivateField, &TGVFieldMappings::SetIsPrivateField)
      .Property("KeyField", &TGVFieldMappings::KeyField, &TGVFieldMappings::SetKeyField)
      .Property("ResourceField", &TGVFieldMappings::ResourceField, &TGVFieldMappings::SetResourceField)
      .Property("StartTimeField", &TGVFieldMappings::StartTimeField, &TGVFieldMappings::SetStartTimeField)
      .Property("TitleField", &TGVFieldMappings::TitleField, &TGVFieldMappings::SetTitleField);
  // The FieldMappings and ResourceFields setters copy into the owned objects, so reading a form
  // never replaces them.
  DefineClass<TGVResourceFields, TPersistent>()
      .Property("IDField", &TGVResourceFields::IDField, &TGVResourceFields::SetIDField)
      .Property("NameField", &TGVResourceFields::NameField, &TGVResourceFields::SetNameField);
  // Active has no default, so it is always stored; the reader sets it first and Loaded applies it.
  DefineClass<TGVDBSource, TGVCustomSource>()
      .Property("Active", &TGVDBSource::Active, &TGVDBSource::SetActive)
      .Property("DataSource", &TGVDBSource::DataSource, &TGVDBSource::SetDataSource)
      .Property("FieldMappings", &TGVDBSource::FieldMappings, &TGVDBSource::SetFieldMappings)
      .Property("ResourcesSource", &TGVDBSource::ResourcesSource, &TGVDBSource::SetResourcesSource)
      .Property("ResourceFields", &TGVDBSource::ResourceFields, &TGVDBSource::SetResourceFields)
      .Property("Images", &TGVCustomSource::Images, &TGVCustomSource::SetImages);
}

// Published once, when the package is loaded, before any form can be read.
const struct TRegistrar {
  // Runs during static initialisation of this module; its order against other modules' statics is
  // unspecified, which is why the base metadata is registered explicitly above.
  TRegistrar() { RegisterDBSourceClasses(); }
} Registrar;

}  // namespace
