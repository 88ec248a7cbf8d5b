// An item collection that offers ItemsEvents, whose connection point can be told to fail, and
// a fixture that owns one sink.
#pragma once

#include "GVOutEvents.h"
#include "GVTestBase.h"

namespace gvtest {

// A connection point for ItemsEvents whose Advise and Unadvise fail on demand through the two
// flags; with both clear it defers to TConnectionPoint.
class TFakePoint : public vcl::TConnectionPoint {
public:
  TFakePoint() : TConnectionPoint(ItemsEvents::Id) {}
  vcl::HRESULT Advise(vcl::IUnknown* Sink, vcl::DWORD* Cookie) override {
    return FailAdvise ? vcl::E_FAIL : TConnectionPoint::Advise(Sink, Cookie);
  }
  vcl::HRESULT Unadvise(vcl::DWORD Cookie) override {
    return FailUnadvise ? vcl::E_UNEXPECTED : TConnectionPoint::Unadvise(Cookie);
  }
  bool FailAdvise = false;
  bool FailUnadvise = false;
};

class TFakeItems : public vcl::TComObject<vcl::IConnectionPointContainer> {
public:
  // With HasPoint false there is no point, so FindConnectionPoint answers CONNECT_E_NOCONNECTION
  // for every interface.
  explicit TFakeItems(bool HasPoint = true) : FPoint(HasPoint ? new TFakePoint : nullptr) {}
  ~TFakeItems() override {
    // Sinks still advised when the collection goes are disconnected here.
    if (FPoint) FPoint->DisconnectAll();
  }
  vcl::HRESULT FindConnectionPoint(const vcl::IID& Iid, vcl::IConnectionPoint** Point) override {
    *Point = nullptr;
    // The out pointer is cleared first, so a failed lookup hands back null.
    if (!FPoint || !(Iid == FPoint->Iid())) return vcl::CONNECT_E_NOCONNECTION;
    // AddRef gives the caller a reference of its own alongside FPoint's.
    FPoint->AddRef();
    *Point = FPoint.Get();
    return vcl::S_OK;
  }
  TFakePoint* Point() const { return FPoint.Get(); }

private:
  vcl::TComPtr<TFakePoint> FPoint;
};

class SinkTest : public TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    Sink = Own(vcl::New<TGVOulookItemsEvents>(nullptr));
  }
  TGVOulookItemsEvents* Sink = nullptr;
};

}  // namespace gvtest
