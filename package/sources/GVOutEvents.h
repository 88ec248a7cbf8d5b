// TGVOulookItemsEvents: receives the events of one Outlook item collection through its
// connection point and fires OnItemAdd, OnItemChange and OnItemRemove.
//
// The owner frees the sink. The connection point holds a counted stub, not the sink: the sink
// detaches its stub when it disconnects or goes, and a detached stub forwards nothing, so the
// event source may outlive the sink (or fail to unadvise) without reaching a freed component.
#pragma once

#include <cstdint>
#include <vector>

#include "GVOutlook.h"
#include <tembrel/platform/classes/Classes.h>

// The add and change events take the same arguments and so share one C++ type; each is
// published under its own type name.
using TItemsEventsItemAddEvent = vcl::TEvent<void(vcl::TObject* Sender, vcl::IDispatch* Item)>;
using TItemsEventsItemChangeEvent = vcl::TEvent<void(vcl::TObject* Sender, vcl::IDispatch* Item)>;
using TItemsEventsItemRemoveEvent = vcl::TEvent<void(vcl::TObject* Sender)>;

class TGVItemsEventsStub;

class TGVOulookItemsEvents : public vcl::TComponent {
public:
  void Create(vcl::TComponent* AOwner) override;
  void Destroy() noexcept override;

  // Disconnects, then advises Source's ItemsEvents connection point. Raises Exception
  // "Unable to connect <Name>.\r<reason>" and stays not connected on failure; a nil Source is
  // refused before anything changes.
  void Connect(vcl::IUnknown* Source);
  // Unadvises (a failure is swallowed) and returns to not connected; nothing when not connected.
  void Disconnect();
  bool Connected() const { return static_cast<bool>(FSource); }
  vcl::DWORD Cookie() const { return FCookie; }

  // IUnknown, IDispatch and the event interface give the sink's counted stub; anything else
  // E_NOINTERFACE with *Obj = nullptr.
  vcl::HRESULT QueryInterface(const vcl::IID& Iid, void** Obj);
  virtual vcl::HRESULT GetIDsOfNames(const vcl::IID& Iid, vcl::BSTR* Names, vcl::UINT NameCount, vcl::LCID Locale,
                                     vcl::DISPID* DispIds);
  virtual vcl::HRESULT GetTypeInfo(vcl::UINT Index, vcl::LCID Locale, void** TypeInfo);
  virtual vcl::HRESULT GetTypeInfoCount(vcl::UINT* Count);
  // Fires the event of DispId. Never raises: an exception comes back as DISP_E_EXCEPTION with
  // its message in ExcepInfo; a bad argument list as DISP_E_BADPARAMCOUNT,
  // DISP_E_PARAMNOTFOUND or DISP_E_TYPEMISMATCH (ArgErr names the argument).
  virtual vcl::HRESULT Invoke(vcl::DISPID DispId, const vcl::IID& Iid, vcl::LCID Locale, vcl::WORD Flags,
                              vcl::DISPPARAMS* Params, vcl::VARIANT* Result, vcl::EXCEPINFO* ExcepInfo,
                              vcl::UINT* ArgErr);

  TItemsEventsItemAddEvent OnItemAdd;
  TItemsEventsItemChangeEvent OnItemChange;
  TItemsEventsItemRemoveEvent OnItemRemove;

protected:
  // Map[i] := the rgvarg index of parameter i (positional ones reversed, then each named
  // argument at its DISPID). Map holds Params.cArgs entries. DISP_E_BADPARAMCOUNT for more
  // named than all arguments, DISP_E_PARAMNOTFOUND for a named DISPID outside the call.
  static vcl::HRESULT BuildDispArgMap(int32_t* Map, const vcl::DISPPARAMS& Params, vcl::UINT* ArgErr);
  // One event call; raises EOleSysError for a handler's failure.
  virtual vcl::HRESULT DoInvoke(vcl::DISPID DispId, const vcl::IID& Iid, vcl::LCID Locale, vcl::WORD Flags,
                                vcl::DISPPARAMS* Params, const std::vector<int32_t>& ArgMap, vcl::VARIANT* Result,
                                vcl::EXCEPINFO* ExcepInfo, vcl::UINT* ArgErr);
  // Fire the event when assigned; S_OK, or the failure code of the handler's exception.
  vcl::HRESULT DoItemAdd(vcl::IDispatch* Item);
  vcl::HRESULT DoItemChange(vcl::IDispatch* Item);
  vcl::HRESULT DoItemRemove();

private:
  TGVItemsEventsStub* Stub();
  void DropStub();

  vcl::DWORD FCookie = 0;
  vcl::TComPtr<vcl::IConnectionPoint> FConnectionPoint;
  vcl::IID FIntfIID;
  vcl::TComPtr<vcl::IUnknown> FSource;  // set only while connected
  vcl::TComPtr<vcl::IDispatch> FStubRef;
  TGVItemsEventsStub* FStub = nullptr;  // FStubRef's object
};
