// Unit GVOutlook: the Outlook object-model interfaces the package calls, with their
// identifiers. They declare no methods: every call goes by name through IDispatch
// (vcl::DispCall, DispGet, DispPut), and each failure result is raised as EOleSysError.
//
//   _Application     GetNamespace("MAPI")
//   _NameSpace       Logon(Profile, Password, ShowDialog, omitted), Logoff, Folders,
//                    GetDefaultFolder(kind), GetItemFromID(EntryID, StoreID)
//   _Folders         Count, Item(name or 1-based index)
//   MAPIFolder       Name, Parent, Folders, Items, StoreID, EntryID, DefaultItemType
//   _Items           Sort("[Start]"), IncludeRecurrences (write), Restrict(filter), Count,
//                    Item(1-based index), Add(olAppointmentItem)
//   _AppointmentItem EntryID, Parent, Subject, Start, End, AllDayEvent, BusyStatus (read and
//                    write, but EntryID and Parent), IsRecurring (read), Sensitivity,
//                    ReminderSet (write), Save, Delete
//   ItemsEvents      the events of an item collection (see TGVOulookItemsEvents)
#pragma once

#include <tembrel/platform/com/ComObj.h>

namespace gvoutlook {
// Outlook's identifiers share the tail C000-000000000046.
constexpr vcl::GUID OutlookGuid(uint32_t Data1) { return {Data1, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}; }
}  // namespace gvoutlook

// An interface of the type library: IDispatch with its own identifier.
#define GV_OUTLOOK_INTERFACE(Name, Data1)                          \
  struct Name : vcl::IDispatch {                                   \
    static constexpr vcl::GUID Id = gvoutlook::OutlookGuid(Data1); \
  }

GV_OUTLOOK_INTERFACE(_Application, 0x00063001);
GV_OUTLOOK_INTERFACE(_NameSpace, 0x00063002);
GV_OUTLOOK_INTERFACE(_Folders, 0x00063040);
GV_OUTLOOK_INTERFACE(MAPIFolder, 0x00063006);
GV_OUTLOOK_INTERFACE(_Items, 0x00063041);
GV_OUTLOOK_INTERFACE(_AppointmentItem, 0x00063033);
GV_OUTLOOK_INTERFACE(ItemsEvents, 0x00063077);

// The application class: CreateOleObject(CLASS_OutlookApplication) gives an _Application.
constexpr vcl::CLSID CLASS_OutlookApplication = gvoutlook::OutlookGuid(0x0006F033);

// The values the package passes.
constexpr int olFolderDeletedItems = 3;
constexpr int olFolderOutbox = 4;
constexpr int olFolderSentMail = 5;
constexpr int olFolderInbox = 6;
constexpr int olFolderCalendar = 9;
constexpr int olFolderDrafts = 16;
constexpr int olAppointmentItem = 1;
constexpr int olPrivate = 2;
// _AppointmentItem.RecurrenceState (OlRecurrenceState).
constexpr int olApptNotRecurring = 0;
constexpr int olApptMaster = 1;
constexpr int olApptOccurrence = 2;
constexpr int olApptException = 3;

// The DISPIDs of the ItemsEvents events.
constexpr vcl::DISPID DISPID_ItemAdd = 0xF001;
constexpr vcl::DISPID DISPID_ItemChange = 0xF002;
constexpr vcl::DISPID DISPID_ItemRemove = 0xF003;
