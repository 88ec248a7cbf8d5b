// The Outlook source: the component, connecting and disconnecting, its calendars with their
// folder lookup and settings, and the form-file metadata. Reading, writing and the item events
// are in GVOutSrcItems.cpp.
#include "GVOutSrc.h"

#include <utility>

#include "GVConsts.h"
#include "GVInternal.h"
#include "classes/TypInfo.h"

using vcl::DispCall;
using vcl::DispGet;
using vcl::TComPtr;
using vcl::TDateTime;

namespace {

bool Loading(const vcl::TComponent* Component) {
  return Component && Component->ComponentState().Contains(vcl::csLoading);
}

// The folder named by Path below the folder collection Folders: nullptr for an empty path or
// one that ends in "\"; a name Outlook does not know raises.
TComPtr<MAPIFolder> FindFolderByPath(vcl::IDispatch* Folders, const std::string& Path) {
  TComPtr<vcl::IDispatch> folders(Folders);
  std::string rest = Path;
  while (!rest.empty()) {
    std::size_t cut = rest.find('\\');
    TComPtr<MAPIFolder> folder = DispCall(folders.Get(), "Item", {rest.substr(0, cut)}).AsDispatch().As<MAPIFolder>();
    if (cut == std::string::npos) return folder;
    rest.erase(0, cut + 1);
    if (rest.empty()) return nullptr;
    folders = DispGet(folder.Get(), "Folders").AsDispatch();
  }
  return nullptr;
}

// The names from the store's top folder down to Folder, joined by "\".
std::string BuildFolderPath(TComPtr<MAPIFolder> Folder) {
  std::string path;
  while (Folder) {
    std::string name = DispGet(Folder.Get(), "Name").AsString();
    path = path.empty() ? name : name + "\\" + path;
    Folder = DispGet(Folder.Get(), "Parent").AsDispatch().As<MAPIFolder>();
  }
  return path;
}

}  // namespace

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
// TGVOutlookCalendar: life, settings and folder lookup

void TGVOutlookCalendar::Create(vcl::TCollection* Collection) {
  auto* calendars = dynamic_cast<TGVOutlookCalendars*>(Collection);
  if (!calendars) throw vcl::EInvalidCast("Invalid class typecast");
  FSource = calendars->Source();
  vcl::TCollectionItem::Create(Collection);
}

void TGVOutlookCalendar::Destroy() noexcept {
  UnregisterEvents();
  // Destroy cannot raise: a handler that refuses the change is not asked again.
  try {
    DeleteItems();
  } catch (...) {
  }
  vcl::TCollectionItem::Destroy();
}

void TGVOutlookCalendar::Assign(vcl::TPersistent* Source) {
  auto* other = dynamic_cast<TGVOutlookCalendar*>(Source);
  if (!other) {
    vcl::TCollectionItem::Assign(Source);
    return;
  }
  // The path first (setting it turns DefaultCalendar off); a default calendar's path is the
  // default folder's already, unless it was read from a form file and not asked for yet.
  SetFolderPath(other->FFolderPath);
  if (other->FStreamedDefault && !Loading(FSource)) {
    SetDefaultCalendar(true);
  } else {
    FDefaultCalendar = other->FDefaultCalendar;
    FStreamedDefault = other->FStreamedDefault;
  }
  SetResourceName(other->FResourceName);
}

void TGVOutlookCalendar::SetDefaultCalendar(bool Value) {
  if (Loading(FSource)) {
    // The path is asked for once Profile and Password are read (the source's Loaded).
    FStreamedDefault = Value;
    FDefaultCalendar = Value;
    return;
  }
  // A path still to be asked for (read from a form file, not connected since) is asked for now.
  const bool pending = std::exchange(FStreamedDefault, false);
  if (Value == FDefaultCalendar && !(Value && pending)) return;
  if (Value && FSource) SetFolderPath(FSource->GetDefaultFolderPath());
  FDefaultCalendar = Value;
}

void TGVOutlookCalendar::SetFolderPath(const std::string& Value) {
  FStreamedDefault = false;
  if (Value == FFolderPath) return;
  DeleteItems();
  FFolderPath = Value;
  FDefaultCalendar = false;
  RefreshAll();
}

void TGVOutlookCalendar::SetResourceName(const std::string& Value) {
  if (Value == FResourceName) return;
  FResourceName = Value;
  UpdateItemResources();
}

void TGVOutlookCalendar::RefreshAll() {
  if (!FSource) return;
  FSource->FRefreshCalendar = this;
  const vcl::TWeakRef<TGVOutlookSource> source(FSource);
  auto done = vcl::ScopeExit([source] {
    if (source) source->FRefreshCalendar = nullptr;
  });
  FSource->RequestAllItems();
}

TComPtr<MAPIFolder> TGVOutlookCalendar::GetFolder() {
  if (!FSource || !FSource->FActive) return nullptr;
  vcl::IDispatch* ns = FSource->FNameSpace.Get();
  if (FDefaultCalendar) return DispCall(ns, "GetDefaultFolder", {olFolderCalendar}).AsDispatch().As<MAPIFolder>();
  if (FFolderPath.empty()) return nullptr;
  return FindFolderByPath(DispGet(ns, "Folders").AsDispatch().Get(), FFolderPath);
}

void TGVOutlookCalendar::DeleteItems() {
  if (!FSource) return;
  auto update = vcl::UpdateGuard(FSource);
  for (int i = 0; i < FSource->Count();) {
    auto* item = dynamic_cast<TGVOutlookItem*>(FSource->Items(i));
    if (item && item->FCalendar.Get() == this) FSource->Delete(i);
    else ++i;
  }
}

void TGVOutlookCalendar::UpdateItemResources() {
  if (!FSource) return;
  auto update = vcl::UpdateGuard(FSource);
  // Collected first: a change handler may re-order or free items meanwhile.
  std::vector<vcl::TWeakRef<TGVOutlookItem>> items;
  for (int i = 0; i < FSource->Count(); ++i) {
    auto* item = dynamic_cast<TGVOutlookItem*>(FSource->Items(i));
    if (item && item->FCalendar.Get() == this) items.emplace_back(item);
  }
  for (auto& item : items)
    if (item) item->SetResource(FResourceName);
}

// ---------------------------------------------------------------------------------------------
// TGVOutlookSource: life and properties

void TGVOutlookSource::Create(vcl::TComponent* AOwner) {
  TGVCustomSource::Create(AOwner);
  SetItemClass(TGVPlanItemClass::Of<TGVOutlookItem>());
  FCalendars = vcl::New<TGVOutlookCalendars>(this);
  FRefreshOnDelete = true;
}

void TGVOutlookSource::Destroy() noexcept {
  // Destroy cannot raise: a failed logoff is dropped here.
  try {
    SetActive(false);
  } catch (...) {
  }
  vcl::FreeAndNil(FCalendars);
  FreeRetiredSinks();
  TGVCustomSource::Destroy();
}

bool TGVOutlookSource::CanModify() { return FActive && TGVCustomSource::CanModify(); }

void TGVOutlookSource::SetActive(bool Value) {
  if (Loading(this)) {
    // Applied by Loaded, once Profile, Password and Calendars are read.
    FStreamedActive = Value;
    return;
  }
  if (Value == FActive) return;
  if (Value) Connect();
  else Disconnect();
}

void TGVOutlookSource::Loaded() {
  TGVCustomSource::Loaded();
  // Default calendars read from the file get their path when the source connects: the
  // password that logon may need is never stored.
  const bool activate = FStreamedActive;
  FStreamedActive = false;
  if (activate) SetActive(true);
}

void TGVOutlookSource::SetCalendars(TGVOutlookCalendars* Value) { FCalendars->Assign(Value); }

TComPtr<_NameSpace> TGVOutlookSource::GetNameSpace() {
  SetActive(true);
  return FNameSpace;
}

std::string TGVOutlookSource::GetDefaultFolderPath() {
  const bool wasActive = FActive;
  SetActive(true);
  auto restore = vcl::ScopeExit([this, wasActive] { SetActive(wasActive); });
  return DefaultFolderPath();
}

std::string TGVOutlookSource::DefaultFolderPath() {
  return BuildFolderPath(DispCall(FNameSpace.Get(), "GetDefaultFolder", {olFolderCalendar}).AsDispatch().As<MAPIFolder>());
}

void TGVOutlookSource::DoRequestItems(TDateTime StartTime, TDateTime EndTime) {
  for (int i = 0; i < FCalendars->Count(); ++i) {
    TGVOutlookCalendar* calendar = FCalendars->Items(i);
    if (!FRefreshCalendar || FRefreshCalendar.Get() == calendar) calendar->ReadItems(StartTime, EndTime);
  }
  TGVCustomSource::DoRequestItems(StartTime, EndTime);
}

// ---------------------------------------------------------------------------------------------
// Connecting and disconnecting

void TGVOutlookSource::Connect() {
  bool loggedOn = false;
  // A failure anywhere leaves the source as it was: no items read from Outlook, no sinks, no
  // logon, no references.
  auto undo = vcl::ScopeExit([this, &loggedOn] {
    FActive = false;
    auto release = vcl::ScopeExit([this] {
      FNameSpace.Reset();
      FApplication.Reset();
    });
    for (int i = 0; i < FCalendars->Count(); ++i) FCalendars->Items(i)->UnregisterEvents();
    for (int i = 0; i < FCalendars->Count(); ++i) FCalendars->Items(i)->DeleteItems();
    if (loggedOn) DispCall(FNameSpace.Get(), "Logoff");
  });
  FApplication = vcl::CreateOleObject(CLASS_OutlookApplication).As<_Application>();
  if (!FApplication) vcl::OleError(vcl::E_NOINTERFACE);
  FNameSpace = DispCall(FApplication.Get(), "GetNamespace", {"MAPI"}).AsDispatch().As<_NameSpace>();
  if (!FNameSpace) vcl::OleError(vcl::E_NOINTERFACE);
  DispCall(FNameSpace.Get(), "Logon", {FProfile, FPassword, FLogonPrompt, vcl::TOleVariant::Omitted()});
  loggedOn = true;
  FActive = true;
  // Default calendars read from a form file learn their path now.
  for (int i = 0; i < FCalendars->Count(); ++i) {
    TGVOutlookCalendar* calendar = FCalendars->Items(i);
    if (!calendar->FStreamedDefault) continue;
    calendar->FFolderPath = DefaultFolderPath();
    calendar->FStreamedDefault = false;
  }
  RequestAllItems();
  undo.Dismiss();
}

void TGVOutlookSource::Disconnect() {
  for (int i = 0; i < FCalendars->Count(); ++i) FCalendars->Items(i)->UnregisterEvents();
  FActive = false;
  Clear();
  // A logoff failure goes on to the caller; the references then stay until the next
  // connection replaces them (or the source goes).
  if (FNameSpace) DispCall(FNameSpace.Get(), "Logoff");
  FNameSpace.Reset();
  FApplication.Reset();
}

// ---------------------------------------------------------------------------------------------
// Form-file metadata

namespace {

void RegisterOutlookSourceClasses() {
  gv::RegisterPlannerSourceMetadata();  // the classes these derive from come first
  using namespace vcl;
  // DefaultCalendar has no default, so it is always stored, before the path it stands for.
  DefineClass<TGVOutlookCalendar, TCollectionItem>()
      .Property("DefaultCalendar", &TGVOutlookCalendar::DefaultCalendar, &TGVOutlookCalendar::SetDefaultCalendar)
      .Property("FolderPath", &TGVOutlookCalendar::FolderPath, &TGVOutlookCalendar::SetFolderPath)
      .Stored(&TGVOutlookCalendar::IsFolderPathStored)
      .Property("ResourceName", &TGVOutlookCalendar::ResourceName, &TGVOutlookCalendar::SetResourceName);
  DefineClass<TGVOutlookCalendars, TCollection>();
  // Active has no default, so it is always stored; the reader sets it first and Loaded applies
  // it once Profile, Password and Calendars are read. Password is read but never written.
  DefineClass<TGVOutlookSource, TGVCustomSource>()
      .Property("Active", &TGVOutlookSource::Active, &TGVOutlookSource::SetActive)
      .Property("LogonPrompt", &TGVOutlookSource::LogonPrompt, &TGVOutlookSource::SetLogonPrompt)
      .Default(false)
      .Property("Profile", &TGVOutlookSource::Profile, &TGVOutlookSource::SetProfile)
      .Property("Password", &TGVOutlookSource::Password, &TGVOutlookSource::SetPassword)
      .Stored(false)
      .Secret()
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
