/*
 * Exercises TGVOulookItemsEvents, an IDispatch sink that turns item add, change and remove calls
 * into handler events. BuildDispArgMap maps each parameter to its rgvarg slot. Invoke checks the
 * dispid, flags, argument count and type before firing a handler. Connect and Disconnect advise
 * and unadvise the sink on a TFakeItems connection point. The SinkTest fixture owns Sink, and
 * FreeOwned destroys it mid-test so the tests can watch the stub the source still holds answer
 * CO_E_OBJNOTCONNECTED instead of forwarding.
 */
#include <gtest/gtest.h>

#include "SinkFixture.h"
#include "classes/TypInfo.h"

using namespace vcl;
using gvtest::SinkTest;
using gvtest::TFakeItems;

namespace {

// Makes BuildDispArgMap public for the map tests.
struct TOpenSink : TGVOulookItemsEvents {
  using TGVOulookItemsEvents::BuildDispArgMap;
};

// Checks each interface and class identifier through its string form, so a mistyped declaration
// fails here by name.
TEST(OutlookInterfaces, Identifiers) {
  EXPECT_EQ(GUIDToString(_Application::Id), "{00063001-0000-0000-C000-000000000046}");
  EXPECT_EQ(GUIDToString(_NameSpace::Id), "{00063002-0000-0000-C000-000000000046}");
  EXPECT_EQ(GUIDToString(MAPIFolder::Id), "{00063006-0000-0000-C000-000000000046}");
  EXPECT_EQ(GUIDToString(_AppointmentItem::Id), "{00063033-0000-0000-C000-000000000046}");
  EXPECT_EQ(GUIDToString(ItemsEvents::Id), "{00063077-0000-0000-C000-000000000046}");
  EXPECT_EQ(GUIDToString(CLASS_OutlookApplication), "{0006F033-0000-0000-C000-000000000046}");
}

TEST(OutlookEventSink, ArgumentMap) {
  // Preset to -1 so every compared slot is known to have been written.
  int32_t map[3] = {-1, -1, -1};
  DISPPARAMS three{nullptr, nullptr, 3, 0};
  EXPECT_EQ(TOpenSink::BuildDispArgMap(map, three, nullptr), S_OK);
  // rgvarg holds positional arguments last-first, so with three of them parameter 0 sits at index
  // 2 and the map reads {2, 1, 0}.
  EXPECT_EQ(std::vector<int32_t>(map, map + 3), (std::vector<int32_t>{2, 1, 0}));
  // Named arguments lead rgvarg: the one named DISPID 0 sits at index 0.
  DISPID named[2] = {0, 1};
  DISPPARAMS oneNamed{nullptr, named, 2, 1};
  EXPECT_EQ(TOpenSink::BuildDispArgMap(map, oneNamed, nullptr), S_OK);
  EXPECT_EQ(map[0], 0);
  DISPPARAMS bothNamed{nullptr, named, 2, 2};
  // With both arguments named, each named entry maps its DISPID to its own rgvarg index, giving
  // {0, 1}.
  EXPECT_EQ(TOpenSink::BuildDispArgMap(map, bothNamed, nullptr), S_OK);
  EXPECT_EQ(std::vector<int32_t>(map, map + 2), (std::vector<int32_t>{0, 1}));
}

TEST(OutlookEventSink, ArgumentMapRefusesNamedArgumentsOutsideTheCall) {
  int32_t map[2];
  struct TCase {
    DISPID Named;
    UINT NamedCount;
    HRESULT Expected;
  };
  // Named DISPIDs 2 and -3 fall outside the two parameters and give DISP_E_PARAMNOTFOUND. Three
  // names for two arguments give DISP_E_BADPARAMCOUNT.
  const TCase cases[] = {{2, 1, DISP_E_PARAMNOTFOUND}, {-3, 1, DISP_E_PARAMNOTFOUND}, {0, 3, DISP_E_BADPARAMCOUNT}};
  for (const TCase& c : cases) {
    DISPID named[3] = {1, c.Named, 0};
    DISPPARAMS params{nullptr, named, 2, c.NamedCount};
    // With one name only named[0] counts, so it takes the bad DISPID; with three names the bad one
    // is in the middle.
    if (c.NamedCount == 1) named[0] = c.Named;
    UINT argErr = 99;
    EXPECT_EQ(TOpenSink::BuildDispArgMap(map, params, &argErr), c.Expected) << c.Named;
    if (c.Expected == DISP_E_PARAMNOTFOUND) {
      // argErr is set to 0, the position of the bad name.
      EXPECT_EQ(argErr, 0u);
    }
  }
}

TEST_F(SinkTest, QueryInterfaceGivesACountedStub) {
  TComPtr<IDispatch> events;
  // The events interface and plain IDispatch must yield the same pointer, so both reach one stub.
  ASSERT_EQ(Sink->QueryInterface(ItemsEvents::Id, reinterpret_cast<void**>(events.Out())), S_OK);
  TComPtr<IDispatch> disp;
  ASSERT_EQ(Sink->QueryInterface(IDispatch::Id, reinterpret_cast<void**>(disp.Out())), S_OK);
  EXPECT_EQ(events, disp);
  // Points at itself so the test proves that a refused query writes nullptr.
  void* out = &out;
  EXPECT_EQ(Sink->QueryInterface(_Items::Id, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);

  int removed = 0;
  Sink->OnItemRemove = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Sink);
    ++removed;
  };
  DISPPARAMS none;
  // Invoking through the stub reaches the component's handler, with the component as Sender.
  EXPECT_EQ(events->Invoke(DISPID_ItemRemove, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(removed, 1);
  // The component goes first; the stub stays valid and forwards nothing.
  FreeOwned();
  EXPECT_EQ(events->Invoke(DISPID_ItemRemove, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(removed, 1);
}

TEST_F(SinkTest, TypeInformationIsNotOffered) {
  // count and info are preset to nonzero values so the checks prove the refusals also clear the
  // outputs.
  UINT count = 5;
  void* info = &info;
  EXPECT_EQ(Sink->GetTypeInfoCount(&count), E_NOTIMPL);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(Sink->GetTypeInfo(0, 0, &info), E_NOTIMPL);
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(Sink->GetIDsOfNames(GUID_NULL, nullptr, 0, 0, nullptr), E_NOTIMPL);
}

// One row per call the event source may make.
TEST_F(SinkTest, InvokeTable) {
  TComPtr<IDispatch> item(new TAutoObject);
  std::vector<std::string> fired;
  Sink->OnItemAdd = [&](TObject*, IDispatch* I) { fired.push_back(I == item.Get() ? "add" : "add?"); };
  Sink->OnItemChange = [&](TObject*, IDispatch* I) { fired.push_back(I == item.Get() ? "change" : "change?"); };
  Sink->OnItemRemove = [&](TObject*) { fired.push_back("remove"); };
  // aNameOnly: a named DISPID 0 with no argument value at all.
  enum TArg { aItem, aInt, aNamedItem, aNamedFar, aNameOnly };
  struct TCase {
    const char* Name;
    DISPID DispId;
    std::vector<TArg> Args;
    WORD Flags;
    HRESULT Expected;
    const char* Fired;
  };
  // A combined METHOD|PROPERTYGET flag counts as a method call. PROPERTYGET alone is refused with
  // an exception description, and an unknown dispid gives DISP_E_MEMBERNOTFOUND. No failing row
  // fires a handler.
  const TCase cases[] = {
      {"add", DISPID_ItemAdd, {aItem}, DISPATCH_METHOD, S_OK, "add"},
      {"change", DISPID_ItemChange, {aItem}, DISPATCH_METHOD | DISPATCH_PROPERTYGET, S_OK, "change"},
      {"remove", DISPID_ItemRemove, {}, DISPATCH_METHOD, S_OK, "remove"},
      {"named item", DISPID_ItemAdd, {aNamedItem}, DISPATCH_METHOD, S_OK, "add"},
      {"add without item", DISPID_ItemAdd, {}, DISPATCH_METHOD, DISP_E_BADPARAMCOUNT, ""},
      {"add with two", DISPID_ItemAdd, {aItem, aItem}, DISPATCH_METHOD, DISP_E_BADPARAMCOUNT, ""},
      {"remove with one", DISPID_ItemRemove, {aItem}, DISPATCH_METHOD, DISP_E_BADPARAMCOUNT, ""},
      {"change with integer", DISPID_ItemChange, {aInt}, DISPATCH_METHOD, DISP_E_TYPEMISMATCH, ""},
      {"named far", DISPID_ItemAdd, {aNamedFar}, DISPATCH_METHOD, DISP_E_PARAMNOTFOUND, ""},
      {"remove with a name only", DISPID_ItemRemove, {aNameOnly}, DISPATCH_METHOD, DISP_E_BADPARAMCOUNT, ""},
      {"add with a name only", DISPID_ItemAdd, {aNameOnly}, DISPATCH_METHOD, DISP_E_BADPARAMCOUNT, ""},
      {"other", 0x1234, {aItem}, DISPATCH_METHOD, DISP_E_MEMBERNOTFOUND, ""},
      {"property read", DISPID_ItemAdd, {aItem}, DISPATCH_PROPERTYGET, DISP_E_EXCEPTION, ""},
  };
  for (const TCase& c : cases) {
    fired.clear();
    std::vector<TOleVariant> values;
    std::vector<DISPID> names;
    for (TArg a : c.Args) {
      // A bare name with no value makes cNamedArgs exceed cArgs, which Invoke refuses as a bad
      // count for both add and remove.
      if (a == aNameOnly) {
        names.push_back(0);
        continue;
      }
      // aInt passes integer 4 where an item dispatch is expected, giving the type-mismatch row.
      // The named rows add a DISPID 0 within range, or 3 beyond the one parameter.
      values.push_back(a == aInt ? TOleVariant(4) : TOleVariant(item.Get()));
      if (a == aNamedItem) names.push_back(0);
      if (a == aNamedFar) names.push_back(3);
    }
    std::vector<VARIANT> raw;
    for (const TOleVariant& v : values) raw.push_back(v.Raw());
    // names.data() may be null when no names were added; cNamedArgs is then 0.
    DISPPARAMS params{raw.data(), names.data(), static_cast<UINT>(raw.size()), static_cast<UINT>(names.size())};
    EXCEPINFO info;
    UINT argErr = 99;
    EXPECT_EQ(Sink->Invoke(c.DispId, GUID_NULL, 0, c.Flags, &params, nullptr, &info, &argErr), c.Expected) << c.Name;
    EXPECT_EQ(fired, c.Fired[0] ? std::vector<std::string>{c.Fired} : std::vector<std::string>{}) << c.Name;
    if (c.Expected == DISP_E_TYPEMISMATCH) {
      // argErr points at the mistyped argument, index 0.
      EXPECT_EQ(argErr, 0u) << c.Name;
    }
    if (c.Expected == DISP_E_EXCEPTION) {
      EXPECT_EQ(OleStrToString(info.bstrDescription), "TGVOulookItemsEvents only supports sinking of method calls!");
    }
    ClearExcepInfo(&info);
  }
}

// Each event publishes its own type; the add and change handlers take the same arguments.
TEST_F(SinkTest, PublishedEventTypes) {
  const struct {
    const char* Event;
    const char* Type;
  } table[] = {
      {"OnItemAdd", "TItemsEventsItemAddEvent"},
      {"OnItemChange", "TItemsEventsItemChangeEvent"},
      {"OnItemRemove", "TItemsEventsItemRemoveEvent"},
  };
  for (const auto& row : table) {
    // Each event must be a published method-pointer property whose type name is its own.
    const TPropInfo* prop = GetPropInfo(Sink, row.Event);
    ASSERT_NE(prop, nullptr) << row.Event;
    EXPECT_EQ(prop->PropType->Name, row.Type);
    EXPECT_EQ(prop->PropType->Kind, tkMethod) << row.Event;
  }
  // Add and change share one signature: the sender plus the item's IDispatch.
  EXPECT_EQ(*GetPropInfo(Sink, "OnItemChange")->PropType->Signature,
            *GetPropInfo(Sink, "OnItemAdd")->PropType->Signature);
}

TEST_F(SinkTest, UnassignedAndFailingHandlers) {
  TComPtr<IDispatch> item(new TAutoObject);
  TOleVariant arg(item.Get());
  VARIANT raw = arg.Raw();
  DISPPARAMS params{&raw, nullptr, 1, 0};
  // With no handler assigned, the call still succeeds and does nothing.
  EXPECT_EQ(Sink->Invoke(DISPID_ItemAdd, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
  // A handler's exception becomes its result code, raised again and answered at the boundary.
  Sink->OnItemAdd = [](TObject*, IDispatch*) { throw EConvertError("bad item"); };
  Sink->OnItemChange = [](TObject*, IDispatch*) { OleError(E_FAIL); };
  EXCEPINFO info;
  EXPECT_EQ(Sink->Invoke(DISPID_ItemAdd, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &info, nullptr),
            DISP_E_EXCEPTION);
  // A non-OLE exception is answered with the catastrophic-failure description, not its own
  // message.
  EXPECT_EQ(OleStrToString(info.bstrDescription), "Catastrophic failure");
  EXPECT_EQ(Sink->Invoke(DISPID_ItemChange, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &info, nullptr),
            DISP_E_EXCEPTION);
  // An OleError keeps its code's description, and the source names the sink class.
  EXPECT_EQ(OleStrToString(info.bstrDescription), "Unspecified error");
  EXPECT_EQ(OleStrToString(info.bstrSource), "TGVOulookItemsEvents");
  ClearExcepInfo(&info);
}

// ---- connecting ---------------------------------------------------------------------------

TEST_F(SinkTest, ConnectFiresAndDisconnects) {
  TComPtr<TFakeItems> first(new TFakeItems);
  TComPtr<TFakeItems> second(new TFakeItems);
  int removed = 0;
  Sink->OnItemRemove = [&](TObject*) { ++removed; };
  Sink->Disconnect();  // not connected: nothing
  EXPECT_FALSE(Sink->Connected());

  Sink->Connect(first.Get());
  EXPECT_TRUE(Sink->Connected());
  EXPECT_EQ(first->Point()->ConnectionCount(), 1);
  EXPECT_EQ(first->Point()->Fire(DISPID_ItemRemove), S_OK);
  EXPECT_EQ(removed, 1);
  // Connecting again unadvises the old connection first.
  Sink->Connect(second.Get());
  // first's advise is gone, and second now holds the only one.
  EXPECT_EQ(first->Point()->ConnectionCount(), 0);
  EXPECT_EQ(second->Point()->ConnectionCount(), 1);
  TComPtr<IDispatch> item(new TAutoObject);
  IDispatch* added = nullptr;
  Sink->OnItemAdd = [&](TObject*, IDispatch* I) { added = I; };
  // The item variant arrives unchanged as the IDispatch argument of OnItemAdd.
  second->Point()->Fire(DISPID_ItemAdd, {TOleVariant(item.Get())});
  EXPECT_EQ(added, item.Get());

  Sink->Disconnect();
  EXPECT_FALSE(Sink->Connected());
  EXPECT_EQ(second->Point()->ConnectionCount(), 0);
  // Freeing a connected sink unadvises it.
  Sink->Connect(first.Get());
  // FreeOwned destroys the sink while it is still connected; its destruction must unadvise.
  FreeOwned();
  EXPECT_EQ(first->Point()->ConnectionCount(), 0);
}

TEST_F(SinkTest, ConnectFailures) {
  Sink->SetName("CalendarSink");
  struct TCase {
    const char* Name;
    TFakeItems* Source;
    const char* Reason;
  };
  // TFakeItems(false) builds a source without the events connection point.
  TComPtr<TFakeItems> noPoint(new TFakeItems(false));
  TComPtr<TFakeItems> refusing(new TFakeItems);
  refusing->Point()->FailAdvise = true;
  TComPtr<TAutoObject> notASource(new TAutoObject);
  const TCase cases[] = {
      {"no point", noPoint.Get(), "No connection for this connection ID"},
      {"advise fails", refusing.Get(), "Unspecified error"},
  };
  for (const TCase& c : cases) {
    try {
      Sink->Connect(c.Source);
      ADD_FAILURE() << c.Name;
    } catch (const EOleSysError&) {
      ADD_FAILURE() << c.Name << ": the automation error leaked";
    } catch (const Exception& e) {
      // Every failure is rethrown as a plain Exception. Its message is 'Unable to connect', the
      // sink's name, a dot and \r, followed by the underlying system text.
      EXPECT_EQ(e.Message(), std::string("Unable to connect CalendarSink.\r") + c.Reason) << c.Name;
    }
    // A failed Connect leaves the sink unconnected.
    EXPECT_FALSE(Sink->Connected()) << c.Name;
  }
  try {
    // A plain automation object is refused with the no-interface text.
    Sink->Connect(static_cast<IDispatch*>(notASource.Get()));
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Unable to connect CalendarSink.\rNo such interface supported");
  }
  EXPECT_FALSE(Sink->Connected());
}

TEST_F(SinkTest, FailedUnadviseLeavesTheSourceADeadStub) {
  TComPtr<TFakeItems> items(new TFakeItems);
  int removed = 0;
  Sink->OnItemRemove = [&](TObject*) { ++removed; };
  Sink->Connect(items.Get());
  items->Point()->FailUnadvise = true;
  // The failed unadvise goes unreported, yet the sink counts itself disconnected.
  Sink->Disconnect();  // swallowed
  EXPECT_FALSE(Sink->Connected());
  EXPECT_EQ(items->Point()->ConnectionCount(), 1);
  // The source still holds the old stub, which now answers CO_E_OBJNOTCONNECTED without calling
  // the handler.
  EXPECT_EQ(items->Point()->Fire(DISPID_ItemRemove), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(removed, 0);
  // A new connection gets a stub that forwards again.
  items->Point()->FailUnadvise = false;
  // Reconnecting the same source advises a fresh stub that forwards again.
  Sink->Connect(items.Get());
  items->Point()->Fire(DISPID_ItemRemove);
  EXPECT_EQ(removed, 1);
  // The sink is freed while the source still holds its stub.
  items->Point()->FailUnadvise = true;
  // Freeing the sink with a failing unadvise does not throw and leaves the held stub dead.
  FreeOwned();
  EXPECT_EQ(items->Point()->Fire(DISPID_ItemRemove), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(removed, 1);
}

}  // namespace
