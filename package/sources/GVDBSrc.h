// Unit GVDBSrc: a source whose plan items are the records of a dataset, read and written
// through field mappings, with an optional second dataset that turns the resource identifiers
// of the records into resource names.
#pragma once

#include <string>

#include "GVPlanners.h"
#include <tembrel/platform/db/DB.h>
#include <tembrel/platform/rtl/Variants.h>

class TGVDBSource;

// Every error the dataset source raises itself.
class EGVDBError : public vcl::Exception {
public:
  using Exception::Exception;
  std::string ClassName() const override { return "EGVDBError"; }
};

// ---------------------------------------------------------------------------------------------
// TGVPlannerDataLink: follows one data source of a TGVDBSource. Closing its dataset (or losing
// the data source) deactivates the source; a data change re-reads; a mere scroll does not.

class TGVPlannerDataLink : public vcl::TDataLink {
public:
  using vcl::TDataLink::Create;
  void Create(TGVDBSource* ASource);

protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int Distance) override;

private:
  TGVDBSource* FSource = nullptr;
  bool FScrolling = false;
};

// ---------------------------------------------------------------------------------------------
// TGVFieldMappings: which dataset field holds which plan-item value. Changing a name
// deactivates the source.

class TGVFieldMappings : public vcl::TPersistent {
public:
  void Create(TGVDBSource* ASource);
  // Copies the nine names from another TGVFieldMappings (and deactivates the source).
  void Assign(vcl::TPersistent* Source) override;

  TGVDBSource* Source() const { return FSource; }
  const std::string& AllDayEventField() const { return FAllDayEventField; }
  void SetAllDayEventField(const std::string& Value) { SetName(FAllDayEventField, Value); }
  const std::string& BusyStatusField() const { return FBusyStatusField; }
  void SetBusyStatusField(const std::string& Value) { SetName(FBusyStatusField, Value); }
  const std::string& ColorField() const { return FColorField; }
  void SetColorField(const std::string& Value) { SetName(FColorField, Value); }
  const std::string& EndTimeField() const { return FEndTimeField; }
  void SetEndTimeField(const std::string& Value) { SetName(FEndTimeField, Value); }
  const std::string& IsPrivateField() const { return FIsPrivateField; }
  void SetIsPrivateField(const std::string& Value) { SetName(FIsPrivateField, Value); }
  const std::string& ResourceField() const { return FResourceField; }
  void SetResourceField(const std::string& Value) { SetName(FResourceField, Value); }
  const std::string& KeyField() const { return FKeyField; }
  void SetKeyField(const std::string& Value) { SetName(FKeyField, Value); }
  const std::string& StartTimeField() const { return FStartTimeField; }
  void SetStartTimeField(const std::string& Value) { SetName(FStartTimeField, Value); }
  const std::string& TitleField() const { return FTitleField; }
  void SetTitleField(const std::string& Value) { SetName(FTitleField, Value); }

protected:
  void Changed();

private:
  void SetName(std::string& Field, const std::string& Value);

  TGVDBSource* FSource = nullptr;
  std::string FAllDayEventField;
  std::string FBusyStatusField;
  std::string FColorField;
  std::string FEndTimeField;
  std::string FIsPrivateField;
  std::string FResourceField;
  std::string FKeyField;
  std::string FStartTimeField;
  std::string FTitleField;
};

// ---------------------------------------------------------------------------------------------
// TGVResourceFields: the identifier and name fields of the resources dataset. Changing a name
// deactivates the source; Assign copies the names and leaves the source as it is.

class TGVResourceFields : public vcl::TPersistent {
public:
  void Create(TGVDBSource* ASource);
  void Assign(vcl::TPersistent* Source) override;

  TGVDBSource* Source() const { return FSource; }
  const std::string& IDField() const { return FIDField; }
  void SetIDField(const std::string& Value);
  const std::string& NameField() const { return FNameField; }
  void SetNameField(const std::string& Value);

protected:
  void Changed();

private:
  TGVDBSource* FSource = nullptr;
  std::string FIDField;
  std::string FNameField;
};

// ---------------------------------------------------------------------------------------------
// TGVDBPlanItem: a plan item that knows the key of its record (Empty before its first save).

class TGVDBPlanItem : public TGVPlanItem {
public:
  const vcl::Variant& Key() const { return FKey; }
  void SetKey(const vcl::Variant& Value) { FKey = Value; }
  // Moves the record dataset to the item's record; False when it has none or it is gone.
  bool Locate();

private:
  vcl::Variant FKey;
};

// ---------------------------------------------------------------------------------------------
// TGVDBSource: the plan items are the records of DataSource's dataset. Activation opens the
// datasets and reads every record; every data change reported afterwards (not a mere move of
// the current record) reads them all again. Saving an item posts its record (a new item
// appends one), deleting an item deletes it; both need a key field. While loading from a form
// file, Active only takes effect once every property is read.

class TGVDBSource : public TGVCustomSource {
public:
  void Create(vcl::TComponent* AOwner) override;
  void Destroy() noexcept override;

  // True only while active, not read-only, with a modifiable dataset and a bound key field.
  bool CanModify() override;

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  // Setting either data source deactivates the source first. A unidirectional dataset is
  // refused in the builds that cannot walk one back.
  vcl::TDataSource* DataSource() const;
  void SetDataSource(vcl::TDataSource* Value);
  vcl::TDataSource* ResourcesSource() const;
  void SetResourcesSource(vcl::TDataSource* Value);
  TGVFieldMappings* FieldMappings() const { return FFieldMappings; }
  void SetFieldMappings(TGVFieldMappings* Value);
  TGVResourceFields* ResourceFields() const { return FResourceFields; }
  void SetResourceFields(TGVResourceFields* Value);

  // Reads every record again unless the source is inactive or busy with the dataset itself.
  void DataChanged();
  // Reads every record into items (one change for all). Waits while either dataset has a
  // record in edit or insert state: the post or cancel that ends it re-reads.
  void ReadItems();
  // Moves the record dataset to the record of a TGVDBPlanItem with a key.
  bool LocateItem(TGVPlanItem* Item);

protected:
  void Loaded() override;
  void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;
  void ItemDelete(TGVPlanItem* Item) override;
  void ItemSave(TGVPlanItem* Item) override;
  // Binds the mapping names to the datasets' fields (activation only).
  void UpdateFields();

private:
  void SetLinkSource(TGVPlannerDataLink* Link, vcl::TDataSource* Value);
  // The bound field references, in the mappings' storage order, then the two resource fields.
  template <class F> void ForEachBinding(F Action);
  void ClearBindings();
  // False when a bound field no longer belongs to its link's dataset (the data source was
  // given another dataset without the links going inactive).
  bool BindingsCurrent();
  // Refuses unless the source can write records; stale bindings count as inactive.
  void CheckWritable();
  void CheckRequiredMappings() const;
  void CheckResourceMapping() const;
  // Whether each flag field holds a Boolean (a TBooleanField or TStringField) or an integer.
  struct TFlagKinds {
    bool AllDayBoolean = false;
    bool IsPrivateBoolean = false;
  };
  void ReadRecord(TGVDBPlanItem* Item, const TFlagKinds& Flags);
  std::string ReadResource(const TGVDBPlanItem* Item);
  void WriteRecord(const TGVDBPlanItem* Item);
  void WriteResource(const TGVDBPlanItem* Item);
  template <class A> void Updating(A Action);

  TGVPlannerDataLink* FDataLink = nullptr;
  TGVPlannerDataLink* FResourcesLink = nullptr;
  TGVFieldMappings* FFieldMappings = nullptr;
  TGVResourceFields* FResourceFields = nullptr;
  bool FStreamedActive = false;
  bool FActive = false;
  vcl::TField* FAllDayEventField = nullptr;
  vcl::TField* FBusyStatusField = nullptr;
  vcl::TField* FColorField = nullptr;
  vcl::TField* FEndTimeField = nullptr;
  vcl::TField* FIsPrivateField = nullptr;
  vcl::TField* FResourceField = nullptr;
  vcl::TField* FKeyField = nullptr;
  vcl::TField* FStartTimeField = nullptr;
  vcl::TField* FTitleField = nullptr;
  vcl::TField* FResourceIDField = nullptr;
  vcl::TField* FResourceNameField = nullptr;
  bool FUpdating = false;

  friend class TGVPlannerDataLink;
};
