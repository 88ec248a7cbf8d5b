/*
 * Gives each test its own temporary folder, with the server registered on it and a default store
 * created there, and undoes both afterwards in the reverse order. The helpers wrap late-bound
 * calls. LogOn reaches the MAPI namespace through a new application object, Calendar and Items
 * walk down to a folder's collection, and AddSaved, Subjects and InWindow build on them. CodeOf
 * turns an EOleSysError into its code, Listen hooks a logging sink to a collection, and Poll moves
 * the headless host's clock so timed work runs.
 */
#include "OutlookFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "controls/Host.h"

using namespace vcl;

namespace gvtest {

void OutlookTest::SetUp() {
  TGVTest::SetUp();
  // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is handed to it; a
  // null result stops the setup.
  std::string tmpl = (std::filesystem::temp_directory_path() / "gvoutlook-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  Dir = tmpl;
  Settings = {Dir, "Work", "s3cret"};
  gvoutlook::RegisterOutlookServer(Settings);
  gvoutlook::CreateStore(Dir, Store, true);
}

void OutlookTest::TearDown() {
  // The error-code form of remove_all keeps a failed removal from throwing out of the teardown.
  TGVTest::TearDown();
  gvoutlook::UnregisterOutlookServer();
  std::error_code ec;
  std::filesystem::remove_all(Dir, ec);
}

TComPtr<IDispatch> OutlookTest::LogOn() {
  TComPtr<IDispatch> app = CreateOleObject(CLASS_OutlookApplication);
  TComPtr<IDispatch> ns = Obj(app.Get(), "GetNamespace", {"MAPI"});
  DispCall(ns.Get(), "Logon", {Settings.Profile, Settings.Password, false, TOleVariant::Omitted()});
  return ns;
}

TComPtr<IDispatch> OutlookTest::Calendar(IDispatch* NS) {
  return Obj(NS, "GetDefaultFolder", {olFolderCalendar});
}

TComPtr<IDispatch> OutlookTest::Items(IDispatch* Folder) { return Obj(Folder, "Items"); }

TComPtr<IDispatch> OutlookTest::AddSaved(IDispatch* Folder, const std::string& Subject, TDateTime Start,
                                         TDateTime End) {
  TComPtr<IDispatch> a = Obj(Items(Folder).Get(), "Add", {olAppointmentItem});
  DispPut(a.Get(), "Subject", Subject);
  DispPut(a.Get(), "Start", TOleVariant::Date(Start));
  DispPut(a.Get(), "End", TOleVariant::Date(End));
  DispCall(a.Get(), "Save");
  return a;
}

std::vector<std::string> OutlookTest::Subjects(IDispatch* Items) {
  std::vector<std::string> r;
  int n = DispGet(Items, "Count").AsInteger();
  // Collections count from 1, so the items run from 1 to Count inclusive.
  for (int i = 1; i <= n; ++i) r.push_back(DispGet(Obj(Items, "Item", {i}).Get(), "Subject").AsString());
  return r;
}

TComPtr<IDispatch> InWindow(IDispatch* Items, TDateTime From, TDateTime To) {
  // IncludeRecurrences is set before Restrict is called. Both bounds are strict, so an item that
  // ends exactly at From or starts exactly at To stays out.
  DispPut(Items, "IncludeRecurrences", true);
  TComPtr<IDispatch> r =
      DispCall(Items, "Restrict",
               {"[End] > \"" + DateTimeToStr(From) + "\" and [Start] < \"" + DateTimeToStr(To) + "\""})
          .AsDispatch();
  DispCall(r.Get(), "Sort", {"[Start]"});
  return r;
}

// Only EOleSysError is caught; any other exception passes through to the test.
HRESULT OutlookTest::CodeOf(const std::function<void()>& Action, std::string* Message) {
  try {
    Action();
  } catch (const EOleSysError& E) {
    if (Message) *Message = E.Message();
    return E.ErrorCode();
  }
  return S_OK;
}

TGVOulookItemsEvents* OutlookTest::Listen(IDispatch* Items, std::vector<std::string>& Log) {
  auto* sink = Own(New<TGVOulookItemsEvents>(nullptr));
  // The handlers keep Log by reference, so the vector must outlive every event the sink delivers.
  sink->OnItemAdd = [&Log](TObject*, IDispatch* Item) {
    Log.push_back("add " + DispGet(Item, "Subject").AsString());
  };
  sink->OnItemChange = [&Log](TObject*, IDispatch* Item) {
    Log.push_back("change " + DispGet(Item, "Subject").AsString());
  };
  sink->OnItemRemove = [&Log](TObject*) { Log.push_back("remove"); };
  sink->Connect(Items);
  return sink;
}

void OutlookTest::Poll() {
  // Advancing one tick past the poll interval makes the watch due; processing messages then lets
  // it run and deliver its events.
  HeadlessHost()->Advance(gvoutlook::OutlookPollInterval + 1);
  HostProcessMessages();
}

std::string OutlookTest::ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void OutlookTest::WriteFile(const std::string& Path, const std::string& Text) {
  // The truncating stream is a temporary, so the text is flushed and the file closed when the
  // statement ends.
  std::ofstream(Path, std::ios::binary | std::ios::trunc) << Text;
}

}  // namespace gvtest
