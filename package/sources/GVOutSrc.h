// Unit GVOutSrc: a source whose plan items are the appointments of one or more Outlook
// calendar folders, read for the ranges the planners request, written back, deleted, and kept
// up to date through each folder's item events.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "GVOutEvents.h"
#include "GVOutlook.h"
#include "GVPlanners.h"
#include <tembrel/platform/classes/Collections.h>
#include <tembrel/platform/rtl/Lifetime.h>

class TGVOutlookSource;
class TGVOutlookCalendar;

// ---------------------------------------------------------------------------------------------
// TGVOutlookItem: a plan item that knows its appointment. Both identifiers set: it stands for
// an existing appointment; either empty: it has none yet. Assign copies the plan-item values
// only; the identifiers and the calendar stay.

class TGVOutlookItem : public TGVPlanItem {
public:
  const std::string& StoreID() const { return FStoreID; }
  const std::string& EntryID() const { return FEntryID; }
  // The calendar the item was read from or saved to; nullptr before either (or once that
  // calendar is gone).
  TGVOutlookCalendar* Calendar() const { return FCalendar.Get(); }
  // The item's appointment; nullptr unless the item belongs to an active TGVOutlookSource and
  // has both identifiers. Raises the automation layer's exception when Outlook has no such item.
  vcl::TComPtr<_AppointmentItem> GetAppointment();

private:
  friend class TGVOutlookCalendar;
  friend class TGVOutlookSource;

  std::string FStoreID;
  std::string FEntryID;
  vcl::TWeakRef<TGVOutlookCalendar> FCalendar;
};

// ---------------------------------------------------------------------------------------------
// TGVOutlookCalendars: the calendar folders of a source.

class TGVOutlookCalendars : public vcl::TCollection {
public:
  using vcl::TCollection::Create;
  virtual void Create(TGVOutlookSource* Source);

  TGVOutlookCalendar* Add();
  TGVOutlookCalendar* Items(int Index) const;
  void SetItems(int Index, TGVOutlookCalendar* Value);
  TGVOutlookSource* Source() const { return FOwner; }
  // The source.
  vcl::TPersistent* GetOwner() override;

private:
  TGVOutlookSource* FOwner = nullptr;
};

// ---------------------------------------------------------------------------------------------
// TGVOutlookCalendar: one Outlook calendar folder of a source, named by the profile's default
// calendar or by a "\"-separated path of folder names from a store's top folder down. Between
// a read (or save, or delete) and the next one, while the source is active, the calendar
// follows its folder's item events.

class TGVOutlookCalendar : public vcl::TCollectionItem {
public:
  // Raises EInvalidCast unless Collection is a TGVOutlookCalendars.
  void Create(vcl::TCollection* Collection) override;
  void Destroy() noexcept override;
  // Copies DefaultCalendar, FolderPath and ResourceName from another calendar, through the
  // setters (so a changed folder reads again).
  void Assign(vcl::TPersistent* Source) override;

  TGVOutlookSource* Source() const { return FSource; }
  bool DefaultCalendar() const { return FDefaultCalendar; }
  // Turning it on stores the default calendar's path first (asking Outlook: an inactive source
  // is connected for that and disconnected again). Read from a form file, the path is stored
  // when the source next connects.
  void SetDefaultCalendar(bool Value);
  const std::string& FolderPath() const { return FFolderPath; }
  // A different path (case-sensitive) drops this calendar's items, turns DefaultCalendar off
  // and reads every requested range again from the new folder.
  void SetFolderPath(const std::string& Value);
  const std::string& ResourceName() const { return FResourceName; }
  // Gives the new name to this calendar's items.
  void SetResourceName(const std::string& Value);
  bool IsFolderPathStored() const { return !FDefaultCalendar; }
  // The calendar's folder; nullptr while the source is inactive, for an empty path or one that
  // ends in "\". A name Outlook does not know raises the automation layer's exception.
  vcl::TComPtr<MAPIFolder> GetFolder();
  // Frees this calendar's plan items (nothing happens in Outlook), one change for all.
  void DeleteItems();
  // Gives every item of this calendar the current ResourceName.
  void UpdateItemResources();
  // True while the calendar holds a connected item-event sink.
  bool EventsRegistered() const { return FEvents != nullptr; }

  // Reads the appointments that overlap the range into plan items; nothing while the source
  // is inactive. The source's update bracket is closed and the sink registered again on every
  // path; a failure goes to the caller. A recurring series Outlook cannot expand leaves the
  // others read; its error is raised after the read, the first time only.
  void ReadItems(vcl::TDateTime StartTime, vcl::TDateTime EndTime);
  // The restriction a read passes to Outlook: the items that end after StartTime and start
  // before EndTime, both as DateTimeToStr gives them.
  static std::string RangeFilter(vcl::TDateTime StartTime, vcl::TDateTime EndTime);
  // Copies Appointment into Item and accepts it; Item becomes this calendar's.
  void ReadItemDetails(TGVOutlookItem* Item, _AppointmentItem* Appointment);
  // Frees every item whose identifiers and times repeat those of an earlier one.
  void RemoveDuplicates();
  // Connects a new sink to Folder's items (none for a nil folder or an inactive source).
  void RegisterEvents(MAPIFolder* Folder);
  // Drops the sink. Inside one of the sink's own events it is disconnected now and freed once
  // the event has returned.
  void UnregisterEvents();

protected:
  // The sink's handlers; each does nothing while the source is inactive.
  void ItemAdd(vcl::TObject* Sender, vcl::IDispatch* Item);
  void ItemChange(vcl::TObject* Sender, vcl::IDispatch* Item);
  void ItemDelete(vcl::TObject* Sender);

private:
  friend class TGVOutlookSource;
  // ReadItemDetails with the StoreID of this calendar's folder already asked for (a read asks
  // once for all its items).
  void ReadItemDetails(TGVOutlookItem* Item, _AppointmentItem* Appointment, const std::string& StoreID);

  // Reads every requested range again for this calendar only.
  void RefreshAll();
  // Runs an event handler's Action with Sender marked as firing (see UnregisterEvents).
  template <class A> void Firing(vcl::TObject* Sender, A Action);

  bool FDefaultCalendar = false;
  std::string FResourceName;
  std::string FFolderPath;
  TGVOutlookSource* FSource = nullptr;
  TGVOulookItemsEvents* FEvents = nullptr;
  // DefaultCalendar True read from a form file: the path is stored when the source connects.
  bool FStreamedDefault = false;
  // The errors of series that could not be expanded, as reported (each once).
  std::set<std::string> FReported;
};

// ---------------------------------------------------------------------------------------------
// TGVOutlookSource: the plan items are the appointments of the calendars' folders. Active
// connects to Outlook and logs on; each range the planners request is read from every
// calendar; saving an item writes its appointment, deleting it deletes the appointment. While
// a form is loading, Active waits until every property is read, and a default calendar's path
// until the source connects. Password is never written to a form file, logged or shown.

class TGVOutlookSource : public TGVCustomSource {
public:
  void Create(vcl::TComponent* AOwner) override;
  void Destroy() noexcept override;

  // Active and not read-only.
  bool CanModify() override;

  bool Active() const { return FActive; }
  // True: creates the application object, logs on and reads every requested range; on failure
  // everything is undone (items, sinks, logon) and the error goes on. False: drops the sinks
  // and every item (nothing is written back) and logs off; a logoff failure goes on, and the
  // application and namespace stay held until the next connection replaces them.
  void SetActive(bool Value);
  bool LogonPrompt() const { return FLogonPrompt; }
  void SetLogonPrompt(bool Value) { FLogonPrompt = Value; }
  const std::string& Profile() const { return FProfile; }
  void SetProfile(const std::string& Value) { FProfile = Value; }
  const std::string& Password() const { return FPassword; }
  void SetPassword(const std::string& Value) { FPassword = Value; }
  TGVOutlookCalendars* Calendars() const { return FCalendars; }
  // Copies the calendars of Value.
  void SetCalendars(TGVOutlookCalendars* Value);
  bool RefreshOnDelete() const { return FRefreshOnDelete; }
  void SetRefreshOnDelete(bool Value) { FRefreshOnDelete = Value; }

  // Activates the source and returns its logged-on namespace.
  vcl::TComPtr<_NameSpace> GetNameSpace();
  // The "\"-separated path of the profile's default calendar folder. An inactive source is
  // connected for the call and disconnected afterwards, on every path.
  std::string GetDefaultFolderPath();

protected:
  void Loaded() override;
  // Write or delete Item's appointment, then fire the event. One occurrence of a series is
  // written or deleted on its own (Outlook makes an exception of the series); an item whose
  // appointment is a whole series is refused (SOccurrenceError), since that would change
  // every occurrence.
  void ItemDelete(TGVPlanItem* Item) override;
  void ItemSave(TGVPlanItem* Item) override;
  void DoRequestItems(vcl::TDateTime StartTime, vcl::TDateTime EndTime) override;

private:
  friend class TGVOutlookCalendar;
  friend class TGVOutlookItem;

  // Logs on and reads every requested range; undone on failure. Default calendars read from a
  // form file get their path here.
  void Connect();
  void Disconnect();
  // The default calendar folder's path, asked of the logged-on namespace.
  std::string DefaultFolderPath();
  // The calendar a save writes Item to; raises SItemFolderError when none fits.
  TGVOutlookCalendar* CalendarFor(TGVOutlookItem* Item);
  // Writes Item to its appointment in Folder (a new one when it has none). Raises
  // SOccurrenceError, writing nothing, when that appointment is a whole recurring series.
  void WriteAppointment(TGVOutlookItem* Item, MAPIFolder* Folder);
  // Frees Sink now, or, while one of its events is being handled, disconnects it now and
  // frees it at the next call of FreeRetiredSinks outside that event.
  void ReleaseSink(TGVOulookItemsEvents* Sink);
  void FreeRetiredSinks();

  bool FActive = false;
  bool FLogonPrompt = false;
  vcl::TComPtr<_Application> FApplication;
  vcl::TComPtr<_NameSpace> FNameSpace;
  std::string FPassword;
  std::string FProfile;
  TGVOutlookCalendars* FCalendars = nullptr;
  vcl::TWeakRef<TGVOutlookCalendar> FRefreshCalendar;
  bool FRefreshOnDelete = true;
  bool FStreamedActive = false;
  // The sinks whose events are being handled (innermost last), and dropped sinks to free.
  std::vector<TGVOulookItemsEvents*> FFiringSinks;
  std::vector<vcl::TWeakRef<TGVOulookItemsEvents>> FRetiredSinks;
};
