/*
 * Tests the COM layer: reference counting and QueryInterface on TComObject, GUID text, UTF-8 to
 * BSTR conversion, variants, HRESULT errors, late binding by member name through TAutoObject,
 * connection points and the class and active-object registry. TProbe and TCalendar raise the
 * shared Alive counter in their constructors and lower it in their destructors. SetUp sets it to
 * zero; TearDown unregisters CLSID_Probe and expects it to be zero again, so every test must
 * release every counted object it made, including those held by connection points or the registry.
 */
#include "com/ComObj.h"

#include <gtest/gtest.h>

#include "GVTestBase.h"

using namespace vcl;

namespace {

constexpr GUID IID_Probe{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID CLSID_Probe{0xCAFE0001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

// Id gives the interface its identity, as IUnknown::Id and IConnectionPoint::Id do in the tests
// below.
struct IProbe : IUnknown {
  static constexpr GUID Id = IID_Probe;
  virtual int Value() = 0;
};

// Counts living TProbe and TCalendar objects; the leak check in TearDown reads it.
int Alive = 0;

// An object that counts its living instances.
class TProbe : public TComObject<IProbe, IDispatch> {
public:
  TProbe() { ++Alive; }
  ~TProbe() override { --Alive; }
  int Value() override { return 7; }
  HRESULT GetTypeInfoCount(UINT* Count) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, BSTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  // Records each DispId and then runs OnCall; connection points reach a sink through this, so
  // Fire(5) shows up as Calls {5}.
  HRESULT Invoke(DISPID DispId, const IID&, LCID, WORD, DISPPARAMS* Params, VARIANT*, EXCEPINFO*, UINT*) override {
    Calls.push_back(DispId);
    if (OnCall) OnCall(DispId);
    return S_OK;
  }
  std::vector<DISPID> Calls;
  // Lets a test run code in the middle of a Fire, such as advising or unadvising sinks.
  std::function<void(DISPID)> OnCall;
};

class ComTest : public gvtest::TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    Alive = 0;
  }
  void TearDown() override {
    // Unregistering first keeps a registration made by one test out of the next.
    UnregisterComClass(CLSID_Probe);
    EXPECT_EQ(Alive, 0) << "a counted object leaked";
    TGVTest::TearDown();
  }
};

TEST_F(ComTest, ReferenceCountsFreeAtTheLastRelease) {
  TProbe* raw = new TProbe;
  TComPtr<IProbe> a(raw);
  // Wrapping the new object gives a count of exactly 1.
  EXPECT_EQ(raw->RefCount(), 1u);
  {
    TComPtr<IProbe> b = a;
    TComPtr<IProbe> c = std::move(b);
    EXPECT_FALSE(b);
    // The copy added a reference and the move did not: a and c hold the two references, and b is
    // left empty.
    EXPECT_EQ(raw->RefCount(), 2u);
  }
  EXPECT_EQ(raw->RefCount(), 1u);
  // Detach hands out the reference without releasing it, so the object stays alive at a count of
  // 1.
  IProbe* out = a.Detach();
  EXPECT_EQ(Alive, 1);
  // Attach adopts that reference without adding one, so the count is still 1 and Reset frees the
  // object.
  TComPtr<IProbe> adopted = TComPtr<IProbe>::Attach(out);
  EXPECT_EQ(raw->RefCount(), 1u);
  adopted.Reset();
  EXPECT_EQ(Alive, 0);
}

TEST_F(ComTest, QueryInterfaceRules) {
  TComPtr<IProbe> probe(new TProbe);
  // Every interface, and IUnknown is one identity.
  TComPtr<IUnknown> unk1 = probe.As<IUnknown>();
  TComPtr<IDispatch> disp = probe.As<IDispatch>();
  ASSERT_TRUE(unk1 && disp);
  EXPECT_EQ(disp.As<IUnknown>(), unk1);
  EXPECT_EQ(disp.As<IProbe>()->Value(), 7);
  // probe, unk1 and disp each hold one reference; the temporaries returned by As have already
  // released theirs.
  EXPECT_EQ(static_cast<TProbe*>(probe.Get())->RefCount(), 3u);
  // An unknown interface clears the out pointer.
  void* out = &out;
  EXPECT_EQ(probe->QueryInterface(IConnectionPoint::Id, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // A null out pointer gives E_POINTER.
  EXPECT_EQ(probe->QueryInterface(IUnknown::Id, nullptr), E_POINTER);
}

TEST_F(ComTest, GuidText) {
  // Written in upper case with braces; parsing accepts lower case.
  EXPECT_EQ(GUIDToString(IID_Probe), "{12345678-9ABC-DEF0-0102-030405060708}");
  EXPECT_EQ(StringToGUID("{12345678-9abc-def0-0102-030405060708}"), IID_Probe);
  EXPECT_FALSE(StringToGUID("{00000000-0000-0000-0000-000000000001}") == GUID_NULL);
  // Refused: empty text, missing braces, a non-hex digit and a misplaced dash.
  for (const char* bad : {"", "12345678-9ABC-DEF0-0102-030405060708", "{12345678-9ABC-DEF0-0102-03040506070G}",
                          "{12345678-9ABC-DEF00102-030405060708-}"})
    EXPECT_THROW(StringToGUID(bad), EConvertError) << bad;
}

TEST_F(ComTest, BstrRoundTrips) {
  struct TCase {
    std::string Utf8;
    UINT Units;
  };
  const TCase cases[] = {
      {"", 0}, {"Meeting", 7}, {"Réunion à 9h", 12}, {"会議", 2}, {"Party \xF0\x9F\x8E\x89", 8},
  };
  for (const TCase& c : cases) {
    BSTR b = StringToOleStr(c.Utf8);
    EXPECT_EQ(SysStringLen(b), c.Units) << c.Utf8;
    // The BSTR has a terminating zero just past its length.
    EXPECT_EQ(b[c.Units], u'\0');
    EXPECT_EQ(OleStrToString(b), c.Utf8);
    SysFreeString(b);
  }
  // A null BSTR reads as empty text, has length 0 and may be freed.
  EXPECT_EQ(OleStrToString(nullptr), "");
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST_F(ComTest, MalformedTextIsRefused) {
  // Each input is malformed UTF-8 and raises EConvertError instead of producing a BSTR.
  for (const char* bad : {"\xC3", "\xC3(", "\xE0\x80\x80", "\xED\xA0\x80", "\xFF"})
    EXPECT_THROW(SysFreeString(StringToOleStr(bad)), EConvertError);
  // An unpaired UTF-16 surrogate is refused when converting back to UTF-8.
  const char16_t lone[] = {u'a', 0xD800, u'b'};
  BSTR b = SysAllocStringLen(lone, 3);
  EXPECT_THROW(OleStrToString(b), EConvertError);
  SysFreeString(b);
}

TEST_F(ComTest, VariantValues) {
  EXPECT_EQ(TOleVariant().VarType(), VT_EMPTY);
  EXPECT_EQ(TOleVariant::Null().VarType(), VT_NULL);
  EXPECT_EQ(TOleVariant(5).AsInteger(), 5);
  EXPECT_EQ(TOleVariant(true).Raw().boolVal, VARIANT_TRUE);
  EXPECT_FALSE(TOleVariant(false).AsBoolean());
  EXPECT_EQ(TOleVariant::Date(45355.5).AsDate(), 45355.5);
  EXPECT_EQ(TOleVariant("Réunion").AsString(), "Réunion");
  // An empty string still makes a BSTR variant, not an empty one.
  EXPECT_EQ(TOleVariant("").VarType(), VT_BSTR);
  // An empty variant reads as "" while a Null one raises; for AsDispatch, Null gives an empty
  // pointer while an integer raises.
  EXPECT_EQ(TOleVariant().AsString(), "");
  TOleVariant omitted = TOleVariant::Omitted();
  EXPECT_EQ(omitted.VarType(), VT_ERROR);
  // Omitted is the error variant carrying DISP_E_PARAMNOTFOUND, the usual marker for a skipped
  // optional argument.
  EXPECT_EQ(omitted.Raw().scode, DISP_E_PARAMNOTFOUND);
  EXPECT_THROW(TOleVariant("x").AsInteger(), EInvalidCast);
  EXPECT_THROW(TOleVariant::Null().AsString(), EInvalidCast);
  EXPECT_THROW(TOleVariant(3).AsDispatch(), EInvalidCast);
  EXPECT_FALSE(TOleVariant::Null().AsDispatch());
}

TEST_F(ComTest, VariantsHoldReferences) {
  TProbe* raw = new TProbe;
  TComPtr<IDispatch> disp(static_cast<IDispatch*>(raw));
  {
    TOleVariant v(disp.Get());
    TOleVariant copy = v;
    // disp, v and copy each hold a reference, so the count is 3.
    EXPECT_EQ(raw->RefCount(), 3u);
    EXPECT_EQ(copy.AsDispatch(), disp);
    TOleVariant unk(static_cast<IUnknown*>(static_cast<IProbe*>(raw)));
    // A variant holding IUnknown yields IDispatch from the same object.
    EXPECT_EQ(unk.AsDispatch(), disp);
  }
  // Leaving the block releases every variant's reference.
  EXPECT_EQ(raw->RefCount(), 1u);
  VARIANT bad;
  bad.vt = 0x4000;
  // VariantClear refuses a variant type it does not know.
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

TEST_F(ComTest, OleCheckRaisesTheCode) {
  // Success codes, S_FALSE included, are returned unchanged; failures raise EOleSysError with the
  // code and its message.
  EXPECT_EQ(OleCheck(S_FALSE), S_FALSE);
  try {
    OleCheck(E_NOINTERFACE);
    FAIL();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), E_NOINTERFACE);
    EXPECT_EQ(e.Message(), "No such interface supported");
  }
  // A code without a known message is shown as "Error " followed by its hex digits.
  EXPECT_EQ(SysErrorMessage(MakeHResult(0x80001234)), "Error 80001234");
}

// ---- late binding -------------------------------------------------------------------------

class TCalendar : public TAutoObject {
public:
  TCalendar() {
    ++Alive;
    // Logon records each argument as text: "-" for an omitted one, yes or no for a boolean,
    // otherwise its string.
    DefineMember("Logon", [this](const TArgs& a) {
      Seen.clear();
      for (const TOleVariant& v : a)
        Seen.push_back(v.VarType() == VT_ERROR ? "-" : v.VarType() == VT_BOOL ? (v.AsBoolean() ? "yes" : "no") : v.AsString());
      return TOleVariant();
    });
    DefineMember(
        "Subject", [this](const TArgs&) { return TOleVariant(FSubject); },
        [this](const TArgs& a) {
          // The setter takes the new value from the last argument.
          FSubject = a.back().AsString();
          return TOleVariant();
        });
    // The member's exception reaches the caller as an EOleException carrying DISP_E_EXCEPTION.
    DefineMember("Fail", [](const TArgs&) -> TOleVariant { throw EConvertError("no such store"); });
  }
  ~TCalendar() override { --Alive; }
  std::vector<std::string> Seen;

private:
  std::string FSubject;
};

TEST_F(ComTest, LateBoundCallsPassArgumentsInOrder) {
  TCalendar* raw = new TCalendar;
  TComPtr<IDispatch> cal(raw);
  // Names match without regard to case, and arguments arrive in the order they are given.
  DispCall(cal.Get(), "LOGON", {"profile", "secret", true, TOleVariant::Omitted()});
  EXPECT_EQ(raw->Seen, (std::vector<std::string>{"profile", "secret", "yes", "-"}));
  DispPut(cal.Get(), "Subject", "Réunion");
  EXPECT_EQ(DispGet(cal.Get(), "subject").AsString(), "Réunion");
}

TEST_F(ComTest, ServerReadsReversedDispParams) {
  TCalendar* raw = new TCalendar;
  TComPtr<IDispatch> cal(raw);
  VARIANT args[2];
  args[0] = TOleVariant("last").Detach();
  args[1] = TOleVariant("first").Detach();
  // DISPPARAMS lists arguments last-first; the server hands them to Logon first-to-last.
  DISPPARAMS params{args, nullptr, 2, 0};
  EXPECT_EQ(cal->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(raw->Seen, (std::vector<std::string>{"first", "last"}));
  // Only a write's value may be named.
  DISPID named = 0;
  params.rgdispidNamedArgs = &named;
  params.cNamedArgs = 1;
  // A named argument is allowed only as the value of a property write, so a method call with one
  // is refused.
  EXPECT_EQ(cal->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), DISP_E_PARAMNOTFOUND);
  // No member has DispId 9.
  EXPECT_EQ(cal->Invoke(9, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
  // The variants were detached from their owners, so the test must clear them to free their
  // strings.
  for (VARIANT& v : args) VariantClear(&v);
}

TEST_F(ComTest, LateBoundFailuresRaise) {
  TComPtr<IDispatch> cal(new TCalendar);
  try {
    // An unknown member name raises EOleSysError carrying DISP_E_UNKNOWNNAME.
    DispCall(cal.Get(), "Nothing");
    FAIL();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), DISP_E_UNKNOWNNAME);
  }
  try {
    DispCall(cal.Get(), "Fail");
    FAIL();
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Message(), "no such store");
    EXPECT_EQ(e.ErrorCode(), DISP_E_EXCEPTION);
  }
  // Logon has no setter, so writing to it raises.
  EXPECT_THROW(DispPut(cal.Get(), "Logon", 1), EOleSysError);
  // Calling through a null dispatch pointer raises EOleError.
  EXPECT_THROW(DispCall(nullptr, "Logon"), EOleError);
}

// ---- connection points --------------------------------------------------------------------

TEST_F(ComTest, AdviseAndUnadvise) {
  TConnectionPoints points;
  TConnectionPoint* cp = points.Add(IID_Probe);
  TComPtr<IConnectionPoint> found;
  ASSERT_EQ(points.FindConnectionPoint(IID_Probe, found.Out()), S_OK);
  // An unregistered interface gives CONNECT_E_NOCONNECTION and clears found.
  EXPECT_EQ(points.FindConnectionPoint(IDispatch::Id, found.Out()), CONNECT_E_NOCONNECTION);
  EXPECT_FALSE(found);
  TProbe* raw = new TProbe;
  TComPtr<IProbe> sink(raw);
  DWORD cookie = 0;
  ASSERT_EQ(cp->Advise(sink.Get(), &cookie), S_OK);
  // The connection point holds its own reference to the sink while it is advised.
  EXPECT_EQ(raw->RefCount(), 2u);
  EXPECT_EQ(cp->Fire(5), S_OK);
  EXPECT_EQ(raw->Calls, (std::vector<DISPID>{5}));
  EXPECT_EQ(cp->Unadvise(cookie), S_OK);
  // A cookie can be unadvised only once.
  EXPECT_EQ(cp->Unadvise(cookie), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(raw->RefCount(), 1u);
  // After Unadvise the sink is no longer called, and its reference has been released.
  cp->Fire(6);
  EXPECT_EQ(raw->Calls.size(), 1u);
}

TEST_F(ComTest, AdviseRefusesASinkWithoutTheInterface) {
  TConnectionPoints points;
  TConnectionPoint* cp = points.Add(IConnectionPoint::Id);
  TComPtr<IProbe> sink(new TProbe);
  DWORD cookie = 99;
  // A sink without the point's interface is refused and the cookie is set to 0.
  EXPECT_EQ(cp->Advise(sink.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(cp->Advise(nullptr, &cookie), E_POINTER);
}

TEST_F(ComTest, CallbacksMayAdviseAndUnadvise) {
  TConnectionPoints points;
  TConnectionPoint* cp = points.Add(IID_Probe);
  TProbe* first = new TProbe;
  TProbe* second = new TProbe;
  TProbe* late = new TProbe;
  DWORD c1 = 0, c2 = 0, c3 = 0;
  // first and second are never wrapped, so the connection point holds their only references.
  cp->Advise(static_cast<IProbe*>(first), &c1);
  cp->Advise(static_cast<IProbe*>(second), &c2);
  // The first sink unadvises itself and the second, and advises a third; the second is not
  // called, the third only from the next event on. Neither sink is freed in the middle.
  first->OnCall = [&](DISPID) {
    cp->Unadvise(c1);
    cp->Unadvise(c2);
    cp->Advise(static_cast<IProbe*>(late), &c3);
    EXPECT_EQ(Alive, 3);
  };
  cp->Fire(1);
  // first and second stay alive until the Fire that removed them ends and are freed after it; only
  // late remains.
  EXPECT_EQ(Alive, 1);
  EXPECT_TRUE(late->Calls.empty());
  cp->Fire(2);
  EXPECT_EQ(late->Calls, (std::vector<DISPID>{2}));
  // late is released when points is destroyed at the end of the test, which lets TearDown's leak
  // check pass.
  EXPECT_EQ(cp->ConnectionCount(), 1);
}

// ---- class registry -----------------------------------------------------------------------

TEST_F(ComTest, ClassRegistry) {
  TComPtr<IUnknown> obj;
  EXPECT_EQ(CoCreateInstance(CLSID_Probe, nullptr, CLSCTX_SERVER, IUnknown::Id, reinterpret_cast<void**>(obj.Out())),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(GetActiveObject(CLSID_Probe, nullptr, obj.Out()), REGDB_E_CLASSNOTREG);
  // Before registration, creation, active-object lookup and CreateOleObject all fail with
  // class-not-registered.
  EXPECT_THROW(CreateOleObject(CLSID_Probe), EOleSysError);
  RegisterComClass(CLSID_Probe, [] { return TComPtr<IUnknown>(static_cast<IProbe*>(new TProbe)); });
  TComPtr<IDispatch> disp = CreateOleObject(CLSID_Probe);
  EXPECT_TRUE(disp);
  // A non-null outer object asks for aggregation, which is refused.
  EXPECT_EQ(CoCreateInstance(CLSID_Probe, disp.Get(), CLSCTX_SERVER, IUnknown::Id, reinterpret_cast<void**>(obj.Out())),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(CoCreateInstance(CLSID_Probe, nullptr, CLSCTX_SERVER, IConnectionPoint::Id,
                             reinterpret_cast<void**>(obj.Out())),
            E_NOINTERFACE);
  // The object made for the failed interface request was freed; only disp's object is left.
  EXPECT_EQ(Alive, 1);
  EXPECT_EQ(GetActiveObject(CLSID_Probe, nullptr, obj.Out()), MK_E_UNAVAILABLE);
  // The active-object table holds nothing until the object is registered; lookup then returns the
  // same identity.
  EXPECT_EQ(RegisterActiveObject(disp.Get(), CLSID_Probe), S_OK);
  ASSERT_EQ(GetActiveObject(CLSID_Probe, nullptr, obj.Out()), S_OK);
  EXPECT_EQ(obj, disp.As<IUnknown>());
  EXPECT_EQ(RevokeActiveObject(CLSID_Probe), S_OK);
  // Revoking an object that is no longer registered gives MK_E_UNAVAILABLE.
  EXPECT_EQ(RevokeActiveObject(CLSID_Probe), MK_E_UNAVAILABLE);
}

}  // namespace
