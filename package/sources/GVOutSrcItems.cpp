// The Outlook source's items: reading a range of a calendar's appointments, copying them into
// plan items, dropping duplicates, writing and deleting appointments, and the calendars' item
// events with the lifetime of their sinks.
#include <algorithm>

#include "GVConsts.h"
#include "GVOutSrc.h"
#include "rtl/DateUtils.h"
#include "rtl/Lists.h"

using vcl::DispCall;
using vcl::DispGet;
using vcl::DispPut;
using vcl::TComPtr;
using vcl::TDateTime;
using vcl::TOleVariant;

namespace {

// What Outlook answers for an entry identifier it does not hold.
constexpr vcl::HRESULT MAPI_E_NOT_FOUND = vcl::MakeHResult(0x8004010F);

// The object Obj, taken as I; raises EInvalidCast when it is none or lacks I.
template <class I> TComPtr<I> Cast(vcl::IDispatch* Obj) {
  TComPtr<I> r = TComPtr<vcl::IDispatch>(Obj).As<I>();
  if (!r) throw vcl::EInvalidCast("Interface not supported");
  return r;
}

std::string GetString(vcl::IDispatch* Obj, const char* Name) { return DispGet(Obj, Name).AsString(); }

// Outlook's busy status numbers run in TGVBusyStatus order; any other reads as busy.
TGVBusyStatus BusyStatusOf(int Value) {
  return Value >= bsFree && Value <= bsOutOfOffice ? static_cast<TGVBusyStatus>(Value) : bsBusy;
}

// The calendar of a plan item of the source, nullptr when it has none.
TGVOutlookCalendar* CalendarOf(const TGVPlanItem* Item) {
  auto* item = dynamic_cast<const TGVOutlookItem*>(Item);
  return item ? item->Calendar() : nullptr;
}

// Identifiers and times: two plan items with the same key stand for one occurrence.
std::string DuplicateKey(const TGVPlanItem* Item) {
  auto* item = dynamic_cast<const TGVOutlookItem*>(Item);
  std::string key = item ? item->StoreID() + " " + item->EntryID() : std::string(" ");
  return key + " " + vcl::DateTimeToStr(Item->StartTime()) + " " + vcl::DateTimeToStr(Item->EndTime());
}

// What Outlook answers for what it does not offer: here, a recurring series it cannot expand.
constexpr vcl::HRESULT MAPI_E_NO_SUPPORT = vcl::MakeHResult(0x80040102);

bool HasCode(const vcl::Exception& E, vcl::HRESULT Code) {
  auto* ole = dynamic_cast<const vcl::EOleSysError*>(&E);
  return ole && ole->ErrorCode() == Code;
}

// True for the failure of finding an appointment that is no longer there.
bool IsNotFound(const vcl::Exception& E) { return HasCode(E, MAPI_E_NOT_FOUND); }

// Raises SOccurrenceError naming Item when Appointment is a whole recurring series: the plan
// item stands for one occurrence, which Outlook gave no item of its own (a rule it cannot
// expand), and writing or deleting the series would change every occurrence.
void RefuseSeries(const TGVPlanItem* Item, _AppointmentItem* Appointment) {
  if (DispGet(Appointment, "RecurrenceState").AsInteger() == olApptMaster)
    throw vcl::Exception(
        vcl::Format(SOccurrenceError, {Item->Title(), vcl::DateTimeToStr(Item->StartTime())}));
}

// Drops Calendar's sink now; the returned guard registers a new one on its folder.
auto SuspendEvents(TGVOutlookCalendar* Calendar) {
  Calendar->UnregisterEvents();
  return vcl::ScopeExit([held = vcl::TWeakRef<TGVOutlookCalendar>(Calendar)] {
    if (held) held->RegisterEvents(held->GetFolder().Get());
  });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGVOutlookItem

TComPtr<_AppointmentItem> TGVOutlookItem::GetAppointment() {
  auto* source = dynamic_cast<TGVOutlookSource*>(Source());
  if (!source || !source->FActive || FEntryID.empty() || FStoreID.empty()) return nullptr;
  TOleVariant item = DispCall(source->FNameSpace.Get(), "GetItemFromID", {FEntryID, FStoreID});
  return Cast<_AppointmentItem>(item.AsDispatch().Get());
}

// ---------------------------------------------------------------------------------------------
// Reading

std::string TGVOutlookCalendar::RangeFilter(TDateTime StartTime, TDateTime EndTime) {
  return "[End] > \"" + vcl::DateTimeToStr(StartTime) + "\" and [Start] < \"" + vcl::DateTimeToStr(EndTime) + "\"";
}

void TGVOutlookCalendar::ReadItems(TDateTime StartTime, TDateTime EndTime) {
  if (!FSource || !FSource->FActive) return;
  UnregisterEvents();
  TComPtr<MAPIFolder> folder;
  // On every path: the bracket closes first, then the folder (when found) gets a sink again.
  const vcl::TWeakRef<TGVOutlookCalendar> self(this);
  auto reregister = vcl::ScopeExit([self, &folder] {
    if (self) self->RegisterEvents(folder.Get());
  });
  auto update = vcl::UpdateGuard(FSource);
  folder = GetFolder();
  if (!folder) return;
  TComPtr<vcl::IDispatch> items = DispGet(folder.Get(), "Items").AsDispatch();
  DispCall(items.Get(), "Sort", {"[Start]", TOleVariant::Omitted()});
  DispPut(items.Get(), "IncludeRecurrences", true);
  items = DispCall(items.Get(), "Restrict", {RangeFilter(StartTime, EndTime)}).AsDispatch();
  DispCall(items.Get(), "Sort", {"[Start]", TOleVariant::Omitted()});
  const int count = DispGet(items.Get(), "Count").AsInteger();
  const std::string storeID = GetString(folder.Get(), "StoreID");
  bool added = false;
  std::string unexpanded;  // the first series Outlook could not expand, reported after the read
  for (int i = 1; i <= count; ++i) {
    // The first fetch that fails or gives nothing ends the read; a series that cannot be
    // expanded is passed over.
    TComPtr<vcl::IDispatch> item;
    try {
      item = DispCall(items.Get(), "Item", {i}).AsDispatch();
    } catch (const vcl::Exception& e) {
      if (!HasCode(e, MAPI_E_NO_SUPPORT)) break;
      if (unexpanded.empty()) unexpanded = e.Message();
      continue;
    }
    if (!item) break;
    TComPtr<_AppointmentItem> appointment = item.As<_AppointmentItem>();
    if (!appointment) continue;
    // An item that cannot be read goes again.
    vcl::TOwned<TGVOutlookItem> planItem(static_cast<TGVOutlookItem*>(FSource->Add()));
    ReadItemDetails(planItem.Get(), appointment.Get(), storeID);
    static_cast<void>(planItem.Release());
    added = true;
  }
  if (added) RemoveDuplicates();
  // Once per series and calendar: each week read again would repeat it.
  if (!unexpanded.empty() && FReported.insert(unexpanded).second) throw vcl::Exception(unexpanded);
}

void TGVOutlookCalendar::ReadItemDetails(TGVOutlookItem* Item, _AppointmentItem* Appointment) {
  ReadItemDetails(Item, Appointment, GetString(GetFolder().Get(), "StoreID"));
}

void TGVOutlookCalendar::ReadItemDetails(TGVOutlookItem* Item, _AppointmentItem* Appointment,
                                         const std::string& StoreID) {
  Item->FCalendar = this;
  Item->FStoreID = StoreID;
  Item->FEntryID = GetString(Appointment, "EntryID");
  Item->SetTitle(GetString(Appointment, "Subject"));
  Item->SetStartTime(DispGet(Appointment, "Start").AsDate());
  Item->SetEndTime(DispGet(Appointment, "End").AsDate());
  Item->SetAllDayEvent(DispGet(Appointment, "AllDayEvent").AsBoolean());
  // Outlook's privacy is written, never read back.
  Item->SetIsPrivate(false);
  Item->SetResource(FResourceName);
  Item->SetBusyStatus(BusyStatusOf(DispGet(Appointment, "BusyStatus").AsInteger()));
  Item->AcceptChanges();
}

void TGVOutlookCalendar::RemoveDuplicates() {
  if (!FSource) return;
  vcl::TOwned<vcl::TStringList> keys(vcl::New<vcl::TStringList>());
  for (int i = 0; i < FSource->Count(); ++i) keys->AddObject(DuplicateKey(FSource->Items(i)), FSource->Items(i));
  keys->Sort();
  // Of each run of equal keys the first stays.
  std::vector<vcl::TWeakRef<TGVPlanItem>> repeated;
  for (int i = 1; i < keys->Count(); ++i)
    if ((*keys)[i] == (*keys)[i - 1]) repeated.emplace_back(static_cast<TGVPlanItem*>(keys->GetObject(i)));
  for (auto& item : repeated)
    if (item) item->Free();
}

// ---------------------------------------------------------------------------------------------
// Item events

void TGVOutlookCalendar::RegisterEvents(MAPIFolder* Folder) {
  UnregisterEvents();
  if (!FSource || !FSource->FActive || !Folder) return;
  FSource->FreeRetiredSinks();
  vcl::TOwned<TGVOulookItemsEvents> sink(vcl::New<TGVOulookItemsEvents>(FSource));
  // The source's own machinery: never written to a form file with it.
  sink->SetSubComponent(true);
  sink->Connect(DispGet(Folder, "Items").AsDispatch().Get());
  const vcl::TWeakRef<TGVOutlookCalendar> self(this);
  sink->OnItemAdd = [self](vcl::TObject* Sender, vcl::IDispatch* Item) {
    if (self) self->ItemAdd(Sender, Item);
  };
  sink->OnItemChange = [self](vcl::TObject* Sender, vcl::IDispatch* Item) {
    if (self) self->ItemChange(Sender, Item);
  };
  sink->OnItemRemove = [self](vcl::TObject* Sender) {
    if (self) self->ItemDelete(Sender);
  };
  FEvents = sink.Release();
}

void TGVOutlookCalendar::UnregisterEvents() {
  TGVOulookItemsEvents* sink = std::exchange(FEvents, nullptr);
  if (!sink) return;
  if (FSource) FSource->ReleaseSink(sink);
  else sink->Free();
}

template <class A> void TGVOutlookCalendar::Firing(vcl::TObject* Sender, A Action) {
  TGVOutlookSource* source = FSource;
  if (!source || !source->FActive) return;
  source->FreeRetiredSinks();
  auto* sink = dynamic_cast<TGVOulookItemsEvents*>(Sender);
  source->FFiringSinks.push_back(sink);
  // The calendar (even the source) may be gone when Action returns.
  const vcl::TWeakRef<TGVOutlookSource> held(source);
  auto done = vcl::ScopeExit([held, sink] {
    if (!held) return;
    auto& firing = held->FFiringSinks;
    auto it = std::find(firing.rbegin(), firing.rend(), sink);
    if (it != firing.rend()) firing.erase(std::next(it).base());
  });
  Action();
}

void TGVOutlookCalendar::ItemAdd(vcl::TObject* Sender, vcl::IDispatch* Item) {
  Firing(Sender, [&] {
    TComPtr<_AppointmentItem> appointment = Cast<_AppointmentItem>(Item);
    // A recurring series shows as its occurrences in the ranges read, as a read finds them.
    if (DispGet(appointment.Get(), "IsRecurring").AsBoolean()) {
      DeleteItems();
      RefreshAll();
      return;
    }
    vcl::TOwned<TGVOutlookItem> planItem(static_cast<TGVOutlookItem*>(FSource->Add()));
    ReadItemDetails(planItem.Get(), appointment.Get());
    static_cast<void>(planItem.Release());
  });
}

void TGVOutlookCalendar::ItemChange(vcl::TObject* Sender, vcl::IDispatch* Item) {
  Firing(Sender, [&] {
    TComPtr<_AppointmentItem> appointment = Cast<_AppointmentItem>(Item);
    const std::string entryID = GetString(appointment.Get(), "EntryID");
    TComPtr<MAPIFolder> parent = Cast<MAPIFolder>(DispGet(appointment.Get(), "Parent").AsDispatch().Get());
    const std::string storeID = GetString(parent.Get(), "StoreID");
    TGVOutlookItem* match = nullptr;
    int matches = 0;
    for (int i = 0; i < FSource->Count(); ++i) {
      auto* item = dynamic_cast<TGVOutlookItem*>(FSource->Items(i));
      if (!item || item->FEntryID != entryID || item->FStoreID != storeID) continue;
      if (!match) match = item;
      ++matches;
    }
    // A change of a recurring series (or of one of its occurrences) may move any of its
    // occurrences: the calendar reads its ranges again.
    if (matches > 1 || DispGet(appointment.Get(), "IsRecurring").AsBoolean()) {
      DeleteItems();
      RefreshAll();
      return;
    }
    vcl::TOwned<TGVOutlookItem> added;
    if (!match) {
      added.Reset(static_cast<TGVOutlookItem*>(FSource->Add()));
      match = added.Get();
    }
    ReadItemDetails(match, appointment.Get());
    static_cast<void>(added.Release());
  });
}

void TGVOutlookCalendar::ItemDelete(vcl::TObject* Sender) {
  Firing(Sender, [&] {
    if (!FSource->FRefreshOnDelete) return;
    DeleteItems();
    RefreshAll();
  });
}

void TGVOutlookSource::ReleaseSink(TGVOulookItemsEvents* Sink) {
  if (!Sink) return;
  if (std::find(FFiringSinks.begin(), FFiringSinks.end(), Sink) == FFiringSinks.end()) {
    Sink->Free();
    return;
  }
  // Its event is still running: it hears nothing more, and goes once that event is over.
  Sink->Disconnect();
  FRetiredSinks.emplace_back(Sink);
}

void TGVOutlookSource::FreeRetiredSinks() {
  std::vector<vcl::TWeakRef<TGVOulookItemsEvents>> retired;
  retired.swap(FRetiredSinks);
  for (auto& ref : retired) {
    TGVOulookItemsEvents* sink = ref.Get();
    if (!sink) continue;
    if (std::find(FFiringSinks.begin(), FFiringSinks.end(), sink) != FFiringSinks.end()) FRetiredSinks.push_back(ref);
    else sink->Free();
  }
}

// ---------------------------------------------------------------------------------------------
// Writing and deleting

TGVOutlookCalendar* TGVOutlookSource::CalendarFor(TGVOutlookItem* Item) {
  if (TGVOutlookCalendar* calendar = Item->Calendar()) return calendar;
  TGVOutlookCalendar* chosen = nullptr;
  for (int i = 0; i < FCalendars->Count() && !chosen; ++i)
    if (FCalendars->Items(i)->ResourceName() == Item->Resource()) chosen = FCalendars->Items(i);
  if (!chosen && FCalendars->Count() == 1) chosen = FCalendars->Items(0);
  if (!chosen) throw vcl::Exception(SItemFolderError);
  Item->FCalendar = chosen;
  return chosen;
}

void TGVOutlookSource::WriteAppointment(TGVOutlookItem* Item, MAPIFolder* Folder) {
  TComPtr<_AppointmentItem> appointment = Item->GetAppointment();
  if (appointment) {
    RefuseSeries(Item, appointment.Get());
  } else {
    TComPtr<vcl::IDispatch> items = DispGet(Folder, "Items").AsDispatch();
    appointment = Cast<_AppointmentItem>(DispCall(items.Get(), "Add", {olAppointmentItem}).AsDispatch().Get());
    DispPut(appointment.Get(), "ReminderSet", false);
  }
  DispPut(appointment.Get(), "Start", TOleVariant::Date(Item->StartTime()));
  DispPut(appointment.Get(), "End", TOleVariant::Date(Item->EndTime()));
  DispPut(appointment.Get(), "AllDayEvent", Item->AllDayEvent());
  DispPut(appointment.Get(), "Subject", Item->Title());
  // Privacy is only ever switched on: a public item does not make its appointment public.
  if (Item->IsPrivate()) DispPut(appointment.Get(), "Sensitivity", olPrivate);
  DispPut(appointment.Get(), "BusyStatus", static_cast<int>(Item->BusyStatus()));
  DispCall(appointment.Get(), "Save");
  if (Item->FEntryID.empty() || Item->FStoreID.empty()) {
    Item->FStoreID = GetString(Folder, "StoreID");
    Item->FEntryID = GetString(appointment.Get(), "EntryID");
  }
}

void TGVOutlookSource::ItemSave(TGVPlanItem* Item) {
  if (auto* item = dynamic_cast<TGVOutlookItem*>(Item)) {
    TGVOutlookCalendar* calendar = CalendarFor(item);
    // The calendar hears nothing of its own write; it listens again on every path, and a
    // failure to do so after a failed write leaves the write's error to the caller.
    auto listen = SuspendEvents(calendar);
    TComPtr<MAPIFolder> folder = calendar->GetFolder();
    if (!folder) throw vcl::Exception(SOpenFolderError);
    WriteAppointment(item, folder.Get());
  }
  TGVCustomSource::ItemSave(Item);
}

void TGVOutlookSource::ItemDelete(TGVPlanItem* Item) {
  // An item never saved has no calendar and no appointment: nothing to do in Outlook.
  if (TGVOutlookCalendar* calendar = CalendarOf(Item)) {
    auto* item = static_cast<TGVOutlookItem*>(Item);
    auto listen = SuspendEvents(calendar);
    // An appointment already gone is fine; any other failure, and an occurrence of a series,
    // keep the plan item.
    try {
      if (TComPtr<_AppointmentItem> appointment = item->GetAppointment()) {
        RefuseSeries(item, appointment.Get());
        DispCall(appointment.Get(), "Delete");
      }
    } catch (const vcl::Exception& e) {
      if (!IsNotFound(e)) throw;
    }
  }
  TGVCustomSource::ItemDelete(Item);
}
