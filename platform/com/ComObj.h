// The automation layer: result codes, GUIDs, IUnknown/IDispatch, BSTR and VARIANT, interface
// pointers, late-bound calls by name, connection points and the class registry.
//
// Lifetimes. A COM object lives while it is referenced: TComObject counts AddRef/Release and
// deletes itself at zero. A component lives until its owner frees it. The two never share one
// object: a component that must be reachable as an interface hands out a small counted stub
// that points back at it; the component detaches the stub when it goes (or disconnects), and a
// detached stub answers CO_E_OBJNOTCONNECTED instead of forwarding. So whoever holds the stub
// may keep it as long as it likes, and the component is freed exactly when its owner says.
//
// Holding. An interface pointer is held in TComPtr<T>, which calls AddRef when it takes a
// pointer it does not own and Release when it lets go; raw pointers are only borrowed.
//
// Connections. A sink connects with IConnectionPoint::Advise and gets a cookie; the point holds
// a counted reference to the sink until Unadvise. When the sink goes first, it unadvises; when
// that fails, its stub is detached anyway, so the point still holds memory, never a dangling
// component. When the source goes first, its points release their sinks. Firing walks a copy of
// the connections, so a callback may advise or unadvise; a sink unadvised during the walk is not
// called afterwards, one advised during it is called from the next event on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <tembrel/platform/rtl/Lifetime.h>
#include <tembrel/platform/rtl/SysUtils.h>
#include <tembrel/platform/rtl/WinTypes.h>

namespace vcl {

// ---- result codes -------------------------------------------------------------------------

constexpr HRESULT MakeHResult(uint32_t Code) { return static_cast<HRESULT>(Code); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFF);
constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002);
constexpr HRESULT E_POINTER = MakeHResult(0x80004003);
constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHResult(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHResult(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHResult(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHResult(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHResult(0x80020006);
constexpr HRESULT DISP_E_BADVARTYPE = MakeHResult(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = MakeHResult(0x80020009);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHResult(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = MakeHResult(0x8002000F);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154);
constexpr HRESULT CONNECT_E_NOCONNECTION = MakeHResult(0x80040200);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeHResult(0x80040202);
constexpr HRESULT MK_E_UNAVAILABLE = MakeHResult(0x800401E3);
constexpr HRESULT CO_E_OBJNOTCONNECTED = MakeHResult(0x800401FD);

// The text of a result code ("Unspecified error", ...); unknown codes give their hex value.
std::string SysErrorMessage(HRESULT Code);

// ---- GUIDs --------------------------------------------------------------------------------

struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};
  friend constexpr bool operator==(const GUID& A, const GUID& B) {
    if (A.Data1 != B.Data1 || A.Data2 != B.Data2 || A.Data3 != B.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (A.Data4[i] != B.Data4[i]) return false;
    return true;
  }
};
using IID = GUID;
using CLSID = GUID;
constexpr GUID GUID_NULL{};
inline bool IsEqualGUID(const GUID& A, const GUID& B) { return A == B; }

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex.
std::string GUIDToString(const GUID& G);
// The inverse; EConvertError for any other text.
GUID StringToGUID(const std::string& S);

// ---- interfaces ---------------------------------------------------------------------------

using LCID = DWORD;
using DISPID = LONG;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using SCODE = LONG;
using BSTR = char16_t*;

struct IUnknown {
  static constexpr GUID Id{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  // S_OK and an added reference in *Obj, or E_NOINTERFACE and *Obj = nullptr.
  virtual HRESULT QueryInterface(const IID& Iid, void** Obj) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

protected:
  ~IUnknown() = default;
};

struct VARIANT;
struct DISPPARAMS;
struct EXCEPINFO;

constexpr WORD DISPATCH_METHOD = 1;
constexpr WORD DISPATCH_PROPERTYGET = 2;
constexpr WORD DISPATCH_PROPERTYPUT = 4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 8;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;

struct IDispatch : IUnknown {
  static constexpr GUID Id{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT GetTypeInfoCount(UINT* Count) = 0;
  virtual HRESULT GetTypeInfo(UINT Index, LCID Locale, void** TypeInfo) = 0;
  virtual HRESULT GetIDsOfNames(const IID& Iid, BSTR* Names, UINT NameCount, LCID Locale, DISPID* DispIds) = 0;
  // Arguments arrive in Params->rgvarg last first; the named ones (rgdispidNamedArgs) lead.
  virtual HRESULT Invoke(DISPID DispId, const IID& Iid, LCID Locale, WORD Flags, DISPPARAMS* Params,
                         VARIANT* Result, EXCEPINFO* ExcepInfo, UINT* ArgErr) = 0;

protected:
  ~IDispatch() = default;
};

struct IConnectionPoint : IUnknown {
  static constexpr GUID Id{0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  virtual HRESULT GetConnectionInterface(IID* Iid) = 0;
  // S_OK and a cookie; CONNECT_E_CANNOTCONNECT when Sink lacks the point's interface.
  virtual HRESULT Advise(IUnknown* Sink, DWORD* Cookie) = 0;
  // S_OK, or CONNECT_E_NOCONNECTION for a cookie that is not advised.
  virtual HRESULT Unadvise(DWORD Cookie) = 0;

protected:
  ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
  static constexpr GUID Id{0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  // S_OK and the point, or CONNECT_E_NOCONNECTION and *Point = nullptr.
  virtual HRESULT FindConnectionPoint(const IID& Iid, IConnectionPoint** Point) = 0;

protected:
  ~IConnectionPointContainer() = default;
};

// ---- interface pointers -------------------------------------------------------------------

template <class T> class TComPtr {
public:
  TComPtr() = default;
  TComPtr(std::nullptr_t) {}
  // Takes its own reference to P.
  explicit TComPtr(T* P) : FPtr(P) {
    if (FPtr) FPtr->AddRef();
  }
  TComPtr(const TComPtr& Other) : TComPtr(Other.FPtr) {}
  TComPtr(TComPtr&& Other) noexcept : FPtr(std::exchange(Other.FPtr, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  TComPtr(const TComPtr<U>& Other) : TComPtr(static_cast<T*>(Other.Get())) {}
  TComPtr& operator=(TComPtr Other) noexcept {
    std::swap(FPtr, Other.FPtr);
    return *this;
  }
  ~TComPtr() { Reset(); }

  // Adopts a reference the caller already owns (an out parameter's).
  static TComPtr Attach(T* P) {
    TComPtr R;
    R.FPtr = P;
    return R;
  }
  void Reset() {
    if (T* p = std::exchange(FPtr, nullptr)) p->Release();
  }
  // Gives up the reference without releasing it.
  [[nodiscard]] T* Detach() { return std::exchange(FPtr, nullptr); }
  // Releases the held reference and returns the slot for an out parameter.
  T** Out() {
    Reset();
    return &FPtr;
  }
  T* Get() const { return FPtr; }
  T* operator->() const { return FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }
  friend bool operator==(const TComPtr& A, const TComPtr& B) { return A.FPtr == B.FPtr; }

  // QueryInterface for U: an empty pointer when the object lacks it.
  template <class U> TComPtr<U> As() const {
    TComPtr<U> R;
    if (FPtr) FPtr->QueryInterface(U::Id, reinterpret_cast<void**>(R.Out()));
    return R;
  }

private:
  T* FPtr = nullptr;
};

// ---- errors -------------------------------------------------------------------------------

VCL_EXCEPTION(EOleError, Exception);

// A failure result raised as an exception.
class EOleSysError : public EOleError {
public:
  EOleSysError(std::string Msg, HRESULT Code) : EOleError(std::move(Msg)), FErrorCode(Code) {}
  HRESULT ErrorCode() const { return FErrorCode; }
  std::string ClassName() const override { return "EOleSysError"; }

private:
  HRESULT FErrorCode;
};

// A DISP_E_EXCEPTION from Invoke, with the server's message and source.
class EOleException : public EOleSysError {
public:
  EOleException(std::string Msg, HRESULT Code, std::string Source)
      : EOleSysError(std::move(Msg), Code), FSource(std::move(Source)) {}
  const std::string& Source() const { return FSource; }
  std::string ClassName() const override { return "EOleException"; }

private:
  std::string FSource;
};

// Raises EOleSysError with SysErrorMessage(Code).
[[noreturn]] void OleError(HRESULT Code);
// Raises for a failure code; returns a success code.
inline HRESULT OleCheck(HRESULT Code) {
  if (FAILED(Code)) OleError(Code);
  return Code;
}
// The result code for the exception being handled: an EOleSysError's own code, E_UNEXPECTED for
// any other. Call from a catch block.
HRESULT HandleSafeCallException();

// ---- BSTR ---------------------------------------------------------------------------------

// A length-prefixed UTF-16 string; nullptr is the empty string.
BSTR SysAllocString(const char16_t* S);
BSTR SysAllocStringLen(const char16_t* S, UINT Len);
void SysFreeString(BSTR S);
UINT SysStringLen(BSTR S);
// UTF-8 to a new BSTR; EConvertError for malformed UTF-8.
BSTR StringToOleStr(const std::string& S);
// A BSTR to UTF-8 (nullptr gives ""); EConvertError for an unpaired surrogate.
std::string OleStrToString(BSTR S);

// ---- VARIANT ------------------------------------------------------------------------------

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_NULL = 1;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_DATE = 7;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_DISPATCH = 9;
constexpr VARTYPE VT_ERROR = 10;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_UNKNOWN = 13;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

struct VARIANT {
  VARTYPE vt = VT_EMPTY;
  union {
    LONG lVal;
    VARIANT_BOOL boolVal;
    double date;
    BSTR bstrVal;
    IDispatch* pdispVal;
    IUnknown* punkVal;
    SCODE scode;
  };
  VARIANT() : lVal(0) {}
};

void VariantInit(VARIANT* V);
// Frees the string or releases the interface; leaves VT_EMPTY. S_OK, or DISP_E_BADVARTYPE.
HRESULT VariantClear(VARIANT* V);
// Clears Dest, then copies Source into it (a new string, an added reference).
HRESULT VariantCopy(VARIANT* Dest, const VARIANT* Source);

// A VARIANT that clears itself. The As* readers raise EInvalidCast for another type.
class TOleVariant {
public:
  TOleVariant() = default;
  TOleVariant(int Value);
  TOleVariant(bool Value);
  TOleVariant(const std::string& Value);
  TOleVariant(const char* Value) : TOleVariant(std::string(Value)) {}
  TOleVariant(IDispatch* Value);
  TOleVariant(IUnknown* Value);
  TOleVariant(const TOleVariant& Other);
  TOleVariant(TOleVariant&& Other) noexcept;
  TOleVariant& operator=(TOleVariant Other) noexcept;
  ~TOleVariant();

  static TOleVariant Null();
  static TOleVariant Date(double Value);
  // The omitted optional argument: VT_ERROR holding DISP_E_PARAMNOTFOUND.
  static TOleVariant Omitted();
  // Takes a copy of V.
  static TOleVariant FromVariant(const VARIANT& V);

  VARTYPE VarType() const { return FV.vt; }
  bool IsEmpty() const { return FV.vt == VT_EMPTY; }
  bool IsNull() const { return FV.vt == VT_NULL; }
  int AsInteger() const;
  bool AsBoolean() const;
  double AsDate() const;
  std::string AsString() const;
  // The held dispatch interface (VT_DISPATCH, or VT_UNKNOWN that has IDispatch); nullptr for
  // VT_EMPTY and VT_NULL.
  TComPtr<IDispatch> AsDispatch() const;
  const VARIANT& Raw() const { return FV; }
  // Gives up the value to a VARIANT the caller clears.
  VARIANT Detach();

private:
  VARIANT FV;
};

struct DISPPARAMS {
  VARIANT* rgvarg = nullptr;
  DISPID* rgdispidNamedArgs = nullptr;
  UINT cArgs = 0;
  UINT cNamedArgs = 0;
};

struct EXCEPINFO {
  WORD wCode = 0;
  BSTR bstrSource = nullptr;
  BSTR bstrDescription = nullptr;
  SCODE scode = 0;
};

// Fills Info with Source and Description (new strings) and scode.
void FillExcepInfo(EXCEPINFO* Info, const std::string& Source, const std::string& Description, HRESULT Code);
// Frees the strings of Info.
void ClearExcepInfo(EXCEPINFO* Info);

// ---- counted objects ----------------------------------------------------------------------

// Implements IUnknown for the interfaces I...: counts references, deletes itself at zero and
// answers QueryInterface for IUnknown, for each I and for IDispatch when an I derives from it.
// Made with new; the maker takes the first reference (TComPtr<X>(new X)).
template <class... I> class TComObject : public I... {
public:
  HRESULT QueryInterface(const IID& Iid, void** Obj) override {
    if (!Obj) return E_POINTER;
    *Obj = FindInterface(Iid);
    if (!*Obj) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++FRefCount; }
  ULONG Release() override {
    GV_ASSERT(FRefCount > 0);
    ULONG n = --FRefCount;
    if (n == 0) delete this;
    return n;
  }
  ULONG RefCount() const { return FRefCount; }

protected:
  TComObject() = default;
  virtual ~TComObject() = default;
  TComObject(const TComObject&) = delete;
  TComObject& operator=(const TComObject&) = delete;

  // The interface for Iid without a reference, or nullptr. Extend for further interfaces.
  virtual void* FindInterface(const IID& Iid) {
    void* r = nullptr;
    if (Iid == IUnknown::Id) r = static_cast<IUnknown*>(static_cast<First*>(this));
    ((r || !(Iid == I::Id) ? void() : void(r = static_cast<I*>(this))), ...);
    if (!r && Iid == IDispatch::Id) ((r ? void() : void(r = DispatchOf<I>())), ...);
    return r;
  }

private:
  using First = std::tuple_element_t<0, std::tuple<I...>>;
  template <class J> void* DispatchOf() {
    if constexpr (std::is_base_of_v<IDispatch, J>) return static_cast<IDispatch*>(static_cast<J*>(this));
    else return nullptr;
  }
  ULONG FRefCount = 0;
};

// ---- late binding: the server side --------------------------------------------------------

// An IDispatch whose members are registered by name (case-insensitive). A member gets its
// arguments in call order (the first argument first) and returns the call's value.
class TAutoObject : public TComObject<IDispatch> {
public:
  using TArgs = std::vector<TOleVariant>;
  using TMethod = std::function<TOleVariant(const TArgs& Args)>;

  HRESULT GetTypeInfoCount(UINT* Count) override;
  HRESULT GetTypeInfo(UINT Index, LCID Locale, void** TypeInfo) override;
  // S_OK with every name's DISPID, or DISP_E_UNKNOWNNAME with DISPID_UNKNOWN for unknown ones.
  HRESULT GetIDsOfNames(const IID& Iid, BSTR* Names, UINT NameCount, LCID Locale, DISPID* DispIds) override;
  // DISP_E_MEMBERNOTFOUND for an unknown DISPID or a kind of call the member lacks;
  // DISP_E_PARAMNOTFOUND for a named argument other than the put value; a member's exception
  // comes back as DISP_E_EXCEPTION with its message in ExcepInfo.
  HRESULT Invoke(DISPID DispId, const IID& Iid, LCID Locale, WORD Flags, DISPPARAMS* Params, VARIANT* Result,
                 EXCEPINFO* ExcepInfo, UINT* ArgErr) override;

protected:
  // A method or property read (Get, called for DISPATCH_METHOD and DISPATCH_PROPERTYGET) and an
  // optional property write (Put, its value last in Args).
  void DefineMember(const std::string& Name, TMethod Get, TMethod Put = nullptr);
  // The name reported as the source of a DISP_E_EXCEPTION.
  virtual std::string SourceName() const { return "TAutoObject"; }

private:
  struct TMember {
    std::string Name;
    TMethod Get;
    TMethod Put;
  };
  std::vector<TMember> FMembers;  // DISPID = index + 1
};

// ---- late binding: the client side --------------------------------------------------------

// Calls the member Name of Obj by name: GetIDsOfNames, then Invoke with Args in call order
// (passed reversed). Every failure raises: EOleException for DISP_E_EXCEPTION, EOleSysError
// for any other code, EOleError for a nil Obj.
TOleVariant DispatchInvoke(IDispatch* Obj, const std::string& Name, WORD Flags,
                           const std::vector<TOleVariant>& Args = {});
inline TOleVariant DispCall(IDispatch* Obj, const std::string& Name, const std::vector<TOleVariant>& Args = {}) {
  return DispatchInvoke(Obj, Name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, Args);
}
inline TOleVariant DispGet(IDispatch* Obj, const std::string& Name, const std::vector<TOleVariant>& Args = {}) {
  return DispatchInvoke(Obj, Name, DISPATCH_PROPERTYGET, Args);
}
// A property write: Value goes as the named DISPID_PROPERTYPUT argument.
void DispPut(IDispatch* Obj, const std::string& Name, const TOleVariant& Value);

// ---- connection points --------------------------------------------------------------------

// One outgoing interface of an event source: advised sinks, fired by DISPID.
class TConnectionPoint : public TComObject<IConnectionPoint> {
public:
  explicit TConnectionPoint(const IID& Iid) : FIid(Iid) {}
  HRESULT GetConnectionInterface(IID* Iid) override;
  HRESULT Advise(IUnknown* Sink, DWORD* Cookie) override;
  HRESULT Unadvise(DWORD Cookie) override;

  const IID& Iid() const { return FIid; }
  int ConnectionCount() const { return static_cast<int>(FSinks.size()); }
  // Calls Invoke(DispId, method) on every sink advised now, with Args in call order. A sink
  // unadvised meanwhile is skipped. Returns the first failure code, or S_OK.
  HRESULT Fire(DISPID DispId, const std::vector<TOleVariant>& Args = {});
  // Releases every sink (the source is going).
  void DisconnectAll() { FSinks.clear(); }

private:
  struct TSink {
    DWORD Cookie;
    TComPtr<IDispatch> Sink;
  };
  IID FIid;
  std::vector<TSink> FSinks;
  DWORD FNextCookie = 1;
};

// The container part of an event source: points by interface identifier.
class TConnectionPoints {
public:
  ~TConnectionPoints();
  // Adds a point for Iid and returns it (borrowed; the container holds it).
  TConnectionPoint* Add(const IID& Iid);
  HRESULT FindConnectionPoint(const IID& Iid, IConnectionPoint** Point);

private:
  std::vector<TComPtr<TConnectionPoint>> FPoints;
};

// ---- class registry -----------------------------------------------------------------------

using TClassFactoryFunc = std::function<TComPtr<IUnknown>()>;

// Makes Factory the maker of Clsid (replacing an earlier one).
void RegisterComClass(const CLSID& Clsid, TClassFactoryFunc Factory);
// Forgets the class and its running object.
void UnregisterComClass(const CLSID& Clsid);
bool IsComClassRegistered(const CLSID& Clsid);

constexpr DWORD CLSCTX_INPROC_SERVER = 1;
constexpr DWORD CLSCTX_LOCAL_SERVER = 4;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;

// A new object of the class, queried for Iid. REGDB_E_CLASSNOTREG for an unregistered class,
// CLASS_E_NOAGGREGATION for an outer object, E_NOINTERFACE when the object lacks Iid; *Obj is
// nullptr on failure.
HRESULT CoCreateInstance(const CLSID& Clsid, IUnknown* Outer, DWORD Context, const IID& Iid, void** Obj);
// The running object of the class. REGDB_E_CLASSNOTREG for an unregistered class,
// MK_E_UNAVAILABLE when none runs.
HRESULT GetActiveObject(const CLSID& Clsid, void* Reserved, IUnknown** Obj);
// Makes Obj the running object of a registered class (REGDB_E_CLASSNOTREG otherwise); the
// registry holds a reference until RevokeActiveObject.
HRESULT RegisterActiveObject(IUnknown* Obj, const CLSID& Clsid);
HRESULT RevokeActiveObject(const CLSID& Clsid);

// CoCreateInstance for IUnknown, raising on failure.
TComPtr<IUnknown> CreateComObject(const CLSID& Clsid);
// CreateComObject queried for IDispatch (the class library's CreateOleObject).
TComPtr<IDispatch> CreateOleObject(const CLSID& Clsid);

}  // namespace vcl
