/*
 * Implements a small in-process COM-style runtime. It covers HRESULT texts and exceptions, GUID
 * text conversion, length-prefixed BSTR strings converted to and from UTF-8, VARIANT ownership
 * through TOleVariant, late binding on both ends, connection points and a process-wide class
 * registry. On the client side, DispatchInvoke and DispPut go through Call, which resolves a name
 * with GetIDsOfNames and passes reversed VARIANT copies to Invoke. On the server side, TAutoObject
 * maps names to 1-based positions in FMembers and turns thrown exceptions into EXCEPINFO. A class
 * must be passed to RegisterComClass before CoCreateInstance or RegisterActiveObject can find it.
 */
#include "com/ComObj.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "rtl/Lifetime.h"
#include "rtl/Utf.h"

namespace vcl {

// ---- result codes -------------------------------------------------------------------------

std::string SysErrorMessage(HRESULT Code) {
  struct TEntry {
    HRESULT Code;
    const char* Text;
  };
  // Searched linearly; a code missing from the table falls back to the hex form below.
  static const TEntry Messages[] = {
      {S_OK, "The operation completed successfully"},
      {E_UNEXPECTED, "Catastrophic failure"},
      {E_NOTIMPL, "Not implemented"},
      {E_NOINTERFACE, "No such interface supported"},
      {E_POINTER, "Invalid pointer"},
      {E_FAIL, "Unspecified error"},
      {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation"},
      {E_INVALIDARG, "The parameter is incorrect"},
      {DISP_E_UNKNOWNINTERFACE, "Unknown interface"},
      {DISP_E_MEMBERNOTFOUND, "Member not found"},
      {DISP_E_PARAMNOTFOUND, "Parameter not found"},
      {DISP_E_TYPEMISMATCH, "Type mismatch"},
      {DISP_E_UNKNOWNNAME, "Unknown name"},
      {DISP_E_BADVARTYPE, "Bad variable type"},
      {DISP_E_EXCEPTION, "Exception occurred"},
      {DISP_E_BADPARAMCOUNT, "Invalid number of parameters"},
      {DISP_E_PARAMNOTOPTIONAL, "Parameter not optional"},
      {CLASS_E_NOAGGREGATION, "Class does not support aggregation (or class object is remote)"},
      {REGDB_E_CLASSNOTREG, "Class not registered"},
      {CONNECT_E_NOCONNECTION, "No connection for this connection ID"},
      {CONNECT_E_CANNOTCONNECT, "Cannot connect"},
      {MK_E_UNAVAILABLE, "Operation unavailable"},
      {CO_E_OBJNOTCONNECTED, "Object is not connected to server"},
  };
  for (const TEntry& e : Messages)
    if (e.Code == Code) return e.Text;
  // The cast to uint32_t keeps a failure code, whose high bit is set, from being formatted as a
  // negative number.
  return "Error " + IntToHex(static_cast<uint32_t>(Code), 8);
}

// Always throws; the exception keeps the code so that HandleSafeCallException can return it again.
void OleError(HRESULT Code) { throw EOleSysError(SysErrorMessage(Code), Code); }

// Must run inside a catch handler, because the bare throw rethrows the exception being handled. A
// success code carried by EOleSysError, or any other exception, becomes E_UNEXPECTED, so a caught
// exception is never reported as success.
HRESULT HandleSafeCallException() {
  try {
    throw;
  } catch (const EOleSysError& e) {
    return FAILED(e.ErrorCode()) ? e.ErrorCode() : E_UNEXPECTED;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

// ---- GUIDs --------------------------------------------------------------------------------

std::string GUIDToString(const GUID& G) {
  // The formatted GUID is 38 characters plus the terminator, which fits in 40.
  char buf[40];
  // Data4's first two bytes form the fourth group and its other six bytes form the last group.
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", G.Data1, G.Data2, G.Data3,
                G.Data4[0], G.Data4[1], G.Data4[2], G.Data4[3], G.Data4[4], G.Data4[5], G.Data4[6], G.Data4[7]);
  return buf;
}

GUID StringToGUID(const std::string& S) {
  // {8-4-4-4-12}: 38 characters; every other one a hex digit.
  static const char Pattern[] = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  // Declared to return GUID so that `return fail();` compiles, although it always throws
  // EConvertError.
  auto fail = [&]() -> GUID { throw EConvertError("'" + S + "' is not a valid GUID value"); };
  // sizeof Pattern - 1 is 38, which leaves out the terminator of Pattern.
  if (S.size() != sizeof Pattern - 1) return fail();
  // The pattern holds 32 X positions, so a string that passes the loop yields exactly 32 nibbles.
  // Hex digits of either case are accepted.
  std::vector<int> nibbles;
  for (size_t i = 0; i < S.size(); ++i) {
    char c = S[i];
    if (Pattern[i] != 'X') {
      if (c != Pattern[i]) return fail();
      continue;
    }
    int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (v < 0) return fail();
    nibbles.push_back(v);
  }
  size_t at = 0;
  // Consumes Count nibbles, most significant first; for example, the nibbles 1, A, 2, B give
  // 0x1A2B.
  auto take = [&](int Count) {
    uint32_t r = 0;
    for (int i = 0; i < Count; ++i) r = (r << 4) | static_cast<uint32_t>(nibbles[at++]);
    return r;
  };
  GUID g;
  g.Data1 = take(8);
  g.Data2 = static_cast<uint16_t>(take(4));
  g.Data3 = static_cast<uint16_t>(take(4));
  // The remaining 16 nibbles fill the eight Data4 bytes two at a time.
  for (uint8_t& b : g.Data4) b = static_cast<uint8_t>(take(2));
  return g;
}

// ---- BSTR ---------------------------------------------------------------------------------

// The length in code units sits in front of the text; the text ends with a zero.
BSTR SysAllocStringLen(const char16_t* S, UINT Len) {
  // The block holds the UINT length, then Len code units, then a terminator. With a 4-byte UINT
  // and Len 3, that is 4 + 4 * 2 = 12 bytes.
  auto* block = static_cast<char*>(std::malloc(sizeof(UINT) + (static_cast<size_t>(Len) + 1) * sizeof(char16_t)));
  // Allocation failure yields a null BSTR, and callers such as StringToOleStr pass it on.
  if (!block) return nullptr;
  std::memcpy(block, &Len, sizeof(UINT));
  auto* text = reinterpret_cast<char16_t*>(block + sizeof(UINT));
  // A null S gives a zero-filled string of Len units instead of copying.
  if (S) std::memcpy(text, S, Len * sizeof(char16_t));
  else std::memset(text, 0, Len * sizeof(char16_t));
  // The stored length is authoritative, so embedded zeros survive; the terminator only lets the
  // text be read as a zero-terminated string.
  text[Len] = 0;
  return text;
}

BSTR SysAllocString(const char16_t* S) {
  // A null input yields a null BSTR; otherwise units are counted up to the first zero.
  if (!S) return nullptr;
  UINT n = 0;
  while (S[n]) ++n;
  return SysAllocStringLen(S, n);
}

void SysFreeString(BSTR S) {
  // Steps back over the length prefix to the malloc'd block start, so only pointers from
  // SysAllocStringLen may be passed; null is ignored.
  if (S) std::free(reinterpret_cast<char*>(S) - sizeof(UINT));
}

UINT SysStringLen(BSTR S) {
  // A null BSTR counts as empty; otherwise the prefix is read, so embedded zeros are included in
  // the length.
  if (!S) return 0;
  UINT n;
  std::memcpy(&n, reinterpret_cast<char*>(S) - sizeof(UINT), sizeof(UINT));
  return n;
}

BSTR StringToOleStr(const std::string& S) {
  std::u16string out;
  for (size_t i = 0; i < S.size();) {
    char32_t cp = 0;
    // A return of 0 marks an invalid UTF-8 sequence. Each valid code point becomes one or two
    // UTF-16 units, and empty input yields an empty, non-null BSTR.
    const size_t n = DecodeUtf8(S, i, cp);
    if (n == 0) throw EConvertError("Invalid UTF-8 text");
    AppendUtf16(out, cp);
    i += n;
  }
  return SysAllocStringLen(out.data(), static_cast<UINT>(out.size()));
}

std::string OleStrToString(BSTR S) {
  // A null BSTR is read as empty text.
  const std::u16string_view text(S ? S : u"", SysStringLen(S));
  std::string out;
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    i += DecodeUtf16(text, i, cp);
    // A code point that is still a surrogate after decoding came from an unpaired half, which has
    // no UTF-8 form.
    if (IsSurrogate(cp)) throw EConvertError("Unpaired surrogate in UTF-16 text");
    AppendUtf8(out, cp);
  }
  return out;
}

// ---- VARIANT ------------------------------------------------------------------------------

void VariantInit(VARIANT* V) {
  // Only resets the tag and does not free anything, so it is used where ownership has already been
  // released or moved out.
  V->vt = VT_EMPTY;
  V->lVal = 0;
}

// Frees what the variant owns: BSTR text, or one interface reference. Tags that carry plain values
// need nothing freed. An unknown tag returns DISP_E_BADVARTYPE and leaves the variant untouched.
HRESULT VariantClear(VARIANT* V) {
  if (!V) return E_INVALIDARG;
  switch (V->vt) {
    case VT_BSTR: SysFreeString(V->bstrVal); break;
    case VT_DISPATCH:
      if (V->pdispVal) V->pdispVal->Release();
      break;
    case VT_UNKNOWN:
      if (V->punkVal) V->punkVal->Release();
      break;
    case VT_EMPTY:
    case VT_NULL:
    case VT_I4:
    case VT_DATE:
    case VT_ERROR:
    case VT_BOOL: break;
    default: return DISP_E_BADVARTYPE;
  }
  VariantInit(V);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* Dest, const VARIANT* Source) {
  if (!Dest || !Source) return E_INVALIDARG;
  // Without this early return, the clear below would free the source before it is copied.
  if (Dest == Source) return S_OK;
  // If clearing fails, Dest is left as it was.
  if (HRESULT r = VariantClear(Dest); FAILED(r)) return r;
  *Dest = *Source;
  switch (Source->vt) {
    // A null source BSTR has length 0, so the copy becomes an allocated empty string rather than
    // null.
    case VT_BSTR: Dest->bstrVal = SysAllocStringLen(Source->bstrVal, SysStringLen(Source->bstrVal)); break;
    case VT_DISPATCH:
      if (Dest->pdispVal) Dest->pdispVal->AddRef();
      break;
    case VT_UNKNOWN:
      if (Dest->punkVal) Dest->punkVal->AddRef();
      break;
    default: break;
  }
  return S_OK;
}

TOleVariant::TOleVariant(int Value) {
  FV.vt = VT_I4;
  FV.lVal = Value;
}
TOleVariant::TOleVariant(bool Value) {
  FV.vt = VT_BOOL;
  FV.boolVal = Value ? VARIANT_TRUE : VARIANT_FALSE;
}
TOleVariant::TOleVariant(const std::string& Value) {
  FV.bstrVal = StringToOleStr(Value);
  FV.vt = VT_BSTR;
}
// The variant holds its own reference, which the destructor gives back through VariantClear.
TOleVariant::TOleVariant(IDispatch* Value) {
  FV.vt = VT_DISPATCH;
  FV.pdispVal = Value;
  if (Value) Value->AddRef();
}
TOleVariant::TOleVariant(IUnknown* Value) {
  FV.vt = VT_UNKNOWN;
  FV.punkVal = Value;
  if (Value) Value->AddRef();
}
// Deep copy: BSTR text is duplicated and interface pointers are AddRef'd.
TOleVariant::TOleVariant(const TOleVariant& Other) { VariantCopy(&FV, &Other.FV); }
// The source is reset to empty, so only one of the two objects releases the payload.
TOleVariant::TOleVariant(TOleVariant&& Other) noexcept : FV(Other.FV) { VariantInit(&Other.FV); }
// Copy-and-swap: the by-value parameter takes the copy, and the old value is released when Other
// is destroyed.
TOleVariant& TOleVariant::operator=(TOleVariant Other) noexcept {
  std::swap(FV, Other.FV);
  return *this;
}
TOleVariant::~TOleVariant() { VariantClear(&FV); }

TOleVariant TOleVariant::Null() {
  TOleVariant v;
  v.FV.vt = VT_NULL;
  return v;
}
TOleVariant TOleVariant::Date(double Value) {
  TOleVariant v;
  v.FV.vt = VT_DATE;
  v.FV.date = Value;
  return v;
}
// A VT_ERROR holding DISP_E_PARAMNOTFOUND is the marker for an optional argument that was left
// out.
TOleVariant TOleVariant::Omitted() {
  TOleVariant v;
  v.FV.vt = VT_ERROR;
  v.FV.scode = DISP_E_PARAMNOTFOUND;
  return v;
}
TOleVariant TOleVariant::FromVariant(const VARIANT& V) {
  TOleVariant v;
  // Throws through OleError, so, for example, an unsupported tag surfaces as EOleSysError with
  // DISP_E_BADVARTYPE.
  if (HRESULT r = VariantCopy(&v.FV, &V); FAILED(r)) OleError(r);
  return v;
}

namespace {
// Marked noreturn so the As* accessors may end with this call and no return statement.
[[noreturn]] void InvalidCast() { throw EInvalidCast("Invalid variant type conversion"); }
}  // namespace

int TOleVariant::AsInteger() const {
  if (FV.vt == VT_I4) return FV.lVal;
  // Any nonzero boolVal gives -1, which matches VARIANT_TRUE's all-bits-set value.
  if (FV.vt == VT_BOOL) return FV.boolVal ? -1 : 0;
  InvalidCast();
}
bool TOleVariant::AsBoolean() const {
  // Any value other than VARIANT_FALSE counts as true.
  if (FV.vt == VT_BOOL) return FV.boolVal != VARIANT_FALSE;
  if (FV.vt == VT_I4) return FV.lVal != 0;
  InvalidCast();
}
double TOleVariant::AsDate() const {
  if (FV.vt == VT_DATE) return FV.date;
  InvalidCast();
}
std::string TOleVariant::AsString() const {
  // Empty converts to "" and VT_I4 is formatted as text; VT_NULL, VT_BOOL and other tags throw
  // EInvalidCast.
  if (FV.vt == VT_BSTR) return OleStrToString(FV.bstrVal);
  if (FV.vt == VT_EMPTY) return "";
  if (FV.vt == VT_I4) return IntToStr(FV.lVal);
  InvalidCast();
}
TComPtr<IDispatch> TOleVariant::AsDispatch() const {
  if (FV.vt == VT_DISPATCH) return TComPtr<IDispatch>(FV.pdispVal);
  // Empty and null variants give a null pointer rather than throwing.
  if (FV.vt == VT_EMPTY || FV.vt == VT_NULL) return nullptr;
  // An IUnknown is queried for IDispatch; if the query fails, the call falls through to the cast
  // error.
  if (FV.vt == VT_UNKNOWN && FV.punkVal) {
    TComPtr<IDispatch> d = TComPtr<IUnknown>(FV.punkVal).As<IDispatch>();
    if (d) return d;
  }
  InvalidCast();
}
// Ownership passes to the caller; the wrapper is left empty, so its destructor releases nothing.
VARIANT TOleVariant::Detach() {
  VARIANT v = FV;
  VariantInit(&FV);
  return v;
}

void FillExcepInfo(EXCEPINFO* Info, const std::string& Source, const std::string& Description, HRESULT Code) {
  // A null Info is ignored; otherwise any previous contents are freed before the new strings are
  // stored.
  if (!Info) return;
  ClearExcepInfo(Info);
  Info->bstrSource = StringToOleStr(Source);
  Info->bstrDescription = StringToOleStr(Description);
  Info->scode = Code;
}

// Info must be non-null, and its string fields must be null or BSTRs that it owns; every field is
// zeroed afterwards.
void ClearExcepInfo(EXCEPINFO* Info) {
  SysFreeString(Info->bstrSource);
  SysFreeString(Info->bstrDescription);
  *Info = EXCEPINFO{};
}

// ---- late binding: the server side --------------------------------------------------------

HRESULT TAutoObject::GetTypeInfoCount(UINT* Count) {
  // No type information is offered: the count is 0, and GetTypeInfo below answers E_NOTIMPL.
  if (!Count) return E_POINTER;
  *Count = 0;
  return S_OK;
}

HRESULT TAutoObject::GetTypeInfo(UINT, LCID, void** TypeInfo) {
  if (TypeInfo) *TypeInfo = nullptr;
  return E_NOTIMPL;
}

// A DISPID is a member's index plus 1, so 0 and negative ids never name a member. For members
// Caption and Visible, a name that SameText matches to Visible gets 2. Unmatched names get
// DISPID_UNKNOWN and make the whole call return DISP_E_UNKNOWNNAME, while the other names are
// still resolved.
HRESULT TAutoObject::GetIDsOfNames(const IID&, BSTR* Names, UINT NameCount, LCID, DISPID* DispIds) {
  if (NameCount > 0 && (!Names || !DispIds)) return E_POINTER;
  HRESULT result = S_OK;
  for (UINT i = 0; i < NameCount; ++i) {
    DispIds[i] = DISPID_UNKNOWN;
    std::string name = OleStrToString(Names[i]);
    for (size_t m = 0; m < FMembers.size(); ++m)
      if (SameText(FMembers[m].Name, name)) DispIds[i] = static_cast<DISPID>(m + 1);
    if (DispIds[i] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
  }
  return result;
}

HRESULT TAutoObject::Invoke(DISPID DispId, const IID&, LCID, WORD Flags, DISPPARAMS* Params, VARIANT* Result,
                            EXCEPINFO* ExcepInfo, UINT* ArgErr) {
  // Valid ids run from 1 to FMembers.size(), mirroring the numbering used by GetIDsOfNames.
  if (DispId < 1 || static_cast<size_t>(DispId) > FMembers.size()) return DISP_E_MEMBERNOTFOUND;
  const TMember& member = FMembers[static_cast<size_t>(DispId - 1)];
  DISPPARAMS none;
  if (!Params) Params = &none;
  if (Params->cArgs > 0 && !Params->rgvarg) return E_POINTER;
  if (Params->cNamedArgs > Params->cArgs || (Params->cNamedArgs > 0 && !Params->rgdispidNamedArgs))
    return DISP_E_BADPARAMCOUNT;
  bool put = (Flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  // Only a write's value may be named.
  if (Params->cNamedArgs > (put ? 1u : 0u) || (Params->cNamedArgs == 1 && Params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)) {
    if (ArgErr) *ArgErr = 0;
    return DISP_E_PARAMNOTFOUND;
  }
  const TMethod& method = put ? member.Put : member.Get;
  // A member without the needed handler, such as a property with no Put, is reported as not found.
  if (!method || (!put && !(Flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))) return DISP_E_MEMBERNOTFOUND;
  try {
    TArgs args;
    // Positional arguments arrive last first; a write's named value sits at index 0.
    for (UINT i = Params->cArgs; i > Params->cNamedArgs; --i) args.push_back(TOleVariant::FromVariant(Params->rgvarg[i - 1]));
    if (Params->cNamedArgs == 1) args.push_back(TOleVariant::FromVariant(Params->rgvarg[0]));
    TOleVariant value = method(args);
    if (Result) {
      // Whatever Result held is released before the handler's value is moved in.
      VariantClear(Result);
      *Result = value.Detach();
    }
    return S_OK;
  } catch (const std::exception& e) {
    FillExcepInfo(ExcepInfo, SourceName(), e.what(), DISP_E_EXCEPTION);
    return DISP_E_EXCEPTION;
  }
}

void TAutoObject::DefineMember(const std::string& Name, TMethod Get, TMethod Put) {
  // Members are only ever appended, so a member's DISPID, its position plus 1, stays stable.
  FMembers.push_back({Name, std::move(Get), std::move(Put)});
}

// ---- late binding: the client side --------------------------------------------------------

namespace {

TOleVariant Call(IDispatch* Obj, const std::string& Name, WORD Flags, const std::vector<TOleVariant>& Args,
                 bool NamedPut) {
  if (!Obj) throw EOleError("Automation call of '" + Name + "' on a nil object");
  BSTR name = StringToOleStr(Name);
  // Frees the name on every exit path, including the throws below.
  auto freeName = ScopeExit([&] { SysFreeString(name); });
  DISPID id = DISPID_UNKNOWN;
  HRESULT r = Obj->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id);
  // The member name is added to the system text so the failing lookup can be identified.
  if (FAILED(r)) throw EOleSysError(SysErrorMessage(r) + " '" + Name + "'", r);
  // Reversed copies: the first argument goes last.
  std::vector<VARIANT> args(Args.size());
  auto clearArgs = ScopeExit([&] {
    for (VARIANT& v : args) VariantClear(&v);
  });
  // IDispatch expects arguments last first: for Args (x, y, z), args becomes [z, y, x].
  for (size_t i = 0; i < Args.size(); ++i) OleCheck(VariantCopy(&args[Args.size() - 1 - i], &Args[i].Raw()));
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params;
  params.rgvarg = args.empty() ? nullptr : args.data();
  params.cArgs = static_cast<UINT>(args.size());
  // Marks the single value as the named DISPID_PROPERTYPUT argument, which TAutoObject::Invoke
  // accepts at index 0.
  if (NamedPut) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  TOleVariant result;
  VARIANT raw;
  EXCEPINFO info;
  // Frees any strings the server stored in info once the error has been built from them.
  auto clearInfo = ScopeExit([&] { ClearExcepInfo(&info); });
  UINT argErr = 0;
  r = Obj->Invoke(id, GUID_NULL, 0, Flags, &params, &raw, &info, &argErr);
  // The result is copied out before the error checks, and raw is freed right after.
  result = TOleVariant::FromVariant(raw);
  VariantClear(&raw);
  // The server's description is preferred over the generic text, and its scode over the Invoke
  // result when it is nonzero.
  if (r == DISP_E_EXCEPTION) {
    std::string msg = info.bstrDescription ? OleStrToString(info.bstrDescription) : SysErrorMessage(r);
    throw EOleException(msg, info.scode ? info.scode : r, OleStrToString(info.bstrSource));
  }
  // Any other failure goes to OleCheck.
  OleCheck(r);
  return result;
}

}  // namespace

TOleVariant DispatchInvoke(IDispatch* Obj, const std::string& Name, WORD Flags, const std::vector<TOleVariant>& Args) {
  return Call(Obj, Name, Flags, Args, false);
}

void DispPut(IDispatch* Obj, const std::string& Name, const TOleVariant& Value) {
  // A property write is one named argument carried by DISPATCH_PROPERTYPUT.
  Call(Obj, Name, DISPATCH_PROPERTYPUT, {Value}, true);
}

// ---- connection points --------------------------------------------------------------------

HRESULT TConnectionPoint::GetConnectionInterface(IID* Iid) {
  if (!Iid) return E_POINTER;
  *Iid = FIid;
  return S_OK;
}

HRESULT TConnectionPoint::Advise(IUnknown* Sink, DWORD* Cookie) {
  if (!Cookie) return E_POINTER;
  *Cookie = 0;
  if (!Sink) return E_POINTER;
  // The sink is called through IDispatch; it must also answer to the point's interface.
  TComPtr<IUnknown> probe;
  // The probe only tests support for FIid; the reference it gets is dropped at return.
  if (FAILED(Sink->QueryInterface(FIid, reinterpret_cast<void**>(probe.Out())))) return CONNECT_E_CANNOTCONNECT;
  TComPtr<IDispatch> disp = TComPtr<IUnknown>(Sink).As<IDispatch>();
  if (!disp) return CONNECT_E_CANNOTCONNECT;
  *Cookie = FNextCookie++;
  FSinks.push_back({*Cookie, std::move(disp)});
  return S_OK;
}

HRESULT TConnectionPoint::Unadvise(DWORD Cookie) {
  for (auto it = FSinks.begin(); it != FSinks.end(); ++it) {
    if (it->Cookie != Cookie) continue;
    // Released after the list is consistent: the sink's Release may call back in.
    TComPtr<IDispatch> sink = std::move(it->Sink);
    FSinks.erase(it);
    return S_OK;
  }
  // An unknown cookie, or one already unadvised, is reported here.
  return CONNECT_E_NOCONNECTION;
}

HRESULT TConnectionPoint::Fire(DISPID DispId, const std::vector<TOleVariant>& Args) {
  // Keep this point alive: a callback may drop the source's last reference.
  TComPtr<TConnectionPoint> self(this);
  // Iterating over a copy keeps the loop valid if a callback calls Advise or Unadvise. Sinks
  // advised during the fire are not called this round.
  std::vector<TSink> snapshot = FSinks;
  std::vector<VARIANT> args(Args.size());
  auto clearArgs = ScopeExit([&] {
    for (VARIANT& v : args) VariantClear(&v);
  });
  // Arguments are converted once, in reverse order, and shared by every sink.
  for (size_t i = 0; i < Args.size(); ++i) OleCheck(VariantCopy(&args[Args.size() - 1 - i], &Args[i].Raw()));
  HRESULT first = S_OK;
  for (const TSink& s : snapshot) {
    bool advised = false;
    // A sink removed by an earlier callback in this fire is skipped.
    for (const TSink& now : FSinks) advised = advised || now.Cookie == s.Cookie;
    if (!advised) continue;
    DISPPARAMS params;
    params.rgvarg = args.empty() ? nullptr : args.data();
    params.cArgs = static_cast<UINT>(args.size());
    EXCEPINFO info;
    // The result pointer is null, so anything a sink returns is discarded.
    HRESULT r = s.Sink->Invoke(DispId, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &info, nullptr);
    ClearExcepInfo(&info);
    // Every sink is still called, but only the first failure is returned.
    if (FAILED(r) && SUCCEEDED(first)) first = r;
  }
  return first;
}

TConnectionPoints::~TConnectionPoints() {
  // Points handed out by FindConnectionPoint can outlive this container, so each one is
  // disconnected here.
  for (auto& p : FPoints) p->DisconnectAll();
}

// The container holds the reference; the returned pointer is borrowed. Duplicate IIDs are allowed,
// and lookups find the first one.
TConnectionPoint* TConnectionPoints::Add(const IID& Iid) {
  FPoints.push_back(TComPtr<TConnectionPoint>(new TConnectionPoint(Iid)));
  return FPoints.back().Get();
}

HRESULT TConnectionPoints::FindConnectionPoint(const IID& Iid, IConnectionPoint** Point) {
  if (!Point) return E_POINTER;
  *Point = nullptr;
  for (auto& p : FPoints) {
    if (p->Iid() == Iid) {
      // The caller receives its own reference and must release it.
      p->AddRef();
      *Point = p.Get();
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

// ---- class registry -----------------------------------------------------------------------

namespace {

struct TGuidLess {
  // A byte-wise order is enough for the map; it does not follow textual GUID order.
  bool operator()(const GUID& A, const GUID& B) const { return std::memcmp(&A, &B, sizeof(GUID)) < 0; }
};

struct TClassEntry {
  TClassFactoryFunc Factory;
  TComPtr<IUnknown> Active;
};

// A function-local static builds the registry on first use, whatever order other files' static
// objects are initialised in.
std::map<CLSID, TClassEntry, TGuidLess>& Classes() {
  static std::map<CLSID, TClassEntry, TGuidLess> classes;
  return classes;
}

}  // namespace

// Registering again replaces the factory but keeps any running object.
void RegisterComClass(const CLSID& Clsid, TClassFactoryFunc Factory) { Classes()[Clsid].Factory = std::move(Factory); }

void UnregisterComClass(const CLSID& Clsid) {
  auto it = Classes().find(Clsid);
  if (it == Classes().end()) return;
  // The running object is released after the registry is consistent again.
  TClassEntry gone = std::move(it->second);
  Classes().erase(it);
}

bool IsComClassRegistered(const CLSID& Clsid) { return Classes().count(Clsid) > 0; }

// Checks run in order: the out pointer, registration, then aggregation. The context argument is
// ignored. Factory exceptions become HRESULTs, and a null product becomes E_OUTOFMEMORY.
HRESULT CoCreateInstance(const CLSID& Clsid, IUnknown* Outer, DWORD, const IID& Iid, void** Obj) {
  if (!Obj) return E_POINTER;
  *Obj = nullptr;
  auto it = Classes().find(Clsid);
  if (it == Classes().end() || !it->second.Factory) return REGDB_E_CLASSNOTREG;
  if (Outer) return CLASS_E_NOAGGREGATION;
  TComPtr<IUnknown> made;
  try {
    made = it->second.Factory();
  } catch (...) {
    return HandleSafeCallException();
  }
  if (!made) return E_OUTOFMEMORY;
  // The final QueryInterface decides whether the requested interface is supported; the local
  // reference is dropped on return.
  return made->QueryInterface(Iid, Obj);
}

HRESULT GetActiveObject(const CLSID& Clsid, void*, IUnknown** Obj) {
  if (!Obj) return E_POINTER;
  *Obj = nullptr;
  // The class must be registered; with no running object registered, the result is
  // MK_E_UNAVAILABLE.
  auto it = Classes().find(Clsid);
  if (it == Classes().end()) return REGDB_E_CLASSNOTREG;
  if (!it->second.Active) return MK_E_UNAVAILABLE;
  *Obj = TComPtr<IUnknown>(it->second.Active).Detach();
  return S_OK;
}

HRESULT RegisterActiveObject(IUnknown* Obj, const CLSID& Clsid) {
  if (!Obj) return E_POINTER;
  auto it = Classes().find(Clsid);
  if (it == Classes().end()) return REGDB_E_CLASSNOTREG;
  // The object's identity: the IUnknown that QueryInterface gives.
  TComPtr<IUnknown> identity = TComPtr<IUnknown>(Obj).As<IUnknown>();
  if (!identity) return E_NOINTERFACE;
  // A previous running object is moved into old, so it is released only after the entry holds the
  // new one.
  TComPtr<IUnknown> old = std::move(it->second.Active);
  it->second.Active = std::move(identity);
  return S_OK;
}

HRESULT RevokeActiveObject(const CLSID& Clsid) {
  auto it = Classes().find(Clsid);
  if (it == Classes().end()) return REGDB_E_CLASSNOTREG;
  if (!it->second.Active) return MK_E_UNAVAILABLE;
  // The registered object is released when old goes out of scope.
  TComPtr<IUnknown> old = std::move(it->second.Active);
  return S_OK;
}

TComPtr<IUnknown> CreateComObject(const CLSID& Clsid) {
  TComPtr<IUnknown> r;
  // The throwing counterparts of CoCreateInstance: failures go through OleCheck instead of being
  // returned.
  OleCheck(CoCreateInstance(Clsid, nullptr, CLSCTX_SERVER, IUnknown::Id, reinterpret_cast<void**>(r.Out())));
  return r;
}

TComPtr<IDispatch> CreateOleObject(const CLSID& Clsid) {
  TComPtr<IDispatch> r;
  OleCheck(CoCreateInstance(Clsid, nullptr, CLSCTX_SERVER, IDispatch::Id, reinterpret_cast<void**>(r.Out())));
  return r;
}

}  // namespace vcl
