// The Outlook source: the component, its calendars and its form-file metadata.
#include "GVOutSrc.h"

#include "GVConsts.h"
#include "GVInternal.h"
#include "classes/TypInfo.h"

using vcl::TComPtr;
using vcl::TDateTime;

namespace {

[[noreturn]] void NotYet(const char* What) { throw vcl::EAbstractError(std::string(What) + " is not available yet"); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGVOutlookItem

TComPtr<_AppointmentItem> TGVOutlookItem::GetAppointment() { NotYet("TGVOutlookItem.GetAppointment"); }

// ---------------------------------------------------------------------------------------------
// TGVOutlookCalendars

void TGVOutlookCalendars::Create(TGVOutlookSource* Source) {
  vcl::TCollection::Create(vcl::TCollectionItemClass::Of<TGVOutlookCalendar>());
  FOwner = Source;
}

TGVOutlookCalendar* TGVOutlookCalendars::Add() { return static_cast<TGVOutlookCalendar*>(vcl::TCollection::Add()); }

TGVOutlookCalendar* TGVOutlookCalendars::Items(int Index) const {
  return static_cast<TGVOutlookCalendar*>(vcl::TCollection::Items(Index));
}

void TGVOutlookCalendars::SetItems(int Index, TGVOutlookCalendar* Value) { SetItem(Index, Value); }

vcl::TPersistent* TGVOutlookCalendars::GetOwner() { return FOwner; }

// ---------------------------------------------------------------------------------------------
// TGVOutlookCalendar

void TGVOutlookCalendar::Create(vcl::TCollection* Collection) {
  auto* calendars = dynamic_cast<TGVOutlookCalendars*>(Collection);
  if (!calendars) throw vcl::EInvalidCast("Invalid class typecast");
  FSource = calendars->Source();
  vcl::TCollectionItem::Create(Collection);
}

void TGVOutlookCalendar::Destroy() noexcept { vcl::TCollectionItem::Destroy(); }

void TGVOutlookCalendar::Assign(vcl::TPersistent* Source) {
  auto* other = dynamic_cast<TGVOutlookCalendar*>(Source);
  if (!other) {
    vcl::TCollectionItem::Assign(Source);
    return;
  }
  NotYet("TGVOutlookCalendar.Assign");
}

void TGVOutlookCalendar::SetDefaultCalendar(bool) { NotYet("TGVOutlookCalendar.SetDefaultCalendar"); }

void TGVOutlookCalendar::SetFolderPath(const std::string&) { NotYet("TGVOutlookCalendar.SetFolderPath"); }

void TGVOutlookCalendar::SetResourceName(const std::string&) { NotYet("TGVOutlookCalendar.SetResourceName"); }

TComPtr<MAPIFolder> TGVOutlookCalendar::GetFolder() { NotYet("TGVOutlookCalendar.GetFolder"); }

void TGVOutlookCalendar::DeleteItems() { NotYet("TGVOutlookCalendar.DeleteItems"); }

void TGVOutlookCalendar::UpdateItemResources() { NotYet("TGVOutlookCalendar.UpdateItemResources"); }

void TGVOutlookCalendar::ReadItems(TDateTime, TDateTime) { NotYet("TGVOutlookCalendar.ReadItems"); }

void TGVOutlookCalendar::ReadItemDetails(TGVOutlookItem*, _AppointmentItem*) {
  NotYet("TGVOutlookCalendar.ReadItemDetails");
}

void TGVOutlookCalendar::RemoveDuplicates() { NotYet("TGVOutlookCalendar.RemoveDuplicates"); }

void TGVOutlookCalendar::RegisterEvents(MAPIFolder*) { NotYet("TGVOutlookCalendar.RegisterEvents"); }

void TGVOutlookCalendar::UnregisterEvents() {}

void TGVOutlookCalendar::ItemAdd(vcl::TObject*, vcl::IDispatch*) { NotYet("TGVOutlookCalendar.ItemAdd"); }

void TGVOutlookCalendar::ItemChange(vcl::TObject*, vcl::IDispatch*) { NotYet("TGVOutlookCalendar.ItemChange"); }

void TGVOutlookCalendar::ItemDelete(vcl::TObject*) { NotYet("TGVOutlookCalendar.ItemDelete"); }

void TGVOutlookCalendar::RefreshAll() { NotYet("TGVOutlookCalendar.RefreshAll"); }

// ---------------------------------------------------------------------------------------------
// TGVOutlookSource

void TGVOutlookSource::Create(vcl::TComponent* AOwner) {
  TGVCustomSource::Create(AOwner);
  SetItemClass(TGVPlanItemClass::Of<TGVOutlookItem>());
  FCalendars = vcl::New<TGVOutlookCalendars>(this);
  FRefreshOnDelete = true;
}

void TGVOutlookSource::Destroy() noexcept {
  vcl::FreeAndNil(FCalendars);
  TGVCustomSource::Destroy();
}

bool TGVOutlookSource::CanModify() { return FActive && TGVCustomSource::CanModify(); }

void TGVOutlookSource::SetActive(bool Value) {
  if (Value != FActive) NotYet("TGVOutlookSource.SetActive");
}

void TGVOutlookSource::SetCalendars(TGVOutlookCalendars* Value) { FCalendars->Assign(Value); }

TComPtr<_NameSpace> TGVOutlookSource::GetNameSpace() { NotYet("TGVOutlookSource.GetNameSpace"); }

std::string TGVOutlookSource::GetDefaultFolderPath() { NotYet("TGVOutlookSource.GetDefaultFolderPath"); }

void TGVOutlookSource::Loaded() { TGVCustomSource::Loaded(); }

void TGVOutlookSource::ItemDelete(TGVPlanItem*) { NotYet("TGVOutlookSource.ItemDelete"); }

void TGVOutlookSource::ItemSave(TGVPlanItem*) { NotYet("TGVOutlookSource.ItemSave"); }

void TGVOutlookSource::DoRequestItems(TDateTime StartTime, TDateTime EndTime) {
  TGVCustomSource::DoRequestItems(StartTime, EndTime);
}

void TGVOutlookSource::Connect() { NotYet("TGVOutlookSource.Connect"); }

void TGVOutlookSource::Disconnect() { NotYet("TGVOutlookSource.Disconnect"); }

TGVOutlookCalendar* TGVOutlookSource::CalendarFor(TGVOutlookItem*) { NotYet("TGVOutlookSource.CalendarFor"); }

void TGVOutlookSource::WriteAppointment(TGVOutlookItem*, MAPIFolder*) { NotYet("TGVOutlookSource.WriteAppointment"); }

// ---------------------------------------------------------------------------------------------
// Form-file metadata

namespace {

void RegisterOutlookSourceClasses() {
  gv::RegisterPlannerSourceMetadata();  // the classes these derive from come first
  using namespace vcl;
  DefineClass<TGVOutlookCalendar, TCollectionItem>()
      .Property("DefaultCalendar", &TGVOutlookCalendar::DefaultCalendar, &TGVOutlookCalendar::SetDefaultCalendar)
      .Property("FolderPath", &TGVOutlookCalendar::FolderPath, &TGVOutlookCalendar::SetFolderPath)
      .Stored(&TGVOutlookCalendar::IsFolderPathStored)
      .Property("ResourceName", &TGVOutlookCalendar::ResourceName, &TGVOutlookCalendar::SetResourceName);
  DefineClass<TGVOutlookCalendars, TCollection>();
  // Active has no default, so it is always stored; the reader sets it first and Loaded applies
  // it once Profile, Password and Calendars are read.
  DefineClass<TGVOutlookSource, TGVCustomSource>()
      .Property("Active", &TGVOutlookSource::Active, &TGVOutlookSource::SetActive)
      .Property("LogonPrompt", &TGVOutlookSource::LogonPrompt, &TGVOutlookSource::SetLogonPrompt)
      .Default(false)
      .Property("Profile", &TGVOutlookSource::Profile, &TGVOutlookSource::SetProfile)
      .Property("Password", &TGVOutlookSource::Password, &TGVOutlookSource::SetPassword)
      .Stored(false)
      .Property("Calendars", &TGVOutlookSource::Calendars, &TGVOutlookSource::SetCalendars)
      .Property("Images", &TGVCustomSource::Images, &TGVCustomSource::SetImages)
      .Property("ReadOnly", &TGVCustomSource::ReadOnly, &TGVCustomSource::SetReadOnly)
      .Default(false)
      .Property("RefreshOnDelete", &TGVOutlookSource::RefreshOnDelete, &TGVOutlookSource::SetRefreshOnDelete)
      .Default(true)
      .Field("OnChange", &TGVCustomSource::OnChange)
      .Field("OnItemChange", &TGVCustomSource::OnItemChange)
      .Field("OnItemDelete", &TGVCustomSource::OnItemDelete)
      .Field("OnItemSave", &TGVCustomSource::OnItemSave)
      .Field("OnRequestItems", &TGVCustomSource::OnRequestItems);
}

// Published once, when the package is loaded, before any form can be read.
const struct TRegistrar {
  TRegistrar() { RegisterOutlookSourceClasses(); }
} Registrar;

}  // namespace
