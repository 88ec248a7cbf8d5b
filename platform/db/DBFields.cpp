/*
 * Implements the typed field objects of a dataset. Each field reads and writes one slot of its
 * dataset's edit buffer through GetData and SetData, and each subclass converts between that
 * slot's stored type and the other As accessors. The base accessors report an access error naming
 * the requested type, so a subclass overrides only the conversions it supports. Every setter ends
 * in SetData, which needs an edit or insert state, refuses read-only fields, marks the dataset
 * modified and sends a field-change event.
 */
#include <cmath>

#include "db/DB.h"

namespace vcl {

// ---------------------------------------------------------------------------------------------
// TField

void TField::Create(TComponent* AOwner) { TComponent::Create(AOwner); }

// Unlinks from the owning dataset's field list before the component teardown, so that list does
// not keep a pointer to this field.
void TField::Destroy() noexcept {
  if (FDataSet) {
    FDataSet->FFields->Remove(this);
    FDataSet = nullptr;
  }
  TComponent::Destroy();
}

void TField::SetFieldName(const std::string& Value) {
  // CheckInactive guards against renaming a field while its dataset is open.
  if (FDataSet) FDataSet->CheckInactive();
  FFieldName = Value;
}

void TField::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  // Both the old and the new dataset must be inactive, and the new one must not already have a
  // field of this name; all checks come before any list is changed.
  if (FDataSet) FDataSet->CheckInactive();
  if (Value) {
    Value->CheckInactive();
    if (Value->FindField(FFieldName)) DatabaseErrorFmt(dbconsts::SDuplicateFieldName, {FFieldName}, Value);
  }
  if (FDataSet) FDataSet->FFields->Remove(this);
  FDataSet = Value;
  if (FDataSet) FDataSet->FFields->Add(this);
}

const Variant& TField::NullValue() {
  // One shared null Variant, built on first use, for callers that need a reference to a null
  // value.
  static const Variant Null = Variant::Null();
  return Null;
}

void TField::SetData(Variant Value) {
  // Writes are accepted only into a bound field (index 0 or more) while the dataset is editing or
  // inserting.
  if (!FDataSet || FFieldIndex < 0 || (FDataSet->FState != dsEdit && FDataSet->FState != dsInsert))
    DatabaseError(LoadResString(dbconsts::SNotEditing), FDataSet);
  if (FReadOnly) DatabaseErrorFmt(dbconsts::SFieldReadOnly, {FFieldName}, FDataSet);
  FDataSet->FEditBuffer[static_cast<std::size_t>(FFieldIndex)] = std::move(Value);
  FDataSet->FModified = true;
  // The field's address travels as the event's integer argument, so listeners can tell which field
  // changed.
  FDataSet->DataEvent(deFieldChange, reinterpret_cast<intptr_t>(this));
}

void TField::AccessError(const char* TypeName) const {
  DatabaseErrorFmt(dbconsts::SFieldAccessError, {FFieldName, TypeName});
}

void TField::RangeError(double Value, double Min, double Max) const {
  DatabaseErrorFmt(dbconsts::SFieldRangeError, {Value, FFieldName, Min, Max});
}

// Default accessors: a field type that supports a conversion overrides it, and any other request
// reports an access error naming the requested type, e.g. AsBoolean on a float field names
// "Boolean".
std::string TField::AsString() const { AccessError("String"); }
void TField::SetAsString(const std::string&) { AccessError("String"); }
Integer TField::AsInteger() const { AccessError("Integer"); }
void TField::SetAsInteger(Integer) { AccessError("Integer"); }
Int64 TField::AsLargeInt() const { AccessError("Largeint"); }
void TField::SetAsLargeInt(Int64) { AccessError("Largeint"); }
double TField::AsFloat() const { AccessError("Float"); }
void TField::SetAsFloat(double) { AccessError("Float"); }
TDateTime TField::AsDateTime() const { AccessError("DateTime"); }
void TField::SetAsDateTime(TDateTime) { AccessError("DateTime"); }
bool TField::AsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBoolean(bool) { AccessError("Boolean"); }

Variant TField::AsVariant() const { return GetData(); }

void TField::SetAsVariant(const Variant& Value) {
  // A clear (empty) variant clears the field instead of being converted.
  if (Value.IsClear()) {
    Clear();
    return;
  }
  // A date-time outside the calendar is refused whatever the field keeps it as.
  if (Value.VarType() == varDate) CheckDateTime(Value.AsDateTime());
  // The variant is converted to the field's own stored type and handed to that typed setter, which
  // applies its own checks; e.g. an ftFloat field receives Value.AsFloat() through SetAsFloat.
  switch (FDataType) {
    case ftString: SetAsString(Value.AsString()); break;
    case ftInteger: SetAsInteger(Value.AsInteger()); break;
    case ftLargeint: SetAsLargeInt(Value.AsInt64()); break;
    case ftFloat: SetAsFloat(Value.AsFloat()); break;
    case ftBoolean: SetAsBoolean(Value.AsBoolean()); break;
    case ftDateTime: SetAsDateTime(Value.AsDateTime()); break;
    default: AccessError("Variant");
  }
}

// ---------------------------------------------------------------------------------------------
// TStringField

void TStringField::Create(TComponent* AOwner) {
  TField::Create(AOwner);
  SetDataType(ftString);
}

std::string TStringField::AsString() const {
  const Variant& v = GetData();
  return v.IsNull() ? std::string() : v.AsString();
}

void TStringField::SetAsString(const std::string& Value) {
  // A Size of 0 or less means no limit; the limit is compared with Utf8Length of the value, not
  // its byte count.
  if (Size() > 0 && Utf8Length(Value) > static_cast<std::size_t>(Size()))
    DatabaseErrorFmt(dbconsts::SFieldValueTooLong, {FieldName(), Size()}, DataSet());
  SetData(Value);
}

// A null field reads as 0 instead of parsing an empty string.
Integer TStringField::AsInteger() const { return IsNull() ? 0 : StrToInt(AsString()); }
void TStringField::SetAsInteger(Integer Value) { SetAsString(IntToStr(Value)); }
Int64 TStringField::AsLargeInt() const { return IsNull() ? 0 : StrToInt64(AsString()); }
void TStringField::SetAsLargeInt(Int64 Value) { SetAsString(IntToStr(Value)); }
double TStringField::AsFloat() const { return IsNull() ? 0 : StrToFloat(AsString()); }
void TStringField::SetAsFloat(double Value) { SetAsString(FloatToStr(Value)); }

TDateTime TStringField::AsDateTime() const {
  if (IsNull()) return 0;
  TDateTime d;
  std::string s = AsString();
  // Only ISO text is parsed, the form SetAsDateTime writes with DateTimeToISO.
  if (!TryISOToDateTime(s, d)) throw EConvertError(Format(dbconsts::SInvalidDateTime, {s}));
  return d;
}

void TStringField::SetAsDateTime(TDateTime Value) { SetAsString(DateTimeToISO(Value)); }

bool TStringField::AsBoolean() const {
  std::string s = AsString();
  // Only the first character decides: T, t, Y or y is true, and anything else is false, including
  // empty or null text; e.g. "yes" is true and "1" is false.
  return !s.empty() && (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
}

// Writes "T" or "F", which AsBoolean reads back.
void TStringField::SetAsBoolean(bool Value) { SetAsString(Value ? "T" : "F"); }

// ---------------------------------------------------------------------------------------------
// TIntegerField, TLargeintField

void TIntegerField::Create(TComponent* AOwner) {
  TField::Create(AOwner);
  SetDataType(ftInteger);
}

void TLargeintField::Create(TComponent* AOwner) {
  // Builds on the integer field's setup, then switches to ftLargeint and widens the accepted range
  // to the full 64-bit span.
  TIntegerField::Create(AOwner);
  SetDataType(ftLargeint);
  FMinValue = INT64_MIN;
  FMaxValue = INT64_MAX;
}

std::string TIntegerField::AsString() const { return IsNull() ? std::string() : IntToStr(AsLargeInt()); }

void TIntegerField::SetAsString(const std::string& Value) {
  // Empty text clears the field; any other text is parsed as 64-bit and range-checked by
  // SetAsLargeInt.
  if (Value.empty()) Clear();
  else SetAsLargeInt(StrToInt64(Value));
}

Int64 TIntegerField::AsLargeInt() const {
  const Variant& v = GetData();
  return v.IsNull() ? 0 : v.AsInt64();
}

Integer TIntegerField::AsInteger() const {
  Int64 v = AsLargeInt();
  // The 64-bit value is checked against the 32-bit span before narrowing, e.g. 3000000000 in a
  // Largeint field reports a range error here.
  if (v < INT32_MIN || v > INT32_MAX) RangeError(static_cast<double>(v), INT32_MIN, INT32_MAX);
  return static_cast<Integer>(v);
}

void TIntegerField::SetAsLargeInt(Int64 Value) {
  if (Value < FMinValue || Value > FMaxValue)
    RangeError(static_cast<double>(Value), static_cast<double>(FMinValue), static_cast<double>(FMaxValue));
  // An ftInteger field stores a 32-bit Integer, a Largeint field a 64-bit value.
  if (DataType() == ftInteger) SetData(static_cast<Integer>(Value));
  else SetData(Value);
}

void TIntegerField::SetAsInteger(Integer Value) { SetAsLargeInt(Value); }
double TIntegerField::AsFloat() const { return static_cast<double>(AsLargeInt()); }

void TIntegerField::SetAsFloat(double Value) {
  // The negated test makes NaN, which fails every comparison, report a range error too; the value
  // is then rounded, e.g. 2.6 stores 3.
  if (!(Value >= static_cast<double>(FMinValue) && Value <= static_cast<double>(FMaxValue)))
    RangeError(Value, static_cast<double>(FMinValue), static_cast<double>(FMaxValue));
  SetAsLargeInt(Round(Value));
}

// ---------------------------------------------------------------------------------------------
// TFloatField

void TFloatField::Create(TComponent* AOwner) {
  TField::Create(AOwner);
  SetDataType(ftFloat);
}

std::string TFloatField::AsString() const { return IsNull() ? std::string() : FloatToStr(AsFloat()); }

void TFloatField::SetAsString(const std::string& Value) {
  // Empty text clears the field instead of being parsed.
  if (Value.empty()) Clear();
  else SetAsFloat(StrToFloat(Value));
}

double TFloatField::AsFloat() const {
  const Variant& v = GetData();
  return v.IsNull() ? 0 : v.AsFloat();
}

void TFloatField::SetAsFloat(double Value) {
  // NaN and infinities are refused, so a float written through here is finite.
  if (!std::isfinite(Value)) throw EConvertError(Format(rtlconsts::SInvalidFloat, {FloatToStr(Value)}));
  SetData(Value);
}

Int64 TFloatField::AsLargeInt() const { return Variant(AsFloat()).AsInt64(); }

Integer TFloatField::AsInteger() const {
  double d = AsFloat();
  // The half-unit margins accept values that round into the 32-bit span, e.g. 2147483647.4, while
  // NaN fails both comparisons.
  if (!(d >= INT32_MIN - 0.5 && d <= INT32_MAX + 0.5)) RangeError(d, INT32_MIN, INT32_MAX);
  return Variant(d).AsInteger();
}

void TFloatField::SetAsInteger(Integer Value) { SetAsFloat(Value); }
void TFloatField::SetAsLargeInt(Int64 Value) { SetAsFloat(static_cast<double>(Value)); }

// ---------------------------------------------------------------------------------------------
// TBooleanField

void TBooleanField::Create(TComponent* AOwner) {
  TField::Create(AOwner);
  SetDataType(ftBoolean);
}

std::string TBooleanField::AsString() const {
  // Null reads as an empty string, which is distinct from "False".
  if (IsNull()) return "";
  return AsBoolean() ? "True" : "False";
}

void TBooleanField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  // Text is matched against the words True and False with StartsText; text that matches neither
  // reports an invalid boolean value.
  if (StartsText(Value, "True")) SetAsBoolean(true);
  else if (StartsText(Value, "False")) SetAsBoolean(false);
  else DatabaseErrorFmt(dbconsts::SInvalidBoolValue, {Value});
}

bool TBooleanField::AsBoolean() const {
  const Variant& v = GetData();
  // A null value reads as false.
  return !v.IsNull() && v.AsBoolean();
}

void TBooleanField::SetAsBoolean(bool Value) { SetData(Value); }

// ---------------------------------------------------------------------------------------------
// TDateTimeField

void TDateTimeField::Create(TComponent* AOwner) {
  TField::Create(AOwner);
  SetDataType(ftDateTime);
}

// Display text comes from DateTimeToStr, while SetAsString accepts only ISO text.
std::string TDateTimeField::AsString() const { return IsNull() ? std::string() : DateTimeToStr(AsDateTime()); }

void TDateTimeField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  TDateTime d;
  if (!TryISOToDateTime(Value, d)) throw EConvertError(Format(dbconsts::SInvalidDateTime, {Value}));
  SetAsDateTime(d);
}

TDateTime TDateTimeField::AsDateTime() const {
  const Variant& v = GetData();
  return v.IsNull() ? 0 : v.AsDateTime();
}

void TDateTimeField::SetAsDateTime(TDateTime Value) {
  // Every date-time write passes CheckDateTime, including writes that arrive through SetAsFloat
  // and SetAsString.
  CheckDateTime(Value);
  SetData(Variant::FromDateTime(Value));
}

// The float form is the TDateTime value itself, so SetAsFloat treats its argument as a date-time
// serial.
double TDateTimeField::AsFloat() const { return AsDateTime(); }
void TDateTimeField::SetAsFloat(double Value) { SetAsDateTime(Value); }

}  // namespace vcl
