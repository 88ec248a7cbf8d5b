/*
 * Provides the runtime helpers declared in SysUtils.h: a table of resource strings whose texts can
 * be replaced by name, a Format engine that renders the class library's format specifiers from
 * TVarRec arguments, integer and float parsing and printing, ASCII-only case folding and
 * comparison, UTF-8 code point splitting, and rounding. Conversion and format failures throw
 * EConvertError, and Format builds that message from a resource string, so replaced texts also
 * change the error messages. The only state is the process-wide map of replacement texts, which
 * LoadResString reads and SetResourceStringText and ResetResourceStrings change.
 */
#include "rtl/SysUtils.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace vcl {

// ---------------------------------------------------------------------------------------------
// Resource strings

namespace {
// A function-local static, so the map exists at its first use, even from other static
// initialisers. It maps resource names to replacement texts.
std::map<std::string, std::string>& Overrides() {
  static std::map<std::string, std::string> table;
  return table;
}
}  // namespace

std::string LoadResString(const TResourceString& Res) {
  auto& table = Overrides();
  // While no replacement is installed, this check skips the lookup and the string it would build
  // from Res.Name.
  if (!table.empty()) {
    auto it = table.find(Res.Name);
    if (it != table.end()) return it->second;
  }
  return Res.Text;
}

// Inserts or overwrites the text. Exceptions and Format calls made afterwards pick up the new
// text; exceptions already built keep the message they copied.
void SetResourceStringText(const std::string& Name, const std::string& Text) { Overrides()[Name] = Text; }
void ResetResourceStrings() { Overrides().clear(); }

namespace rtlconsts {
// Each entry pairs the lookup name used by SetResourceStringText with the default text. The
// %-texts take their arguments through Format.
const TResourceString SListIndexError{"SListIndexError", "List index out of bounds (%d)"};
const TResourceString SListCapacityError{"SListCapacityError", "List capacity out of bounds (%d)"};
const TResourceString SDuplicateString{"SDuplicateString", "String list does not allow duplicates"};
const TResourceString SSortedListError{"SSortedListError", "Operation not allowed on sorted list"};
const TResourceString SAbstractError{"SAbstractError", "Abstract Error"};
const TResourceString SAssignError{"SAssignError", "Cannot assign a %s to a %s"};
const TResourceString SInvalidInteger{"SInvalidInteger", "'%s' is not a valid integer value"};
const TResourceString SInvalidFloat{"SInvalidFloat", "'%s' is not a valid floating point value"};
const TResourceString SInvalidFormat{"SInvalidFormat", "Format '%s' invalid or incompatible with argument"};
const TResourceString SArgumentMissing{"SArgumentMissing", "No argument for format '%s'"};
const TResourceString SDateEncodeError{"SDateEncodeError", "Invalid argument to date encode"};
const TResourceString STimeEncodeError{"STimeEncodeError", "Invalid argument to time encode"};
const TResourceString SDuplicateName{"SDuplicateName", "A component named %s already exists"};
const TResourceString SInvalidName{"SInvalidName", "'%s' is not a valid component name"};
// The lookup name is the first field, "SFOpenError", so a replacement must use that name.
const TResourceString SFileOpenError{"SFOpenError", "Cannot open file \"%s\". %s"};
const TResourceString SFileCreateError{"SFCreateError", "Cannot create file \"%s\". %s"};
const TResourceString SFileNotFound{"SFileNotFound", "File not found"};
}  // namespace rtlconsts

void AbstractError() { throw EAbstractError(rtlconsts::SAbstractError); }
void Abort() { throw EAbort("Operation aborted"); }

// ---------------------------------------------------------------------------------------------
// Format

namespace {

// Formats one floating value for Format's e, f, g, n and m types. Prec is -1 when the format gave
// no precision, and each type then uses its own default. 'm' prints as 'f' does, with no currency
// sign.
std::string FormatFloat(char Type, double Value, int Prec) {
  char buf[512];
  switch (Type) {
    case 'f':
    case 'm':
      std::snprintf(buf, sizeof buf, "%.*f", Prec < 0 ? 2 : Prec, Value);
      return buf;
    case 'e':
      // For 'e', the precision counts significant digits, so snprintf gets one less: a precision
      // of 4 on 1234.0 gives "1.234E+03". The default of 14 yields 15 significant digits.
      std::snprintf(buf, sizeof buf, "%.*E", Prec < 0 ? 14 : (Prec > 0 ? Prec - 1 : 0), Value);
      return buf;
    case 'g':
      std::snprintf(buf, sizeof buf, "%.*G", Prec < 0 ? 15 : Prec, Value);
      return buf;
    case 'n': {
      // Digits come from the magnitude, and the sign is added back at the end, so the comma
      // grouping never sees a '-'.
      std::snprintf(buf, sizeof buf, "%.*f", Prec < 0 ? 2 : Prec, std::fabs(Value));
      std::string s = buf;
      std::size_t dot = s.find('.');
      std::string ip = s.substr(0, dot), fp = dot == std::string::npos ? "" : s.substr(dot);
      std::string grouped;
      // A comma goes before each digit that has a multiple of three digits after it. For "1234567"
      // that is before index 1 (six digits left) and index 4 (three left), which gives
      // "1,234,567".
      for (std::size_t i = 0; i < ip.size(); ++i) {
        if (i > 0 && (ip.size() - i) % 3 == 0) grouped += ',';
        grouped += ip[i];
      }
      return (Value < 0 ? "-" : "") + grouped + fp;
    }
  }
  // Reached only for a type other than the five handled above.
  return {};
}

}  // namespace

// Copies the list into a vector so that both overloads share one parser.
std::string Format(const std::string& Fmt, std::initializer_list<TVarRec> Args) {
  return Format(Fmt, std::vector<TVarRec>(Args));
}

std::string Format(const std::string& Fmt, const std::vector<TVarRec>& Args) {
  std::string out;
  std::size_t argIndex = 0;
  // Both errors quote the whole format text, not the failing specifier.
  auto invalid = [&]() -> EConvertError { return EConvertError(Format(rtlconsts::SInvalidFormat, {Fmt})); };
  auto nextArg = [&]() -> const TVarRec& {
    // Arguments are consumed left to right. An index specifier moves this cursor, so later
    // specifiers without an index continue after the indexed one.
    if (argIndex >= Args.size()) throw EConvertError(Format(rtlconsts::SArgumentMissing, {Fmt}));
    return Args[argIndex++];
  };
  for (std::size_t i = 0; i < Fmt.size(); ++i) {
    char c = Fmt[i];
    if (c != '%') {
      out += c;
      continue;
    }
    // A lone '%' at the end of the text is an error, and "%%" emits one percent sign.
    if (++i >= Fmt.size()) throw invalid();
    if (Fmt[i] == '%') {
      out += '%';
      continue;
    }
    // [index:] [-] [width] [.prec] type
    auto readNumber = [&](int& n) -> bool {
      // A '*' takes its value from the next argument, which must be of an integer kind. Otherwise
      // a run of decimal digits is read. When neither is present, the lambda returns false and
      // leaves n unchanged.
      if (Fmt[i] == '*') {
        const TVarRec& a = nextArg();
        if (a.Kind() != TVarRec::vtInteger && a.Kind() != TVarRec::vtInt64) throw invalid();
        n = static_cast<int>(a.AsInt());
        ++i;
        return true;
      }
      if (!std::isdigit(static_cast<unsigned char>(Fmt[i]))) return false;
      n = 0;
      while (i < Fmt.size() && std::isdigit(static_cast<unsigned char>(Fmt[i]))) n = n * 10 + (Fmt[i++] - '0');
      return true;
    };
    // Tries the leading number as an argument index, so "%1:s" reads argument 1. Without a
    // following ':', both the position and the argument cursor are rewound, which undoes any
    // argument a '*' took, and the number is parsed again as the width.
    int num = -1;
    std::size_t save = i;
    std::size_t saveArg = argIndex;
    // Format("%1:s %0:s %s", {"a", "b"}) gives "b a b": the last %s continues after index 0.
    if (readNumber(num) && i < Fmt.size() && Fmt[i] == ':') {
      argIndex = static_cast<std::size_t>(num);
      ++i;
    } else {
      i = save;
      argIndex = saveArg;
    }
    bool left = false;
    if (i < Fmt.size() && Fmt[i] == '-') {
      left = true;
      ++i;
    }
    // -1 means not given. A '.' with no number after it yields precision 0.
    int width = -1, prec = -1;
    if (i < Fmt.size()) readNumber(width);
    if (i < Fmt.size() && Fmt[i] == '.') {
      ++i;
      if (i >= Fmt.size() || !readNumber(prec)) prec = 0;
    }
    // Running out of text before the type letter is an error. The letter is lower-cased, so "%D"
    // acts as "%d".
    if (i >= Fmt.size()) throw invalid();
    char type = static_cast<char>(std::tolower(static_cast<unsigned char>(Fmt[i])));
    // Every type, including one that then rejects the argument's kind, consumes one argument here.
    const TVarRec& a = nextArg();
    std::string piece;
    bool isInt = a.Kind() == TVarRec::vtInteger || a.Kind() == TVarRec::vtInt64;
    switch (type) {
      case 'd':
      case 'u': {
        if (!isInt) throw invalid();
        int64_t v = a.AsInt();
        // For 'u', a 32-bit int argument is read as unsigned, so -1 prints as 4294967295. 64-bit
        // kinds still print signed.
        if (type == 'u' && a.Kind() == TVarRec::vtInteger) v = static_cast<uint32_t>(v);
        piece = std::to_string(v < 0 ? -v : v);
        // Precision zero-pads the digits, and the sign goes in front afterwards: "%.4d" of -42
        // gives "-0042".
        if (prec > 0 && static_cast<int>(piece.size()) < prec) piece.insert(0, prec - piece.size(), '0');
        if (v < 0) piece = "-" + piece;
        break;
      }
      case 'x': {
        if (!isInt) throw invalid();
        // A 32-bit argument prints as its 32-bit pattern, so -1 gives "FFFFFFFF". Digits are upper
        // case, and precision zero-pads as for 'd'.
        uint64_t v = a.Kind() == TVarRec::vtInteger ? static_cast<uint32_t>(a.AsInt()) : static_cast<uint64_t>(a.AsInt());
        char buf[32];
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
        piece = buf;
        if (prec > 0 && static_cast<int>(piece.size()) < prec) piece.insert(0, prec - piece.size(), '0');
        break;
      }
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm': {
        double v;
        // Integer arguments are not converted; only vtExtended, which the double constructor
        // makes, is accepted.
        if (a.Kind() == TVarRec::vtExtended) v = a.AsFloat();
        else throw invalid();
        piece = FormatFloat(type, v, prec);
        break;
      }
      case 's':
        // Takes strings and chars, and prints booleans as True or False. Precision cuts the text
        // to that many bytes: "%.3s" of "abcdef" gives "abc".
        if (a.Kind() == TVarRec::vtString || a.Kind() == TVarRec::vtChar) piece = a.AsString();
        else if (a.Kind() == TVarRec::vtBoolean) piece = a.AsInt() ? "True" : "False";
        else throw invalid();
        if (prec >= 0 && static_cast<std::size_t>(prec) < piece.size()) piece.resize(static_cast<std::size_t>(prec));
        break;
      case 'p': {
        char buf[32];
        // Prints AsInt as sixteen zero-padded upper-case hex digits.
        std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(a.AsInt()));
        piece = buf;
        break;
      }
      default:
        throw invalid();
    }
    // Width only pads and never truncates. A '-' flag puts the spaces after the text. A width of
    // zero or less, which '*' can supply, adds nothing.
    if (width > 0 && static_cast<int>(piece.size()) < width) {
      std::string pad(static_cast<std::size_t>(width) - piece.size(), ' ');
      piece = left ? piece + pad : pad + piece;
    }
    out += piece;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Numbers

std::string IntToStr(int64_t Value) { return std::to_string(Value); }

// Digits is a minimum, and larger values print all their digits. Negative values print their
// 64-bit pattern, so IntToHex(-1, 4) gives sixteen F's.
std::string IntToHex(int64_t Value, int Digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llX", Digits, static_cast<unsigned long long>(Value));
  return buf;
}

// Accepts surrounding white space, one sign, an optional "$" or "0x"/"0X" hex prefix after the
// sign, and at least one digit. Anything else fails without touching Value, including an empty
// text or a bare prefix.
bool TryStrToInt64(const std::string& S, int64_t& Value) {
  std::string t = Trim(S);
  if (t.empty()) return false;
  bool neg = false;
  std::size_t i = 0;
  if (t[0] == '-' || t[0] == '+') {
    neg = t[0] == '-';
    i = 1;
  }
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= t.size()) return false;
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    int d;
    char c = t[i];
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    // Rejects the digit before v * base + d would pass UINT64_MAX.
    if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  // Decimal texts must fit int64, with the negative side one larger so that "-9223372036854775808"
  // parses. Hex texts may use all 64 bits and wrap, so "$FFFFFFFFFFFFFFFF" gives -1.
  if (base == 10) {
    if (neg ? v > static_cast<uint64_t>(INT64_MAX) + 1 : v > static_cast<uint64_t>(INT64_MAX)) return false;
  }
  // Negation is done in unsigned arithmetic, which stays defined for the magnitude of INT64_MIN.
  Value = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  return true;
}

bool TryStrToInt(const std::string& S, int& Value) {
  int64_t v;
  if (!TryStrToInt64(S, v)) return false;
  // Values between INT32_MAX and UINT32_MAX pass only for texts containing '$', 'x' or 'X', and
  // are taken as their 32-bit pattern: "$FFFFFFFF" gives -1, while "4294967295" fails.
  if (v < INT32_MIN || v > UINT32_MAX) return false;
  if (v > INT32_MAX) {
    // Hexadecimal texts may name the full 32 bits.
    if (Trim(S).find_first_of("$xX") == std::string::npos) return false;
    v = static_cast<int32_t>(static_cast<uint32_t>(v));
  }
  Value = static_cast<int>(v);
  return true;
}

int StrToInt(const std::string& S) {
  int v;
  // The message quotes S as given, untrimmed.
  if (!TryStrToInt(S, v)) throw EConvertError(Format(rtlconsts::SInvalidInteger, {S}));
  return v;
}

// Any text TryStrToInt rejects, including an empty one, yields Default.
int StrToIntDef(const std::string& S, int Default) {
  int v;
  return TryStrToInt(S, v) ? v : Default;
}

int64_t StrToInt64(const std::string& S) {
  int64_t v;
  if (!TryStrToInt64(S, v)) throw EConvertError(Format(rtlconsts::SInvalidInteger, {S}));
  return v;
}

std::string FloatToStr(double Value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", Value);
  // 0.1 prints as "0.1" on the first try. A value that needs more than 15 significant digits to
  // read back gets 17, enough for any double.
  if (std::strtod(buf, nullptr) != Value) std::snprintf(buf, sizeof buf, "%.17g", Value);
  return buf;
}

bool TryStrToFloat(const std::string& S, double& Value) {
  std::string t = Trim(S);
  if (t.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  // The whole trimmed text must be consumed, so "1.5x" fails. Texts that strtod flags with ERANGE
  // also fail, as do texts that read as NaN or infinity.
  if (end != t.c_str() + t.size() || errno == ERANGE || std::isnan(v) || std::isinf(v)) return false;
  Value = v;
  return true;
}

double StrToFloat(const std::string& S) {
  double v;
  if (!TryStrToFloat(S, v)) throw EConvertError(Format(rtlconsts::SInvalidFloat, {S}));
  return v;
}

// ---------------------------------------------------------------------------------------------
// Strings

namespace {
// Every byte up to 0x20, control characters included, counts as white space for the trims.
bool IsSpace(char c) { return static_cast<unsigned char>(c) <= ' '; }
// Only ASCII letters change. Bytes of UTF-8 sequences pass through untouched, so folding never
// changes a string's length.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
}  // namespace

std::string Trim(const std::string& S) { return TrimLeft(TrimRight(S)); }

std::string TrimLeft(const std::string& S) {
  std::size_t i = 0;
  while (i < S.size() && IsSpace(S[i])) ++i;
  return S.substr(i);
}

std::string TrimRight(const std::string& S) {
  std::size_t n = S.size();
  while (n > 0 && IsSpace(S[n - 1])) --n;
  return S.substr(0, n);
}

std::string UpperCase(const std::string& S) {
  std::string r = S;
  for (char& c : r) c = Upper(c);
  return r;
}

std::string LowerCase(const std::string& S) {
  std::string r = S;
  for (char& c : r) c = Lower(c);
  return r;
}

int CompareStr(const std::string& A, const std::string& B) {
  // Normalises compare's result to -1, 0 or 1.
  int r = A.compare(B);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CompareText(const std::string& A, const std::string& B) {
  std::size_t n = std::min(A.size(), B.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Bytes are compared as unsigned after ASCII upper-casing, so "a" equals "A" and bytes above
    // 0x7F sort after all ASCII. When one text is a prefix of the other, the shorter sorts first.
    unsigned char a = static_cast<unsigned char>(Upper(A[i])), b = static_cast<unsigned char>(Upper(B[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

// The size test answers unequal lengths without a scan.
bool SameText(const std::string& A, const std::string& B) { return A.size() == B.size() && CompareText(A, B) == 0; }

bool StartsText(const std::string& SubText, const std::string& Text) {
  // An empty SubText always matches.
  return SubText.size() <= Text.size() && SameText(SubText, Text.substr(0, SubText.size()));
}

bool EndsText(const std::string& SubText, const std::string& Text) {
  return SubText.size() <= Text.size() && SameText(SubText, Text.substr(Text.size() - SubText.size()));
}

// Both sides are folded the same way, and folding keeps lengths, so the position found indexes S
// itself.
std::size_t PosText(const std::string& Sub, const std::string& S) { return UpperCase(S).find(UpperCase(Sub)); }

std::string StringReplace(const std::string& S, const std::string& Old, const std::string& New, bool ReplaceAll,
                          bool IgnoreCase) {
  // An empty Old would match at every position, so the text is returned unchanged.
  if (Old.empty()) return S;
  std::string hay = IgnoreCase ? UpperCase(S) : S;
  std::string needle = IgnoreCase ? UpperCase(Old) : Old;
  std::string out;
  std::size_t pos = 0;
  while (true) {
    // Matching runs on the folded copy while text is copied from S, which works because folding
    // keeps byte positions. Matches don't overlap and scanning resumes after each one, so New is
    // never rescanned: replacing "aa" with "b" in "aaa" gives "ba".
    std::size_t hit = hay.find(needle, pos);
    if (hit == std::string::npos) break;
    out.append(S, pos, hit - pos);
    out += New;
    pos = hit + Old.size();
    if (!ReplaceAll) break;
  }
  out.append(S, pos, std::string::npos);
  return out;
}

std::string AnsiQuotedStr(const std::string& S, char Quote) {
  std::string r(1, Quote);
  for (char c : S) {
    r += c;
    // Each quote inside S is doubled: It's becomes 'It''s'.
    if (c == Quote) r += c;
  }
  r += Quote;
  return r;
}

std::string QuotedStr(const std::string& S) { return AnsiQuotedStr(S, '\''); }

bool IsValidIdent(const std::string& Ident) {
  if (Ident.empty()) return false;
  // The first character must be an ASCII letter or underscore, and the rest letters, digits or
  // underscores. Any non-ASCII byte fails.
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!alpha(Ident[0])) return false;
  for (char c : Ident)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

std::size_t Utf8Length(const std::string& S) {
  std::size_t n = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx). The text is not validated.
  for (unsigned char c : S)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::vector<std::string> Utf8Chars(const std::string& S) {
  std::vector<std::string> r;
  // Each piece is one byte plus the continuation bytes after it. Malformed input still splits: a
  // stray continuation byte joins the piece before it, or starts one at the front.
  for (std::size_t i = 0; i < S.size();) {
    std::size_t j = i + 1;
    while (j < S.size() && (static_cast<unsigned char>(S[j]) & 0xC0) == 0x80) ++j;
    r.push_back(S.substr(i, j - i));
    i = j;
  }
  return r;
}

// ---------------------------------------------------------------------------------------------
// Rounding

int64_t Round(double X) { return static_cast<int64_t>(std::nearbyint(X)); }
// Trunc, Floor and Ceil differ for negatives: for -1.5 they give -1, -2 and -1.
int64_t Trunc(double X) { return static_cast<int64_t>(std::trunc(X)); }
int64_t Floor(double X) { return static_cast<int64_t>(std::floor(X)); }
int64_t Ceil(double X) { return static_cast<int64_t>(std::ceil(X)); }
// Keeps the sign of X: Frac(-1.25) is -0.25 and Frac(2.75) is 0.75.
double Frac(double X) { return X - std::trunc(X); }

// Uses a 64-bit product so the intermediate cannot overflow, and rounds the magnitude of the
// quotient half up: MulDiv(5, 1, 2) is 3 and MulDiv(-5, 1, 2) is -3. A result outside the int
// range also returns -1, the same as a zero denominator.
int MulDiv(int Number, int Numerator, int Denominator) {
  if (Denominator == 0) return -1;
  int64_t p = static_cast<int64_t>(Number) * Numerator;
  int64_t d = Denominator;
  bool neg = (p < 0) != (d < 0);
  int64_t ap = p < 0 ? -p : p, ad = d < 0 ? -d : d;
  int64_t q = (ap + ad / 2) / ad;  // halves away from zero, as the system function does
  int64_t r = neg ? -q : q;
  if (r > INT32_MAX || r < INT32_MIN) return -1;
  return static_cast<int>(r);
}

}  // namespace vcl
