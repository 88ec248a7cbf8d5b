/*
 * Implements Variant's conversions. Each As* accessor switches on VarType(), the index of the
 * active std::variant alternative, and reads that alternative with std::get. It then either
 * converts the value or ends in CastError, which throws EVariantTypeCastError naming the source
 * and target types. Number folds the three numeric kinds into a double for AsBoolean, AsFloat,
 * AsDateTime and equality. AsInteger reuses AsInt64 and narrows the result.
 */
#include "rtl/Variants.h"

#include <cmath>

namespace vcl {

namespace rtlconsts {
// The two %s are filled with the source and the target type names, in that order.
const TResourceString SVarTypeCouldNotConvert{"SVarTypeCouldNotConvert",
                                              "Could not convert variant of type (%s) into type (%s)"};
}

Variant Variant::Null() {
  Variant v;
  v.FValue = TNullValue{};
  return v;
}

Variant Variant::FromDateTime(TDateTime V) {
  Variant v;
  v.FValue = TDateValue{V};
  return v;
}

std::string VarTypeAsText(TVarType T) {
  // The array order follows TVarType, so the enum value is the index.
  static const char* const Names[] = {"Empty", "Null", "Boolean", "Integer", "Int64", "Double", "Date", "String"};
  return Names[T];
}

void Variant::CastError(TVarType To) const {
  // For example, reading Null as Boolean raises "Could not convert variant of type (Null) into
  // type (Boolean)".
  throw EVariantTypeCastError(Format(rtlconsts::SVarTypeCouldNotConvert, {VarTypeAsText(VarType()), VarTypeAsText(To)}));
}

bool Variant::IsNumber() const {
  TVarType t = VarType();
  return t == varInteger || t == varInt64 || t == varDouble;
}

double Variant::Number() const {
  switch (VarType()) {
    case varInteger: return std::get<Integer>(FValue);
    case varInt64: return static_cast<double>(std::get<Int64>(FValue));
    case varDouble: return std::get<double>(FValue);
    // Only the numeric kinds reach Number from the callers here.
    default: return 0;
  }
}

bool Variant::AsBoolean() const {
  switch (VarType()) {
    case varEmpty: return false;
    case varBoolean: return std::get<bool>(FValue);
    case varInteger:
    case varInt64:
    case varDouble: return Number() != 0;
    case varDate: return std::get<TDateValue>(FValue).V != 0;
    case varString: {
      const std::string& s = std::get<std::string>(FValue);
      // The words are matched with SameText first. After that, numeric text decides: "0" is false
      // and "2.5" is true. Any other text raises.
      if (SameText(s, "True")) return true;
      if (SameText(s, "False")) return false;
      double d;
      if (TryStrToFloat(s, d)) return d != 0;
      break;
    }
    default: break;
  }
  // Reached for Null and for unparsable strings; CastError never returns.
  CastError(varBoolean);
}

Int64 Variant::AsInt64() const {
  double d = 0;
  switch (VarType()) {
    case varEmpty: return 0;
    case varBoolean: return std::get<bool>(FValue) ? -1 : 0;
    case varInteger: return std::get<Integer>(FValue);
    case varInt64: return std::get<Int64>(FValue);
    case varDouble: d = std::get<double>(FValue); break;
    case varDate: d = std::get<TDateValue>(FValue).V; break;
    case varString: {
      const std::string& s = std::get<std::string>(FValue);
      Int64 i;
      // Integer text is tried first so large values stay exact and never pass through a double.
      // Float text such as "2.5" then goes on to the range check and Round.
      if (TryStrToInt64(s, i)) return i;
      if (!TryStrToFloat(s, d)) CastError(varInt64);
      break;
    }
    default: CastError(varInt64);
  }
  // Outside the range (or not a number): no silent wrap-around.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) CastError(varInt64);
  return Round(d);
}

Integer Variant::AsInteger() const {
  Int64 v;
  try {
    v = AsInt64();
  } catch (const EVariantTypeCastError&) {
    CastError(varInteger);
  }
  // For example, "3000000000" fits in Int64 but is over INT32_MAX, so it raises.
  if (v < INT32_MIN || v > INT32_MAX) CastError(varInteger);
  return static_cast<Integer>(v);
}

double Variant::AsFloat() const {
  switch (VarType()) {
    case varEmpty: return 0;
    case varBoolean: return std::get<bool>(FValue) ? -1 : 0;
    case varInteger:
    case varInt64:
    case varDouble: return Number();
    case varDate: return std::get<TDateValue>(FValue).V;
    case varString: {
      double d;
      if (TryStrToFloat(std::get<std::string>(FValue), d)) return d;
      break;
    }
    default: break;
  }
  CastError(varDouble);
}

TDateTime Variant::AsDateTime() const {
  switch (VarType()) {
    // Boolean has no case here, so it raises like Null does.
    case varEmpty: return 0;
    case varInteger:
    case varInt64:
    case varDouble: return Number();
    case varDate: return std::get<TDateValue>(FValue).V;
    case varString: {
      TDateTime d;
      if (TryISOToDateTime(std::get<std::string>(FValue), d)) return d;
      break;
    }
    default: break;
  }
  CastError(varDate);
}

std::string Variant::AsString() const {
  switch (VarType()) {
    // Null falls to the default case and raises; VarToStr checks IsClear first to avoid that.
    case varEmpty: return "";
    case varBoolean: return std::get<bool>(FValue) ? "True" : "False";
    case varInteger: return IntToStr(std::get<Integer>(FValue));
    case varInt64: return IntToStr(std::get<Int64>(FValue));
    case varDouble: return FloatToStr(std::get<double>(FValue));
    case varDate: return DateTimeToStr(std::get<TDateValue>(FValue).V);
    case varString: return std::get<std::string>(FValue);
    default: CastError(varString);
  }
}

bool Variant::operator==(const Variant& Other) const {
  // Mixed numeric kinds compare by value, so Integer 1 equals Double 1.0. Any other pair needs the
  // same alternative, so Integer 1 differs from String "1", while Null equals Null and Empty
  // equals Empty.
  if (IsNumber() && Other.IsNumber()) {
    if (VarType() == varDouble || Other.VarType() == varDouble) return Number() == Other.Number();
    // Both sides are integers here, so the comparison is exact with no rounding through double.
    return AsInt64() == Other.AsInt64();
  }
  return FValue == Other.FValue;
}

std::string VarToStr(const Variant& V) { return V.IsClear() ? std::string() : V.AsString(); }

}  // namespace vcl
