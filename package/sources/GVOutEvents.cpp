// The Outlook item-event sink and the counted stub that its connection point holds.
#include "GVOutEvents.h"

#include "GVConsts.h"
#include "GVVersion.h"
#include "classes/TypInfo.h"

using namespace vcl;

// ---------------------------------------------------------------------------------------------
// TGVItemsEventsStub: the sink's interfaces. Forwards to the sink until detached; then every
// call answers CO_E_OBJNOTCONNECTED.

class TGVItemsEventsStub : public TComObject<IDispatch> {
public:
  // Holds the sink by raw pointer with no reference on it, so the sink must call Detach before it
  // is freed. The IID is copied so the stub can answer the event interface by itself.
  TGVItemsEventsStub(TGVOulookItemsEvents* Sink, const IID& EventIID) : FSink(Sink), FEventIID(EventIID) {}
  void Detach() { FSink = nullptr; }

  HRESULT GetTypeInfoCount(UINT* Count) override {
    return FSink ? FSink->GetTypeInfoCount(Count) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT GetTypeInfo(UINT Index, LCID Locale, void** TypeInfo) override {
    return FSink ? FSink->GetTypeInfo(Index, Locale, TypeInfo) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT GetIDsOfNames(const IID& Iid, BSTR* Names, UINT NameCount, LCID Locale, DISPID* DispIds) override {
    return FSink ? FSink->GetIDsOfNames(Iid, Names, NameCount, Locale, DispIds) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT Invoke(DISPID DispId, const IID& Iid, LCID Locale, WORD Flags, DISPPARAMS* Params, VARIANT* Result,
                 EXCEPINFO* ExcepInfo, UINT* ArgErr) override {
    // Forwarding to the sink's Invoke is what turns a source's call into OnItemAdd, OnItemChange
    // or OnItemRemove.
    return FSink ? FSink->Invoke(DispId, Iid, Locale, Flags, Params, Result, ExcepInfo, ArgErr) : CO_E_OBJNOTCONNECTED;
  }

protected:
  // A request for the event interface gets this same IDispatch, which is what lets Advise accept
  // the stub; IUnknown and IDispatch are left to the base class.
  void* FindInterface(const IID& Iid) override {
    if (Iid == FEventIID) return static_cast<IDispatch*>(this);
    return TComObject<IDispatch>::FindInterface(Iid);
  }

private:
  TGVOulookItemsEvents* FSink;
  IID FEventIID;
};

// ---------------------------------------------------------------------------------------------
// TGVOulookItemsEvents

#if GV_SINK_ASSERTIONS
namespace {

// The assertion builds' checks raise the platform's assertion error.
[[noreturn]] void SinkCheckFailed(const char* What) {
  throw EAssertionFailed(std::string("Assertion failed: ") + What);
}

}  // namespace
#endif

void TGVOulookItemsEvents::Create(TComponent* AOwner) {
  TComponent::Create(AOwner);
  // Set before any stub exists, because Stub copies the IID when it first builds one and Connect
  // looks up the connection point by it.
  FIntfIID = ItemsEvents::Id;
}

void TGVOulookItemsEvents::Destroy() noexcept {
  // Disconnect runs first so Unadvise still reaches a live stub. DropStub then detaches whatever
  // stub remains, so a source still holding it reaches nothing once the component is freed.
  Disconnect();
  DropStub();
  TComponent::Destroy();
}

TGVItemsEventsStub* TGVOulookItemsEvents::Stub() {
  // Built lazily and reused. FStubRef holds the counted reference that keeps it alive, and FStub
  // is the typed pointer to the same object.
  if (!FStub) {
    FStub = new TGVItemsEventsStub(this, FIntfIID);
    FStubRef = TComPtr<IDispatch>(FStub);
  }
  return FStub;
}

void TGVOulookItemsEvents::DropStub() {
  if (!FStub) return;
  // Detached before the reference is released, so a stub the event source still holds forwards
  // nothing afterwards.
  FStub->Detach();
  FStub = nullptr;
  FStubRef.Reset();
}

void TGVOulookItemsEvents::Connect(IUnknown* Source) {
  // Checked before Disconnect, so a nil Source leaves an existing connection in place; assertion
  // builds raise EAssertionFailed instead of the connect error.
  if (!Source) {
#if GV_SINK_ASSERTIONS
    SinkCheckFailed("Source assigned");
#else
    throw Exception(Format(SOutlookConnectError, {Name(), LoadResString(SOutlookNoEventSource)}));
#endif
  }
  Disconnect();
  try {
    TComPtr<IConnectionPointContainer> container;
    OleCheck(Source->QueryInterface(IConnectionPointContainer::Id, reinterpret_cast<void**>(container.Out())));
    // FindConnectionPoint writes straight into the member, which is why the catch below clears it
    // when Advise then fails.
    OleCheck(container->FindConnectionPoint(FIntfIID, FConnectionPoint.Out()));
    DWORD cookie = 0;
    // The source is advised with the stub and never the component, so the source's references land
    // on the stub.
    OleCheck(FConnectionPoint->Advise(static_cast<IDispatch*>(Stub()), &cookie));
    // The cookie is kept only once Advise has succeeded; Disconnect hands it back to Unadvise.
    FCookie = cookie;
  } catch (const Exception& e) {
    FConnectionPoint.Reset();
    throw Exception(Format(SOutlookConnectError, {Name(), e.Message()}));
  }
  // Stored last, so Connected turns true only after every step has succeeded.
  FSource = TComPtr<IUnknown>(Source);
}

void TGVOulookItemsEvents::Disconnect() {
  if (!FSource) return;
  // A failed unadvise leaves the stub with the event source: detach it, so the source reaches
  // nothing, and give the next connection a fresh one.
  HRESULT r = FConnectionPoint ? FConnectionPoint->Unadvise(FCookie) : E_POINTER;
  if (FAILED(r)) DropStub();
  // Cleared even when Unadvise failed, so the sink ends not connected either way.
  FCookie = 0;
  FConnectionPoint.Reset();
  FSource.Reset();
}

HRESULT TGVOulookItemsEvents::QueryInterface(const IID& Iid, void** Obj) {
  if (!Obj) return E_POINTER;
  *Obj = nullptr;
  // Hands out the counted stub rather than the component, so every interface a client holds is one
  // the sink can detach. *Obj was nulled first, so a refusal leaves it null.
  if (Iid == IUnknown::Id || Iid == IDispatch::Id || Iid == FIntfIID) return Stub()->QueryInterface(Iid, Obj);
  return E_NOINTERFACE;
}

// Names are not resolved; callers must invoke by DISPID, which DoInvoke switches on.
HRESULT TGVOulookItemsEvents::GetIDsOfNames(const IID&, BSTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT TGVOulookItemsEvents::GetTypeInfo(UINT, LCID, void** TypeInfo) {
  // Clears the output before refusing, so the caller does not read a stale pointer.
  if (TypeInfo) *TypeInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT TGVOulookItemsEvents::GetTypeInfoCount(UINT* Count) {
  if (Count) *Count = 0;
  return E_NOTIMPL;
}

HRESULT TGVOulookItemsEvents::BuildDispArgMap(int32_t* Map, const DISPPARAMS& Params, UINT* ArgErr) {
#if GV_SINK_ASSERTIONS
  if (!Map) SinkCheckFailed("argument map assigned");
#else
  if (!Map) return E_POINTER;
#endif
  // Also refuses named arguments that lack their DISPID array, so the loop below never reads
  // through a null pointer.
  if (Params.cNamedArgs > Params.cArgs || (Params.cNamedArgs > 0 && !Params.rgdispidNamedArgs))
    return DISP_E_BADPARAMCOUNT;
  UINT count = Params.cArgs;
  // rgvarg holds arguments last-first, so positional parameter i sits at count-1-i. For example,
  // three positional arguments give Map {2, 1, 0}.
  for (UINT i = 0; i < count; ++i) Map[i] = static_cast<int32_t>(count - 1 - i);
  for (UINT j = 0; j < Params.cNamedArgs; ++j) {
    DISPID position = Params.rgdispidNamedArgs[j];
    // DISPID is signed, so negatives are rejected before the unsigned comparison; ArgErr reports
    // the index of the bad named argument.
    if (position < 0 || static_cast<UINT>(position) >= count) {
      if (ArgErr) *ArgErr = j;
      return DISP_E_PARAMNOTFOUND;
    }
    // Named values occupy rgvarg[0] onward in the order of rgdispidNamedArgs. For example, two
    // arguments with one named at DISPID 1 set Map[1] to 0, leaving Map {1, 0}.
    Map[position] = static_cast<int32_t>(j);
  }
  return S_OK;
}

HRESULT TGVOulookItemsEvents::Invoke(DISPID DispId, const IID& Iid, LCID Locale, WORD Flags, DISPPARAMS* Params,
                                     VARIANT* Result, EXCEPINFO* ExcepInfo, UINT* ArgErr) {
  // The event source's boundary: nothing raised here goes further.
  try {
    // Property gets and puts are refused by raising, so they come back as DISP_E_EXCEPTION
    // carrying the class name.
    if (!(Flags & DISPATCH_METHOD)) throw Exception(Format(SOutlookMethodsOnly, {ClassName()}));
    DISPPARAMS none;
    if (!Params) Params = &none;
    // A nonzero count with no argument array is refused before any argument is read.
    if (Params->cArgs > 0 && !Params->rgvarg) return E_POINTER;
    // A named argument needs a value of its own, even when no other argument came.
    if (Params->cNamedArgs > Params->cArgs) return DISP_E_BADPARAMCOUNT;
    std::vector<int32_t> map(Params->cArgs);
    // With no arguments BuildDispArgMap is skipped and DoInvoke gets an empty map.
    if (Params->cArgs > 0) {
      HRESULT r = BuildDispArgMap(map.data(), *Params, ArgErr);
      if (FAILED(r)) return r;
    }
    return DoInvoke(DispId, Iid, Locale, Flags, Params, map, Result, ExcepInfo, ArgErr);
  } catch (const std::exception& e) {
    // Passes the class name and the exception's message to FillExcepInfo together with
    // DISP_E_EXCEPTION, which the caller then returns.
    FillExcepInfo(ExcepInfo, ClassName(), e.what(), DISP_E_EXCEPTION);
    return DISP_E_EXCEPTION;
  }
}

HRESULT TGVOulookItemsEvents::DoInvoke(DISPID DispId, const IID&, LCID, WORD, DISPPARAMS* Params,
                                       const std::vector<int32_t>& ArgMap, VARIANT*, EXCEPINFO*, UINT* ArgErr) {
  switch (DispId) {
    case DISPID_ItemAdd:
    case DISPID_ItemChange: {
      // Add and change each take exactly one argument, and ArgMap[0] is its rgvarg index whether
      // it came positional or named.
      if (ArgMap.size() != 1) return DISP_E_BADPARAMCOUNT;
      const VARIANT& arg = Params->rgvarg[ArgMap[0]];
      if (arg.vt != VT_DISPATCH) {
        // ArgErr names the offending argument by its rgvarg index.
        if (ArgErr) *ArgErr = static_cast<UINT>(ArgMap[0]);
        return DISP_E_TYPEMISMATCH;
      }
      // OleCheck turns a failure code from the handler wrapper back into an exception for Invoke
      // to report.
      OleCheck(DispId == DISPID_ItemAdd ? DoItemAdd(arg.pdispVal) : DoItemChange(arg.pdispVal));
      return S_OK;
    }
    case DISPID_ItemRemove:
      if (!ArgMap.empty()) return DISP_E_BADPARAMCOUNT;
      OleCheck(DoItemRemove());
      return S_OK;
    // Unknown DISPIDs are refused without firing anything.
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

namespace {

// Runs a handler; S_OK, or the result code of the exception it raised.
template <class F> HRESULT Guarded(F Handler) {
  // An unassigned event is skipped and gives S_OK. catch (...) turns an exception of any type into
  // a result code through HandleSafeCallException rather than letting it leave the event call.
  try {
    Handler();
    return S_OK;
  } catch (...) {
    return HandleSafeCallException();
  }
}

}  // namespace

HRESULT TGVOulookItemsEvents::DoItemAdd(IDispatch* Item) {
  return Guarded([&] {
    if (OnItemAdd) OnItemAdd(this, Item);
  });
}

HRESULT TGVOulookItemsEvents::DoItemChange(IDispatch* Item) {
  return Guarded([&] {
    if (OnItemChange) OnItemChange(this, Item);
  });
}

HRESULT TGVOulookItemsEvents::DoItemRemove() {
  return Guarded([&] {
    if (OnItemRemove) OnItemRemove(this);
  });
}

// ---------------------------------------------------------------------------------------------
// Form-file metadata

namespace {

// The change event takes what the add event takes, so both share one C++ type; the change
// event is published under its own name, as an alias of that type.
struct TItemChangeTypeTag {};

TTypeInfo* ItemChangeTypeInfo() {
  // Keyed by a tag type of its own, so the change event gets type info distinct from the add
  // event's even though their C++ types are one; the signature is copied from that shared type.
  return TypeInfoFor(typeid(TItemChangeTypeTag), [](TTypeInfo& t) {
    t.Name = "TItemsEventsItemChangeEvent";
    t.Kind = tkMethod;
    t.Signature = TypeInfo<TItemsEventsItemChangeEvent>()->Signature;
  });
}

void RegisterOutlookEventClasses() {
  // The event types are registered before the class whose fields use them.
  RegisterEventType<TItemsEventsItemAddEvent>("TItemsEventsItemAddEvent");
  RegisterEventType<TItemsEventsItemRemoveEvent>("TItemsEventsItemRemoveEvent");
  // The .Type call follows OnItemChange, giving that field the alias type info instead of the
  // shared add-event type.
  DefineClass<TGVOulookItemsEvents, TComponent>()
      .Field("OnItemAdd", &TGVOulookItemsEvents::OnItemAdd)
      .Field("OnItemChange", &TGVOulookItemsEvents::OnItemChange)
      .Type(ItemChangeTypeInfo())
      .Field("OnItemRemove", &TGVOulookItemsEvents::OnItemRemove);
}

// Its constructor runs the registration once, during this file's static initialization.
const struct TRegistrar {
  TRegistrar() { RegisterOutlookEventClasses(); }
} Registrar;

}  // namespace
