/*
 * Builds a temporary Outlook store, registers the in-process server with a profile and password,
 * and gives each test an Outlook source plus a second logged-on client namespace of the same
 * store. UseProxy re-registers the application class so that each new application object sits
 * behind a TProxy. Each proxy records every Invoke in one shared TOutlookLog, applies the log's
 * fault rules, and wraps every dispatch result in a further proxy, so the whole object tree is
 * observed. Count and ArgsOf read that log by member name, ignoring case. TearDown frees the
 * source before the client logs off and the server is unregistered, then deletes the store
 * directory.
 */
#include "OutlookSourceFixture.h"

#include <cstdlib>
#include <filesystem>

#include "controls/Forms.h"
#include "rtl/SysUtils.h"

using namespace vcl;

namespace gvtest {

namespace {

bool SameName(const std::string& A, const std::string& B) { return SameText(A, B); }

bool IsOutlookInterface(const IID& Iid) {
  for (const IID& id : {_Application::Id, _NameSpace::Id, _Folders::Id, MAPIFolder::Id, _Items::Id, _AppointmentItem::Id})
    if (Iid == id) return true;
  return false;
}

// Stands in front of one server object: logs every call, applies the log's rules, and puts
// every object a call returns behind a proxy of its own. Other interfaces (the connection
// points) are the server object's.
class TProxy : public TComObject<IDispatch> {
public:
  // Made: the member whose result this object is ("" for the application).
  TProxy(TComPtr<IDispatch> Real, std::shared_ptr<TOutlookLog> Log, std::string Made, bool Plain = false)
      : FReal(std::move(Real)), FLog(std::move(Log)), FMade(std::move(Made)), FPlain(Plain) {
    // The constructor and destructor are paired, so Alive tells tests whether the source still
    // holds the application (key "") or, for example, the object GetNamespace gave.
    ++FLog->Alive[FMade];
  }
  ~TProxy() override { --FLog->Alive[FMade]; }

  HRESULT QueryInterface(const IID& Iid, void** Obj) override {
    if (!Obj) return E_POINTER;
    *Obj = nullptr;
    if (Iid == IUnknown::Id || Iid == IDispatch::Id || IsOutlookInterface(Iid)) {
      // An Outlook interface is answered with the proxy itself only when the real object has it
      // too. FPlain refuses _AppointmentItem, so the object looks like an item that is not an
      // appointment.
      if (IsOutlookInterface(Iid)) {
        if (FPlain && Iid == _AppointmentItem::Id) return E_NOINTERFACE;
        TComPtr<IUnknown> probe;
        HRESULT r = FReal->QueryInterface(Iid, reinterpret_cast<void**>(probe.Out()));
        if (FAILED(r)) return r;
      }
      AddRef();
      *Obj = static_cast<IDispatch*>(this);
      return S_OK;
    }
    return FReal->QueryInterface(Iid, Obj);
  }
  HRESULT GetTypeInfoCount(UINT* Count) override { return FReal->GetTypeInfoCount(Count); }
  HRESULT GetTypeInfo(UINT Index, LCID Locale, void** TypeInfo) override {
    return FReal->GetTypeInfo(Index, Locale, TypeInfo);
  }
  HRESULT GetIDsOfNames(const IID& Iid, BSTR* Names, UINT NameCount, LCID Locale, DISPID* DispIds) override {
    HRESULT r = FReal->GetIDsOfNames(Iid, Names, NameCount, Locale, DispIds);
    // Only the first name is kept, because that is the member name; the rest name arguments. A
    // DispId never resolved here is logged as "".
    if (SUCCEEDED(r) && NameCount > 0) FNames[DispIds[0]] = OleStrToString(Names[0]);
    return r;
  }
  HRESULT Invoke(DISPID DispId, const IID& Iid, LCID Locale, WORD Flags, DISPPARAMS* Params, VARIANT* Result,
                 EXCEPINFO* ExcepInfo, UINT* ArgErr) override {
    const std::string name = FNames[DispId];
    std::vector<TOleVariant> args;
    if (Params)
      for (UINT i = Params->cArgs; i-- > 0;) args.push_back(TOleVariant::FromVariant(Params->rgvarg[i]));
    FLog->Calls.push_back(name);
    FLog->Args.push_back(args);
    bool plain = false;
    // Seen counts the matching calls made since the rule was added. With Nth 2 the rule acts on
    // the second call only; with Nth 0 it acts on every call. A fail or empty rule returns before
    // the server is reached, and rules later in the list do not count that call.
    for (TFaultRule& rule : FLog->Rules) {
      if (!SameName(rule.Member, name)) continue;
      ++rule.Seen;
      if (rule.Nth != 0 && rule.Seen != rule.Nth) continue;
      switch (rule.Kind) {
        case fkFail:
          FillExcepInfo(ExcepInfo, "Outlook", "Injected failure of " + name, rule.Code);
          return DISP_E_EXCEPTION;
        case fkEmpty:
          if (Result) Result->vt = VT_EMPTY;
          return S_OK;
        case fkNotAppointment: plain = true; break;
      }
    }
    HRESULT r = FReal->Invoke(DispId, Iid, Locale, Flags, Params, Result, ExcepInfo, ArgErr);
    // The caller gets the proxy, holding the reference AddRef gives it, in place of the real
    // object's reference, which Release drops. The member name becomes the proxy's Alive key, and
    // the plain flag is passed on so fkNotAppointment affects the returned object.
    if (SUCCEEDED(r) && Result && Result->vt == VT_DISPATCH && Result->pdispVal) {
      IDispatch* real = Result->pdispVal;
      auto* proxy = new TProxy(TComPtr<IDispatch>(real), FLog, name, plain);
      proxy->AddRef();
      real->Release();
      Result->pdispVal = proxy;
    }
    return r;
  }

private:
  TComPtr<IDispatch> FReal;
  std::shared_ptr<TOutlookLog> FLog;
  std::string FMade;
  bool FPlain;
  std::map<DISPID, std::string> FNames;
};

}  // namespace

int TOutlookLog::Count(const std::string& Member) const {
  int n = 0;
  for (const std::string& c : Calls)
    if (SameName(c, Member)) ++n;
  return n;
}

std::vector<std::vector<TOleVariant>> TOutlookLog::ArgsOf(const std::string& Member) const {
  std::vector<std::vector<TOleVariant>> r;
  // Calls and Args are pushed together in Invoke, so index i of one matches index i of the other.
  for (std::size_t i = 0; i < Calls.size(); ++i)
    if (SameName(Calls[i], Member)) r.push_back(Args[i]);
  return r;
}

void OutlookSourceTest::SetUp() {
  TGVTest::SetUp();
  std::string pattern = (std::filesystem::temp_directory_path() / "gvoutsrc-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so pattern then holds the directory it made.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  StoreDir = pattern;
  gvoutlook::CreateStore(StoreDir, "Personal Folders", true);
  gvoutlook::CreateFolder(StoreDir, "Personal Folders\\Calendar\\Team", 1);
  gvoutlook::RegisterOutlookServer({StoreDir, "Office", "s3cret"});
  Source = Own(New<TGVOutlookSource>(nullptr));
  Source->SetProfile("Office");
  Source->SetPassword("s3cret");
}

void OutlookSourceTest::TearDown() {
  // The source is freed first, while the server is still registered and the log still exists.
  FreeOwned();
  if (FClient) DispCall(FClient.Get(), "Logoff");
  FClient.Reset();
  FRealApps.clear();
  gvoutlook::UnregisterOutlookServer();
  std::error_code ignored;
  std::filesystem::remove_all(StoreDir, ignored);
  TGVTest::TearDown();
}

void OutlookSourceTest::UseProxy() {
  // The client is made before re-registration, so its own calls never reach the log.
  Client();
  // Every connection gets a server application object of its own, made while the server is
  // still the registered class.
  for (int i = 0; i < 4; ++i) FRealApps.push_back(CreateOleObject(CLASS_OutlookApplication));
  // The factory cycles through the four real applications. The fifth connection (next 4) gets
  // index 0 again.
  RegisterComClass(CLASS_OutlookApplication, [this, next = std::size_t(0)]() mutable -> TComPtr<IUnknown> {
    TComPtr<IDispatch> real = FRealApps[next++ % FRealApps.size()];
    return TComPtr<IUnknown>(static_cast<IDispatch*>(new TProxy(real, Log, "")));
  });
}

TComPtr<IDispatch> OutlookSourceTest::Client() {
  if (!FClient) {
    TComPtr<IDispatch> app = CreateOleObject(CLASS_OutlookApplication);
    FClient = DispCall(app.Get(), "GetNamespace", {"MAPI"}).AsDispatch();
    DispCall(FClient.Get(), "Logon", {"Office", "s3cret", false, TOleVariant::Omitted()});
  }
  return FClient;
}

TComPtr<IDispatch> OutlookSourceTest::ClientFolder(const std::string& Path) {
  TComPtr<IDispatch> folders = DispGet(Client().Get(), "Folders").AsDispatch();
  TComPtr<IDispatch> folder;
  std::string rest = Path;
  // "Personal Folders\\Calendar\\Team" takes Item("Personal Folders") from the namespace's
  // Folders, then Item("Calendar") from that folder's Folders, then returns Item("Team") when no
  // backslash is left.
  for (;;) {
    std::size_t cut = rest.find('\\');
    folder = DispCall(folders.Get(), "Item", {rest.substr(0, cut)}).AsDispatch();
    if (cut == std::string::npos) return folder;
    rest.erase(0, cut + 1);
    folders = DispGet(folder.Get(), "Folders").AsDispatch();
  }
}

TComPtr<IDispatch> OutlookSourceTest::AddAppointment(const std::string& Subject, TDateTime Start, TDateTime End,
                                                     const std::string& Path, int Busy) {
  TComPtr<IDispatch> items = DispGet(ClientFolder(Path).Get(), "Items").AsDispatch();
  TComPtr<IDispatch> appt = DispCall(items.Get(), "Add", {olAppointmentItem}).AsDispatch();
  DispPut(appt.Get(), "Subject", Subject);
  DispPut(appt.Get(), "Start", TOleVariant::Date(Start));
  DispPut(appt.Get(), "End", TOleVariant::Date(End));
  DispPut(appt.Get(), "BusyStatus", Busy);
  DispCall(appt.Get(), "Save");
  return appt;
}

std::vector<TComPtr<IDispatch>> OutlookSourceTest::Appointments(const std::string& Subject, const std::string& Path) {
  TComPtr<IDispatch> items = DispGet(ClientFolder(Path).Get(), "Items").AsDispatch();
  std::vector<TComPtr<IDispatch>> found;
  const int n = DispGet(items.Get(), "Count").AsInteger();
  // Outlook collections count from 1, so the loop runs from 1 to Count inclusive.
  for (int i = 1; i <= n; ++i) {
    TComPtr<IDispatch> item = DispCall(items.Get(), "Item", {i}).AsDispatch();
    if (DispGet(item.Get(), "Subject").AsString() == Subject) found.push_back(item);
  }
  return found;
}

void OutlookSourceTest::Deliver() { Application()->ProcessMessages(); }

TGVOutlookCalendar* OutlookSourceTest::AddCalendar(const std::string& Path, const std::string& Resource) {
  TGVOutlookCalendar* calendar = Source->Calendars()->Add();
  calendar->SetFolderPath(Path);
  calendar->SetResourceName(Resource);
  return calendar;
}

std::vector<std::string> OutlookSourceTest::Titles() const {
  std::vector<std::string> titles;
  for (int i = 0; i < Source->Count(); ++i) titles.push_back(Source->Items(i)->Title());
  return titles;
}

}  // namespace gvtest
