/*
 * Implements an in-memory record cursor. A dataset gets its field definitions and records from its
 * subclass's InternalOpen, binds existing TField objects to those definitions or creates one per
 * definition, and keeps a cursor, Bof/Eof flags and an edit buffer that Edit, Insert/Append, Post,
 * Cancel and Delete move between. State changes and cursor moves go out as TDataEvent values to
 * attached data sources, which relay them to their links; DisableControls drops them and the last
 * EnableControls sends one summary. Each link keeps a window of BufferCount records around the
 * cursor and turns events into its virtual callbacks.
 */
#include "db/DB.h"

#include <algorithm>

namespace vcl {

namespace dbconsts {
// Format fills the placeholders from the argument list given to DatabaseErrorFmt, so their count
// and order must match every call site; SFieldTypeMismatch, for example, takes three strings.
const TResourceString SDataSetUnidirectional{"SDataSetUnidirectional", "Operation not allowed on a unidirectional dataset"};
const TResourceString SFieldNotFound{"SFieldNotFound", "Field '%s' not found"};
const TResourceString SDataSetOpen{"SDataSetOpen", "Cannot perform this operation on an open dataset"};
const TResourceString SDataSetClosed{"SDataSetClosed", "Cannot perform this operation on a closed dataset"};
const TResourceString SNotEditing{"SNotEditing", "Dataset not in edit or insert mode"};
const TResourceString SDataSetReadOnly{"SDataSetReadOnly", "Cannot modify a read-only dataset"};
const TResourceString SDataSetEmpty{"SDataSetEmpty", "Cannot perform this operation on an empty dataset"};
const TResourceString SFieldReadOnly{"SFieldReadOnly", "Field '%s' cannot be modified"};
const TResourceString SFieldRequired{"SFieldRequired", "Field '%s' must have a value"};
const TResourceString SFieldAccessError{"SFieldAccessError", "Cannot access field '%s' as type %s"};
const TResourceString SFieldRangeError{"SFieldRangeError",
                                       "%g is not a valid value for field '%s'. The allowed range is %g to %g"};
const TResourceString SFieldTypeMismatch{"SFieldTypeMismatch", "Type mismatch for field '%s', expecting: %s actual: %s"};
const TResourceString SDuplicateFieldName{"SDuplicateFieldName", "Duplicate field name '%s'"};
const TResourceString SInvalidBoolValue{"SInvalidBoolValue", "'%s' is not a valid boolean value"};
const TResourceString SInvalidDateTime{"SInvalidDateTime", "'%s' is not a valid date and time"};
const TResourceString SFieldValueTooLong{"SFieldValueTooLong", "Value of field '%s' is longer than %d characters"};
const TResourceString SRecordChanged{"SRecordChanged", "Record not found or changed by another user"};
}  // namespace dbconsts

// Always throws. A null Component or one with an empty name gives the bare message; a dataset
// named Orders raising SDataSetClosed gives "Orders: Cannot perform this operation on a closed
// dataset".
void DatabaseError(const std::string& Message, const TComponent* Component) {
  if (Component && !Component->Name().empty()) throw EDatabaseError(Component->Name() + ": " + Message);
  throw EDatabaseError(Message);
}

void DatabaseErrorFmt(const TResourceString& Fmt, std::initializer_list<TVarRec> Args, const TComponent* Component) {
  // Formatting happens before the raise, so the name prefix applies here as well.
  DatabaseError(Format(LoadResString(Fmt), Args), Component);
}

std::string FieldTypeName(TFieldType T) {
  static const char* const Names[] = {"Unknown", "String", "Integer", "Largeint", "Float", "Boolean", "DateTime"};
  // Indexed by enum value, so T must be one of the seven declared values and Names must follow the
  // enum's order.
  return Names[T];
}

// ---------------------------------------------------------------------------------------------
// TFieldDefs

void TFieldDefs::Add(const std::string& Name, TFieldType DataType, int Size, bool Required) {
  // IndexOf folds case, so adding "ID" after "id" raises.
  if (IndexOf(Name) >= 0) DatabaseErrorFmt(dbconsts::SDuplicateFieldName, {Name});
  FItems.push_back(TFieldDef{Name, DataType, Size, Required});
}

const TFieldDef& TFieldDefs::operator[](int Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FItems[static_cast<std::size_t>(Index)];
}

int TFieldDefs::IndexOf(const std::string& Name) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (SameText(FItems[i].Name, Name)) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------------------------------------
// TFields

void TFields::Destroy() noexcept {
  // Clear runs before the base destructor, so every field is freed while this list still exists.
  Clear();
  TObject::Destroy();
}

TField* TFields::Fields(int Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FList[static_cast<std::size_t>(Index)];
}

TField* TFields::FindField(const std::string& FieldName) const {
  for (TField* f : FList)
    if (SameText(f->FieldName(), FieldName)) return f;
  return nullptr;
}

TField* TFields::FieldByName(const std::string& FieldName) const {
  TField* f = FindField(FieldName);
  if (!f) DatabaseErrorFmt(dbconsts::SFieldNotFound, {FieldName}, FDataSet);
  return f;
}

int TFields::IndexOf(const TField* Field) const {
  auto it = std::find(FList.begin(), FList.end(), Field);
  return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

void TFields::Clear() {
  // Fields are freed from the back, in reverse of their order; each leaves the list and loses its
  // dataset before Free, so the list never holds a freed pointer.
  while (!FList.empty()) {
    TField* f = FList.back();
    FList.pop_back();
    f->FDataSet = nullptr;
    f->Free();
  }
}

// Remove erases only the first occurrence; a field not in the list is ignored.
void TFields::Add(TField* Field) { FList.push_back(Field); }

void TFields::Remove(TField* Field) {
  auto it = std::find(FList.begin(), FList.end(), Field);
  if (it != FList.end()) FList.erase(it);
}

// ---------------------------------------------------------------------------------------------
// TDataSet

namespace {
// ftUnknown and any other unhandled type give null, which BindFields skips, so that definition
// gets no field.
TField* NewField(TFieldType Type, TComponent* Owner) {
  switch (Type) {
    case ftString: return New<TStringField>(Owner);
    case ftInteger: return New<TIntegerField>(Owner);
    case ftLargeint: return New<TLargeintField>(Owner);
    case ftFloat: return New<TFloatField>(Owner);
    case ftBoolean: return New<TBooleanField>(Owner);
    case ftDateTime: return New<TDateTimeField>(Owner);
    default: return nullptr;
  }
}
}  // namespace

void TDataSet::Create(TComponent* AOwner) {
  TComponent::Create(AOwner);
  FFields = New<TFields>(this);
}

void TDataSet::Destroy() noexcept {
  // Closing first lets links see dsInactive while the fields still exist. Each SetDataSet(nullptr)
  // below calls RemoveDataSource, so the source loop ends once no source is left.
  CloseCursor();
  while (TDataSource* s = FDataSources.Last()) s->SetDataSet(nullptr);
  FreeAndNil(FFields);
  TComponent::Destroy();
}

void TDataSet::SetActive(bool Value) {
  if (Value) Open();
  else Close();
}

void TDataSet::Open() {
  if (Active()) return;
  BeforeOperation(doOpen);
  // If InternalOpen or BindFields raises, this frees dynamic fields, unbinds persistent ones and
  // drops loaded records; the state is still dsInactive because SetState comes last.
  auto undo = ScopeExit([this] {
    UnbindFields();
    InternalClose();
    FRecords.clear();
  });
  InternalOpen();
  BindFields();
  undo.Dismiss();
  // Opening puts the cursor on the first record with Bof set; Eof is set only when nothing was
  // loaded.
  FCursor = 0;
  FBof = true;
  FEof = FRecords.empty();
  FModified = false;
  // Sent last, so links becoming active already find the fields bound and the cursor placed.
  SetState(dsBrowse);
}

void TDataSet::Close() {
  if (!Active()) return;
  BeforeOperation(doClose);
  // CloseCursor does the work; Destroy calls it directly without the BeforeOperation hook.
  CloseCursor();
}

void TDataSet::CloseCursor() {
  if (!Active()) return;
  // An edit or insert in progress is discarded, not posted.
  FEditBuffer.clear();
  // The links hear of it while the fields still exist.
  SetState(dsInactive);
  InternalClose();
  FRecords.clear();
  UnbindFields();
  FCursor = 0;
  FBof = FEof = true;
}

void TDataSet::BindFields() {
  // Any existing field means persistent binding: each must match a definition by name and type.
  // With none, one dynamic field is made per definition.
  bool persistent = FFields->Count() > 0;
  if (!persistent) {
    for (int i = 0; i < FFieldDefs.Count(); ++i) {
      const TFieldDef& def = FFieldDefs[i];
      TField* f = NewField(def.DataType, this);
      // Skipping a definition still leaves every made field's index equal to its definition's
      // position, e.g. the third definition gives FFieldIndex 2 and FieldNo 3.
      if (!f) continue;
      f->FFieldName = def.Name;
      f->FSize = def.Size;
      f->FRequired = def.Required;
      f->FDynamic = true;
      f->FDataSet = this;
      f->FFieldIndex = i;
      FFields->Add(f);
    }
    return;
  }
  for (TField* f : FFields->FList) {
    int i = FFieldDefs.IndexOf(f->FieldName());
    // A raise here leaves earlier fields bound; Open's undo guard resets them through
    // UnbindFields.
    if (i < 0) DatabaseErrorFmt(dbconsts::SFieldNotFound, {f->FieldName()}, this);
    const TFieldDef& def = FFieldDefs[i];
    if (def.DataType != f->DataType())
      DatabaseErrorFmt(dbconsts::SFieldTypeMismatch,
                       {f->FieldName(), FieldTypeName(f->DataType()), FieldTypeName(def.DataType)}, this);
    f->FFieldIndex = i;
  }
}

void TDataSet::UnbindFields() {
  // Iterates a copy because Remove changes FFields->FList during the loop.
  std::vector<TField*> list = FFields->FList;
  for (TField* f : list) {
    if (f->FDynamic) {
      FFields->Remove(f);
      f->FDataSet = nullptr;
      f->Free();
    } else {
      // Persistent fields stay listed but, with index -1, read as Null through GetData.
      f->FFieldIndex = -1;
    }
  }
}

void TDataSet::GetFieldNames(TStringList* List) const {
  List->Clear();
  for (TField* f : FFields->FList) List->Add(f->FieldName());
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError(LoadResString(dbconsts::SDataSetClosed), this);
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError(LoadResString(dbconsts::SDataSetOpen), this);
}

void TDataSet::CheckBiDirectional() const {
  if (IsUniDirectional()) DatabaseError(LoadResString(dbconsts::SDataSetUnidirectional), this);
}

void TDataSet::CheckCanModify() const {
  if (!CanModify()) DatabaseError(LoadResString(dbconsts::SDataSetReadOnly), this);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  // Navigation never drops a pending edit silently: a modified buffer is posted (and Post may
  // raise), an unmodified one cancelled.
  if (FState == dsEdit || FState == dsInsert) {
    if (FModified) Post();
    else Cancel();
  }
}

void TDataSet::SetState(TDataSetState Value) {
  if (FState == Value) return;
  FState = Value;
  // Every real state change resets FModified; setting the same state again sends no event.
  FModified = false;
  DataEvent(deUpdateState);
}

void TDataSet::MoveTo(int Index) {
  // No bounds check; callers pass a valid index. Info carries the signed distance, e.g. moving
  // from 2 to 5 sends 3; a zero move sends nothing.
  int distance = Index - FCursor;
  FCursor = Index;
  if (distance != 0) DataEvent(deDataSetScroll, distance);
}

void TDataSet::First() {
  BeforeOperation(doFirst);
  CheckBrowseMode();
  FBof = true;
  FEof = FRecords.empty();
  // Bof is set even when already at 0, in which case no scroll event goes out.
  MoveTo(0);
}

void TDataSet::Next() {
  BeforeOperation(doNext);
  CheckBrowseMode();
  // MoveBy returns 0 without touching the flags on an empty dataset, so Eof is set here as well.
  if (MoveBy(1) == 0) FEof = true;
}

void TDataSet::Prior() {
  BeforeOperation(doPrior);
  CheckBiDirectional();
  CheckBrowseMode();
  if (MoveBy(-1) == 0) FBof = true;
}

void TDataSet::Last() {
  BeforeOperation(doLast);
  CheckBiDirectional();
  CheckBrowseMode();
  FEof = true;
  // An empty dataset ends with both flags set and the cursor at 0.
  FBof = FRecords.empty();
  MoveTo(FRecords.empty() ? 0 : RecordCount() - 1);
}

int TDataSet::MoveBy(int Distance) {
  if (Distance < 0) CheckBiDirectional();
  CheckBrowseMode();
  // Any pending edit has already been posted or cancelled before this early return.
  if (Distance == 0 || FRecords.empty()) return 0;
  // With 5 records, cursor 3 and Distance 4: target 4, moved 1 < 4, so Eof is set, Bof cleared and
  // 1 returned. Distance -10 from 3 gives target 0, moved -3, Bof set.
  int target = std::clamp(FCursor + Distance, 0, RecordCount() - 1);
  int moved = target - FCursor;
  if (Distance > 0 && moved < Distance) FEof = true;
  if (Distance < 0 && moved > Distance) FBof = true;
  if (moved > 0) FBof = false;
  if (moved < 0) FEof = false;
  MoveTo(target);
  return moved;
}

Variant TDataSet::ConvertValue(const Variant& Value, TFieldType DataType) {
  // IsClear covers Null and Empty, so both store as Null; unknown types pass through unconverted.
  if (Value.IsClear()) return Variant::Null();
  switch (DataType) {
    case ftString: return Value.AsString();
    case ftInteger: return Value.AsInteger();
    case ftLargeint: return Value.AsInt64();
    case ftFloat: return Value.AsFloat();
    case ftBoolean: return Value.AsBoolean();
    case ftDateTime: return Variant::FromDateTime(Value.AsDateTime());
    default: return Value;
  }
}

bool TDataSet::Matches(const Variant& Value, const Variant& Key, TFieldType Type, TLocateOptions Options) const {
  // Two nulls match; a null never matches a non-null.
  if (Key.IsNull() || Value.IsNull()) return Key.IsNull() && Value.IsNull();
  // Non-string fields compare by Variant equality; the options are ignored.
  if (Type != ftString) return Value == Key;
  const std::string& text = Value.AsString();
  const std::string& key = Key.AsString();
  if (Options.Contains(loPartialKey)) {
    // Partial keys are prefixes: "Smi" matches "Smith", but key "Smithers" fails the length check
    // against "Smith".
    if (text.size() < key.size()) return false;
    std::string head = text.substr(0, key.size());
    return Options.Contains(loCaseInsensitive) ? SameText(head, key) : head == key;
  }
  return Options.Contains(loCaseInsensitive) ? SameText(text, key) : text == key;
}

bool TDataSet::Locate(const std::string& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
  BeforeOperation(doLocate);
  CheckBiDirectional();
  CheckBrowseMode();
  // KeyFields names one field; the whole string is looked up as a single name.
  TField* field = FieldByName(KeyFields);
  // An unbound persistent field finds nothing and leaves the cursor where it is.
  if (field->FFieldIndex < 0) return false;
  Variant key = ConvertValue(KeyValues, field->DataType());
  std::size_t col = static_cast<std::size_t>(field->FFieldIndex);
  // Scans from the first record, so the earliest match wins.
  for (std::size_t i = 0; i < FRecords.size(); ++i) {
    if (Matches(FRecords[i][col], key, field->DataType(), Options)) {
      FBof = FEof = false;
      MoveTo(static_cast<int>(i));
      return true;
    }
  }
  return false;
}

void TDataSet::BeginInsert(int Index) {
  CheckBrowseMode();
  CheckCanModify();
  // One Null per definition plus the hidden values; FInsertIndex remembers where Post will put the
  // record.
  FEditBuffer.assign(static_cast<std::size_t>(FFieldDefs.Count() + FHiddenCount), Variant::Null());
  FInsertIndex = Index;
  SetState(dsInsert);
  DataEvent(deDataSetChange);
}

void TDataSet::Append() {
  BeforeOperation(doAppend);
  // Index RecordCount places the new record after the last one.
  BeginInsert(RecordCount());
}

void TDataSet::Insert() {
  BeforeOperation(doInsert);
  // The new record goes before the current one, taking its index.
  BeginInsert(FRecords.empty() ? 0 : FCursor);
}

void TDataSet::Edit() {
  BeforeOperation(doEdit);
  // Already editing or inserting: returns without raising.
  if (FState == dsEdit || FState == dsInsert) return;
  CheckActive();
  if (FRecords.empty()) {
    Insert();
    return;
  }
  CheckCanModify();
  GV_ASSERT(CursorOnRecord());
  // Field writes go into this copy; the stored record changes only on Post.
  FEditBuffer = FRecords[static_cast<std::size_t>(FCursor)];
  SetState(dsEdit);
  DataEvent(deRecordChange);
}

void TDataSet::Post() {
  BeforeOperation(doPost);
  CheckActive();
  if (FState != dsEdit && FState != dsInsert) return;
  // Required fields are checked before InternalPost; unbound fields are skipped.
  for (TField* f : FFields->FList)
    if (f->Required() && f->FFieldIndex >= 0 && FEditBuffer[static_cast<std::size_t>(f->FFieldIndex)].IsNull())
      DatabaseErrorFmt(dbconsts::SFieldRequired, {f->FieldName()}, this);
  // A copy, so InternalPost may rewrite it; if it raises, the buffer and state stay as they were.
  TRecordValues values = FEditBuffer;
  if (FState == dsInsert) {
    InternalPost(nullptr, values);
    GV_ASSERT(FInsertIndex >= 0 && static_cast<std::size_t>(FInsertIndex) <= FRecords.size());
    // Inserting at cursor 2 puts the record at index 2, shifts the old one to 3 and leaves the
    // cursor on the new one; links get deDataSetChange, not a scroll.
    FRecords.insert(FRecords.begin() + FInsertIndex, std::move(values));
    FCursor = FInsertIndex;
  } else {
    GV_ASSERT(CursorOnRecord());
    TRecordValues& rec = FRecords[static_cast<std::size_t>(FCursor)];
    // During InternalPost, Old is still the stored record, unchanged.
    InternalPost(&rec, values);
    rec = std::move(values);
  }
  FEditBuffer.clear();
  FBof = FEof = false;
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
}

void TDataSet::Cancel() {
  BeforeOperation(doCancel);
  // Outside edit or insert this does nothing; an edit touched only the buffer, so the stored
  // record is unchanged.
  if (FState != dsEdit && FState != dsInsert) return;
  FEditBuffer.clear();
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
}

void TDataSet::Delete() {
  BeforeOperation(doDelete);
  CheckActive();
  if (FState == dsInsert) {
    // Deleting an unposted insert just discards it.
    Cancel();
    return;
  }
  if (FRecords.empty()) DatabaseError(LoadResString(dbconsts::SDataSetEmpty), this);
  CheckCanModify();
  GV_ASSERT(CursorOnRecord());
  // The store is told first; if it raises, the record stays.
  InternalDelete(FRecords[static_cast<std::size_t>(FCursor)]);
  FRecords.erase(FRecords.begin() + FCursor);
  FEditBuffer.clear();
  // The cursor keeps its index, now the following record; with 3 records and cursor 2, deleting
  // leaves 2 records and cursor 1.
  FCursor = std::clamp(FCursor, 0, std::max(0, RecordCount() - 1));
  FBof = FCursor == 0;
  FEof = FRecords.empty();
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
}

void TDataSet::Refresh() {
  BeforeOperation(doRefresh);
  CheckBrowseMode();
  InternalRefresh();
  // InternalRefresh may change the record count, so the cursor is pulled back into range.
  FCursor = std::clamp(FCursor, 0, std::max(0, RecordCount() - 1));
  FBof = FCursor == 0;
  FEof = FRecords.empty();
  DataEvent(deDataSetChange);
}

void TDataSet::AddRecord(TRecordValues Values) {
  // resize pads short rows with Null and truncates long ones to definitions plus hidden values, so
  // FieldDefs and the hidden count must be set before records are added.
  Values.resize(static_cast<std::size_t>(FFieldDefs.Count() + FHiddenCount), Variant::Null());
  FRecords.push_back(std::move(Values));
}

// Rows are taken as given, without the resizing AddRecord does.
void TDataSet::ReplaceRecords(std::vector<TRecordValues> Records) { FRecords = std::move(Records); }

std::vector<TRecordValues> TDataSet::TakeRecords() { return std::exchange(FRecords, {}); }

void TDataSet::DisableControls() {
  // Calls nest; only the outermost records the state to compare against later.
  if (FDisableCount == 0) FDisableState = FState;
  ++FDisableCount;
}

void TDataSet::EnableControls() {
  if (FDisableCount == 0) return;
  // An unmatched EnableControls is ignored; only the call that brings the count to 0 notifies.
  if (--FDisableCount > 0) return;
  if (FDisableState != FState) DataEvent(deUpdateState);
  // A dataset closed while disabled sends only deUpdateState; one active throughout also gets
  // deDataSetChange.
  if (FDisableState != dsInactive && FState != dsInactive) DataEvent(deDataSetChange);
}

void TDataSet::DataEvent(TDataEvent Event, intptr_t Info) {
  // Events raised while disabled are dropped, not queued.
  if (FDisableCount > 0) return;
  // A handler may detach sources; those gone are skipped.
  FDataSources.ForEach([&](TDataSource* S) { S->DataEvent(Event, Info); });
}

void TDataSet::AddDataSource(TDataSource* Source) { FDataSources.Add(Source); }

void TDataSet::RemoveDataSource(TDataSource* Source) { FDataSources.Remove(Source); }

// ---------------------------------------------------------------------------------------------
// TDataSource

void TDataSource::Create(TComponent* AOwner) { TComponent::Create(AOwner); }

void TDataSource::Destroy() noexcept {
  // SetDataSource(nullptr) removes each link from FLinks, so the loop ends when the list is empty.
  SetDataSet(nullptr);
  while (TDataLink* l = FLinks.Last()) l->SetDataSource(nullptr);
  TComponent::Destroy();
}

void TDataSource::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  if (FDataSet) {
    // The links let go of the old dataset before they see the new one, even when both are
    // open, so nothing keeps using the old dataset's fields.
    FDataSet->RemoveDataSource(this);
    RemoveFreeNotification(FDataSet);
    FDataSet = nullptr;
    NotifyLinks();
  }
  FDataSet = Value;
  if (FDataSet) {
    FDataSet->AddDataSource(this);
    // FreeNotification makes the dataset's destruction reach Notification, which detaches this
    // source.
    FreeNotification(FDataSet);
    NotifyLinks();
  }
}

void TDataSource::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  // Links re-check Active through UpdateState, as a disabled source makes them inactive.
  NotifyLinks();
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSet) SetDataSet(nullptr);
}

void TDataSource::NotifyLinks() { DataEvent(deUpdateState, 0); }

void TDataSource::DataEvent(TDataEvent Event, intptr_t Info) {
  // A link's handler may detach links; those gone are skipped.
  FLinks.ForEach([&](TDataLink* L) { L->DataEvent(Event, Info); });
}

// ---------------------------------------------------------------------------------------------
// TDataLink

void TDataLink::Destroy() noexcept {
  // Going quietly: no ActiveChanged from a link being destroyed.
  FActive = false;
  // Clearing both flags first means the UpdateState inside SetDataSource sees no change and calls
  // neither callback.
  FEditing = false;
  SetDataSource(nullptr);
  TPersistent::Destroy();
}

void TDataLink::SetDataSource(TDataSource* Value) {
  if (Value == FDataSource) return;
  if (FDataSource) FDataSource->FLinks.Remove(this);
  FDataSource = Value;
  if (FDataSource) FDataSource->FLinks.Add(this);
  // Runs even for a null source, which makes the link inactive.
  UpdateState();
}

void TDataLink::UpdateState() {
  TDataSet* ds = DataSet();
  // Active is settled before editing, so on close ActiveChanged fires before EditingChanged.
  bool active = FDataSource && FDataSource->Enabled() && ds && ds->Active();
  if (active != FActive) {
    FActive = active;
    if (FActive) {
      // The window starts at the cursor, then FitWindow keeps it within the records.
      FFirstRecord = ds->FCursor;
      FitWindow();
    }
    ActiveChanged();
  }
  bool editing = FActive && ds && (ds->State() == dsEdit || ds->State() == dsInsert);
  if (editing != FEditing) {
    FEditing = editing;
    EditingChanged();
  }
}

int TDataLink::FitWindow() {
  TDataSet* ds = DataSet();
  int old = FFirstRecord;
  int cur = ds ? ds->FCursor : 0;
  // With BufferCount 5, window start 0 and cursor 7, the start becomes 3 and 3 is returned; cursor
  // 1 with start 3 moves it to 1 and returns -2.
  if (cur < FFirstRecord) FFirstRecord = cur;
  if (cur >= FFirstRecord + FBufferCount) FFirstRecord = cur - FBufferCount + 1;
  if (ds) FFirstRecord = std::clamp(FFirstRecord, 0, std::max(0, ds->RecordCount() - 1));
  return FFirstRecord - old;
}

void TDataLink::SetBufferCount(int Value) {
  // Values below 1 become 1.
  FBufferCount = std::max(1, Value);
  FitWindow();
}

int TDataLink::ActiveRecord() const {
  TDataSet* ds = DataSet();
  return FActive && ds ? ds->FCursor - FFirstRecord : 0;
}

void TDataLink::SetActiveRecord(int Value) {
  TDataSet* ds = DataSet();
  if (!FActive || !ds) return;
  // Cursor 10 with Value 2 gives start 8. Value is clamped to the window, and the start never goes
  // below 0, so cursor 1 with Value 3 gives start 0.
  FFirstRecord = ds->FCursor - std::clamp(Value, 0, FBufferCount - 1);
  FFirstRecord = std::max(0, FFirstRecord);
}

int TDataLink::RecordCount() const {
  TDataSet* ds = DataSet();
  if (!FActive || !ds) return 0;
  // With 3 records, start 1 and BufferCount 5 this gives 2; in insert state one more row is
  // counted for the unposted record, giving 3.
  int n = std::min(FBufferCount, ds->RecordCount() - FFirstRecord);
  if (ds->State() == dsInsert) n = std::min(FBufferCount, n + 1);
  return std::max(0, n);
}

void TDataLink::DataEvent(TDataEvent Event, intptr_t Info) {
  // Handled even while inactive, since this event is how a link becomes active; other events are
  // ignored until then.
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!FActive) return;
  switch (Event) {
    case deDataSetChange:
      FitWindow();
      DataSetChanged();
      break;
    // The distance passed is how far the window moved, not how far the cursor moved.
    case deDataSetScroll: DataSetScrolled(FitWindow()); break;
    case deRecordChange: RecordChanged(nullptr); break;
    // For field changes, Info carries the changed field's pointer.
    case deFieldChange: RecordChanged(reinterpret_cast<TField*>(Info)); break;
    default: break;
  }
}

}  // namespace vcl
