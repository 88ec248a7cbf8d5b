// Exceptions, resource strings, Format, string and number helpers, rounding.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <tembrel/platform/rtl/System.h>

namespace vcl {

// ---------------------------------------------------------------------------------------------
// Resource strings: a named entry of a string table. LoadResString returns the text, or the
// replacement installed for that name (translations).

struct TResourceString {
  const char* Name;
  const char* Text;
};

std::string LoadResString(const TResourceString& Res);
void SetResourceStringText(const std::string& Name, const std::string& Text);
void ResetResourceStrings();

// Messages of the platform itself.
namespace rtlconsts {
extern const TResourceString SListIndexError;      // "List index out of bounds (%d)"
extern const TResourceString SListCapacityError;   // "List capacity out of bounds (%d)"
extern const TResourceString SDuplicateString;     // "String list does not allow duplicates"
extern const TResourceString SSortedListError;     // "Operation not allowed on sorted list"
extern const TResourceString SAbstractError;       // "Abstract Error"
extern const TResourceString SAssignError;         // "Cannot assign a %s to a %s"
extern const TResourceString SInvalidInteger;      // "'%s' is not a valid integer value"
extern const TResourceString SInvalidFloat;        // "'%s' is not a valid floating point value"
extern const TResourceString SInvalidFormat;       // "Format '%s' invalid or incompatible with argument"
extern const TResourceString SArgumentMissing;     // "No argument for format '%s'"
extern const TResourceString SDateEncodeError;     // "Invalid argument to date encode"
extern const TResourceString STimeEncodeError;     // "Invalid argument to time encode"
extern const TResourceString SDuplicateName;       // "A component named %s already exists"
extern const TResourceString SInvalidName;         // "''%s'' is not a valid component name"
extern const TResourceString SFileOpenError;       // "Cannot open file \"%s\". %s"
extern const TResourceString SFileCreateError;     // "Cannot create file \"%s\". %s"
extern const TResourceString SFileNotFound;        // "File not found" (the reason in SFileOpenError)
}  // namespace rtlconsts

// ---------------------------------------------------------------------------------------------
// Exceptions. Thrown by value, caught by reference to Exception or a descendant.

class Exception : public std::exception {
public:
  explicit Exception(std::string Msg) : FMessage(std::move(Msg)) {}
  explicit Exception(const TResourceString& Res) : FMessage(LoadResString(Res)) {}
  const std::string& Message() const { return FMessage; }
  void SetMessage(std::string Msg) { FMessage = std::move(Msg); }
  const char* what() const noexcept override { return FMessage.c_str(); }
  virtual std::string ClassName() const { return "Exception"; }

private:
  std::string FMessage;
};

#define VCL_EXCEPTION(Name, Base)                                          \
  class Name : public Base {                                               \
  public:                                                                  \
    using Base::Base;                                                      \
    std::string ClassName() const override { return #Name; }               \
  }

VCL_EXCEPTION(EAbort, Exception);
VCL_EXCEPTION(EConvertError, Exception);
VCL_EXCEPTION(EListError, Exception);
VCL_EXCEPTION(EStringListError, Exception);
VCL_EXCEPTION(EAbstractError, Exception);
VCL_EXCEPTION(EComponentError, Exception);
VCL_EXCEPTION(EInvalidOperation, Exception);
VCL_EXCEPTION(EInvalidPointer, Exception);
VCL_EXCEPTION(EOutOfResources, Exception);
VCL_EXCEPTION(EInOutError, Exception);
VCL_EXCEPTION(EFOpenError, Exception);
VCL_EXCEPTION(EFCreateError, Exception);
VCL_EXCEPTION(EReadError, Exception);
VCL_EXCEPTION(EWriteError, Exception);
VCL_EXCEPTION(EOSError, Exception);
VCL_EXCEPTION(EAssertionFailed, Exception);
VCL_EXCEPTION(EInvalidCast, Exception);

// Raises EAbstractError, the class library's error for calling an abstract method.
[[noreturn]] void AbstractError();
// Raises EAbort: the silent exception.
[[noreturn]] void Abort();

// ---------------------------------------------------------------------------------------------
// Format: the class library's format strings (%d %u %x %s %f %g %e %n %m %p, with index,
// left-justify, width and precision, '*' taking an argument).

class TVarRec {
public:
  enum TKind { vtInteger, vtInt64, vtExtended, vtString, vtChar, vtBoolean, vtPointer };
  TVarRec(int v) : FKind(vtInteger), FInt(v) {}
  TVarRec(unsigned v) : FKind(vtInt64), FInt(v) {}
  TVarRec(long v) : FKind(vtInt64), FInt(v) {}
  TVarRec(long long v) : FKind(vtInt64), FInt(v) {}
  TVarRec(unsigned long v) : FKind(vtInt64), FInt(static_cast<int64_t>(v)) {}
  TVarRec(unsigned long long v) : FKind(vtInt64), FInt(static_cast<int64_t>(v)) {}
  TVarRec(double v) : FKind(vtExtended), FFloat(v) {}
  TVarRec(char v) : FKind(vtChar), FStr(1, v) {}
  TVarRec(bool v) : FKind(vtBoolean), FInt(v) {}
  TVarRec(const char* v) : FKind(vtString), FStr(v ? v : "") {}
  TVarRec(std::string v) : FKind(vtString), FStr(std::move(v)) {}
  TVarRec(std::string_view v) : FKind(vtString), FStr(v) {}
  TVarRec(const void* v) : FKind(vtPointer), FInt(reinterpret_cast<intptr_t>(v)) {}
  TKind Kind() const { return FKind; }
  int64_t AsInt() const { return FInt; }
  double AsFloat() const { return FFloat; }
  const std::string& AsString() const { return FStr; }

private:
  TKind FKind;
  int64_t FInt = 0;
  double FFloat = 0;
  std::string FStr;
};

std::string Format(const std::string& Fmt, std::initializer_list<TVarRec> Args);
std::string Format(const std::string& Fmt, const std::vector<TVarRec>& Args);
inline std::string Format(const TResourceString& Fmt, std::initializer_list<TVarRec> Args) {
  return Format(LoadResString(Fmt), Args);
}

// ---------------------------------------------------------------------------------------------
// Numbers and strings.

std::string IntToStr(int64_t Value);
std::string IntToHex(int64_t Value, int Digits);
int StrToInt(const std::string& S);                   // EConvertError when not an integer
int StrToIntDef(const std::string& S, int Default);
bool TryStrToInt(const std::string& S, int& Value);
int64_t StrToInt64(const std::string& S);
bool TryStrToInt64(const std::string& S, int64_t& Value);
// Shortest text that reads back to the same double ("%.15g" then "%.17g"), '.' as separator.
std::string FloatToStr(double Value);
double StrToFloat(const std::string& S);              // EConvertError when not a number
bool TryStrToFloat(const std::string& S, double& Value);

std::string Trim(const std::string& S);
std::string TrimLeft(const std::string& S);
std::string TrimRight(const std::string& S);
// ASCII case folding (the house rule for case-insensitive comparisons).
std::string UpperCase(const std::string& S);
std::string LowerCase(const std::string& S);
int CompareStr(const std::string& A, const std::string& B);   // ordinal, case-sensitive
int CompareText(const std::string& A, const std::string& B);  // ordinal, ASCII case folded
bool SameText(const std::string& A, const std::string& B);
bool StartsText(const std::string& SubText, const std::string& Text);
bool EndsText(const std::string& SubText, const std::string& Text);
// Position of the first occurrence of Sub in S, or std::string::npos.
std::size_t PosText(const std::string& Sub, const std::string& S);  // ASCII case folded
std::string StringReplace(const std::string& S, const std::string& Old, const std::string& New,
                          bool ReplaceAll = true, bool IgnoreCase = false);
std::string QuotedStr(const std::string& S);           // 'It''s'
std::string AnsiQuotedStr(const std::string& S, char Quote);
bool IsValidIdent(const std::string& Ident);
// Number of code points of a UTF-8 string.
std::size_t Utf8Length(const std::string& S);
// Splits S into code points (each a UTF-8 string).
std::vector<std::string> Utf8Chars(const std::string& S);

// ---------------------------------------------------------------------------------------------
// Rounding: Round goes to the nearest integer, an exact half to the even neighbour.

int64_t Round(double X);
int64_t Trunc(double X);
int64_t Floor(double X);
int64_t Ceil(double X);
double Frac(double X);
int MulDiv(int Number, int Numerator, int Denominator);  // rounded, -1 for a zero denominator

}  // namespace vcl
