// Variant: a value of one of a few kinds, with Empty (never assigned) and Null (no value, as a
// database null) kept apart. A plain value type: copyable, comparable, no shared state.
//
// Conversions follow the class library: Empty reads as 0, False or ""; Null converts to
// nothing and raises EVariantTypeCastError; True reads as -1 as a number; strings are parsed
// (numbers in the C locale, date-times as ISO-8601 text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <tembrel/platform/rtl/DateUtils.h>
#include <tembrel/platform/rtl/SysUtils.h>

namespace vcl {

enum TVarType : uint8_t { varEmpty, varNull, varBoolean, varInteger, varInt64, varDouble, varDate, varString };

VCL_EXCEPTION(EVariantError, Exception);
VCL_EXCEPTION(EVariantTypeCastError, EVariantError);

namespace rtlconsts {
extern const TResourceString SVarTypeCouldNotConvert;  // "Could not convert variant of type (%s) into type (%s)"
}

class Variant {
public:
  Variant() = default;
  Variant(bool V) : FValue(V) {}
  Variant(int V) : FValue(static_cast<Integer>(V)) {}
  Variant(unsigned V) : FValue(static_cast<Int64>(V)) {}
  Variant(long V) : FValue(static_cast<Int64>(V)) {}
  Variant(long long V) : FValue(static_cast<Int64>(V)) {}
  Variant(double V) : FValue(V) {}
  Variant(const char* V) : FValue(std::string(V ? V : "")) {}
  Variant(std::string V) : FValue(std::move(V)) {}
  Variant(std::string_view V) : FValue(std::string(V)) {}

  static Variant Null();
  static Variant FromDateTime(TDateTime V);

  TVarType VarType() const { return static_cast<TVarType>(FValue.index()); }
  bool IsEmpty() const { return VarType() == varEmpty; }
  bool IsNull() const { return VarType() == varNull; }
  // Empty or Null.
  bool IsClear() const { return VarType() <= varNull; }

  bool AsBoolean() const;
  Integer AsInteger() const;
  Int64 AsInt64() const;
  double AsFloat() const;
  TDateTime AsDateTime() const;
  std::string AsString() const;

  // Same kind of value and same value; Integer, Int64 and Double compare by number.
  bool operator==(const Variant& Other) const;
  bool operator!=(const Variant& Other) const { return !(*this == Other); }

private:
  struct TNullValue {
    bool operator==(const TNullValue&) const { return true; }
  };
  struct TDateValue {
    TDateTime V;
    bool operator==(const TDateValue& o) const { return V == o.V; }
  };
  // The order of the alternatives is TVarType's.
  std::variant<std::monostate, TNullValue, bool, Integer, Int64, double, TDateValue, std::string> FValue;

  [[noreturn]] void CastError(TVarType To) const;
  bool IsNumber() const;
  double Number() const;
};

inline Variant Null() { return Variant::Null(); }
inline Variant Unassigned() { return Variant(); }
inline Variant VarFromDateTime(TDateTime V) { return Variant::FromDateTime(V); }
inline bool VarIsNull(const Variant& V) { return V.IsNull(); }
inline bool VarIsEmpty(const Variant& V) { return V.IsEmpty(); }
// The text of a value; Null and Empty give "".
std::string VarToStr(const Variant& V);
// "Empty", "Null", "Boolean", "Integer", "Int64", "Double", "Date", "String".
std::string VarTypeAsText(TVarType T);

}  // namespace vcl
