// Data access: TDataSet with its fields, TDataSource and TDataLink.
//
// A dataset holds the records of its current open in memory (a cursor over them); concrete
// datasets supply the field definitions and records on open and write posted and deleted
// records through to their store. Links follow a dataset through a data source and are told:
// ActiveChanged when it opens or closes, EditingChanged when it enters or leaves edit or insert
// state, DataSetChanged when its data changes (Post, Delete, Cancel, Append, Insert, Refresh),
// DataSetScrolled(Distance) when its current record moves (every cursor move: First, Next,
// Prior, Last, MoveBy, Locate; the default passes on to DataSetChanged), RecordChanged when the
// record being edited starts or a field of it changes. DisableControls holds the notifications
// back; the last EnableControls tells the links once.
#pragma once

#include <string>
#include <vector>

#include <tembrel/platform/classes/Classes.h>
#include <tembrel/platform/rtl/DateUtils.h>
#include <tembrel/platform/rtl/Lifetime.h>
#include <tembrel/platform/rtl/Variants.h>

namespace vcl {

namespace dbconsts {
extern const TResourceString SDataSetUnidirectional;  // "Operation not allowed on a unidirectional dataset"
extern const TResourceString SFieldNotFound;          // "Field '%s' not found"
extern const TResourceString SDataSetOpen;            // "Cannot perform this operation on an open dataset"
extern const TResourceString SDataSetClosed;          // "Cannot perform this operation on a closed dataset"
extern const TResourceString SNotEditing;             // "Dataset not in edit or insert mode"
extern const TResourceString SDataSetReadOnly;        // "Cannot modify a read-only dataset"
extern const TResourceString SDataSetEmpty;           // "Cannot perform this operation on an empty dataset"
extern const TResourceString SFieldReadOnly;          // "Field '%s' cannot be modified"
extern const TResourceString SFieldRequired;          // "Field '%s' must have a value"
extern const TResourceString SFieldAccessError;       // "Cannot access field '%s' as type %s"
extern const TResourceString SFieldRangeError;        // "%g is not a valid value for field '%s'. The allowed range is %g to %g"
extern const TResourceString SFieldTypeMismatch;      // "Type mismatch for field '%s', expecting: %s actual: %s"
extern const TResourceString SDuplicateFieldName;     // "Duplicate field name '%s'"
extern const TResourceString SInvalidBoolValue;       // "'%s' is not a valid boolean value"
extern const TResourceString SInvalidDateTime;        // "'%s' is not a valid date and time"
extern const TResourceString SFieldValueTooLong;      // "Value of field '%s' is longer than %d characters"
extern const TResourceString SRecordChanged;          // "Record not found or changed by another user"
}  // namespace dbconsts

VCL_EXCEPTION(EDatabaseError, Exception);

// Raises EDatabaseError; the message is prefixed with "Name: " when Component has a name.
[[noreturn]] void DatabaseError(const std::string& Message, const TComponent* Component = nullptr);
[[noreturn]] void DatabaseErrorFmt(const TResourceString& Fmt, std::initializer_list<TVarRec> Args,
                                   const TComponent* Component = nullptr);

enum TFieldType { ftUnknown, ftString, ftInteger, ftLargeint, ftFloat, ftBoolean, ftDateTime };
// "Unknown", "String", "Integer", "Largeint", "Float", "Boolean", "DateTime".
std::string FieldTypeName(TFieldType T);

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum TDataEvent { deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deUpdateState };
enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption, 8>;

// The dataset operations, as a test dataset names the one it makes fail.
enum TDataSetOperation {
  doOpen, doClose, doFirst, doNext, doPrior, doLast, doLocate,
  doAppend, doInsert, doEdit, doPost, doCancel, doDelete, doRefresh
};

class TDataSet;
class TDataSource;
class TDataLink;

struct TFieldDef {
  std::string Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;  // string fields: most characters, 0 for no limit
  bool Required = false;
};

class TFieldDefs {
public:
  // Raises EDatabaseError for a name already defined (ASCII case folded).
  void Add(const std::string& Name, TFieldType DataType, int Size = 0, bool Required = false);
  int Count() const { return static_cast<int>(FItems.size()); }
  const TFieldDef& operator[](int Index) const;
  int IndexOf(const std::string& Name) const;
  void Clear() { FItems.clear(); }

private:
  std::vector<TFieldDef> FItems;
};

using TRecordValues = std::vector<Variant>;

// ---------------------------------------------------------------------------------------------
// Fields. A field made in code and given a dataset (SetDataSet) is persistent: it lives with
// the dataset, is bound by name to a field definition on open and is freed with the dataset.
// A dataset without persistent fields makes dynamic fields on open and frees them on close.
// Values of a null field read as "", 0, 0.0, False and Null.

class TField : public TComponent {
public:
  void Create(TComponent* AOwner) override;
  void Destroy() noexcept override;

  const std::string& FieldName() const { return FFieldName; }
  void SetFieldName(const std::string& Value);  // only while the dataset is closed
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);  // only while the datasets are closed
  TFieldType DataType() const { return FDataType; }
  // 1-based number of the bound field definition; 0 while unbound.
  int FieldNo() const { return FFieldIndex + 1; }
  int Size() const { return FSize; }
  void SetSize(int Value) { FSize = Value; }
  bool Required() const { return FRequired; }
  void SetRequired(bool Value) { FRequired = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }

  bool IsNull() const { return GetData().IsNull(); }
  void Clear() { SetData(Variant::Null()); }

  virtual std::string AsString() const;
  virtual void SetAsString(const std::string& Value);
  virtual Integer AsInteger() const;
  virtual void SetAsInteger(Integer Value);
  virtual Int64 AsLargeInt() const;
  virtual void SetAsLargeInt(Int64 Value);
  virtual double AsFloat() const;
  virtual void SetAsFloat(double Value);
  virtual TDateTime AsDateTime() const;
  virtual void SetAsDateTime(TDateTime Value);
  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool Value);
  // The stored value (Null when null); writing converts to the field's type, Null or Empty clear.
  Variant AsVariant() const;
  void SetAsVariant(const Variant& Value);

protected:
  void SetDataType(TFieldType Value) { FDataType = Value; }
  // The value of the current record (or of the one being edited); Null when there is none.
  // Inline: every value read goes through it.
  const Variant& GetData() const;
  // Stores a value of the field's type into the record being edited.
  void SetData(Variant Value);
  [[noreturn]] void AccessError(const char* TypeName) const;
  [[noreturn]] void RangeError(double Value, double Min, double Max) const;

private:
  static const Variant& NullValue();
  std::string FFieldName;
  TDataSet* FDataSet = nullptr;
  TFieldType FDataType = ftUnknown;
  int FFieldIndex = -1;
  int FSize = 0;
  bool FRequired = false;
  bool FReadOnly = false;
  bool FDynamic = false;

  friend class TDataSet;
  friend class TFields;
};

// Text. As a Boolean: True when the text starts with T, t, Y or y; writes "T" or "F".
class TStringField : public TField {
public:
  void Create(TComponent* AOwner) override;
  std::string AsString() const override;
  void SetAsString(const std::string& Value) override;
  Integer AsInteger() const override;
  void SetAsInteger(Integer Value) override;
  Int64 AsLargeInt() const override;
  void SetAsLargeInt(Int64 Value) override;
  double AsFloat() const override;
  void SetAsFloat(double Value) override;
  TDateTime AsDateTime() const override;  // ISO-8601 text
  void SetAsDateTime(TDateTime Value) override;
  bool AsBoolean() const override;
  void SetAsBoolean(bool Value) override;
};

// Whole numbers within MinValue .. MaxValue; floats are rounded, texts parsed.
class TIntegerField : public TField {
public:
  void Create(TComponent* AOwner) override;
  std::string AsString() const override;
  void SetAsString(const std::string& Value) override;
  Integer AsInteger() const override;
  void SetAsInteger(Integer Value) override;
  Int64 AsLargeInt() const override;
  void SetAsLargeInt(Int64 Value) override;
  double AsFloat() const override;
  void SetAsFloat(double Value) override;

protected:
  Int64 FMinValue = INT32_MIN;
  Int64 FMaxValue = INT32_MAX;
};

// 64-bit whole numbers.
class TLargeintField : public TIntegerField {
public:
  void Create(TComponent* AOwner) override;
};

class TFloatField : public TField {
public:
  void Create(TComponent* AOwner) override;
  std::string AsString() const override;
  void SetAsString(const std::string& Value) override;
  Integer AsInteger() const override;
  void SetAsInteger(Integer Value) override;
  Int64 AsLargeInt() const override;
  void SetAsLargeInt(Int64 Value) override;
  double AsFloat() const override;
  void SetAsFloat(double Value) override;  // NaN and infinities are refused
};

// Text "True" / "False"; writing text accepts a leading part of either, any case.
class TBooleanField : public TField {
public:
  void Create(TComponent* AOwner) override;
  std::string AsString() const override;
  void SetAsString(const std::string& Value) override;
  bool AsBoolean() const override;
  void SetAsBoolean(bool Value) override;
};

// Text in the locale's date and time format; writing text takes ISO-8601.
class TDateTimeField : public TField {
public:
  void Create(TComponent* AOwner) override;
  std::string AsString() const override;
  void SetAsString(const std::string& Value) override;
  double AsFloat() const override;
  void SetAsFloat(double Value) override;
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime Value) override;
};

// The fields of a dataset, in order.
class TFields : public TObject {
public:
  void Create(TDataSet* ADataSet) { FDataSet = ADataSet; }
  void Destroy() noexcept override;
  int Count() const { return static_cast<int>(FList.size()); }
  TField* operator[](int Index) const { return Fields(Index); }
  TField* Fields(int Index) const;
  TField* FindField(const std::string& FieldName) const;
  TField* FieldByName(const std::string& FieldName) const;  // EDatabaseError when missing
  int IndexOf(const TField* Field) const;
  // Frees every field.
  void Clear();

private:
  void Add(TField* Field);
  void Remove(TField* Field);
  TDataSet* FDataSet = nullptr;
  std::vector<TField*> FList;
  friend class TField;
  friend class TDataSet;
};

// ---------------------------------------------------------------------------------------------

class TDataSet : public TComponent {
public:
  void Create(TComponent* AOwner) override;
  void Destroy() noexcept override;

  // Opening an open dataset does nothing, and so does closing a closed one.
  void Open();
  void Close();
  bool Active() const { return FState != dsInactive; }
  void SetActive(bool Value);
  TDataSetState State() const { return FState; }
  virtual bool IsUniDirectional() const { return false; }
  // True when records can be edited, appended and deleted; False while closed.
  virtual bool CanModify() const { return Active(); }

  TFieldDefs& FieldDefs() { return FFieldDefs; }
  const TFieldDefs& FieldDefs() const { return FFieldDefs; }
  TFields* Fields() const { return FFields; }
  TField* FindField(const std::string& FieldName) const { return FFields->FindField(FieldName); }
  TField* FieldByName(const std::string& FieldName) const { return FFields->FieldByName(FieldName); }
  void GetFieldNames(TStringList* List) const;

  void First();
  void Next();
  void Prior();  // bidirectional datasets only
  void Last();   // bidirectional datasets only
  // Moves up to Distance records (backwards when negative); returns how many it moved.
  int MoveBy(int Distance);
  bool Bof() const { return FBof; }
  bool Eof() const { return FEof; }
  bool IsEmpty() const { return FRecords.empty() && FState != dsInsert; }
  int RecordCount() const { return static_cast<int>(FRecords.size()); }
  // 1-based number of the current record; 0 when there is none.
  int RecNo() const { return FRecords.empty() ? 0 : FCursor + 1; }
  // Moves to the first record whose field KeyFields holds KeyValues (converted to the field's
  // type; Null finds a null field). Not found: the cursor stays, False.
  bool Locate(const std::string& KeyFields, const Variant& KeyValues, TLocateOptions Options);

  void Append();
  void Insert();
  // Puts the current record in edit state; an empty dataset inserts instead.
  void Edit();
  // Writes the record being edited or inserted; on failure the dataset stays in its state.
  void Post();
  void Cancel();
  void Delete();
  // Reads the records again from the store.
  void Refresh();
  // Posts a modified record being edited, cancels an unmodified one.
  void CheckBrowseMode();
  bool Modified() const { return FModified; }

  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }

  // The value a field definition type stores (Null and Empty give Null).
  static Variant ConvertValue(const Variant& Value, TFieldType DataType);

protected:
  // Fills FieldDefs (when it defines them) and loads the records with AddRecord.
  virtual void InternalOpen() = 0;
  virtual void InternalClose() {}
  // Writes a record to the store: Old is null for a new one. May update New (assigned keys,
  // defaults). Raises to refuse; nothing has changed then.
  virtual void InternalPost(const TRecordValues* /*Old*/, TRecordValues& /*New*/) {}
  virtual void InternalDelete(const TRecordValues& /*Record*/) {}
  // Reloads the records (ReplaceRecords); the default keeps them.
  virtual void InternalRefresh() {}
  // Called first by every public operation; raising stops it before anything changes.
  virtual void BeforeOperation(TDataSetOperation /*Operation*/) {}

  // Each record holds one value per field definition, then this many values of the dataset's
  // own (a row identifier, for example).
  void SetHiddenValueCount(int Value) { FHiddenCount = Value; }
  int HiddenValueCount() const { return FHiddenCount; }
  void AddRecord(TRecordValues Values);
  void ReplaceRecords(std::vector<TRecordValues> Records);
  std::vector<TRecordValues> TakeRecords();
  const std::vector<TRecordValues>& Records() const { return FRecords; }
  void CheckActive() const;
  void CheckInactive() const;
  void CheckBiDirectional() const;
  void CheckCanModify() const;
  void DataEvent(TDataEvent Event, intptr_t Info = 0);

private:
  void CloseCursor();
  void BindFields();
  void UnbindFields();
  void BeginInsert(int Index);
  void MoveTo(int Index);
  void SetState(TDataSetState Value);
  bool Matches(const Variant& Value, const Variant& Key, TFieldType Type, TLocateOptions Options) const;
  void AddDataSource(TDataSource* Source);
  void RemoveDataSource(TDataSource* Source);

  TFieldDefs FFieldDefs;
  TFields* FFields = nullptr;
  std::vector<TRecordValues> FRecords;
  TRecordValues FEditBuffer;
  TListenerList<TDataSource> FDataSources;
  TDataSetState FState = dsInactive;
  TDataSetState FDisableState = dsInactive;
  // True when the cursor stands on a record (the invariant of every open, non-empty dataset).
  bool CursorOnRecord() const { return FCursor >= 0 && static_cast<std::size_t>(FCursor) < FRecords.size(); }
  int FCursor = 0;
  int FInsertIndex = 0;
  int FHiddenCount = 0;
  int FDisableCount = 0;
  bool FBof = true;
  bool FEof = true;
  bool FModified = false;

  friend class TField;
  friend class TDataSource;
  friend class TDataLink;
};

// ---------------------------------------------------------------------------------------------

class TDataSource : public TComponent {
public:
  void Create(TComponent* AOwner) override;
  void Destroy() noexcept override;
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TDataSetState State() const { return FDataSet ? FDataSet->State() : dsInactive; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void DataEvent(TDataEvent Event, intptr_t Info);
  void NotifyLinks();
  TDataSet* FDataSet = nullptr;
  TListenerList<TDataLink> FLinks;
  bool FEnabled = true;
  friend class TDataSet;
  friend class TDataLink;
};

// Follows a dataset through a data source. Active: the data source is enabled and its dataset
// open. The link looks at a window of BufferCount records holding the current one.
class TDataLink : public TPersistent {
public:
  virtual void Create() {}
  void Destroy() noexcept override;

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* Value);
  TDataSet* DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
  bool Active() const { return FActive; }
  bool Editing() const { return FEditing; }
  int BufferCount() const { return FBufferCount; }
  void SetBufferCount(int Value);  // at least 1
  // The current record's place in the window; setting it moves the window, not the record.
  int ActiveRecord() const;
  void SetActiveRecord(int Value);
  // Records in the window (at most BufferCount); 0 while inactive.
  int RecordCount() const;

protected:
  virtual void ActiveChanged() {}
  virtual void EditingChanged() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int /*Distance*/) { DataSetChanged(); }
  virtual void RecordChanged(TField* /*Field*/) {}

private:
  void DataEvent(TDataEvent Event, intptr_t Info);
  void UpdateState();
  // Keeps the current record inside the window; returns how far the window moved.
  int FitWindow();
  TDataSource* FDataSource = nullptr;
  int FBufferCount = 1;
  int FFirstRecord = 0;
  bool FActive = false;
  bool FEditing = false;
  friend class TDataSource;
};

// ---------------------------------------------------------------------------------------------

inline const Variant& TField::GetData() const {
  if (!FDataSet || FFieldIndex < 0) return NullValue();
  const TDataSet& ds = *FDataSet;
  const std::size_t i = static_cast<std::size_t>(FFieldIndex);
  if (ds.FState == dsEdit || ds.FState == dsInsert) {
    GV_ASSERT(i < ds.FEditBuffer.size());
    return ds.FEditBuffer[i];
  }
  if (ds.FRecords.empty()) return NullValue();
  GV_ASSERT(ds.CursorOnRecord() && i < ds.FRecords[static_cast<std::size_t>(ds.FCursor)].size());
  return ds.FRecords[static_cast<std::size_t>(ds.FCursor)][i];
}

}  // namespace vcl
