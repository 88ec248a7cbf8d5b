// The automation objects of the Outlook server: application, namespace, folder collections,
// folders, item collections (with their ItemsEvents connection point) and appointments.
//
// Every failure is raised as EOleSysError with a code of OutlookCodes.h (or E_INVALIDARG,
// DISP_E_TYPEMISMATCH, DISP_E_BADPARAMCOUNT); the caller of a late-bound call gets it as
// EOleException with that code.
#include "outlook/OutlookServer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <type_traits>

#include "GVOutlook.h"
#include "controls/Controls.h"
#include "outlook/OutlookCodes.h"
#include "outlook/OutlookFilter.h"
#include "outlook/OutlookStore.h"
#include "outlook/Recurrence.h"
#include "rtl/Lifetime.h"

namespace gvoutlook {

using namespace vcl;

namespace {

[[noreturn]] void Fail(HRESULT Code, const std::string& Msg) { throw EOleSysError(Msg, Code); }

using TArgs = TAutoObject::TArgs;
using TMethod = TAutoObject::TMethod;

bool IsOmitted(const TOleVariant& V) {
  return V.VarType() == VT_EMPTY || (V.VarType() == VT_ERROR && V.Raw().scode == DISP_E_PARAMNOTFOUND);
}
// Argument I, or an omitted one when the call passed fewer.
TOleVariant Arg(const TArgs& Args, std::size_t I) {
  return I < Args.size() ? Args[I] : TOleVariant::Omitted();
}
void CheckArgs(const TArgs& Args, std::size_t Min, std::size_t Max) {
  if (Args.size() < Min || Args.size() > Max) Fail(DISP_E_BADPARAMCOUNT, "Wrong number of arguments");
  for (std::size_t i = 0; i < Min; ++i)
    if (IsOmitted(Args[i])) Fail(DISP_E_PARAMNOTOPTIONAL, "A required argument is missing");
}

// Hex of the bytes of S, and back.
std::string HexOf(const std::string& S) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : S) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}
bool FromHex(const std::string& H, std::string& S) {
  if (H.size() % 2) return false;
  S.clear();
  for (std::size_t i = 0; i < H.size(); i += 2) {
    int v = 0;
    for (std::size_t k = i; k < i + 2; ++k) {
      char c = H[k];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    S += static_cast<char>(v);
  }
  return true;
}

// Compares without stopping at the first difference, so the time taken tells nothing.
bool SameSecret(const std::string& A, const std::string& B) {
  unsigned char diff = A.size() == B.size() ? 0 : 1;
  for (std::size_t i = 0; i < A.size(); ++i)
    diff |= static_cast<unsigned char>(A[i] ^ (i < B.size() ? B[i] : 0));
  return diff == 0;
}

// ---- the base of every object -------------------------------------------------------------

// A TAutoObject whose members' EOleSysError codes reach the caller in the exception
// information (rather than the bare DISP_E_EXCEPTION).
class TOutlookObject : public TAutoObject {
public:
  // Iid: the Outlook interface the object answers besides IUnknown and IDispatch.
  explicit TOutlookObject(const IID& Iid) : FIid(Iid) {}
  HRESULT Invoke(DISPID DispId, const IID& Iid, LCID Locale, WORD Flags, DISPPARAMS* Params, VARIANT* Result,
                 EXCEPINFO* ExcepInfo, UINT* ArgErr) override {
    FCode = S_OK;
    HRESULT r = TAutoObject::Invoke(DispId, Iid, Locale, Flags, Params, Result, ExcepInfo, ArgErr);
    if (r == DISP_E_EXCEPTION && FCode != S_OK && ExcepInfo) ExcepInfo->scode = FCode;
    return r;
  }

protected:
  struct TNoPut {};
  // A member read by Get (and written by Put); Get and Put are callables of TMethod's form.
  template <class G, class P = TNoPut> void Member(const std::string& Name, G Get, P Put = {}) {
    Define(Name, std::move(Get), std::move(Put), false);
  }
  // As Member, but every call runs CheckAccess first (which raises to refuse it).
  template <class G, class P = TNoPut> void GuardedMember(const std::string& Name, G Get, P Put = {}) {
    Define(Name, std::move(Get), std::move(Put), true);
  }
  virtual void CheckAccess() const {}
  std::string SourceName() const override { return "Outlook"; }
  void* FindInterface(const IID& Iid) override {
    if (Iid == FIid) return static_cast<IDispatch*>(this);
    return TAutoObject::FindInterface(Iid);
  }

private:
  template <class G, class P> void Define(const std::string& Name, G Get, P Put, bool Guarded) {
    TMethod put;
    if constexpr (!std::is_same_v<P, TNoPut>) put = Recording(std::move(Put), Guarded);
    DefineMember(Name, Recording(std::move(Get), Guarded), std::move(put));
  }
  // M wrapped so that the code of its EOleSysError reaches the caller (one wrapper, M inside
  // it: a member is made for every object, often).
  template <class F> TMethod Recording(F M, bool Guarded) {
    return [this, M = std::move(M), Guarded](const TArgs& Args) {
      try {
        if (Guarded) CheckAccess();
        return M(Args);
      } catch (const EOleSysError& E) {
        FCode = E.ErrorCode();
        throw;
      } catch (const EInvalidCast&) {
        FCode = DISP_E_TYPEMISMATCH;
        throw;
      }
    };
  }
  IID FIid;
  HRESULT FCode = S_OK;
};

class TNameSpaceObj;
class TItemsObj;

// ---- the state shared by the clients of one store folder ----------------------------------

class TServerState;

// A hidden window that receives the server's posted event deliveries and its poll timer.
class TEventWindow : public TWinControl {
public:
  static constexpr UINT WM_DELIVER = WM_USER + 0x0C0;
  static constexpr uintptr_t PollTimer = 1;
  TServerState* State = nullptr;

protected:
  void CreateParams(TCreateParams& Params) override {
    TWinControl::CreateParams(Params);
    Params.Style &= ~(WS_CHILD | WS_VISIBLE);
  }
  void WndProc(TMessage& Message) override;
};

// One item event waiting for the message loop: the collection whose sinks get it (it takes
// its events out of the queue when it goes) and the item as it was when the change happened
// (none for a removal).
struct TPendingEvent {
  TItemsObj* Target;
  DISPID DispId;
  TFolder* Folder;
  bool HasItem;
  TAppointmentData Item;
};

class TServerState {
public:
  explicit TServerState(const std::string& Dir) : Store(Dir) {
    Store.OnChange = [this](TFolder* F, TChangeKind K, const std::string& Uid) { Changed(F, K, Uid); };
  }
  ~TServerState() { Window.Reset(); }

  void SessionLoggedOn() {
    if (FSessions == 0) {
      // Nobody watched: whatever the watch queued is old news; read everything afresh.
      Store.Poll();
      Store.Rescan();
      Store.ReloadAll();
    }
    ++FSessions;
    SetTimer(EventWindow(), TEventWindow::PollTimer, OutlookPollInterval);
  }
  void SessionLoggedOff() {
    GV_ASSERT(FSessions > 0);
    if (--FSessions == 0 && Window && Window->HandleAllocated())
      KillTimer(Window.Get(), TEventWindow::PollTimer);
  }

  void AddListener(TItemsObj* Items) { FListeners.Add(Items); }
  void RemoveListener(TItemsObj* Items) {
    FListeners.Remove(Items);
    std::erase_if(FPending, [Items](const TPendingEvent& E) { return E.Target == Items; });
  }

  void Deliver();
  void Poll() { Store.Poll(); }

  TStoreSet Store;
  TOwned<TEventWindow> Window;

private:
  HWND EventWindow() {
    if (!Window) {
      Window.Reset(New<TEventWindow>(nullptr));
      Window->State = this;
    }
    Window->HandleNeeded();
    return Window.Get();
  }
  void Changed(TFolder* Folder, TChangeKind Kind, const std::string& Uid);

  int FSessions = 0;
  TListenerList<TItemsObj> FListeners;
  std::deque<TPendingEvent> FPending;
};

void TEventWindow::WndProc(TMessage& Message) {
  if (Message.Msg == WM_DELIVER && State) {
    State->Deliver();
    return;
  }
  if (Message.Msg == WM_TIMER && Message.WParam == PollTimer && State) {
    State->Poll();
    return;
  }
  TWinControl::WndProc(Message);
}

// The states by store folder; an entry lives while an application object uses it.
std::map<std::string, std::weak_ptr<TServerState>>& States() {
  static std::map<std::string, std::weak_ptr<TServerState>> states;
  return states;
}

std::string StateKey(const std::string& StoreDir) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(StoreDir, ec), ec);
  return ec ? StoreDir : p.string();
}

std::shared_ptr<TServerState> LiveState(const std::string& StoreDir) {
  auto it = States().find(StateKey(StoreDir));
  return it == States().end() ? nullptr : it->second.lock();
}

std::shared_ptr<TServerState> StateFor(const std::string& StoreDir) {
  std::string key = StateKey(StoreDir);
  if (auto s = States()[key].lock()) return s;
  auto s = std::make_shared<TServerState>(key);
  States()[key] = s;
  return s;
}

// ---- namespace ----------------------------------------------------------------------------

class TNameSpaceObj : public TOutlookObject {
public:
  TNameSpaceObj(std::shared_ptr<TServerState> State, TOutlookServerSettings Settings);
  ~TNameSpaceObj() override {
    if (FLoggedOn) FState->SessionLoggedOff();
  }
  void CheckLoggedOn() const {
    if (!FLoggedOn) Fail(OL_E_NOTLOGGEDON, "The namespace is not logged on");
  }
  bool LoggedOn() const { return FLoggedOn; }
  TServerState& State() const { return *FState; }

private:
  TOleVariant Logon(const TArgs& Args);
  TOleVariant GetItemFromID(const TArgs& Args);

  std::shared_ptr<TServerState> FState;
  TOutlookServerSettings FSettings;
  bool FLoggedOn = false;
};

// Every object below the namespace keeps it (and so the store) alive and asks it first
// whether the session is still logged on.
class TSessionObject : public TOutlookObject {
public:
  TSessionObject(TNameSpaceObj* NS, const IID& Iid) : TOutlookObject(Iid), FNS(NS) {}
  TNameSpaceObj* NameSpace() const { return FNS.Get(); }

protected:
  TStoreSet& Store() const { return FNS->State().Store; }
  // Defines a member that fails unless the namespace is logged on.
  template <class G, class P = TNoPut> void SessionMember(const std::string& Name, G Get, P Put = {}) {
    GuardedMember(Name, std::move(Get), std::move(Put));
  }
  void CheckAccess() const override { FNS->CheckLoggedOn(); }

  TComPtr<TNameSpaceObj> FNS;
};

TOleVariant FolderVariant(TNameSpaceObj* NS, TFolder* F);
TOleVariant DispatchVariant(IDispatch* D) { return TOleVariant(D); }

// ---- folder collections -------------------------------------------------------------------

// The top folders of the namespace (Parent nullptr) or the subfolders of a folder.
class TFoldersObj : public TSessionObject {
public:
  TFoldersObj(TNameSpaceObj* NS, TFolder* Parent) : TSessionObject(NS, _Folders::Id), FParent(Parent) {
    SessionMember("Count", [this](const TArgs& A) {
      CheckArgs(A, 0, 0);
      return TOleVariant(static_cast<int>(List().size()));
    });
    // By name (letter case ignored) or by 1-based index; fails when there is no such folder.
    SessionMember("Item", [this](const TArgs& A) {
      CheckArgs(A, 1, 1);
      std::vector<TFolder*> list = List();
      if (A[0].VarType() == VT_BSTR) {
        std::string name = A[0].AsString();
        for (TFolder* f : list)
          if (SameText(f->Name, name)) return FolderVariant(NameSpace(), f);
        Fail(OL_E_NOTFOUND, "There is no folder named \"" + name + "\"");
      }
      int i = A[0].AsInteger();
      if (i < 1 || i > static_cast<int>(list.size())) Fail(OL_E_BADINDEX, "Array index out of bounds");
      return FolderVariant(NameSpace(), list[static_cast<std::size_t>(i - 1)]);
    });
  }

private:
  std::vector<TFolder*> List() const {
    if (FParent) return FParent->Children;
    std::vector<TFolder*> tops;
    for (TStore* s : Store().Stores()) tops.push_back(s->Top());
    return tops;
  }
  TFolder* FParent;
};

// ---- appointments -------------------------------------------------------------------------

// The EntryID of an appointment: the folder's, the UID in hex and, for one occurrence of a
// series, "." and its original start (local time, to the second); "" before the first save.
std::string ItemEntryID(TFolder* F, const TAppointmentData& A) {
  if (A.Uid.empty()) return "";
  std::string id = F->EntryID + HexOf(A.Uid);
  if (A.Occurrence) {
    Word y, mo, d, h, n, sec, ms;
    DecodeDateTime(A.RecurrenceId + OneSecond / 2, y, mo, d, h, n, sec, ms);
    char buf[48];
    std::snprintf(buf, sizeof buf, ".%04u%02u%02uT%02u%02u%02u", y, mo, d, h, n, sec);
    id += buf;
  }
  return id;
}

// An EntryID's UID and occurrence (RecurrenceId 0 for none) after the folder's part; false
// when it is no EntryID of an appointment.
bool ParseItemID(const std::string& Id, std::string& Uid, TDateTime& RecurrenceId) {
  std::size_t dot = Id.find('.');
  RecurrenceId = 0;
  if (!FromHex(Id.substr(0, dot), Uid) || Uid.empty()) return false;
  if (dot == std::string::npos) return true;
  const std::string t = Id.substr(dot + 1);
  int y, mo, d, h, n, sec;
  char tail;
  if (t.size() != 15 ||
      std::sscanf(t.c_str(), "%4d%2d%2dT%2d%2d%2d%c", &y, &mo, &d, &h, &n, &sec, &tail) != 6)
    return false;
  TDateTime date, time;
  if (!TryEncodeDate(static_cast<Word>(y), static_cast<Word>(mo), static_cast<Word>(d), date) ||
      !TryEncodeTime(static_cast<Word>(h), static_cast<Word>(n), static_cast<Word>(sec), 0, time))
    return false;
  RecurrenceId = date + time;
  return true;
}

class TAppointmentObj : public TSessionObject {
public:
  // Data.Uid empty: a new appointment, stored by its first Save. Data.Occurrence: one
  // occurrence of a series, with an EntryID of its own; its Save writes an override of the
  // series, its Delete leaves it out of the series.
  TAppointmentObj(TNameSpaceObj* NS, TFolder* F, TAppointmentData Data)
      : TSessionObject(NS, _AppointmentItem::Id), FFolder(F), FData(std::move(Data)) {
    SessionMember("EntryID", [this](const TArgs&) { return TOleVariant(ItemEntryID(FFolder, FData)); });
    SessionMember("Parent", [this](const TArgs&) { return FolderVariant(NameSpace(), FFolder); });
    // True for a series and for each of its occurrences.
    SessionMember("IsRecurring",
                  [this](const TArgs&) { return TOleVariant(FData.Occurrence || Recurs(FData)); });
    // Outlook's OlRecurrenceState: single, a series, an occurrence, or one an override
    // moved or changed.
    SessionMember("RecurrenceState", [this](const TArgs&) {
      if (!FData.Occurrence) return TOleVariant(Recurs(FData) ? olApptMaster : olApptNotRecurring);
      bool changed = std::any_of(FData.Overrides.begin(), FData.Overrides.end(),
                                 [&](const TOverride& O) { return O.RecurrenceId == FData.RecurrenceId; });
      return TOleVariant(changed ? olApptException : olApptOccurrence);
    });
    SessionMember(
        "Subject", [this](const TArgs&) { return TOleVariant(FData.Subject); },
        [this](const TArgs& A) {
          FData.Subject = A.back().AsString();
          return TOleVariant();
        });
    DateMember("Start", &TAppointmentData::Start);
    DateMember("End", &TAppointmentData::End);
    BoolMember("AllDayEvent", &TAppointmentData::AllDayEvent);
    RangeMember("BusyStatus", &TAppointmentData::BusyStatus);
    RangeMember("Sensitivity", &TAppointmentData::Sensitivity);
    BoolMember("ReminderSet", &TAppointmentData::ReminderSet);
    SessionMember("Save", [this](const TArgs& A) {
      CheckArgs(A, 0, 0);
      Save();
      return TOleVariant();
    });
    SessionMember("Delete", [this](const TArgs& A) {
      CheckArgs(A, 0, 0);
      Delete();
      return TOleVariant();
    });
  }

private:
  void DateMember(const std::string& Name, TDateTime TAppointmentData::*Field) {
    SessionMember(
        Name, [this, Field](const TArgs&) { return TOleVariant::Date(FData.*Field); },
        [this, Field, Name](const TArgs& A) {
          TDateTime v = A.back().AsDate();
          if (!IsValidDateTime(v)) Fail(E_INVALIDARG, Name + ": the date lies outside the valid range");
          FData.*Field = v;
          return TOleVariant();
        });
  }
  void BoolMember(const std::string& Name, bool TAppointmentData::*Field) {
    SessionMember(
        Name, [this, Field](const TArgs&) { return TOleVariant(FData.*Field); },
        [this, Field](const TArgs& A) {
          FData.*Field = A.back().AsBoolean();
          return TOleVariant();
        });
  }
  void RangeMember(const std::string& Name, int TAppointmentData::*Field) {
    SessionMember(
        Name, [this, Field](const TArgs&) { return TOleVariant(FData.*Field); },
        [this, Field, Name](const TArgs& A) {
          int v = A.back().AsInteger();
          if (v < 0 || v > 3) Fail(E_INVALIDARG, Name + ": " + std::to_string(v) + " is not 0 to 3");
          FData.*Field = v;
          return TOleVariant();
        });
  }
  void Save() {
    if (FDeleted) Fail(OL_E_NOTFOUND, "The appointment was deleted");
    if (FData.End < FData.Start) Fail(E_INVALIDARG, "The end of the appointment lies before its start");
    if (FData.Occurrence) {
      Store().SaveOccurrence(FFolder, FData);
      TAppointmentData stored;
      if (Store().FindOccurrence(FFolder, FData.Uid, FData.RecurrenceId, stored)) FData = std::move(stored);
      return;
    }
    std::string uid = Store().SaveItem(FFolder, FData);
    // The object shows what was stored (an all-day appointment is kept in whole days).
    if (const TAppointmentData* stored = Store().FindItem(FFolder, uid)) FData = *stored;
  }
  void Delete() {
    if (FDeleted || FData.Uid.empty()) Fail(OL_E_NOTFOUND, "The appointment was not found");
    if (FData.Occurrence) Store().DeleteOccurrence(FFolder, FData);
    else Store().DeleteItem(FFolder, FData.Uid);
    FDeleted = true;
  }

  TFolder* FFolder;
  TAppointmentData FData;
  bool FDeleted = false;
};

TComPtr<IDispatch> NewAppointment(TNameSpaceObj* NS, TFolder* F, const TAppointmentData& Data) {
  return TComPtr<IDispatch>(new TAppointmentObj(NS, F, Data));
}

// ---- item collections ---------------------------------------------------------------------

class TItemsObj : public TSessionObject, public IConnectionPointContainer {
public:
  TItemsObj(TNameSpaceObj* NS, TFolder* F) : TSessionObject(NS, _Items::Id), FFolder(F) {
    FPoint = FPoints.Add(ItemsEvents::Id);
    NS->State().AddListener(this);
    SessionMember("Count", [this](const TArgs& A) {
      CheckArgs(A, 0, 0);
      return TOleVariant(static_cast<int>(List().size()));
    });
    // Item(i), 1-based; an index past the end fails (OL_E_BADINDEX) rather than giving nothing.
    SessionMember("Item", [this](const TArgs& A) {
      CheckArgs(A, 1, 1);
      int i = A[0].AsInteger();
      const std::vector<TListed>& list = List();
      if (i < 1 || i > static_cast<int>(list.size())) Fail(OL_E_BADINDEX, "Array index out of bounds");
      const TListed& l = list[static_cast<std::size_t>(i - 1)];
      if (!l.Error.empty()) Fail(OL_E_NOSUPPORT, l.Error);
      return DispatchVariant(NewAppointment(NameSpace(), FFolder, l.Data).Get());
    });
    SessionMember("Sort", [this](const TArgs& A) {
      CheckArgs(A, 1, 2);
      std::string key = A[0].AsString();
      if (SameText(key, "[Start]")) FSortKey = 1;
      else if (SameText(key, "[End]")) FSortKey = 2;
      else Fail(E_INVALIDARG, "Cannot sort by \"" + key + "\"");
      TOleVariant desc = Arg(A, 1);
      FDescending = !IsOmitted(desc) && desc.AsBoolean();
      FCached = false;
      return TOleVariant();
    });
    SessionMember(
        "IncludeRecurrences", [this](const TArgs&) { return TOleVariant(FIncludeRecurrences); },
        [this](const TArgs& A) {
          FIncludeRecurrences = A.back().AsBoolean();
          FCached = false;
          return TOleVariant();
        });
    SessionMember("Restrict", [this](const TArgs& A) {
      CheckArgs(A, 1, 1);
      std::string text = A[0].AsString();
      TFilter filter;
      std::string why;
      if (!ParseFilter(text, FormatSettings(), filter, why))
        Fail(E_INVALIDARG, "Cannot parse the condition \"" + text + "\": " + why);
      auto* r = new TItemsObj(NameSpace(), FFolder);
      TComPtr<IDispatch> hold(static_cast<IDispatch*>(r));
      r->FFilter = FFilter;
      r->FFilter.Conditions.insert(r->FFilter.Conditions.end(), filter.Conditions.begin(),
                                   filter.Conditions.end());
      r->FSortKey = FSortKey;
      r->FDescending = FDescending;
      r->FIncludeRecurrences = FIncludeRecurrences;
      return DispatchVariant(hold.Get());
    });
    // Add(olAppointmentItem), or with the type omitted in a calendar folder: a new, unsaved
    // appointment (the next half hour, reminder on). Other item types fail.
    SessionMember("Add", [this](const TArgs& A) {
      CheckArgs(A, 0, 1);
      TOleVariant type = Arg(A, 0);
      if (FFolder->ItemType != olAppointmentItem ||
          (!IsOmitted(type) && type.AsInteger() != olAppointmentItem))
        Fail(OL_E_NOSUPPORT, "This folder cannot hold items of that type");
      TAppointmentData d;
      d.Start = std::ceil(Now() * 48.0 - 1e-9) / 48.0;
      d.End = d.Start + 30 * OneMinute;
      d.ReminderSet = true;
      return DispatchVariant(NewAppointment(NameSpace(), FFolder, d).Get());
    });
  }
  ~TItemsObj() override { FNS->State().RemoveListener(this); }

  // IUnknown through the automation object; IConnectionPointContainer answers below.
  HRESULT QueryInterface(const IID& Iid, void** Obj) override {
    return TOutlookObject::QueryInterface(Iid, Obj);
  }
  ULONG AddRef() override { return TOutlookObject::AddRef(); }
  ULONG Release() override { return TOutlookObject::Release(); }
  HRESULT FindConnectionPoint(const IID& Iid, IConnectionPoint** Point) override {
    return FPoints.FindConnectionPoint(Iid, Point);
  }

  TFolder* Folder() const { return FFolder; }
  bool Listening() const { return FPoint->ConnectionCount() > 0 && FNS->LoggedOn(); }
  void Fire(DISPID DispId, IDispatch* Item) {
    // A sink's failure is its own affair; the other sinks still hear of the change.
    if (Item) FPoint->Fire(DispId, {TOleVariant(Item)});
    else FPoint->Fire(DispId);
  }

protected:
  void* FindInterface(const IID& Iid) override {
    if (Iid == IConnectionPointContainer::Id) return static_cast<IConnectionPointContainer*>(this);
    return TOutlookObject::FindInterface(Iid);
  }

private:
  struct TListed {
    TAppointmentData Data;
    std::string Error;  // a series that cannot be expanded: fetching it raises this
  };
  // The collection's items as it stands now: filtered, recurring series expanded within the
  // filter's window when IncludeRecurrences is set (a series shows once, unexpanded, when the
  // filter leaves the window open), sorted. A series that cannot be expanded takes a place
  // after the others, whose fetch raises its error. Read again whenever the folder changed.
  const std::vector<TListed>& List() {
    const std::vector<TAppointmentData>& items = Store().Items(FFolder);
    if (FCached && FVersion == FFolder->Version) return FList;
    std::vector<TListed> list;
    bool filtered = !FFilter.Conditions.empty();
    TDateTime low = 0, high = 0;
    bool window = filtered && FFilter.Window(low, high);
    std::vector<TListed> failed;
    auto take = [&](const TAppointmentData& a) {
      if (FIncludeRecurrences && Recurs(a) && window) {
        std::vector<TAppointmentData> occurrences;
        try {
          occurrences = Store().Expand(FFolder, a, low, high);
        } catch (const EOleSysError& E) {
          if (E.ErrorCode() != OL_E_NOSUPPORT) throw;
          failed.push_back({a, E.Message()});
        }
        for (TAppointmentData& occ : occurrences)
          if (FFilter.Matches(occ.Start, occ.End)) list.push_back({std::move(occ), {}});
      } else if (!filtered || FFilter.Matches(a.Start, a.End)) {
        list.push_back({a, {}});
      }
    };
    // A window looks only at the appointments near it.
    if (window) {
      for (const TAppointmentData* a : Store().ItemsNear(FFolder, low, high, FIncludeRecurrences)) take(*a);
    } else {
      for (const TAppointmentData& a : items) take(a);
    }
    if (FSortKey) {
      auto key = [this](const TListed& l) { return FSortKey == 1 ? l.Data.Start : l.Data.End; };
      std::stable_sort(list.begin(), list.end(), [&](const TListed& a, const TListed& b) {
        return FDescending ? key(b) < key(a) : key(a) < key(b);
      });
    }
    list.insert(list.end(), std::make_move_iterator(failed.begin()), std::make_move_iterator(failed.end()));
    FList = std::move(list);
    FVersion = FFolder->Version;
    FCached = true;
    return FList;
  }

  TFolder* FFolder;
  TConnectionPoints FPoints;
  TConnectionPoint* FPoint = nullptr;
  TFilter FFilter;
  int FSortKey = 0;  // 0 none, 1 Start, 2 End
  bool FDescending = false;
  bool FIncludeRecurrences = false;
  std::vector<TListed> FList;
  unsigned FVersion = 0;
  bool FCached = false;
};

// ---- folders ------------------------------------------------------------------------------

class TFolderObj : public TSessionObject {
public:
  TFolderObj(TNameSpaceObj* NS, TFolder* F) : TSessionObject(NS, MAPIFolder::Id), FFolder(F) {
    SessionMember("Name", [this](const TArgs&) { return TOleVariant(FFolder->Name); });
    // The folder above, or the namespace above a store's top folder.
    SessionMember("Parent", [this](const TArgs&) {
      if (FFolder->Parent) return FolderVariant(NameSpace(), FFolder->Parent);
      return DispatchVariant(NameSpace());
    });
    SessionMember("Folders", [this](const TArgs&) {
      return DispatchVariant(TComPtr<IDispatch>(new TFoldersObj(NameSpace(), FFolder)).Get());
    });
    SessionMember("Items", [this](const TArgs&) {
      // A calendar that cannot be read fails here, naming its file.
      Store().Items(FFolder);
      return DispatchVariant(
          TComPtr<IDispatch>(static_cast<IDispatch*>(new TItemsObj(NameSpace(), FFolder))).Get());
    });
    SessionMember("StoreID", [this](const TArgs&) { return TOleVariant(FFolder->Store->StoreID); });
    SessionMember("EntryID", [this](const TArgs&) { return TOleVariant(FFolder->EntryID); });
    SessionMember("DefaultItemType", [this](const TArgs&) { return TOleVariant(FFolder->ItemType); });
  }

private:
  TFolder* FFolder;
};

TOleVariant FolderVariant(TNameSpaceObj* NS, TFolder* F) {
  return DispatchVariant(TComPtr<IDispatch>(new TFolderObj(NS, F)).Get());
}

// ---- namespace members --------------------------------------------------------------------

TNameSpaceObj::TNameSpaceObj(std::shared_ptr<TServerState> State, TOutlookServerSettings Settings)
    : TOutlookObject(_NameSpace::Id), FState(std::move(State)), FSettings(std::move(Settings)) {
  Member("Logon", [this](const TArgs& A) { return Logon(A); });
  Member("Logoff", [this](const TArgs& A) {
    CheckArgs(A, 0, 0);
    if (FLoggedOn) {
      FLoggedOn = false;
      FState->SessionLoggedOff();
    }
    return TOleVariant();
  });
  Member("Folders", [this](const TArgs&) {
    CheckLoggedOn();
    return DispatchVariant(TComPtr<IDispatch>(new TFoldersObj(this, nullptr)).Get());
  });
  Member("GetDefaultFolder", [this](const TArgs& A) {
    CheckLoggedOn();
    CheckArgs(A, 1, 1);
    int kind = A[0].AsInteger();
    TStore* store = FState->Store.DefaultStore();
    if (!store) Fail(OL_E_NOTFOUND, "There is no default store");
    for (auto& f : store->Folders)
      if (f->DefaultKind == kind && kind != 0) return FolderVariant(this, f.get());
    Fail(OL_E_NOTFOUND, "The default store has no default folder of kind " + std::to_string(kind));
  });
  Member("GetItemFromID", [this](const TArgs& A) { return GetItemFromID(A); });
}

// Logon(Profile, Password, ShowDialog, NewSession), every argument optional (omitted ones
// count as empty). No dialog is ever shown. A logged-on namespace stays logged on.
TOleVariant TNameSpaceObj::Logon(const TArgs& A) {
  CheckArgs(A, 0, 4);
  auto text = [&](std::size_t I) {
    TOleVariant v = Arg(A, I);
    return IsOmitted(v) ? std::string() : v.AsString();
  };
  std::string profile = text(0), password = text(1);
  if (!IsOmitted(Arg(A, 2))) Arg(A, 2).AsBoolean();
  if (FLoggedOn) return TOleVariant();
  bool profileOk = SameText(profile, FSettings.Profile);
  bool passwordOk = SameSecret(password, FSettings.Password);
  if (!profileOk || !passwordOk)
    Fail(OL_E_LOGONFAILED, "The logon failed: the profile or the password is wrong");
  FState->SessionLoggedOn();
  FLoggedOn = true;
  return TOleVariant();
}

// GetItemFromID(EntryID, StoreID): the appointment (the series for a series' EntryID, the
// occurrence for an occurrence's); the store may be omitted. Fails with OL_E_NOTFOUND when
// there is none.
TOleVariant TNameSpaceObj::GetItemFromID(const TArgs& A) {
  CheckLoggedOn();
  CheckArgs(A, 1, 2);
  std::string entry = A[0].AsString();
  TOleVariant storeArg = Arg(A, 1);
  std::string storeId = IsOmitted(storeArg) ? "" : storeArg.AsString();
  for (TStore* s : FState->Store.Stores()) {
    if (!storeId.empty() && s->StoreID != storeId) continue;
    for (auto& f : s->Folders) {
      std::string uid;
      TDateTime occurrence;
      if (!f->Calendar || entry.size() <= f->EntryID.size() ||
          entry.compare(0, f->EntryID.size(), f->EntryID) != 0 ||
          !ParseItemID(entry.substr(f->EntryID.size()), uid, occurrence))
        continue;
      TAppointmentData found;
      if (occurrence != 0 && FState->Store.FindOccurrence(f.get(), uid, occurrence, found))
        return DispatchVariant(NewAppointment(this, f.get(), found).Get());
      if (occurrence != 0) continue;
      if (const TAppointmentData* a = FState->Store.FindItem(f.get(), uid))
        return DispatchVariant(NewAppointment(this, f.get(), *a).Get());
    }
  }
  Fail(OL_E_NOTFOUND, "The item was not found");
}

// ---- application --------------------------------------------------------------------------

class TApplicationObj : public TOutlookObject {
public:
  explicit TApplicationObj(const TOutlookServerSettings& Settings)
      : TOutlookObject(_Application::Id), FNS(new TNameSpaceObj(StateFor(Settings.StoreDir), Settings)) {
    // The MAPI namespace, the same object at every call; no other namespace exists.
    Member("GetNamespace", [this](const TArgs& A) {
      CheckArgs(A, 1, 1);
      std::string type = A[0].AsString();
      if (!SameText(type, "MAPI")) Fail(E_INVALIDARG, "There is no namespace \"" + type + "\"");
      return DispatchVariant(FNS.Get());
    });
  }

private:
  TComPtr<TNameSpaceObj> FNS;
};

// ---- event delivery -----------------------------------------------------------------------

void TServerState::Changed(TFolder* Folder, TChangeKind Kind, const std::string& Uid) {
  // The sinks connected now hear of it; one that connects before the delivery does not.
  bool queued = false;
  for (TItemsObj* items : FListeners.Snapshot()) {
    if (items->Folder() != Folder || !items->Listening()) continue;
    TPendingEvent e{items, DISPID_ItemRemove, Folder, false, {}};
    if (Kind != TChangeKind::Removed) {
      const TAppointmentData* a = Store.FindItem(Folder, Uid);
      if (!a) continue;
      e.DispId = Kind == TChangeKind::Added ? DISPID_ItemAdd : DISPID_ItemChange;
      e.HasItem = true;
      e.Item = *a;
    }
    FPending.push_back(std::move(e));
    queued = true;
  }
  if (queued) PostMessage(EventWindow(), TEventWindow::WM_DELIVER);
}

void TServerState::Deliver() {
  // What was queued when the message came; what the handlers cause waits for its own message.
  for (std::size_t n = FPending.size(); n > 0 && !FPending.empty(); --n) {
    TPendingEvent e = std::move(FPending.front());
    FPending.pop_front();
    // Held while its sinks run: one of them may let the last other reference go.
    TComPtr<TItemsObj> target(e.Target);
    TComPtr<IDispatch> item;
    if (e.HasItem) item = NewAppointment(target->NameSpace(), e.Folder, e.Item);
    target->Fire(e.DispId, item.Get());
  }
}

}  // namespace

void RegisterOutlookServer(const TOutlookServerSettings& Settings) {
  RegisterComClass(CLASS_OutlookApplication, [Settings] {
    TComPtr<IDispatch> app(new TApplicationObj(Settings));
    return TComPtr<IUnknown>(static_cast<IUnknown*>(app.Get()));
  });
}

void UnregisterOutlookServer() { UnregisterComClass(CLASS_OutlookApplication); }

void CreateStore(const std::string& StoreDir, const std::string& StoreName, bool IsDefault) {
  TStoreSet::CreateStoreFiles(StoreDir, StoreName, IsDefault);
  if (auto state = LiveState(StoreDir)) state->Store.Rescan();
}

void CreateFolder(const std::string& StoreDir, const std::string& FolderPath, int ItemType) {
  TStoreSet::CreateFolderFiles(StoreDir, FolderPath, ItemType);
  if (auto state = LiveState(StoreDir)) state->Store.Rescan();
}

std::string CalendarFile(const std::string& StoreDir, const std::string& FolderPath) {
  return TStoreSet::CalendarFileOf(StoreDir, FolderPath);
}

}  // namespace gvoutlook
